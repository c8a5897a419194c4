#include "datamodel/ActionMTProxy.h"

#include "core/Command.h"

namespace Wexel::DataModel::Objects {

namespace {
constexpr int kBeginSlot = 0;
constexpr int kEndSlot = 1;
constexpr int kUpdateSlot = 2;
}  // namespace

CConstActionMTProxy::CConstActionMTProxy(IConstAction* source, System::IThreadInvoker* consumerInvoker,
                                         System::IThreadInvoker* sourceInvoker)
    : m_source(source), m_consumerInvoker(consumerInvoker), m_sourceInvoker(sourceInvoker) {
  Core::TCommand<CConstActionMTProxy> attach(this, &CConstActionMTProxy::Attach);
  m_sourceInvoker->InvokeSync(&attach, false);
  if (m_running != 0) m_runningEvents.Notify();
}

CConstActionMTProxy::~CConstActionMTProxy() {
  Core::TCommand<CConstActionMTProxy> detach(this, &CConstActionMTProxy::Detach);
  m_sourceInvoker->InvokeSync(&detach, false);
  m_posted.Revoke();
}

void CConstActionMTProxy::Attach() {
  m_runningListener =
      new Core::TCommand<CConstActionMTProxy>(this, &CConstActionMTProxy::OnSourceRunningChanged);
  m_enableListener =
      new Core::TCommand<CConstActionMTProxy>(this, &CConstActionMTProxy::OnSourceEnableChanged);
  m_infoListener = new Core::TCommand<CConstActionMTProxy>(this, &CConstActionMTProxy::OnSourceInfoChanged);
  m_source->GetRunningStateEvent().AddListener(m_runningListener);
  m_source->GetEnableEvents().AddListener(m_enableListener);
  m_source->GetInfo().GetChangedEventProvider().AddListener(m_infoListener);
  CopyInfo();
  const bool enabled = m_source->IsEnabled();
  m_enabled.store(enabled);
  m_sourceEnabled.store(enabled);
  if (m_source->IsRunning()) ++m_running;
}

void CConstActionMTProxy::Detach() {
  m_source->GetRunningStateEvent().RemoveListenerAndDelete(m_runningListener, true);
  m_source->GetEnableEvents().RemoveListenerAndDelete(m_enableListener, true);
  m_source->GetInfo().GetChangedEventProvider().RemoveListenerAndDelete(m_infoListener, true);
}

void CConstActionMTProxy::CopyInfo() {
  m_infoChanged.store(false);
  Core::CEventProvider& events = m_info.GetChangeEvents();
  events.EnableNotifications(false);
  const IConstActionInfo& source = m_source->GetInfo();
  m_info.CopyFrom(static_cast<const IConstObjectInfo&>(source));
  m_info.AttachMetadataFactory(source.GetMetadataFactory(), 0);
  m_info.SetGraphics(source.GetGraphics(), 0);
  events.EnableNotifications(true);
}

void CConstActionMTProxy::ReadEnabled() {
  m_enabledChanged.store(false);
  m_sourceEnabled.store(m_source->IsEnabled());
}

void CConstActionMTProxy::RunSource() {
  m_runningSource.store(true);
  try {
    m_source->Execute();
  } catch (...) {
    m_runningSource.store(false);
    throw;
  }
  m_runningSource.store(false);
}

void CConstActionMTProxy::Deliver(int slot, CPostedCallGuard::Call call) {
  if (m_consumerInvoker) {
    m_posted.Post(*m_consumerInvoker, slot, call);
  } else {
    call(this);
  }
}

void CConstActionMTProxy::OnSourceRunningChanged() {
  if (m_runningSource.load()) return;
  if (m_source->IsRunning()) {
    Deliver(kBeginSlot, [](void* p) { static_cast<CConstActionMTProxy*>(p)->BeginRunning(); });
  } else {
    Deliver(kEndSlot, [](void* p) { static_cast<CConstActionMTProxy*>(p)->EndRunning(); });
  }
}

void CConstActionMTProxy::OnSourceEnableChanged() {
  m_enabledChanged.store(true);
  Deliver(kUpdateSlot, [](void* p) { static_cast<CConstActionMTProxy*>(p)->UpdateValue(); });
}

void CConstActionMTProxy::OnSourceInfoChanged() {
  m_infoChanged.store(true);
  Deliver(kUpdateSlot, [](void* p) { static_cast<CConstActionMTProxy*>(p)->UpdateValue(); });
}

void CConstActionMTProxy::BeginRunning() {
  if (++m_running == 1) m_runningEvents.Notify();
}

void CConstActionMTProxy::EndRunning() {
  if (m_running <= 0) return;
  if (--m_running == 0) m_runningEvents.Notify();
}

void CConstActionMTProxy::UpdateValue() {
  System::CLockScope hold(m_lock);
  if (!m_updatesOpen) return;
  if (m_enabledChanged.load()) {
    Core::TCommand<CConstActionMTProxy> read(this, &CConstActionMTProxy::ReadEnabled);
    if (m_consumerInvoker) {
      m_sourceInvoker->InvokeSync(&read, false);
    } else {
      read.Execute();  // delivered on the source side already
    }
    const bool enabled = m_sourceEnabled.load();
    if (enabled != m_enabled.exchange(enabled)) m_enableEvents.Notify();
  }
  if (m_infoChanged.load()) {
    Core::TCommand<CConstActionMTProxy> copy(this, &CConstActionMTProxy::CopyInfo);
    if (m_consumerInvoker) {
      m_sourceInvoker->InvokeSync(&copy, false);
    } else {
      copy.Execute();
    }
    m_info.GetChangeEvents().Notify();
  }
}

void CConstActionMTProxy::SetChanged(bool changed) {
  System::CLockScope hold(m_lock);
  m_updatesOpen = changed;
}

void CConstActionMTProxy::Execute() {
  if (!m_enabled.load()) return;
  BeginRunning();
  Core::TCommand<CConstActionMTProxy> run(this, &CConstActionMTProxy::RunSource);
  try {
    m_sourceInvoker->InvokeSync(&run, false);
  } catch (...) {
    EndRunning();
    throw;
  }
  EndRunning();
}

}  // namespace Wexel::DataModel::Objects

#include "plugin/MIDICCMessageTimerProxy.h"

namespace Wexel::Audio::Plugin {

namespace {

constexpr int kMinimumRefreshMs = 10;

}  // namespace

CConstMIDICCMessageTimerProxy::CConstMIDICCMessageTimerProxy(IConstMIDICCMessage* source,
                                                             System::ITimerProvider* timers)
    : m_source(source), m_timers(timers) {
  m_source->GetReceivedEvents().AddListener(&m_receivedListener);
  m_source->GetChangedEvents().AddListener(&m_changedListener);
  m_message = m_source->GetMessage();
  m_timerCommand =
      new Core::TCommand<CConstMIDICCMessageTimerProxy>(this, &CConstMIDICCMessageTimerProxy::OnTimer);
  m_timers->AddTimer(m_refreshMs, m_timerCommand);
}

CConstMIDICCMessageTimerProxy::~CConstMIDICCMessageTimerProxy() {
  Detach();
  m_timers->RemoveTimer(m_timerCommand, true);
  m_timerCommand = nullptr;
}

void CConstMIDICCMessageTimerProxy::Detach() {
  if (!m_source) return;
  m_source->GetReceivedEvents().RemoveListener(&m_receivedListener);
  m_source->GetChangedEvents().RemoveListener(&m_changedListener);
  m_source = nullptr;
}

void CConstMIDICCMessageTimerProxy::OnTimer() {
  if (!m_source) return;
  const bool received = m_received.exchange(false, std::memory_order_acq_rel);
  const bool changed = m_changed.exchange(false, std::memory_order_acq_rel);
  // Taken after the flags: a message stored meanwhile sets them again for the next tick.
  if (received || changed) m_message = m_source->GetMessage();
  if (received) m_receivedEvents.Notify();
  if (changed) m_changedEvents.Notify();
}

void CConstMIDICCMessageTimerProxy::SetRefreshTime(int milliseconds) {
  if (milliseconds < kMinimumRefreshMs) milliseconds = kMinimumRefreshMs;
  m_refreshMs = milliseconds;
  m_timers->RemoveTimer(m_timerCommand, true);
  m_timerCommand =
      new Core::TCommand<CConstMIDICCMessageTimerProxy>(this, &CConstMIDICCMessageTimerProxy::OnTimer);
  m_timers->AddTimer(milliseconds, m_timerCommand);
}

}  // namespace Wexel::Audio::Plugin

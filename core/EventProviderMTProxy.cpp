#include "core/EventProviderMTProxy.h"

namespace Wexel::DataModel {

namespace {

// One queued notification; owned by the target invoker.
class CQueuedNotify : public virtual Core::ICommand {
 public:
  explicit CQueuedNotify(std::weak_ptr<CEventProviderMTProxy::Liveness> liveness)
      : m_liveness(std::move(liveness)) {}
  void Execute() override {
    auto liveness = m_liveness.lock();
    if (!liveness) return;
    std::lock_guard<std::recursive_mutex> lock(liveness->mutex);
    if (liveness->proxy != nullptr) liveness->proxy->Notify();
  }

 private:
  std::weak_ptr<CEventProviderMTProxy::Liveness> m_liveness;
};

}  // namespace

CEventProviderMTProxy::CEventProviderMTProxy(Core::IEventProvider* source,
                                             System::IThreadInvoker* targetInvoker,
                                             System::IThreadInvoker* sourceInvoker)
    : m_sourceInvoker(sourceInvoker),
      m_targetInvoker(targetInvoker),
      m_source(source),
      m_liveness(std::make_shared<Liveness>()) {
  m_liveness->proxy = this;
  RunOnSourceThread(&CEventProviderMTProxy::Subscribe);
}

CEventProviderMTProxy::~CEventProviderMTProxy() {
  RunOnSourceThread(&CEventProviderMTProxy::Unsubscribe);
  std::lock_guard<std::recursive_mutex> lock(m_liveness->mutex);
  m_liveness->proxy = nullptr;
}

void CEventProviderMTProxy::RunOnSourceThread(void (CEventProviderMTProxy::*member)()) {
  if (m_source == nullptr) return;
  if (m_sourceInvoker != nullptr &&
      m_sourceInvoker->InvokeSync(new Core::TCommand<CEventProviderMTProxy>(this, member), true))
    return;
  // No source thread to take the call (none given, or its loop is stopped): do it
  // here rather than leave the subscription dangling.
  (this->*member)();
}

void CEventProviderMTProxy::Subscribe() { m_source->AddListener(m_forward); }

void CEventProviderMTProxy::Unsubscribe() { m_source->RemoveListener(&m_forward); }

void CEventProviderMTProxy::Forward() {
  if (m_targetInvoker == nullptr || m_targetInvoker->IsCurrentThread()) {
    Notify();
    return;
  }
  m_targetInvoker->InvokeAsync(new CQueuedNotify(m_liveness), true);
}

}  // namespace Wexel::DataModel

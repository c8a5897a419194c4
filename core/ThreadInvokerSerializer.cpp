#include "core/ThreadInvokerSerializer.h"

namespace Wexel::System {

using Record = Core::TOwnership<Core::ICommand>;

// Runs the drain of its serializer while the token still names it. The token's
// mutex is held until the drain holds the execution lock, so that revoking and
// then taking the execution lock waits for a drain that has begun.
class CThreadInvokerSerializer::CDrainCall : public virtual Core::ICommand {
 public:
  explicit CDrainCall(std::shared_ptr<DrainToken> token) : m_token(std::move(token)) {}
  void Execute() override {
    std::unique_lock<std::mutex> lock(m_token->mutex);
    CThreadInvokerSerializer* owner = m_token->owner;
    if (owner == nullptr) return;
    CLockScope execution(owner->m_executionLock);
    lock.unlock();
    owner->Drain();
  }

 private:
  std::shared_ptr<DrainToken> m_token;
};

CThreadInvokerSerializer::CThreadInvokerSerializer(IThreadInvoker* target, ITimerProvider* timerProvider,
                                                   int refreshTimeMs)
    : m_timerProvider(timerProvider), m_target(target), m_refreshTimeMs(refreshTimeMs) {}

CThreadInvokerSerializer::~CThreadInvokerSerializer() {
  Detach();
  DiscardPending();
}

void CThreadInvokerSerializer::AskForDrain() {
  if (m_target == nullptr) return;
  std::shared_ptr<DrainToken> token;
  {
    CLockScope lock(m_queueLock);
    if (!m_drainToken) {
      m_drainToken = std::make_shared<DrainToken>();
      m_drainToken->owner = this;
    }
    token = m_drainToken;
  }
  m_target->InvokeAsync(new CDrainCall(std::move(token)), true);
}

void CThreadInvokerSerializer::RevokeDrains() {
  std::shared_ptr<DrainToken> token;
  {
    CLockScope lock(m_queueLock);
    token.swap(m_drainToken);
  }
  if (!token) return;
  std::lock_guard<std::mutex> lock(token->mutex);
  token->owner = nullptr;
}

bool CThreadInvokerSerializer::InvokeSync(Core::ICommand* command, bool owned) {
  if (m_target == nullptr) {
    if (owned) delete command;
    return false;
  }
  return m_target->InvokeSync(command, owned);
}

bool CThreadInvokerSerializer::IsCurrentThread() {
  return m_target != nullptr && m_target->IsCurrentThread();
}

bool CThreadInvokerSerializer::InvokeAsync(Core::ICommand* command, bool owned) {
  bool accepting;
  bool askForDrain = false;
  {
    CLockScope lock(m_queueLock);
    accepting = m_accepting;
    if (accepting) {
      askForDrain = m_queue.empty() && !TimerDriven();
      m_queue.push_back(std::make_unique<Record>(command, owned ? 1 : 0));
    }
  }
  if (!accepting) {
    if (owned) delete command;
    return false;
  }
  if (askForDrain) AskForDrain();
  return true;
}

void CThreadInvokerSerializer::Execute() {
  CLockScope execution(m_executionLock);
  Drain();
}

void CThreadInvokerSerializer::Drain() {
  {
    CLockScope lock(m_queueLock);
    if (m_queue.empty()) return;
  }
  while (m_attached) {
    std::unique_ptr<Record> record;
    {
      CLockScope lock(m_queueLock);
      if (m_queue.empty()) break;
      record = std::move(m_queue.front());
      m_queue.pop_front();
    }
    if (Core::ICommand* command = record->Get()) command->Execute();
  }
}

void CThreadInvokerSerializer::Attach() {
  bool askForDrain = false;
  {
    CLockScope execution(m_executionLock);
    m_attached = true;
    if (TimerDriven()) {
      m_timerProvider->AddTimer(m_refreshTimeMs, this);
    } else {
      CLockScope lock(m_queueLock);
      askForDrain = !m_queue.empty();
    }
  }
  if (askForDrain) AskForDrain();
}

void CThreadInvokerSerializer::Detach() {
  // Before the execution lock: a drain that has begun holds it, and one that
  // has not will find its token empty.
  RevokeDrains();
  // Also before it: removing the timer waits for a drain running on the timer's
  // thread, serving this thread's queue, as that drain's commands may call here.
  if (TimerDriven()) m_timerProvider->RemoveTimer(this, false);
  CLockScope execution(m_executionLock);
  m_attached = false;
}

void CThreadInvokerSerializer::DiscardPending() {
  CLockScope execution(m_executionLock);
  std::deque<std::unique_ptr<Record>> discarded;
  {
    CLockScope lock(m_queueLock);
    discarded.swap(m_queue);
  }
}

void CThreadInvokerSerializer::Flush() {
  {
    CLockScope lock(m_queueLock);
    m_accepting = false;
  }
  Execute();
  DiscardPending();
  CLockScope lock(m_queueLock);
  m_accepting = true;
}

void CThreadInvokerSerializer::SetRefreshTime(int milliseconds) {
  if (milliseconds == m_refreshTimeMs) return;
  // Detach revokes under no execution lock of ours (it takes the drain token first).
  const bool attached = IsAttached();
  if (attached) Detach();
  {
    CLockScope execution(m_executionLock);
    m_refreshTimeMs = milliseconds;
  }
  if (attached) Attach();
}

int CThreadInvokerSerializer::GetRefreshTime() { return m_refreshTimeMs; }

bool CThreadInvokerSerializer::IsAttached() {
  CLockScope execution(m_executionLock);
  return m_attached;
}

std::size_t CThreadInvokerSerializer::GetQueueSize() {
  CLockScope lock(m_queueLock);
  return m_queue.size();
}

}  // namespace Wexel::System

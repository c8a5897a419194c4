#include "core/ThreadInvokerSerializer.h"

namespace Wexel::System {

using Record = Core::TOwnership<Core::ICommand>;

CThreadInvokerSerializer::CThreadInvokerSerializer(IThreadInvoker* target, ITimerProvider* timerProvider,
                                                   int refreshTimeMs)
    : m_timerProvider(timerProvider), m_target(target), m_refreshTimeMs(refreshTimeMs) {}

CThreadInvokerSerializer::~CThreadInvokerSerializer() { DiscardPending(); }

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
  if (askForDrain && m_target != nullptr) m_target->InvokeAsync(this, false);
  return true;
}

void CThreadInvokerSerializer::Execute() {
  CLockScope execution(m_executionLock);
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
  if (askForDrain && m_target != nullptr) m_target->InvokeAsync(this, false);
}

void CThreadInvokerSerializer::Detach() {
  CLockScope execution(m_executionLock);
  m_attached = false;
  if (TimerDriven()) m_timerProvider->RemoveTimer(this, false);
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
  CLockScope execution(m_executionLock);
  const bool attached = m_attached;
  if (attached) Detach();
  m_refreshTimeMs = milliseconds;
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

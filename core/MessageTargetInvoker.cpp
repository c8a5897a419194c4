#include "core/MessageTargetInvoker.h"

#include <optional>
#include <vector>

#include "core/Thread.h"

namespace Wexel::System {

CMessageTargetInvokerBase::~CMessageTargetInvokerBase() {
  std::optional<CLockScope> execution;
  if (!OnTargetThread()) execution.emplace(m_executionLock);
  Records released;
  {
    CLockScope queue(m_queueLock);
    released.swap(m_pending);
    m_pendingIndex.clear();
  }
  // Owned commands are deleted with their records, unrun.
}

bool CMessageTargetInvokerBase::InvokeSync(Core::ICommand* command, bool owned) {
  return Invoke(command, owned, true);
}

bool CMessageTargetInvokerBase::InvokeAsync(Core::ICommand* command, bool owned) {
  return Invoke(command, owned, false);
}

bool CMessageTargetInvokerBase::Invoke(Core::ICommand* command, bool owned, bool sync) {
  MessageTarget target;
  const CallRecord* record = nullptr;
  std::shared_ptr<std::atomic<bool>> ran;
  {
    CLockScope queue(m_queueLock);
    target = m_target;
    if (target != 0 && CThreadMessageQueue::TargetExists(target)) {
      auto made = std::make_unique<CallRecord>(command, owned);
      record = made.get();
      ran = made->ran;
      m_pending.push_back(std::move(made));
      m_pendingIndex.emplace(record, std::prev(m_pending.end()));
    }
  }
  if (record == nullptr) {
    if (owned) delete command;
    return false;
  }
  const auto param1 = reinterpret_cast<std::uintptr_t>(record);
  const bool delivered = sync
                             ? CThreadMessageQueue::SendMessage(target, kInvokeMessage, param1, kInvokeMagic)
                             : CThreadMessageQueue::PostMessage(target, kInvokeMessage, param1, kInvokeMagic);
  if (delivered) return true;
  // Not delivered: the record (and an owned command) goes, unless it was run
  // meanwhile (a rebinding) or dropped unrun (the invoker let its calls go).
  auto taken = TakePending(record);
  return !taken && ran->load();
}

bool CMessageTargetInvokerBase::IsCurrentThread() {
  const std::uint32_t thread = CThreadMessageQueue::GetTargetThreadId(GetTarget());
  return thread != 0 && thread == CurrentThreadId();
}

std::unique_ptr<CMessageTargetInvokerBase::CallRecord> CMessageTargetInvokerBase::TakePending(
    const CallRecord* record) {
  CLockScope queue(m_queueLock);
  auto it = m_pendingIndex.find(record);
  if (it == m_pendingIndex.end()) return nullptr;
  std::unique_ptr<CallRecord> taken = std::move(*it->second);
  m_pending.erase(it->second);
  m_pendingIndex.erase(it);
  return taken;
}

void CMessageTargetInvokerBase::HandleMessage(MessageTarget, std::uint32_t message, std::uintptr_t param1,
                                              std::intptr_t param2) {
  if (message != kInvokeMessage || param2 != kInvokeMagic || param1 == 0) return;
  HandleCallRecord(reinterpret_cast<const CallRecord*>(param1));
}

void CMessageTargetInvokerBase::HandleCallRecord(const CallRecord* record) {
  CLockScope execution(m_executionLock);
  // Looked up by address only: a record that is no longer pending is never touched.
  std::unique_ptr<CallRecord> taken = TakePending(record);
  if (!taken) return;
  taken->ran->store(true);
  if (Core::ICommand* command = taken->command.Get()) command->Execute();
}

void CMessageTargetInvokerBase::RunPendingCalls() {
  {
    CLockScope queue(m_queueLock);
    m_target = 0;
  }
  std::optional<CLockScope> execution;
  if (!OnTargetThread()) execution.emplace(m_executionLock);
  Records calls;
  {
    CLockScope queue(m_queueLock);
    calls.swap(m_pending);
    m_pendingIndex.clear();
  }
  for (auto& record : calls) {
    record->ran->store(true);
    if (Core::ICommand* command = record->command.Get()) command->Execute();
    record.reset();
  }
}

bool CMessageTargetInvokerBase::OnTargetThread() const noexcept {
  const std::uint32_t thread = m_targetThread.load();
  return thread != 0 && thread == CurrentThreadId();
}

void CMessageTargetInvokerBase::DropPendingCalls() {
  // Waiting for a running call would order the execution lock after whatever the caller
  // holds, also where no call can be running.
  std::optional<CLockScope> execution;
  if (!OnTargetThread()) execution.emplace(m_executionLock);
  Records dropped;
  {
    CLockScope queue(m_queueLock);
    dropped.swap(m_pending);
    m_pendingIndex.clear();
  }
}

void CMessageTargetInvokerBase::SetTarget(MessageTarget target) {
  const std::uint32_t thread = target != 0 ? CThreadMessageQueue::GetTargetThreadId(target) : 0;
  CLockScope queue(m_queueLock);
  m_target = target;
  if (thread != 0) m_targetThread.store(thread);
}

MessageTarget CMessageTargetInvokerBase::GetTarget() {
  CLockScope queue(m_queueLock);
  return m_target;
}

std::size_t CMessageTargetInvokerBase::GetPendingCallCount() {
  CLockScope queue(m_queueLock);
  return m_pending.size();
}

}  // namespace Wexel::System

namespace Wexel::GUI {

using System::CThreadMessageQueue;

CMainThreadInvoker::~CMainThreadInvoker() { CThreadMessageQueue::DestroyTarget(GetTarget()); }

void CMainThreadInvoker::RebindToCurrentThread() {
  const System::MessageTarget old = GetTarget();
  if (old != 0 && CThreadMessageQueue::TargetExists(old) &&
      CThreadMessageQueue::GetTargetThreadId(old) == System::CurrentThreadId())
    return;
  if (old != 0) CThreadMessageQueue::DestroyTarget(old);
  std::shared_ptr<CThreadMessageQueue> queue = CThreadMessageQueue::ForCurrentThread();
  const System::MessageTarget fresh = queue->CreateTarget(this);
  RunPendingCalls();
  m_queue = std::move(queue);
  SetTarget(fresh);
}

}  // namespace Wexel::GUI

// Thread invokers over a message target: calls travel as messages to the thread
// that serves the target.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>

#include "core/CriticalSection.h"
#include "core/Ownership.h"
#include "core/ThreadInvoker.h"
#include "core/ThreadMessageQueue.h"

namespace Wexel::System {

// The message that carries a call: first parameter the call record's address,
// second parameter the record's magic number.
constexpr std::uint32_t kInvokeMessage = 0x8001;
constexpr std::uint32_t kInvokeMagic = 1234567;

// Holds the target, the set of pending call records (guarded by the queue lock)
// and the execution lock held while a call runs. Lock order: execution lock, then
// queue lock; no queue lock is held while a command runs. Letting the calls go, or
// running them all, waits for a running one only on another thread than the target's,
// which runs them.
class CMessageTargetInvokerBase : public virtual IThreadInvoker, public IMessageHandler {
 public:
  CMessageTargetInvokerBase() = default;
  CMessageTargetInvokerBase(const CMessageTargetInvokerBase&) = delete;
  CMessageTargetInvokerBase& operator=(const CMessageTargetInvokerBase&) = delete;
  // Releases every pending record without running it.
  ~CMessageTargetInvokerBase() override;

  // False (and an owned command deleted) when there is no target, it no longer
  // exists, or its thread cannot take the call (for instance a stopped loop).
  bool InvokeSync(Core::ICommand* command, bool owned) override;
  bool InvokeAsync(Core::ICommand* command, bool owned) override;
  // The target's thread is the calling thread.
  bool IsCurrentThread() override;

  // Clears the target, then runs every pending call on the calling thread, in the
  // order they were made.
  void RunPendingCalls();
  // Releases every pending call without running it (owned commands deleted).
  void DropPendingCalls();
  void SetTarget(MessageTarget target);
  MessageTarget GetTarget();
  std::size_t GetPendingCallCount();

  // The message procedure: a call message whose record is still pending runs it.
  void HandleMessage(MessageTarget target, std::uint32_t message, std::uintptr_t param1,
                     std::intptr_t param2) override;

 private:
  struct CallRecord {
    std::uint32_t magic = kInvokeMagic;
    Core::TOwnership<Core::ICommand> command;
    // Shared with the caller: set once the command starts, so that a caller whose
    // message failed tells a call run elsewhere from one dropped unrun.
    std::shared_ptr<std::atomic<bool>> ran = std::make_shared<std::atomic<bool>>(false);
    CallRecord(Core::ICommand* c, bool owned) : command(c, owned ? 1 : 0) {}
  };
  using Records = std::list<std::unique_ptr<CallRecord>>;

  bool Invoke(Core::ICommand* command, bool owned, bool sync);
  // Takes the record out of the pending set; null when it is no longer pending.
  std::unique_ptr<CallRecord> TakePending(const CallRecord* record);
  void HandleCallRecord(const CallRecord* record);
  // Whether the calling thread is the last target's, where no call can run but one
  // further up its own stack.
  bool OnTargetThread() const noexcept;

  MessageTarget m_target = 0;
  std::atomic<std::uint32_t> m_targetThread{0};
  Records m_pending;  // in invocation order
  std::unordered_map<const CallRecord*, Records::iterator> m_pendingIndex;
  CCriticalSection m_queueLock;
  CCriticalSection m_executionLock;
};

}  // namespace Wexel::System

namespace Wexel::GUI {

// Runs commands on the thread it is bound to (the host's user-interface thread),
// through a message target on that thread's message queue. Calls made before the
// first binding fail.
class CMainThreadInvoker : public System::CMessageTargetInvokerBase {
 public:
  CMainThreadInvoker() = default;
  ~CMainThreadInvoker() override;

  // Binds the invoker to the calling thread: a new target on this thread's queue;
  // calls posted to the old target and never delivered run now, on this thread.
  // Nothing happens when the invoker is bound to this thread already.
  void RebindToCurrentThread();
  // The queue of the bound thread (for its run loop); null before binding.
  System::CThreadMessageQueue* GetQueue() const noexcept { return m_queue.get(); }

 private:
  std::shared_ptr<System::CThreadMessageQueue> m_queue;
};

}  // namespace Wexel::GUI

// Per-thread message queues and message targets: how calls reach a thread.
//
// A queue belongs to the one thread bound to it. Messages are addressed to targets
// (the equivalent of a message-only window), each served by one queue. Posting
// returns at once; sending waits until the owner thread has handled the message.
// A thread that waits in a send keeps handling messages sent to its own queue, so
// two threads that send to each other never deadlock. Run loops watch GetWakeFd()
// and call Pump(); a worker thread waits in WaitForMessages() instead.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "platform/EventFd.h"

namespace Wexel::System {

// A message target handle; 0 is never a target. Handles are never reused.
using MessageTarget = std::uint64_t;

class IMessageHandler {
 public:
  // Runs on the thread that owns the target's queue.
  virtual void HandleMessage(MessageTarget target, std::uint32_t message, std::uintptr_t param1,
                             std::intptr_t param2) = 0;

 protected:
  ~IMessageHandler() = default;
};

class CServedWait;

class CThreadMessageQueue : public std::enable_shared_from_this<CThreadMessageQueue> {
 public:
  // A queue bound to no thread yet.
  static std::shared_ptr<CThreadMessageQueue> Create();
  // The calling thread's queue, made and bound on first use; it stays bound until
  // the thread ends.
  static std::shared_ptr<CThreadMessageQueue> ForCurrentThread();
  // The queue bound to the calling thread, or null.
  static CThreadMessageQueue* Current() noexcept;

  CThreadMessageQueue(const CThreadMessageQueue&) = delete;
  CThreadMessageQueue& operator=(const CThreadMessageQueue&) = delete;
  ~CThreadMessageQueue();

  // Binds the queue to the calling thread. False when it is bound to another
  // thread or the calling thread already has another queue.
  bool Bind();
  // Called by the owner thread: the queue has no owner afterwards; senders that
  // wait are released with failure, posted messages stay for a later owner.
  void Unbind();
  bool IsOwnerThread() const noexcept;
  // 0 while unbound.
  std::uint32_t GetOwnerThreadId() const noexcept;

  // A new target served by this queue.
  MessageTarget CreateTarget(IMessageHandler* handler);
  // Removes the target; messages still queued for it are dropped and senders
  // waiting for them fail. Waits for a handler of the target that runs now on
  // another thread, serving the calling thread's queue meanwhile.
  static void DestroyTarget(MessageTarget target);
  static bool TargetExists(MessageTarget target);
  // The owner thread of the target's queue; 0 when none.
  static std::uint32_t GetTargetThreadId(MessageTarget target);

  // Queues a message; false when the target does not exist.
  static bool PostMessage(MessageTarget target, std::uint32_t message, std::uintptr_t param1,
                          std::intptr_t param2);
  // Handles the message on the target's thread and returns after it ran (at once,
  // nested, when called on that thread). False when the target does not exist, its
  // queue has no owner thread, or the target went away before the message ran.
  static bool SendMessage(MessageTarget target, std::uint32_t message, std::uintptr_t param1,
                          std::intptr_t param2);

  // Readable while messages wait (for run loops); -1 when none could be made.
  int GetWakeFd() const noexcept { return m_wakeFd.GetFd(); }
  // Owner thread: handles the messages that wait now (not those they post); returns
  // how many ran.
  std::size_t Pump();
  // Owner thread: handles the first waiting message; false when none waits.
  bool DispatchOne();
  // Owner thread: waits until a message waits, Wake() is called or the time (ns;
  // negative: no limit) has passed. True when a message waits.
  bool WaitForMessages(std::int64_t timeoutNs);
  // Ends one WaitForMessages early.
  void Wake();
  std::size_t GetPendingCount() const;

 private:
  friend class CServedWait;
  struct SyncState;
  struct Message {
    MessageTarget target;
    std::uint32_t message;
    std::uintptr_t param1;
    std::intptr_t param2;
    SyncState* sync;  // null for a posted message
  };

  CThreadMessageQueue() = default;
  bool Push(const Message& message);
  void Dispatch(const Message& message);
  static void Complete(SyncState* sync, bool handled);
  // Waits for the sync state, handling messages sent to this queue meanwhile.
  void WaitServing(SyncState& sync);
  // Owner thread: handles messages sent to this queue until done is set (under
  // m_mutex) or the deadline passes; true when done.
  bool WaitServing(const bool& done, std::chrono::steady_clock::time_point deadline, bool limited);

  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<Message> m_messages;
  std::uint32_t m_ownerThread = 0;
  bool m_wakeRequested = false;
  Platform::CEventFd m_wakeFd;
};

// A wait on something another thread will signal (a thread ending, a command
// returning) that keeps handling the messages sent to the waiting thread's queue,
// so that the thread waited for may call the waiter synchronously meanwhile. Made
// on the waiting thread; shared with the signalling side.
class CServedWait {
 public:
  CServedWait();
  CServedWait(const CServedWait&) = delete;
  CServedWait& operator=(const CServedWait&) = delete;

  // Any thread; further signals do nothing.
  void Signal();
  // On the thread that made it: waits until signalled or the time (ms; negative:
  // no limit) has passed. True when signalled.
  bool Wait(int milliseconds = -1);

 private:
  std::shared_ptr<CThreadMessageQueue> m_queue;  // the waiter's, or null
  std::mutex m_ownMutex;
  std::condition_variable m_ownChanged;
  bool m_done = false;
};

}  // namespace Wexel::System

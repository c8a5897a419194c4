// Batches asynchronous calls and delivers them on another invoker's thread, when
// asked or on a timer.
#pragma once

#include <deque>
#include <memory>
#include <mutex>

#include "core/CriticalSection.h"
#include "core/Enable.h"
#include "core/Ownership.h"
#include "core/ThreadInvoker.h"
#include "core/TimerProvider.h"

namespace Wexel::System {

// Asynchronous calls queue here; the drain (this object run as a command) runs
// them in order on the target invoker's thread, or on the timer's thread when a
// timer provider and a refresh time drive it. Synchronous calls go straight to the
// target. Lock order: execution lock, then queue lock; no queue lock is held while
// a command runs. A drain asked of the target runs nothing once the serializer is
// detached or destroyed.
class CThreadInvokerSerializer : public virtual IThreadInvoker,
                                 public virtual Core::ICommand,
                                 public virtual Core::IRefreshTime {
 public:
  // Detached and accepting.
  CThreadInvokerSerializer(IThreadInvoker* target, ITimerProvider* timerProvider, int refreshTimeMs);
  CThreadInvokerSerializer(const CThreadInvokerSerializer&) = delete;
  CThreadInvokerSerializer& operator=(const CThreadInvokerSerializer&) = delete;
  // Detaches, then discards the queue without running it.
  ~CThreadInvokerSerializer() override;

  bool InvokeSync(Core::ICommand* command, bool owned) override;
  // Queues the command while accepting (else an owned command is deleted); the
  // first command into an empty queue asks the target for one drain when no timer
  // drives the serializer. Returns the accepting flag.
  bool InvokeAsync(Core::ICommand* command, bool owned) override;
  bool IsCurrentThread() override;

  // The drain: while attached, runs the queued commands one by one, also those
  // queued while it runs.
  void Execute() override;

  void Attach();
  // Also revokes the drains asked of the target and not run yet.
  void Detach();
  // Deletes the queued commands that are owned, without running any.
  void DiscardPending();
  // Stops accepting, drains, discards what is left and accepts again.
  void Flush();

  void SetRefreshTime(int milliseconds) override;
  int GetRefreshTime() override;

  bool IsAttached();
  std::size_t GetQueueSize();

 private:
  // What a drain posted to the target holds instead of the serializer itself.
  struct DrainToken {
    std::mutex mutex;
    CThreadInvokerSerializer* owner;
  };
  class CDrainCall;

  bool TimerDriven() const noexcept { return m_refreshTimeMs != 0 && m_timerProvider != nullptr; }
  void AskForDrain();
  void RevokeDrains();
  void Drain();

  std::deque<std::unique_ptr<Core::TOwnership<Core::ICommand>>> m_queue;
  std::shared_ptr<DrainToken> m_drainToken;  // guarded by m_queueLock
  ITimerProvider* m_timerProvider;
  IThreadInvoker* m_target;
  CCriticalSection m_queueLock;
  CCriticalSection m_executionLock;
  int m_refreshTimeMs;
  bool m_attached = false;
  bool m_accepting = true;
};

}  // namespace Wexel::System

// A worker thread with a queue of calls and a set of periodic timers.
#pragma once

#include <cstdint>
#include <memory>

#include "core/CriticalSection.h"
#include "core/MessageTargetInvoker.h"
#include "core/PreciseCPUWatch.h"
#include "core/Thread.h"
#include "core/ThreadInvoker.h"
#include "core/ThreadMessageQueue.h"
#include "core/TimerProvider.h"
#include "core/TimerSerializer.h"
#include "core/WaitableEvent.h"

namespace Wexel::System {

// Calls and timers run on the loop's thread. Each round serves one queued call and
// then one due timer, so the two alternate; timers become due only when the loop
// schedules, and the loop sleeps until the next one falls due. A timer keeps its phase
// (a late run does not delay the later ones), and one added beside a timer whose
// period divides its own, or the reverse, runs in that one's rounds, so that one wake
// serves both. Calls made on the loop's own thread run inline. A thread that waits
// in InvokeSync keeps serving calls sent to its own queue. InvokeSync on a loop whose
// thread does not run returns false instead of waiting for ever; asynchronous calls
// wait for the thread to start.
class CMessageLoop : public virtual IThreadInvoker, public virtual ITimerProvider {
 public:
  // Null clock: the system's monotonic clock. The clock must outlive the loop.
  explicit CMessageLoop(IMonotonicClock* clock = nullptr);
  CMessageLoop(const CMessageLoop&) = delete;
  CMessageLoop& operator=(const CMessageLoop&) = delete;
  // Stops the thread, then releases the queued calls (deleting owned commands
  // unrun) and the timers. Destroyed by a command running on the loop, it returns
  // at once: the loop ends after that command and frees itself on its thread.
  ~CMessageLoop() override;

  bool InvokeSync(Core::ICommand* command, bool owned) override;
  bool InvokeAsync(Core::ICommand* command, bool owned) override;
  bool IsCurrentThread() override;

  // A command already registered gets the new period and restarts instead.
  void AddTimer(int periodMs, Core::ICommand* command) override;
  // A timer that runs now on the loop is waited for (unless removed from the loop
  // thread itself, then it goes once its command returns); it never runs again.
  void RemoveTimer(Core::ICommand* command, bool destroy) override;

  // Starts the thread (a negative priority keeps the system's default) and waits
  // until it runs. True also when it was running already.
  bool Start(float priority);
  // Asks the thread to end and, unless called on the loop's thread, waits for it.
  // Synchronous calls still queued then fail, and later ones are refused.
  void Stop();
  bool IsRunning() const noexcept;

  // Wakes the loop so that it looks at its timers again (after a test clock moved).
  void Wake();

  // A provider over this loop with periods in multiples of 10 ms on one base tick.
  CTimerSerializer& GetTimerSerializer() noexcept;
  std::uint32_t GetThreadId() const noexcept;
  // Names the loop's running thread (at most 15 bytes are kept).
  bool SetThreadName(const char* name);

 private:
  // Everything the thread uses: shared with the thread while it runs, so that the
  // loop may be destroyed from one of its own commands.
  class CCore;
  std::shared_ptr<CCore> m_core;
};

// A message loop that starts its thread when it is made.
class CMessageLoopThread : public CMessageLoop {
 public:
  explicit CMessageLoopThread(IMonotonicClock* clock = nullptr) : CMessageLoop(clock) { Start(-1.0f); }
};

}  // namespace Wexel::System

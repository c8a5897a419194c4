// The user-interface thread's event loop: one per thread. Each round waits on the
// X connection, the thread's message queue (an eventfd) and the earliest timer,
// then handles the X events, the queued calls and the due timers.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/Command.h"
#include "core/PreciseCPUWatch.h"
#include "core/ThreadMessageQueue.h"
#include "platform/TimerFd.h"

namespace Wexel::GUI {

class CGuiLoop {
 public:
  // Binds a loop to the calling thread; null clock: the system's monotonic clock
  // (the clock must outlive the loop). A thread has at most one loop: the one made
  // last is current until it is destroyed.
  explicit CGuiLoop(System::IMonotonicClock* clock = nullptr);
  CGuiLoop(const CGuiLoop&) = delete;
  CGuiLoop& operator=(const CGuiLoop&) = delete;
  ~CGuiLoop();

  // The calling thread's loop, or null.
  static CGuiLoop* Current() noexcept;
  // The calling thread's loop, made on first use and kept until the thread ends.
  static CGuiLoop& ForCurrentThread();

  // Runs the command about every period until removed; a command already
  // registered gets the new period and restarts. The first run falls on the rounds of a
  // timer already there whose period divides or is a multiple of this one, when there is
  // one. The loop does not own commands.
  void AddTimer(Core::ICommand* command, int periodMs);
  // The same for periodic work whose moment does not matter within a quarter of its period (at
  // most 25 ms): it never runs before its time and keeps its phase, but the loop wakes for it only
  // that late, so that a round that comes meanwhile anyway (for an input event) runs it without a
  // wake of its own.
  void AddTick(Core::ICommand* command, int periodMs);
  // After this the command never runs again, also when removed from inside itself.
  void RemoveTimer(Core::ICommand* command);
  bool HasTimer(Core::ICommand* command) const;
  // Runs the command once, in the first round at or after dueNs on the loop's clock; asked
  // again before it ran, at the new time. A timer of its own (RemoveTimer cancels it, HasTimer
  // sees it until it runs), so it wakes a host that watches the descriptors.
  void RunOnceAt(Core::ICommand* command, std::int64_t dueNs);

  // Runs the command on the loop's thread whenever fd is readable (or hung up), until
  // removed; a command already registered watches the new descriptor instead. The loop
  // does not own commands.
  void AddDescriptor(int fd, Core::ICommand* command);
  // After this the command never runs again, also when removed from inside a command.
  void RemoveDescriptor(Core::ICommand* command);
  bool HasDescriptor(Core::ICommand* command) const;

  // Runs the command once at the end of the current round, or else of the next
  // one, which the loop's wake descriptor then asks for; a command asked for again
  // before it ran runs once. Used for painting what was damaged.
  void RunAtRoundEnd(Core::ICommand* command);
  void CancelRoundEnd(Core::ICommand* command);

  // One round: waits at most timeoutNs (negative: until something happens), then
  // handles the X events, the queued calls, the due timers and the round-end
  // commands. True when anything ran. A host's run loop needs nothing but the
  // descriptors: it watches GetDescriptors() and calls RunOnce(0) when any of them
  // is readable.
  bool RunOnce(std::int64_t timeoutNs);
  // A round that does not wait, after a round trip to the X server: every event the server
  // sent before now is handled in it, also one for a request of another client that returned
  // just now (a host that destroyed its window), which a plain round may not have read yet.
  bool RunOnceCaughtUp();
  // The X connection (while open), the queue's wake descriptor, the timer
  // descriptor of the earliest loop timer and the watched descriptors.
  std::vector<int> GetDescriptors();
  // Readable when the earliest timer is due; made on first use.
  int GetTimerFd();
  // Runs rounds until the condition holds or maxNs of real time passed; true when
  // it held.
  bool RunUntil(const std::function<bool()>& done, std::int64_t maxNs);
  // Runs rounds until Quit (from a handler, or Wake from another thread after it).
  void Run();
  void Quit() noexcept { m_quit = true; }
  // Ends a wait from any thread.
  void Wake();

  System::CThreadMessageQueue& GetQueue() noexcept { return *m_queue; }
  // The X connection's descriptor; -1 while no connection is open.
  static int GetDisplayFd();
  // Nanoseconds on the loop's clock.
  std::int64_t Now();
  // Tells loops apart, also one made where a destroyed one was.
  std::uint64_t GetSerial() const noexcept { return m_serial; }
  // Nanoseconds until the loop must wake for its earliest timer (0 when overdue; -1 without
  // timers).
  std::int64_t TimeToNextTimer();

 private:
  struct TimerEntry {
    Core::ICommand* command;
    std::int64_t periodNs;  // 0: runs once
    std::int64_t dueNs;
    std::uint64_t serial;
    std::int64_t lateNs = 0;  // how long after dueNs the loop wakes for it
  };

  struct WatchEntry {
    int fd;
    Core::ICommand* command;
    std::uint64_t serial;
  };

  // Runs the watches of the descriptors that polled readable.
  bool RunReadyDescriptors(const std::vector<int>& readable);
  // Waits at most waitNs (negative: until something happens) on the queue, the X connection
  // and the watched descriptors; the watched ones that became readable.
  std::vector<int> Wait(std::int64_t waitNs);
  std::int64_t FirstDue(Core::ICommand* command, std::int64_t periodNs);
  void SetTimer(Core::ICommand* command, int periodMs, std::int64_t lateNs);
  // When the loop must wake for the earliest timer (-1 without timers).
  std::int64_t EarliestWake() const;
  bool RunDueTimers();
  bool RunRoundEnd();
  void ArmTimerFd();
  TimerEntry* FindTimer(Core::ICommand* command);

  System::IMonotonicClock* m_clock;
  std::uint64_t m_serial;
  std::shared_ptr<System::CThreadMessageQueue> m_queue;
  CGuiLoop* m_previous;
  std::vector<TimerEntry> m_timers;
  std::vector<WatchEntry> m_watches;
  std::uint64_t m_nextSerial = 1;
  std::vector<Core::ICommand*> m_roundEnd;
  int m_roundDepth = 0;
  std::unique_ptr<Platform::CTimerFd> m_timerFd;
  std::int64_t m_timerFdDue = -1;
  std::atomic<bool> m_quit{false};
};

}  // namespace Wexel::GUI

// The stopwatch over the monotonic clock (the performance counter), and the clock
// interface through which timers read the time (tests inject their own).
#pragma once

#include <cstdint>

#include "core/CriticalSection.h"

namespace Wexel::System {

// A monotonic time source in counter ticks.
class IMonotonicClock {
 public:
  virtual std::int64_t GetTicks() = 0;
  virtual std::int64_t GetFrequency() = 0;  // ticks per second
  virtual ~IMonotonicClock() = default;
};

// CLOCK_MONOTONIC in nanoseconds; one shared instance.
IMonotonicClock& GetSystemClock() noexcept;

// Elapsed ticks = (now while running, else the stop count) - overhead - start
// count, and never negative. The lock guards the watch for users on several threads.
class CPreciseCPUWatch {
 public:
  // Null: the system clock. The clock must outlive the watch.
  explicit CPreciseCPUWatch(IMonotonicClock* clock = nullptr);

  void Start();
  void Stop();
  // Restarts stopped, so that the elapsed time reads 0 until the next Start.
  void RestartStopped();
  std::int64_t GetElapsedTicks();
  double GetElapsedSeconds();
  std::int64_t GetFrequency() const noexcept { return m_frequency; }
  std::int64_t GetOverhead() const noexcept { return m_overhead; }
  bool IsRunning() const noexcept { return m_running; }

  std::int64_t GetUserValue(int index) const noexcept { return m_userValues[index & 1]; }
  void SetUserValue(int index, std::int64_t value) noexcept { m_userValues[index & 1] = value; }

  CCriticalSection& GetLock() noexcept { return m_lock; }

 private:
  IMonotonicClock* m_clock;
  std::int64_t m_start = 0;
  std::int64_t m_stop = 0;
  bool m_running = false;
  std::int64_t m_frequency;
  std::int64_t m_overhead;
  std::int64_t m_userValues[2] = {0, 0};
  CCriticalSection m_lock;
};

}  // namespace Wexel::System

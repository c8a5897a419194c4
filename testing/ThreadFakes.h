// Fakes for the threading tests: a clock moved by hand, timer providers ticked by hand
// (one of them in place, for benchmarks), and commands that count their runs, threads and
// deletions.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/Command.h"
#include "core/PreciseCPUWatch.h"
#include "core/Thread.h"
#include "core/TimerProvider.h"

namespace WexelTest {

class FakeClock : public Wexel::System::IMonotonicClock {
 public:
  std::int64_t GetTicks() override { return m_now.load(); }
  std::int64_t GetFrequency() override { return 1'000'000'000; }
  void AdvanceMs(std::int64_t ms) { m_now += ms * 1'000'000; }

 private:
  std::atomic<std::int64_t> m_now{1'000'000'000};
};

// Runs a function; counts runs; records the thread of the last run; counts deletions.
class FnCommand : public virtual Wexel::Core::ICommand {
 public:
  explicit FnCommand(std::function<void()> fn = {}, std::atomic<int>* deleted = nullptr)
      : m_fn(std::move(fn)), m_deleted(deleted) {}
  ~FnCommand() override {
    if (m_deleted) ++*m_deleted;
  }
  void Execute() override {
    m_thread = Wexel::System::CurrentThreadId();
    ++m_runs;
    if (m_fn) m_fn();
  }
  int Runs() const { return m_runs.load(); }
  std::uint32_t Thread() const { return m_thread.load(); }

 private:
  std::function<void()> m_fn;
  std::atomic<int>* m_deleted;
  std::atomic<int> m_runs{0};
  std::atomic<std::uint32_t> m_thread{0};
};

// Records registrations; the test ticks the registered commands itself.
class FakeTimerProvider : public Wexel::System::ITimerProvider {
 public:
  struct Timer {
    int periodMs;
    Wexel::Core::ICommand* command;
  };
  void AddTimer(int periodMs, Wexel::Core::ICommand* command) override {
    log.push_back("add " + std::to_string(periodMs));
    for (Timer& t : timers)
      if (t.command == command) {
        t.periodMs = periodMs;
        return;
      }
    timers.push_back({periodMs, command});
  }
  void RemoveTimer(Wexel::Core::ICommand* command, bool destroy) override {
    log.push_back("remove");
    timers.erase(
        std::remove_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.command == command; }),
        timers.end());
    if (destroy) delete command;
  }
  void TickAll() {
    const std::vector<Timer> copy = timers;
    for (const Timer& t : copy) t.command->Execute();
  }

  std::vector<Timer> timers;
  std::vector<std::string> log;
};

// Ticks its commands in place: a benchmark's own loop then allocates nothing.
class TickingTimers : public Wexel::System::ITimerProvider {
 public:
  void AddTimer(int, Wexel::Core::ICommand* command) override { m_commands.push_back(command); }
  void RemoveTimer(Wexel::Core::ICommand* command, bool destroy) override {
    auto it = std::find(m_commands.begin(), m_commands.end(), command);
    if (it != m_commands.end()) m_commands.erase(it);
    if (destroy) delete command;
  }
  void Tick() {
    for (Wexel::Core::ICommand* command : m_commands) command->Execute();
  }

 private:
  std::vector<Wexel::Core::ICommand*> m_commands;
};

}  // namespace WexelTest

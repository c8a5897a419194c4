#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <latch>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/MessageLoop.h"
#include "core/MessageTargetInvoker.h"
#include "core/ThreadedTimer.h"
#include "core/TimerSerializer.h"
#include "core/TimerWithThreadSynchronization.h"
#include "testing/ThreadFakes.h"

using namespace Wexel::System;
using Wexel::GUI::CMainThreadInvoker;
using WexelTest::FakeClock;
using WexelTest::FakeTimerProvider;
using WexelTest::FnCommand;

TEST(TimerSerializer, PeriodsRoundUpToTensOfMilliseconds) {
  constexpr int kMin = std::numeric_limits<int>::min();
  constexpr int kMax = std::numeric_limits<int>::max();
  const std::pair<int, int> cases[] = {{-5, 10},
                                       {0, 10},
                                       {1, 10},
                                       {10, 10},
                                       {11, 20},
                                       {25, 30},
                                       {40, 40},
                                       {101, 110},
                                       {kMin, 10},
                                       {2147483630, 2147483630},
                                       {2147483631, 2147483640},
                                       {kMax, 2147483640}};
  for (auto [period, rounded] : cases) EXPECT_EQ(CTimerSerializer::RoundPeriod(period), rounded) << period;
}

TEST(TimerSerializer, NullCommandsAreIgnored) {
  FakeTimerProvider provider;
  CTimerSerializer serializer(&provider, true);
  serializer.AddTimer(10, nullptr);
  EXPECT_EQ(serializer.GetTimerCount(), 0u);
  EXPECT_EQ(serializer.GetBaseTick(), -1);
  EXPECT_TRUE(provider.timers.empty());
  FnCommand command;
  serializer.AddTimer(20, &command);
  serializer.AddTimer(30, nullptr);
  serializer.Execute();
  serializer.Execute();
  EXPECT_EQ(command.Runs(), 2);
  EXPECT_EQ(serializer.GetBaseTick(), 20);
}

TEST(TimerSerializer, BaseTickIsTheGreatestCommonDivisor) {
  FakeTimerProvider provider;
  CTimerSerializer serializer(&provider, true);
  FnCommand a, b;
  serializer.AddTimer(25, &a);
  serializer.AddTimer(40, &b);
  EXPECT_EQ(serializer.GetBaseTick(), 10);
  ASSERT_EQ(provider.timers.size(), 1u);
  EXPECT_EQ(provider.timers[0].periodMs, 10);
  for (int tick = 1; tick <= 12; ++tick) provider.TickAll();
  EXPECT_EQ(a.Runs(), 4);  // every third tick
  EXPECT_EQ(b.Runs(), 3);  // every fourth tick
}

TEST(TimerSerializer, RemovingATimerRecomputesAndReregisters) {
  FakeTimerProvider provider;
  CTimerSerializer serializer(&provider, true);
  FnCommand a, b;
  serializer.AddTimer(100, &a);
  serializer.AddTimer(150, &b);
  EXPECT_EQ(serializer.GetBaseTick(), 50);
  provider.log.clear();
  serializer.RemoveTimer(&b, false);
  EXPECT_EQ(serializer.GetBaseTick(), 100);
  EXPECT_EQ(provider.log, (std::vector<std::string>{"remove", "add 100"}));
  // The last timer gone: the serializer leaves its provider.
  serializer.RemoveTimer(&a, false);
  EXPECT_EQ(serializer.GetBaseTick(), -1);
  EXPECT_TRUE(provider.timers.empty());
  serializer.AddTimer(70, &a);
  ASSERT_EQ(provider.timers.size(), 1u);
  EXPECT_EQ(provider.timers[0].periodMs, 70);
  // Disabled, it leaves the provider but keeps its timers.
  serializer.Enable(false);
  EXPECT_TRUE(provider.timers.empty());
  serializer.Enable(true);
  EXPECT_EQ(provider.timers.size(), 1u);
}

TEST(TimerSerializer, ACommandRemovingItselfLeavesTheRestOfTheTick) {
  FakeTimerProvider provider;
  CTimerSerializer serializer(&provider, true);
  std::atomic<int> deleted{0};
  FnCommand first, last;
  Wexel::Core::ICommand* self = nullptr;
  self = new FnCommand([&] { serializer.RemoveTimer(self, true); }, &deleted);
  serializer.AddTimer(10, &first);
  serializer.AddTimer(10, self);
  serializer.AddTimer(10, &last);
  provider.TickAll();
  EXPECT_EQ(first.Runs(), 1);
  EXPECT_EQ(last.Runs(), 1);
  EXPECT_EQ(deleted.load(), 1);
  EXPECT_EQ(serializer.GetTimerCount(), 2u);
  // A command added twice runs twice.
  serializer.AddTimer(10, &first);
  provider.TickAll();
  EXPECT_EQ(first.Runs(), 3);
}

TEST(TimerWithThreadSynchronization, DropsTicksWhileTheTargetIsBlocked) {
  CMainThreadInvoker target;
  target.RebindToCurrentThread();
  FakeTimerProvider ticker;
  CTimerWithThreadSynchronization sync(&ticker, &target);
  FnCommand command;
  sync.AddTimer(50, &command);
  ASSERT_EQ(ticker.timers.size(), 1u);
  // The target does not pump for 20 ticks: tick 1 posts, 16 ticks are dropped,
  // tick 18 posts anyway, ticks 19 and 20 are dropped.
  for (int tick = 0; tick < 20; ++tick) ticker.TickAll();
  EXPECT_EQ(target.GetQueue()->GetPendingCount(), 2u);
  target.GetQueue()->Pump();
  EXPECT_EQ(command.Runs(), 2);
  EXPECT_EQ(command.Thread(), CurrentThreadId());
  // Delivered, the next tick posts at once.
  ticker.TickAll();
  EXPECT_EQ(target.GetQueue()->Pump(), 1u);
  EXPECT_EQ(command.Runs(), 3);
  // A call still queued for a removed command runs nothing.
  ticker.TickAll();
  std::atomic<int> deleted{0};
  sync.RemoveTimer(&command, false);
  EXPECT_TRUE(ticker.timers.empty());
  target.GetQueue()->Pump();
  EXPECT_EQ(command.Runs(), 3);
  sync.RemoveTimer(new FnCommand({}, &deleted), true);
  EXPECT_EQ(deleted.load(), 1);
}

TEST(TimerWithThreadSynchronization, QueuedCallsOutliveTheTimerSafely) {
  CMainThreadInvoker target;
  target.RebindToCurrentThread();
  FakeTimerProvider ticker;
  FnCommand command;
  {
    CTimerWithThreadSynchronization sync(&ticker, &target);
    sync.AddTimer(50, &command);
    ticker.TickAll();
  }
  EXPECT_EQ(target.GetQueue()->Pump(), 1u);
  EXPECT_EQ(command.Runs(), 0);
}

TEST(TimerWithThreadSynchronization, RegistrationAndDeliveryOnDifferentThreads) {
  // Deliveries run on a loop thread while this thread adds and removes commands.
  CMessageLoopThread deliveries;
  FakeTimerProvider ticker;
  CTimerWithThreadSynchronization sync(&ticker, &deliveries);
  FnCommand steady;
  sync.AddTimer(10, &steady);
  std::vector<std::unique_ptr<FnCommand>> others;
  for (int i = 0; i < 200; ++i) {
    others.push_back(std::make_unique<FnCommand>());
    sync.AddTimer(10, others.back().get());
    ticker.TickAll();
    sync.RemoveTimer(others.back().get(), false);
  }
  FnCommand fence;
  deliveries.InvokeSync(&fence, false);
  EXPECT_GE(steady.Runs(), 1);
  sync.RemoveTimer(&steady, false);
}

namespace {

// Waits (without sleeping) until the loop has run the command n times: the command
// counts down a latch the test waits on.
struct CountingTimer {
  explicit CountingTimer(int expected) : latch(expected) {}
  std::latch latch;
  FnCommand command{[this] { latch.count_down(); }};
};

}  // namespace

TEST(MessageLoop, TimersFollowTheInjectedClock) {
  FakeClock clock;
  CMessageLoopThread loop(&clock);
  CountingTimer timer(2);
  loop.AddTimer(30, &timer.command);
  clock.AdvanceMs(30);
  loop.Wake();
  clock.AdvanceMs(30);
  // The second period is measured from the first run; wake until it has run twice.
  while (!timer.latch.try_wait()) {
    FnCommand fence;
    loop.InvokeSync(&fence, false);
    if (timer.command.Runs() == 1) {
      clock.AdvanceMs(30);
      loop.Wake();
      timer.latch.wait();
    }
  }
  EXPECT_EQ(timer.command.Thread(), loop.GetThreadId());
  loop.RemoveTimer(&timer.command, false);
}

// Moves the clock and returns once the loop has run every timer that was due
// then. A sentinel timer falls due at the new time: the loop marks it ready in the
// same scan as the others and runs one ready timer per round, so two calls queued
// after the sentinel ran come after every timer of that scan.
static void AdvanceAndSettle(CMessageLoop& loop, FakeClock& clock, int ms) {
  CountingTimer sentinel(1);
  loop.AddTimer(ms, &sentinel.command);
  clock.AdvanceMs(ms);
  loop.Wake();
  sentinel.latch.wait();
  loop.RemoveTimer(&sentinel.command, false);
  // Each turn of the loop dispatches one call, then runs one due timer, so a fence returns
  // once the timers of the turns before it have run; the sentinel may have run first of its
  // round, so these cover up to three timers of the test due beside it. Two fences covered one,
  // and a second timer read the clock after the next advance.
  for (int i = 0; i < 4; ++i) {
    FnCommand fence;
    loop.InvokeSync(&fence, false);
  }
}

TEST(MessageLoop, NothingRunsBeforeItsPeriod) {
  FakeClock clock;
  CMessageLoopThread loop(&clock);
  FnCommand command;
  loop.AddTimer(100, &command);
  AdvanceAndSettle(loop, clock, 99);
  EXPECT_EQ(command.Runs(), 0);
  AdvanceAndSettle(loop, clock, 1);
  EXPECT_EQ(command.Runs(), 1);
  loop.RemoveTimer(&command, false);
}

TEST(MessageLoop, AddingACommandAgainChangesItsPeriod) {
  FakeClock clock;
  CMessageLoopThread loop(&clock);
  FnCommand command;
  loop.AddTimer(10, &command);
  loop.AddTimer(100, &command);
  // A second timer would have run at 10 ms.
  AdvanceAndSettle(loop, clock, 10);
  EXPECT_EQ(command.Runs(), 0);
  AdvanceAndSettle(loop, clock, 90);
  EXPECT_EQ(command.Runs(), 1);
  loop.RemoveTimer(&command, false);
  AdvanceAndSettle(loop, clock, 100);
  EXPECT_EQ(command.Runs(), 1);  // one removal leaves nothing behind
}

// A timer added beside one whose period divides its own, or the reverse, first runs on
// that one's last round within a period from now; after that both run in the same rounds.
TEST(MessageLoop, TimersOfRelatedPeriodsShareRounds) {
  struct Case {
    int addedAtMs, periodMs, firstRunMs;
  } cases[] = {
      {10, 50, 50},
      {30, 50, 50},
      {10, 100, 100},
      {30, 100, 100},
      {20, 10, 30},
      // Unrelated periods keep their own phase.
      {20, 30, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "added at " << c.addedAtMs << " ms, every " << c.periodMs << " ms");
    FakeClock clock;
    const std::int64_t start = clock.GetTicks();
    CMessageLoopThread loop(&clock);
    std::mutex mutex;
    std::vector<std::int64_t> first, second;
    auto at = [&](std::vector<std::int64_t>& runs) {
      std::lock_guard<std::mutex> lock(mutex);
      runs.push_back((clock.GetTicks() - start) / 1'000'000);
    };
    FnCommand a([&] { at(first); }), b([&] { at(second); });
    loop.AddTimer(50, &a);
    for (int ms = 0; ms < c.addedAtMs; ms += 10) AdvanceAndSettle(loop, clock, 10);
    loop.AddTimer(c.periodMs, &b);
    for (int ms = c.addedAtMs; ms < 400; ms += 10) AdvanceAndSettle(loop, clock, 10);
    loop.RemoveTimer(&a, false);
    loop.RemoveTimer(&b, false);
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second.front(), c.firstRunMs);
    if (c.periodMs % 50 != 0 && 50 % c.periodMs != 0) continue;
    const auto& sparse = c.periodMs >= 50 ? second : first;
    const auto& dense = c.periodMs >= 50 ? first : second;
    for (std::int64_t run : sparse) {
      if (run >= second.front()) {
        EXPECT_NE(std::find(dense.begin(), dense.end(), run), dense.end()) << "at " << run << " ms";
      }
    }
  }
}

TEST(MessageLoop, RemovingARunningTimerWaitsForItsTick) {
  FakeClock clock;
  CMessageLoopThread loop(&clock);
  std::latch inTick(1), gate(1);
  std::atomic<bool> removeReturned{false};
  std::atomic<bool> returnedEarly{false};
  std::atomic<int> deleted{0};
  auto* command = new FnCommand(
      [&] {
        inTick.count_down();
        gate.wait();
        returnedEarly = removeReturned.load();
      },
      &deleted);
  loop.AddTimer(10, command);
  clock.AdvanceMs(10);
  loop.Wake();
  inTick.wait();
  std::thread remover([&] {
    loop.RemoveTimer(command, true);
    removeReturned = true;
  });
  gate.count_down();
  remover.join();
  EXPECT_FALSE(returnedEarly.load());
  EXPECT_EQ(deleted.load(), 1);
}

TEST(MessageLoop, ATimerRemovingItselfOnTheLoopIsDeletedAfterItsTick) {
  FakeClock clock;
  CMessageLoopThread loop(&clock);
  std::atomic<int> deleted{0};
  std::latch done(1);
  Wexel::Core::ICommand* self = nullptr;
  self = new FnCommand(
      [&] {
        loop.RemoveTimer(self, true);
        EXPECT_EQ(deleted.load(), 0);
        done.count_down();
      },
      &deleted);
  loop.AddTimer(10, self);
  clock.AdvanceMs(10);
  loop.Wake();
  done.wait();
  FnCommand fence;
  loop.InvokeSync(&fence, false);
  EXPECT_EQ(deleted.load(), 1);
}

TEST(PreciseCPUWatch, ElapsedNeverNegative) {
  FakeClock clock;
  CPreciseCPUWatch watch(&clock);
  watch.Start();
  clock.AdvanceMs(5);
  EXPECT_EQ(watch.GetElapsedTicks(), 5'000'000);
  watch.Stop();
  clock.AdvanceMs(5);
  EXPECT_DOUBLE_EQ(watch.GetElapsedSeconds(), 0.005);
  watch.RestartStopped();
  EXPECT_EQ(watch.GetElapsedTicks(), 0);
  CPreciseCPUWatch real;
  real.Start();
  real.Stop();
  EXPECT_GE(real.GetElapsedTicks(), 0);
}

TEST(ThreadedTimer, RunsOnTheInvokerThreadOnlyWhileEnabled) {
  CMainThreadInvoker target;
  target.RebindToCurrentThread();
  CThreadMessageQueue& queue = *target.GetQueue();
  FakeClock clock;
  CThreadedTimer timer(&target, true, &clock);
  FnCommand command;
  timer.AddTimer(10, &command);
  clock.AdvanceMs(10);
  timer.GetLoop().Wake();
  while (command.Runs() == 0) {
    queue.WaitForMessages(-1);
    queue.Pump();
  }
  EXPECT_EQ(command.Thread(), CurrentThreadId());

  int enableNotifications = 0;
  FnCommand onEnable([&] { ++enableNotifications; });
  timer.GetEnableEvents().AddListener(onEnable);
  timer.Enable(false);
  EXPECT_FALSE(timer.GetLoop().IsRunning());
  queue.Pump();  // a call posted before the stop, if any
  const int before = command.Runs();
  clock.AdvanceMs(100);
  EXPECT_EQ(queue.GetPendingCount(), 0u);
  EXPECT_EQ(command.Runs(), before);

  timer.Enable(true);
  EXPECT_EQ(enableNotifications, 2);
  while (command.Runs() == before) {
    queue.WaitForMessages(-1);
    queue.Pump();
  }
  timer.RemoveTimer(&command, false);
  timer.GetEnableEvents().RemoveListener(&onEnable);
}

// A delivery that calls the remover's thread synchronously while it waits for the
// delivery to end: the remover keeps serving its queue.
TEST(TimerWithThreadSynchronization, RemovingWaitsForADeliveryThatCallsBack) {
  CMainThreadInvoker main;
  main.RebindToCurrentThread();
  FakeTimerProvider provider;
  CTimerWithThreadSynchronization sync(&provider, &main);
  CMessageLoopThread remover;
  std::latch delivering(1);
  FnCommand onRemover;
  FnCommand command([&] {
    delivering.count_down();
    EXPECT_TRUE(remover.InvokeSync(&onRemover, false));
  });
  sync.AddTimer(10, &command);
  provider.TickAll();
  std::atomic<bool> removed{false};
  FnCommand remove([&] {
    delivering.wait();
    sync.RemoveTimer(&command, false);
    removed = true;
  });
  remover.InvokeAsync(&remove, false);
  main.GetQueue()->Pump();  // the delivery
  FnCommand fence;
  remover.InvokeSync(&fence, false);
  EXPECT_TRUE(removed.load());
  EXPECT_EQ(command.Runs(), 1);
  EXPECT_EQ(onRemover.Runs(), 1);
}

// A command that removes itself and then still uses its own state (a wheel-end timer
// clearing its pending flag) is deleted only after its run returns.
TEST(TimerSerializer, ACommandThatRemovesItselfIsDeletedAfterItsRun) {
  FakeTimerProvider provider;
  CTimerSerializer serializer(&provider, true);
  struct SelfRemover : Wexel::Core::ICommand {
    CTimerSerializer* timers = nullptr;
    std::atomic<int>* deleted = nullptr;
    int runs = 0;
    ~SelfRemover() override { ++*deleted; }
    void Execute() override {
      timers->RemoveTimer(this, true);
      ++runs;  // would be a use after free if the removal deleted at once
    }
  };
  std::atomic<int> deleted{0};
  auto* command = new SelfRemover;
  command->timers = &serializer;
  command->deleted = &deleted;
  serializer.AddTimer(10, command);
  provider.TickAll();
  EXPECT_EQ(deleted.load(), 1);
  EXPECT_EQ(serializer.GetTimerCount(), 0u);
}

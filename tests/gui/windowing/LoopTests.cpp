// Loop timers on a test clock.
#include <gtest/gtest.h>

#include <poll.h>

#include <algorithm>
#include <vector>

#include "gui/windowing/FunctionCommand.h"
#include "gui/windowing/GuiLoop.h"
#include "gui/windowing/HandleTimers.h"
#include "testing/GuiLoopHost.h"

namespace Wexel::GUI {
namespace {

using CTestClock = WexelTest::CLoopTestClock;
using WexelTest::TimerWakesInASecond;

TEST(GuiLoopTimers, RunWhenDueOncePerRoundAndSkipMissedPeriods) {
  CTestClock clock;
  CGuiLoop loop(&clock);
  int runs = 0;
  CFunctionCommand tick([&] { ++runs; });
  loop.AddTimer(&tick, 100);
  EXPECT_EQ(loop.TimeToNextTimer(), 100'000'000);

  loop.RunOnce(0);
  clock.AdvanceMs(99);
  loop.RunOnce(0);
  EXPECT_EQ(runs, 0);
  clock.AdvanceMs(1);
  loop.RunOnce(0);
  loop.RunOnce(0);
  EXPECT_EQ(runs, 1);
  // Three periods late: one run, and the next one a whole period from now.
  clock.AdvanceMs(350);
  loop.RunOnce(0);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(loop.TimeToNextTimer(), 100'000'000);
}

TEST(GuiLoopTimers, ReAddingRestartsWithTheNewPeriod) {
  CTestClock clock;
  CGuiLoop loop(&clock);
  int runs = 0;
  CFunctionCommand tick([&] { ++runs; });
  loop.AddTimer(&tick, 100);
  clock.AdvanceMs(80);
  loop.AddTimer(&tick, 50);
  clock.AdvanceMs(40);
  loop.RunOnce(0);
  EXPECT_EQ(runs, 0);
  clock.AdvanceMs(10);
  loop.RunOnce(0);
  EXPECT_EQ(runs, 1);
}

TEST(GuiLoopTimers, RemovedTimersNeverRunAgainAlsoFromInsideAnotherTimer) {
  CTestClock clock;
  CGuiLoop loop(&clock);
  std::vector<char> order;
  CFunctionCommand* second = nullptr;
  CFunctionCommand first([&] {
    order.push_back('a');
    loop.RemoveTimer(second);
  });
  CFunctionCommand secondCommand([&] { order.push_back('b'); });
  second = &secondCommand;
  CFunctionCommand self([&] {
    order.push_back('c');
    loop.RemoveTimer(&self);
  });
  loop.AddTimer(&first, 10);
  loop.AddTimer(second, 10);
  loop.AddTimer(&self, 10);
  for (int i = 0; i < 3; ++i) {
    clock.AdvanceMs(10);
    loop.RunOnce(0);
  }
  EXPECT_EQ(order, (std::vector<char>{'a', 'c', 'a', 'a'}));
  EXPECT_FALSE(loop.HasTimer(second));
  EXPECT_TRUE(loop.HasTimer(&first));
}

// A timer added beside one whose period divides its own, or the reverse, first runs on that
// one's round nearest a period away; after that both run in the same rounds.
TEST(GuiLoopTimers, AOneShotRunsOnceAtItsTimeMovesWhenAskedAgainAndCanBeCancelled) {
  CTestClock clock;
  CGuiLoop loop(&clock);
  int runs = 0;
  CFunctionCommand once([&] { ++runs; });
  loop.RunOnceAt(&once, clock.now + 10'000'000);
  EXPECT_TRUE(loop.HasTimer(&once));
  EXPECT_EQ(loop.TimeToNextTimer(), 10'000'000);
  clock.AdvanceMs(9);
  loop.RunOnce(0);
  EXPECT_EQ(runs, 0);
  // Asked again: at the new time only.
  loop.RunOnceAt(&once, clock.now + 5'000'000);
  clock.AdvanceMs(1);
  loop.RunOnce(0);
  EXPECT_EQ(runs, 0);
  clock.AdvanceMs(4);
  loop.RunOnce(0);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(loop.HasTimer(&once));
  EXPECT_EQ(loop.TimeToNextTimer(), -1);
  clock.AdvanceMs(100);
  loop.RunOnce(0);
  EXPECT_EQ(runs, 1);

  // Cancelled before its time.
  loop.RunOnceAt(&once, clock.now + 1'000'000);
  loop.RemoveTimer(&once);
  clock.AdvanceMs(2);
  loop.RunOnce(0);
  EXPECT_EQ(runs, 1);

  // One asking for itself from inside runs again later, and a periodic timer added beside it
  // keeps its own rounds.
  int ticks = 0;
  CFunctionCommand tick([&] { ++ticks; });
  CFunctionCommand again([&] {
    if (++runs < 4) loop.RunOnceAt(&again, clock.now + 3'000'000);
  });
  loop.RunOnceAt(&again, clock.now);
  loop.AddTimer(&tick, 7);
  EXPECT_EQ(loop.TimeToNextTimer(), 0);
  for (int ms = 0; ms < 10; ++ms, clock.AdvanceMs(1)) loop.RunOnce(0);
  EXPECT_EQ(runs, 4);
  EXPECT_EQ(ticks, 1);
  EXPECT_FALSE(loop.HasTimer(&again));
  loop.RemoveTimer(&tick);
}

TEST(GuiLoopTimers, TimersOfRelatedPeriodsShareRounds) {
  struct Case {
    int addedAtMs, periodMs, firstRunMs;
  } cases[] = {
      {10, 50, 50},
      {30, 50, 100},
      {10, 100, 100},
      {10, 25, 25},
      {40, 25, 75},
      // Unrelated periods keep their own phase.
      {10, 30, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "added at " << c.addedAtMs << " ms, every " << c.periodMs << " ms");
    CTestClock clock;
    const std::int64_t start = clock.now;
    CGuiLoop loop(&clock);
    std::vector<std::int64_t> first, second;
    CFunctionCommand a([&] { first.push_back((clock.now - start) / 1'000'000); });
    CFunctionCommand b([&] { second.push_back((clock.now - start) / 1'000'000); });
    loop.AddTimer(&a, 50);
    clock.AdvanceMs(c.addedAtMs);
    loop.AddTimer(&b, c.periodMs);
    for (int ms = c.addedAtMs; ms < 400; ++ms) {
      clock.AdvanceMs(1);
      loop.RunOnce(0);
    }
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second.front(), c.firstRunMs);
    if (c.periodMs % 50 != 0 && 50 % c.periodMs != 0) continue;
    // Every later run of the less frequent timer is a run of the other too.
    const auto& sparse = c.periodMs >= 50 ? second : first;
    const auto& dense = c.periodMs >= 50 ? first : second;
    for (std::int64_t at : sparse) {
      if (at >= second.front()) {
        EXPECT_NE(std::find(dense.begin(), dense.end(), at), dense.end()) << "at " << at << " ms";
      }
    }
  }
}

// A tick never runs before its time, keeps its phase and rate, and rides the rounds input makes
// instead of waking the loop; a plain timer wakes it at its time.
TEST(GuiLoopTimers, ATickRunsInTheRoundsThatComeAnywayAndWakesTheLoopOnlyWithoutThem) {
  for (const int inputMs : {10, 0}) {
    for (const bool plain : {false, true}) {
      SCOPED_TRACE(testing::Message() << (plain ? "timer" : "tick") << ", input every " << inputMs << " ms");
      CTestClock clock;
      const std::int64_t start = clock.now;
      CGuiLoop loop(&clock);
      std::vector<std::int64_t> runs;
      CFunctionCommand work([&] { runs.push_back(clock.now - start); });
      if (plain)
        loop.AddTimer(&work, 50);
      else
        loop.AddTick(&work, 50);
      EXPECT_EQ(TimerWakesInASecond(loop, clock, inputMs, 20), plain || inputMs == 0 ? 20 : 0);
      ASSERT_EQ(runs.size(), 20u);
      for (std::size_t k = 0; k < runs.size(); ++k) {
        const std::int64_t due = std::int64_t(k + 1) * 50'000'000;
        EXPECT_GE(runs[k], due) << "run " << k;
        EXPECT_LE(runs[k], due + (plain ? 0 : 12'500'000)) << "run " << k;
      }
    }
  }
}

// The periodic work of windows and widgets (meters, value proxies, the skin's timers) is such
// ticks.
TEST(GuiLoopTimers, AWindowsTimersNeedNoWakeOfTheirOwnWhileInputComes) {
  CTestClock clock;
  CGuiLoop loop(&clock);
  const NativeHandle none = 0;
  CHandleTimers timers(none);
  CFunctionCommand meter([] {});
  timers.Start();
  timers.AddTimer(50, &meter);
  EXPECT_EQ(TimerWakesInASecond(loop, clock, 10, 20), 0);
  EXPECT_EQ(TimerWakesInASecond(loop, clock, 0, 20), 20);
  timers.Stop();
}

TEST(GuiLoopTimers, WithoutTimersOrWorkARoundWaitsOnlyAsAsked) {
  CTestClock clock;
  CGuiLoop loop(&clock);
  EXPECT_EQ(loop.TimeToNextTimer(), -1);
  EXPECT_FALSE(loop.RunOnce(0));
  int runs = 0;
  CFunctionCommand quit([&] {
    ++runs;
    loop.Quit();
  });
  // A timer ends Run through Quit.
  loop.AddTimer(&quit, 1);
  clock.AdvanceMs(1);
  loop.Run();
  EXPECT_EQ(runs, 1);
}

// A host's loop: it polls only the descriptors the loop gives and runs a round
// when one is readable. False when none became readable in time.
bool HostRound(CGuiLoop& loop, int timeoutMs) {
  std::vector<pollfd> fds;
  for (int fd : loop.GetDescriptors()) fds.push_back(pollfd{fd, POLLIN, 0});
  if (::poll(fds.data(), fds.size(), timeoutMs) <= 0) return false;
  loop.RunOnce(0);
  return true;
}

TEST(GuiLoopDescriptors, TimersAndRoundEndWorkFromTheDescriptorsAlone) {
  CGuiLoop loop;
  int ticks = 0, ends = 0;
  CFunctionCommand tick([&] { ++ticks; });
  CFunctionCommand end([&] { ++ends; });
  // The timer descriptor becomes readable when the loop timer is due.
  loop.AddTimer(&tick, 2);
  while (ticks < 3) ASSERT_TRUE(HostRound(loop, 2000));
  loop.RemoveTimer(&tick);
  // Without timers or work nothing is readable.
  while (HostRound(loop, 0)) {
  }
  EXPECT_FALSE(HostRound(loop, 20));

  // A round-end command asked for outside a round wakes the loop; asked for twice,
  // it runs once, and one asked for from inside the end runs at the next round.
  loop.RunAtRoundEnd(&end);
  loop.RunAtRoundEnd(&end);
  ASSERT_TRUE(HostRound(loop, 2000));
  EXPECT_EQ(ends, 1);
  CFunctionCommand again([&] {
    ++ends;
    if (ends < 4) loop.RunAtRoundEnd(&again);
  });
  loop.RunAtRoundEnd(&again);
  while (ends < 4) ASSERT_TRUE(HostRound(loop, 2000));
  loop.RunAtRoundEnd(&end);
  loop.CancelRoundEnd(&end);
  loop.RunOnce(0);
  EXPECT_EQ(ends, 4);
}

}  // namespace
}  // namespace Wexel::GUI

// The timer command adapter runs a command requested any number of times between two
// ticks once, at the tick, and follows a new period; the capture flags do not nest.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "core/CaptureText.h"
#include "core/TimerCommandAdapter.h"

namespace {

using Wexel::System::CTimerCommandAdapter;

// Fires each timer when the injected clock has advanced by its period since it was
// registered or last fired.
class CClockedTimers : public Wexel::System::ITimerProvider {
 public:
  void AddTimer(int periodMs, Wexel::Core::ICommand* command) override {
    entries.push_back({periodMs, now, command});
  }
  void RemoveTimer(Wexel::Core::ICommand* command, bool destroy) override {
    // Drops every entry for the command before it may be deleted, so no entry is left pointing at
    // freed memory.
    entries.erase(
        std::remove_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.command == command; }),
        entries.end());
    if (destroy) delete command;
  }
  void Advance(int ms) {
    // Steps one millisecond at a time so a long advance fires every tick that falls in it: 200 ms
    // at a period of 50 gives four.
    for (int i = 0; i < ms; ++i) {
      ++now;
      // A command run from here must not add or remove timers, because changing the vector would
      // invalidate this iteration.
      for (Entry& e : entries) {
        if (now - e.last >= e.periodMs) {
          e.last = now;
          e.command->Execute();
        }
      }
    }
  }
  struct Entry {
    int periodMs;
    int last;
    Wexel::Core::ICommand* command;
  };
  std::vector<Entry> entries;
  int now = 0;
};

class CCounter : public Wexel::Core::ICommand {
 public:
  void Execute() override { ++runs; }
  int runs = 0;
};

TEST(TimerCommandAdapter, RequestsBetweenTwoTicksRunTheCommandOnce) {
  CClockedTimers timers;
  CCounter counter;
  {
    CTimerCommandAdapter adapter(&timers, &counter, false);
    ASSERT_EQ(timers.entries.size(), 1u);
    EXPECT_EQ(timers.entries[0].periodMs, 50);
    timers.Advance(100);
    EXPECT_EQ(counter.runs, 0) << "no request, no run";
    for (int i = 0; i < 10; ++i) adapter.Execute();
    EXPECT_EQ(counter.runs, 0) << "Execute only marks the command pending";
    timers.Advance(50);
    EXPECT_EQ(counter.runs, 1);
    // Four more ticks pass with no new request: the first run used up the pending mark.
    timers.Advance(200);
    EXPECT_EQ(counter.runs, 1);

    adapter.Enable(false);
    adapter.Execute();
    timers.Advance(50);
    EXPECT_EQ(counter.runs, 1) << "disabled: the request waits";
    adapter.Enable(true);
    // The tick during the disabled time left the request pending, so enabling needs no new
    // Execute; the next tick brings the count from 1 to 2.
    timers.Advance(50);
    EXPECT_EQ(counter.runs, 2);
  }
  EXPECT_TRUE(timers.entries.empty()) << "destruction removes the tick";
}

TEST(TimerCommandAdapter, ANewPeriodDelaysTheNextRun) {
  CClockedTimers timers;
  // Handed over with true, so the test never deletes it.
  auto* counter = new CCounter;
  CTimerCommandAdapter adapter(&timers, counter, true);
  adapter.SetRefreshTime(200);
  EXPECT_EQ(adapter.GetRefreshTime(), 200);
  ASSERT_EQ(timers.entries.size(), 1u);
  adapter.Execute();
  timers.Advance(199);
  EXPECT_EQ(counter->runs, 0);
  // The timer was registered at time 0 with a period of 200, so 199 is one short and this step
  // makes it due.
  timers.Advance(1);
  EXPECT_EQ(counter->runs, 1);
}

TEST(TimerCommandAdapter, RequestsFromOtherThreadsAreNotLost) {
  CClockedTimers timers;
  CCounter counter;
  CTimerCommandAdapter adapter(&timers, &counter, false);
  std::thread other([&] {
    for (int i = 0; i < 1000; ++i) adapter.Execute();
  });
  // The fake timers have no lock, so they are advanced only after the other thread is done. Its
  // thousand requests then collapse into one run.
  other.join();
  timers.Advance(50);
  EXPECT_EQ(counter.runs, 1);
}

class CNotes : public Wexel::Core::ICommand {
 public:
  void Execute() override { ++count; }
  int count = 0;
};

TEST(CaptureFlags, CapturesDoNotNestAndEveryTextWriteNotifies) {
  Wexel::DataModel::CCaptureText text("same");
  CNotes begins, ends, changes;
  text.GetBeginCaptureEvents().AddListener(&begins);
  text.GetEndCaptureEvents().AddListener(&ends);
  text.GetValueChangedEvents().AddListener(&changes);
  text.EndCapture();
  EXPECT_EQ(ends.count, 0) << "an end without a begin notifies nothing";
  text.BeginCapture();
  // Capturing is a flag, not a depth: the second begin notifies nobody, and a single end is enough
  // to finish.
  text.BeginCapture();
  EXPECT_EQ(begins.count, 1);
  text.EndCapture();
  EXPECT_EQ(ends.count, 1);
  EXPECT_FALSE(text.IsCapturing());
  // Writing the value already held still notifies, so two such writes count 2.
  text.SetValue("same");
  text.SetValue("same");
  EXPECT_EQ(changes.count, 2);
  // Null is stored as empty text, so readers still get a usable string.
  text.SetValue(nullptr);
  EXPECT_STREQ(text.GetValue(), "");
  // The listeners are declared after the text and so destroyed before it; removing them leaves it
  // no pointers to dead objects.
  text.GetBeginCaptureEvents().RemoveListener(&begins);
  text.GetEndCaptureEvents().RemoveListener(&ends);
  text.GetValueChangedEvents().RemoveListener(&changes);
}

}  // namespace

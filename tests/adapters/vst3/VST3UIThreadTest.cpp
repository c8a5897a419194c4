// The user-interface thread's periodic work while an editor's loop serves it, on a test clock.
#include "adapters/vst3/VST3UIThread.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "gui/windowing/GuiLoop.h"

using namespace WexelExt::VST3Plugin;

namespace {

class CTestClock : public Wexel::System::IMonotonicClock {
 public:
  std::int64_t GetTicks() override { return now; }
  std::int64_t GetFrequency() override { return 1'000'000'000; }
  std::int64_t now = 1'000'000'000;
};

// A host for one simulated second: a round for each input event, every inputMs (none when 0),
// and otherwise one when the loop's timer descriptor would become readable. The rounds it ran
// for the timers alone.
int TimerWakesInASecond(Wexel::GUI::CGuiLoop& loop, CTestClock& clock, int inputMs) {
  const std::int64_t end = clock.now + 1'000'000'000;
  std::int64_t input = inputMs > 0 ? clock.now + 3'000'000 : end;
  int wakes = 0;
  for (;;) {
    const std::int64_t timer = loop.TimeToNextTimer();
    const std::int64_t timerAt = timer < 0 ? end : clock.now + timer;
    if (std::min(input, timerAt) >= end) return wakes;
    if (input <= timerAt) {
      clock.now = input;
      input += std::int64_t(inputMs) * 1'000'000;
    } else {
      clock.now = timerAt;
      ++wakes;
    }
    loop.RunOnce(0);
  }
}

struct CountingClient : CVST3UIThread::IClient {
  void OnTick() override { ++ticks; }
  int ticks = 0;
};

// While a knob is dragged the host runs a round for every motion event: the clients' ticks run in
// those rounds instead of waking the host 20 times a second more; without input they keep their
// rate on wakes of their own.
TEST(VST3UIThread, OnAnEditorsLoopTheTicksRideTheRoundsInputMakes) {
  CTestClock clock;
  Wexel::GUI::CGuiLoop loop(&clock);
  CVST3UIThread ui;
  CountingClient client;
  ui.AddClient(&client);
  ui.ServeOnGuiLoop(loop);
  clock.now += 20'000'000;
  EXPECT_EQ(TimerWakesInASecond(loop, clock, 10), 0);
  EXPECT_EQ(client.ticks, 20);
  EXPECT_EQ(TimerWakesInASecond(loop, clock, 0), 20);
  EXPECT_EQ(client.ticks, 40);
  ui.EndServingOnGuiLoop();
  EXPECT_EQ(loop.TimeToNextTimer(), -1);
  ui.RemoveClient(&client);
}

}  // namespace

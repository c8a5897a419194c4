// The user-interface thread's periodic work while an editor's loop serves it, on a test clock.
#include "adapters/vst3/VST3UIThread.h"

#include <gtest/gtest.h>

#include "gui/windowing/GuiLoop.h"
#include "testing/GuiLoopHost.h"

using namespace WexelExt::VST3Plugin;
using WexelTest::TimerWakesInASecond;

namespace {

struct CountingClient : CVST3UIThread::IClient {
  void OnTick() override { ++ticks; }
  int ticks = 0;
};

// While a knob is dragged the host runs a round for every motion event: the clients' ticks run in
// those rounds instead of waking the host 20 times a second more; without input they keep their
// rate on wakes of their own.
TEST(VST3UIThread, OnAnEditorsLoopTheTicksRideTheRoundsInputMakes) {
  WexelTest::CLoopTestClock clock;
  Wexel::GUI::CGuiLoop loop(&clock);
  CVST3UIThread ui;
  CountingClient client;
  ui.AddClient(&client);
  ui.ServeOnGuiLoop(loop);
  EXPECT_EQ(TimerWakesInASecond(loop, clock, 10, 20), 0);
  EXPECT_EQ(client.ticks, 20);
  EXPECT_EQ(TimerWakesInASecond(loop, clock, 0, 0), 20);
  EXPECT_EQ(client.ticks, 40);
  ui.EndServingOnGuiLoop();
  EXPECT_EQ(loop.TimeToNextTimer(), -1);
  ui.RemoveClient(&client);
}

}  // namespace

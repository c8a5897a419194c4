// The curve-over-time map with an injected clock and a hand-ticked timer provider: one line
// per tick, late ticks blended, pause and resume, clearing changes, resizing, stalls.
#include <gtest/gtest.h>

#include "testing/ThreadFakes.h"
#include "tests/widgets/display/PlotTestSupport.h"
#include "widgets/display/CurveOverTime.h"

namespace Wexel::DataModel::GUIWidgets {
// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace curveOverTimeTest {
namespace {

struct Map {
  explicit Map(int width = 100, int height = 20, int durationMs = 5000)
      : curve(PlotTest::MakeCurve([this](double) { return level; }, 1, 1)),
        map(&timers, curve.get(), &clock) {
    map.GetDrawing().SetSize({width, height});
    map.GetDrawing().SetDuration(durationMs);
    map.GetDrawing().Tick();  // takes the size; the first line comes with the next tick
  }
  void After(int ms) {
    clock.AdvanceMs(ms);
    map.GetDrawing().Tick();
  }
  int Position() { return map.GetDrawing().GetWritePosition(); }
  int Grey(int slot) { return int(map.GetDrawing().GetPixel(slot, 0) & 0xFF); }

  double level = 0;
  WexelTest::FakeClock clock;
  WexelTest::FakeTimerProvider timers;
  std::unique_ptr<Objects::CCaptureCurve> curve;
  CGUICurveOverTimeColorMap map;
};

TEST(CurveOverTime, OneLinePerTickAtFiftyMillisecondsASlot) {
  Map m;
  ASSERT_EQ(m.timers.timers.size(), 1u);
  EXPECT_EQ(m.timers.timers[0].periodMs, 50);
  EXPECT_EQ(m.map.GetDrawing().GetSlots(), 100);
  EXPECT_EQ(m.Position(), -1);
  m.level = 1;
  for (int tick = 1; tick <= 5; ++tick) {
    m.After(50);
    EXPECT_EQ(m.Position(), tick);
    EXPECT_EQ(m.Grey(tick), 255);
  }
  EXPECT_EQ(m.Grey(6), 0) << "nothing beyond the newest line";
  m.map.SetTickPeriod(50);
  m.map.SetTickPeriod(100);
  EXPECT_EQ(m.timers.timers.at(0).periodMs, 100);
}

TEST(CurveOverTime, ALateTickBlendsTheLinesItMissed) {
  Map m(100, 20, 1000);  // 10 ms a slot
  m.After(10);
  ASSERT_EQ(m.Position(), 1);
  EXPECT_EQ(m.Grey(1), 0);
  m.level = 1;
  m.After(120);
  EXPECT_EQ(m.Position(), 13) << "12 new lines";
  EXPECT_EQ(m.Grey(13), 255);
  for (int j = 2; j < 13; ++j) EXPECT_NEAR(m.Grey(j), 255.0 * (j - 1) / 12, 1.0) << j;
}

TEST(CurveOverTime, PauseResumeAndSettingsChangesClearTheMap) {
  Map m;
  m.After(50);
  m.After(50);
  ASSERT_EQ(m.Position(), 2);
  m.map.GetDrawing().SetPaused(true);
  m.After(500);
  EXPECT_EQ(m.Position(), 2) << "paused: frozen";
  m.map.GetDrawing().SetPaused(false);
  EXPECT_EQ(m.Position(), -1) << "resumed empty";
  m.After(50);
  EXPECT_EQ(m.Position(), 1);
  m.map.GetDrawing().SetDuration(2000);
  EXPECT_EQ(m.Position(), -1);
  m.After(20);
  m.map.GetDrawing().SetOrientation(1);
  EXPECT_EQ(m.Position(), -1);
  m.map.GetDrawing().SetDuration(0);
  m.After(1000);
  EXPECT_EQ(m.Position(), -1) << "a duration of 0 adds nothing";
}

TEST(CurveOverTime, ResizingKeepsTheRelativeWritePosition) {
  Map m;
  m.level = 1;
  for (int i = 0; i < 10; ++i) m.After(50);
  ASSERT_EQ(m.Position(), 10);
  m.map.GetDrawing().SetSize({200, 20});
  m.After(0);
  EXPECT_EQ(m.map.GetDrawing().GetSlots(), 200);
  EXPECT_EQ(m.Position(), 20);
  EXPECT_GT(m.Grey(15), 200) << "the old image stretched into the new ring";
}

TEST(CurveOverTime, ATenMinuteStallAddsOneFullRefresh) {
  Map m;
  m.After(50);
  m.level = 1;
  m.After(600000);
  EXPECT_EQ(m.Position(), 0) << "99 new lines after slot 1: the whole axis once";
  m.After(50);
  EXPECT_EQ(m.Position(), 1) << "the time behind the stall is let go";
}

TEST(CurveOverTime, DrawsTheNewestLineAtTheRightEdge) {
  Map m(100, 20);
  PlotTest::CRecorder recorder;
  m.map.GetDrawing().Draw(recorder);
  EXPECT_TRUE(recorder.calls.empty()) << "nothing before the first line";
  m.After(50);
  m.map.GetDrawing().Draw(recorder);
  // Slots 0..1 into the last two columns, the rest before them.
  EXPECT_EQ(recorder.Count("Translate 98 0"), 1);
  EXPECT_EQ(recorder.Count("Translate 0 0"), 1);
}

}  // namespace
}  // namespace curveOverTimeTest
}  // namespace Wexel::DataModel::GUIWidgets

// Curves and surfaces recorded over time, driven by a manual timer and clock.
#include <climits>

#include "TestSupport.h"
#include "datamodel/CaptureFunction.h"
#include "datamodel/RecordedOverTime.h"
#include "math/Constant.h"
#include "math/Functions.h"
#include "testing/LinkSupport.h"

namespace {

using namespace Wexel::DataModel;
using namespace Wexel::DataModel::Objects;
using DataModelTest::CManualClock;
using DataModelTest::CManualTimers;
using DataModelTest::CNotifyCounter;
using DataModelTest::MakeParam;

struct RecorderFixture : testing::Test {
  CManualClock clock;
  CManualTimers timers;
  std::unique_ptr<CCaptureParam> param = MakeParam(-1, 10, 0);  // default -1
};

TEST_F(RecorderFixture, CurveRecordsAndInterpolates) {
  CCurveFromParamOverTime recorder(param.get(), &timers, &clock);
  recorder.SetDuration(5000);
  EXPECT_EQ(recorder.GetHistory().GetCapacity(), 128);
  ASSERT_EQ(timers.entries.size(), 1u);
  EXPECT_EQ(timers.entries[0].periodMs, 50);
  CNotifyCounter changed(recorder.GetValueChangedEvents());
  for (double v : {1.0, 2.0, 3.0}) {
    param->SetValue(v);
    timers.Step(clock);
  }
  EXPECT_EQ(changed.Count(), 3);
  const auto& f = recorder.GetValue();
  EXPECT_DOUBLE_EQ(f.Evaluate(0), 3);
  EXPECT_NEAR(f.Evaluate(-0.025), 2.5, 1e-9);
  EXPECT_DOUBLE_EQ(f.Evaluate(-5), -1);  // the parameter's default
  EXPECT_FALSE(recorder.IsCapturing());
  param->BeginCapture();
  EXPECT_FALSE(recorder.IsCapturing());
  param->EndCapture();
}

TEST_F(RecorderFixture, DurationSetsCapacityAndTimeAxis) {
  CCurveFromParamOverTime recorder(param.get(), &timers, &clock);
  timers.Step(clock);
  recorder.SetDuration(2000);
  EXPECT_EQ(recorder.GetHistory().GetCapacity(), 64);
  EXPECT_EQ(recorder.GetHistory().GetPointsCount(), 0);
  const IConstParamInfo& axis = recorder.GetInfo().GetXInfo();
  EXPECT_STREQ(axis.GetName(), "time");
  EXPECT_STREQ(axis.GetUnit(), "s");
  EXPECT_DOUBLE_EQ(axis.GetMin(), -2);
  EXPECT_DOUBLE_EQ(axis.GetMax(), 0);
  // A huge duration is capped.
  recorder.SetRefreshTime(10);
  recorder.SetDuration(INT_MAX);
  EXPECT_EQ(recorder.GetHistory().GetCapacity(), 1 << 16);
  recorder.SetDuration(-100);
  EXPECT_LE(recorder.GetHistory().GetCapacity(), 2);
}

TEST_F(RecorderFixture, RefreshTimeIsClamped) {
  CCurveFromParamOverTime recorder(param.get(), &timers, &clock);
  for (int requested : {0, -5, 3}) {
    recorder.SetRefreshTime(requested);
    EXPECT_EQ(recorder.GetRefreshTime(), 10);
    ASSERT_EQ(timers.entries.size(), 1u);
    EXPECT_EQ(timers.entries[0].periodMs, 10);
  }
  EXPECT_EQ(recorder.GetHistory().GetCapacity(), 1024);  // 10 s at 10 ms
}

TEST_F(RecorderFixture, PauseKeepsTheClockRunning) {
  CCurveFromParamOverTime recorder(param.get(), &timers, &clock);
  param->SetValue(0);
  timers.Step(clock);
  recorder.SetPaused(true);
  EXPECT_TRUE(recorder.IsPaused());
  CNotifyCounter changed(recorder.GetValueChangedEvents());
  param->SetValue(10);
  for (int i = 0; i < 4; ++i) timers.Step(clock);
  EXPECT_EQ(changed.Count(), 0);
  EXPECT_EQ(recorder.GetHistory().GetPointsCount(), 1);
  recorder.SetPaused(false);
  timers.Step(clock);  // 250 ms after the first sample
  EXPECT_DOUBLE_EQ(recorder.GetValue().Evaluate(0), 10);
  EXPECT_NEAR(recorder.GetValue().Evaluate(-0.125), 5, 1e-9);
}

TEST_F(RecorderFixture, SampleTimesKeepDoublePrecision) {
  CCurveFromParamOverTime recorder(param.get(), &timers, &clock);
  clock.AdvanceMs(2.0e9);  // three weeks of running
  for (int i = 0; i < 10; ++i) {
    param->SetValue(i);
    timers.Step(clock);
  }
  EXPECT_EQ(recorder.GetHistory().GetPointsCount(), 10);
  EXPECT_NEAR(recorder.GetValue().Evaluate(-0.075), 7.5, 1e-6);
}

TEST_F(RecorderFixture, CurveDisconnectKeepsSamplesAndIsSilent) {
  CCurveFromParamOverTime recorder(param.get(), &timers, &clock);
  param->SetValue(4);
  timers.Step(clock);
  CNotifyCounter changed(recorder.GetValueChangedEvents());
  recorder.Disconnect();
  EXPECT_EQ(changed.Count(), 0);
  timers.Step(clock);
  EXPECT_EQ(recorder.GetHistory().GetPointsCount(), 1);
  EXPECT_DOUBLE_EQ(recorder.GetValue().Evaluate(0), 4);
  EXPECT_DOUBLE_EQ(recorder.GetValue().Evaluate(-1), 0);  // default back to 0
}

TEST_F(RecorderFixture, DescriptionFollowsTheParameter) {
  CCurveFromParamOverTime recorder(param.get(), &timers, &clock);
  EXPECT_DOUBLE_EQ(recorder.GetInfo().GetYInfo().GetMax(), 10);
  DataModelTest::SetRange(*param, 3, 20);
  EXPECT_DOUBLE_EQ(recorder.GetInfo().GetYInfo().GetMax(), 20);
  EXPECT_DOUBLE_EQ(recorder.GetValue().Evaluate(-1), 3);
}

TEST_F(RecorderFixture, SurfaceRecordsCurveShapes) {
  CCaptureCurve curve;
  Wexel::DataModel::Objects::CParamInfo y(kReal, -5, 5, 2.5, "level", nullptr);
  curve.GetInfoObject().SetYInfo(y);
  curve.SetValue(Wexel::Math::GetIdentityFunction());
  CCaptureSurfaceFromCurveOverTime recorder(&curve, &timers, &clock);
  EXPECT_EQ(timers.entries[0].periodMs, 100);
  EXPECT_EQ(recorder.GetHistory().GetCapacity(), 128);  // 10 s at 100 ms
  EXPECT_STREQ(recorder.GetInfo().GetZInfo().GetName(), "level");
  EXPECT_DOUBLE_EQ(recorder.GetValue().Evaluate(0, 3), 2.5);  // no sample: the y default
  timers.Step(clock);
  curve.SetValue(Wexel::Math::CConstantFunction(1));
  timers.Step(clock);
  EXPECT_DOUBLE_EQ(recorder.GetValue().Evaluate(0, 3), 1);
  EXPECT_NEAR(recorder.GetValue().Evaluate(-0.05, 3), 2, 1e-9);
  CNotifyCounter changed(recorder.GetValueChangedEvents());
  recorder.Disconnect();
  EXPECT_EQ(changed.Count(), 1);
  EXPECT_DOUBLE_EQ(recorder.GetValue().Evaluate(-10, 3), 0);
}

}  // namespace

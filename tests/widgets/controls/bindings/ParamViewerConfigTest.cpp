// The value-to-position mapping of the controls: positions, reverse, switches, zoom,
// positions zoom, logarithmic scales and the fallbacks of bad ranges and values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "datamodel/MappingFunctionPair.h"
#include "widgets/controls/bindings/ParamViewerConfig.h"

namespace Wexel::DataModel::Controls {
namespace {

using Objects::CParamInfo;
// The two special inputs are used as values and as asked positions. By the table both give
// position 0. As asked positions, NaN leads to the minimum 0 and infinity to the maximum 1.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// One row holds a description, the settings put on it and one question for each direction. The two
// questions are independent, so a row need not be a round trip: the first row asks for the
// position of 3 and for the value at 0.6.
struct MappingCase {
  const char* name;
  int type;
  double min, max;
  double zoom, offset;
  bool reverse, log;
  double value, position;  // ValueToPosition(value, clamp) == position
  bool clamp;
  double askPosition, result;  // PositionToValue(askPosition) == result
};

TEST(ParamViewerConfig, MapsValuesAndPositions) {
  // Integers snap in both directions: 2.4 becomes 2 and lands on 2/4 = 0.5, while position 0.63
  // gives 2.52 and so 3. Zoom 4 shows a quarter of the range, and offset 0.5 starts it at 0.5 * (1
  // - 1/4) = 0.375; value 0.25 is then (0.25 - 0.375) * 4 = -0.5 unless clamped. The logarithmic
  // range 1e-3..10 spans four decades, so 0.1 sits at 2/4 and position 0.75 is the value 1. With
  // min 5 above max 1, value 2 is at (2 - 5) / (1 - 5) = 0.75.
  const MappingCase cases[] = {
      {"integer 0..4", kInteger, 0, 4, 1, 0, false, false, 3, 0.75, true, 0.6, 2},
      {"integer rounds half up", kInteger, 0, 4, 1, 0, false, false, 2.4, 0.5, true, 0.63, 3},
      {"real linear", kReal, -10, 10, 1, 0, false, false, 5, 0.75, true, 0.25, -5},
      {"reverse: min at 1", kReal, 0, 10, 1, 0, true, false, 0, 1, true, 1, 0},
      {"switch 1..2 low", kTwoState, 1, 2, 1, 0, false, false, 1, 0, true, 0, 1},
      {"switch 1..2 high", kTwoState, 1, 2, 1, 0, false, false, 2, 1, true, 1, 2},
      {"boolean just above half", kBoolean, 0, 1, 1, 0, false, false, 1, 1, true, 0.51, 1},
      {"zoom 4 offset 0.5 left", kReal, 0, 1, 4, 0.5, false, false, 0.375, 0, true, 0, 0.375},
      {"zoom 4 offset 0.5 right", kReal, 0, 1, 4, 0.5, false, false, 0.625, 1, true, 1, 0.625},
      {"zoom unclamped", kReal, 0, 1, 4, 0.5, false, false, 0.25, -0.5, false, 0.5, 0.5},
      {"zoom clamped", kReal, 0, 1, 4, 0.5, false, false, 0.25, 0, true, 0.5, 0.5},
      {"zoom below 1 is 1", kReal, 0, 1, 0.25, 0, false, false, 0.5, 0.5, true, 0.5, 0.5},
      {"log 1e-3..10", kReal, 1e-3, 10, 1, 0, false, true, 0.1, 0.5, true, 0.75, 1},
      {"log 1e-3..10 zero value", kReal, 1e-3, 10, 1, 0, false, true, 0, 0, false, 0, 1e-3},
      {"log min 0 falls back", kReal, 0, 1, 1, 0, false, true, 0.7, 0, true, 0.7, 0},
      {"log -1..1 falls back", kReal, -1, 1, 1, 0, false, true, 0.5, 0, true, 0.9, -1},
      {"NaN value", kReal, 0, 1, 1, 0, false, false, kNaN, 0, false, kNaN, 0},
      {"infinite value", kReal, 0, 1, 1, 0, false, false, kInf, 0, false, kInf, 1},
      {"min above max", kReal, 5, 1, 1, 0, false, false, 2, 0.75, true, 0.5, 3},
      // The description's own mapper divides by 1 for an empty range.
      {"degenerate range", kReal, 3, 3, 1, 0, false, false, 7, 1, true, 0.5, 3},
  };
  for (const MappingCase& c : cases) {
    CParamInfo info(c.type, c.min, c.max, c.min);
    CParamViewerConfig config(&info);
    config.SetZoom(c.zoom);
    config.SetZoomOffset(c.offset);
    config.SetReverse(c.reverse);
    config.SetLogScale(c.log);
    EXPECT_NEAR(config.ValueToPosition(c.value, c.clamp), c.position, 1e-12) << c.name;
    const double value = config.PositionToValue(c.askPosition);
    // A NaN would fail the next comparison as well; this check names the cause. It matters for the
    // row that asks for a NaN position.
    EXPECT_FALSE(std::isnan(value)) << c.name;
    EXPECT_NEAR(value, c.result, 1e-9) << c.name;
  }
}

TEST(ParamViewerConfig, PositionsCountsFollowTheType) {
  struct Case {
    int type;
    double min, max;
    int request, stored;
  };
  // A boolean stores 2 whatever is asked. A real keeps 16, raises 0 to 1 and turns -7 into -1. An
  // integer 0..4 has 4 - 0 + 1 = 5 values, so 9 is cut to 5 while 3 stays. A reversed integer
  // range and the type code 7 both end at -1.
  const Case cases[] = {
      {kBoolean, 0, 1, -100, 2}, {kBoolean, 0, 1, 16, 2},   {kBoolean, 0, 1, -5, 2}, {kReal, 0, 1, 16, 16},
      {kReal, 0, 1, 0, 1},       {kReal, 0, 1, -7, -1},     {kInteger, 0, 4, 3, 3},  {kInteger, 0, 4, 9, 5},
      {kInteger, 5, 1, 4, -1},   {kInteger, 0, 1e12, 7, 7}, {kTwoState, 1, 2, 0, 1}, {7, 0, 1, 4, -1},
  };
  for (const Case& c : cases) {
    CParamInfo info(c.type, c.min, c.max, c.min);
    CParamViewerConfig config(&info);
    config.SetPositionsCount(c.request);
    EXPECT_EQ(config.GetPositionsCount(), c.stored) << c.type << " " << c.request;
  }
  // No count is set on these two configurations, so they report the natural count of the
  // description. For 0..1e12 that number does not fit an int, and the largest int stands in for
  // it.
  CParamInfo integer(kInteger, 0, 4, 0);
  EXPECT_EQ(CParamViewerConfig(&integer).GetPositionsCount(), 5);
  CParamInfo huge(kInteger, 0, 1e12, 0);
  EXPECT_EQ(CParamViewerConfig(&huge).GetPositionsCount(), std::numeric_limits<int>::max());
}

TEST(ParamViewerConfig, PositionsZoomFactor) {
  struct Case {
    int base, max;
    double zoom, factor;
  };
  // With base 2 the factor is the largest power not above the zoom, so zoom 5 gives 4, and a
  // maximum of 3 cuts that to 3. Base 1 takes the whole part, 2.7 to 2. Zoom 1000 with base 10 is
  // an exact power: a plain floor of log(1000) / log(10) in doubles can fall just below 3 and
  // yield 100.
  const Case cases[] = {{2, -1, 5, 4},        {2, 3, 5, 3},  {1, -1, 2.7, 2},
                        {10, -1, 1000, 1000}, {0, -1, 1, 1}, {2, 0, 8, 1}};
  CParamInfo info(kReal, 0, 1, 0);
  for (const Case& c : cases) {
    CParamViewerConfig config(&info);
    config.SetPositionsCount(11);
    config.SetPositionsZoomBaseFactor(c.base);
    config.SetMaxPositionsZoom(c.max);
    config.SetZoom(c.zoom);
    EXPECT_DOUBLE_EQ(config.GetPositionsZoomFactor(), 1.0) << "off until enabled";
    config.SetPositionsZoomEnabled(true);
    EXPECT_DOUBLE_EQ(config.GetPositionsZoomFactor(), c.factor) << c.base << " " << c.zoom;
    // Eleven positions have ten steps, and the factor multiplies the steps, not the positions. In
    // the first row that is 4 * 10 + 1 = 41 over the whole range, and 40 / 5 + 1 = 9 in the part
    // visible at zoom 5.
    EXPECT_EQ(config.GetZoomedPositionsCount(), static_cast<int>(c.factor * 10) + 1);
    EXPECT_DOUBLE_EQ(config.GetEffectivePositionsCount(), c.factor * 10 / c.zoom + 1);
  }
}

TEST(ParamViewerConfig, EventsOfSettingsAndDescriptionChanges) {
  CParamInfo info(kReal, 0, 10, 5);
  CParamViewerConfig config(&info);
  int changed = 0, described = 0, reversed = 0;
  // The start values differ from what is set later, 2 and 0.25, so a listener that never ran shows
  // up in the checks.
  double zoomSeen = 0, offsetSeen = -1;
  struct Counter : Core::ICommand {
    int* n;
    explicit Counter(int* count) : n(count) {}
    void Execute() override { ++*n; }
  } onChange(&changed), onInfo(&described), onReverse(&reversed);
  struct Store : Core::TIArgCommand<double> {
    double* v;
    explicit Store(double* value) : v(value) {}
    void Execute(double value) override { *v = value; }
  } onZoom(&zoomSeen), onOffset(&offsetSeen);
  config.GetConfigChangedEvents().AddListener(&onChange);
  config.GetParamInfoChangedEvents().AddListener(&onInfo);
  config.GetReverseChangedEvent().AddListener(&onReverse);
  config.GetZoomChangedEvents().AddListener(&onZoom);
  config.GetZoomOffsetChangedEvents().AddListener(&onOffset);

  config.SetPositionsCount(16);
  config.SetPositionsCount(16);
  EXPECT_EQ(changed, 1) << "the same count changes nothing";
  // The change is made on the description, not on the configuration, which has to listen to it and
  // pass the event on.
  info.SetMax(20);
  EXPECT_EQ(changed, 2) << "a range change re-sends configuration-changed";
  EXPECT_EQ(config.GetPositionsCount(), 16) << "a real parameter keeps its explicit count";
  // Sixteen positions are 15 steps apart. Value 10 of 0..20 is 0.5, or 7.5 steps, which rounds up
  // to step 8.
  EXPECT_DOUBLE_EQ(config.ValueToPosition(10, true), 8.0 / 15.0);
  config.SetZoom(2);
  config.SetZoomOffset(0.25);
  EXPECT_EQ(zoomSeen, 2);
  EXPECT_EQ(offsetSeen, 0.25);
  config.SetReverse(true);
  config.SetReverse(true);
  EXPECT_EQ(reversed, 1);
  // The five are the count, the range, the zoom, the offset and the first reverse. The repeated
  // SetPositionsCount and SetReverse add nothing.
  EXPECT_EQ(changed, 5);
  config.SetResponseCurve(kCurveSquare);
  EXPECT_EQ(changed, 6);

  CParamInfo other(kInteger, 0, 4, 2);
  config.SetParamInfo(&other);
  EXPECT_EQ(described, 1);
  EXPECT_EQ(config.GetPositionsCount(), 5) << "a stepped description brings its natural count";
  // The seventh change came from SetParamInfo itself. If the configuration still listened to the
  // first description, this call would make it eight.
  info.SetMax(30);
  EXPECT_EQ(changed, 7) << "the old description is no longer followed";
  config.Disconnect();
  EXPECT_EQ(config.GetParamInfo(), nullptr);
  EXPECT_EQ(config.PositionToValue(0.5), 0.0);
  EXPECT_EQ(config.GetDefaultPosition(true), 0.0);
  EXPECT_EQ(config.GetMaxPosition(true), 0.0);
}

TEST(ParamViewerConfig, ResponseCurvesShapeBothDirections) {
  CParamInfo info(kReal, 0, 100, 0);
  CParamViewerConfig config(&info);
  config.SetResponseCurve(kCurveSquare);
  // A quarter of the range goes through the square root, so the position is near 0.5 instead of
  // the linear 0.25.
  const double position = config.ValueToPosition(25, true);
  EXPECT_NEAR(config.PositionToValue(position), 25, 1e-9);
  EXPECT_GT(std::fabs(position - 0.25), 0.1) << "the square pair is not linear";
  // The square curve is still set at this point, so the unknown code has to replace it and not
  // merely be ignored.
  config.SetResponseCurve(99);
  EXPECT_DOUBLE_EQ(config.ValueToPosition(25, true), 0.25) << "unknown codes are linear";
  config.SetResponseCurve(kCurveSquare);
  // The square's inverse, a square root, of a value below the range is NaN: position 0.
  EXPECT_EQ(config.ValueToPosition(-50, false), 0.0);
}

TEST(ParamViewerConfig, ReversedMaxAndMinPositions) {
  CParamInfo info(kReal, 2, 6, 3);
  CParamViewerConfig config(&info);
  EXPECT_DOUBLE_EQ(config.GetDefaultPosition(true), 0.25);
  EXPECT_DOUBLE_EQ(config.GetMaxPosition(true), 1);
  EXPECT_DOUBLE_EQ(config.GetMinPosition(true), 0);
  config.SetReverse(true);
  // The maximum position is the largest position in use, not the place of the largest value.
  // Reversing swaps which end of 2..6 stands at 1, so the extremes stay while the default moves to
  // 1 - 0.25.
  EXPECT_DOUBLE_EQ(config.GetMaxPosition(true), 1) << "the position of min";
  EXPECT_DOUBLE_EQ(config.GetMinPosition(true), 0);
  EXPECT_DOUBLE_EQ(config.GetDefaultPosition(true), 0.75);
}

}  // namespace
}  // namespace Wexel::DataModel::Controls

namespace Wexel::DataModel::Controls {
namespace {

TEST(ParamViewerConfig, SteppedValuesJustBelowZeroRoundToPlusZero) {
  Objects::CParamInfo info(kInteger, 0, 10, 0);
  CParamViewerConfig config(&info);
  // The tiny negative position scales to -1e-16, which rounds to minus zero. Minus zero compares
  // equal to 0.0, so the equality check alone would pass; the sign bit tells the two apart.
  const double value = config.PositionToValue(-1e-17);
  EXPECT_EQ(value, 0.0);
  EXPECT_FALSE(std::signbit(value)) << "a text would read -0";
}

}  // namespace
}  // namespace Wexel::DataModel::Controls

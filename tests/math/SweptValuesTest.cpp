// Swept values and curves: the ring buffer, interpolation in the past, and the stream
// form with its consistency checks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "TestSupport.h"
#include "core/ObjectFactory.h"
#include "math/Constant.h"
#include "math/Functions.h"
#include "math/SweptValues.h"

namespace {

using namespace MathTest;

// Requests are rounded up to a power of two, so that capacity - 1 is a bit mask that wraps an
// index: 1000 becomes 1024 with mask 1023. A request of 0 still gives one slot, and the largest
// request is held at kMaxSweptCapacity instead of overflowing.
TEST(SweptValues, CapacityIsAPowerOfTwo) {
  const struct {
    std::uint32_t request;
    std::int32_t capacity;
  } cases[] = {{0, 1},  {1, 2},       {2, 2},
               {3, 4},  {5, 8},       {8, 8},
               {9, 16}, {1000, 1024}, {0xFFFFFFFFu, std::int32_t(kMaxSweptCapacity)}};
  for (const auto& c : cases) {
    CSweptValues values;
    values.SetCapacity(c.request);
    EXPECT_EQ(values.GetCapacity(), c.capacity) << c.request;
    EXPECT_EQ(values.GetMask(), c.capacity - 1) << c.request;
    // An index of -1 marks a ring without points; setting the capacity alone records nothing.
    EXPECT_EQ(values.GetCurrentIndex(), -1);
    CSweptCurvesFunction curves;
    curves.SetCapacity(c.request);
    EXPECT_EQ(curves.GetCapacity(), c.capacity) << c.request;
  }
}

// The argument of Evaluate is an offset in time from the newest point: 0 is now and negative
// values lie in the past. SetCapacity has to come before AddValue, which otherwise refuses the
// point.
TEST(SweptValues, InterpolatesThePast) {
  CSweptValues values;
  EXPECT_FALSE(values.AddValue(0, 1));  // no capacity yet
  EXPECT_EQ(values.Evaluate(-1), 0);
  values.SetCapacity(4);
  EXPECT_EQ(values.Evaluate(0), 0);
  EXPECT_TRUE(values.AddValue(0, 10));
  // A single point: itself now, the default in the past.
  EXPECT_EQ(values.Evaluate(0), 10);
  // There is no older neighbour to interpolate with, so any earlier time falls outside the
  // recording.
  EXPECT_EQ(values.Evaluate(-0.5), 0);
  EXPECT_TRUE(values.AddValue(1, 20));
  EXPECT_TRUE(values.AddValue(2, 30));
  EXPECT_EQ(values.GetPointsPerSecond(), 1);

  // The points are (0, 10), (1, 20) and (2, 30), so now is time 2. An offset of -0.5 means time
  // 1.5, halfway between 20 and 30, which gives 25. Offsets above 0 hold the newest value. At -2
  // the oldest point still counts, and at -2.5 the default 0 takes over.
  const struct {
    double x;
    double value;
  } cases[] = {{0, 30}, {5, 30}, {-0.5, 25}, {-1, 20}, {-1.5, 15}, {-2, 10}, {-2.5, 0}, {-100, 0}};
  for (const auto& c : cases) EXPECT_EQ(values.Evaluate(c.x), c.value) << c.x;
  // NaN fails every ordered comparison, so a search by comparisons needs a defined result for it;
  // here that is the default value.
  EXPECT_EQ(values.Evaluate(std::numeric_limits<double>::quiet_NaN()), 0);

  // Time stamps must increase strictly.
  EXPECT_FALSE(values.AddValue(2, 99));
  EXPECT_FALSE(values.AddValue(1.5, 99));
  EXPECT_EQ(values.Evaluate(0), 30);
  EXPECT_EQ(values.GetPointsCount(), 3);

  // The ring wraps: the oldest points are overwritten.
  EXPECT_TRUE(values.AddValue(3, 40));
  // The fifth accepted point replaces (0, 10) in the four slots. Now is time 4 and the oldest
  // point is (1, 20), so -3 still finds 20 and -3.5 falls before the recording. An offset of -2.25
  // means time 1.75, three quarters of the way from 20 to 30, which gives 27.5.
  EXPECT_TRUE(values.AddValue(4, 50));
  EXPECT_EQ(values.GetPointsCount(), 4);
  EXPECT_EQ(values.Evaluate(-3), 20);
  EXPECT_EQ(values.Evaluate(-3.5), 0);
  EXPECT_EQ(values.Evaluate(-2.25), 27.5);
}

// The gaps range from 0.001 to 3.8 seconds, so a position computed from an average rate is at best
// a first guess. The search has to end at the right pair of points however far off that guess is.
TEST(SweptValues, SearchIsIndependentOfTheRateEstimate) {
  // Irregular time stamps: the estimated rate is wrong for most of them.
  CSweptValues values;
  values.SetCapacity(64);
  const double times[] = {0, 0.001, 0.5, 0.51, 3, 3.2, 7, 7.001, 7.002, 9};
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(values.AddValue(times[i], i * 10.0));
  // Subtracting 9, the newest stamp, turns absolute times into offsets. For i = 3 the midpoint of
  // 0.51 and 3 is 1.755, the offset is -7.245 and the expected value is 35. The tolerance absorbs
  // the rounding of these sums, which the steep slopes across the 0.001 gaps magnify.
  for (int i = 0; i < 9; ++i) {
    // Halfway between points i and i + 1.
    const double x = (times[i] + times[i + 1]) / 2 - 9;
    EXPECT_NEAR(values.Evaluate(x), i * 10.0 + 5, 1e-9) << i;
    EXPECT_NEAR(values.Evaluate(times[i] - 9), i * 10.0, 1e-9) << i;
  }
}

// Here each recorded point is a whole function of the second argument, and the first argument is
// the time offset. Halfway between the curves at 3, identity gives 3 and square gives 9, so the
// result is 6.
TEST(SweptValues, CurvesInterpolateBetweenCurves) {
  CSweptCurvesFunction curves;
  curves.SetCapacity(4);
  const TFunction<&FunctionsLibrary::Identity> identity;
  const TFunction<&FunctionsLibrary::Square> square;
  // A null curve is refused on entry, so a later evaluation does not meet an empty slot inside the
  // recorded range.
  EXPECT_FALSE(curves.AddCurve(0, nullptr));
  EXPECT_TRUE(curves.AddCurve(0, &identity));
  EXPECT_TRUE(curves.AddCurve(1, &square));
  EXPECT_FALSE(curves.AddCurve(1, &square));
  EXPECT_EQ(curves.Evaluate(-0.5, 3), 6);
  EXPECT_EQ(curves.Evaluate(0, 3), 9);
  EXPECT_EQ(curves.Evaluate(-2, 3), 0);
  const CConstantFunction seven(7);
  // The default stands in for times before the oldest curve, so the same query changes from 0 to
  // 7. The argument is a const object on the stack that remains the test's own.
  curves.SetDefaultFunction(&seven);
  EXPECT_EQ(curves.Evaluate(-2, 3), 7);

  // The copy owns clones.
  std::unique_ptr<IBinaryFunction> copy(curves.Clone());
  // Setting the capacity discards the recorded curves but keeps the default function. The original
  // therefore answers 7 from now on, while the copy still gives 6, which shows that the two share
  // no curves.
  curves.SetCapacity(2);
  EXPECT_EQ(copy->Evaluate(-0.5, 3), 6);
  EXPECT_EQ(curves.Evaluate(-0.5, 3), 7);

  // Overwritten curves are destroyed (the counting function tracks live instances).
  const int live = CCountingFunction::s_live;
  {
    CSweptCurvesFunction ring;
    ring.SetCapacity(2);
    const CCountingFunction counting(1);
    // Five additions into two slots leave two recorded clones; the three older ones must be gone.
    // The expected count is the local instance plus those two.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(ring.AddCurve(i, &counting));
    EXPECT_EQ(CCountingFunction::s_live, live + 1 + 2);
  }
  EXPECT_EQ(CCountingFunction::s_live, live);
}

// The six points have overrun the four slots before writing, so the stream carries a wrapped ring.
// What remains are the times 1, 1.5, 2 and 2.5 with the values 4, 9, 16 and 25. The offset -2
// means time 0.5, before the oldest point, so the default is compared too.
TEST(SweptValues, StreamRoundTrip) {
  CSweptValues values;
  values.SetCapacity(4);
  values.SetDuration(2.5);
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(values.AddValue(i * 0.5, i * i));
  std::unique_ptr<IFunction> made(
      static_cast<IFunction*>(Wexel::Runtime::CreateObject(CSweptValues::ClassId, IFunction::InterfaceId)));
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(ReadText(WriteText(values), *made));
  // The getters belong to the concrete class and not to the interface. The reference form throws
  // if the factory made some other class.
  auto& read = dynamic_cast<CSweptValues&>(*made);
  EXPECT_EQ(read.GetCapacity(), 4);
  EXPECT_EQ(read.GetCurrentIndex(), values.GetCurrentIndex());
  EXPECT_EQ(read.GetPointsCount(), 4);
  EXPECT_EQ(read.GetDuration(), 2.5);
  EXPECT_EQ(read.GetPointsPerSecond(), values.GetPointsPerSecond());
  for (const double x : {0.0, -0.25, -1.0, -1.4, -2.0}) EXPECT_EQ(read.Evaluate(x), values.Evaluate(x)) << x;

  CSweptCurvesFunction curves;
  curves.SetCapacity(2);
  const TFunction<&FunctionsLibrary::Identity> identity;
  const TFunction<&FunctionsLibrary::Square> square;
  curves.AddCurve(0, &identity);
  curves.AddCurve(1, &square);
  const CConstantFunction seven(7);
  curves.SetDefaultFunction(&seven);
  std::unique_ptr<IBinaryFunction> madeCurves(static_cast<IBinaryFunction*>(
      Wexel::Runtime::CreateObject(CSweptCurvesFunction::ClassId, IBinaryFunction::InterfaceId)));
  ASSERT_NE(madeCurves, nullptr);
  EXPECT_TRUE(ReadText(WriteText(curves), *madeCurves));
  EXPECT_EQ(madeCurves->Evaluate(-0.5, 3), 6);
  // An offset far before the first curve shows that the default function travelled through the
  // stream as well.
  EXPECT_EQ(madeCurves->Evaluate(-5, 3), 7);
  // Reading again in place replaces every curve without leaking (checked by the sanitizer).
  EXPECT_TRUE(ReadText(WriteText(curves), *madeCurves));
  EXPECT_EQ(madeCurves->Evaluate(0, 3), 9);
}

// Builds the attribute text of a recording whose counts, mask and index are set independently, so
// that they can contradict one another. Value i and time i are both i, and the default is 5 to
// differ from the 0 of a new object.
std::string Recording(int valueCount, int timeCount, int mask, int currentIndex, int pointsCount) {
  std::string text = "<Root version=\"1\" currentIndex=\"" + std::to_string(currentIndex) + "\" mask=\"" +
                     std::to_string(mask) + "\" pointsCount=\"" + std::to_string(pointsCount) +
                     "\" duration=\"1\" pointsPerSecond=\"1\" defaultValue=\"5\"><values valueCount=\"" +
                     std::to_string(valueCount) + "\"";
  // Items are written only for sane counts; a hostile count comes with a few.
  for (int i = 0; i < valueCount && i < 16; ++i)
    text += " value" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  text += "/><times timeCount=\"" + std::to_string(timeCount) + "\"";
  for (int i = 0; i < timeCount && i < 16; ++i)
    text += " time" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  return text + "/></Root>";
}

TEST(SweptValues, DamagedStreamsReset) {
  // Accepted are a full ring of four and an empty one, with index -1 and count 0. Refused are a
  // mask other than length - 1, unequal lengths, a length that is no power of two, a length of 1,
  // an index outside -1 to 3, a point count outside 0 to 4, an index and count that disagree about
  // emptiness, and lengths that are negative or far above the items present.
  const struct {
    int valueCount, timeCount, mask, currentIndex, pointsCount;
    bool consistent;
  } cases[] = {
      {4, 4, 3, 3, 4, true},   {8, 8, 3, 0, 1, false},          {4, 2, 3, 0, 1, false},
      {3, 3, 2, 0, 1, false},  {1, 1, 0, 0, 1, false},          {4, 4, 3, 4, 1, false},
      {4, 4, 3, -2, 1, false}, {4, 4, 3, 1, 5, false},          {4, 4, 3, 1, -1, false},
      {4, 4, 3, -1, 2, false}, {4, 4, 3, 2, 0, false},          {4, 4, 3, -1, 0, true},
      {-3, 4, 3, 0, 1, false}, {2000000000, 4, 3, 0, 1, false},
  };
  for (const auto& c : cases) {
    const std::string text = Recording(c.valueCount, c.timeCount, c.mask, c.currentIndex, c.pointsCount);
    CSweptValues values;
    // Capacity 16 with one point is a state that none of the texts describes, so a partial
    // overwrite by a failed read would show in the checks below.
    values.SetCapacity(16);
    values.AddValue(0, 1);
    const bool result = ReadText(text, values);
    if (c.consistent) {
      EXPECT_TRUE(result) << text;
      EXPECT_EQ(values.GetCapacity(), c.valueCount) << text;
      EXPECT_EQ(values.GetDefaultValue(), 5);
    } else {
      // A failed read leaves the recording as it was.
      EXPECT_FALSE(result) << text;
      EXPECT_EQ(values.GetCapacity(), 16) << text;
      EXPECT_EQ(values.GetPointsCount(), 1) << text;
      EXPECT_EQ(values.GetDefaultValue(), 0) << text;
      EXPECT_EQ(values.Evaluate(0), 1);
      // A later stamp is still accepted, so the time list and the index kept their state along
      // with the values.
      EXPECT_TRUE(values.AddValue(5, 1));
    }
    // Whatever was read, evaluation stays inside the buffers.
    for (const double x : {0.0, -0.5, -1.0, -3.0, -100.0}) (void)values.Evaluate(x);
  }
}

TEST(SweptValues, DamagedCurveStreams) {
  // An empty slot inside the recording and a null default: no call through null.
  const std::string text =
      "<Root version=\"1\" currentIndex=\"1\" mask=\"1\" pointsCount=\"2\" duration=\"1\" "
      "pointsPerSecond=\"1\">"
      "<values valueCount=\"2\"><value0 isNull=\"1\"/><value1 isNull=\"1\"/></values>"
      "<times timeCount=\"2\" time0=\"0\" time1=\"1\"/><defaultValue isNull=\"1\"/></Root>";
  // This object starts without capacity, and the failed read must leave it so. It must also still
  // hold a usable default function, because Evaluate falls back to it.
  CSweptCurvesFunction curves;
  EXPECT_FALSE(ReadText(text, curves));
  ASSERT_NE(curves.GetDefaultFunction(), nullptr);
  EXPECT_EQ(curves.Evaluate(-0.5, 3), 0);
  EXPECT_EQ(curves.Evaluate(0, 3), 0);
  EXPECT_EQ(curves.GetCapacity(), 0);

  // A mask that does not fit the lengths, or counts far above the items present, fail
  // the read, which leaves the recording as it was.
  CSweptCurvesFunction damaged;
  damaged.SetCapacity(4);
  const TFunction<&FunctionsLibrary::Square> square;
  // One curve at time 0 gives 3 * 3 = 9 at the argument 3, which is the value checked after every
  // failed read.
  damaged.AddCurve(0, &square);
  const std::string bad =
      "<Root version=\"1\" currentIndex=\"0\" mask=\"3\" pointsCount=\"1\" duration=\"1\" "
      "pointsPerSecond=\"1\">"
      "<values valueCount=\"8\"/><times timeCount=\"8\"/></Root>";
  const std::string hostile =
      "<Root version=\"1\" currentIndex=\"0\" mask=\"3\" pointsCount=\"1\" duration=\"1\" "
      "pointsPerSecond=\"1\">"
      "<values valueCount=\"1048576\"/><times timeCount=\"1048576\"/></Root>";
  for (const std::string& damagedText : {bad, hostile}) {
    // The larger text announces 1048576 entries and supplies none, so an announced length alone
    // must not replace the existing buffers.
    EXPECT_FALSE(ReadText(damagedText, damaged));
    // An incremental stream tolerates the lists it cannot read and keeps them.
    ReadText(damagedText, damaged, true);
    EXPECT_EQ(damaged.GetCapacity(), 4);
    EXPECT_EQ(damaged.Evaluate(0, 3), 9);
  }
}

}  // namespace

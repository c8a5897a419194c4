// Quantisation, position mappers, response curves and control-position conversions.
// Reference values of the curves were computed with python3's math module.
#include <cmath>
#include <limits>
#include <memory>

#include "TestSupport.h"
#include "datamodel/MIDICCSetting.h"
#include "datamodel/MappingFunctionPair.h"
#include "datamodel/ParamInfo.h"
#include "math/Functions.h"

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace positionMapperTest {

namespace {

using namespace Wexel::DataModel;
using namespace Wexel::DataModel::Objects;
namespace Lib = Wexel::Math::FunctionsLibrary;
using Wexel::Math::TFunction;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The three values the conversions read; the rest of the setting is inert.
class CStubCCSetting : public Wexel::Audio::Plugin::IMIDICCSetting {
 public:
  // Takes the curve code and the limits as they are; the tests also pass equal limits and a
  // minimum above the maximum.
  CStubCCSetting(int curve, double min, double max) : m_curve(curve), m_min(min), m_max(max) {}
  void SetMIDIEnabled(bool) override {}
  bool IsMIDIEnabled() const override { return true; }
  int GetType() const override { return 0; }
  void SetType(int) override {}
  int GetChannel() const override { return 0; }
  void SetChannel(int) override {}
  int GetNumber() const override { return 0; }
  void SetNumber(int) override {}
  void SetAutomationEnabled(bool) override {}
  bool IsAutomationEnabled() const override { return true; }
  int GetCurve() const override { return m_curve; }
  void SetCurve(int curve) override { m_curve = curve; }
  double GetMin() const override { return m_min; }
  void SetMin(double min) override { m_min = min; }
  double GetMax() const override { return m_max; }
  void SetMax(double max) override { m_max = max; }
  Wexel::Core::IEventProvider& GetChangedEvents() override { return m_events; }

 private:
  int m_curve;
  double m_min;
  double m_max;
  Wexel::Core::CEventProvider m_events;
};

// NaN is unequal even to itself, so two NaNs are accepted explicitly. Equal infinities pass the
// plain comparison. -0 and 0 count as the same, which is why the sign of zero has a check of its
// own.
bool SameNumber(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

TEST(PositionMapper, QuantisesPerType) {
  struct Case {
    // For the two-state types a value in 0..1 must lie above the middle to give the maximum: 0.5
    // gives 0 and 0.51 gives 1. NaN gives the minimum. With the limits swapped to 1..0, the value
    // 0.5 gives 1, which is again the minimum.
    double value, min, max;
    int type;
    // Integers are rounded with halves away from zero and are not limited to the range: -2.5 gives
    // -3 although the minimum is 0. NaN, infinities and 1e300 pass through. Types 7 and -1 leave
    // the value as it is, just like kReal.
    double expected;
  } cases[] = {
      {0.5, 0, 1, kBoolean, 0},       {0.51, 0, 1, kBoolean, 1},
      {kNaN, 0, 1, kBoolean, 0},      {0.7, 0, 1, kTwoState, 1},
      {0.5, 1, 0, kBoolean, 1},       {-5, 0, 1, kTwoState, 0},
      {2.5, 0, 10, kInteger, 3},      {-2.5, 0, 10, kInteger, -3},
      {2.49, 0, 10, kInteger, 2},     {-0.4, 0, 1, kInteger, -0},
      {kNaN, 0, 1, kInteger, kNaN},   {kInf, 0, 1, kInteger, kInf},
      {-kInf, 0, 1, kInteger, -kInf}, {1e300, 0, 1, kInteger, 1e300},
      {1.5, 0, 1, kReal, 1.5},        {0.3, 0, 1, 7, 0.3},
      {0.3, 0, 1, -1, 0.3},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(SameNumber(QuantizeParamValue(c.value, c.min, c.max, c.type), c.expected))
        << c.value << " type " << c.type;
  }
  // SameNumber cannot tell -0 from 0, so the sign bit is tested directly: rounding must keep it.
  EXPECT_TRUE(std::signbit(QuantizeParamValue(-0.0, 0, 1, kInteger)));
}

TEST(PositionMapper, LinearMapper) {
  struct Case {
    int type;
    double min, max;
    bool toPosition;
    // Both directions quantise the value: position 0.25 in 0..10 gives 2.5 and then 3, and value
    // 2.5 becomes 3 before it is divided, giving 0.3. Nothing is clamped, so 1.5 stays 1.5. With
    // limits 10..0, position 0.25 gives 10 - 2.5 = 7.5.
    double in, expected;
  } cases[] = {
      {kInteger, 0, 10, false, 0.25, 3}, {kInteger, 0, 10, true, 2.5, 0.3},
      {kBoolean, 0, 1, false, 0.5, 0},   {kBoolean, 0, 1, false, 0.51, 1},
      {kReal, 5, 5, true, 5, 0},         {kReal, 5, 5, true, 6, 1},
      {kReal, 5, 5, false, 0.7, 5},      {kReal, 0, 1, false, 1.5, 1.5},
      {kReal, 0, 1, true, -1, -1},       {kReal, 10, 0, false, 0.25, 7.5},
      {kReal, 0, kNaN, true, 0.5, 0.5},  {kReal, 0, kNaN, false, 0.5, kNaN},
  };
  for (const Case& c : cases) {
    // With limits 5..5 the width counts as 1 on the way to a position, so 6 gives 1, while each
    // position leads back to 5. With a NaN maximum, value 0.5 still gives position 0.5, but a
    // position gives NaN.
    CLinearPositionMapper mapper(c.type, c.min, c.max);
    const double result = c.toPosition ? mapper.ValueToPosition(c.in) : mapper.PositionToValue(c.in);
    EXPECT_TRUE(SameNumber(result, c.expected)) << c.min << ".." << c.max << " " << c.in << " -> " << result;
  }
  CLinearPositionMapper mapper(kReal, 0, 1);
  mapper.SetMax(0);  // degenerate: range 1
  EXPECT_EQ(mapper.ValueToPosition(0.5), 0.5);
  // The range is now -2..0, so -1 lies at (-1 + 2) / 2 = 0.5.
  mapper.SetMin(-2);
  EXPECT_EQ(mapper.ValueToPosition(-1), 0.5);
  std::unique_ptr<IParamPositionMapper> clone(mapper.Clone());
  // The original would now give (-1 + 4) / 4 = 0.75; the clone must keep the limits it was made
  // with.
  mapper.SetMin(-4);
  EXPECT_EQ(clone->ValueToPosition(-1), 0.5);
}

TEST(PositionMapper, FunctionMapper) {
  // The first curve serves PositionToValue and the second, its inverse, ValueToPosition. The
  // mapper is on the heap so that it can be deleted before its clone is used.
  auto* mapper = new CFunctionPositionMapper(kReal, 20, 20000, new TFunction<&Lib::NormExp3>(),
                                             new TFunction<&Lib::NormLog3>());
  // This is 20 + 19980 * NormExp3(0.5), where the curve gives about 0.0306.
  EXPECT_NEAR(mapper->PositionToValue(0.5), 632.1589091014728, 1e-9);
  EXPECT_NEAR(mapper->PositionToValue(0.25), 112.40387519500928, 1e-9);
  std::unique_ptr<IParamPositionMapper> clone(mapper->Clone());
  delete mapper;  // the clone owns its own curves
  for (double p : {0.0, 0.1, 0.5, 0.9, 1.0})
    EXPECT_NEAR(clone->ValueToPosition(clone->PositionToValue(p)), p, 1e-12);

  CFunctionPositionMapper integer(kInteger, 0, 10, new TFunction<&Lib::Square>(),
                                  new TFunction<&Lib::SquareRoot>());
  EXPECT_EQ(integer.PositionToValue(0.5), 3);  // 2.5 away from zero
  CFunctionPositionMapper degenerate(kReal, 5, 5, new TFunction<&Lib::Square>(),
                                     new TFunction<&Lib::SquareRoot>());
  EXPECT_EQ(degenerate.ValueToPosition(5), 0);
  // The width of 5..5 counts as 1, so 9 lies at (9 - 5) / 1 = 4 before the inverse curve is
  // applied.
  EXPECT_EQ(degenerate.ValueToPosition(9), 2);  // sqrt(4): no clamping
  EXPECT_EQ(degenerate.PositionToValue(0.3), 5);
  CFunctionPositionMapper missing(kReal, 0, 2, nullptr, nullptr);  // acts as linear
  EXPECT_EQ(missing.ValueToPosition(1), 0.5);
  EXPECT_EQ(missing.PositionToValue(0.5), 1);
}

TEST(PositionMapper, ResponseCurvePairs) {
  const Wexel::Math::IFunction* identity = &Wexel::Math::GetIdentityFunction();
  struct Case {
    int code;
    const Wexel::Math::IFunction* mapping;
    const Wexel::Math::IFunction* inverse;
  } cases[] = {
      {0, &TFunction<&Lib::NormLog3>::Instance(), &TFunction<&Lib::NormExp3>::Instance()},
      {1, &TFunction<&Lib::NormLog2>::Instance(), &TFunction<&Lib::NormExp2>::Instance()},
      {2, &TFunction<&Lib::NormLog1>::Instance(), &TFunction<&Lib::NormExp1>::Instance()},
      {3, identity, identity},
      {4, &TFunction<&Lib::SquareRoot>::Instance(), &TFunction<&Lib::Square>::Instance()},
      {5, &TFunction<&Lib::NormLog>::Instance(), &TFunction<&Lib::NormExp>::Instance()},
      {6, identity, identity},
      {7, &TFunction<&Lib::NormExp>::Instance(), &TFunction<&Lib::NormLog>::Instance()},
      {8, &TFunction<&Lib::Square>::Instance(), &TFunction<&Lib::SquareRoot>::Instance()},
      {9, identity, identity},
      {10, &TFunction<&Lib::NormExp1>::Instance(), &TFunction<&Lib::NormLog1>::Instance()},
      {11, &TFunction<&Lib::NormExp2>::Instance(), &TFunction<&Lib::NormLog2>::Instance()},
      {12, &TFunction<&Lib::NormExp3>::Instance(), &TFunction<&Lib::NormLog3>::Instance()},
      {13, identity, identity},
      {-1, identity, identity},
  };
  // The table is symmetric about 6: codes c and 12 - c have mapping and inverse swapped, as with 0
  // and 12. Codes 3, 6 and 9 and the two outside 0 to 12 give the identity.
  for (const Case& c : cases) {
    // Starting from null makes a pointer that was not filled in show up in the comparisons below.
    const Wexel::Math::IFunction* mapping = nullptr;
    const Wexel::Math::IFunction* inverse = nullptr;
    GetMappingFunctionPair(c.code, mapping, inverse);
    // Compares addresses and not results, so an equivalent function from another instance would
    // fail.
    EXPECT_EQ(mapping, c.mapping) << c.code;
    EXPECT_EQ(inverse, c.inverse) << c.code;
    for (double x : {0.0, 0.3, 1.0}) EXPECT_NEAR(inverse->Evaluate(mapping->Evaluate(x)), x, 1e-12) << c.code;
  }
}

TEST(PositionMapper, ControlPositionConversions) {
  // With the range 0..100 a value's position is simply value / 100, which keeps the expected
  // numbers easy to follow.
  const CParamInfo info(kReal, 0, 100, 0);
  struct Case {
    int curve;
    // These limits are values of the parameter, not positions: with 20..80 and the identity curve
    // 6, control 0.5 gives 20 + 60 * 0.5 = 50.
    double settingMin, settingMax;
    bool toValue;
    // Going back, the position is taken relative to the setting's limits and kept within 0 and 1.
    // With 80..20, value 35 gives (0.35 - 0.8) / (0.2 - 0.8) = 0.75. With 30..30 there is no
    // division: 50 gives 0.5 - 0.3 = 0.2, and 10 would give -0.2 and ends at 0.
    double in, expected;
  } cases[] = {
      {6, 20, 80, true, 0.5, 50},
      {6, 20, 80, false, 50, 0.5},
      {6, 20, 80, false, 90, 1},                 // above the maximum: inverse curve of 1
      {6, 20, 80, false, 10, 0},                 // below the minimum: inverse curve of 0
      {6, 20, 80, false, kNaN, 1},               // NaN becomes 1 before the inverse curve
      {0, 20, 80, true, 0.5, 73.9889427226222},  // 20 + 60 * NormLog3(0.5)
      {0, 20, 80, false, 73.9889427226222, 0.5},
      {8, 20, 80, false, 200, 1},
      {8, 20, 80, false, -200, 0},
      {6, 30, 30, true, 0.0, 30},  // a degenerate sub-range gives its value everywhere
      {6, 30, 30, true, 0.7, 30},
      {6, 30, 30, false, 50, 0.2},  // the plain difference of positions
      {6, 30, 30, false, 10, 0},
      {6, 80, 20, true, 0, 80},  // an inverted setting inverts the control
      {6, 80, 20, true, 1, 20},
      {6, 80, 20, false, 35, 0.75},
  };
  for (const Case& c : cases) {
    CStubCCSetting setting(c.curve, c.settingMin, c.settingMax);
    const double result =
        c.toValue ? ControlPositionToValue(info, setting, c.in) : ValueToControlPosition(info, setting, c.in);
    EXPECT_NEAR(result, c.expected, 1e-12)
        << "curve " << c.curve << " " << c.settingMin << ".." << c.settingMax << " in " << c.in;
  }
}

// A MIDI controller value c arrives as c / 127; the way back sends the integer part of
// position * 127 + 0.5. Every controller value survives the round trip.
TEST(PositionMapper, MIDIControllerValuesRoundTrip) {
  // The parameter is an integer, so quantising removes the tiny error of c * (1.0 / 127) * 127,
  // and the value can be compared with c exactly.
  const CParamInfo info(kInteger, 0, 127, 0);
  CStubCCSetting setting(kCurveLinear, 0, 127);
  for (int c = 0; c <= 127; ++c) {
    const double value = ControlPositionToValue(info, setting, c * (1.0 / 127));
    EXPECT_EQ(value, c);
    const double position = ValueToControlPosition(info, setting, value);
    // Adding 0.5 before cutting off the fraction rounds to the nearest number: position 64/127
    // gives 64.5 and then 64. The minimum keeps the result from exceeding 127.
    const int back = std::min(127, static_cast<int>(position * 127 + 0.5));
    EXPECT_EQ(back, c);
  }
  // A log curve over a sub-range keeps the controller values too.
  const CParamInfo real(kReal, 0, 1000, 0);
  // A real parameter is not rounded, and its values run from 10 to 500, so they cannot be compared
  // with c directly. Only the way back is checked, where the rounding absorbs errors smaller than
  // half a controller step.
  CStubCCSetting logSetting(kCurveLog2, 10, 500);
  for (int c = 0; c <= 127; ++c) {
    const double value = ControlPositionToValue(real, logSetting, c * (1.0 / 127));
    const double position = ValueToControlPosition(real, logSetting, value);
    EXPECT_EQ(std::min(127, static_cast<int>(position * 127 + 0.5)), c);
  }
}

}  // namespace
}  // namespace positionMapperTest

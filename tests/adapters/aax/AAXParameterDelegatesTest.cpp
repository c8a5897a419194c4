// An AAX parameter's steps, taper and texts follow the framework parameter.
#include <gtest/gtest.h>

#include "adapters/aax/AAXParameterDelegates.h"
#include "plugin/MIDIController.h"

namespace {

using namespace WexelExt::AAXPlugin;
using Wexel::DataModel::Objects::CParamInfo;
using Wexel::DataModel::Objects::CParamValueToText;

// Builds the delegates directly from a parameter description, without a host or an instance, and
// checks the three things derived from it: step count and type, the taper between real and
// normalised values, and the display text. The delegates are also cloned, and a clone must answer
// as its source does.
TEST(AAXParameterDelegates, StepsAndTypeByParameterType) {
  struct Case {
    int type;
    double min, max;
    std::int32_t steps;
    AAX_EParameterType kind;
  };
  // An integer range counts both ends, so 0..4 has 5 steps; 4.4 adds none, and the reversed 3..-3
  // still has 7. Two-valued types have 2 steps whatever their range. Reals get 1024, and so does
  // the unknown type 9, which nevertheless is discrete.
  const Case cases[] = {{Wexel::DataModel::kInteger, 0, 4, 5, AAX_eParameterType_Discrete},
                        {Wexel::DataModel::kInteger, 0, 4.4, 5, AAX_eParameterType_Discrete},
                        {Wexel::DataModel::kInteger, 3, -3, 7, AAX_eParameterType_Discrete},
                        {Wexel::DataModel::kBoolean, 0, 10, 2, AAX_eParameterType_Discrete},
                        {Wexel::DataModel::kTwoState, -1, 1, 2, AAX_eParameterType_Discrete},
                        {Wexel::DataModel::kReal, -60, 0, 1024, AAX_eParameterType_Continuous},
                        {9, 0, 1, 1024, AAX_eParameterType_Discrete}};
  for (const Case& c : cases) {
    const CParamInfo info(c.type, c.min, c.max, c.min);
    const CAAXParameterSteps steps = GetAAXParameterSteps(info);
    EXPECT_EQ(steps.steps, c.steps) << c.type << " " << c.min << ".." << c.max;
    EXPECT_EQ(steps.type, c.kind) << c.type;
  }
}

TEST(AAXParameterDelegates, TaperLimitsConstraintAndRoundTrip) {
  const CParamInfo info(Wexel::DataModel::kInteger, 0, 8, 2);
  // The control setting spans the parameter's range.
  Wexel::Audio::Plugin::CMIDICCSetting setting(true);
  setting.SetMin(0);
  setting.SetMax(8);
  const CAAXCustomTaperDelegate taper(info, setting);
  EXPECT_EQ(taper.GetMinimumValue(), 0.0);
  EXPECT_EQ(taper.GetMaximumValue(), 8.0);
  // Constraining only rounds to a whole number, here 2.5 to 3; -2 lies below the minimum and is
  // returned as it is.
  EXPECT_EQ(taper.ConstrainRealValue(2.5), 3.0);
  EXPECT_EQ(taper.ConstrainRealValue(-2.0), -2.0) << "no type clamps";
  for (double value : {0.0, 3.0, 8.0})
    EXPECT_NEAR(taper.NormalizedToReal(taper.RealToNormalized(value)), value, 1e-9);
  // 4 is the middle of 0..8, so a linear mapping gives 0.5.
  EXPECT_NEAR(taper.RealToNormalized(4.0), 0.5, 1e-9);
  const std::unique_ptr<AAX_ITaperDelegate<double>> clone(taper.Clone());
  EXPECT_EQ(clone->RealToNormalized(4.0), taper.RealToNormalized(4.0));
}

TEST(AAXParameterDelegates, TextsCarryTheUnitAndFitTheHostsWidth) {
  // The format prints a sign and one decimal, so 3.0 becomes "+3.0".
  const CParamValueToText converter("%+.1f", false, "{value}");
  const CAAXPluginDisplayDelegate db(&converter, "dB");
  std::string text;
  ASSERT_TRUE(db.ValueToString(-12.3, &text));
  EXPECT_EQ(text, "-12.3 dB");
  const CAAXPluginDisplayDelegate plain(&converter, "");
  ASSERT_TRUE(plain.ValueToString(3.0, &text));
  EXPECT_EQ(text, "+3.0");
  // Fitted with punctuation kept: the sign and the decimal point stay.
  ASSERT_TRUE(db.ValueToString(-12.3, 6, &text));
  EXPECT_LE(text.size(), 6u);
  EXPECT_EQ(text.front(), '-');
  EXPECT_NE(text.find('.'), std::string::npos) << text;
  ASSERT_TRUE(db.ValueToString(-12.3, 100, &text));
  EXPECT_EQ(text, "-12.3 dB");
  double value = 0.0;
  EXPECT_TRUE(db.StringToValue("-7.5", &value));
  EXPECT_EQ(value, -7.5);
  // Without a converter nothing is written.
  const CAAXPluginDisplayDelegate none(nullptr, "dB");
  text = "kept";
  // Success is reported even though the text is untouched, whereas parsing without a converter
  // fails.
  EXPECT_TRUE(none.ValueToString(1.0, &text));
  EXPECT_EQ(text, "kept");
  EXPECT_FALSE(none.StringToValue("1", &value));
  const std::unique_ptr<AAX_IDisplayDelegate<double>> clone(db.Clone());
  ASSERT_TRUE(clone->ValueToString(-12.3, &text));
  EXPECT_EQ(text, "-12.3 dB");
}

}  // namespace

// Value-to-text converters: templates, formats, suffixes, rounding, off texts, lists.
#include <locale.h>
#include <clocale>
#include <cmath>
#include <limits>
#include <vector>

#include "TestSupport.h"
#include "datamodel/ParamInfo.h"
#include "datamodel/ParamValueToText.h"
#include "serialization/MessageLog.h"

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace paramValueToTextTest {

namespace {

using namespace Wexel::DataModel;
using namespace Wexel::DataModel::Objects;
using DataModelTest::CNotifyCounter;
using DataModelTest::Take;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One row holds the converter's settings, the value and the full text expected. The suffix flag
// goes to the constructor, the rest to setters.
struct FormatCase {
  const char* format;
  // Just {value} is replaced here. A doubled brace prints one literal brace, and other names such
  // as {unit} stay as written.
  const char* textTemplate;
  // Scaling examples: 1500 gives "1.5k" and 0.0005 gives "0.5m", while 0.005 is printed unscaled
  // as "0.0". Negative values and values beyond the T range get no suffix. The suffix is chosen
  // before the digits are rounded, so 999.96 becomes "1000.0" and not "1.0k".
  bool suffix;
  // The space is added whether or not a suffix follows, so 2 prints as "2.0 " with a trailing
  // space.
  bool space;
  // Zeros are dropped behind the decimal point, and the point with them: 2.000 becomes "2", but
  // 100.000 keeps its "100". With a digit count set, that many significant digits remain, so
  // 1.5000 at three digits is "1.50".
  bool dropZeros;
  // Significant digits to round to before printing: two digits turn 1234.5 into 1200, and the
  // format then prints "1200.000". Zero and -1 leave the value unrounded.
  int digits;
  double value;
  const char* expected;
};

// Expected texts were printed by python3's "%" formatting (C printf rules), with the
// suffix factors rounded to single precision.
const FormatCase kFormatCases[] = {
    {"%.2f", "{value}", false, false, false, -1, 1.5, "1.50"},
    {"%.2f", "{value} dB", false, false, false, -1, 1.5, "1.50 dB"},
    {"%.2f", "{{value}}", false, false, false, -1, 1.5, "{value}}"},
    {"%.2f", "a{b", false, false, false, -1, 1.5, "a{b"},
    {"%.2f", "{other}", false, false, false, -1, 1.5, "{other}"},
    {"%.2f", "x}{value}{unit}", false, false, false, -1, 2, "x}2.00{unit}"},
    {"%.1f", "{value}", true, false, false, -1, 1500, "1.5k"},
    {"%.1f", "{value}", true, false, false, -1, 0.0005, "0.5m"},
    {"%.1f", "{value}", true, false, false, -1, 0.005, "0.0"},
    {"%.1f", "{value}", true, false, false, -1, 0.5, "0.5"},
    {"%.1f", "{value}", true, false, false, -1, 0, "0.0"},
    {"%.1f", "{value}", true, false, false, -1, -1500, "-1500.0"},
    {"%.1f", "{value}", true, false, false, -1, 2.5e6, "2.5M"},
    {"%.1f", "{value}", true, false, false, -1, 3e9, "3.0G"},
    {"%.1f", "{value}", true, false, false, -1, 4e12, "4.0T"},
    {"%.1f", "{value}", true, false, false, -1, 5e15, "5000000000000000.0"},
    {"%.1f", "{value}", true, false, false, -1, 2e-7, "0.2u"},
    {"%.1f", "{value}", true, false, false, -1, 5e-10, "0.5p"},
    {"%.1f", "{value}", true, false, false, -1, 999.96, "1000.0"},
    // Non-finite values never reach the logarithm and print as printf does.
    {"%.1f", "{value}", true, false, false, -1, kInf, "inf"},
    {"%.1f", "{value}", true, false, false, -1, -kInf, "-inf"},
    {"%.1f", "{value}", true, false, false, 3, kNaN, "nan"},
    {"%.1f", "{value}", true, true, false, -1, 1500, "1.5 k"},
    {"%.1f", "{value}", false, true, false, -1, 2, "2.0 "},
    {"%.3f", "{value}", false, false, true, -1, 1.5, "1.5"},
    {"%.3f", "{value}", false, false, true, -1, 2, "2"},
    {"%.3f", "{value}", false, false, true, -1, 100, "100"},
    {"%.4f", "{value}", false, false, true, 3, 1.5, "1.50"},
    {"%.3f", "{value}", false, false, false, 2, 1234.5, "1200.000"},
    {"%.3f", "{value}", false, false, false, 2, 0.012345, "0.010"},
    {"%.3f", "{value}", false, false, false, 0, 2.5, "2.500"},  // 0 digits: no rounding
    {"%5.1f%%", "{value}", false, false, false, -1, 1.5, "  1.5%"},
    {"%+08.3e", "{value}", false, false, false, -1, 1234.5, "+1.234e+03"},
    // The formats of the parameter tables and skins print as written.
    {"%.0f", "{value}", false, false, false, -1, 1999.6, "2000"},
    {"%.2f", "{value}", false, false, false, -1, -6, "-6.00"},
    {"%.5f", "{value}", false, false, false, -1, 0.03125, "0.03125"},
    {"%.3lf", "{value}", false, false, false, -1, 1.23456, "1.235"},
    {"%lf", "{value}", false, false, false, -1, 1.5, "1.500000"},
    {"%5.2lf Hz", "{value}", false, false, false, -1, 440, "440.00 Hz"},
    {"%+.1f", "{value}", false, false, false, -1, 3.14159, "+3.1"},
    {"% g", "{value}", false, false, false, -1, 0.5, " 0.5"},
    {"%.3f", "{value}", false, false, false, -1, 0.0005, "0.001"},
    // Formats that would read more than the one double are printed as "%.2f".
    {"%.2Lf", "{value}", false, false, false, -1, 1.5, "1.50"},
    {"%.2llf", "{value}", false, false, false, -1, 1.5, "1.50"},
    {"%s", "{value}", false, false, false, -1, 1.5, "1.50"},
    {"%.2f%n", "{value}", false, false, false, -1, 1.5, "1.50"},
    {"%d", "{value}", false, false, false, -1, 1.5, "1.50"},
    {"%.100f", "{value}", false, false, false, -1, 1.5, "1.50"},
    {"%.2f %f", "{value}", false, false, false, -1, 1.5, "1.50"},
    {"no conversion", "{value}", false, false, false, -1, 1.5, "1.50"},
};

TEST(ParamValueToText, FormatsTheTable) {
  for (const FormatCase& c : kFormatCases) {
    // A new converter for each row, so no setting carries over from the row before.
    CParamValueToText converter(c.format, c.suffix, c.textTemplate);
    converter.SetAddSpaceAfterValue(c.space);
    converter.SetDropTrailingZeros(c.dropZeros);
    converter.SetSignificantDigits(c.digits);
    char* text = nullptr;
    converter.ValueToText(c.value, &text);
    EXPECT_EQ(Take(text), c.expected) << c.format << " " << c.textTemplate << " " << c.value;
  }
}

// A digit count of zero or less rounds to a whole number here, 2.5 to 3 and 2.4 to 2, whereas the
// converter skips rounding for such counts. Rounding may carry into a new digit, as 9.99 to 10.
// Zero has no logarithm to take a magnitude from, and 1e300 and 1e-320 check that scaling neither
// overflows nor loses the value.
TEST(ParamValueToText, RoundsToSignificantDigits) {
  struct Case {
    double x;
    int digits;
    double expected;
  } cases[] = {
      {1234.5, 2, 1200},   {-1234.5, 2, -1200}, {0.012345, 2, 0.01}, {0.5, 1, 0.5},
      {2.5, 0, 3},         {2.4, -1, 2},        {0, 3, 0},           {9.99, 2, 10},
      {123456, 3, 123000}, {1e300, 2, 1e300},   {1e-320, 2, 1e-320},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(RoundToSignificantDigits(c.x, c.digits), c.expected) << c.x << " " << c.digits;
  }
  // NaN compares unequal even to itself, so it needs its own check instead of a table row.
  EXPECT_TRUE(std::isnan(RoundToSignificantDigits(kNaN, 2)));
  EXPECT_EQ(RoundToSignificantDigits(kInf, 2), kInf);
  EXPECT_EQ(RoundToSignificantDigits(-kInf, 2), -kInf);
}

// Parsing takes the leading number and then looks for a suffix, with a blank allowed between them.
// "2,5" stops at the comma and gives 2, an unknown letter as in "7x" is ignored, and a text
// without a number fails. Case matters: "3M" is 3e6 but "4m" is 4e-3. The letter p stands for
// 1e-9, matching the table above, where 5e-10 prints as "0.5p".
TEST(ParamValueToText, ParsesTextsWithSuffixes) {
  CParamValueToText converter("%.1f", true, "{value}");
  struct Case {
    const char* text;
    bool ok;
    double expected;
  } cases[] = {
      {"1.5k", true, 1500}, {"2,5", true, 2},    {"k", false, 0},    {"", false, 0},
      {nullptr, false, 0},  {"3M", true, 3e6},   {"2 G", true, 2e9}, {"1T", true, 1e12},
      {"4m", true, 4e-3},   {"5u", true, 5e-6},  {"6p", true, 6e-9}, {"7x", true, 7},
      {"-2k", true, -2000}, {"12abc", true, 12},
  };
  for (const Case& c : cases) {
    double value = -99;
    EXPECT_EQ(converter.TextToValue(c.text, &value), c.ok) << (c.text ? c.text : "null");
    // After a failed parse the value is not compared, so the table's zeros in those rows mean
    // nothing.
    if (c.ok) {
      EXPECT_DOUBLE_EQ(value, c.expected) << c.text;
    }
  }
  // A converter without suffixes stops at the k and does not multiply.
  CParamValueToText plain("%.1f", false, "{value}");
  double value = 0;
  ASSERT_TRUE(plain.TextToValue("1.5k", &value));
  EXPECT_EQ(value, 1.5);
}

// A value format is the part between "%" and "f": flags, up to two width digits, then optionally a
// point and up to two precision digits. Null and empty are accepted, and so is a lone point. "123"
// and ".123" fail for their third digit, and ".2lf" because the conversion letter does not belong
// to it.
TEST(ParamValueToText, ValueFormatsAreCheckedStrictly) {
  const char* valid[] = {nullptr, "", ".2", "5", "05.1", "-+ #0", "12.34", ".", "99."};
  const char* invalid[] = {"abc", "s", ".2f%n", "123", ".123", "%", "2$", "*.2", ".2lf", "1.2.3"};
  for (const char* text : valid) EXPECT_TRUE(CParamValueToText::IsValidValueFormat(text)) << text;
  for (const char* text : invalid) EXPECT_FALSE(CParamValueToText::IsValidValueFormat(text)) << text;
}

TEST(ParamValueToText, SetValueFormatAndSetFormatNotifyOnChange) {
  CParamValueToText converter("%.2f", false, "{value}");
  CNotifyCounter changes(converter.GetChangedEvents());

  // The value format starts empty even though the full format is "%.2f", so setting it to empty is
  // no change and must not reset the format to a default.
  converter.SetValueFormat("");  // the value format is already empty
  EXPECT_STREQ(converter.GetFormat(), "%.2f");
  EXPECT_EQ(changes.Count(), 0);

  converter.SetValueFormat(".3");
  EXPECT_STREQ(converter.GetFormat(), "%.3f");
  EXPECT_STREQ(converter.GetValueFormat(), ".3");
  EXPECT_EQ(changes.Count(), 1);
  converter.SetValueFormat(".3");
  EXPECT_EQ(changes.Count(), 1);

  // A malformed value format does not keep the previous one: the format becomes "%.1f" and the
  // value format empty. That counts as a change.
  converter.SetValueFormat("abc");
  EXPECT_STREQ(converter.GetFormat(), "%.1f");
  EXPECT_STREQ(converter.GetValueFormat(), "");
  EXPECT_EQ(changes.Count(), 2);

  // The value format is derived from the full format, here the part between "%" and "f". A format
  // that is not a single plain conversion leaves it empty.
  converter.SetFormat("%+.4f");
  EXPECT_STREQ(converter.GetValueFormat(), "+.4");
  converter.SetFormat("%.2f%n");
  EXPECT_STREQ(converter.GetValueFormat(), "");
  EXPECT_EQ(changes.Count(), 4);
  // Setting the same unusable format again is still recognised as no change.
  converter.SetFormat("%.2f%n");
  EXPECT_EQ(changes.Count(), 4);

  // These are the settings the converter already has, so the four calls stay silent; the first
  // differing one notifies.
  converter.SetValueSuffix(false);
  converter.SetDropTrailingZeros(false);
  converter.SetSignificantDigits(-1);
  converter.SetAddSpaceAfterValue(false);
  EXPECT_EQ(changes.Count(), 4);
  converter.SetSignificantDigits(3);
  EXPECT_EQ(changes.Count(), 5);
}

TEST(ParamValueToText, InvalidSkinValueFormatKeepsTheConverterAndLogs) {
  CParamValueToText converter("%.2f", false, "{value}");
  Wexel::CoreUtilities::CMemMessageLog log;
  // Unlike SetValueFormat, this function checks first and leaves the converter's format as it was
  // on failure. It returns false and logs one error, with the caller's position text in front of
  // the offending format.
  EXPECT_FALSE(ApplyValueFormat(converter, ".2f%s", "line 12: ", &log));
  EXPECT_STREQ(converter.GetFormat(), "%.2f");
  ASSERT_EQ(log.GetRecords().size(), 1u);
  EXPECT_EQ(log.GetRecords()[0].type, Wexel::Core::kMessageError);
  EXPECT_STREQ(log.GetRecords()[0].text.CStr(), "line 12: , '.2f%s' : Invalid value format. Using default.");

  // A valid format is applied and adds no record, so the count stays at the one from the failure.
  EXPECT_TRUE(ApplyValueFormat(converter, "+.1", "line 13: ", &log));
  EXPECT_STREQ(converter.GetFormat(), "%+.1f");
  EXPECT_EQ(log.GetRecords().size(), 1u);
  char* text = nullptr;
  converter.ValueToText(2.25, &text);
  // 2.25 is an exact tie at one decimal and goes to the even digit, giving 2.2; the plus sign
  // comes from the format's flag.
  EXPECT_EQ(Take(text), "+2.2");
}

TEST(ParamValueToText, ClonesKeepSettingsButNotListeners) {
  CParamValueToText converter("%.3f", true, "<{value}>");
  converter.SetDropTrailingZeros(true);
  converter.SetAddSpaceAfterValue(true);
  converter.SetValueFormat(".3");
  // Attached after the settings are made, so the counter sees just what happens from the clone
  // onwards.
  CNotifyCounter changes(converter.GetChangedEvents());
  std::unique_ptr<IParamValueToText> clone(converter.Clone());
  // The cast to a reference throws if the clone is of another type, which fails the test at this
  // point.
  auto& copy = dynamic_cast<CParamValueToText&>(*clone);
  // The clone takes over the full format but not the value format it was set through.
  EXPECT_STREQ(copy.GetValueFormat(), "");
  EXPECT_STREQ(copy.GetFormat(), "%.3f");
  char* text = nullptr;
  copy.ValueToText(1500, &text);
  // The steps in order: 1500 scales to 1.5, prints as "1.500", loses its zeros, gets the space and
  // the k, and is then put between the template's brackets.
  EXPECT_EQ(Take(text), "<1.5 k>");
  // Changing the clone must not reach the listener registered on the original.
  copy.SetSignificantDigits(2);
  EXPECT_EQ(changes.Count(), 0);
}

TEST(ParamValueToText, OffCeilingAndThreshold) {
  // Values at or above the limit show the off text alone, without the template's " Hz". 21999.5 is
  // below the limit and prints as a number, though "%.0f" rounds it to "22000". NaN fails the
  // comparison and prints as "nan Hz".
  CParamValueToTextWithOffCeiling ceiling(22000, "%.0f", "OFF", false, "{value} Hz");
  const std::pair<double, const char*> ceilingCases[] = {
      {22000, "OFF"}, {kInf, "OFF"}, {21999.5, "22000 Hz"}, {440, "440 Hz"}, {kNaN, "nan Hz"}};
  for (auto [value, expected] : ceilingCases) {
    char* text = nullptr;
    ceiling.ValueToText(value, &text);
    EXPECT_EQ(Take(text), expected) << value;
  }
  double value = 0;
  // The off text parses back to the limit itself. The match is exact in case, so "off" is treated
  // as a number and fails.
  ASSERT_TRUE(ceiling.TextToValue("OFF", &value));
  EXPECT_EQ(value, 22000);
  EXPECT_FALSE(ceiling.TextToValue("off", &value));
  ASSERT_TRUE(ceiling.TextToValue("440", &value));
  EXPECT_EQ(value, 440);

  // Mirrors the ceiling at the low end: the limit and everything below it show the off text. NaN
  // shows it too, unlike with the ceiling, so a rewritten comparison must keep that difference.
  CParamValueToTextWithOffThreshold threshold(0.03125, "%.5f", "0.03125", false, "{value}");
  const std::pair<double, const char*> thresholdCases[] = {
      {0.03125, "0.03125"}, {-1, "0.03125"}, {kNaN, "0.03125"}, {0.5, "0.50000"}};
  for (auto [v, expected] : thresholdCases) {
    char* text = nullptr;
    threshold.ValueToText(v, &text);
    EXPECT_EQ(Take(text), expected) << v;
  }
  ASSERT_TRUE(threshold.TextToValue("0.03125", &value));
  EXPECT_EQ(value, 0.03125);
  // The clone must carry the limit and the off text along; a plain converter would print "0.00000"
  // for 0.
  std::unique_ptr<IParamValueToText> clone(threshold.Clone());
  char* text = nullptr;
  clone->ValueToText(0, &text);
  EXPECT_EQ(Take(text), "0.03125");
}

TEST(ParamValueToText, Enumerations) {
  // The value is rounded to the nearest integer before the lookup: 0.4 and -0.4 give item 0, 0.6
  // gives item 1, and -0.6 gives -1, which is out of bounds. NaN, infinity and 1e300 must be
  // caught before the conversion to int, which is undefined for them.
  CEnumToText onOff("Off;On", 0);
  const std::pair<double, const char*> cases[] = {{0.4, "Off"},
                                                  {0.6, "On"},
                                                  {2, "Out Of Bounds"},
                                                  {-0.4, "Off"},
                                                  {-0.6, "Out Of Bounds"},
                                                  {kNaN, "Out Of Bounds"},
                                                  {kInf, "Out Of Bounds"},
                                                  {1e300, "Out Of Bounds"}};
  for (auto [value, expected] : cases) {
    char* text = nullptr;
    onOff.ValueToText(value, &text);
    EXPECT_EQ(Take(text), expected) << value;
  }
  double value = 0;
  // Item texts are matched without regard to case until SetCaseSensitive(true) is called.
  ASSERT_TRUE(onOff.TextToValue("on", &value));
  EXPECT_EQ(value, 1);
  // A number is accepted even if no item has it: the list ends at 1, yet "5" parses as 5.
  ASSERT_TRUE(onOff.TextToValue("5", &value));
  EXPECT_EQ(value, 5);
  EXPECT_FALSE(onOff.TextToValue("maybe", &value));
  EXPECT_FALSE(onOff.TextToValue(nullptr, &value));
  onOff.SetCaseSensitive(true);
  EXPECT_FALSE(onOff.TextToValue("on", &value));
  ASSERT_TRUE(onOff.TextToValue("On", &value));
  EXPECT_EQ(value, 1);

  // The second argument is the number of the first item, and it applies both ways: 1 shows "A",
  // "c" parses to 3, and 0 is out of bounds.
  CEnumToText fromOne("A;B;C", 1);
  char* text = nullptr;
  fromOne.ValueToText(1, &text);
  EXPECT_EQ(Take(text), "A");
  ASSERT_TRUE(fromOne.TextToValue("c", &value));
  EXPECT_EQ(value, 3);
  fromOne.SetOutOfBoundsText("?");
  fromOne.ValueToText(0, &text);
  EXPECT_EQ(Take(text), "?");

  // Each semicolon separates two items, so empty ones count, including at either end: a lone ";"
  // makes two. An empty or null string makes none, not one empty item.
  struct SplitCase {
    const char* items;
    int count;
  } splits[] = {{"a;;b", 3}, {"a;b;", 3}, {";a", 2}, {"", 0}, {nullptr, 0}, {";", 2}};
  for (const SplitCase& c : splits) {
    CEnumToText list(c.items, 0);
    EXPECT_EQ(list.GetItemCount(), c.count) << (c.items ? c.items : "null");
  }
  CEnumToText empties("a;;b", 0);
  // An empty item is a valid entry and shows an empty text, not the out of bounds one.
  empties.ValueToText(1, &text);
  EXPECT_EQ(Take(text), "");
}

TEST(ParamValueToText, TypeDrivenFunctions) {
  // Types 0, 1 and 3 print as whole numbers, with 1.5 rounded to "2". The others, including the
  // unknown -1, print with two decimals.
  const std::pair<int, const char*> types[] = {{0, "2"},    {1, "2"},    {3, "2"},
                                               {2, "1.50"}, {7, "1.50"}, {-1, "1.50"}};
  for (auto [type, expected] : types) {
    char* text = nullptr;
    FormatParamValue(1.5, &text, type);
    EXPECT_EQ(Take(text), expected) << type;
  }
  double value = 0;
  ASSERT_TRUE(ParseParamValue("12abc", &value, 1));
  EXPECT_EQ(value, 12);
  // Parsing for a whole-number type cuts the fraction off, 2.75 to 2, whereas formatting rounds.
  ASSERT_TRUE(ParseParamValue("2.75", &value, 1));
  EXPECT_EQ(value, 2);
  ASSERT_TRUE(ParseParamValue("2.75", &value, 2));
  EXPECT_EQ(value, 2.75);
  ASSERT_TRUE(ParseParamValue("-3", &value, 0));
  EXPECT_EQ(value, -3);
  // A failed parse must leave the caller's value alone, so the 7 has to survive both calls.
  value = 7;
  EXPECT_FALSE(ParseParamValue("x", &value, 2));
  EXPECT_FALSE(ParseParamValue(nullptr, &value, 1));
  EXPECT_EQ(value, 7);

  // The unit follows after one space; without a unit there is no trailing space.
  CParamInfo withUnit(kReal, 0, 1, 0, "Gain", "dB");
  EXPECT_EQ(Take(ParamValueToTextWithUnit(withUnit, 0.5)), "0.50 dB");
  CParamInfo withoutUnit(kReal, 0, 1, 0, "Gain");
  EXPECT_EQ(Take(ParamValueToTextWithUnit(withoutUnit, 0.5)), "0.50");
}

// Formatting and parsing ignore the thread's locale (hosts set their own).
TEST(ParamValueToText, IgnoresTheLocale) {
  // Both locales write a decimal comma. Under them plain printf would give "1,50", and strtod
  // would stop at the point of "2.25" and return 2.
  locale_t comma = newlocale(LC_ALL_MASK, "de_DE.UTF-8", locale_t(0));
  if (!comma) comma = newlocale(LC_ALL_MASK, "fr_FR.UTF-8", locale_t(0));
  if (!comma) GTEST_SKIP() << "no locale with a decimal comma installed";
  // Switches the calling thread alone, so the converter is created and used under the comma locale
  // without affecting other threads.
  locale_t previous = uselocale(comma);
  CParamValueToText converter("%.2f", false, "{value}");
  char* text = nullptr;
  converter.ValueToText(1.5, &text);
  double value = 0;
  const bool parsed = converter.TextToValue("2.25", &value);
  // The old locale is restored before the new one is freed, since a locale in use must not be
  // freed, and before the checks, so a failure cannot leave the thread in the wrong locale.
  uselocale(previous);
  freelocale(comma);
  EXPECT_EQ(Take(text), "1.50");
  EXPECT_TRUE(parsed);
  EXPECT_EQ(value, 2.25);
}

}  // namespace
}  // namespace paramValueToTextTest

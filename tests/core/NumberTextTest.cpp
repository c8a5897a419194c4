/*
 * Checks that numbers become text and come back the same way whatever the locale. The parsers
 * return how many characters they used, leading spaces and sign included, and zero means that
 * nothing could be read. Results are written into a reused String, so each call must replace the
 * text before it. The last test repeats a few calls under a decimal-comma locale.
 */
#include "core/NumberText.h"

#include <gtest/gtest.h>

#include <locale.h>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace {

using namespace Wexel::Core;
using String = TDynamicVector<char>;

TEST(NumberText, WritesStreamForms) {
  // Expected texts computed offline with python3 ("%.*g" % (digits, value)).
  const struct {
    double value;
    int digits;
    const char* text;
  } doubles[] = {
      {0.1, 20, "0.10000000000000000555"},
      {1.0, 20, "1"},
      {1.5, 20, "1.5"},
      {-2.25e-300, 20, "-2.2500000000000000149e-300"},
      {1e21, 20, "1e+21"},
      {double(0.1f), 11, "0.10000000149"},
      {1.5, 11, "1.5"},
      {123456789012.0, 11, "1.2345678901e+11"},
      {0.0, 20, "0"},
      {-0.0, 20, "-0"},
  };
  String s;
  for (const auto& c : doubles) {
    DoubleToString(c.value, s, c.digits);
    EXPECT_STREQ(s.CStr(), c.text) << c.value;
  }
  FloatToString(0.1f, s);
  EXPECT_STREQ(s.CStr(), "0.10000000149");
  // With the last argument true, the digit count means places after the point instead of
  // significant digits.
  DoubleToString(2.5, s, 3, true);
  EXPECT_STREQ(s.CStr(), "2.500");
  DoubleToString(1e300, s, 20, true);
  // 1e300 has 301 digits before the point; the point and 20 places add 21.
  EXPECT_EQ(s.Length(), 301 + 21);
  DoubleToString(std::numeric_limits<double>::infinity(), s);
  EXPECT_STREQ(s.CStr(), "inf");

  // Written as a difference because 2147483648 does not fit an int. For the same reason, a writer
  // that simply negated this value as an int would overflow.
  IntToString(-2147483647 - 1, s);
  EXPECT_STREQ(s.CStr(), "-2147483648");
  IntToString(0, s);
  EXPECT_STREQ(s.CStr(), "0");
  IntToString(std::uint32_t(4000000000u), s);
  EXPECT_STREQ(s.CStr(), "4000000000");
  IntToString(std::numeric_limits<std::uint64_t>::max(), s);
  EXPECT_STREQ(s.CStr(), "18446744073709551615");
  IntToString(std::numeric_limits<std::int64_t>::min(), s);
  EXPECT_STREQ(s.CStr(), "-9223372036854775808");

  // The key words of list elements.
  EXPECT_STREQ(IntToString(std::int32_t{12}).CStr(), "12");
  EXPECT_STREQ(IntToString(std::int32_t{-2147483647 - 1}).CStr(), "-2147483648");
}

TEST(NumberText, ReadsLikeTheCLibraryInTheCLocale) {
  const struct {
    const char* text;
    int used;
    double value;
  } reals[] = {
      {"1.5", 3, 1.5},
      {"  -2.5e3xyz", 8, -2500},
      {"+4", 2, 4},
      {".5", 2, 0.5},
      {"0x10", 4, 16},
      {"1e400", 5, HUGE_VAL},
      {"-1e400", 6, -HUGE_VAL},
      {"1e-400", 6, 0},
      // Beyond the long double range too: infinity or zero, never a wrong zero.
      {"1e4933", 6, HUGE_VAL},
      {"1e99999", 7, HUGE_VAL},
      {"-1e99999", 8, -HUGE_VAL},
      {"1e-99999", 8, 0},
      {"0x1p99999", 9, HUGE_VAL},
      {"inf", 3, HUGE_VAL},
      {"3,14", 1, 3},
      {"abc", 0, 0},
      {"", 0, 0},
      {"-", 0, 0},
      {"5.", 2, 5},
      {"--1", 0, 0},
      {"+-1", 0, 0},
      {"- 1", 0, 0},
  };
  for (const auto& c : reals) {
    // No row expects -7, so finding it afterwards shows that a failed parse left the value alone.
    double value = -7;
    EXPECT_EQ(ParseDouble(c.text, value), c.used) << c.text;
    if (c.used) {
      EXPECT_EQ(value, c.value) << c.text;
    } else {
      EXPECT_EQ(value, -7) << "untouched";
    }
  }
  double d = -7;
  EXPECT_EQ(ParseDouble(nullptr, d), 0);
  // The smallest positive double must survive and not turn into zero; 23 is the length of the
  // whole text.
  EXPECT_EQ(ParseDouble("4.9406564584124654e-324", d), 23);
  EXPECT_EQ(d, std::numeric_limits<double>::denorm_min());
  float f = 0;
  EXPECT_EQ(ParseFloat("0.10000000149", f), 13);
  EXPECT_EQ(f, 0.1f);
  // 1e39 fits a double but exceeds the largest float, about 3.4e38, so it becomes infinity, and
  // 1e-50 becomes zero. Neither counts as a failure: the full length is still returned.
  EXPECT_EQ(ParseFloat("1e39", f), 4);
  EXPECT_TRUE(std::isinf(f));
  EXPECT_EQ(ParseFloat("-1e5000", f), 7);
  EXPECT_EQ(f, -HUGE_VALF);
  EXPECT_EQ(ParseFloat("1e-50", f), 5);
  EXPECT_EQ(f, 0.0f);

  // Base 0 takes the base from the prefix, so 0x1F is 31 and 017 is octal, 15. Values out of range
  // stop at the int limits but use up all their digits. In "0x" no hex digit follows, so only the
  // 0 is read and one character used. Base 1 is refused.
  const struct {
    const char* text;
    int base;
    int used;
    int value;
  } ints[] = {
      {"42", 10, 2, 42},
      {" -17abc", 10, 4, -17},
      {"ff", 16, 2, 255},
      {"0x1F", 16, 4, 31},
      {"0x1F", 0, 4, 31},
      {"017", 0, 3, 15},
      {"9", 0, 1, 9},
      {"99999999999", 10, 11, 2147483647},
      {"-99999999999", 10, 12, -2147483647 - 1},
      {"-2147483648", 10, 11, -2147483647 - 1},
      {"0x", 16, 1, 0},
      {"x1", 10, 0, 0},
      {"--1", 10, 0, 0},
      {"+-1", 10, 0, 0},
      {"12", 1, 0, 0},
  };
  for (const auto& c : ints) {
    int value = -7;
    EXPECT_EQ(ParseInt(c.text, value, c.base), c.used) << c.text;
    if (c.used) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
  std::int64_t big = 0;
  EXPECT_EQ(ParseInt64("-9223372036854775808", big), 20);
  EXPECT_EQ(big, std::numeric_limits<std::int64_t>::min());
}

TEST(NumberText, RoundTripsExactly) {
  // -1e-310 here and 1e-40f below are smaller than the normal range of their types, so denormals
  // are covered too.
  const double values[] = {0.1, 1.0 / 3.0, 6.02214076e23, -1e-310, 22050.0, 0.03125, 2243.84};
  String s;
  for (double v : values) {
    DoubleToString(v, s);  // 20 significant digits always read back to the same double
    double back = 0;
    EXPECT_EQ(ParseDouble(s.CStr(), back), s.Length());
    EXPECT_EQ(back, v) << s.CStr();
  }
  const float floats[] = {0.1f, 1.0f / 3.0f, 3.4e38f, 1e-40f};
  for (float v : floats) {
    // Nine significant digits are enough to identify a float, so eleven lose nothing.
    FloatToString(v, s);  // 11 digits of the widened float: read back as float
    float back = 0;
    EXPECT_GT(ParseFloat(s.CStr(), back), 0);
    EXPECT_EQ(back, v) << s.CStr();
  }
}

// A host may switch the thread or process to a locale with a decimal comma; the texts
// must not change. Skipped where no such locale is installed.
TEST(NumberText, IndependentOfTheLocale) {
  locale_t comma = locale_t(0);
  // Locale names differ between systems, so several spellings are tried and the first one
  // installed is used.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE", "fr_FR"})
    if ((comma = newlocale(LC_ALL_MASK, name, locale_t(0)))) break;
  if (!comma) GTEST_SKIP() << "no comma-decimal locale installed";
  const locale_t previous = uselocale(comma);
  char probe[16];
  // Proves that the C library really writes a comma now; otherwise the checks below could pass
  // without testing anything.
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  EXPECT_STREQ(probe, "1,5") << "the locale is active";

  String s;
  DoubleToString(1.5, s);
  EXPECT_STREQ(s.CStr(), "1.5");
  double d = 0;
  // A parser that followed this locale would stop at the point, using one character and giving 2.
  EXPECT_EQ(ParseDouble("2.75", d), 4);
  EXPECT_EQ(d, 2.75);
  s.Format("%.2f", 0.5);
  EXPECT_STREQ(s.CStr(), "0.50");
  EXPECT_TRUE(String("0.25").ToDouble(d));
  EXPECT_EQ(d, 0.25);

  // The earlier locale has to be back in place before the other is freed, because a locale still
  // in use by a thread must not be freed.
  uselocale(previous);
  freelocale(comma);
}

}  // namespace

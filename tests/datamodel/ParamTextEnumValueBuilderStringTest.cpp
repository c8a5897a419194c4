// The enumeration list string of a parameter.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "TestSupport.h"
#include "datamodel/ParamTextEnumValueBuilderString.h"

using namespace Wexel;
using namespace Wexel::DataModel;
using DataModelTest::Take;
using Objects::CParamInfo;
using Objects::CParamTextEnumValueBuilderString;

namespace {
// Asks the info for its current converter on each call, so the result shows what the list has
// installed there and not what the list itself holds.
std::string TextOf(const CParamInfo& info, double v) {
  char* text = nullptr;
  info.GetValueToText()->ValueToText(v, &text);
  return Take(text);
}
}  // namespace

// The first item's number is the minimum rounded to the nearest integer, halves away from zero,
// and the maximum becomes that number plus the item count less one. With a minimum of -1.5 the
// items a, b, c stand for -2, -1 and 0, so the maximum is 0; with 2.5 the items x and y stand for
// 3 and 4. The initial maximum of 100 is overwritten in each case.
TEST(ParamTextEnumValueBuilderString, ListsTable) {
  struct Case {
    double min;
    const char* list;
    double value;
    const char* shown;
    double max;
  } cases[] = {
      {0, "disabled;enabled", 0, "disabled", 1},
      {0, "disabled;enabled", 1, "enabled", 1},
      {-1.5, "a;b;c", -2, "a", 0},
      {-1.5, "a;b;c", 0, "c", 0},
      {2.5, "x;y", 3, "x", 4},
      {0, "only", 0, "only", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    CParamInfo info(kInteger, c.min, 100, 0, "P");
    CParamTextEnumValueBuilderString list(&info, nullptr);
    list.SetValue(c.list);
    EXPECT_EQ(TextOf(info, c.value), c.shown);
    EXPECT_DOUBLE_EQ(info.GetMax(), c.max);
    EXPECT_STREQ(list.GetInfo().GetName(), "Enum Values");
  }
}

TEST(ParamTextEnumValueBuilderString, MinimumChangeRebasesWithoutTouchingTheMaximum) {
  CParamInfo info(kInteger, 0, 100, 0, "P");
  CParamTextEnumValueBuilderString list(&info, nullptr);
  list.SetValue("disabled;enabled");
  // The items now stand for 1 and 2, but the maximum keeps the 0 + 2 - 1 = 1 computed when the
  // list was set, so "enabled" lies above it.
  info.SetMin(1);
  EXPECT_EQ(TextOf(info, 1), "disabled");
  EXPECT_EQ(TextOf(info, 2), "enabled");
  EXPECT_DOUBLE_EQ(info.GetMax(), 1);
}

TEST(ParamTextEnumValueBuilderString, EmptyListFallsBackToNumbers) {
  CParamInfo withFallbackInfo(kInteger, 0, 100, 0, "P");
  auto* fallback = new Objects::CParamValueToText("%.1f", false, "{value}");
  CParamTextEnumValueBuilderString withFallback(&withFallbackInfo, fallback);
  // The fallback is installed by the constructor, before a list has been set.
  EXPECT_EQ(withFallbackInfo.GetValueToText(), fallback);
  withFallback.SetValue("a;b");
  EXPECT_EQ(TextOf(withFallbackInfo, 1), "b");
  // An empty list brings the fallback back, so 1 prints through "%.1f" instead of as "b".
  withFallback.SetValue("");
  EXPECT_EQ(TextOf(withFallbackInfo, 1), "1.0");

  // Without a fallback the empty enumeration stays installed. The maximum goes from 3 + 2 - 1 = 4
  // to 3, the minimum itself, and not to 3 + 0 - 1 = 2, which would put it below the minimum.
  CParamInfo noFallbackInfo(kInteger, 3, 100, 0, "P");
  CParamTextEnumValueBuilderString noFallback(&noFallbackInfo, nullptr);
  noFallback.SetValue("a;b");
  noFallback.SetValue("");
  EXPECT_EQ(noFallbackInfo.GetValueToText(), &noFallback.GetEnumeration());
  EXPECT_DOUBLE_EQ(noFallbackInfo.GetMax(), 3);
}

TEST(ParamTextEnumValueBuilderString, OutOfBoundsAndDisconnect) {
  CParamInfo info(kInteger, 0, 100, 0, "P");
  {
    CParamTextEnumValueBuilderString list(&info, nullptr);
    list.SetValue("a;b");
    list.SetOutOfBoundsValue("none");
    EXPECT_EQ(TextOf(info, 7), "none");
    // After this call a new list reaches neither the texts nor the maximum: three items would have
    // moved the maximum to 2.
    list.Disconnect();
    list.SetValue("x;y;z");
    EXPECT_DOUBLE_EQ(info.GetMax(), 1);  // no longer followed
    EXPECT_EQ(TextOf(info, 0), "a");
  }
  // The parameter outlives the list and still shows its texts.
  EXPECT_EQ(TextOf(info, 1), "b");
  // The list is destroyed by now, so the converter found here must not depend on the list's
  // lifetime.
  EXPECT_NE(info.GetValueToText(), nullptr);
}

// Item values are ints: a list whose values an int cannot hold leaves the parameter
// with its texts and maximum; the largest list that fits is taken.
TEST(ParamTextEnumValueBuilderString, RangesAnIntCannotHoldAreRefused) {
  // A double holds this integer exactly, so the sums around the limit are exact. The fourth
  // refused minimum fits an int by itself, but three items starting there would need kIntMax + 1
  // for the last one.
  constexpr double kIntMax = 2147483647.0;
  const double refused[] = {3e9, -3e9, kIntMax + 1.0, kIntMax - 1.0, std::nan("")};
  for (double min : refused) {
    SCOPED_TRACE(min);
    CParamInfo info(kInteger, min, 100, 0, "P");
    const Objects::IParamValueToText* before = info.GetValueToText();
    CParamTextEnumValueBuilderString list(&info, nullptr);
    list.SetValue("a;b;c");
    EXPECT_EQ(info.GetValueToText(), before);
    EXPECT_DOUBLE_EQ(info.GetMax(), 100);
  }
  // The largest start that fits: a, b and c take kIntMax - 2, kIntMax - 1 and kIntMax.
  CParamInfo info(kInteger, kIntMax - 2.0, kIntMax, 0, "P");
  CParamTextEnumValueBuilderString list(&info, nullptr);
  list.SetValue("a;b;c");
  EXPECT_DOUBLE_EQ(info.GetMax(), kIntMax);
  EXPECT_EQ(TextOf(info, kIntMax), "c");
  // A minimum moved out of range later keeps the items numbered as they were.
  info.SetMin(-1e10);
  EXPECT_EQ(TextOf(info, kIntMax - 2.0), "a");
}

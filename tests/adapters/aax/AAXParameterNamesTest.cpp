// The host's names of an AAX parameter: the prefix in the full and 16-character names only.
#include <gtest/gtest.h>

#include "adapters/aax/AAXParameterNames.h"

namespace {

using WexelExt::AAXPlugin::BuildAAXParameterNames;

// Passes a name and a prefix to BuildAAXParameterNames and checks the four lengths it returns: the
// prefix may appear in the full and 16-character names, while the shorter ones hold the bare name
// within their limit.
TEST(AAXParameterNames, PrefixOnlyInTheLongNames) {
  const auto output = BuildAAXParameterNames("Level", "OUT:");
  EXPECT_EQ(output.full, "OUT:Level");
  EXPECT_EQ(output.short16, "OUT:Level");
  EXPECT_EQ(output.short8, "Level");
  EXPECT_LE(output.short4.size(), 4u);
  // "OUT:" alone would use up all 4 characters.
  EXPECT_EQ(output.short4.find("OUT"), std::string::npos);
  const auto input = BuildAAXParameterNames("Carrier Frequency Offset", "");
  EXPECT_EQ(input.full, "Carrier Frequency Offset");
  EXPECT_LE(input.short16.size(), 16u);
  EXPECT_LE(input.short8.size(), 8u);
  EXPECT_LE(input.short4.size(), 4u);
  EXPECT_FALSE(input.short4.empty());
  // Null for either argument counts as empty text.
  const auto none = BuildAAXParameterNames(nullptr, nullptr);
  EXPECT_EQ(none.full, "");
  EXPECT_EQ(none.short4, "");
}

}  // namespace

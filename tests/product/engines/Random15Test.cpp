// The engines' 15-bit generator: the classic sequence, and a fill in four chains giving the
// values and the state of one call after another.
#include "product/engines/common/Random15.h"

#include <gtest/gtest.h>

#include <vector>

namespace Qor::Engines {
namespace {

TEST(Random15, SeedOneGivesTheClassicSequence) {
  Random15 random(1);
  for (int expected : {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358})
    EXPECT_EQ(random.Next(), expected);
}

TEST(Random15, FillGivesTheValuesAndStateOfSingleCalls) {
  for (int count : {0, 1, 3, 4, 5, 8, 17, 2048}) {
    Random15 one(12345), filled(12345);
    std::vector<float> values(static_cast<std::size_t>(count) + 1, -1.0f);
    filled.Fill(values.data(), count);
    for (int i = 0; i < count; ++i)
      ASSERT_EQ(values[static_cast<std::size_t>(i)], float(one.Next())) << count;
    EXPECT_EQ(values[static_cast<std::size_t>(count)], -1.0f) << count;
    EXPECT_EQ(filled.Next(), one.Next()) << count;
  }
}

}  // namespace
}  // namespace Qor::Engines

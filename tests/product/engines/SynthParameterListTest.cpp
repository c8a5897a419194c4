// The synthesizer's parameter list makes the parameter record and its clamps: a record starts
// from the listed values, each value with a range is clamped to that range and no other
// (a float that is not a number takes the lowest), and each value without one passes as given.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <type_traits>

#include "product/engines/synth/SynthEngine.h"

using Qor::Synth::ClampedParameters;
using Qor::Synth::SynthParameters;

namespace {

// Whether two records differ only in the named field (compared bit for bit, so that a NaN
// counts as equal to itself).
template <class T>
bool SameExcept(const SynthParameters& a, const SynthParameters& b, T SynthParameters::*field) {
  SynthParameters x = a, y = b;
  x.*field = T{};
  y.*field = T{};
  return std::memcmp(&x, &y, sizeof x) == 0;
}

}  // namespace

TEST(SynthParameterList, RowsMakeTheRecordAndItsClamps) {
  static_assert(std::is_trivially_copyable_v<SynthParameters>);
  int rows = 0;
  int ranged = 0;
  const SynthParameters initial;
  const SynthParameters clampedInitial = ClampedParameters(initial);
  EXPECT_EQ(std::memcmp(&initial, &clampedInitial, sizeof initial), 0)
      << "the listed values are within their ranges";
#define QOR_CHECK_ROW(number, type, name, first, lowest, highest)                                 \
  {                                                                                               \
    EXPECT_EQ(number, ++rows) << #name;                                                           \
    SynthParameters v;                                                                            \
    EXPECT_EQ(v.name, first) << #name;                                                            \
    const type outside[] = {type(highest) + type(1000), type(lowest) - type(1000)};               \
    for (const type x : outside) {                                                                \
      v.name = x;                                                                                 \
      const SynthParameters c = ClampedParameters(v);                                             \
      EXPECT_TRUE(SameExcept(c, initial, &SynthParameters::name)) << #name << " touches another"; \
      if constexpr (lowest < highest)                                                             \
        EXPECT_EQ(c.name, x > type(highest) ? type(highest) : type(lowest)) << #name;             \
      else                                                                                        \
        EXPECT_EQ(c.name, x) << #name;                                                            \
    }                                                                                             \
    if constexpr (std::is_floating_point_v<type> && lowest < highest) {                           \
      v.name = std::nanf("");                                                                     \
      EXPECT_EQ(ClampedParameters(v).name, type(lowest)) << #name;                                \
    }                                                                                             \
    if constexpr (lowest < highest) ++ranged;                                                     \
  }
  QOR_SYNTH_PARAMETERS(QOR_CHECK_ROW)
#undef QOR_CHECK_ROW
  EXPECT_EQ(rows, 101);
  EXPECT_EQ(ranged, 94);
}

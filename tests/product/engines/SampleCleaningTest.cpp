#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "product/engines/common/SampleCleaning.h"

using Qor::Engines::CopyClean;

namespace {

std::uint32_t Bits(float x) {
  std::uint32_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

// Every kind of value at every lane position, over lengths around the vector widths.
std::vector<float> Mixed(int n) {
  const float inf = std::numeric_limits<float>::infinity();
  const float kinds[] = {0.5f,
                         -0.0f,
                         std::numeric_limits<float>::quiet_NaN(),
                         FLT_MAX,
                         -inf,
                         FLT_MIN / 4.0f,
                         inf,
                         -FLT_MAX,
                         -1e-3f,
                         -std::nanf("7")};
  std::vector<float> x(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) x[std::size_t(i)] = kinds[(i * 3 + n) % 10];
  return x;
}

}  // namespace

TEST(SampleCleaning, NonFiniteSamplesBecomePositiveZeroAndTheRestKeepTheirBits) {
  for (int n = 0; n <= 37; ++n) {
    const std::vector<float> in = Mixed(n);
    std::vector<float> out(std::size_t(n) + 1, 9.0f), inPlace = in;
    CopyClean(in.data(), out.data(), n);
    CopyClean(inPlace.data(), inPlace.data(), n);
    for (int i = 0; i < n; ++i) {
      const float x = in[std::size_t(i)];
      const std::uint32_t want = std::isfinite(x) ? Bits(x) : 0u;
      EXPECT_EQ(Bits(out[std::size_t(i)]), want) << "n=" << n << " i=" << i;
      EXPECT_EQ(Bits(inPlace[std::size_t(i)]), want) << "in place, n=" << n << " i=" << i;
    }
    EXPECT_EQ(out[std::size_t(n)], 9.0f) << "wrote past n=" << n;
  }
}

TEST(SampleCleaning, AMissingInputReadsAsSilence) {
  std::vector<float> out(13, 4.0f);
  CopyClean(nullptr, out.data(), 12);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(Bits(out[std::size_t(i)]), 0u);
  EXPECT_EQ(out[12], 4.0f);
}

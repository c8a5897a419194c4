#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "product/dsp/simd/SimdLevel.h"
#include "product/engines/common/SampleCleaning.h"

using Qor::Engines::CopyClean;
using Qor::Engines::GuardOutput;
using Qor::Engines::HoldsOutside;
using Qor::Engines::PairPeaks;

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

// The output guard: NaN becomes +0, everything is held to the bound, and every sample
// inside the bound (zero of either sign, denormals, the bound itself) keeps its bits.
TEST(SampleCleaning, TheOutputGuardHoldsSamplesToTheBoundAndLeavesTheRestBitForBit) {
  // Denormals keep their bits only in a host's mode; an engine's process call earlier in this
  // thread leaves flush-to-zero set, as it does on an audio thread.
  const Qor::simd::CDenormalsKeptScope hostMode;
  const float inf = std::numeric_limits<float>::infinity();
  for (int n = 0; n <= 37; ++n) {
    std::vector<float> x = Mixed(n);
    for (int i = 0; i < n; i += 4) x[std::size_t(i)] = i % 8 ? 1000.0f : -999.99f;
    std::vector<float> guarded = x;
    guarded.push_back(9.0f);
    GuardOutput(guarded.data(), n, 1000.0f);
    for (int i = 0; i < n; ++i) {
      const float v = x[std::size_t(i)];
      const float want = std::isnan(v) ? 0.0f : v > 1000.0f ? 1000.0f : v < -1000.0f ? -1000.0f : v;
      EXPECT_EQ(Bits(guarded[std::size_t(i)]), Bits(want)) << "n=" << n << " i=" << i << " x=" << v;
    }
    EXPECT_EQ(guarded[std::size_t(n)], 9.0f) << "wrote past n=" << n;
  }
  float edges[] = {inf, -inf, 3e38f, -3.4e38f, 1000.0001f};
  GuardOutput(edges, 5, 1000.0f);
  EXPECT_EQ(edges[0], 1000.0f);
  EXPECT_EQ(edges[1], -1000.0f);
  EXPECT_EQ(edges[2], 1000.0f);
  EXPECT_EQ(edges[3], -1000.0f);
  EXPECT_EQ(edges[4], 1000.0f);
  GuardOutput(nullptr, 4, 1000.0f);
}

// One sample outside the bound, at every place of the vector lanes and of the tail, is found;
// samples at the bound, or within it, are not.
TEST(SampleCleaning, HoldsOutsideFindsOneSampleAnywhere) {
  constexpr float kLimit = 1.0e5f;
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    float value;
    bool outside;
  };
  const Case cases[] = {{nan, true},
                        {inf, true},
                        {-inf, true},
                        {std::nextafter(kLimit, inf), true},
                        {-std::nextafter(kLimit, inf), true},
                        {kLimit, false},
                        {-kLimit, false},
                        {1e-40f, false}};
  for (const Case& c : cases) {
    for (int n : {1, 8, 21}) {
      for (int at = 0; at < n; ++at) {
        std::vector<float> x(std::size_t(n), 0.5f);
        x[std::size_t(at)] = c.value;
        EXPECT_EQ(HoldsOutside(x.data(), n, kLimit), c.outside) << c.value << " at " << at << " of " << n;
      }
    }
  }
  const float one = 1.0f;
  EXPECT_FALSE(HoldsOutside(&one, 0, kLimit));
}

// A meter's peaks: every lane, NaN, infinities and zeros of either sign included, holds the
// bits std::max(|a|, |b|) gives, over lengths around the vector widths.
TEST(SampleCleaning, PairPeaksAreTheLargerMagnitudeBitForBit) {
  for (int n = 0; n <= 37; ++n) {
    const std::vector<float> a = Mixed(n), b = Mixed(n + 3);
    std::vector<float> peaks(std::size_t(n) + 1, 9.0f);
    PairPeaks(a.data(), b.data(), peaks.data(), n);
    for (int i = 0; i < n; ++i) {
      const float want = std::max(std::fabs(a[std::size_t(i)]), std::fabs(b[std::size_t(i)]));
      EXPECT_EQ(Bits(peaks[std::size_t(i)]), Bits(want)) << "n=" << n << " i=" << i;
    }
    EXPECT_EQ(peaks[std::size_t(n)], 9.0f) << "wrote past n=" << n;
  }
}

// The shared envelope-tracking measure on signals whose answer is known.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "testing/DspTestKit.h"
#include "testing/EnvelopeTracking.h"

namespace {

constexpr double kRate = 48000;

// Noise through a slowly moving resonance with a syllable-like level envelope.
std::vector<float> ShapedNoise(std::size_t n, std::uint32_t seed) {
  std::vector<float> x = TestKit::WhiteNoise(n, seed);
  double y1 = 0, y2 = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double f = 700 + 500 * std::sin(2 * M_PI * 0.7 * t);
    const double r = 0.995, w = 2 * M_PI * f / kRate;
    const double y = x[i] + 2 * r * std::cos(w) * y1 - r * r * y2;
    y2 = y1;
    y1 = y;
    const double level = 0.5 + 0.5 * std::sin(2 * M_PI * 2.5 * t);
    x[i] = static_cast<float>(0.02 * y * level);
  }
  return x;
}

TEST(EnvelopeTracking, KnownDistances) {
  const std::size_t n = static_cast<std::size_t>(3 * kRate);
  const std::vector<float> a = ShapedNoise(n, 1);
  // A signal against itself: 0 dB at lag 0; a level change does not matter.
  std::vector<float> louder = a;
  for (float& s : louder) s *= 3.0f;
  auto d = TestKit::SpectralShapeDistance(a.data(), n, louder.data(), n, kRate);
  EXPECT_NEAR(d.lsdDb, 0.0, 1e-4);  // only the fixed energy floor sees the level
  EXPECT_EQ(d.lagSeconds, 0.0);
  EXPECT_GT(d.frames, 100u);
  // A copy 50 ms late is found at that lag and matches.
  std::vector<float> late(n, 0.0f);
  std::copy(a.begin(), a.end() - 2400, late.begin() + 2400);
  d = TestKit::SpectralShapeDistance(a.data(), n, late.data(), n, kRate);
  EXPECT_NEAR(d.lagSeconds, 0.05, 1e-9);
  EXPECT_LT(d.lsdDb, 0.5);
  // Two white noises differ only by the estimation spread of 20 ms frames.
  const std::vector<float> w1 = TestKit::WhiteNoise(n, 5), w2 = TestKit::WhiteNoise(n, 6);
  d = TestKit::SpectralShapeDistance(w1.data(), n, w2.data(), n, kRate);
  EXPECT_GT(d.lsdDb, 3.5);
  EXPECT_LT(d.lsdDb, 6.0);
  // The score: output equal to the modulator recovers the whole carrier distance.
  const double score = TestKit::EnvelopeTrackingScore(a, w1, a, kRate);
  EXPECT_NEAR(score, TestKit::SpectralShapeDistance(a.data(), n, w1.data(), n, kRate).lsdDb, 1e-9);
  EXPECT_GT(score, 5.0);
}

}  // namespace

// Linear-prediction cross-synthesis: identity with itself, envelope transfer, silence, floor.
#include "product/engines/vocoder/LpcCrossSynthesis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "testing/AllocCounter.h"
#include "testing/DspTestKit.h"

namespace Qor::Engines {
// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace lpcCrossSynthesisTest {
namespace {

constexpr int kN = 1024;

LpcCrossScratch Prepared() {
  LpcCrossScratch s;
  EXPECT_TRUE(LpcCrossScratchPrepare(s, kN));
  return s;
}

// Noise through a two-formant all-pole filter (pole radii r1, r2), n samples.
std::vector<float> Vowel(std::uint32_t seed, double r1 = 0.95, double r2 = 0.9, int n = kN) {
  const auto w = TestKit::WhiteNoise(static_cast<std::size_t>(n), seed, 0.1);
  std::vector<float> x(static_cast<std::size_t>(n));
  double y1 = 0, y2 = 0, z1 = 0, z2 = 0;
  for (int i = 0; i < n; ++i) {
    const double y = w[i] + 2 * std::cos(2 * M_PI * 700 / 44100) * r1 * y1 - r1 * r1 * y2;
    const double z = y + 2 * std::cos(2 * M_PI * 2200 / 44100) * r2 * z1 - r2 * r2 * z2;
    y2 = y1;
    y1 = y;
    z2 = z1;
    z1 = z;
    x[i] = static_cast<float>(z);
  }
  return x;
}

double SnrDb(const std::vector<float>& got, const std::vector<float>& want) {
  double s = 0, e = 0;
  for (std::size_t i = 0; i < want.size(); ++i) {
    s += double(want[i]) * want[i];
    e += (double(got[i]) - want[i]) * (double(got[i]) - want[i]);
  }
  return 10 * std::log10(s / e);
}

// The frame in double precision throughout: the same dither draws, the DC blockers, the
// tapered autocorrelation by direct sums, Levinson-Durbin, both prediction errors and the
// carrier's error through the voice's all-pole filter, scaled by the level ratio.
std::vector<double> ReferenceCross(int order, std::vector<float> voice, std::vector<float> carrier,
                                   std::uint32_t seed) {
  const int n = int(voice.size());
  Random15 random(seed);
  std::vector<double> x[2] = {std::vector<double>(n), std::vector<double>(n)};
  for (int i = 0; i < n; ++i) {
    x[0][i] = voice[i] + 1e-7 * (2.0 * random.Next() / Random15::kMax - 1.0);
    x[1][i] = carrier[i] + 1e-7 * (2.0 * random.Next() / Random15::kMax - 1.0);
  }
  std::vector<double> coefficients[2], error[2];
  double level[2];
  for (int c = 0; c < 2; ++c) {
    double in = 0, out = 0;
    for (double& v : x[c]) {
      const double y = v - in + 0.999f * out;
      in = v;
      out = y;
      v = y;
    }
    std::vector<double> r(order + 1), a(order, 0.0), previous(order);
    for (int j = 0; j <= order; ++j) {
      for (int i = 0; i + j < n; ++i) r[j] += x[c][i] * x[c][i + j];
      r[j] *= double(n / 2 - j) / n;
    }
    double e = r[0];
    for (int i = 0; i < order; ++i) {
      double acc = r[i + 1];
      for (int j = 0; j < i; ++j) acc -= a[j] * r[i - j];
      const double k = acc / e;
      previous = a;
      for (int j = 0; j < i; ++j) a[j] = previous[j] - k * previous[i - 1 - j];
      a[i] = k;
      e *= 1.0 - k * k;
    }
    coefficients[c] = a;
    error[c].assign(n, 0.0);
    double energy = 0;
    for (int i = 0; i < n; ++i) {
      double sum = 0;
      for (int k = 1; k <= order && k <= i; ++k) sum += a[k - 1] * x[c][i - k];
      error[c][i] = x[c][i] - sum;
      energy += error[c][i] * error[c][i];
    }
    level[c] = std::sqrt(energy) / n;
  }
  std::vector<double> y = error[1];
  for (int i = 0; i < n; ++i)
    for (int k = 1; k <= order && k <= i; ++k) y[i] += coefficients[0][k - 1] * y[i - k];
  const double gain = level[0] * 0.25 / std::max(level[1], 0.00001);
  for (double& v : y) v *= gain;
  return y;
}

// Against the reference, on vowels, noise and a sawtooth at the engine's order: within 100 dB
// (104 to 110 dB with the lags summed directly; through the single-precision transform they
// were 97 to 105).
TEST(LpcCrossSynthesis, FrameMatchesADoublePrecisionReference) {
  const struct {
    std::vector<float> voice, carrier;
  } cases[] = {
      {Vowel(41), TestKit::Sawtooth(110, 44100, kN, 0.3)},
      {Vowel(42, 0.98, 0.97), TestKit::WhiteNoise(kN, 43, 0.3)},
      {TestKit::WhiteNoise(kN, 44, 0.2), Vowel(45)},
  };
  auto scratch = Prepared();
  for (const auto& c : cases) {
    auto voice = c.voice, carrier = c.carrier;
    Random15 random(77);
    ASSERT_TRUE(LpcCrossSynthesis(35, voice.data(), carrier.data(), kN, true, scratch, random));
    const auto expected = ReferenceCross(34, c.voice, c.carrier, 77);
    double error = 0, level = 0;
    for (int i = 0; i < kN; ++i) {
      error += (voice[i] - expected[i]) * (voice[i] - expected[i]);
      level += expected[i] * expected[i];
    }
    EXPECT_LT(TestKit::ToDb(std::sqrt(error / level)), -100.0);
  }
}

TEST(LpcCrossSynthesis, SignalWithItselfGivesAQuarterOfTheDcBlockedFrame) {
  // Voice and carrier differ only by the dither, but the two order-34 predictors are solved
  // in single precision, so their rounding differs by about cond(R) * 2^-24: the match is
  // near exact for a mildly coloured frame and looser for sharp resonances.
  struct Case {
    double r1, r2, minSnrDb;
  };
  for (const Case c : {Case{0.5, 0.5, 60.0}, Case{0.95, 0.9, 30.0}}) {
    auto scratch = Prepared();
    Random15 random(5);
    auto voice = Vowel(1, c.r1, c.r2);
    auto carrier = voice;
    auto expected = voice;
    DcBlock(expected.data(), kN, 0.999f);
    for (auto& v : expected) v *= 0.25f;
    ASSERT_TRUE(LpcCrossSynthesis(35, voice.data(), carrier.data(), kN, true, scratch, random));
    EXPECT_GT(SnrDb(voice, expected), c.minSnrDb) << "radii " << c.r1 << ", " << c.r2;
    EXPECT_NE(carrier, Vowel(1, c.r1, c.r2));  // the carrier was dithered and DC-blocked in place
  }
}

TEST(LpcCrossSynthesis, OutputTakesTheVoiceEnvelope) {
  // Hann frames every 256 samples, overlap-added with the window again, as the frame vocoder
  // runs it. The tapered autocorrelation smooths the envelope by a floor about 27 dB below the
  // mean level, so the voice's formants stay within that range here.
  constexpr int kFrames = 32;
  constexpr int kHop = 256;
  auto scratch = Prepared();
  Random15 random(6);
  const auto vowel = Vowel(2, 0.8, 0.7, kN * kFrames);
  const auto flat = TestKit::WhiteNoise(kN * kFrames, 3, 0.5);
  std::vector<float> out(vowel.size(), 0.0f), voice(kN), carrier(kN);
  for (std::size_t start = 0; start + kN <= vowel.size(); start += kHop) {
    for (int i = 0; i < kN; ++i) {
      const float h = static_cast<float>(0.5 - 0.5 * std::cos(2 * M_PI * i / kN));
      voice[i] = vowel[start + i] * h;
      carrier[i] = flat[start + i] * h;
    }
    LpcCrossSynthesis(35, voice.data(), carrier.data(), kN, true, scratch, random);
    for (int i = 0; i < kN; ++i)
      out[start + i] += voice[i] * static_cast<float>(0.5 - 0.5 * std::cos(2 * M_PI * i / kN));
  }
  // Compare shapes, not levels: bring the output to the voice's level away from the ends.
  const double gain = TestKit::Rms(vowel.data() + kN, vowel.size() - 2 * kN) /
                      TestKit::Rms(out.data() + kN, out.size() - 2 * kN);
  for (auto& v : out) v = static_cast<float>(v * gain);
  const std::size_t inner = out.size() - 2 * kN;
  const double before = TestKit::LogSpectralDistance(flat.data() + kN, vowel.data() + kN, inner, 44100);
  const double after = TestKit::LogSpectralDistance(out.data() + kN, vowel.data() + kN, inner, 44100);
  EXPECT_LT(after, 6.0) << before << " -> " << after;  // two realisations of the vowel: about 2.7
  EXPECT_GT(before, 10.0);
}

TEST(LpcCrossSynthesis, SilentFramesGiveADitherSizedResidue) {
  auto scratch = Prepared();
  Random15 random(7);
  std::vector<float> voice(kN, 0.0f), carrier(kN, 0.0f);
  LpcCrossSynthesis(35, voice.data(), carrier.data(), kN, true, scratch, random);
  float peak = 0;
  bool anyNonZero = false;
  for (float v : voice) {
    ASSERT_TRUE(std::isfinite(v));
    peak = std::max(peak, std::fabs(v));
    anyNonZero = anyNonZero || v != 0.0f;
  }
  EXPECT_TRUE(anyNonZero);
  EXPECT_LT(peak, 1e-5f);
}

TEST(LpcCrossSynthesis, ConstantCarrierIsHeldFiniteByTheFloor) {
  auto scratch = Prepared();
  Random15 random(8);
  auto voice = Vowel(4);
  std::vector<float> carrier(kN, 0.0f);
  LpcCrossSynthesis(35, voice.data(), carrier.data(), kN, true, scratch, random);
  for (float v : voice) ASSERT_TRUE(std::isfinite(v));
}

TEST(LpcCrossSynthesis, BadOrderSilencesAndFramesDoNotAllocate) {
  auto scratch = Prepared();
  Random15 random(9);
  auto voice = Vowel(5);
  auto carrier = Vowel(6);
  EXPECT_FALSE(LpcCrossSynthesis(98, voice.data(), carrier.data(), kN, true, scratch, random));
  for (float v : voice) ASSERT_EQ(v, 0.0f);
  voice = Vowel(5);
  TestKit::AllocationScope scope;
  EXPECT_TRUE(LpcCrossSynthesis(35, voice.data(), carrier.data(), kN, true, scratch, random));
  EXPECT_EQ(scope.Count(), 0u);
}

}  // namespace
}  // namespace lpcCrossSynthesisTest
}  // namespace Qor::Engines

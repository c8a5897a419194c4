#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <numbers>
#include <vector>

#include "DspTestUtil.h"
#include "product/dsp/EnvelopeFollower.h"
#include "product/dsp/FFCompressor.h"
#include "testing/AllocCounter.h"
#include "testing/DspTestKit.h"

using Qor::Core::Block;

namespace {

constexpr double kRate = 48000.0;

// Static curve of a soft-knee compressor, written out as the reference.
double ReferenceGainDb(double x, double r, double t, double w) {
  if (x >= t + w / 2) return (x - t) / r + t - x;
  if (x > t - w / 2) return (x - t + w / 2) * (x - t + w / 2) * (1 / r - 1) / (2 * w);
  return 0.0;
}

Qor::EnvelopeFollower Follower(std::size_t channels, float attackMs, float releaseMs,
                               std::size_t block = 512) {
  Qor::EnvelopeFollower f;
  f.Prepare({kRate, channels, block}, {});
  f.SetParameterValues({{attackMs}, {releaseMs}});
  return f;
}

}  // namespace

TEST(Absolute, AntiAliasedRectification) {
  Qor::Absolute rect;
  rect.Prepare({kRate, 1, 8}, {});
  Block b = {{0.0f, -0.8f, -0.8f, -0.8f, 0.4f}};
  rect.Process(&b);
  // Jump 0 -> -0.8 averages |v| over the segment: 0.4; then |x|; then the mean of |v| from
  // -0.8 to 0.4: (0.32 + 0.08) / 1.2 = 1/3.
  EXPECT_FLOAT_EQ(b[0][0], 0.0f);
  EXPECT_FLOAT_EQ(b[0][1], 0.4f);
  EXPECT_FLOAT_EQ(b[0][2], 0.8f);
  EXPECT_FLOAT_EQ(b[0][3], 0.8f);
  EXPECT_NEAR(b[0][4], 1.0f / 3.0f, 1e-6f);

  Qor::Absolute plain(0.0);
  plain.Prepare({kRate, 1, 8}, {});
  Block p = {{0.0f, -0.8f, 0.4f, NAN}};
  plain.Process(&p);
  EXPECT_EQ(p[0], (std::vector<float>{0.0f, 0.8f, 0.4f, 0.0f}));
}

TEST(Absolute, BlocksGiveTheBitsOfOneSampleAtATime) {
  // Longer blocks take four samples per step; one-sample blocks go one by one. Both must agree
  // bit for bit through non-finite input, signed zeros, repeats and near-equal neighbours.
  std::vector<float> x = TestKit::WhiteNoise(1003, 9);
  const float specials[] = {NAN,   INFINITY,       -INFINITY, 0.0f,   -0.0f,   0.0f,    1e-12f,  0.25f,
                            0.25f, 0.25f + 1e-11f, -0.25f,    1e-40f, -1e-40f, 3.0e38f, -3.0e38f};
  for (std::size_t i = 0; i < std::size(specials); ++i) x[100 + 3 * i] = x[101 + 3 * i] = specials[i];
  Qor::Absolute whole, single;
  whole.Prepare({kRate, 1, 1003}, {});
  single.Prepare({kRate, 1, 1}, {});
  for (std::size_t at = 0; at < x.size(); at += 59) {
    const std::size_t m = std::min<std::size_t>(59, x.size() - at);
    Block b{std::vector<float>(x.begin() + at, x.begin() + at + m)};
    whole.Process(&b);
    for (std::size_t i = 0; i < m; ++i) {
      Block s{{x[at + i]}};
      single.Process(&s);
      ASSERT_EQ(std::bit_cast<std::uint32_t>(s[0][0]), std::bit_cast<std::uint32_t>(b[0][i])) << at + i;
    }
  }
}

TEST(Dynamic1PoleSV, ModesShapeASineAsExpected) {
  const double fc = 1000.0;
  struct Case {
    float mode;
    double f;
    double gain;
  };
  // Bilinear one-pole with prewarping: low-pass and high-pass are 3 dB down at fc; the
  // all-pass keeps every magnitude; other modes pass the input.
  const Case cases[] = {
      {0, fc, std::sqrt(0.5)}, {1, fc, std::sqrt(0.5)}, {2, 300, 1.0}, {2, 9000, 1.0}, {0, 20, 1.0},
      {5, 3000, 1.0}};
  for (const Case& c : cases) {
    Qor::Dynamic1PoleSV f;
    f.Prepare({kRate, 1, 48000}, {});
    f.SetParameterValues({{static_cast<float>(fc)}, {c.mode}});
    Block b = {TestKit::Sine(c.f, kRate, 48000)};
    f.Process(&b);
    EXPECT_NEAR(TestKit::SineAmplitude(b[0].data() + 24000, 24000, kRate, c.f), c.gain, 2e-4)
        << c.mode << " " << c.f;
  }
  // High-pass: a constant decays to 0.
  Qor::Dynamic1PoleSV hp;
  hp.Prepare({kRate, 1, 4800}, {});
  hp.SetParameterValues({{100.0f}, {1.0f}});
  Block dc = QorTest::MakeBlock(1, 4800, 1.0f);
  hp.Process(&dc);
  EXPECT_NEAR(dc[0].back(), 0.0f, 1e-6f);
}

TEST(Dynamic1PoleSV, PerSampleCutoffEqualsBlockValue) {
  Qor::Dynamic1PoleSV a, b;
  a.Prepare({kRate, 2, 256}, {});
  b.Prepare({kRate, 2, 256}, {});
  a.SetParameterValues({{700.0f}, {0.0f}});
  b.SetParameterValues({std::vector<float>(256, 700.0f), std::vector<float>(256, 0.0f)});
  Block x = {TestKit::WhiteNoise(256, 1), TestKit::WhiteNoise(256, 2)};
  Block y = x;
  a.Process(&x);
  b.Process(&y);
  EXPECT_EQ(x, y);
  // The range limits: Max Frequency at or above Nyquist moves just below it.
  Qor::Dynamic1PoleSV c;
  c.Prepare({32000.0, 1, 16}, {});
  EXPECT_NEAR(c.GetSettings()[1], 0.999 * 16000.0, 1e-9);
  EXPECT_EQ(c.GetParameterDescriptors()[0].name, "Cutoff Frequency");
}

TEST(EnvelopeFollower, RisesWithTheOnePoleLawAndNeverOvershoots) {
  auto f = Follower(1, 10.0f, 500.0f);
  const std::size_t n = 4800;
  Block out = QorTest::RunBlocks(f, QorTest::MakeBlock(1, n, 1.0f), 512);
  // Input after the rectifier: 0.5 (the jump from silence), then 1. One-pole with
  // g = tan(pi 100 / rate): step s[n] = 1 - (1 - G) a^n, impulse h[0] = G, h[n] = G (1 + a) a^(n-1).
  const double g = std::tan(std::numbers::pi * 100.0 / kRate), G = g / (1 + g), a = (1 - g) / (1 + g);
  double worst = 0.0, peak = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double step = 1 - (1 - G) * std::pow(a, i);
    const double impulse = i == 0 ? G : G * (1 + a) * std::pow(a, i - 1.0);
    worst = std::max(worst, std::fabs(out[0][i] - (step - 0.5 * impulse)));
    peak = std::max(peak, static_cast<double>(out[0][i]));
  }
  EXPECT_LT(worst, 1e-6);
  EXPECT_LE(peak, 1.0);
  // 10 % to 90 % in ln(9) / (2 pi 100 Hz) = 3.50 ms = 167.8 samples.
  std::size_t t10 = 0, t90 = 0;
  while (out[0][t10] < 0.1f) ++t10;
  while (out[0][t90] < 0.9f) ++t90;
  EXPECT_NEAR(static_cast<double>(t90 - t10), 167.8, 2.0);
}

TEST(EnvelopeFollower, EachChannelUsesItsOwnAttackOrRelease) {
  auto stereo = Follower(2, 5.0f, 80.0f);
  auto left = Follower(1, 5.0f, 80.0f);
  auto right = Follower(1, 5.0f, 80.0f);
  // Left rises from silence while right falls from a settled level.
  Block sig = {std::vector<float>(9600, 0.0f), std::vector<float>(9600, 0.7f)};
  for (std::size_t i = 4800; i < 9600; ++i) {
    sig[0][i] = 0.7f;
    sig[1][i] = 0.0f;
  }
  Block both = QorTest::RunBlocks(stereo, sig, 300);
  Block l = QorTest::RunBlocks(left, {sig[0]}, 300);
  Block r = QorTest::RunBlocks(right, {sig[1]}, 300);
  EXPECT_EQ(both[0], l[0]);
  EXPECT_EQ(both[1], r[0]);
  // Release of 80 ms (cutoff 12.5 Hz): 36.6 ms to fall from 0.7 to 0.07.
  std::size_t fall = 4800;
  while (both[1][fall] > 0.07f) ++fall;
  EXPECT_NEAR(static_cast<double>(fall - 4800), std::log(10.0) / (2 * std::numbers::pi * 12.5) * kRate, 3.0);
  // Attack times below one period at Nyquist are allowed in the buffer but start the range.
  EXPECT_NEAR(stereo.GetParameterDescriptors()[0].minimum, 1000.0 / 24000.0, 1e-6);
}

TEST(EnvelopeFollower, ZeroTimesFollowAtOnceWithoutNonFiniteValues) {
  Qor::EnvelopeFollower f;
  f.Prepare({kRate, 1, 64}, {});  // parameter buffers hold zeros until the owner writes them
  Block b = {TestKit::Sine(1000, kRate, 64)};
  f.Process(&b);
  for (float v : b[0]) EXPECT_TRUE(std::isfinite(v));
}

TEST(FFCompressorComputer, GainLaw) {
  const struct {
    float x, expected;
  } cases[] = {{-10.0f, -7.5f},  {-20.0f, -0.5625f}, {-30.0f, 0.0f},
               {-17.0f, -2.25f}, {-23.0f, 0.0f},     {0.0f, -15.0f}};
  for (const auto& c : cases) {
    EXPECT_NEAR(Qor::FFCompressorComputer::GainDb(c.x, 4.0f, -20.0f, 6.0f), c.expected, 1e-5f) << c.x;
    EXPECT_NEAR(c.expected, ReferenceGainDb(c.x, 4, -20, 6), 1e-6) << c.x;
  }
  // No knee: the knee branch is never entered.
  EXPECT_EQ(Qor::FFCompressorComputer::GainDb(-20.0f, 4.0f, -20.0f, 0.0f), 0.0f);
}

TEST(FFCompressorComputer, InputZeroAloneLeavesTheSignal) {
  Qor::FFCompressorComputer c;
  c.Prepare({kRate, 1, 4}, {});
  EXPECT_EQ(c.GetNumInputs(), 2u);
  c.SetParameterValues({{4.0f}, {-40.0f}, {0.0f}});
  Block b = {{0.5f, -0.5f, 0.25f, 1.0f}};
  const Block copy = b;
  c.SetInputIndex(0);
  EXPECT_EQ(c.Process(&b), &b);
  EXPECT_EQ(b, copy);
  Block env = {{0.0f, 1.0f, 0.01f, 0.1f}};  // 0 (no level), 0 dB, -40 dB, -20 dB
  c.SetInputIndex(1);
  const Block* out = c.Process(&env);
  EXPECT_EQ((*out)[0][0], 0.5f);
  EXPECT_NEAR((*out)[0][1], -0.5f * std::pow(10.0f, -30.0f / 20.0f), 1e-6f);
  EXPECT_NEAR((*out)[0][2], 0.25f, 1e-6f);
  EXPECT_NEAR((*out)[0][3], 1.0f * std::pow(10.0f, -15.0f / 20.0f), 1e-6f);
}

// Levels packed around the knee's lower edge, where the computer skips the logarithm below a
// margin: every sample gets the gain the law gives for its level, bit for bit.
TEST(FFCompressorComputer, LevelsAroundTheKneeEdgeTakeTheLawsGain) {
  for (const float knee : {6.0f, 0.0f}) {
    Qor::FFCompressorComputer c;
    c.Prepare({kRate, 1, 2001}, {});
    c.SetParameterValues({{4.0f}, {-20.0f}, {knee}});
    const double edge = -20.0 - knee / 2.0;
    Block signal = {std::vector<float>(2001, 0.5f)};
    Block env = {std::vector<float>(2001)};
    for (int i = 0; i < 2001; ++i)
      env[0][i] = static_cast<float>(std::pow(10.0, (edge + (i - 1000) * 2e-5) / 20.0));
    c.SetInputIndex(0);
    c.Process(&signal);
    c.SetInputIndex(1);
    const Block* out = c.Process(&env);
    for (int i = 0; i < 2001; ++i) {
      const float g = Qor::FFCompressorComputer::GainDb(20.0f * std::log10(env[0][i]), 4.0f, -20.0f, knee);
      const float expected = g != 0.0f ? 0.5f * std::pow(10.0f, g / 20.0f) : 0.5f;
      ASSERT_EQ((*out)[0][i], expected) << "knee " << knee << " level " << i;
    }
  }
}

TEST(FFCompressor, StaticCurveMeasuredWithADcSweep) {
  Qor::FFCompressor comp;
  comp.Prepare({kRate, 1, 480}, {});
  ASSERT_EQ(comp.GetParameterDescriptors().size(), 5u);
  EXPECT_EQ(comp.GetParameterDescriptors()[0].name, "Attack Time");
  EXPECT_EQ(comp.GetParameterDescriptors()[4].name, "Soft Knee");
  EXPECT_EQ(comp.Graph().GetSchedule(), (std::vector<std::uint64_t>{3, 0, 3, 1, 2, 0}));
  comp.SetParameterValues({{5.0f}, {50.0f}, {4.0f}, {-20.0f}, {6.0f}});
  for (double level = -40.0; level <= 0.0; level += 2.0) {
    const float in = static_cast<float>(std::pow(10.0, level / 20.0));
    float out = 0.0f;
    for (int i = 0; i < 100; ++i) {  // one second of DC: both followers settle
      Block b = QorTest::MakeBlock(1, 480, in);
      out = (*comp.Process(&b))[0][479];
    }
    EXPECT_NEAR(20.0 * std::log10(out / in), ReferenceGainDb(level, 4, -20, 6), 0.02) << level;
  }
}

TEST(FFCompressor, PrepareAgainKeepsTheSettingsAndProcessAllocatesNothing) {
  Qor::FFCompressor comp;
  comp.Prepare({kRate, 2, 256}, {});
  comp.SetParameterValues({{1.0f}, {10.0f}, {8.0f}, {-30.0f}, {0.0f}});
  comp.Prepare({kRate, 2, 256}, {});  // a new inner graph starts from the values already set
  Block b = QorTest::MakeBlock(2, 256, 1.0f);
  for (int i = 0; i < 40; ++i) {
    for (auto& c : b) std::fill(c.begin(), c.end(), 1.0f);
    const Block* out = comp.Process(&b);
    if (i == 39) {
      EXPECT_NEAR(20.0 * std::log10((*out)[1][255]), ReferenceGainDb(0, 8, -30, 0), 0.02);
    }
  }
  TestKit::AllocationScope scope;
  for (int i = 0; i < 10; ++i) comp.Process(&b);
  EXPECT_EQ(scope.Count(), 0u);
}

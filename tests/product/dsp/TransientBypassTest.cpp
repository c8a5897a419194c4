#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "DspTestUtil.h"
#include "product/dsp/HFTransientBypass.h"
#include "product/dsp/NoiseOscillator.h"
#include "testing/AllocCounter.h"
#include "testing/DspTestKit.h"

using Qor::Core::Block;

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace transientBypassTest {

namespace {

constexpr double kRate = 48000.0;

Qor::HFTransientBypass MakeBypass(std::size_t channels, float amount) {
  Qor::HFTransientBypass b;
  b.Prepare({kRate, channels, 480}, {});
  b.SetParameterValues({{amount}});
  return b;
}

}  // namespace

TEST(NoiseOscillator, MatchesTheStandardMersenneTwisterSeededWithZero) {
  Qor::NoiseOscillator osc;
  osc.Prepare({kRate, 2, 64}, {});
  Block b = QorTest::MakeBlock(2, 64);
  osc.Process(&b);
  osc.Process(&b);  // the sequence goes on across blocks

  std::mt19937 reference(0);
  EXPECT_EQ(std::mt19937(0)(), 2357136044u);  // the engine's first output for seed 0
  std::vector<float> expected;
  for (int block = 0; block < 2; ++block) {
    for (int ch = 0; ch < 2; ++ch) {
      for (int i = 0; i < 64; ++i) {
        const double a = reference();
        const double bb = reference();
        expected.push_back(
            static_cast<float>(-1.0 + 2.0 * ((a + bb * 4294967296.0) / 18446744073709551616.0)));
      }
    }
  }
  // Second block: channel 0 then channel 1.
  EXPECT_EQ(b[0], std::vector<float>(expected.begin() + 128, expected.begin() + 192));
  EXPECT_EQ(b[1], std::vector<float>(expected.begin() + 192, expected.end()));
  for (const auto& c : b)
    for (float v : c) {
      EXPECT_GE(v, -1.0f);
      EXPECT_LE(v, 1.0f);
    }
}

TEST(NoiseOscillator, EngineGivesTheStandardSequenceAcrossRegenerations) {
  for (std::uint32_t seed : {0u, 5489u, 4294967295u, 123456789u}) {
    Qor::NoiseOscillator::Engine engine(seed);
    std::mt19937 reference(seed);
    for (int i = 0; i < 5000; ++i) ASSERT_EQ(engine(), reference()) << seed << " at " << i;
    engine.Seed(seed + 1);
    reference.seed(seed + 1);
    for (int i = 0; i < 1300; ++i) ASSERT_EQ(engine(), reference()) << seed + 1 << " at " << i;
  }
}

TEST(NoiseOscillator, RestartsAtEveryPrepare) {
  Qor::NoiseOscillator osc;
  osc.Prepare({kRate, 1, 32}, {});
  Block first = QorTest::MakeBlock(1, 32);
  osc.Process(&first);
  osc.Process(&first);
  osc.Prepare({kRate, 1, 32}, {});
  Block again = QorTest::MakeBlock(1, 32);
  osc.Process(&again);
  osc.Process(&again);
  EXPECT_EQ(first, again);
}

TEST(HFTransientBypass, BurstAfterSilenceOpensTheGateThenASteadyToneDiesAway) {
  auto bypass = MakeBypass(1, 0.0f);
  EXPECT_EQ(bypass.GetParameterDescriptors()[0].name, "Noise Synth Amount");
  EXPECT_EQ(bypass.GetParameterDescriptors()[0].unit, "%");
  const std::size_t n = 48000 * 2;
  Block in = {std::vector<float>(n, 0.0f)};
  const std::vector<float> tone = TestKit::Sine(12000, kRate, n / 2, 0.5);
  std::copy(tone.begin(), tone.end(), in[0].begin() + n / 2);
  const Block out = QorTest::RunBlocks(bypass, in, 480);
  const double onset = TestKit::Rms(out[0].data() + n / 2, 4800);
  const double late = TestKit::Rms(out[0].data() + n - 4800, 4800);
  EXPECT_EQ(TestKit::Rms(out[0].data(), n / 2), 0.0);
  EXPECT_GT(onset, 0.05);         // the rise of the envelope opens the gate (gain up to 512)
  EXPECT_LT(late, onset * 1e-2);  // a steady tone stops rising: the 2 Hz high-pass removes it
}

TEST(HFTransientBypass, ContentBelowTheCutoffIsAlmostSilenced) {
  // The same smooth-edged bursts (a hard edge is itself a high-frequency click) at low and at
  // high frequencies.
  const std::size_t n = 24000;
  auto bursts = [n](double f) {
    std::vector<float> x = TestKit::Sine(f, kRate, n, 0.5);
    for (std::size_t i = 0; i < n; ++i) {
      const double phase = static_cast<double>(i % 9600) / 480.0;  // 0..20 in units of 10 ms
      double gain = phase < 10.0 ? 0.0 : 1.0;
      if (phase >= 10.0 && phase < 11.0) gain = 0.5 - 0.5 * std::cos(M_PI * (phase - 10.0));
      if (phase >= 19.0) gain = 0.5 + 0.5 * std::cos(M_PI * (phase - 19.0));
      x[i] = static_cast<float>(x[i] * gain);
    }
    return x;
  };
  auto low = MakeBypass(2, 0.0f);
  auto high = MakeBypass(1, 0.0f);
  const Block lowIn = {bursts(500), bursts(1000)};
  const Block lowOut = QorTest::RunBlocks(low, lowIn, 480);
  const Block highOut = QorTest::RunBlocks(high, {bursts(12000)}, 480);
  const double highDb = TestKit::ToDb(TestKit::Rms(highOut[0].data(), n));
  for (std::size_t c = 0; c < 2; ++c) {
    const double lowDb = TestKit::ToDb(TestKit::Rms(lowOut[c].data(), n));
    EXPECT_LT(lowDb, TestKit::ToDb(TestKit::Rms(lowIn[c].data(), n)) - 30.0) << c;
    EXPECT_LT(lowDb, highDb - 30.0) << c;
  }
}

TEST(HFTransientBypass, NoiseAmountCrossfadesTowardsHighPassedNoise) {
  const std::size_t n = 24000;
  Block in = {std::vector<float>(n, 0.0f)};
  const std::vector<float> burst = TestKit::Sine(13000, kRate, 4800, 0.5);
  std::copy(burst.begin(), burst.end(), in[0].begin() + 9600);

  auto dry = MakeBypass(1, 0.0f);
  auto noisy = MakeBypass(1, 100.0f);
  const Block a = QorTest::RunBlocks(dry, in, 480);
  const Block b = QorTest::RunBlocks(noisy, in, 480);
  // Same gate, different material: with 100 % the output follows the noise, not the tone.
  const double toneDry = TestKit::SineAmplitude(a[0].data() + 9600, 2400, kRate, 13000);
  const double toneNoisy = TestKit::SineAmplitude(b[0].data() + 9600, 2400, kRate, 13000);
  EXPECT_GT(toneDry, 0.02);
  EXPECT_LT(toneNoisy, toneDry * 0.1);
  EXPECT_GT(TestKit::Rms(b[0].data() + 9600, 2400), 0.0);
  // Before the burst the gate is shut whatever the amount.
  EXPECT_EQ(TestKit::Rms(b[0].data(), 9600), 0.0);

  // Every Prepare restarts the noise: the same input gives the same output.
  noisy.Prepare({kRate, 1, 480}, {});
  noisy.SetParameterValues({{100.0f}});
  EXPECT_EQ(QorTest::RunBlocks(noisy, in, 480), b);
}

TEST(HFTransientBypass, ProcessDoesNotAllocate) {
  auto bypass = MakeBypass(2, 50.0f);
  Block b = {TestKit::Sine(10000, kRate, 480), TestKit::WhiteNoise(480, 4)};
  bypass.Process(&b);
  TestKit::AllocationScope scope;
  for (int i = 0; i < 10; ++i) bypass.Process(&b);
  EXPECT_EQ(scope.Count(), 0u);
}
}  // namespace transientBypassTest

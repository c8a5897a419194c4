#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "AllocCounter.h"
#include "DspTestKit.h"
#include "product/engines/SynthAnalysis.h"

using namespace Qor::Synth;

namespace {
constexpr double kRate = 44100.0;
}

TEST(SynthInputAnalyser, SilenceAndSteadyTones) {
  InputAnalyser silent(64);
  std::vector<float> zero(1000, 0.0f), zc(1000), env(1000);
  silent.Process(1000, zero.data(), zc.data(), env.data());
  for (int i = 0; i < 1000; ++i) {
    EXPECT_EQ(zc[std::size_t(i)], 0.0f);
    EXPECT_EQ(env[std::size_t(i)], 0.0f);
  }

  // A 2756.25 Hz sine has a period of 16 samples: 8 sign changes per 64-sample frame, plus the
  // first sample, which always counts. zc ~ 2z/a, env ~ 4 * mean |x| = 8/pi * amplitude.
  InputAnalyser a(64);
  EXPECT_EQ(a.Hop(), 21);
  const auto tone = TestKit::Sine(2756.25, kRate, 4000, 0.5, 0.3);
  std::vector<float> z(4000), e(4000);
  a.Process(4000, tone.data(), z.data(), e.data());
  double zMean = 0, eMean = 0;
  for (int i = 2000; i < 4000; ++i) {
    zMean += z[std::size_t(i)];
    eMean += e[std::size_t(i)];
  }
  zMean /= 2000;
  eMean /= 2000;
  EXPECT_NEAR(zMean, 2.0 * 9 / 64, 0.03);
  EXPECT_NEAR(eMean, 4.0 * 0.5 * 2 / 3.141592653589793, 0.05);

  // The tracks lag the input by a - a/3 samples and change once per hop.
  InputAnalyser step(64);
  std::vector<float> in(200, 0.0f), zs(200), es(200);
  for (std::size_t i = 0; i < 200; ++i) in[i] = 1.0f;
  step.Process(200, in.data(), zs.data(), es.data());
  int firstNonZero = -1;
  for (int i = 0; i < 200 && firstNonZero < 0; ++i)
    if (es[std::size_t(i)] != 0.0f) firstNonZero = i;
  EXPECT_EQ(firstNonZero, 21 + 1);  // the first hop completes after 21 samples; its first value is window 0
}

TEST(SynthInputAnalyser, NonFiniteInputDoesNotStick) {
  InputAnalyser a(64);
  std::vector<float> in(2000, 0.25f), z(2000), e(2000);
  in[100] = NAN;
  in[101] = INFINITY;
  a.Process(2000, in.data(), z.data(), e.data());
  for (int i = 0; i < 2000; ++i) ASSERT_TRUE(std::isfinite(e[std::size_t(i)])) << i;
  EXPECT_NEAR(e[1999], 1.0f, 0.02f);
}

namespace {

// Runs a signal through the freeze in 100-sample blocks.
std::vector<float> RunFreeze(SpectralFreeze& f, const std::vector<float>& in, bool capture, bool bypass) {
  std::vector<float> out(in.size());
  for (std::size_t i = 0; i < in.size(); i += 100) {
    const int n = int(std::min<std::size_t>(100, in.size() - i));
    f.Process(capture, bypass, n, in.data() + i, out.data() + i);
  }
  return out;
}

}  // namespace

TEST(SynthSpectralFreeze, WithoutFrozenDataTheInputPassesUnchanged) {
  SpectralFreeze f(kRate);
  const auto noise = TestKit::WhiteNoise(20000, 3, 0.5);
  EXPECT_EQ(RunFreeze(f, noise, false, false), noise);
  EXPECT_FALSE(f.IsFrozen());
  // Bypassed capture: data is captured, the output still equals the input.
  SpectralFreeze g(kRate);
  EXPECT_EQ(RunFreeze(g, noise, true, true), noise);
  EXPECT_TRUE(g.IsFrozen());
}

TEST(SynthSpectralFreeze, FrozenSineIsResynthesisedAtItsPitchAndLevel) {
  SpectralFreeze f(kRate);
  const auto tone = TestKit::Sine(1000.0, kRate, 10000, 0.5);
  RunFreeze(f, tone, false, false);
  // Capture, then feed silence: the output is the resynthesis alone after the fade.
  RunFreeze(f, std::vector<float>(512, 0.0f), true, false);
  ASSERT_TRUE(f.IsFrozen());
  const auto out = RunFreeze(f, std::vector<float>(44100, 0.0f), true, false);
  const float* steady = out.data() + 8192;
  const std::size_t n = 32768;
  const double peak = TestKit::PeakFrequency(steady, n, kRate, 200.0, 5000.0);
  EXPECT_NEAR(peak, 1000.0, kRate / 2048);
  const double level = TestKit::ToDb(TestKit::Rms(steady, n) * std::sqrt(2.0) / 0.5);
  EXPECT_NEAR(level, 0.0, 1.0);
  const auto& mags = f.FreezeMagnitudes();
  int strongest = 0;
  for (int j = 1; j < SpectralFreeze::kBins; ++j)
    if (mags[j] > mags[strongest]) strongest = j;
  EXPECT_EQ(strongest, int(std::lround(1000.0 / f.BinWidth())));
  // The bin keeps the frequency seen by the first analysis bin that landed in it.
  EXPECT_NEAR(f.FreezeFrequencies()[strongest], 1000.0f, f.BinWidth() / 2);
}

TEST(SynthSpectralFreeze, CaptureHappensOnTheRisingEdgeOnly) {
  SpectralFreeze f(kRate);
  RunFreeze(f, TestKit::Sine(1000.0, kRate, 10000, 0.5), false, true);
  RunFreeze(f, TestKit::Sine(1000.0, kRate, 1000, 0.5), true, true);
  const int bin1k = int(std::lround(1000.0 / f.BinWidth()));
  const int bin3k = int(std::lround(3000.0 / f.BinWidth()));
  // Held on: the new tone is not captured.
  RunFreeze(f, TestKit::Sine(3000.0, kRate, 10000, 0.5), true, true);
  EXPECT_GT(f.FreezeMagnitudes()[bin1k], 100.0f);
  EXPECT_LT(f.FreezeMagnitudes()[bin3k], 1.0f);
  // Released and set again: captured anew.
  RunFreeze(f, TestKit::Sine(3000.0, kRate, 1000, 0.5), false, true);
  RunFreeze(f, TestKit::Sine(3000.0, kRate, 1000, 0.5), true, true);
  EXPECT_GT(f.FreezeMagnitudes()[bin3k], 100.0f);
  EXPECT_LT(f.FreezeMagnitudes()[bin1k], 1.0f);
}

TEST(SynthSpectralFreeze, FadesInAndOutOver256Samples) {
  SpectralFreeze f(kRate);
  RunFreeze(f, TestKit::Sine(1000.0, kRate, 10000, 0.5), false, true);
  RunFreeze(f, TestKit::Sine(1000.0, kRate, 1000, 0.5), true, true);
  EXPECT_EQ(f.FadeGain(), 0.0f);
  // The bypass flag is taken at the next hop; from there the gain rises 1/256 per sample.
  std::vector<float> in(2048, 0.0f), out(2048);
  f.Process(true, false, 2048, in.data(), out.data());
  EXPECT_EQ(f.FadeGain(), 1.0f);
  f.Process(true, true, 2048, in.data(), out.data());
  EXPECT_EQ(f.FadeGain(), 0.0f);
}

TEST(SynthSpectralFreeze, FrozenDataIsValidatedBeforeUse) {
  SpectralFreeze f(kRate);
  f.ClearFreezeData();
  float* mag = f.MutableFreezeMagnitudes();
  float* freq = f.MutableFreezeFrequencies();
  mag[10] = NAN;
  freq[10] = 215.0f;
  mag[11] = -1.0f;
  freq[11] = 237.0f;
  mag[12] = 1e30f;
  freq[12] = 258.0f;
  mag[13] = 100.0f;
  freq[13] = INFINITY;
  mag[14] = 100.0f;
  freq[14] = 30000.0f;  // above half the rate: silent
  mag[15] = 100.0f;
  freq[15] = NAN;
  mag[16] = 100.0f;
  freq[16] = 344.5f;  // the only valid bin
  f.CommitFreezeData();
  EXPECT_TRUE(f.IsFrozen());
  for (int j = 10; j <= 15; ++j) EXPECT_EQ(mag[j], 0.0f) << j;
  EXPECT_EQ(freq[14], 0.0f);
  EXPECT_EQ(mag[16], 100.0f);
  // Values written after the commit are checked again when used: the output stays finite.
  mag[20] = INFINITY;
  freq[21] = NAN;
  mag[21] = 5.0f;
  const auto out = RunFreeze(f, std::vector<float>(20000, 0.0f), false, false);
  for (float v : out) ASSERT_TRUE(std::isfinite(v));
  EXPECT_GT(TestKit::Rms(out.data() + 10000, 10000), 0.001);
  EXPECT_NEAR(TestKit::PeakFrequency(out.data() + 10000, 8192, kRate, 100, 1000), 344.5, kRate / 2048);
}

TEST(SynthSpectralFreeze, NonFiniteInputIsSilencedAndProcessingDoesNotAllocate) {
  SpectralFreeze f(kRate);
  auto tone = TestKit::Sine(1000.0, kRate, 10000, 0.5);
  tone[5000] = NAN;
  tone[5001] = -INFINITY;
  std::vector<float> out(tone.size()), silence(10000, 0.0f), more(10000);
  TestKit::AllocationScope scope;
  f.Process(false, false, 6000, tone.data(), out.data());
  f.Process(true, false, 4000, tone.data() + 6000, out.data() + 6000);
  f.Process(true, false, 10000, silence.data(), more.data());
  EXPECT_EQ(scope.Count(), 0u);
  EXPECT_TRUE(f.IsFrozen());
  for (float v : out) ASSERT_TRUE(std::isfinite(v));
  for (float v : more) ASSERT_TRUE(std::isfinite(v));
  EXPECT_GT(TestKit::Rms(more.data() + 5000, 5000), 0.1);
}

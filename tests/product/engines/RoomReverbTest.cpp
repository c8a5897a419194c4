// Room reverb: layout, parameters, decay times by Schroeder integration, silence, stability.
#include "product/engines/vocoder/RoomReverb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

#include "testing/AllocCounter.h"
#include "testing/DspTestKit.h"

namespace Qor::Engines {
namespace {

std::unique_ptr<RoomReverb> MakeReverb(float rate, float mix, float size, float damping, float mod,
                                       float decay) {
  auto r = std::make_unique<RoomReverb>();
  RoomReverbInit(*r, rate);
  const float p[5] = {mix, size, damping, mod, decay};
  RoomReverbSetParameters(*r, p);
  return r;
}

// Reverberation time in seconds from the impulse response's energy decay curve (Schroeder
// backward integration), extrapolated from the -5..-25 dB range.
double Rt60(RoomReverb& r, float rate, int samples) {
  std::vector<double> energy(static_cast<std::size_t>(samples));
  for (int i = 0; i < samples; ++i) {
    float l = 0, rr = 0;
    const float x = i == 0 ? 1.0f : 0.0f;
    RoomReverbTick(r, x, x, l, rr);
    energy[i] = double(l) * l + double(rr) * rr;
  }
  std::vector<double> edc(energy.size() + 1, 0.0);
  for (int i = samples - 1; i >= 0; --i) edc[i] = edc[i + 1] + energy[i];
  int t5 = -1, t25 = -1;
  for (int i = 0; i < samples && t25 < 0; ++i) {
    const double db = 10.0 * std::log10(edc[i] / edc[0]);
    if (t5 < 0 && db <= -5.0) t5 = i;
    if (db <= -25.0) t25 = i;
  }
  if (t5 < 0 || t25 < 0) return -1.0;
  return 3.0 * (t25 - t5) / rate;
}

TEST(RoomReverb, TapLayoutFollowsSizeAndRate) {
  auto r = MakeReverb(44100, 1, 0, 0, 0, 0);
  EXPECT_EQ(r->active, 1);
  EXPECT_EQ(r->length, 421);
  EXPECT_EQ(r->writeIndex, 1);
  const std::array<std::int32_t, 32> expected = {3,   51,  80,  132, 186, 216, 276, 303, 161, 177, 320,
                                                 377, 166, 174, 342, 376, 2,   8,   109, 153, 223, 265,
                                                 156, 390, 181, 308, 32,  95,  235, 258, 290, 201};
  EXPECT_EQ(r->taps, expected);
  EXPECT_EQ(MakeReverb(44100, 1, 1, 0, 0, 0)->length, 22421);
  EXPECT_EQ(MakeReverb(192000, 1, 1, 0, 0, 0)->length, 97618);
  EXPECT_EQ(MakeReverb(384000, 1, 1, 0, 0, 0)->rate, 192000.0f);
  EXPECT_EQ(MakeReverb(0, 1, 1, 0, 0, 0)->rate, 44100.0f);
}

TEST(RoomReverb, ParametersAreClampedAndSetTheFeedback) {
  auto r = MakeReverb(44100, 1, 0.3f, 0, 0.1f, 0.7f);  // the kernel's traces decay
  EXPECT_NEAR(r->combFeedback, 0.504f, 1e-6f);
  EXPECT_NEAR(r->latticeCoefficient, 0.35415f, 1e-6f);
  const float wild[5] = {std::numeric_limits<float>::quiet_NaN(), 0.3f, 5.0f, -2.0f, 9.0f};
  RoomReverbSetParameters(*r, wild);
  EXPECT_EQ(r->mixTarget, 0.0f);
  EXPECT_EQ(r->modDepth, 0.0f);
  EXPECT_NEAR(r->damping, 33.0f, 1e-5f);
  EXPECT_NEAR(r->combFeedback, 0.9f * 0.8f, 1e-6f);
  EXPECT_NEAR(r->latticeCoefficient, 1.125f * (0.45f * 0.9f * 0.8f + 0.2f * 0.2f), 1e-6f);
}

TEST(RoomReverb, MixOneIsWetOnlyAndMixZeroIsDryOnly) {
  auto wet = MakeReverb(44100, 1, 0.2f, 0, 0, 0.5f);
  float l = 7, r = 7;
  RoomReverbTick(*wet, 1.0f, 1.0f, l, r);
  EXPECT_EQ(l, 0.0f);  // no dry path, lines still empty
  EXPECT_EQ(r, 0.0f);

  auto dry = MakeReverb(44100, 0, 0.2f, 0.5f, 1, 0.5f);
  const auto x = TestKit::WhiteNoise(20000, 8);
  for (float v : x) {
    RoomReverbTick(*dry, v, -v, l, r);
    ASSERT_EQ(l, v);
    ASSERT_EQ(r, -v);
  }
}

TEST(RoomReverb, InactiveReverbLeavesTheOutputs) {
  RoomReverb r;
  RoomReverbInit(r, 48000);
  float l = 3, rr = 4;
  RoomReverbTick(r, 1, 1, l, rr);
  EXPECT_EQ(l, 3.0f);
  EXPECT_EQ(rr, 4.0f);
  RoomReverbRelease(&r, 0);
}

TEST(RoomReverb, DecayTimeGrowsWithDecay) {
  const float rate = 44100;
  double previous = 0.0;
  for (float decay : {0.0f, 0.3f, 0.6f, 0.9f}) {
    auto r = MakeReverb(rate, 1, 0.25f, 0, 0, decay);
    const double rt60 = Rt60(*r, rate, static_cast<int>(rate * 10));
    EXPECT_GT(rt60, previous * 1.3) << "decay " << decay;
    previous = rt60;
  }
  EXPECT_GT(previous, 2.0);
  EXPECT_LT(previous, 10.0);
}

TEST(RoomReverb, SilenceInGivesSilenceOut) {
  TestKit::FlushToZeroGuard ftz;  // as the engine runs it
  auto r = MakeReverb(44100, 1, 0.25f, 0.3f, 0.1f, 0.5f);
  const auto noise = TestKit::WhiteNoise(22050, 11);
  float l, rr;
  for (float v : noise) RoomReverbTick(*r, v, v, l, rr);
  float lastSecondPeak = 0;
  for (int i = 0; i < 44100 * 60; ++i) {
    RoomReverbTick(*r, 0, 0, l, rr);
    if (i >= 44100 * 59) lastSecondPeak = std::max({lastSecondPeak, std::fabs(l), std::fabs(rr)});
  }
  EXPECT_EQ(lastSecondPeak, 0.0f);
}

TEST(RoomReverb, SizeChangeSilencesTheTailAtOnce) {
  auto r = MakeReverb(44100, 1, 0.5f, 0.2f, 1, 0.9f);
  const auto noise = TestKit::WhiteNoise(44100, 12);
  float l, rr;
  for (float v : noise) RoomReverbTick(*r, v, v, l, rr);
  const float p[5] = {1, 0.6f, 0.2f, 1, 0.9f};
  RoomReverbSetParameters(*r, p);
  EXPECT_EQ(r->linesClear, 1);
  for (int i = 0; i < 44100; ++i) {
    RoomReverbTick(*r, 0, 0, l, rr);
    ASSERT_EQ(l, 0.0f) << i;
    ASSERT_EQ(rr, 0.0f) << i;
  }
}

TEST(RoomReverb, ModulationIsContinuousThroughItsWholePeriod) {
  const float rate = 44100;
  auto r = MakeReverb(rate, 1, 1, 0, 1, 0.5f);
  float l, rr;
  float previous = -1;
  float largestStep = 0;
  for (int i = 0; i < static_cast<int>(rate * 25); ++i) {  // two and a half turns
    RoomReverbTick(*r, 0, 0, l, rr);
    const float target = r->leftModulation->targetDelay;
    if (previous >= 0) largestStep = std::max(largestStep, std::fabs(target - previous));
    previous = target;
    ASSERT_LT(r->lfoPhase, 10.0 * rate);
  }
  EXPECT_LT(largestStep, 0.05f);  // in samples per sample
}

// The modulation's sines and cosines come from polynomials over the vector layer instead of the
// C library: at the deepest modulation, two seconds of sound and two of tail stay within 1e-5
// of full scale (100 dB) of what the library's functions gave, recorded here every 2000 samples
// from sample 4000 on.
TEST(RoomReverb, ModulationStaysWithinAHundredDecibelsOfTheLibrarySines) {
  static const float kRecorded[][2] = {
      {-0.431142211f, 0.143700808f},     {-0.128653005f, 0.142476529f},    {0.160017133f, -0.170624033f},
      {-0.242878795f, 0.0834388137f},    {0.0244477112f, 0.117473759f},    {0.6095016f, -0.0997109041f},
      {-0.337779492f, 0.354837f},        {-0.495307207f, 0.0347058177f},   {0.702300131f, -0.351307929f},
      {-0.550783932f, 0.307307065f},     {-0.00671334565f, 0.376822889f},  {0.064984709f, -0.390852094f},
      {-0.309082508f, 0.0251111928f},    {0.510696948f, 0.0290562361f},    {-0.20378454f, 0.218353242f},
      {0.251514792f, 0.0951507539f},     {-0.260174304f, -0.269893587f},   {0.303538173f, 0.309821069f},
      {0.0871213898f, -0.184370369f},    {0.149575293f, -0.0318433531f},   {0.0505149812f, -0.212630957f},
      {-0.253992498f, 0.191387683f},     {0.234103054f, -0.0383515507f},   {-0.278004348f, -0.0376047976f},
      {0.258635998f, 0.00127828773f},    {-0.0316888541f, -0.0740968883f}, {0.0796213001f, 0.167467028f},
      {-0.0789619684f, -0.155869097f},   {0.0886641219f, 0.081452921f},    {0.108829305f, -0.145798922f},
      {-0.0389912575f, -0.00424162857f}, {0.0150815053f, 0.0616505183f},   {-0.0630000904f, -0.132345274f},
      {0.0673138648f, 0.0256386176f},    {-0.0259530153f, -0.0125524504f}, {0.10636007f, 0.00688933907f},
      {-0.0992854238f, -0.0966211259f},  {0.0510934517f, -0.00280425232f}, {-0.0437038168f, -0.0340889916f},
      {0.0587276034f, 0.0530888736f},    {0.00182832452f, 0.0169184133f},  {0.0576309934f, -0.0491832271f},
      {-0.0418349504f, -0.0692968592f},  {0.0581013337f, 0.0326345377f},   {-0.024281282f, -0.0943925679f},
      {-0.0985946953f, 0.0673154294f},
  };
  auto r = std::make_unique<RoomReverb>();
  RoomReverbInit(*r, 48000.0f);
  r->lfoPhase = 0.0;  // instead of a random point
  const float p[5] = {0.5f, 1.0f, 0.3f, 1.0f, 0.8f};
  RoomReverbSetParameters(*r, p);
  constexpr int n = 96000;
  std::vector<float> l(n), rr(n);
  for (int i = 0; i < 24000; ++i) {
    const float v = 0.5f * std::sin(0.0576f * float(i)) + 0.2f * std::sin(0.3927f * float(i));
    l[std::size_t(i)] = v;
    rr[std::size_t(i)] = -0.5f * v;
  }
  RoomReverbProcess(*r, l.data(), rr.data(), l.data(), rr.data(), n);
  double worst = 0.0, largest = 0.0;
  for (std::size_t k = 0; k < std::size(kRecorded); ++k) {
    const std::size_t i = 4000 + 2000 * k;
    worst = std::max(
        {worst, std::fabs(double(l[i]) - kRecorded[k][0]), std::fabs(double(rr[i]) - kRecorded[k][1])});
    largest = std::max({largest, std::fabs(double(kRecorded[k][0])), std::fabs(double(kRecorded[k][1]))});
  }
  EXPECT_LE(worst, 1e-5);
  EXPECT_GT(largest, 0.3);  // the table holds the reverb's sound, not silence
}

TEST(RoomReverb, NonFiniteInputDoesNotPoisonTheLines) {
  auto r = MakeReverb(48000, 0.5f, 0.4f, 0.5f, 1, 0.8f);
  float l, rr;
  RoomReverbTick(*r, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), l, rr);
  for (int i = 0; i < 48000; ++i) {
    RoomReverbTick(*r, 0.1f, 0.1f, l, rr);
    ASSERT_TRUE(std::isfinite(l) && std::isfinite(rr)) << i;
  }
}

TEST(RoomReverb, TenMinutesOfNoiseAtMaximumSettingsStayFinite) {
#if defined(__SANITIZE_ADDRESS__)
  const long seconds = 30;  // sanitized builds run a shorter stretch
#else
  const long seconds = 600;
#endif
  TestKit::FlushToZeroGuard ftz;
  const float rate = 48000;
  auto r = MakeReverb(rate, 1, 1, 1, 1, 1);
  Random15 noise(77);
  float peak = 0;
  bool finite = true;
  TestKit::AllocationScope scope;
  for (long i = 0; i < seconds * static_cast<long>(rate); ++i) {
    const float x = noise.Next() / 16384.0f - 1.0f;
    float l, rr;
    RoomReverbTick(*r, x, -x, l, rr);
    finite = finite && std::isfinite(l) && std::isfinite(rr);
    peak = std::max({peak, std::fabs(l), std::fabs(rr)});
  }
  EXPECT_EQ(scope.Count(), 0u);
  EXPECT_TRUE(finite);
  EXPECT_LT(peak, 4.0f);
}

// Block processing skips the lines while the reverb is off and its tail has died away; the
// output and the state must stay those of one tick per sample, through every transition.
// The sounding reverb takes its modulation a stretch at a time, the silent one skips its lines:
// either way block processing gives what the single ticks give, bit for bit.
class RoomReverbBlocks : public ::testing::TestWithParam<double> {};

TEST_P(RoomReverbBlocks, BlockProcessingMatchesTickByTickThroughSilentStretches) {
  TestKit::FlushToZeroGuard ftz;
  const float rate = 48000;
  auto blockwise = MakeReverb(rate, 0, 0.1f, 0.5f, 1, 0);
  auto reference = MakeReverb(rate, 0, 0.1f, 0.5f, 1, 0);
  // The start is drawn from the clock: both start where the oscillator's period ends GetParam()
  // samples on, between the lanes of a step and of a stretch.
  blockwise->lfoPhase = reference->lfoPhase = 10.0 * rate - GetParam();
  EXPECT_TRUE(blockwise->silent);  // mix 0 from the start: nothing inside

  const auto noise = TestKit::WhiteNoise(static_cast<std::size_t>(rate), 21);
  constexpr int kBlock = 100;  // stretches of the modulation cross the blocks' ends
  std::vector<float> outL(kBlock), outR(kBlock);
  int silentBlocks = 0;
  long position = 0;
  auto run = [&](float mix, int blocks) {
    const float p[5] = {mix, 0.1f, 0.5f, 1, 0};
    RoomReverbSetParameters(*blockwise, p);
    RoomReverbSetParameters(*reference, p);
    for (int b = 0; b < blocks; ++b) {
      float inL[kBlock], inR[kBlock];
      for (int i = 0; i < kBlock; ++i) {
        inL[i] = noise[static_cast<std::size_t>(position++ % static_cast<long>(noise.size()))];
        inR[i] = -0.5f * inL[i];
      }
      if (b % 7 == 3) inL[5] = std::numeric_limits<float>::quiet_NaN();
      RoomReverbProcess(*blockwise, inL, inR, outL.data(), outR.data(), kBlock);
      if (blockwise->silent) ++silentBlocks;
      for (int i = 0; i < kBlock; ++i) {
        float l = 0, r = 0;
        RoomReverbTick(*reference, inL[i], inR[i], l, r);
        ASSERT_EQ(l, outL[static_cast<std::size_t>(i)]) << "block " << b << " sample " << i;
        ASSERT_EQ(r, outR[static_cast<std::size_t>(i)]) << "block " << b << " sample " << i;
      }
    }
  };
  run(0, 200);     // off from the start
  run(0.5f, 300);  // on: the tail builds up
  run(0, 6000);    // off: the tail dies away, then the lines are skipped again
  const int silentAfterTail = silentBlocks;
  run(0.8f, 300);  // back on
  EXPECT_GT(silentAfterTail, 200 + 1000);
  EXPECT_EQ(blockwise->writeIndex, reference->writeIndex);
  EXPECT_EQ(blockwise->taps, reference->taps);
  EXPECT_EQ(blockwise->lfoPhase, reference->lfoPhase);
  EXPECT_EQ(blockwise->leftModulation->currentDelay, reference->leftModulation->currentDelay);
  EXPECT_EQ(blockwise->rightModulation->writePosition, reference->rightModulation->writePosition);
}

// The period ends within the first silent stretch, and within the sounding one (block 200 on).
INSTANTIATE_TEST_SUITE_P(PeriodEnds, RoomReverbBlocks, ::testing::Values(5001.0, 200 * 100 + 2001.0));

TEST(RoomReverb, ReleaseWithFlagDeletesTheReverb) {
  auto* r = new RoomReverb;
  RoomReverbInit(*r, 96000);
  EXPECT_EQ(r->leftModulation->capacity, 2799);  // 10 m at 96 kHz
  RoomReverbRelease(r, 1);                       // the sanitizer build checks nothing leaks or is freed twice
}

// With feedback, a sample of a stretch reads its feedback where an earlier one's lattice may
// have written, and a dead tail is looked at with the modulation's rings: blocks of every
// length, in rooms whose taps lie close behind the write position, must still give the ticks'
// output bit for bit, through a tail that dies away while the mix is 0.
TEST(RoomReverbBlocksWithFeedback, BlockProcessingMatchesTickByTick) {
  TestKit::FlushToZeroGuard ftz;
  const float rate = 48000;
  const auto noise = TestKit::WhiteNoise(static_cast<std::size_t>(rate), 5);
  constexpr int kBlocks[] = {37, 100, 1, 256, 64, 5, 129};
  for (const float size : {0.03f, 0.1f, 0.6f}) {
    SCOPED_TRACE(size);
    auto blockwise = MakeReverb(rate, 0.7f, size, 0.5f, 1, 0.6f);
    auto reference = MakeReverb(rate, 0.7f, size, 0.5f, 1, 0.6f);
    blockwise->lfoPhase = reference->lfoPhase;
    std::vector<float> inL(256), inR(256), outL(256), outR(256);
    long position = 0;
    int silentBlocks = 0;
    auto run = [&](float mix, long samples, float gain) {
      const float p[5] = {mix, size, 0.5f, 1, 0.6f};
      RoomReverbSetParameters(*blockwise, p);
      RoomReverbSetParameters(*reference, p);
      for (long done = 0, b = 0; done < samples; ++b) {
        const int n = kBlocks[b % std::size(kBlocks)];
        for (int i = 0; i < n; ++i) {
          inL[static_cast<std::size_t>(i)] =
              gain * noise[static_cast<std::size_t>(position++ % static_cast<long>(noise.size()))];
          inR[static_cast<std::size_t>(i)] = 0.25f * inL[static_cast<std::size_t>(i)];
        }
        RoomReverbProcess(*blockwise, inL.data(), inR.data(), outL.data(), outR.data(), n);
        if (blockwise->silent) ++silentBlocks;
        for (int i = 0; i < n; ++i) {
          float l = 0, r = 0;
          RoomReverbTick(*reference, inL[static_cast<std::size_t>(i)], inR[static_cast<std::size_t>(i)], l,
                         r);
          ASSERT_EQ(l, outL[static_cast<std::size_t>(i)]) << "at " << done + i;
          ASSERT_EQ(r, outR[static_cast<std::size_t>(i)]) << "at " << done + i;
        }
        done += n;
      }
    };
    run(0.7f, 20000, 1);
    run(0, size < 0.05f ? 400000 : 20000, 1);
    if (size < 0.05f) {
      EXPECT_GT(silentBlocks, 0);  // the small room's tail died away
    }
    run(0.4f, 10000, 0.5f);
    EXPECT_EQ(blockwise->writeIndex, reference->writeIndex);
    EXPECT_EQ(blockwise->taps, reference->taps);
    EXPECT_EQ(blockwise->lfoPhase, reference->lfoPhase);
    EXPECT_EQ(blockwise->quietSamples, reference->quietSamples);
    EXPECT_EQ(blockwise->leftModulation->currentDelay, reference->leftModulation->currentDelay);
    EXPECT_EQ(blockwise->rightModulation->writePosition, reference->rightModulation->writePosition);
  }
}

}  // namespace
}  // namespace Qor::Engines

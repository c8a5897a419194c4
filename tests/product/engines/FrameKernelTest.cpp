// The frame vocoder kernel, its channels, the reverb unit and the band-limited converters.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "DspEngineTestSupport.h"
#include "product/engines/common/FixedRatioResampler.h"
#include "product/engines/common/RateConverter.h"
#include "product/engines/vocoder/KernelChannel.h"
#include "product/engines/vocoder/ReverbUnit.h"
#include "testing/DspTestKit.h"

namespace {

using namespace Qor::Engines;

// Fields not set here keep their defaults, so a test states just what it varies. The rate of 44100
// matters to the gain coefficient expected in the first test.
KernelSettings Settings(int algorithm) {
  KernelSettings s;
  s.algorithm = algorithm;
  s.drive = 2.0f;
  s.analysisRate = 44100.0f;
  return s;
}

TEST(KernelPrepare, InitialisesOnceAndResetsOnAlgorithmChange) {
  auto channel = KernelChannelCreate();
  ASSERT_TRUE(channel);
  KernelState& k = *channel->state;
  EXPECT_EQ(k.initialised, 0);
  KernelPrepare(Settings(kKernelSpectral), k);
  EXPECT_EQ(k.initialised, 1);
  // 768 is 256 short of the 1024-sample frame, so the first hop falls due after 256 samples rather
  // than after a full frame.
  EXPECT_EQ(k.writePosition, 768);
  EXPECT_EQ(k.formantRatio, 1.0f);
  // a = tan(200 pi / 44100) = 0.0142485; a / (1 + a).
  EXPECT_NEAR(k.gainCoefficient, 0.0142485 / 1.0142485, 1e-7);
  // A quarter of the way into a 1024-point Hann window the value is 0.5 - 0.5 cos(pi / 2) = 0.5.
  // The cosine table runs one full turn over 1024 entries, so entry 128 is cos(pi / 4), about
  // 0.7071.
  EXPECT_NEAR(k.work->hann[256], 0.5f, 1e-7f);
  EXPECT_NEAR(k.work->synthesis[512], 1.5f, 1e-7f);
  EXPECT_FLOAT_EQ(k.work->cosTable[128], static_cast<float>(std::cos(2.0 * std::numbers::pi * 128 / 1024)));

  // Neither value is one that a prepare sets by itself, so it shows whether the state was kept or
  // reset. Repeating the same algorithm must keep both; moving to LPC must zero the running
  // average.
  k.transientAverage = 0.7f;
  k.writePosition = 900;
  KernelPrepare(Settings(kKernelSpectral), k);
  EXPECT_EQ(k.transientAverage, 0.7f);
  EXPECT_EQ(k.writePosition, 900) << "only the first prepare places the write position";
  KernelPrepare(Settings(kKernelLpc), k);
  EXPECT_EQ(k.transientAverage, 0.0f);

  KernelSettings shifted = Settings(kKernelLpc);
  // The shift is in semitones: 12 of them give 2^(12 / 12) = 2. A NaN shift must fall back to the
  // neutral ratio 1 rather than spread into the state.
  shifted.formantShift = 12.0f;
  KernelPrepare(shifted, k);
  EXPECT_NEAR(k.formantRatio, 2.0f, 1e-6f);
  shifted.formantShift = std::numeric_limits<float>::quiet_NaN();
  KernelPrepare(shifted, k);
  EXPECT_EQ(k.formantRatio, 1.0f);
  KernelChannelDestroy(channel);
  EXPECT_FALSE(channel);
}

TEST(KernelPrepare, UndefinedCodesTakeTheNearestAlgorithm) {
  // The defined codes are 0, 1, 6 and 21, and codes outside that range clamp to its ends. Code 3
  // is 2 from 1 and 3 from 6, so it gives 1; code 13 is 7 from 6 and 8 from 21, so it gives 6. The
  // gaps of 5 and 15 are odd, so no integer code lies halfway between two algorithms.
  const std::pair<int, int> cases[] = {{-100, 0}, {0, 0},  {1, 1},   {2, 1},   {3, 1},   {4, 6},
                                       {6, 6},    {13, 6}, {14, 21}, {21, 21}, {22, 21}, {1000, 21}};
  for (auto [code, nearest] : cases) EXPECT_EQ(KernelNearestAlgorithm(code), nearest) << code;
}

TEST(KernelFastAtan2, FollowsTheQuadrants) {
  double worst = 0.0;
  for (int i = 0; i < 360; ++i) {
    // Angles run from -179.5 to 179.5 degrees in whole steps. The half-degree offset keeps them
    // off the axes and off the cut at pi, where a tiny sign change in y would show up as an error
    // of 2 pi.
    const double angle = (i + 0.5) * std::numbers::pi / 180.0 - std::numbers::pi;
    // The angle depends on the ratio of y to x alone, so the same error bound has to hold for
    // small and large magnitudes.
    for (double radius : {1e-3, 1.0, 1e3}) {
      const auto y = static_cast<float>(radius * std::sin(angle));
      const auto x = static_cast<float>(radius * std::cos(angle));
      worst = std::max(worst, static_cast<double>(std::fabs(KernelFastAtan2(y, x) - std::atan2(y, x))));
    }
  }
  EXPECT_LT(worst, 0.0055);
  // The sweep never lands on the axes, so the origin and both directions of x = 0 are checked
  // separately.
  EXPECT_EQ(KernelFastAtan2(0.0f, 0.0f), 0.0f);
  EXPECT_FLOAT_EQ(KernelFastAtan2(2.0f, 0.0f), std::numbers::pi_v<float> / 2);
  EXPECT_FLOAT_EQ(KernelFastAtan2(-2.0f, 0.0f), -std::numbers::pi_v<float> / 2);
}

TEST(KernelProcess, FramesTimingAndCleaning) {
  auto channel = KernelChannelCreate();
  KernelState& k = *channel->state;
  std::vector<float> mod = TestKit::WhiteNoise(2048, 1, 0.5), car = TestKit::WhiteNoise(2048, 2, 0.5);
  // The 9.0 fill marks samples that were never written, which a fill of zeros could not tell from
  // silence.
  std::vector<float> out1(2048, 9.0f), out2(2048, 9.0f);

  // Not prepared: nothing happens.
  KernelProcess(-1, mod.data(), car.data(), out1.data(), out2.data(), 2048, k);
  EXPECT_EQ(out1[0], 9.0f);

  KernelPrepare(Settings(kKernelSpectral), k);
  // A call with no samples must not move the write position, even on a prepared state.
  KernelProcess(0, mod.data(), car.data(), out1.data(), out2.data(), 0, k);
  EXPECT_EQ(k.writePosition, 768);

  mod[10] = std::numeric_limits<float>::quiet_NaN();
  car[20] = -std::numeric_limits<float>::infinity();
  KernelProcess(0, mod.data(), car.data(), out1.data(), out2.data(), 2048, k);
  EXPECT_EQ(mod[10], 0.0f) << "inputs are cleaned in place";
  EXPECT_EQ(car[20], 0.0f);
  // These samples are read from an overlap that is still empty, because the first hop runs when
  // the write position reaches 1024.
  for (int i = 0; i < 256; ++i)
    ASSERT_EQ(out1[static_cast<std::size_t>(i)], 0.0f) << "first hop after 256 samples";
  // The level is measured after 1024 samples, well past the silent start.
  EXPECT_GT(TestKit::Rms(out1.data() + 1024, 1024), 1e-3);
  for (float v : out2) ASSERT_EQ(v, 9.0f) << "channel 0 leaves the second output alone";
  // 2048 samples are exactly 8 hops, so the remainder is 0 and the position is back at 768.
  EXPECT_EQ(k.writePosition, 768 + (2048 % 256));
}

// A hop left pending at the end of a call runs before anything can see its results (the next
// call, a prepare with new settings, a clear), so the output is that of running it at once.
TEST(KernelProcess, DeferredFinalHopGivesTheSameOutput) {
  auto deferred = KernelChannelCreate(), direct = KernelChannelCreate();
  // The traces' modulation start is drawn from the clock's second, which may tick between the two.
  deferred->state->reverb.lfoPhase = direct->state->reverb.lfoPhase;
  deferred->state->deferFinalHop = true;
  // 12800 samples make 400 calls of 32, or 50 hops of 8 calls, so hops complete exactly at the end
  // of a call.
  const int n = 32 * 400;
  const auto mod = TestKit::WhiteNoise(n, 5, 0.6), car = TestKit::Sawtooth(150.0, 44100.0, n, 0.5);
  std::vector<float> out[2][2];
  for (auto& o : out) o[0] = o[1] = std::vector<float>(n, 0.0f);
  int pendingSeen = 0;
  for (int call = 0; call * 32 < n; ++call) {
    const int algorithms[] = {kKernelLpc, kKernelSpectral, kKernelBandsFlat, kKernelBandsSloped};
    // The algorithm changes every 40 calls, which is 5 whole hops. At call 40 the hop completed by
    // call 39 is still pending, so the prepare must run it with the old settings before taking the
    // new ones.
    KernelSettings s = Settings(algorithms[(call / 40) % 4]);
    s.drive = 1.0f + static_cast<float>(call % 7);  // changes at every call
    s.compressorOn = (call / 13) % 2;
    s.compressorThreshold = -60.0f;
    s.compressorRange = 30.0f;
    s.tracesTime = (call / 50) % 2 ? 0.3f : 0.0f;
    s.hfPassThrough = 0.5f;
    s.unvoicedLevel = 1.0f;
    for (int v = 0; v < 2; ++v) {
      KernelChannel& c = v == 0 ? *deferred : *direct;
      // Call 230 starts 192 samples into a hop, so the clear lands in the middle of one.
      if (call == 230) KernelChannelClear(c);
      KernelPrepare(s, *c.state);
      // Both channels get fresh copies because the kernel may clean its input buffers in place.
      std::vector<float> m(mod.begin() + call * 32, mod.begin() + call * 32 + 32);
      std::vector<float> q(car.begin() + call * 32, car.begin() + call * 32 + 32);
      // The selector cycles through -1 (both outputs), 0 (first) and 1 (second), so the deferred
      // path is tried while outputs stop and resume.
      KernelProcess(call % 3 == 0 ? -1 : call % 3 - 1, m.data(), q.data(), out[v][0].data() + call * 32,
                    out[v][1].data() + call * 32, 32, *c.state);
    }
    if (deferred->state->hopPending) ++pendingSeen;
  }
  // The count of 50 also shows that the clear leaves the hop timing alone: restarting at 768 on
  // call 230 would give 28 hops before it and 21 after, 49 in all.
  EXPECT_EQ(pendingSeen, n / 256);
  EXPECT_FALSE(direct->state->hopPending);
  EXPECT_EQ(out[0][0], out[1][0]);
  EXPECT_EQ(out[0][1], out[1][1]);
  // Call 399 completes a hop, so one is still pending after the loop. It has to be finished before
  // the overlaps can be compared, and a second finish finds nothing to do.
  EXPECT_TRUE(KernelFinishHop(*deferred->state));
  EXPECT_FALSE(KernelFinishHop(*deferred->state));
  EXPECT_EQ(deferred->state->overlapFirst, direct->state->overlapFirst);
}

// The overlap of an output a channel stops writing moves on by a hop at each hop until only
// zeros are left, which stay, and a call that writes that output again reads what it holds.
TEST(KernelProcess, AnOverlapNoLongerWrittenDrainsAHopAtATime) {
  auto channel = KernelChannelCreate();
  KernelState& k = *channel->state;
  KernelPrepare(Settings(kKernelBandsSloped), k);
  const int n = 256 * 12;
  const auto mod = TestKit::WhiteNoise(n, 7, 0.6), car = TestKit::Sawtooth(150.0, 44100.0, n, 0.5);
  std::vector<float> m(256), q(256), out1(256), out2(256);
  // Each call brings 256 samples from a position of 768, so it runs exactly one hop, after its
  // output has been read from the overlap.
  auto hop = [&](int selector, int call) {
    std::copy_n(mod.begin() + call * 256, 256, m.begin());
    std::copy_n(car.begin() + call * 256, 256, q.begin());
    KernelProcess(selector, m.data(), q.data(), out1.data(), out2.data(), 256, k);
  };
  for (int call = 0; call < 6; ++call) hop(-1, call);
  // This has to be a copy, since the hops below shift the overlap itself.
  const FrameArray written = k.overlapSecond;
  // Guards the comparison below, which an overlap of zeros would pass without showing any
  // movement.
  ASSERT_GT(std::abs(written[0]) + std::abs(written[kKernelHop]), 0.0f);
  for (int hops = 1; hops <= 5; ++hops) {
    hop(0, 5 + hops);
    for (int i = 0; i < kKernelFrame; ++i) {
      // After one hop, index 0 holds what was at 256, and index 768 would come from 1024, beyond
      // the frame, so it is zero. Four hops empty the frame, and the fifth checks that it stays
      // empty.
      const int from = i + hops * kKernelHop;
      ASSERT_EQ(k.overlapSecond[i], from < kKernelFrame ? written[from] : 0.0f) << hops << " " << i;
    }
  }
  // The second output is selected again while its overlap is empty. The buffer still holds samples
  // from the earlier calls, so zeros here prove that it was really written; the new hop's result
  // would come out in a later call.
  hop(1, 11);
  for (float x : out2) EXPECT_EQ(x, 0.0f);
  KernelChannelDestroy(channel);
}

// Two channels sharing one work memory, run one after the other with the second's final hop
// deferred as the engine runs them, give what two channels with work memories of their own give.
TEST(KernelProcess, ChannelsSharingWorkMemoryGiveWhatSeparateOnesGive) {
  auto first = KernelChannelCreate();
  // Passing an existing channel makes the new one use that channel's work memory instead of its
  // own.
  auto second = KernelChannelCreate(first.get());
  auto alone = KernelChannelCreate(), other = KernelChannelCreate();
  ASSERT_TRUE(first && second && alone && other);
  EXPECT_EQ(first->state->work, second->state->work);
  EXPECT_NE(alone->state->work, other->state->work);
  KernelChannel* shared[2] = {first.get(), second.get()};
  KernelChannel* separate[2] = {alone.get(), other.get()};
  for (int c = 0; c < 2; ++c) {
    separate[c]->state->reverb.lfoPhase = shared[c]->state->reverb.lfoPhase;
    // Only the second channel of each pair defers, so the pairs differ in nothing but the sharing
    // of work memory.
    shared[c]->state->deferFinalHop = separate[c]->state->deferFinalHop = c == 1;
  }
  const int n = 64 * 256;
  // The two channels carry different signals, so data leaking from one to the other through the
  // shared memory would change the output.
  const std::vector<float> mods[2] = {TestKit::WhiteNoise(n, 7, 0.6),
                                      TestKit::Sawtooth(220.0, 44100.0, n, 0.4)};
  const std::vector<float> cars[2] = {TestKit::Sawtooth(150.0, 44100.0, n, 0.5),
                                      TestKit::WhiteNoise(n, 8, 0.5)};
  std::vector<float> out[2][2];
  for (auto& o : out) o[0] = o[1] = std::vector<float>(n, 0.0f);
  for (int call = 0; call * 256 < n; ++call) {
    const int algorithms[] = {kKernelBandsSloped, kKernelLpc, kKernelSpectral, kKernelBandsFlat};
    // The 64 calls give each algorithm one run of 16 hops.
    KernelSettings s = Settings(algorithms[(call / 16) % 4]);
    s.tracesTime = call % 3 == 0 ? 0.0f : 0.4f;
    s.formantShift = call % 5 == 0 ? 3.0f : 0.0f;
    s.compressorOn = call % 2;
    s.compressorThreshold = -60.0f;
    s.compressorRange = 30.0f;
    s.unvoicedLevel = 1.0f;
    for (int v = 0; v < 2; ++v) {
      KernelChannel* const* pair = v == 0 ? shared : separate;
      // Pending hops are finished for both channels before either is prepared or processed, so the
      // second channel's hop does not run on work memory that the first has since used for the new
      // block.
      for (int c = 0; c < 2; ++c) KernelFinishHop(*pair[c]->state);
      for (int c = 0; c < 2; ++c) {
        KernelPrepare(s, *pair[c]->state);
        std::vector<float> m(mods[c].begin() + call * 256, mods[c].begin() + call * 256 + 256);
        std::vector<float> q(cars[c].begin() + call * 256, cars[c].begin() + call * 256 + 256);
        KernelProcess(c, m.data(), q.data(), out[v][0].data() + call * 256, out[v][1].data() + call * 256,
                      256, *pair[c]->state);
      }
    }
  }
  // Two silent outputs would also compare equal, so the signal level is checked first.
  EXPECT_GT(TestKit::Rms(out[0][0].data() + n / 2, n / 2), 1e-3);
  EXPECT_GT(TestKit::Rms(out[0][1].data() + n / 2, n / 2), 1e-3);
  EXPECT_EQ(out[0][0], out[1][0]);
  EXPECT_EQ(out[0][1], out[1][1]);
}

// Silence gives exact zeros (band and spectral algorithms) or a dither-sized residue (LPC),
// once the traces have died away.
TEST(KernelProcess, SilenceGivesSilence) {
  for (int algorithm : {kKernelBandsSloped, kKernelBandsFlat, kKernelLpc, kKernelSpectral}) {
    auto channel = KernelChannelCreate();
    KernelSettings s = Settings(algorithm);
    // The traces, high-frequency path, unvoiced level and compressor are all switched on, so a
    // stage that produces sound from silent input would show up.
    s.tracesTime = 0.5f;
    s.hfPassThrough = 1.0f;
    s.unvoicedLevel = 1.0f;
    s.compressorOn = 1;
    s.compressorThreshold = -80.0f;
    s.compressorRange = 72.0f;
    KernelPrepare(s, *channel->state);
    std::vector<float> mod(8192, 0.0f), car(8192, 0.0f), o1(8192), o2(8192);
    KernelProcess(-1, mod.data(), car.data(), o1.data(), o2.data(), 8192, *channel->state);
    double peak = 0.0;
    for (float v : o1) peak = std::max(peak, static_cast<double>(std::fabs(v)));
    if (algorithm == kKernelLpc) {
      // LPC is held to 1e-5, which is -100 dB relative to full scale, while the other algorithms
      // must give exact zeros.
      EXPECT_LT(peak, 1e-5) << algorithm;
    } else {
      EXPECT_EQ(peak, 0.0) << algorithm;
    }
    EXPECT_EQ(o1, o2);
  }
}

TEST(ReverbUnit, NullUnitAndMissingBuffers) {
  float values[5] = {0.5f, 0.5f, 0.5f, 1.0f, 0.5f};
  std::vector<float> l(64, 1.0f), r(64, 1.0f);
  float* pair[2] = {l.data(), r.data()};
  EXPECT_EQ(ReverbUnitSetParameters(values, 5, nullptr), -1);
  EXPECT_EQ(ReverbUnitProcess(pair, pair, 64, nullptr), -1);

  auto unit = ReverbUnitCreate(44100.0f);
  ASSERT_TRUE(unit && unit->reverb);
  EXPECT_EQ(unit->reverb->leftModulation->capacity, 1286);
  EXPECT_EQ(ReverbUnitSetParameters(values, 5, unit.get()), 0);
  // A zero length or a null input array is refused with -1. A null output array is accepted and
  // returns 0, as is an input pair with one null channel.
  EXPECT_EQ(ReverbUnitProcess(pair, pair, 0, unit.get()), -1);
  EXPECT_EQ(ReverbUnitProcess(nullptr, nullptr, 64, unit.get()), -1);
  EXPECT_EQ(ReverbUnitProcess(pair, nullptr, 64, unit.get()), 0);
  EXPECT_EQ(l[0], 1.0f) << "nothing visible is written without outputs";
  float* half[2] = {l.data(), nullptr};
  EXPECT_EQ(ReverbUnitProcess(half, pair, 64, unit.get()), 0);
  ReverbUnitDestroy(unit);
  EXPECT_FALSE(unit);
  // Destroying an already empty handle must do no harm.
  ReverbUnitDestroy(unit);
}

// Level of the strongest alias (or pass-band tone) that decimating a sine by F leaves.
double DecimatedLevelDb(int factor, double hostRate, double frequency) {
  FixedRatioDecimator d;
  FixedRatioDecimatorPrepare(d, factor);
  const std::size_t n = 1 << 16;
  const auto x = TestKit::Sine(frequency, hostRate, n, 1.0);
  // Two spare samples beyond the expected count keep a slightly longer result inside the buffer.
  std::vector<float> y(n / factor + 2);
  const int m = FixedRatioDecimate(d, x.data(), static_cast<int>(n), y.data());
  EXPECT_EQ(m, static_cast<int>(n) / factor);
  const double rate = hostRate / factor;
  // Finds where the tone lands after decimation. With 30000 Hz at a new rate of 48000, the
  // remainder 30000 is above 24000, so it folds to 18000. A pass-band tone of 1000 Hz stays at
  // 1000.
  double folded = std::fmod(frequency, rate);
  if (folded > rate / 2) folded = rate - folded;
  // The first 1000 outputs are skipped to leave out the filter's start-up. The input sine has
  // amplitude 1, so 0 dB means the tone passed unchanged.
  return TestKit::ToDb(
      TestKit::SineAmplitude(y.data() + 1000, static_cast<std::size_t>(m - 1000), rate, folded));
}

// Decimation to the analysis rate keeps the pass band and removes what would fold back.
TEST(FixedRatioResampler, DecimationIsBandLimited) {
  for (auto [factor, rate] : {std::pair{2, 96000.0}, std::pair{2, 88200.0}, std::pair{4, 192000.0}}) {
    const double analysis = rate / factor;
    // At an analysis rate of 48000 the highest pass-band tone is 19680 Hz. The stretch between
    // there and the first stop-band tone is the filter's transition and is not tested.
    for (double f : {1000.0, 10000.0, 0.41 * analysis}) {
      EXPECT_NEAR(DecimatedLevelDb(factor, rate, f), 0.0, 0.01) << factor << " " << f;
    }
    // At 48000 these tones start at 24500 Hz, just above Nyquist, which would fold to 23500, and
    // include 47000, which would fold to 1000, deep in the pass band. For a factor of 4 the last
    // one is 95000 Hz, near the top of the host's range.
    for (double f : {0.5 * analysis + 500.0, 0.625 * analysis, analysis - 1000.0, rate / 2 - 1000.0}) {
      EXPECT_LT(DecimatedLevelDb(factor, rate, f), -65.0) << factor << " " << f;
    }
  }
}

// The converters in the engine: a carrier tone above the analysis Nyquist frequency does not
// come back folded into the vocoder's output.
TEST(FixedRatioResampler, EngineVocoderHearsNoAliases) {
  using namespace DspEngineTest;
  for (float rate : {96000.0f, 192000.0f}) {
    const int n = static_cast<int>(rate);
    auto run = [&](double carrierHz) {
      // Each run builds its own engine, so no state passes from one carrier to the next.
      EngineHolder h(rate, 512);
      Streams s(static_cast<std::size_t>(n));
      s.in[0] = TestKit::WhiteNoise(static_cast<std::size_t>(n), 3, 0.5);
      s.in[1] = s.in[0];
      s.in[2] = TestKit::Sine(carrierHz, rate, static_cast<std::size_t>(n), 0.5);
      s.in[3] = s.in[2];
      Args a;
      a.algorithmCode = kSpectral;
      RunStreams(h.engine, a, s, 512);
      // Only the second half of the one-second stream is measured, which leaves out latency and
      // start-up.
      return TestKit::Rms(s.out[0].data() + n / 2, static_cast<std::size_t>(n / 2));
    };
    // 18 kHz is the frequency at which the 30 kHz carrier would reappear, so both runs are
    // compared in the same part of the spectrum.
    const double inBand = run(18000.0);
    const double folded = run(30000.0);  // would fold to 18 kHz at the 48 kHz analysis rate
    // The in-band level is the divisor below, so it has to be clearly above silence for the ratio
    // to mean anything.
    EXPECT_GT(inBand, 1e-3);
    EXPECT_LT(TestKit::ToDb(folded / inBand), -50.0) << rate;  // measured -55.5 and -59.6 dB
  }
}

// What the plain rate converter leaves when decimating by 2: its first row is (0, 0, 1, 0), so
// content above the new Nyquist frequency folds back at full level. Kept as a record of why
// the engine converts through the band-limited converters instead.
TEST(FixedRatioResampler, PlainRateConverterFoldsBack) {
  RateConverter c;
  RateConverterInit(c);
  RateConverterSetRatio(c, 2.0, 1.0);
  const auto x = TestKit::Sine(30000.0, 96000.0, 8192, 1.0);
  // 8192 inputs at a ratio of 2 give about 4096 outputs, which fit in the 5000 allowed.
  std::vector<float> y(5000);
  std::int32_t produced = 0;
  RateConverterProcess(c, x.data(), y.data(), 8192, produced, 5000);
  // The 30 kHz tone is looked for at 48000 - 30000 = 18000 Hz. The bound is a lower one: the alias
  // must come through within 1 dB of the original level.
  EXPECT_GT(TestKit::ToDb(TestKit::SineAmplitude(y.data() + 100, static_cast<std::size_t>(produced - 100),
                                                 48000.0, 18000.0)),
            -1.0);
  RateConverterRelease(c);
}

}  // namespace

// The DSP engine's flat interface: handles, latency and alignment, block-size invariance,
// caller buffers, non-finite inputs, silence and allocations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "DspEngineTestSupport.h"
#include "product/dsp/simd/SimdLevel.h"
#include "testing/AllocCounter.h"
#include "testing/DspTestKit.h"

namespace {

using namespace DspEngineTest;
using Qor::Engines::DspEngineGetLatency;

constexpr float kRates[] = {44100.0f, 48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f};

std::string Name(float rate, float algorithm) {
  return "rate " + std::to_string(static_cast<int>(rate)) + " algorithm " +
         std::to_string(static_cast<int>(algorithm));
}

// One block, after asking the engine what latency these settings give: the block must report
// exactly that.
void RunAndCompareLatency(Qor::Engines::DspEngine* engine, const Args& a, Streams& s, int n) {
  const int predicted = Qor::Engines::DspEngineGetLatencyFor(
      a.vocoderOff, a.algorithmCode, a.synthLatencyGiven ? &a.synthLatency : nullptr, engine);
  RunStreams(engine, a, s, n);
  EXPECT_EQ(DspEngineGetLatency(engine), predicted)
      << "vocoder off " << a.vocoderOff << ", algorithm " << a.algorithmCode << ", synth " << a.synthLatency;
}

int PeakIndex(const std::vector<float>& x) {
  return static_cast<int>(
      std::max_element(x.begin(), x.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); }) -
      x.begin());
}

TEST(DspEngine, NullHandleAndEmptyBlocks) {
  std::vector<float> left(64, 5.0f), right(64, 6.0f);
  std::vector<float> in(64, 0.5f);
  const float* signals[5] = {in.data(), in.data(), in.data(), in.data(), in.data()};
  float* outputs[2] = {left.data(), right.data()};
  Args a;
  EXPECT_EQ(Process(nullptr, a, 64, signals, outputs), 1);
  EXPECT_EQ(Process(nullptr, a, 0, signals, outputs), 0);
  EXPECT_EQ(DspEngineGetLatency(nullptr), 0);
  EXPECT_EQ(Qor::Engines::DspEngineGetLatencyFor(0, kSpectral, nullptr, nullptr), 0);
  Qor::Engines::DspEngineDestroy(nullptr);
  EXPECT_TRUE(std::all_of(left.begin(), left.end(), [](float v) { return v == 5.0f; }));
  EXPECT_TRUE(std::all_of(right.begin(), right.end(), [](float v) { return v == 6.0f; }));

  EngineHolder h(48000.0f, 256);
  ASSERT_NE(h.engine, nullptr);
  EXPECT_EQ(DspEngineGetLatency(h.engine), 0);
  EXPECT_EQ(Process(h.engine, a, 0, signals, outputs), 0);
  EXPECT_EQ(Process(h.engine, a, -5, signals, outputs), 0);
  EXPECT_EQ(left[0], 5.0f);
  EXPECT_EQ(DspEngineGetLatency(h.engine), 0);
  EXPECT_STREQ(Qor::Engines::DspEngineGetVersion(), "4.0.18.0 [2309211245]");
  EXPECT_EQ(Qor::Engines::DspEngineGetVersion(), Qor::Engines::DspEngineGetVersion());
  EXPECT_EQ(Qor::Engines::DspEngineCreate(1.0e7f, 256), nullptr);
}

// The process entry leaves flush-to-zero and denormals-are-zero set on the calling thread.
TEST(DspEngine, SetsFlushToZero) {
  const Qor::simd::CDenormalsKeptScope hostMode;
  EngineHolder h(48000.0f, 64);
  Streams s(64);
  Args a;
  RunStreams(h.engine, a, s, 64);
  EXPECT_TRUE(Qor::simd::DenormalsFlushedOnThisThread());
}

// Latency per rate: 1024 frame samples at the analysis rate (rate / 44100 rounded down times
// the host rate's samples) plus 24 F host samples on each side of the band-limited converters.
// The engine gives each block's latency beforehand too, the first block's included.
TEST(DspEngine, LatencyTable) {
  struct Row {
    float rate;
    int kernel;
  };
  const Row rows[] = {{44100, 1024},        {48000, 1024},        {88200, 2048 + 96}, {96000, 2048 + 96},
                      {176400, 4096 + 192}, {192000, 4096 + 192}, {32000, 1024}};
  for (const Row& row : rows) {
    for (float algorithm : {kSpectral, kLpcMedium, kSpeechDetailed}) {
      EngineHolder h(row.rate, 128);
      Streams s(128);
      Args a;
      a.algorithmCode = algorithm;
      RunAndCompareLatency(h.engine, a, s, 128);
      EXPECT_EQ(DspEngineGetLatency(h.engine), row.kernel) << Name(row.rate, algorithm);
      // A longer SYNTH latency sets the engine's; the vocoder off leaves only the SYNTH's.
      a.synthLatency = row.kernel + 100;
      RunAndCompareLatency(h.engine, a, s, 128);
      EXPECT_EQ(DspEngineGetLatency(h.engine), row.kernel + 100);
      a.synthLatency = 512;
      a.vocoderOff = 1;
      RunAndCompareLatency(h.engine, a, s, 128);
      EXPECT_EQ(DspEngineGetLatency(h.engine), 512);
      // Without a pointer the last SYNTH latency stays.
      a.synthLatencyGiven = false;
      a.vocoderOff = 0;
      RunAndCompareLatency(h.engine, a, s, 128);
      EXPECT_EQ(DspEngineGetLatency(h.engine), std::max(512, row.kernel));
    }
    EngineHolder h(row.rate, 128);
    Streams s(128);
    Args a;
    a.algorithmCode = kLiveTight;
    RunAndCompareLatency(h.engine, a, s, 128);
    EXPECT_EQ(DspEngineGetLatency(h.engine), 0) << "the filter-bank graph adds none";
    a.synthLatency = 1 << 30;  // held to a second
    RunAndCompareLatency(h.engine, a, s, 128);
  }
}

// Impulses in the dry voice, the carrier and the pitch voice come out exactly at the latency
// (the pitch voice arrives already delayed by the SYNTH latency); through the vocoder, the
// phase-keeping algorithms put the impulse exactly there too.
TEST(DspEngine, ImpulsesArriveAtTheReportedLatency) {
  for (float rate : kRates) {
    for (float algorithm : kAlgorithms) {
      const int at = static_cast<int>(rate * 0.2f);  // after the gain smoothers have settled
      const int n = at + 15000;
      struct Path {
        int input;
        float Args::*gain;
        int pitch;
      };
      const Path paths[] = {{0, &Args::voiceGain, 0}, {2, &Args::carrierGain, 0}, {4, &Args::voiceGain, 1}};
      int latency = -1;
      for (const Path& path : paths) {
        EngineHolder h(rate, 512);
        Streams s(n);
        s.in[static_cast<std::size_t>(path.input)][at] = 1.0f;
        Args a;
        a.algorithmCode = algorithm;
        a.vocoderGain = 0.0f;
        a.*path.gain = 1.0f;
        a.pitchQuantiserOn = path.pitch;
        a.synthLatency = 512;
        RunStreams(h.engine, a, s, 256);
        latency = DspEngineGetLatency(h.engine);
        const int expected = at + latency - (path.pitch ? 512 : 0);
        EXPECT_EQ(PeakIndex(s.out[0]), expected) << Name(rate, algorithm) << " input " << path.input;
        EXPECT_NEAR(s.out[0][static_cast<std::size_t>(expected)], 1.0f, 1e-4f) << Name(rate, algorithm);
      }

      // Vocoder bus: the same impulse as voice and carrier.
      EngineHolder h(rate, 512);
      Streams s(n);
      for (int i = 0; i < 4; ++i) s.in[static_cast<std::size_t>(i)][at] = 1.0f;
      Args a;
      a.algorithmCode = algorithm;
      RunStreams(h.engine, a, s, 256);
      latency = DspEngineGetLatency(h.engine);
      const std::vector<float>& y = s.out[0];
      const int peak = PeakIndex(y);
      const float level = std::fabs(y[static_cast<std::size_t>(peak)]);
      ASSERT_GT(level, 1e-3f) << Name(rate, algorithm);
      int first = -1, last = -1;
      for (int i = 0; i < n; ++i) {
        if (std::fabs(y[static_cast<std::size_t>(i)]) > 0.02f * level) {
          if (first < 0) first = i;
          last = i;
        }
      }
      const int factor = rate < 50000 ? 1 : static_cast<int>(rate / 44100);
      if (algorithm == kSpectral || algorithm == kLpcMedium) {
        EXPECT_EQ(peak, at + latency) << Name(rate, algorithm);
      } else if (algorithm == kLiveTight) {
        // Minimum-phase filters: causal from the latency on.
        for (int i = 0; i < at + latency; ++i) ASSERT_EQ(y[static_cast<std::size_t>(i)], 0.0f) << i;
        EXPECT_LE(first - at - latency, 16) << Name(rate, algorithm);
      } else {
        // The band vocoder's quadratic phase advances the highs; the lows, which it leaves in
        // place, end the response at the latency.
        EXPECT_NEAR(last, at + latency, 16 * factor) << Name(rate, algorithm);
        EXPECT_GE(first, at + latency - 320 * factor) << Name(rate, algorithm);
      }
    }
  }
}

// The same streams in blocks of 64 and of 512 give the same output.
TEST(DspEngine, BlockSizeInvariance) {
  for (float rate : {48000.0f, 96000.0f, 192000.0f}) {
    for (float algorithm : kAlgorithms) {
      for (int stereo = 0; stereo < 2; ++stereo) {
        const int n = 20000;
        Streams small(n), large(n);
        const auto voice = TestKit::WhiteNoise(n, 3, 0.4);
        const auto carrier = TestKit::Sawtooth(110.0, rate, n, 0.5);
        for (Streams* s : {&small, &large}) {
          for (int i = 0; i < n; ++i) {
            const float envelope = 0.5f + 0.5f * std::sin(static_cast<float>(i) * 0.001f);
            s->in[0][static_cast<std::size_t>(i)] = voice[static_cast<std::size_t>(i)] * envelope;
            s->in[1][static_cast<std::size_t>(i)] = -voice[static_cast<std::size_t>(i)];
            s->in[2][static_cast<std::size_t>(i)] = carrier[static_cast<std::size_t>(i)];
            s->in[3][static_cast<std::size_t>(i)] = 0.5f * carrier[static_cast<std::size_t>(i)];
            s->in[4][static_cast<std::size_t>(i)] = voice[static_cast<std::size_t>(i)];
          }
        }
        Args a;
        a.algorithmCode = algorithm;
        a.stereo = stereo;
        a.voiceGain = 0.3f;
        a.carrierGain = 0.2f;
        a.hfPassThrough = 0.5f;
        a.chorusOn = 1;
        a.compressorOn = 1;
        a.eqGainsDb[2] = 6.0f;
        EngineHolder e64(rate, 64), e512(rate, 512);
        RunStreams(e64.engine, a, small, 64);
        RunStreams(e512.engine, a, large, 512);
        for (int c = 0; c < 2; ++c) {
          double worst = 0.0;
          for (int i = 0; i < n; ++i) {
            worst = std::max(
                worst, static_cast<double>(
                           std::fabs(small.out[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] -
                                     large.out[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)])));
          }
          EXPECT_EQ(worst, 0.0) << Name(rate, algorithm) << " stereo " << stereo << " channel " << c;
        }
        if (stereo == 1 && rate == 96000.0f) {
          // Blocks longer than the engine was made for are processed in pieces, to the same result.
          Streams pieces = large;
          EngineHolder small64(rate, 64);
          RunStreams(small64.engine, a, pieces, 512);
          EXPECT_EQ(pieces.out[0], small.out[0]) << Name(rate, algorithm);
          EXPECT_EQ(pieces.out[1], small.out[1]) << Name(rate, algorithm);
        }
      }
    }
  }
}

// Null outputs are skipped, an output given twice receives the right channel, null inputs
// read as silence; and with the vocoder off the equaliser never touches what the caller left
// in its buffers.
TEST(DspEngine, CallerBuffers) {
  for (float rate : {44100.0f, 96000.0f}) {
    for (float algorithm : {kLiveTight, kSpectral}) {
      const int n = 4096;
      Streams ref(n);
      const auto noise = TestKit::WhiteNoise(n, 9, 0.3);
      for (int i = 0; i < 4; ++i) ref.in[static_cast<std::size_t>(i)] = noise;
      Args a;
      a.algorithmCode = algorithm;
      a.stereo = 1;
      a.voiceGain = 0.5f;
      a.voicePairIndex = 0;
      ref.in[1] = TestKit::Sawtooth(200.0, rate, n, 0.3);
      EngineHolder reference(rate, 256);
      RunStreams(reference.engine, a, ref, 256);

      EngineHolder shared(rate, 256), leftOnly(rate, 256), none(rate, 256);
      std::vector<float> same(n, 7.0f), left(n, 7.0f);
      for (int pos = 0; pos < n; pos += 256) {
        const float* in[5];
        for (int i = 0; i < 5; ++i) in[i] = ref.in[static_cast<std::size_t>(i)].data() + pos;
        float* twice[2] = {same.data() + pos, same.data() + pos};
        float* first[2] = {left.data() + pos, nullptr};
        ASSERT_EQ(Process(shared.engine, a, 256, in, twice), 0);
        ASSERT_EQ(Process(leftOnly.engine, a, 256, in, first), 0);
        ASSERT_EQ(Process(none.engine, a, 256, in, nullptr), 0);
      }
      EXPECT_EQ(same, ref.out[1]) << Name(rate, algorithm);
      EXPECT_EQ(left, ref.out[0]) << Name(rate, algorithm);

      // Missing signals read as zeros.
      EngineHolder nullSignals(rate, 256), zeros(rate, 256);
      Streams z(n);
      RunStreams(zeros.engine, a, z, 256);
      std::vector<float> l(n), r(n);
      for (int pos = 0; pos < n; pos += 256) {
        float* out[2] = {l.data() + pos, r.data() + pos};
        ASSERT_EQ(Process(nullSignals.engine, a, 256, nullptr, out), 0);
      }
      EXPECT_EQ(l, z.out[0]);
      EXPECT_EQ(r, z.out[1]);

      // Vocoder off: the output is the delayed modulator pair, whatever the caller's buffers held.
      Args off = a;
      off.vocoderOff = 1;
      off.voiceGain = 0.0f;
      off.eqGainsDb.fill(12.0f);
      const int m = 30000;
      Streams b(m), c(m);
      b.in[0] = TestKit::WhiteNoise(m, 10, 0.3);
      b.in[1] = TestKit::Sawtooth(200.0, rate, m, 0.3);
      c.in = b.in;
      for (auto& o : b.out) std::fill(o.begin(), o.end(), std::numeric_limits<float>::quiet_NaN());
      for (auto& o : c.out) std::fill(o.begin(), o.end(), 1.0e30f);
      EngineHolder bypass(rate, 256), bypass2(rate, 256);
      RunStreams(bypass.engine, off, b, 256);
      RunStreams(bypass2.engine, off, c, 256);
      EXPECT_EQ(b.out[0], c.out[0]);
      EXPECT_EQ(b.out[1], c.out[1]);
      const int latency = DspEngineGetLatency(bypass.engine);
      // Nor did the garbage reach the equaliser's state: switched on, both engines agree.
      Streams b2 = b, c2 = c;
      Args on = off;
      on.vocoderOff = 0;
      RunStreams(bypass.engine, on, b2, 256);
      RunStreams(bypass2.engine, on, c2, 256);
      EXPECT_EQ(b2.out[0], c2.out[0]);
      for (int i = m - 4000; i < m; ++i) {
        ASSERT_NEAR(b.out[0][static_cast<std::size_t>(i)], b.in[0][static_cast<std::size_t>(i - latency)],
                    1e-4f);
        ASSERT_NEAR(b.out[1][static_cast<std::size_t>(i)], b.in[1][static_cast<std::size_t>(i - latency)],
                    1e-4f);
      }
    }
  }
}

// A burst of NaN and infinity gives the same output as silence in its place: nothing of it
// stays in any state.
TEST(DspEngine, NonFiniteInputsLeaveNoTrace) {
  for (float rate : {48000.0f, 96000.0f}) {
    for (float algorithm : kAlgorithms) {
      const int n = 16384;
      Streams clean(n), dirty(n);
      const auto noise = TestKit::WhiteNoise(n, 5, 0.3);
      for (int i = 0; i < 5; ++i) clean.in[static_cast<std::size_t>(i)] = noise;
      dirty.in = clean.in;
      for (int i = 3000; i < 3300; ++i) {
        for (int c = 0; c < 5; ++c) {
          clean.in[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] = 0.0f;
          dirty.in[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] =
              (i + c) % 3 == 0   ? std::numeric_limits<float>::quiet_NaN()
              : (i + c) % 3 == 1 ? std::numeric_limits<float>::infinity()
                                 : -std::numeric_limits<float>::infinity();
        }
      }
      Args a;
      a.algorithmCode = algorithm;
      a.voiceGain = 0.2f;
      a.carrierGain = 0.2f;
      a.chorusOn = 1;
      a.reverbOn = 1;
      a.reverbMix = 0.3f;
      a.tracesTime = 0.0f;
      EngineHolder ce(rate, 256), de(rate, 256);
      // Both reverbs start their modulation from the same point only when created in the same
      // second; the reverb's modulation does not touch the comparison below when equal.
      RunStreams(ce.engine, a, clean, 256);
      RunStreams(de.engine, a, dirty, 256);
      for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < n; ++i) {
          ASSERT_TRUE(std::isfinite(dirty.out[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)]))
              << Name(rate, algorithm) << " at " << i;
        }
      }
      // Without the reverb (whose modulation starts from the clock) the two runs agree exactly.
      Args dry = a;
      dry.reverbOn = 0;
      EngineHolder ce2(rate, 256), de2(rate, 256);
      Streams clean2 = clean, dirty2 = dirty;
      RunStreams(ce2.engine, dry, clean2, 256);
      RunStreams(de2.engine, dry, dirty2, 256);
      EXPECT_EQ(clean2.out[0], dirty2.out[0]) << Name(rate, algorithm);
      EXPECT_EQ(clean2.out[1], dirty2.out[1]) << Name(rate, algorithm);
    }
  }

  // Non-finite arguments are taken as 0 and never poison the smoothers, the equaliser or the chorus.
  EngineHolder h(48000.0f, 256);
  Streams s(4096);
  s.in[0] = TestKit::WhiteNoise(4096, 1, 0.3);
  s.in[2] = s.in[0];
  Args bad;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  bad.vocoderGain = nan;
  bad.outputGainDb = std::numeric_limits<float>::infinity();
  bad.chorusOn = 1;
  bad.chorusRate = nan;
  bad.eqGainsDb[0] = nan;
  bad.formantShift = nan;
  bad.drive = nan;
  RunStreams(h.engine, bad, s, 256);
  Args good;
  good.chorusOn = 1;
  RunStreams(h.engine, good, s, 256);
  for (float v : s.out[0]) ASSERT_TRUE(std::isfinite(v));
  EXPECT_GT(TestKit::Rms(s.out[0].data() + 3000, 1000), 1e-4);
}

// Silence in both inputs gives exact silence out, for the algorithms that promise it.
TEST(DspEngine, SilenceGivesSilence) {
  for (float rate : {44100.0f, 96000.0f, 192000.0f}) {
    for (float algorithm : {kSpectral, kSpeechDetailed, kSlopedBands, kLiveTight}) {
      EngineHolder h(rate, 512);
      Streams s(8192);
      Args a;
      a.algorithmCode = algorithm;
      a.voiceGain = 1.0f;
      a.carrierGain = 1.0f;
      a.tracesTime = 0.5f;
      a.hfPassThrough = 1.0f;
      a.unvoicedLevel = 1.0f;
      a.chorusOn = 1;
      a.reverbOn = 1;
      a.reverbMix = 0.5f;
      RunStreams(h.engine, a, s, 512);
      for (int c = 0; c < 2; ++c) {
        for (float v : s.out[static_cast<std::size_t>(c)]) ASSERT_EQ(v, 0.0f) << Name(rate, algorithm);
      }
    }
  }
}

// Switching the vocoder off and on again must not replay what its channels held: with the
// voice silent after the switch, the output is silent.
TEST(DspEngine, ReEnablingTheVocoderStartsFromSilence) {
  constexpr int kBlock = 512;
  for (float rate : {48000.0f, 192000.0f}) {
    for (float algorithm : kAlgorithms) {
      EngineHolder h(rate, kBlock);
      const auto n = static_cast<std::size_t>(rate / 2);
      Streams loud(n);
      loud.in[0] = TestKit::WhiteNoise(n, 7, 0.5);
      loud.in[1] = loud.in[0];
      loud.in[2] = TestKit::Sawtooth(110.0, rate, n, 0.5);
      loud.in[3] = loud.in[2];
      Args a;
      a.algorithmCode = algorithm;
      RunStreams(h.engine, a, loud, kBlock);
      ASSERT_GT(TestKit::Rms(loud.out[0].data(), n), 1e-3) << Name(rate, algorithm);

      Streams quiet(n);
      quiet.in[2] = loud.in[2];
      quiet.in[3] = loud.in[3];
      Args off = a;
      off.vocoderOff = 1;
      Streams gap(kBlock);
      RunStreams(h.engine, off, gap, kBlock);
      RunStreams(h.engine, a, quiet, kBlock);
      for (int c = 0; c < 2; ++c) {
        const auto& out = quiet.out[static_cast<std::size_t>(c)];
        ASSERT_LT(std::fabs(out[static_cast<std::size_t>(PeakIndex(out))]), 1e-4f) << Name(rate, algorithm);
      }
    }
  }
}

// How the mix takes its signals: the SYNTH boost of the carrier, the pitch voice in place of
// the dry voice, and the bus of a switched-off vocoder (the modulator pair, or with flipped
// inputs the carrier pair, boosted only in the graph variant).
TEST(DspEngine, MixRouting) {
  struct Case {
    float algorithm;
    int vocoderOff, voicePair, synthOn, pitch;
    float voiceGain, carrierGain, vocoderGain;
    int input;       // where the impulse enters
    float expected;  // level at the latency
  };
  const Case cases[] = {
      {kSpectral, 0, 0, 1, 0, 0, 1, 0, 2, 1.678f},  // boosted carrier
      {kLiveTight, 0, 0, 1, 0, 0, 1, 0, 2, 1.678f},
      {kSpectral, 0, 0, 0, 0, 0, 1, 0, 2, 1.0f},
      {kSpectral, 0, 0, 0, 1, 1, 0, 0, 4, 1.0f},  // pitch voice replaces the voice
      {kSpectral, 0, 0, 0, 1, 1, 0, 0, 0, 0.0f},
      {kSpectral, 1, 0, 1, 0, 0, 0, 1, 0, 1.0f},     // bypass bus: modulator pair
      {kSpectral, 1, 2, 1, 0, 0, 0, 1, 0, 1.0f},     // flipped: carrier pair, not boosted
      {kLiveTight, 1, 2, 1, 0, 0, 0, 1, 0, 1.678f},  // flipped, graph: boosted
      {kLiveTight, 1, 0, 1, 1, 0, 0, 1, 0, 1.0f},    // the bypass bus keeps the unquantised voice
  };
  for (const Case& c : cases) {
    const int n = 12000, at = 9000;
    EngineHolder h(44100.0f, 256);
    Streams s(n);
    s.in[static_cast<std::size_t>(c.input)][at] = 1.0f;
    Args a;
    a.algorithmCode = c.algorithm;
    a.vocoderOff = c.vocoderOff;
    a.voicePairIndex = c.voicePair;
    a.carrierPairIndex = 2 - c.voicePair;
    a.synthOn = c.synthOn;
    a.pitchQuantiserOn = c.pitch;
    a.voiceGain = c.voiceGain;
    a.carrierGain = c.carrierGain;
    a.vocoderGain = c.vocoderGain;
    a.stereo = 1;
    RunStreams(h.engine, a, s, 256);
    const int latency = DspEngineGetLatency(h.engine);
    EXPECT_NEAR(s.out[0][static_cast<std::size_t>(at + latency)], c.expected, 1e-3f)
        << "algorithm " << c.algorithm << " off " << c.vocoderOff << " pair " << c.voicePair << " input "
        << c.input;
  }
}

// After creation nothing allocates: every algorithm, rate, stereo switch and block length,
// including blocks longer than the maximum given at creation.
TEST(DspEngine, ProcessDoesNotAllocate) {
  for (float rate : {44100.0f, 96000.0f, 192000.0f}) {
    EngineHolder h(rate, 512);
    const int n = 3000;
    Streams s(n);
    s.in[0] = TestKit::WhiteNoise(n, 2, 0.3);
    s.in[2] = TestKit::Sawtooth(100.0, rate, n, 0.3);
    Args a;
    a.chorusOn = 1;
    a.reverbOn = 1;
    a.reverbMix = 0.2f;
    a.tracesTime = 0.3f;
    a.compressorOn = 1;
    TestKit::AllocationScope scope;
    for (int round = 0; round < 2; ++round) {
      for (float algorithm : kAlgorithms) {
        for (int block : {1, 32, 500, 512, 1500}) {
          a.algorithmCode = algorithm;
          a.stereo = block % 2;
          a.voicePairIndex = round * 2;
          a.carrierPairIndex = 2 - round * 2;
          RunStreams(h.engine, a, s, block);
        }
      }
    }
    EXPECT_EQ(scope.Count(), 0u) << "rate " << rate;
  }
}

// Algorithm values outside the defined codes run the nearest defined algorithm.
TEST(DspEngine, UndefinedAlgorithmCodesRunTheNearest) {
  const std::pair<float, float> cases[] = {
      {-7.0f, 0.0f}, {3.0f, 1.0f}, {4.4f, 6.0f}, {15.0f, 21.0f}, {99.0f, 21.0f}};
  for (auto [given, nearest] : cases) {
    Streams x(6000), y(6000);
    const auto noise = TestKit::WhiteNoise(6000, 4, 0.3);
    for (Streams* s : {&x, &y}) {
      s->in[0] = noise;
      s->in[2] = TestKit::Sawtooth(150.0, 48000.0, 6000, 0.3);
    }
    Args a, b;
    a.algorithmCode = given;
    b.algorithmCode = nearest;
    EngineHolder ha(48000.0f, 256), hb(48000.0f, 256);
    RunStreams(ha.engine, a, x, 256);
    RunStreams(hb.engine, b, y, 256);
    EXPECT_EQ(x.out[0], y.out[0]) << given;
    EXPECT_GT(TestKit::Rms(x.out[0].data() + 3000, 3000), 1e-3) << given;
  }
}

}  // namespace

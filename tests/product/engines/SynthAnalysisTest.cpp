#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "product/engines/synth/analysis/SynthAnalysis.h"
#include "testing/AllocCounter.h"
#include "testing/DspTestKit.h"

using namespace Qor::Synth;

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace synthAnalysisTest {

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

// A capture freezes the frame that ended three hops before its hop: a tone that began k hops
// earlier is in it whole for k of 7 or more, not at all for k of 3 or fewer, also long after
// the input history has gone round.
TEST(SynthSpectralFreeze, ACaptureTakesTheFrameThatEndedThreeHopsBefore) {
  constexpr int kHop = SpectralFreeze::kHop;
  for (int hopsOfNew : {3, 7}) {
    SpectralFreeze f(kRate);
    RunFreeze(f, TestKit::Sine(1000.0, kRate, 21 * kHop, 0.5), false, true);
    const auto high = TestKit::Sine(3000.0, kRate, hopsOfNew * kHop, 0.5);
    RunFreeze(f, std::vector<float>(high.begin(), high.end() - kHop), false, true);
    RunFreeze(f, std::vector<float>(high.end() - kHop, high.end()), true, true);
    ASSERT_TRUE(f.IsFrozen());
    const int bin1k = int(std::lround(1000.0 / f.BinWidth()));
    const int bin3k = int(std::lround(3000.0 / f.BinWidth()));
    const float old = f.FreezeMagnitudes()[bin1k], now = f.FreezeMagnitudes()[bin3k];
    if (hopsOfNew == 3) {
      EXPECT_GT(old, 100.0f);
      EXPECT_LT(now, 1.0f);
    } else {
      EXPECT_GT(now, 100.0f);
      EXPECT_LT(old, 1.0f);
    }
  }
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

namespace {

// A test signal with exact zeros (runs of them and single ones), non-finite samples, and a
// sine, from the 15-bit generator.
std::vector<float> MixedSignal(int n, unsigned seed) {
  std::vector<float> x(static_cast<std::size_t>(n));
  unsigned state = seed;
  for (int i = 0; i < n; ++i) {
    state = state * 214013u + 2531011u;
    const int r = int((state >> 16) & 0x7FFF);
    float v = float(std::sin(0.05 * i)) * 0.4f + float(r - 16384) / 65536.0f;
    if ((i / 300) % 5 == 1) v = 0.0f;  // a silent stretch
    if (r % 97 == 0) v = 0.0f;         // single zeros
    if (r % 211 == 0) v = -0.0f;
    if (r % 401 == 0) v = INFINITY;
    if (r % 409 == 0) v = -INFINITY;
    if (r % 419 == 0) v = NAN;
    x[std::size_t(i)] = v;
  }
  return x;
}

bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), sizeof(float) * a.size()) == 0;
}

const int kRuns[] = {1, 3, 4, 5, 7, 17, 31, 64, 100, 511, 512, 513, 1000, 2, 2048, 3000, 9};

// The analyser one sample at a time, as its description has it: every hop (a third of the frame)
// the last frame's sign changes (the first sample counting as one, an exact zero keeping the
// sign before it) and magnitude sum, spread over a Hann window into two accumulators whose first
// hop is the output.
class PlainAnalyser {
 public:
  explicit PlainAnalyser(int frame)
      : a(std::max(frame, 3)),
        hop(a / 3),
        pos(a - hop),
        queue(Row()),
        zc(Row()),
        env(Row()),
        zcAcc(Row()),
        envAcc(Row()),
        window(std::size_t(a)) {
    for (int j = 0; j < a; ++j)
      window[std::size_t(j)] = float(0.5 - 0.5 * std::cos(6.283185307179586 * double(j) / double(a)));
  }

  void Process(int n, const float* x, float* zcOut, float* envOut) {
    for (int i = 0; i < n; ++i) {
      queue[std::size_t(pos)] = std::isfinite(x[i]) ? x[i] : 0.0f;
      zcOut[i] = zc[std::size_t(pos - (a - hop))];
      envOut[i] = env[std::size_t(pos - (a - hop))];
      if (++pos == a) {
        pos = a - hop;
        Frame();
      }
    }
  }

 private:
  std::vector<float> Row() const { return std::vector<float>(2 * std::size_t(a)); }

  void Frame() {
    int previous = 0, crossings = 0;
    float sum = 0.0f;
    for (int j = 0; j < a; ++j) {
      const float x = queue[std::size_t(j)];
      const int sign = x > 0.0f ? 1 : (x < 0.0f ? -1 : previous);
      crossings += sign != previous;
      previous = sign;
      sum += std::fabs(x);
    }
    const float z = float(crossings) * (4.0f / float(a)) / 3.0f;
    const float e = sum * (8.0f / float(a)) / 3.0f;
    for (int j = 0; j < a; ++j) {
      zcAcc[std::size_t(j)] += z * window[std::size_t(j)];
      envAcc[std::size_t(j)] += e * window[std::size_t(j)];
    }
    std::copy_n(zcAcc.begin(), hop, zc.begin());
    std::copy_n(envAcc.begin(), hop, env.begin());
    for (auto* row : {&zcAcc, &envAcc}) std::copy(row->begin() + hop, row->begin() + hop + a, row->begin());
    std::copy(queue.begin() + hop, queue.begin() + a, queue.begin());
  }

  int a, hop, pos;
  std::vector<float> queue, zc, env, zcAcc, envAcc, window;
};

}  // namespace

TEST(SynthInputAnalyser, RunsMatchThePerSampleModelBitForBit) {
  // Frame sizes from the smallest through the rates' powers of two; blocks of many lengths,
  // so frame ends fall anywhere in a block; frames with and without exact zeros.
  for (int frame : {1, 3, 5, 64, 128, 256, 1024}) {
    InputAnalyser fast(frame);
    PlainAnalyser plain(frame);
    const auto x = MixedSignal(12000, unsigned(frame));
    std::vector<float> zf(x.size()), ef(x.size()), zp(x.size()), ep(x.size());
    std::size_t at = 0;
    for (int k = 0; at < x.size(); ++k) {
      const int n = std::min(kRuns[k % std::size(kRuns)], int(x.size() - at));
      fast.Process(n, x.data() + at, zf.data() + at, ef.data() + at);
      plain.Process(n, x.data() + at, zp.data() + at, ep.data() + at);
      at += std::size_t(n);
    }
    EXPECT_TRUE(SameBits(zf, zp)) << "frame " << frame;
    EXPECT_TRUE(SameBits(ef, ep)) << "frame " << frame;
    // Both counted crossings and magnitudes: not all silent.
    float most = 0.0f;
    for (float v : zf) most = std::max(most, v);
    EXPECT_GT(most, 0.0f) << "frame " << frame;
  }
}

TEST(SynthInputAnalyser, SkippedBlocksCatchUpBitForBit) {
  // Frames whose hop divides them and frames it does not; skips shorter than a hop, of about the
  // frames one value reaches and far longer, from the start and after a reset; every processed
  // block must give what an analyser that processed every block gives.
  const int pattern[] = {1, 0, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  for (int frame : {3, 64, 96, 128, 256}) {
    for (bool skipFirst : {false, true}) {
      InputAnalyser skipping(frame), always(frame);
      const auto x = MixedSignal(40000, 3u + unsigned(frame));
      std::vector<float> zs(x.size()), es(x.size()), za(x.size()), ea(x.size());
      std::size_t at = 0;
      for (int k = 0; at < x.size(); ++k) {
        if (k == 40) {
          skipping.Reset();
          always.Reset();
        }
        const int n = std::min(kRuns[k % std::size(kRuns)], int(x.size() - at));
        const bool read = (k == 0 && skipFirst) ? false : pattern[k % std::size(pattern)] != 0;
        always.Process(n, x.data() + at, za.data() + at, ea.data() + at);
        if (read) {
          skipping.Process(n, x.data() + at, zs.data() + at, es.data() + at);
        } else {
          skipping.Skip(n, x.data() + at);
          std::copy_n(za.data() + at, n, zs.data() + at);
          std::copy_n(ea.data() + at, n, es.data() + at);
        }
        at += std::size_t(n);
      }
      EXPECT_TRUE(SameBits(zs, za)) << "frame " << frame << " skip first " << skipFirst;
      EXPECT_TRUE(SameBits(es, ea)) << "frame " << frame << " skip first " << skipFirst;
    }
  }
}

TEST(SynthSpectralFreeze, RunsMatchThePerSamplePathBitForBit) {
  // Through capture, the fade in, the frozen resynthesis, bypass and the fade out, with blocks
  // of many lengths, in place and apart, and with no input or no output.
  struct Step {
    bool capture, bypass;
    int samples;
  };
  const Step steps[] = {{false, false, 9000}, {true, true, 3000},  {true, false, 5000},  {true, true, 700},
                        {false, true, 4000},  {true, false, 6000}, {false, false, 2600}, {true, false, 300}};
  for (int layout = 0; layout < 4; ++layout) {
    SpectralFreeze fast(kRate), plain(kRate);
    const auto x = MixedSignal(31000, 7u + unsigned(layout));
    std::vector<float> inPlaceFast = x, inPlacePlain = x;
    std::vector<float> outFast(x.size(), 1.0f), outPlain(x.size(), 1.0f);
    std::size_t at = 0;
    int k = layout;
    for (const Step& s : steps) {
      const std::size_t end = std::min(x.size(), at + std::size_t(s.samples));
      while (at < end) {
        const int n = std::min(kRuns[std::size_t(k++) % std::size(kRuns)], int(end - at));
        switch (layout) {
          case 0:
            fast.Process(s.capture, s.bypass, n, inPlaceFast.data() + at, inPlaceFast.data() + at);
            plain.ProcessPlain(s.capture, s.bypass, n, inPlacePlain.data() + at, inPlacePlain.data() + at);
            break;
          case 1:
            fast.Process(s.capture, s.bypass, n, x.data() + at, outFast.data() + at);
            plain.ProcessPlain(s.capture, s.bypass, n, x.data() + at, outPlain.data() + at);
            break;
          case 2:
            fast.Process(s.capture, s.bypass, n, nullptr, outFast.data() + at);
            plain.ProcessPlain(s.capture, s.bypass, n, nullptr, outPlain.data() + at);
            break;
          default:
            fast.Process(s.capture, s.bypass, n, x.data() + at, nullptr);
            plain.ProcessPlain(s.capture, s.bypass, n, x.data() + at, nullptr);
            break;
        }
        at += std::size_t(n);
        ASSERT_EQ(fast.FadeGain(), plain.FadeGain()) << "layout " << layout << " at " << at;
      }
    }
    EXPECT_TRUE(SameBits(inPlaceFast, inPlacePlain)) << "layout " << layout;
    EXPECT_TRUE(SameBits(outFast, outPlain)) << "layout " << layout;
    EXPECT_TRUE(fast.IsFrozen());
    const std::vector<float> magFast(fast.FreezeMagnitudes(),
                                     fast.FreezeMagnitudes() + SpectralFreeze::kBins);
    const std::vector<float> magPlain(plain.FreezeMagnitudes(),
                                      plain.FreezeMagnitudes() + SpectralFreeze::kBins);
    EXPECT_TRUE(SameBits(magFast, magPlain)) << "layout " << layout;
  }
  // Buffers that overlap with an offset give what the per-sample path gives.
  SpectralFreeze fast(kRate), plain(kRate);
  auto a = MixedSignal(5000, 3u);
  auto b = a;
  fast.Process(false, false, 4000, a.data() + 1, a.data());
  plain.ProcessPlain(false, false, 4000, b.data() + 1, b.data());
  EXPECT_TRUE(SameBits(a, b));
}
}  // namespace synthAnalysisTest

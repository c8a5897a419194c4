#include <gtest/gtest.h>

#include <stdio.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "SynthTestSupport.h"
#include "product/engines/synth/analysis/SynthPitchTracker.h"
#include "product/engines/synth/shared/SynthMath.h"
#include "testing/AllocCounter.h"
#include "testing/DspTestKit.h"

using namespace Qor::Synth;

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace synthPitchTrackerTest {

namespace {

constexpr double kPi = 3.141592653589793;

// A harmonic tone with falling harmonics, like a voiced vowel.
std::vector<float> Harmonic(double f0, double rate, std::size_t n, double amp = 0.5) {
  std::vector<float> x(n, 0.0f);
  for (int h = 1; h * f0 < rate * 0.45 && h <= 30; ++h)
    for (std::size_t i = 0; i < n; ++i)
      x[i] += float(amp / h * std::sin(2.0 * kPi * h * f0 * double(i) / rate + 0.3 * h));
  return x;
}

// The 128 tuned notes the engine hands the tracker in the all-notes mode.
std::vector<float> AllNotes(float tuning = 440.0f) {
  std::vector<float> t(128);
  for (int i = 0; i < 128; ++i) t[std::size_t(i)] = NoteToFrequency(i, tuning);
  return t;
}

std::vector<float> RunTracker(PitchTracker& tracker, const std::vector<float>& in,
                              const float* gain = nullptr) {
  std::vector<float> out(in.size());
  const int block = 256;
  for (std::size_t i = 0; i < in.size(); i += block) {
    const int n = int(std::min<std::size_t>(block, in.size() - i));
    tracker.Process(n, in.data() + i, out.data() + i, gain ? gain + i : nullptr);
  }
  return out;
}

void Hann(float* x, int n) {
  for (int i = 0; i < n; ++i) x[i] *= float(0.5 - 0.5 * std::cos(2.0 * kPi * i / n));
}

// Reads a 16-bit mono WAV file (as espeak-ng writes it).
std::vector<float> ReadWav16(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::vector<float> out;
  std::size_t pos = 12;
  while (pos + 8 <= bytes.size()) {
    const std::string id(bytes.data() + pos, 4);
    std::uint32_t size;
    std::memcpy(&size, bytes.data() + pos + 4, 4);
    pos += 8;
    if (id == "data") {
      const std::size_t count = std::min<std::size_t>(size, bytes.size() - pos) / 2;
      for (std::size_t i = 0; i < count; ++i) {
        std::int16_t s;
        std::memcpy(&s, bytes.data() + pos + 2 * i, 2);
        out.push_back(float(s) / 32768.0f);
      }
      break;
    }
    pos += size;
  }
  return out;
}

}  // namespace

TEST(SynthPitchTracker, SizesFollowTheRate) {
  struct Case {
    float rate;
    int n;
  } cases[] = {{44100, 2048}, {48000, 2048}, {88200, 4096}, {96000, 4096}, {176400, 8192}, {192000, 8192}};
  for (const auto& c : cases) {
    PitchTracker t(2048, 64, c.rate, 440.0f);
    EXPECT_EQ(t.AnalysisSize(), c.n) << c.rate;
    EXPECT_EQ(t.Hop(), c.n / 16) << c.rate;
  }
}

TEST(SynthPitchTracker, FastAutocorrelationEqualsDirectSum) {
  // Values: the transform against the direct sum on random data, at the sizes whose stages
  // run differently (no paired stages at 8, the shortened inverse from 16 on).
  for (int n : {8, 16, 32, 64, 256, 2048}) {
    const auto x = TestKit::WhiteNoise(std::size_t(n), 7, 1.0);
    LagAutocorrelator ac(n);
    std::vector<double> r(static_cast<std::size_t>(n));
    ac.Compute(x.data(), r.data());
    for (int tau = 0; tau < n; ++tau) {
      double direct = 0.0;
      for (int i = 0; i + tau < n; ++i) direct += double(x[std::size_t(i)]) * double(x[std::size_t(i + tau)]);
      ASSERT_NEAR(r[std::size_t(tau)], direct, 1e-9 * double(n)) << n << " " << tau;
    }
  }
}

TEST(SynthPitchTracker, FewerLagsAreTheSameValuesAsAllLags) {
  // The shortened inverse transform behind a partial request must not change a single value.
  for (int n : {8, 16, 32, 256, 2048}) {
    const auto x = TestKit::WhiteNoise(std::size_t(n), std::uint32_t(n), 1.0);
    LagAutocorrelator ac(n);
    std::vector<double> all(static_cast<std::size_t>(n));
    ac.Compute(x.data(), all.data());
    for (int lags : {1, 2, 3, n / 4, n / 2, n / 2 + 1, n / 2 + 2, n - 1}) {
      std::vector<double> some(static_cast<std::size_t>(n), -7.0);
      ac.Compute(x.data(), some.data(), lags);
      for (int tau = 0; tau < n; ++tau) {
        if (tau < lags)
          ASSERT_EQ(some[std::size_t(tau)], all[std::size_t(tau)]) << n << " " << lags << " " << tau;
        else
          ASSERT_EQ(some[std::size_t(tau)], -7.0) << n << " " << lags << " " << tau;
      }
    }
  }
}

TEST(SynthPitchTracker, FastLagPicksTheSameLagsAsTheDirectFormOnRecordedFrames) {
  // Frames as the tracker sees them (Hann-windowed): synthetic voices and noise at the three
  // analysis sizes, silence, and, when espeak-ng is there, frames of recorded speech.
  std::vector<std::pair<int, std::vector<float>>> frames;
  for (int n : {2048, 4096, 8192}) {
    const double rate = n == 2048 ? 44100.0 : (n == 4096 ? 96000.0 : 192000.0);
    for (double f0 : {82.0, 110.0, 196.5, 261.6, 440.0, 587.0, 790.0}) {
      auto h = Harmonic(f0, rate, std::size_t(n));
      frames.emplace_back(n, h);
      auto s = TestKit::Sine(f0 * 1.7, rate, std::size_t(n), 0.3);
      frames.emplace_back(n, s);
    }
    for (std::uint32_t seed = 1; seed <= 4; ++seed)
      frames.emplace_back(n, TestKit::WhiteNoise(std::size_t(n), seed, 0.2));
    frames.emplace_back(n, std::vector<float>(std::size_t(n), 0.0f));
  }

  SynthTest::TempDir dir;
  const std::string wav = dir.Path() + "/speech.wav";
  const std::string cmd =
      "espeak-ng -w '" + wav +
      "' 'Seven quiet voices sing over the warm carrier, slowly and then fast.' 2>/dev/null";
  int recorded = 0;
  if (!dir.Path().empty() && std::system(cmd.c_str()) == 0) {
    const auto speech = ReadWav16(wav);
    for (std::size_t at = 0; at + 2048 <= speech.size(); at += 700) {
      frames.emplace_back(2048,
                          std::vector<float>(speech.begin() + long(at), speech.begin() + long(at) + 2048));
      ++recorded;
    }
  }

  LagAutocorrelator ac2048(2048), ac4096(4096), ac8192(8192);
  std::vector<double> r(8192);
  int compared = 0;
  for (auto& [n, frame] : frames) {
    Hann(frame.data(), n);
    LagAutocorrelator& ac = n == 2048 ? ac2048 : (n == 4096 ? ac4096 : ac8192);
    ac.Compute(frame.data(), r.data());
    ASSERT_EQ(ChooseLag(r.data(), n), EstimateLagDirect(frame.data(), n))
        << "frame " << compared << " n " << n;
    ++compared;
  }
  if (recorded == 0) GTEST_LOG_(INFO) << "espeak-ng not available: synthetic frames only";
  EXPECT_GT(compared, 60);
}

TEST(SynthPitchTracker, LagRule) {
  // n = 100: search from lag 2; r[0] > r[2], so past the first local minimum (lag 4).
  std::vector<double> r(100, 0.0);
  const double values[] = {10, 8, 6, 3, 1, 2, 5, 7, 4, 7};
  for (int i = 0; i < 10; ++i) r[std::size_t(i)] = values[i];
  EXPECT_EQ(ChooseLag(r.data(), 100), 7);  // the first of the two largest values from lag 5 on
  // Nothing positive from the start on: the start itself, whose value is not 0.
  std::vector<double> neg(100, -1.0);
  neg[0] = 5.0;
  for (int i = 1; i < 50; ++i) neg[std::size_t(i)] = -double(i);
  EXPECT_EQ(ChooseLag(neg.data(), 100), 50);  // no local minimum: the search starts at n/2
  // All zero: 0.
  std::vector<double> zero(100, 0.0);
  EXPECT_EQ(ChooseLag(zero.data(), 100), 0);
}

TEST(SynthPitchTracker, GrainHighPassIsZeroPhaseWithTheSquaredResponse) {
  const int k = 1024;
  std::vector<float> scratch(std::size_t(HighPassGrainScratchSize(k)));
  const double rate = 44100.0;
  for (double f : {100.0, 300.0, 1000.0, 4000.0}) {
    auto grain = TestKit::Sine(f, rate, std::size_t(k), 1.0, 0.4);
    const auto original = grain;
    HighPassGrain(grain.data(), k, 500.0, 1.0, rate, 1, scratch.data());
    // Closed form of the RBJ high-pass at Q 1, applied forward and backward: |H|^2.
    const double w0 = 2.0 * kPi * 500.0 / rate, alpha = std::sin(w0) / 2.0, c = std::cos(w0);
    const double w = 2.0 * kPi * f / rate;
    const std::complex<double> z1 = std::polar(1.0, -w), z2 = std::polar(1.0, -2.0 * w);
    const auto num = (1.0 + c) / 2.0 - (1.0 + c) * z1 + (1.0 + c) / 2.0 * z2;
    const auto den = (1.0 + alpha) - 2.0 * c * z1 + (1.0 - alpha) * z2;
    const double h2 = std::norm(num / den);
    // Away from the grain edges: the same phase, scaled by |H|^2.
    double num2 = 0.0, den2 = 0.0;
    for (int i = 300; i < k - 300; ++i) {
      num2 += double(grain[std::size_t(i)]) * original[std::size_t(i)];
      den2 += double(original[std::size_t(i)]) * original[std::size_t(i)];
    }
    EXPECT_NEAR(num2 / den2, h2, 0.02 * h2 + 0.002) << f;
  }
}

TEST(SynthPitchTracker, TracksTonesFrom80To800Hz) {
  // The detected period is an integer number of samples: within one sample of the true period,
  // or of twice it where the period estimate starts its search beyond one period (high tones).
  for (float rate : {44100.0f, 48000.0f, 96000.0f, 192000.0f}) {
    for (double f0 : {80.0, 110.0, 150.0, 220.0, 330.0, 440.0, 600.0, 800.0}) {
      PitchTracker t(2048, 64, rate, 440.0f);
      const auto in = Harmonic(f0, rate, std::size_t(t.AnalysisSize()) * 3);
      RunTracker(t, in);
      ASSERT_TRUE(t.LastFrameVoiced()) << rate << " " << f0;
      const double period = rate / f0;
      const double m = std::round(t.Period() / period);
      EXPECT_GE(m, 1.0) << rate << " " << f0;
      EXPECT_LE(m, 2.0) << rate << " " << f0;
      // One sample, or 0.1 % where the circular autocorrelation of a long frame bends the peak.
      EXPECT_NEAR(t.Period(), m * period, std::max(m * 1.0, 0.001 * m * period)) << rate << " " << f0;
    }
  }
}

TEST(SynthPitchTracker, QuantisesToTheNearestNote) {
  // The output repeats every synthesis period. A high voice may be detected at twice its
  // period; the quantised period is then that of the note an octave below, and the output's
  // strongest partial is still the nearest note.
  const float rate = 44100.0f;
  struct Case {
    double in;
    double out;
  } cases[] = {{220.0, 220.0}, {225.0, 220.0}, {158.0, 155.56}, {452.0, 440.0}, {650.0, 659.26}};
  for (const auto& c : cases) {
    PitchTracker t(2048, 64, rate, 440.0f);
    const auto targets = AllNotes();
    t.SetTargetFrequencies(targets.data(), 128);
    t.SetOctaveEquivalence(false);
    t.SetPitchFactor(double(440.0f * 0.0022727272f));
    const auto in = Harmonic(c.in, rate, 44100 * 2, 0.4);
    const auto out = RunTracker(t, in);
    const double target = rate / t.TargetPeriod();
    const double octaves = std::round(std::log2(c.out / target));
    EXPECT_NEAR(target * std::exp2(octaves), c.out, 0.01) << c.in;
    EXPECT_GE(octaves, 0.0) << c.in;
    EXPECT_LE(octaves, 1.0) << c.in;
    EXPECT_NEAR(t.SynthesisPeriod(), t.TargetPeriod(), 0.01) << c.in;
    // Grains follow the detected whole-sample period, so the output may drift from the note by
    // up to the half sample that period can be off by.
    const double f = TestKit::PeakFrequency(out.data() + 44100, 44100, rate, c.out * 0.85, c.out * 1.15);
    EXPECT_NEAR(f, c.out, 0.25 + c.out * 0.5 / double(t.Period())) << c.in;
  }
  // A steady 220 Hz tone: a period of 200 samples, resynthesised at 200.45.
  PitchTracker t(2048, 64, rate, 440.0f);
  const auto targets = AllNotes();
  t.SetTargetFrequencies(targets.data(), 128);
  t.SetOctaveEquivalence(false);
  RunTracker(t, TestKit::Sine(220.0, rate, 20000, 0.5));
  EXPECT_NEAR(t.Period(), 200.0f, 1.0f);
  EXPECT_NEAR(t.SynthesisPeriod(), 200.45f, 0.01f);
}

TEST(SynthPitchTracker, PlayedNoteTargetsWithAndWithoutOctaves) {
  const float rate = 44100.0f;
  const float held[] = {440.0f};
  for (bool octaves : {true, false}) {
    PitchTracker t(2048, 64, rate, 440.0f);
    t.SetTargetFrequencies(held, 1);
    t.SetOctaveEquivalence(octaves);
    const auto out = RunTracker(t, Harmonic(215.0, rate, 44100 * 2, 0.4));
    const double expected = octaves ? 220.0 : 440.0;
    EXPECT_NEAR(rate / t.TargetPeriod(), expected, 0.01);
    const double f = TestKit::PeakFrequency(out.data() + 44100, 44100, rate, 150, 600);
    // The output repeats every synthesis period: its strongest partial is one of its harmonics.
    const double harmonic = std::round(f / expected);
    EXPECT_NEAR(f, harmonic * expected, 1.5) << octaves;
  }
}

TEST(SynthPitchTracker, SilenceLowPitchAndBadInput) {
  const float rate = 44100.0f;
  PitchTracker silent(2048, 64, rate, 440.0f);
  const auto out = RunTracker(silent, std::vector<float>(20000, 0.0f));
  EXPECT_FALSE(silent.LastFrameVoiced());
  EXPECT_EQ(silent.Period(), 100.0f);
  for (float v : out) ASSERT_EQ(v, 0.0f);

  // A voice below the longest accepted period (800 samples here): no hop takes its period.
  PitchTracker low(2048, 64, rate, 440.0f);
  const auto deep = Harmonic(45.0, rate, 20000);
  std::vector<float> sink(128);
  int voicedHops = 0;
  for (std::size_t i = 0; i + 128 <= deep.size(); i += 128) {
    low.Process(128, deep.data() + i, sink.data(), nullptr);
    EXPECT_LE(low.Period(), 800.0f);
    if (low.LastFrameVoiced()) ++voicedHops;
  }
  EXPECT_GT(voicedHops, 50);

  // Non-finite samples do not stick.
  PitchTracker bad(2048, 64, rate, 440.0f);
  auto in = Harmonic(220.0, rate, 30000);
  in[5000] = NAN;
  in[5001] = INFINITY;
  const auto o = RunTracker(bad, in);
  for (float v : o) ASSERT_TRUE(std::isfinite(v));
  EXPECT_NEAR(bad.Period(), 200.0f, 1.5f);
}

TEST(SynthPitchTracker, GainTrackSetsTheEnvelope) {
  const float rate = 44100.0f;
  PitchTracker t(2048, 64, rate, 440.0f);
  const float attack = float(DecayCoefficient(44.1, 1.0, 0.001));   // 1 ms
  const float release = float(DecayCoefficient(4410, 1.0, 0.001));  // 100 ms
  t.SetEnvelopeCoefficients(attack, release);
  const auto in = Harmonic(220.0, rate, 30000);
  std::vector<float> on(30000, 1.0f), off(30000, 0.0f);
  std::vector<float> out(30000);
  t.Process(15000, in.data(), out.data(), on.data());
  EXPECT_NEAR(t.GainEnvelope(), 1.0f, 1e-3f);
  // The gain is delayed as the voice is, then falls with the release: -60 dB in 100 ms.
  ASSERT_EQ(t.Latency(), 1664);
  t.Process(t.Latency(), in.data(), out.data(), off.data());
  EXPECT_NEAR(t.GainEnvelope(), 1.0f, 1e-3f);
  t.Process(4410, in.data(), out.data(), off.data());
  EXPECT_NEAR(t.GainEnvelope(), 0.001f, 0.0005f);
}

TEST(SynthPitchTracker, ProcessDoesNotAllocate) {
  PitchTracker t(2048, 64, 48000.0f, 440.0f);
  const auto targets = AllNotes();
  t.SetTargetFrequencies(targets.data(), 128);
  const auto in = Harmonic(180.0, 48000.0, 48000);
  std::vector<float> out(in.size());
  t.Process(4096, in.data(), out.data(), nullptr);
  TestKit::AllocationScope scope;
  for (std::size_t i = 4096; i + 512 <= in.size(); i += 512)
    t.Process(512, in.data() + i, out.data() + i, nullptr);
  t.SetTargetFrequencies(targets.data(), 64);
  t.SetTargetFrequencies(nullptr, 0);
  EXPECT_EQ(scope.Count(), 0u);
}
}  // namespace synthPitchTrackerTest

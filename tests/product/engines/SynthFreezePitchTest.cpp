// The freeze's pitch: two partials between bins are captured and resynthesised at the
// frequencies the capture rule gives, computed here independently in double precision (exact
// arc tangent, a plain DFT), to within a cent.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "product/engines/synth/analysis/SynthAnalysis.h"
#include "testing/DspTestKit.h"

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace synthFreezePitchTest {

namespace {

using Qor::Synth::SpectralFreeze;

constexpr double kPi = 3.141592653589793;
constexpr double kRate = 48000.0;
constexpr int kN = 2048;
constexpr int kHop = kN / 4;
constexpr int kAdvance = kN / 8;  // the second transform's circular advance

double Cents(double f, double reference) { return 1200.0 * std::log2(f / reference); }

// What a capture of `frame` stores per bin: each analysis bin's instantaneous frequency from
// the phase step between the frame and the frame advanced by an eighth; the first analysis bin
// (lowest first) that lands in a bin gives that bin its frequency.
std::vector<double> CapturedFrequencies(const std::vector<double>& frame) {
  std::vector<std::complex<double>> a(kN), b(kN);
  for (int i = 0; i < kN; ++i) {
    const double w = 0.5 - 0.5 * std::cos(2.0 * kPi * i / kN);
    a[static_cast<std::size_t>(i)] = frame[static_cast<std::size_t>(i)] * w;
    b[static_cast<std::size_t>(i)] = frame[static_cast<std::size_t>((i + kAdvance) % kN)] * w;
  }
  TestKit::Fft(a);
  TestKit::Fft(b);
  const double binWidth = kRate / kN;
  std::vector<double> captured(kN / 2, 0.0);
  for (int k = 0; k < kN / 2; ++k) {
    const auto step = b[static_cast<std::size_t>(k)] * std::conj(a[static_cast<std::size_t>(k)]);
    double g = std::arg(step) - kAdvance * 2.0 * kPi * k / kN;
    g = (g - std::round(g / (2.0 * kPi)) * 2.0 * kPi) * (static_cast<double>(kN) / kAdvance) / (2.0 * kPi) +
        k;
    const double f = g / kN * kRate;
    const int bin = static_cast<int>(f / binWidth + 0.5);
    if (bin > 0 && bin < kN / 2 && captured[static_cast<std::size_t>(bin)] == 0.0)
      captured[static_cast<std::size_t>(bin)] = f;
  }
  return captured;
}

double TwoPartials(int i) {
  const double t = i / kRate;
  return 0.4 * std::sin(2.0 * kPi * 441.3 * t) + 0.25 * std::sin(2.0 * kPi * 1234.5 * t + 1.0);
}

TEST(SynthFreezePitch, FrozenPartialsKeepTheCapturedFrequencies) {
  SpectralFreeze freeze(kRate);
  // Eight hops without the request, then with it: the hop that sees it rise (the ninth)
  // analyses the frame that ended three hops earlier, samples 1024..3071.
  constexpr int kRequestAt = 8 * kHop;
  std::vector<float> in(static_cast<std::size_t>(kRequestAt + kHop)), out(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<float>(TwoPartials(static_cast<int>(i)));
  freeze.Process(false, false, kRequestAt, in.data(), out.data());
  freeze.Process(true, false, kHop, in.data() + kRequestAt, out.data() + kRequestAt);
  ASSERT_TRUE(freeze.IsFrozen());

  std::vector<double> frame(kN);
  for (int i = 0; i < kN; ++i)
    frame[static_cast<std::size_t>(i)] = static_cast<float>(TwoPartials(6 * kHop - kN + i));
  const std::vector<double> expected = CapturedFrequencies(frame);

  // Silence in: the output is the resynthesis alone.
  const std::vector<float> silence(48000, 0.0f);
  std::vector<float> frozen(silence.size());
  freeze.Process(true, false, static_cast<int>(silence.size()), silence.data(), frozen.data());
  const float* steady = frozen.data() + 8192;
  constexpr std::size_t kSteady = 32768;

  struct Partial {
    double hz, lo, hi;
  };
  for (const Partial& p : {Partial{441.3, 380.0, 500.0}, Partial{1234.5, 1150.0, 1300.0}}) {
    const int bin = static_cast<int>(p.hz / freeze.BinWidth() + 0.5);
    const double want = expected[static_cast<std::size_t>(bin)];
    ASSERT_GT(want, 0.0) << p.hz;
    // The stored frequency (measured 0.5 and 0.2 cents off: the analysis arc tangent is an
    // approximation within about 0.005 rad; the frame three hops later gives 14 cents).
    EXPECT_NEAR(Cents(freeze.FreezeFrequencies()[bin], want), 0.0, 1.0) << p.hz;
    // The sound: the bin's partial plays at that frequency.
    EXPECT_NEAR(Cents(TestKit::PeakFrequency(steady, kSteady, kRate, p.lo, p.hi), want), 0.0, 1.0) << p.hz;
    // And the capture rule lands close to the true partial.
    EXPECT_NEAR(Cents(want, p.hz), 0.0, 5.0) << p.hz;
  }
}

}  // namespace
}  // namespace synthFreezePitchTest

/*
 * Checks the synthesizer's transforms, autocorrelation, frame analysis and fast arctangent against
 * slower or exact references. Seeded noise goes through the fast routine and through a direct DFT
 * in double precision, while constants, sawtooths and sines are held to values worked out by hand.
 * Most routines overwrite their buffer, so a test keeps a copy of the input before the call.
 * Tolerances grow with the transform length or the largest reference bin, because single-precision
 * rounding does too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "product/engines/synth/analysis/SynthSpectral.h"
#include "testing/DspTestKit.h"

using namespace Qor::Synth;

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace synthSpectralTest {

namespace {

constexpr double kPi = 3.141592653589793;

double MaxAbs(const std::vector<std::complex<double>>& x) {
  double m = 0;
  for (auto& v : x) m = std::max(m, std::abs(v));
  return m;
}

std::vector<float> Noise(std::size_t n, std::uint32_t seed) { return TestKit::WhiteNoise(n, seed); }

}  // namespace

// Runs both exponent signs, since the forward and inverse directions share one entry point. The
// values are interleaved: element k has its real part at 2k and its imaginary part at 2k + 1.
TEST(SynthSpectral, ComplexFftMatchesTheDirectDft) {
  for (int n : {2, 8, 64, 1024}) {
    for (int sign : {-1, 1}) {
      const auto re = Noise(std::size_t(n), 11), im = Noise(std::size_t(n), 12);
      std::vector<float> data(2 * static_cast<std::size_t>(n));
      std::vector<std::complex<double>> ref(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) {
        data[2 * std::size_t(i)] = re[std::size_t(i)];
        data[2 * std::size_t(i) + 1] = im[std::size_t(i)];
        ref[std::size_t(i)] = {re[std::size_t(i)], im[std::size_t(i)]};
      }
      const auto expected = TestKit::Dft(ref, sign);
      ComplexFft(data.data(), n, sign);
      double err = 0;
      for (int k = 0; k < n; ++k)
        err = std::max(err,
                       std::abs(std::complex<double>(data[2 * std::size_t(k)], data[2 * std::size_t(k) + 1]) -
                                expected[std::size_t(k)]));
      // The worst error is measured against the largest bin and not against its own bin: rounding
      // noise spreads over the whole spectrum, so a nearly empty bin would fail a relative check
      // of its own.
      EXPECT_LT(err / MaxAbs(expected), 2e-5) << "n=" << n << " sign=" << sign;
    }
  }
}

TEST(SynthSpectral, ComplexFftOfAnImpulseAndRoundTrip) {
  const int n = 256;
  std::vector<float> data(2 * n, 0.0f);
  data[0] = 1.0f;
  ComplexFft(data.data(), n, -1);
  for (int k = 0; k < n; ++k) {
    EXPECT_NEAR(data[2 * std::size_t(k)], 1.0f, 1e-6);
    EXPECT_NEAR(data[2 * std::size_t(k) + 1], 0.0f, 1e-6);
  }
  auto x = Noise(2 * n, 5);
  auto y = x;
  ComplexFft(y.data(), n, -1);
  ComplexFft(y.data(), n, 1);
  // Neither direction scales, so the round trip multiplies by n: with n = 256, a sample of 0.5
  // comes back as 128.
  for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(y[i], n * x[i], 2e-4 * n);
}

TEST(SynthSpectral, RealFftGivesThePackedSpectrumAndBack) {
  for (int n : {4, 16, 512}) {
    const auto x = Noise(std::size_t(n), 21);
    auto data = x;
    RealFft(data.data(), n, 1);
    const auto ref = TestKit::Dft(TestKit::ToDouble(x), +1);
    const double scale = MaxAbs(ref);
    // Bins 0 and n/2 of a real signal have no imaginary part, so they share the first pair:
    // data[0] holds bin 0 and data[1] holds bin n/2. The other bins follow as real and imaginary
    // pairs, with the +1 exponent sign.
    EXPECT_NEAR(data[0], ref[0].real(), 2e-5 * scale) << n;
    EXPECT_NEAR(data[1], ref[std::size_t(n / 2)].real(), 2e-5 * scale) << n;
    for (int m = 1; m < n / 2; ++m) {
      EXPECT_NEAR(data[2 * std::size_t(m)], ref[std::size_t(m)].real(), 2e-5 * scale) << n << " m=" << m;
      EXPECT_NEAR(data[2 * std::size_t(m) + 1], ref[std::size_t(m)].imag(), 2e-5 * scale) << n << " m=" << m;
    }
    RealFft(data.data(), n, -1);
    // The packed round trip scales by n/2, half the complex factor: for n = 512 each sample
    // returns 256 times as large.
    for (int i = 0; i < n; ++i) EXPECT_NEAR(data[std::size_t(i)], n / 2 * x[std::size_t(i)], 2e-5 * n) << n;
  }
}

TEST(SynthSpectral, AutocorrelateMatchesItsClosedForm) {
  const int n = 128;
  // Exactly n readable values: reading beyond them would trip the address sanitizer.
  std::vector<float> x(n, 0.25f);
  std::vector<float> out(2 * n, 0.0f);
  Autocorrelate(x.data(), n, out.data());
  // The sum is circular, so every lag of a constant has all 128 products: 128 * 0.0625 = 8. A sum
  // that stopped at the frame's end would fall as k grows.
  for (int k = 0; k < n; ++k) EXPECT_NEAR(out[std::size_t(k)], n * 0.0625f, 1e-4) << k;

  const auto noise = Noise(n, 31);
  const auto X = TestKit::Dft(TestKit::ToDouble(noise), -1);
  x = noise;
  std::fill(out.begin(), out.end(), 0.0f);
  Autocorrelate(x.data(), n, out.data());
  for (int k = 0; k < n; ++k) {
    // The reference is the inverse transform of the power spectrum. Bins 0 and n/2 occur once;
    // each other bin has a mirror image of equal power, hence the factor 2 below.
    double r = (std::norm(X[0]) + std::norm(X[n / 2])) / n;
    for (int m = 1; m < n / 2; ++m)
      r += 2.0 / n * std::norm(X[std::size_t(m)]) * std::cos(2 * kPi * m * k / n);
    EXPECT_NEAR(out[std::size_t(k)], r, 1e-4 * n) << k;
  }
}

TEST(SynthSpectral, AutocorrelationPeriod) {
  std::vector<float> silence(1024, 0.0f);
  // Starts at a value other than 0, so the check below proves that the call wrote the flag.
  int flag = 7;
  EXPECT_EQ(AutocorrelationPeriod(1024, silence.data(), &flag), 0.0f);
  EXPECT_EQ(flag, 0);

  std::vector<float> saw(1024);
  for (int i = 0; i < 1024; ++i) saw[std::size_t(i)] = float(i % 100) / 50.0f - 1.0f;
  EXPECT_NEAR(AutocorrelationPeriod(1024, saw.data()), 100.0f, 1.0f);

  // A length that is not a power of two: only `length` values are read, and they stay as they were.
  std::vector<float> saw1000(saw.begin(), saw.begin() + 1000);
  const auto copy = saw1000;
  std::vector<float> scratch(std::size_t(AutocorrelationPeriodScratchSize(1000)));
  EXPECT_NEAR(AutocorrelationPeriod(1000, saw1000.data(), nullptr, scratch.data()), 100.0f, 1.0f);
  EXPECT_EQ(saw1000, copy);
}

TEST(SynthSpectral, AnalyseFrameFindsMagnitudeAndInstantaneousFrequency) {
  const int n = 2048;
  for (double bin : {64.0, 64.3, 200.75}) {
    const auto frame = TestKit::Sine(bin / n, 1.0, n);
    std::vector<float> mag(n / 2), freq(n / 2), phase(n / 2);
    AnalyseFrame(frame.data(), n, n, mag.data(), freq.data(), phase.data(), true);
    // The nearest bin to the tone: 64.3 gives 64 and 200.75 gives 201.
    const int k = int(std::lround(bin));
    // The advanced copy wraps circularly, which bends the estimate a little off-bin.
    EXPECT_NEAR(freq[std::size_t(k)] * n, bin, 0.05) << bin;
    EXPECT_NEAR(freq[std::size_t(k) + 1] * n, bin, 0.05) << bin;  // neighbours see the same tone
    // Exactly 64 cycles fit the frame, so the tone does not leak to distant bins. The neighbour at
    // half the peak is the pattern of a Hann window.
    if (bin == 64.0) {
      EXPECT_NEAR(mag[64], 0.5f, 1e-3);
      EXPECT_NEAR(mag[63], 0.25f, 1e-3);
      EXPECT_NEAR(freq[64], 64.0f / 2048.0f, 1e-6);
      EXPECT_LT(mag[80], 1e-5);
    }
  }
  // Any output may be left out.
  const auto frame = TestKit::Sine(0.1, 1.0, n);
  std::vector<float> freq(n / 2);
  AnalyseFrame(frame.data(), n, n, nullptr, freq.data(), nullptr, true);
  // The tone lies at 0.1 * 2048 = 204.8 bins, so bin 205 is the nearest.
  EXPECT_NEAR(freq[205] * n, 204.8, 0.05);
}

TEST(SynthSpectral, FastAtan2) {
  EXPECT_FLOAT_EQ(FastAtan2(0.0f, -1.0f), 3.1415927f);
  EXPECT_FLOAT_EQ(FastAtan2(1.0f, 0.0f), 1.5707964f);
  EXPECT_FLOAT_EQ(FastAtan2(-1.0f, 0.0f), -1.5707964f);
  EXPECT_EQ(FastAtan2(0.0f, 0.0f), 0.0f);
  double worst = 0;
  for (int i = 0; i < 3600; ++i) {
    // The half step keeps the angles off the axes, which the exact cases above cover: the sweep
    // starts at -179.95 degrees and advances by 0.1.
    const double a = -kPi + (i + 0.5) * 2 * kPi / 3600;
    const double got = FastAtan2(float(2 * std::sin(a)), float(2 * std::cos(a)));
    // Wraps the difference, so that 3.14 against -3.14 counts as about 0.003 and not as 6.28.
    worst = std::max(worst, std::fabs(std::remainder(got - a, 2 * kPi)));
  }
  EXPECT_LT(worst, 0.0055);
}
}  // namespace synthSpectralTest

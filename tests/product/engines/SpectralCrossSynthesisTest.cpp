// Spectral cross-synthesis against a double-precision reference with the test kit's direct
// transforms.
#include "product/engines/vocoder/SpectralCrossSynthesis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "product/engines/common/ToolkitFft.h"
#include "testing/DspTestKit.h"

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace Qor::Engines::spectralCrossSynthesisTest {
namespace {

constexpr int kN = 1024;

// Both windowed frames' spectra, the carrier's phase through the same fast arctangent, the
// product of the magnitudes tilted by bin / 512 + 0.01 (none where the voice is under 0.0001),
// and the real part of the scaled inverse of the lower half.
std::vector<double> Reference(const std::vector<float>& v, const std::vector<float>& q,
                              const std::vector<float>& window) {
  std::vector<double> x(kN), y(kN);
  for (int i = 0; i < kN; ++i) {
    x[i] = double(v[i]) * window[i];
    y[i] = double(q[i]) * window[i];
  }
  const auto V = TestKit::Dft(x, -1), Z = TestKit::Dft(y, -1);
  std::vector<std::complex<double>> out(kN);
  for (int k = 0; k < kN / 2; ++k) {
    const double magV = std::abs(V[k]);
    const double p = magV < 0.0001 ? 0.0 : magV * std::abs(Z[k]) * (k / 512.0 + 0.01);
    out[k] = std::polar(p * 19.2, double(KernelFastAtan2(float(Z[k].imag()), float(Z[k].real()))));
  }
  const auto t = TestKit::Dft(out, +1);
  std::vector<double> result(kN);
  for (int i = 0; i < kN; ++i) result[i] = 0.6666 * t[i].real() / kN;
  return result;
}

// However the single-precision transforms are arranged (both frames in one, the inverse as a
// real one of half the points), the frame stays 100 dB from the reference (about 130 dB).
TEST(SpectralCrossSynthesis, FrameMatchesADoublePrecisionReference) {
  std::vector<float> table(FftTableSize(kN)), window(kN), spectrum(2 * kN);
  FftExponent exponent;
  ASSERT_EQ(FftInitTable(exponent, kN, table.data()), 0);
  for (int i = 0; i < kN; ++i) window[i] = float(0.5 - 0.5 * std::cos(2 * M_PI * i / kN));
  const struct {
    std::vector<float> voice, carrier;
  } cases[] = {
      {TestKit::WhiteNoise(kN, 31, 0.3), TestKit::Sawtooth(110, 44100, kN, 0.3)},
      {TestKit::Sine(700, 44100, kN, 0.5), TestKit::WhiteNoise(kN, 32, 0.8)},
      {TestKit::WhiteNoise(kN, 33, 0.05), TestKit::Sawtooth(392, 44100, kN, 0.8)},
  };
  for (const auto& c : cases) {
    auto out = c.voice;
    SpectralCrossSynthesis(out.data(), c.carrier.data(), window.data(), kN, spectrum.data(), table.data());
    const auto expected = Reference(c.voice, c.carrier, window);
    double error = 0, level = 0;
    for (int i = 0; i < kN; ++i) {
      error += (out[i] - expected[i]) * (out[i] - expected[i]);
      level += expected[i] * expected[i];
    }
    EXPECT_LT(TestKit::ToDb(std::sqrt(error / level)), -100.0);
  }
}

}  // namespace
}  // namespace Qor::Engines::spectralCrossSynthesisTest

// Critical-band channel vocoder: band table, band-level tracking and phases measured with the
// test kit's direct DFT, the carrier gain floor and silence.
#include "product/engines/vocoder/CriticalBandVocoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

#include "testing/AllocCounter.h"
#include "testing/DspTestKit.h"

namespace Qor::Engines {
namespace {

constexpr int kN = 1024;

CriticalBandVocoder Prepared() {
  CriticalBandVocoder v;
  EXPECT_TRUE(CriticalBandVocoderPrepare(v, kN));
  return v;
}

// Voice: one sine at each band centre, 2.5 dB quieter per band (60 dB over the bands).
std::vector<float> SlopedVoice() {
  std::vector<float> x(kN, 0.0f);
  for (int b = 0; b < kCriticalBands; ++b) {
    const auto s = TestKit::Sine(kCriticalBandCentres[b], 44100, kN, 0.1 * std::pow(10.0, -2.5 * b / 20), b);
    for (int i = 0; i < kN; ++i) x[i] += s[i];
  }
  return x;
}

// 2|X|/N of the frame through the reference DFT (windowed: doubled and Hann-windowed, as the
// vocoder analyses its inputs).
std::vector<std::complex<double>> Spectrum(const std::vector<float>& x, bool analysisWindow) {
  std::vector<double> d(kN);
  for (int i = 0; i < kN; ++i) {
    const double w = analysisWindow ? 2.0 * (0.5 - 0.5 * std::cos(2 * M_PI * i / kN)) : 1.0;
    d[i] = x[i] * w;
  }
  return TestKit::Dft(d, -1);
}

// Band levels of 2|X|/N over the plateaus. For a vocoder output (synthesised from the lower
// half spectrum only) the real DC bin carries the whole value rather than half of it.
std::vector<double> FlatBandLevels(const std::vector<std::complex<double>>& X, bool synthesised = false) {
  const auto bands = CriticalBandLayout(kN);
  std::vector<double> levels;
  for (const auto& b : bands) {
    double sum = 0;
    for (int j = b.riseEnd; j < b.plateauEnd; ++j)
      sum += (j == 0 && synthesised ? 1.0 : 2.0) * std::abs(X[j]) / kN;
    levels.push_back(sum / (b.plateauEnd - b.riseEnd));
  }
  return levels;
}

TEST(CriticalBandVocoder, BandTableFor1024Points) {
  const auto bands = CriticalBandLayout(kN);
  auto same = [](const CriticalBandBins& b, int s, int r, int p, int e) {
    return b.start == s && b.riseEnd == r && b.plateauEnd == p && b.end == e;
  };
  EXPECT_TRUE(same(bands[0], 0, 0, 2, 4));
  EXPECT_TRUE(same(bands[1], 0, 2, 4, 6));
  EXPECT_TRUE(same(bands[23], 220, 278, 359, 512));
  EXPECT_TRUE(same(bands[24], 278, 359, 512, 512));
  // The plateaus tile bins 0..511 without gap or overlap.
  int next = 0;
  for (const auto& b : bands) {
    EXPECT_EQ(b.riseEnd, next);
    EXPECT_GT(b.plateauEnd, b.riseEnd);
    next = b.plateauEnd;
  }
  EXPECT_EQ(next, 512);
}

TEST(CriticalBandVocoder, OutputBandLevelsTrackTheVoice) {
  auto v = Prepared();
  const auto voice = SlopedVoice();
  const auto carrier = TestKit::WhiteNoise(kN, 21, 20.0);  // every band above its gain floor
  auto out = voice;
  ASSERT_TRUE(CriticalBandVocode(out.data(), carrier.data(), kN, 44100, false, v));

  const auto voiceLevels = FlatBandLevels(Spectrum(voice, true));
  const auto outLevels = FlatBandLevels(Spectrum(out, false), true);
  // Flattened carrier bands carry 4 x the voice level; the output scale is 3.
  for (int b = 0; b < kCriticalBands; ++b)
    EXPECT_NEAR(TestKit::ToDb(outLevels[b] / voiceLevels[b]), TestKit::ToDb(12.0), 1.0) << "band " << b;
}

TEST(CriticalBandVocoder, OutputKeepsTheCarrierPhasesPlusAQuadraticTerm) {
  auto v = Prepared();
  const auto voice = SlopedVoice();
  const auto carrier = TestKit::WhiteNoise(kN, 22, 20.0);
  auto out = voice;
  CriticalBandVocode(out.data(), carrier.data(), kN, 44100, true, v);
  const auto C = Spectrum(carrier, true);
  const auto Y = Spectrum(out, false);
  // The phases are added as phasors: within 2e-4 rad at strong bins, 1e-3 at the top one (the
  // voice 60 dB below its lowest band there) and within 0.01 rad at every bin (the weakest
  // lose digits in the single-precision transforms).
  for (int k = 1; k < kN / 2; ++k) {
    double diff = std::arg(Y[k]) - std::arg(C[k]) - 0.4 * M_PI * k * k / kN;
    diff = std::remainder(diff, 2 * M_PI);
    const bool strong = k == 3 || k == 17 || k == 100 || k == 250 || k == 400;
    EXPECT_NEAR(diff, 0.0, strong ? 2e-4 : k == 511 ? 1e-3 : 1e-2) << "bin " << k;
  }
}

TEST(CriticalBandVocoder, QuietCarrierBandsAreBoostedOnlyUpToTheirFloor) {
  auto v = Prepared();
  const auto voice = SlopedVoice();
  const auto carrier = TestKit::WhiteNoise(kN, 23, 0.5);  // bass bands below their floor
  auto out = voice;
  CriticalBandVocode(out.data(), carrier.data(), kN, 44100, false, v);
  const auto voiceLevels = FlatBandLevels(Spectrum(voice, true));
  const auto carrierLevels = FlatBandLevels(Spectrum(carrier, true));
  const auto outLevels = FlatBandLevels(Spectrum(out, false), true);
  for (int b = 0; b < kCriticalBands; ++b) {
    const double floor = 1.0 / (1.0 + 2000.0 * kCriticalBandCentres[b] / 44100.0);
    const double gain = 4.0 / std::max(carrierLevels[b], floor);
    EXPECT_NEAR(outLevels[b] / (3.0 * gain * carrierLevels[b] * voiceLevels[b]), 1.0, 1e-3) << b;
  }
  EXPECT_LT(outLevels[0] / voiceLevels[0], 6.0);  // band 0 floored: far below 12
}

// The whole frame in double precision with direct transforms: both spectra, the band levels,
// the new magnitudes on the carrier's phases plus the quadratic phase, and the real part of the
// inverse of the lower half spectrum, scaled.
std::vector<double> ReferenceVocode(const std::vector<float>& voice, const std::vector<float>& carrier,
                                    bool sloped) {
  const auto V = Spectrum(voice, true), C = Spectrum(carrier, true);
  const auto bands = CriticalBandLayout(kN);
  std::vector<double> magnitude(kN / 2, 0.0);
  for (int b = 0; b < kCriticalBands; ++b) {
    const auto& band = bands[b];
    auto weight = [&](int j) -> double {
      if (j >= band.riseEnd && j < band.plateauEnd) return 1.0;
      if (!sloped) return 0.0;
      if (j < band.riseEnd) return double(j - band.start) / (band.riseEnd - band.start);
      return 1.0 - double(j - band.plateauEnd) / (band.end - band.plateauEnd);
    };
    double weights = 0, voiceSum = 0, carrierSum = 0;
    for (int j = band.start; j < band.end; ++j) {
      weights += weight(j);
      voiceSum += weight(j) * 2.0 * std::abs(V[j]) / kN;
      carrierSum += weight(j) * 2.0 * std::abs(C[j]) / kN;
    }
    const double floor = 1.0 / (1.0 + 2000.0 * kCriticalBandCentres[b] / 44100.0);
    const double factor = 4.0 / std::max(carrierSum / weights, floor) * (voiceSum / weights);
    for (int j = band.start; j < band.end; ++j)
      magnitude[j] += weight(j) * 2.0 * std::abs(C[j]) / kN * factor;
  }
  std::vector<std::complex<double>> Y(kN);
  for (int k = 0; k < kN / 2; ++k) {
    const std::complex<double> phasor = std::abs(C[k]) > 0 ? C[k] / std::abs(C[k]) : 1.0;
    Y[k] = magnitude[k] * phasor * std::polar(1.0, 0.4 * M_PI * k * k / kN);
  }
  const auto y = TestKit::Dft(Y, +1);
  std::vector<double> out(kN);
  for (int i = 0; i < kN; ++i) out[i] = (sloped ? 1.5 : 3.0) * y[i].real();
  return out;
}

// The frame against the reference: however the single-precision transforms are arranged (both
// frames in one transform, the inverse as a real one of half the points), the difference
// stays 100 dB below the output (about 130 dB today).
TEST(CriticalBandVocoder, FrameMatchesADoublePrecisionReference) {
  auto v = Prepared();
  std::vector<float> noisyVoice = SlopedVoice();
  const auto noise = TestKit::WhiteNoise(kN, 26, 0.05);
  for (int i = 0; i < kN; ++i) noisyVoice[i] += noise[i];
  const struct {
    std::vector<float> voice, carrier;
  } cases[] = {
      {SlopedVoice(), TestKit::WhiteNoise(kN, 27, 0.5)},
      {noisyVoice, TestKit::Sawtooth(110, 44100, kN, 0.3)},
      {TestKit::WhiteNoise(kN, 28, 0.3), TestKit::Sawtooth(392, 44100, kN, 0.8)},
  };
  for (const auto& c : cases) {
    for (bool sloped : {false, true}) {
      auto out = c.voice;
      ASSERT_TRUE(CriticalBandVocode(out.data(), c.carrier.data(), kN, 44100, sloped, v));
      const auto expected = ReferenceVocode(c.voice, c.carrier, sloped);
      double error = 0, level = 0;
      for (int i = 0; i < kN; ++i) {
        error += (out[i] - expected[i]) * (out[i] - expected[i]);
        level += expected[i] * expected[i];
      }
      const double db = TestKit::ToDb(std::sqrt(error / level));
      EXPECT_LT(db, -100.0) << "sloped " << sloped;
    }
  }
}

TEST(CriticalBandVocoder, SilentInputGivesSilence) {
  auto v = Prepared();
  const auto noise = TestKit::WhiteNoise(kN, 24);
  std::vector<float> quiet(kN, 0.0f);
  quiet[5] = 0.000009f;  // sum of magnitudes below 0.00001
  for (bool sloped : {false, true}) {
    auto out = noise;
    CriticalBandVocode(out.data(), quiet.data(), kN, 44100, sloped, v);
    for (float y : out) ASSERT_EQ(y, 0.0f);
    out = quiet;
    CriticalBandVocode(out.data(), noise.data(), kN, 44100, sloped, v);
    for (float y : out) ASSERT_EQ(y, 0.0f);
  }
}

// The limit is on the sum of magnitudes, also when no single sample reaches it.
TEST(CriticalBandVocoder, SilenceIsTheSumOfMagnitudesUnderTheLimit) {
  auto v = Prepared();
  const auto noise = TestKit::WhiteNoise(kN, 24);
  // The floats either side of the limit, which lies between two of them.
  const float nearest = static_cast<float>(1e-5);
  const float below = static_cast<double>(nearest) < 1e-5 ? nearest : std::nextafter(nearest, 0.0f);
  const float reaching = std::nextafter(below, 1.0f);
  const struct {
    int samples;
    float each;
    bool silent;
  } cases[] = {
      {100, 0.99e-7f, true},   // sum 0.99e-5
      {100, 1.01e-7f, false},  // sum 1.01e-5, every sample far below the limit
      {1, 0.0000101f, false},  // one sample over the limit
      {kN, -0.99e-5f / kN, true}, {1, below, true},      {1, -below, true},
      {1, reaching, false},       {1, -reaching, false},
  };
  for (const auto& c : cases) {
    std::vector<float> quiet(kN, 0.0f);
    const int step = kN / c.samples;  // spread over the window, clear of its zero ends
    for (int i = 0; i < c.samples; ++i) quiet[std::size_t(i * step + step / 2)] = c.each;
    auto out = noise;
    CriticalBandVocode(out.data(), quiet.data(), kN, 44100, true, v);
    const bool allZero = std::all_of(out.begin(), out.end(), [](float y) { return y == 0.0f; });
    EXPECT_EQ(allZero, c.silent) << c.samples << " x " << c.each;
  }
}

TEST(CriticalBandVocoder, WrongLengthSilencesAndFramesDoNotAllocate) {
  auto v = Prepared();
  auto voice = SlopedVoice();
  const auto carrier = TestKit::WhiteNoise(kN, 25);
  EXPECT_FALSE(CriticalBandVocode(voice.data(), carrier.data(), 512, 44100, true, v));
  for (int i = 0; i < 512; ++i) ASSERT_EQ(voice[i], 0.0f);
  voice = SlopedVoice();
  TestKit::AllocationScope scope;
  CriticalBandVocode(voice.data(), carrier.data(), kN, 44100, true, v);
  EXPECT_EQ(scope.Count(), 0u);
  for (float y : voice) ASSERT_TRUE(std::isfinite(y));
}

}  // namespace
}  // namespace Qor::Engines

#include "product/engines/vocoder/CriticalBandVocoder.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "product/dsp/simd/Simd.h"
#include "product/engines/common/MathConstants.h"

namespace Qor::Engines {

const std::array<float, kCriticalBands + 1> kCriticalBandEdges = {
    0,    100,  200,  300,  400,  510,  630,  770,  920,  1080, 1270,  1480,  1720,
    2000, 2320, 2700, 3150, 3700, 4400, 5300, 6400, 7700, 9500, 12000, 15500, 22050};

const std::array<float, kCriticalBands> kCriticalBandCentres = {
    50,   150,  250,  350,  450,  570,  700,  840,  1000, 1170,  1370,  1600, 1850,
    2150, 2500, 2900, 3400, 4000, 4800, 5800, 7000, 8500, 10500, 13500, 18000};

namespace {

inline std::size_t U(int i) { return static_cast<std::size_t>(i); }

int BinOf(float frequency, float binWidth) noexcept { return static_cast<int>(frequency / binWidth); }

#define QOR_SIMD_KERNEL "product/engines/vocoder/CriticalBandVocoderKernel.inc"
#include "product/dsp/simd/SimdKernels.h"

// The magnitudes 2|X|/n of the doubled, Hann-windowed voice and carrier, and the carrier's unit
// phasors X/|X| (1 for an empty bin, whose phase counts as 0), from one transform of both.
void AnalyseFrames(const float* voice, const float* carrier, int n, CriticalBandVocoder& v) noexcept {
  float* spectrum = v.spectrum.data();
  QOR_SIMD_CHOOSE(WindowedPair)(voice, carrier, v.window.data(), n, v.windowed.data());
  BandVocoderFft(v.windowed.data(), spectrum, n, -1, v.cosTable.data(), n);
  QOR_SIMD_CHOOSE(SplitMagnitudes)
  (spectrum, n, 2.0f / static_cast<float>(n), v.VoiceMagnitude(), v.CarrierMagnitude(), v.CarrierCos(),
   v.CarrierSin());
  // The windowed frame had the magnitudes' padding.
  std::fill_n(v.VoiceMagnitude() + n / 2, kCriticalSpanVector, 0.0f);
  std::fill_n(v.CarrierMagnitude() + n / 2, kCriticalSpanVector, 0.0f);
}

// The real part of the unscaled inverse transform of magnitude * e^(j (carrier phase +
// quadratic phase)) over the lower half (zero above), times scale, into output: the inverse of
// a real spectrum, n / 2 points of complex transform.
void SynthesiseFromMagnitudePhase(float* output, int n, const float* magnitude, float scale,
                                  CriticalBandVocoder& v) noexcept {
  float* packed = v.spectrum.data();
  QOR_SIMD_CHOOSE(PhasedSpectrum)
  (magnitude, v.CarrierCos(), v.CarrierSin(), v.quadraticCos.data(), v.quadraticSin.data(), n / 2, packed);
  ToolkitRealFft(packed, n, -1, v.cosTable.data(), n);
  QOR_SIMD_CHOOSE(ScaleFinite)(packed, n, scale, output);
}

// Whether the sum of |x| in double, in order, stays under 0.00001. Rounding is monotone, so
// that sum is never below any one term: a term at the limit decides without the whole sum,
// whose chain of dependent additions cost more than the rest of a frame's analysis.
bool Quiet(const float* x, int n) noexcept {
  constexpr double kLimit = 0.00001;
  // The least float at or above the limit: a float reaches it exactly when it reaches the limit.
  static const float kFloatLimit = [] {
    const float f = static_cast<float>(kLimit);
    return static_cast<double>(f) >= kLimit ? f : std::nextafter(f, 1.0f);
  }();
  if (QOR_SIMD_CHOOSE(AnyReaches)(x, n, kFloatLimit)) return false;
  double sum = 0.0;
  for (int i = 0; i < n; ++i) sum += std::fabs(x[i]);
  return sum < kLimit;
}

// Weight of bin j in band b.
inline float BinWeight(const CriticalBandBins& b, int j, bool sloped) noexcept {
  if (j >= b.riseEnd && j < b.plateauEnd) return 1.0f;
  if (!sloped) return 0.0f;
  if (j < b.riseEnd) return static_cast<float>(j - b.start) / static_cast<float>(b.riseEnd - b.start);
  return 1.0f - static_cast<float>(j - b.plateauEnd) / static_cast<float>(b.end - b.plateauEnd);
}

}  // namespace

std::array<CriticalBandBins, kCriticalBands> CriticalBandLayout(int n) noexcept {
  std::array<CriticalBandBins, kCriticalBands> bands{};
  const float binWidth = (1.0f / static_cast<float>(n)) * 44100.0f;
  for (int i = 0; i < kCriticalBands; ++i) {
    CriticalBandBins& b = bands[U(i)];
    b.start = i == 0 ? 0 : BinOf(kCriticalBandEdges[U(i - 1)], binWidth);
    b.riseEnd = BinOf(kCriticalBandEdges[U(i)], binWidth);
    b.plateauEnd = BinOf(kCriticalBandEdges[U(i + 1)], binWidth);
    b.end = i + 2 <= kCriticalBands ? BinOf(kCriticalBandEdges[U(i + 2)], binWidth) : n / 2;
    // Keep every band inside the analysed half spectrum.
    b.start = std::min(b.start, n / 2);
    b.riseEnd = std::min(b.riseEnd, n / 2);
    b.plateauEnd = std::min(b.plateauEnd, n / 2);
    b.end = std::min(b.end, n / 2);
  }
  return bands;
}

bool CriticalBandVocoderPrepare(CriticalBandVocoder& v, int n) {
  v = CriticalBandVocoder{};
  if (n < 8 || (n & (n - 1)) != 0 || n > (1 << kFftMaxExponent)) return false;
  v.cosTable.assign(U(FftTableSize(n)), 0.0f);
  if (FftInitTable(v.exponent, n, v.cosTable.data()) != 0) return false;
  v.window.resize(U(n));
  for (int i = 0; i < n; ++i) v.window[U(i)] = 0.5 - 0.5 * std::cos(kTwoPi * i / n);
  v.spectrum.assign(U(2 * n), 0.0f);
  // The analysis rows need the frame's 2 n values and the magnitudes' padding.
  v.windowed.assign(U(2 * n + 2 * kCriticalSpanVector), 0.0f);
  v.newMagnitude.assign(U(n / 2 + kCriticalSpanVector), 0.0f);
  v.quadraticCos.resize(U(n / 2));
  v.quadraticSin.resize(U(n / 2));
  for (int k = 0; k < n / 2; ++k) {
    const double x = 2.0 * k / n;
    const double phase = 0.1 * kPi * n * x * x;
    v.quadraticCos[U(k)] = std::cos(phase);
    v.quadraticSin[U(k)] = std::sin(phase);
  }
  v.bands = CriticalBandLayout(n);
  int offset = 0;
  for (int i = 0; i < kCriticalBands; ++i) {
    const int bins = v.bands[U(i)].end - v.bands[U(i)].start;
    v.binOffset[U(i)] = offset;
    v.spanLength[U(i)] = (bins + kCriticalSpanVector - 1) / kCriticalSpanVector * kCriticalSpanVector;
    offset += v.spanLength[U(i)];
  }
  for (int sloped = 0; sloped < 2; ++sloped) {
    std::vector<float>& weights = v.binWeights[U(sloped)];
    weights.assign(U(offset), 0.0f);
    for (int i = 0; i < kCriticalBands; ++i) {
      const CriticalBandBins& band = v.bands[U(i)];
      float sum = 0.0f;
      for (int j = band.start; j < band.end; ++j) {
        const float w = BinWeight(band, j, sloped != 0);
        weights[U(v.binOffset[U(i)] + j - band.start)] = w;
        sum += w;
      }
      v.weightSums[U(sloped)][U(i)] = sum;
    }
  }
  v.frameLength = n;
  return true;
}

bool CriticalBandVocode(float* voice, const float* carrier, int n, float sampleRate, bool slopedEdges,
                        CriticalBandVocoder& v) noexcept {
  if (n != v.frameLength || n <= 0) {
    if (n > 0) std::fill(voice, voice + n, 0.0f);
    return false;
  }
  const int half = n / 2;

  // 1. The silence test uses the plain frames.
  if (Quiet(voice, n) || Quiet(carrier, n)) {
    // The output of a silent frame is 0 whatever the spectra are.
    std::fill(voice, voice + n, 0.0f);
    return true;
  }
  // 2. Spectra of the doubled frames (the voice phases are not needed).
  AnalyseFrames(voice, carrier, n, v);

  // 3.-4. Band levels. Without sloped edges the skirts weigh 0, so only the plateau counts.
  const int sloped = slopedEdges ? 1 : 0;
  std::array<float, kCriticalBands> voiceSum{};
  std::array<float, kCriticalBands> carrierSum{};
  QOR_SIMD_CHOOSE(WeighBands)(v, v.binWeights[U(sloped)].data(), voiceSum.data(), carrierSum.data());
  std::array<float, kCriticalBands> factor{};
  for (int b = 0; b < kCriticalBands; ++b) {
    const float weightSum = v.weightSums[U(sloped)][U(b)];
    const float carrierLevel = weightSum > 0.0f ? carrierSum[U(b)] / weightSum : 0.0f;
    const float voiceLevel = weightSum > 0.0f ? voiceSum[U(b)] / weightSum : 0.0f;
    const float floor = 1.0f / (1.0f + 2000.0f * kCriticalBandCentres[U(b)] / sampleRate);
    const float carrierGain = 4.0f / std::max(carrierLevel, floor);
    factor[U(b)] = carrierGain * voiceLevel;
  }

  // 5. New carrier magnitudes.
  float* magnitude = v.newMagnitude.data();
  std::fill(magnitude, magnitude + half, 0.0f);
  QOR_SIMD_CHOOSE(ShapeBands)(v, v.binWeights[U(sloped)].data(), factor.data(), magnitude);

  // 6.-8. The quadratic phase on the carrier's phases, back to time, scaled; silent inputs give
  // silence and nothing non-finite leaves.
  SynthesiseFromMagnitudePhase(voice, n, magnitude, slopedEdges ? 1.5f : 3.0f, v);
  return true;
}

}  // namespace Qor::Engines

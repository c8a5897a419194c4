// Band-limited conversion by a fixed integer factor F between the host rate and the vocoder's
// analysis rate (88.2-192 kHz hosts run the frame vocoder at 44.1 or 48 kHz). One linear-phase
// low-pass prototype (Kaiser-windowed sinc, 70 dB stop band from the analysis Nyquist
// frequency, pass band to 0.41 of the analysis rate, 2*24*F + 1 taps) serves both ways: the
// decimator filters before keeping every F-th sample, so nothing above the analysis Nyquist
// folds back; the interpolator is its polyphase form with gain F. Each side delays by 24*F
// host samples exactly. Streams of any block length run through them: the decimator emits one
// sample per F inputs whenever a group completes, the interpolator F outputs per input.
#pragma once

#include <vector>

namespace Qor::Engines {

constexpr int kFixedRatioHalfTaps = 24;  // per unit of F, on each side of the centre

// Prototype taps for factor F (>= 2), unit gain at DC.
std::vector<float> FixedRatioPrototype(int factor);

// Delay of either converter in host samples.
constexpr int FixedRatioDelay(int factor) noexcept { return kFixedRatioHalfTaps * factor; }

struct FixedRatioDecimator {
  int factor = 0;
  int length = 0;           // taps
  int position = 0;         // newest sample in ring[position] (and ring[position + length])
  int phase = 0;            // inputs of the current group so far
  std::vector<float> taps;  // length values
  std::vector<float> ring;  // 2 * length values
};

struct FixedRatioInterpolator {
  int factor = 0;
  int perPhase = 0;  // taps of each polyphase row
  int position = 0;
  std::vector<float> rows;  // factor rows of perPhase taps, gain factor included
  std::vector<float> ring;  // 2 * perPhase values
};

// Allocate and clear; call while preparing. Factor below 2 is refused (false).
bool FixedRatioDecimatorPrepare(FixedRatioDecimator& decimator, int factor);
bool FixedRatioInterpolatorPrepare(FixedRatioInterpolator& interpolator, int factor);
void FixedRatioDecimatorClear(FixedRatioDecimator& decimator) noexcept;
void FixedRatioInterpolatorClear(FixedRatioInterpolator& interpolator) noexcept;

// n inputs in; returns the number of outputs written (at most n / F + 1).
int FixedRatioDecimate(FixedRatioDecimator& decimator, const float* input, int n, float* output) noexcept;

// n inputs in, n * F outputs written.
void FixedRatioInterpolate(FixedRatioInterpolator& interpolator, const float* input, int n,
                           float* output) noexcept;

}  // namespace Qor::Engines

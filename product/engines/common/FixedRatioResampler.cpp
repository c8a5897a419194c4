/*
 * Designs one low-pass prototype and runs it as a streaming decimator or interpolator. A Prepare
 * call builds the taps and allocates the ring; the processing calls then work within those buffers
 * and carry their position between blocks, so a stream may be cut anywhere. Clear restarts the
 * stream but keeps the taps. Before a successful Prepare, processing writes no output.
 */
#include "product/engines/common/FixedRatioResampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "product/dsp/simd/Simd.h"
#include "product/engines/common/RateConverter.h"

namespace Qor::Engines {

namespace {

constexpr double kStopBandDb = 70.0;
constexpr double kPassEdge = 0.41;  // of the analysis rate
constexpr double kStopEdge = 0.50;

#define QOR_SIMD_KERNEL "product/engines/common/FixedRatioResamplerKernel.inc"
#include "product/dsp/simd/SimdKernels.h"

}  // namespace

std::vector<float> FixedRatioPrototype(int factor) {
  const int half = kFixedRatioHalfTaps * factor;
  // An odd length puts the centre on a sample, which makes the delay a whole number: factor 2
  // gives half 48 and 97 taps.
  const int length = 2 * half + 1;
  // Cut-off halfway between the edges, in cycles per host sample.
  const double cutoff = 0.5 * (kPassEdge + kStopEdge) / factor;
  // Kaiser's formula for attenuations above 50 dB; 70 dB gives beta of about 6.76.
  const double beta = 0.1102 * (kStopBandDb - 8.7);
  const double i0Beta = BesselI0(beta);
  std::vector<double> h(static_cast<std::size_t>(length));
  double sum = 0.0;
  for (int k = 0; k < length; ++k) {
    const double t = k - half;
    const double sinc =
        t == 0.0 ? 2.0 * cutoff : std::sin(2.0 * std::numbers::pi * cutoff * t) / (std::numbers::pi * t);
    const double r = t / half;
    h[static_cast<std::size_t>(k)] = sinc * BesselI0(beta * std::sqrt(std::max(0.0, 1.0 - r * r))) / i0Beta;
    sum += h[static_cast<std::size_t>(k)];
  }
  // Dividing by the sum gives unit gain at DC despite truncation and windowing.
  std::vector<float> taps(static_cast<std::size_t>(length));
  for (int k = 0; k < length; ++k)
    taps[static_cast<std::size_t>(k)] = static_cast<float>(h[static_cast<std::size_t>(k)] / sum);
  return taps;
}

bool FixedRatioDecimatorPrepare(FixedRatioDecimator& d, int factor) {
  if (factor < 2) return false;
  d.factor = factor;
  d.taps = FixedRatioPrototype(factor);
  d.length = static_cast<int>(d.taps.size());
  d.ring.assign(static_cast<std::size_t>(2 * d.length), 0.0f);
  FixedRatioDecimatorClear(d);
  return true;
}

bool FixedRatioInterpolatorPrepare(FixedRatioInterpolator& u, int factor) {
  if (factor < 2) return false;
  const std::vector<float> taps = FixedRatioPrototype(factor);
  const int length = static_cast<int>(taps.size());
  u.factor = factor;
  // Rounds up so that the last tap has a place: 97 taps at factor 2 give 49 per row. Row 1 would
  // end at k = 97, past the prototype, so its last entry stays zero.
  u.perPhase = (length + factor - 1) / factor;
  u.rows.assign(static_cast<std::size_t>(factor * u.perPhase), 0.0f);
  for (int p = 0; p < factor; ++p) {
    for (int t = 0; t < u.perPhase; ++t) {
      const int k = p + factor * t;
      if (k < length) {
        // Each row holds only about 1/factor of the prototype's sum, so the gain factor restores
        // the input level.
        u.rows[static_cast<std::size_t>(p * u.perPhase + t)] =
            static_cast<float>(factor) * taps[static_cast<std::size_t>(k)];
      }
    }
  }
  u.ring.assign(static_cast<std::size_t>(2 * u.perPhase), 0.0f);
  FixedRatioInterpolatorClear(u);
  return true;
}

void FixedRatioDecimatorClear(FixedRatioDecimator& d) noexcept {
  std::fill(d.ring.begin(), d.ring.end(), 0.0f);
  d.position = 0;
  d.phase = 0;
}

void FixedRatioInterpolatorClear(FixedRatioInterpolator& u) noexcept {
  std::fill(u.ring.begin(), u.ring.end(), 0.0f);
  u.position = 0;
}

int FixedRatioDecimate(FixedRatioDecimator& d, const float* input, int n, float* output) noexcept {
  if (d.length == 0) return 0;
  const int length = d.length;
  float* ring = d.ring.data();
  const float* taps = d.taps.data();
  const auto dot = QOR_SIMD_CHOOSE(Dot);
  int produced = 0;
  for (int i = 0; i < n; ++i) {
    // The ring runs backwards so that ring[position + k] is the input of k samples ago.
    d.position = d.position == 0 ? length - 1 : d.position - 1;
    // Written twice, so that the length samples from position onwards are contiguous and the dot
    // product never has to wrap.
    ring[d.position] = ring[d.position + length] = input[i];
    // An incomplete group carries over to the next call: from clear, 3 inputs at factor 2 give one
    // output and leave phase at 1.
    if (++d.phase < d.factor) continue;
    d.phase = 0;
    output[produced++] = dot(taps, ring + d.position, length);
  }
  return produced;
}

void FixedRatioInterpolate(FixedRatioInterpolator& u, const float* input, int n, float* output) noexcept {
  if (u.perPhase == 0) return;
  const int taps = u.perPhase;
  float* ring = u.ring.data();
  const auto dot = QOR_SIMD_CHOOSE(Dot);
  for (int i = 0; i < n; ++i) {
    u.position = u.position == 0 ? taps - 1 : u.position - 1;
    ring[u.position] = ring[u.position + taps] = input[i];
    const float* x = ring + u.position;
    // Row p gives the output p host samples after the input; all rows read the same history, so
    // the ring advances once per input.
    for (int p = 0; p < u.factor; ++p) {
      *output++ = dot(u.rows.data() + p * taps, x, taps);
    }
  }
}

}  // namespace Qor::Engines

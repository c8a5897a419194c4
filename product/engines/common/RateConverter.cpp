/*
 * Resamples a stream by reading a windowed-sinc table at a fractional position that advances with
 * the ratio. The first ratio set designs the table through KaiserDesign and BesselI0; processing
 * then picks one table row per output, and PolyphaseDot weighs the current input and the history
 * with it. Until a ratio is set, processing writes nothing and returns 0.
 */
#include "product/engines/common/RateConverter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace Qor::Engines {

// A designLength of -1 makes the next RateConverterSetRatio build the table.
void RateConverterInit(RateConverter& converter) noexcept {
  converter.ratio = 0.0;
  converter.phaseCount = 0;
  converter.tapsPerPhase = 0;
  converter.designLength = -1;
  converter.halfLength = 0;
  converter.phase = 0.0;
  converter.phaseStep = 0.0;
  converter.beta = 0.0;
  converter.history.clear();
  converter.coefficients.clear();
}

// Sums the power series of the modified Bessel function I0, each term made from the one before.
// For x = 2, q is 1 and the terms 1, 1, 0.25, 0.0278 already give about 2.28.
double BesselI0(double x) noexcept {
  const double q = x * x / 4.0;
  double sum = 1.0;
  double term = 1.0;
  for (int j = 1; j < 500; ++j) {
    term *= q / (static_cast<double>(j) * j);
    sum += term;
    // Negated so that a NaN term ends the loop too.
    if (!(term > 1e-7 * sum)) break;
  }
  return sum;
}

int KaiserDesign(double attenuationDb, double transitionWidth, double& beta) noexcept {
  const double a = attenuationDb;
  if (a >= 50.0) {
    beta = 0.1102 * (a - 8.71);
  } else if (a >= 21.0) {
    beta = 0.5842 * std::pow(a - 21.0, 0.4) + 0.07886 * (a - 21.0);
  } else {
    beta = 0.0;
  }
  // 60 dB and a width of 0.0072 give 1 + 2 * int(251.47) = 503.
  return 1 + 2 * static_cast<int>((a - 8.0) * 0.034818941504178275 / transitionWidth);
}

void RateConverterSetRatio(RateConverter& converter, double a, double b) {
  converter.ratio = a / b;
  const int phases = kRateConverterPhases;
  const double d = kRateConverterPassEdgePercent;
  const double width = (200.0 - d) * 0.005 / phases - d * 0.005 / phases;
  double beta = 0.0;
  const int length = KaiserDesign(kRateConverterAttenuationDb, width, beta);
  // The design inputs are constants, so calls after the first design end here with only the ratio
  // changed.
  if (length == converter.designLength) return;

  // 503 / 125 leaves 4 taps, so 500 values are tabulated around a centre at 250.
  const int taps = length / phases;
  const int half = taps * phases / 2;
  converter.designLength = length;
  converter.phaseCount = phases;
  converter.tapsPerPhase = taps;
  converter.halfLength = half;
  converter.beta = beta;
  converter.coefficients.assign(static_cast<std::size_t>(phases) * taps, 0.0);
  converter.history.assign(static_cast<std::size_t>(taps), 0.0);

  const double i0Beta = BesselI0(beta);
  for (int k = 0; k < taps * phases; ++k) {
    const int dist = std::abs(half - k);
    double h = 0.0;
    if (dist == 0) {
      h = 1.0;
    } else if (dist < half && dist % phases != 0) {
      // Zeros of the sinc (whole input samples away from the centre) are kept exact, so that
      // phase 0 reproduces an input sample exactly.
      const double D = static_cast<double>(half - k);
      const double x = std::numbers::pi * dist;
      const double sinc = phases * std::sin(x / phases) / x;
      const double t = D / half;
      h = sinc * BesselI0(beta * std::sqrt(1.0 - t * t)) / i0Beta;
    }
    // The centre, k = 250, lands in row 0, column 2: phase 0 returns the input of two samples
    // earlier.
    converter
        .coefficients[static_cast<std::size_t>(k % phases) * taps + static_cast<std::size_t>(k / phases)] = h;
  }
  converter.phaseStep = phases;
}

double PolyphaseDot(const RateConverter& converter, double current, const double* row, int taps,
                    const double* history) noexcept {
  (void)converter;
  // history[taps - j] holds x[n - j].
  double y = row[0] * current;
  for (int j = 1; j < taps; ++j) y += row[j] * history[taps - j];
  return y;
}

int RateConverterProcess(RateConverter& converter, const float* input, float* output, int n,
                         std::int32_t& produced, int capacity) noexcept {
  produced = 0;
  const int phases = converter.phaseCount;
  const int taps = converter.tapsPerPhase;
  if (converter.designLength < 0 || phases <= 0 || taps <= 0 || !(converter.ratio > 0.0) ||
      !std::isfinite(converter.ratio)) {
    return 0;
  }
  converter.phaseStep = phases * converter.ratio;
  double* history = converter.history.data();
  const double* table = converter.coefficients.data();
  int dropped = 0;
  for (int i = 0; i < n; ++i) {
    const double x = input ? static_cast<double>(input[i]) : 0.0;
    // At ratio 0.5 the step is 62.5, so one input yields rows 0 and 62; at ratio 2 it is 250, and
    // every second input yields nothing.
    while (converter.phase < phases) {
      const int p = static_cast<int>(converter.phase);
      const double y = PolyphaseDot(converter, x, table + static_cast<std::size_t>(p) * taps, taps, history);
      if (capacity <= 0 || produced < capacity) {
        output[produced++] = static_cast<float>(y);
      } else {
        ++dropped;
      }
      // Dropped outputs advance the phase too, so later ones keep their timing.
      converter.phase += converter.phaseStep;
    }
    converter.phase -= phases;
    // Shifted only after the outputs, since PolyphaseDot takes the current input separately.
    for (int j = 1; j < taps; ++j) history[j - 1] = history[j];
    history[taps - 1] = x;
  }
  return dropped;
}

void RateConverterRelease(RateConverter& converter) {
  converter.history.clear();
  converter.history.shrink_to_fit();
  converter.coefficients.clear();
  converter.coefficients.shrink_to_fit();
}

}  // namespace Qor::Engines

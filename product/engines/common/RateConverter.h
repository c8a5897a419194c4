// Band-limited sample-rate converter of the DSP engine's toolkit: a polyphase table of a
// Kaiser-windowed sinc prototype (L = 125 phases, 60 dB stop band, 10 % pass-band edge, which
// gives 4 taps per phase), stepped through by the input/output ratio. Phase and history carry
// over between calls, so consecutive blocks form one stream. The latency is tapsPerPhase / 2
// input samples.
#pragma once

#include <cstdint>
#include <vector>

namespace Qor::Engines {

struct RateConverter {
  double ratio = 0.0;                // input samples per output sample
  std::int32_t phaseCount = 0;       // L
  std::int32_t tapsPerPhase = 0;     // T
  std::int32_t designLength = -1;    // prototype length, -1 before the first design
  std::int32_t halfLength = 0;       // T*L/2: centre of the prototype
  double phase = 0.0;                // next output, in 1/L input samples, relative to the next input
  double phaseStep = 0.0;            // L * ratio
  double beta = 0.0;                 // Kaiser window parameter of the design
  std::vector<double> history;       // T values, newest last; T - 1 are used
  std::vector<double> coefficients;  // L rows of T values
};

constexpr int kRateConverterPhases = 125;
constexpr double kRateConverterAttenuationDb = 60.0;
constexpr double kRateConverterPassEdgePercent = 10.0;

void RateConverterInit(RateConverter& converter) noexcept;

// ratio = a / b. The first call designs the table (allocates): make it while preparing. Later
// calls change the ratio only; phase and history stay.
void RateConverterSetRatio(RateConverter& converter, double a, double b);

// Converts n inputs (zeros when input is null) into output and sets produced to the number of
// values written. With a positive capacity at most that many values are written; outputs due
// beyond it are dropped (never written over earlier ones) and their number is returned, so a
// caller that sized its buffer correctly always gets 0. A capacity of 0 or less sets no limit.
int RateConverterProcess(RateConverter& converter, const float* input, float* output, int n,
                         std::int32_t& produced, int capacity) noexcept;

void RateConverterRelease(RateConverter& converter);

// Design helpers.
int KaiserDesign(double attenuationDb, double transitionWidth, double& beta) noexcept;
double BesselI0(double x) noexcept;
double PolyphaseDot(const RateConverter& converter, double current, const double* row, int taps,
                    const double* history) noexcept;

}  // namespace Qor::Engines

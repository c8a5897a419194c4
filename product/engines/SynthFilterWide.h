// AVX kernels for the voice filter chain: a stereo biquad cascade whose stages share their
// coefficients, run as a wavefront so that one 256-bit register steps two stages at once
// (stage s on sample i beside stage s + 1 on sample i - 1). Each lane does the same
// operations in the same order as the two-lane step, so the results are the same.
#pragma once

#include "product/engines/SynthVoice.h"

namespace Qor::Synth {

// True when the processor runs these kernels.
bool FilterWideAvailable() noexcept;

// signal: len stereo pairs, filtered in place through the stages; history[s][e] holds x1, x2,
// y1, y2 of stage s as {left, right}. Sample i uses rows[rowOf[i]]. Two stages need len >= 2,
// four need len >= 3.
void FilterTwoStagesWide(double (*signal)[2], int len, double (*history)[4][2], const BiquadCoefficients* rows,
                         const unsigned char* rowOf) noexcept;
void FilterFourStagesWide(double (*signal)[2], int len, double (*history)[4][2],
                          const BiquadCoefficients* rows, const unsigned char* rowOf) noexcept;

}  // namespace Qor::Synth

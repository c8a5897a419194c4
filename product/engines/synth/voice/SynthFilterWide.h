// Wide kernels for the voice filter chain, at every level of the vector layer: a stereo biquad
// cascade whose stages share their coefficients, run as a wavefront so that one four-lane
// vector steps two stages at once (stage s on sample i beside stage s + 1 on sample i - 1).
// Each lane does the same operations in the same order as the two-lane step, so the results
// are the same.
#pragma once

#include "product/engines/synth/voice/SynthFilter.h"

namespace Qor::Synth {

// signal: len stereo pairs, filtered in place through the stages; history[s][e] holds x1, x2,
// y1, y2 of stage s as {left, right}. Sample i uses rows[rowOf[i]]. Two stages need len >= 2,
// four need len >= 3.
void FilterTwoStagesWide(double (*signal)[2], int len, double (*history)[4][2],
                         const BiquadCoefficients* rows, const unsigned char* rowOf) noexcept;
void FilterFourStagesWide(double (*signal)[2], int len, double (*history)[4][2],
                          const BiquadCoefficients* rows, const unsigned char* rowOf) noexcept;

// Four stages fed straight from the voice's float pair, with the glide stepped in the same
// pass: cutoff[i] drives glide for sample i, the stages filter left/right in place, and each
// output is scaled by its sample's compensation gain. rows[0] holds the coefficients in use;
// returns the row count (the last row is the one in use after the run). Samples the glide
// marks are damped by damp before filtering. len from 3 to 64.
int FilterFourStagesGlideWide(float* left, float* right, const float* cutoff, int len,
                              double (*history)[4][2], FilterGlide& glide, BiquadCoefficients* rows,
                              double damp) noexcept;

// One voice's four-stage stereo chain for a run: its signal in place, the cutoff driving its
// glide, its history, its glide state and the coefficients in use (updated to those in use
// after the run), and the factor its resonant history is damped by.
struct FilterVoice {
  float* left;
  float* right;
  const float* cutoff;
  double (*history)[4][2];
  FilterGlide* glide;
  BiquadCoefficients* row;
  double damp;
};

// FilterFourStagesGlideWide for up to eight voices side by side, one voice per lane, so that
// their recursions overlap instead of one voice's stages waiting on each other. count 1 to 8,
// len 1 to 64.
void FilterFourStagesGlideTogetherWide(const FilterVoice* voices, int count, int len) noexcept;

}  // namespace Qor::Synth

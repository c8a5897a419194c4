/*
 * Forwards each filter call to the kernel that QOR_SIMD_CHOOSE selects, with history moved ahead
 * of the coefficient rows.
 */
#include "product/engines/synth/voice/SynthFilterWide.h"

#include <cstdint>
#include <cstring>

#include "product/dsp/simd/Simd.h"

namespace Qor::Synth {

namespace {

// Must be defined before the include below, which reads it; the unnamed namespace keeps the
// kernels local to this file.
#define QOR_SIMD_KERNEL "product/engines/synth/voice/SynthFilterWideKernel.inc"
#include "product/dsp/simd/SimdKernels.h"

}  // namespace

void FilterTwoStagesWide(double (*signal)[2], int len, double (*history)[4][2],
                         const BiquadCoefficients* rows, const unsigned char* rowOf) noexcept {
  QOR_SIMD_CHOOSE(TwoStages)(signal, len, history, rows, rowOf);
}

void FilterFourStagesWide(double (*signal)[2], int len, double (*history)[4][2],
                          const BiquadCoefficients* rows, const unsigned char* rowOf) noexcept {
  QOR_SIMD_CHOOSE(FourStagesInPlace)(signal, len, history, rows, rowOf);
}

// FilterGlide::Step computes a row only where its counter is 0. With a limit of 32 that is every
// 34 samples, so 64 samples add at most two rows to rows[0].
int FilterFourStagesGlideWide(float* left, float* right, const float* cutoff, int len,
                              double (*history)[4][2], FilterGlide& glide, BiquadCoefficients* rows,
                              double damp) noexcept {
  return QOR_SIMD_CHOOSE(FourStagesGlide)(left, right, cutoff, len, history, glide, rows, damp);
}

void FilterFourStagesGlideTogetherWide(const FilterVoice* voices, int count, int len) noexcept {
  QOR_SIMD_CHOOSE(GlideTogether)(voices, count, len);
}

}  // namespace Qor::Synth

// Non-finite samples from a host become silence at an engine's entry, so they never reach a
// recursive state.
#pragma once

#include "product/dsp/FiniteValues.h"

namespace Qor::Engines {

// Copies n samples with non-finite ones zeroed (finite ones keep their bits); a null input reads
// as silence. In and out may be the same buffer.
void CopyClean(const float* in, float* out, int n) noexcept;

// The last stage of an output: NaN becomes 0 and every sample is held to [-limit, limit],
// so no host ever receives a non-finite or runaway value; samples inside keep their bits.
void GuardOutput(float* samples, int n, float limit) noexcept;

// Whether any of n samples is NaN or of a magnitude above limit (infinities above FLT_MAX).
bool HoldsOutside(const float* samples, int n, float limit) noexcept;

// peaks[i] = std::max(|a[i]|, |b[i]|) for n samples: a level meter's input from a channel pair.
void PairPeaks(const float* a, const float* b, float* peaks, int n) noexcept;

}  // namespace Qor::Engines

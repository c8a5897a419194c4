#include "product/engines/common/SampleCleaning.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "product/dsp/simd/Simd.h"

namespace Qor::Engines {
namespace {

#define QOR_SIMD_KERNEL "product/engines/common/SampleCleaningKernel.inc"
#include "product/dsp/simd/SimdKernels.h"

}  // namespace

// Runs on every input block of both engines: the vector form costs a fifth of the plain loop.
void CopyClean(const float* in, float* out, int n) noexcept {
  if (in == nullptr) {
    std::fill(out, out + n, 0.0f);
    return;
  }
  QOR_SIMD_CHOOSE(CopyClean)(in, out, n);
}

void GuardOutput(float* samples, int n, float limit) noexcept {
  if (samples != nullptr) QOR_SIMD_CHOOSE(GuardOutput)(samples, n, limit);
}

bool HoldsOutside(const float* samples, int n, float limit) noexcept {
  return n > 0 && QOR_SIMD_CHOOSE(HoldsOutside)(samples, n, limit);
}

void PairPeaks(const float* a, const float* b, float* peaks, int n) noexcept {
  if (n > 0) QOR_SIMD_CHOOSE(PairPeaks)(a, b, peaks, n);
}

}  // namespace Qor::Engines

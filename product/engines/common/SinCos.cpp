/*
 * Hands an array of angles to the kernel selected by the vector layer, which fills separate sine
 * and cosine arrays.
 */
#include "product/engines/common/SinCos.h"

#include "product/dsp/simd/Simd.h"

namespace Qor::Engines {

namespace {

#define QOR_SIMD_KERNEL "product/engines/common/SinCosKernel.inc"
#include "product/dsp/simd/SimdKernels.h"

}  // namespace

void SinCosRun(const float* angles, int count, float* sines, float* cosines) noexcept {
  QOR_SIMD_CHOOSE(SinCosRun)(angles, count, sines, cosines);
}

}  // namespace Qor::Engines

/*
 * Voice and carrier go in as the real and imaginary parts of one complex frame, so a single
 * forward transform serves both. The vector kernel combines the bins in place, and a real
 * transform then yields the samples that replace v.
 */
#include "product/engines/vocoder/SpectralCrossSynthesis.h"

#include <limits>
#include <numbers>

#include "product/dsp/simd/Simd.h"
#include "product/engines/common/ToolkitFft.h"

namespace Qor::Engines {

namespace {

#define QOR_SIMD_KERNEL "product/engines/vocoder/SpectralCrossSynthesisKernel.inc"
#include "product/dsp/simd/SimdKernels.h"

}  // namespace

float KernelFastAtan2(float y, float x) noexcept {
  using simd::scalar::F32x4;
  return simd::scalar::GetLane<0>(simd_scalar::FastAtan2(F32x4::Splat(y), F32x4::Splat(x)));
}

void SpectralCrossSynthesis(float* v, const float* q, const float* window, int n, float* spectrum,
                            const float* cosTable) noexcept {
  float* x = spectrum;
  for (int i = 0; i < n; ++i) {
    x[2 * i] = v[i] * window[i];
    x[2 * i + 1] = q[i] * window[i];
  }
  // Ends as log2 of n: 1024 samples give m = 10.
  int m = 0;
  while ((1 << m) < n) ++m;
  FftForward(x, m, cosTable);
  constexpr float b = 2.0f;
  QOR_SIMD_CHOOSE(CrossBins)(x, n, 8.0f * 1.2f * b);
  ToolkitRealFft(x, n, -1, cosTable, n);
  const float out = 0.6666f / static_cast<float>(n);
  for (int i = 0; i < n; ++i) v[i] = out * x[i];
}

}  // namespace Qor::Engines

// Whether the AVX2 builds of the engines' wide kernels run: the vector layer's one cached
// choice of level, which honours the QOR_SIMD_LEVEL override.
#pragma once

#include "product/dsp/simd/SimdLevel.h"

namespace Qor {

inline bool Avx2Kernels() noexcept { return simd::ActiveLevel() >= simd::Level::Avx2; }

}  // namespace Qor

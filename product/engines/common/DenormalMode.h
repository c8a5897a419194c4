// Flush-to-zero and denormals-are-zero for the calling thread, as the engines' process entries
// set them (and leave them set).
#pragma once

#include "product/dsp/simd/SimdLevel.h"

namespace Qor::Engines {

inline void SetFlushToZero() noexcept { simd::FlushDenormalsOnThisThread(); }

}  // namespace Qor::Engines

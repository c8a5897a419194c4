// Flush-to-zero and denormals-are-zero for the calling thread, as the engines' process entries
// set them (and leave them set).
#pragma once

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace Qor::Engines {

inline void SetFlushToZero() noexcept {
#if defined(__SSE__) || defined(__x86_64__)
  _mm_setcsr(_mm_getcsr() | 0x8040u);  // FTZ (bit 15) and DAZ (bit 6)
#endif
}

}  // namespace Qor::Engines

// The vector layer: one set of lane types and operations per instruction-set level, with the
// same names at every level (F32x4, F32x8, F64x2, F64x4, I32x4, I32x8; operators, And/Or/Xor/
// AndNot, Cmp*, Select, Min/Max, Abs, lane moves, conversions). Every operation gives the same
// bits at every level, so a kernel written once over the layer gives the same output at each.
// Kernels include SimdKernels.h to be built once per level; nothing outside this folder uses
// processor intrinsics.
#pragma once

#if !defined(QOR_SIMD_SCALAR_ONLY) && (defined(__x86_64__) || defined(_M_X64))
#define QOR_SIMD_HAS_X86 1
#else
#define QOR_SIMD_HAS_X86 0
#endif

#include "product/dsp/simd/SimdLevel.h"
#include "product/dsp/simd/SimdScalar.h"

#include <type_traits>

#if QOR_SIMD_HAS_X86
#include "product/dsp/simd/SimdAvx2.h"
#include "product/dsp/simd/SimdSse2.h"
#endif

namespace Qor::simd {

// The entry of the active level among a kernel's three builds.
template <class F>
F Choose(F scalar, [[maybe_unused]] std::type_identity_t<F> sse2,
         [[maybe_unused]] std::type_identity_t<F> avx2) noexcept {
#if QOR_SIMD_HAS_X86
  switch (ActiveLevel()) {
    case Level::Avx2:
      return avx2;
    case Level::Sse2:
      return sse2;
    case Level::Scalar:
      break;
  }
#endif
  return scalar;
}

}  // namespace Qor::simd

// The active level's build of a function in a kernel file built through SimdKernels.h.
#define QOR_SIMD_CHOOSE(name)                                                  \
  ::Qor::simd::Choose(&simd_scalar::name, QOR_SIMD_X86_ENTRY(simd_sse2::name), \
                      QOR_SIMD_X86_ENTRY(simd_avx2::name))
#if QOR_SIMD_HAS_X86
#define QOR_SIMD_X86_ENTRY(name) &name
#else
#define QOR_SIMD_X86_ENTRY(name) nullptr
#endif

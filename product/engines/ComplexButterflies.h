// Radix-2 butterflies on interleaved complex floats, four per AVX2 register: lo[k] += w*hi[k],
// hi[k] = lo[k] - w*hi[k] with the twiddle's real and imaginary parts each duplicated for the
// two slots of a value. The same operations on each value as the transforms' SSE loops, so
// the wide path gives the same results. Callers choose it at run time.
#pragma once

#include <immintrin.h>

#include <cstdint>

namespace Qor::Engines {

// count butterflies, a multiple of 4; twr and twi hold 2 * count floats.
__attribute__((target("avx2"), always_inline)) inline void ComplexButterfliesAvx2(float* __restrict lo,
                                                                                 float* __restrict hi,
                                                                                 const float* twr,
                                                                                 const float* twi,
                                                                                 int count) noexcept {
  const __m256 negateReal =
      _mm256_castsi256_ps(_mm256_set_epi32(0, INT32_MIN, 0, INT32_MIN, 0, INT32_MIN, 0, INT32_MIN));
  for (int k = 0; k < 2 * count; k += 8) {
    const __m256 wr = _mm256_loadu_ps(twr + k);
    const __m256 wi = _mm256_loadu_ps(twi + k);
    const __m256 b = _mm256_loadu_ps(hi + k);
    const __m256 swapped = _mm256_permute_ps(b, _MM_SHUFFLE(2, 3, 0, 1));
    const __m256 t = _mm256_add_ps(_mm256_mul_ps(wr, b), _mm256_xor_ps(_mm256_mul_ps(wi, swapped), negateReal));
    const __m256 a = _mm256_loadu_ps(lo + k);
    _mm256_storeu_ps(hi + k, _mm256_sub_ps(a, t));
    _mm256_storeu_ps(lo + k, _mm256_add_ps(a, t));
  }
}

}  // namespace Qor::Engines

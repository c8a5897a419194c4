// Eight-lane forms of the table lookups in SynthMath.h, for kernels compiled for AVX2 and
// chosen at run time. Each lane takes the scalar lookup's operations and table reads.
#pragma once

#include <immintrin.h>

#include "product/engines/SynthMath.h"

namespace Qor::Synth::wide {

// t[k] and t[k + 1] of each lane, for a table of `size` entries. Lanes that all read within
// eight entries from lane 0's (a slow LFO, an envelope: neighbouring samples read neighbouring
// entries) take two loads and a permute instead of the slower gathers; the values read are
// the same.
__attribute__((target("avx2"), always_inline)) inline void ReadPairs8(const float* t, int size, __m256i k,
                                                                      __m256& t0, __m256& t1) noexcept {
  const int k0 = _mm256_cvtsi256_si32(k);
  const __m256i d = _mm256_sub_epi32(k, _mm256_set1_epi32(k0));
  if (k0 >= 0 && k0 <= size - 9 && _mm256_testz_si256(d, _mm256_set1_epi32(~7))) {
    t0 = _mm256_permutevar8x32_ps(_mm256_loadu_ps(t + k0), d);
    t1 = _mm256_permutevar8x32_ps(_mm256_loadu_ps(t + k0 + 1), d);
  } else {
    t0 = _mm256_i32gather_ps(t, k, 4);
    t1 = _mm256_i32gather_ps(t + 1, k, 4);
  }
}

// SineLookup of each lane.
__attribute__((target("avx2"), always_inline)) inline __m256 SineLookup8(__m256 x) noexcept {
  const __m256 low = _mm256_set1_ps(-1.0e18f), high = _mm256_set1_ps(1.0e18f);
  const __m256 limit = _mm256_set1_ps(2147483648.0f);
  const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
  __m256 y = _mm256_mul_ps(x, _mm256_set1_ps(1303.7972f));
  // NaN and far positions read index 0, as in the scalar lookup.
  y = _mm256_and_ps(y, _mm256_and_ps(_mm256_cmp_ps(y, low, _CMP_GT_OQ), _mm256_cmp_ps(y, high, _CMP_LT_OQ)));
  if (_mm256_movemask_ps(_mm256_cmp_ps(_mm256_and_ps(y, magnitude), limit, _CMP_GE_OQ)) != 0) {
    // An integer part beyond 32 bits, which the scalar lookup truncates to 64: lane by lane.
    alignas(32) float lanes[8];
    _mm256_store_ps(lanes, x);
    for (float& lane : lanes) lane = SineLookup(lane);
    return _mm256_load_ps(lanes);
  }
  const __m256i i = _mm256_cvttps_epi32(y);
  const __m256i k = _mm256_and_si256(i, _mm256_set1_epi32(kMathTableSize - 1));
  __m256 t0, t1;
  ReadPairs8(detail::gSine, kMathTableSize + 2, k, t0, t1);
  const __m256 fraction = _mm256_sub_ps(y, _mm256_cvtepi32_ps(i));
  return _mm256_add_ps(t0, _mm256_mul_ps(_mm256_sub_ps(t1, t0), fraction));
}

// Exp2Lookup of each lane.
__attribute__((target("avx2"), always_inline)) inline __m256 Exp2Lookup8(__m256 x) noexcept {
  const __m256 low = _mm256_set1_ps(-10.0f), high = _mm256_set1_ps(10.0f);
  // max keeps its second operand for NaN: the scalar clamp's -10.
  const __m256 c = _mm256_min_ps(_mm256_max_ps(x, low), high);
  const __m256 y = _mm256_mul_ps(_mm256_add_ps(c, high), _mm256_set1_ps(409.6f));
  const __m256i i = _mm256_cvttps_epi32(y);
  __m256 t0, t1;
  ReadPairs8(detail::gExp2, kMathTableSize + 2, i, t0, t1);
  const __m256 fraction = _mm256_sub_ps(y, _mm256_cvtepi32_ps(i));
  return _mm256_add_ps(t0, _mm256_mul_ps(_mm256_sub_ps(t1, t0), fraction));
}

// Whether the processor runs the eight-lane kernels (checked once, while the library loads).
bool Available() noexcept;

}  // namespace Qor::Synth::wide

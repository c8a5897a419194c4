// The voice's waveshapers and clippers, shared by the unison renderers and the voice's own
// per-sample path. Each is the one definition its callers' bit-exact results rest on.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include <immintrin.h>

namespace Qor::Synth::shaping {

constexpr double kTwoPi = 6.283185307179586;

inline float Clamp(float x, float lo, float hi) noexcept { return x < lo ? lo : (x > hi ? hi : x); }
inline float Clamp1(float x) noexcept { return Clamp(x, -1.0f, 1.0f); }

// x above 1 becomes 2 - 1/x, below -1 becomes -2 - 1/x.
inline float SoftClip(float x) noexcept {
  if (x > 1.0f) return 2.0f - 1.0f / x;
  if (x < -1.0f) return -2.0f - 1.0f / x;
  return x;
}

// Cube root from the bit pattern: a third of the exponent, close enough for a ring mix.
inline float FastCbrt(float x) noexcept {
  std::uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  bits = bits / 3u + 709921077u;
  float y;
  std::memcpy(&y, &bits, sizeof y);
  return y;
}

enum DistortionType : int {
  kNone = 0,
  kWaveFold = 1,
  kHarmonic = 2,
  kOdd = 3,
  kEven = 4,
  kChebyshev = 5,
  kStaircase = 6,
  kHardClip = 7,
};

// The stateless shapers (wave-fold keeps a state per unison entry and is handled apart).
inline float Shape(int type, float x, float drive) noexcept {
  switch (type) {
    case kHarmonic:
      if (x > 1.0f) return 1.25f;
      if (x > 0.0f) {
        const float x2 = x * x;
        return 1.25f * x2 * x2;
      }
      if (x > -1.0f) return -1.25f * std::sqrt(std::sqrt(-x));
      return -1.25f;
    case kOdd:
      return std::tanh(4.0f * x) * 1.5f;
    case kEven: {
      const float b = Clamp1(x);
      return 0.8f * (b * b * b + 1.0f) * b;
    }
    case kChebyshev: {
      const float b = Clamp1(x);
      return 4.0f * b * b * b - 2.0f * b;
    }
    case kStaircase:
      if (drive > 1.0f) return 0.5f * std::trunc(4.0f * x / drive) * drive;
      return 0.5f * std::trunc(4.0f * x);
    case kHardClip:
      return Clamp(x, -0.75f, 0.75f) * 2.25f;
    default:
      return x;
  }
}

// Clears a short run; a library fill of a few dozen floats costs more to start than to do.
inline void ZeroRun(float* x, int m) noexcept {
  int i = 0;
  for (; i + 4 <= m; i += 4) _mm_storeu_ps(x + i, _mm_setzero_ps());
  for (; i < m; ++i) x[i] = 0.0f;
}

// SoftClip on four lanes, each with the scalar operations.
inline __m128 SoftClip4(__m128 x) noexcept {
  const __m128 inverse = _mm_div_ps(_mm_set1_ps(1.0f), x);
  const __m128 above = _mm_sub_ps(_mm_set1_ps(2.0f), inverse);
  const __m128 below = _mm_sub_ps(_mm_set1_ps(-2.0f), inverse);
  const __m128 isAbove = _mm_cmpgt_ps(x, _mm_set1_ps(1.0f));
  const __m128 isBelow = _mm_cmplt_ps(x, _mm_set1_ps(-1.0f));
  x = _mm_or_ps(_mm_and_ps(isBelow, below), _mm_andnot_ps(isBelow, x));
  return _mm_or_ps(_mm_and_ps(isAbove, above), _mm_andnot_ps(isAbove, x));
}

#define AVX_INLINE __attribute__((target("avx"), always_inline)) inline

// SoftClip (x > 1 ? 2 - 1/x : (x < -1 ? -2 - 1/x : x)) on eight lanes, each with the scalar
// operations. Lanes within [-1, 1] pass unchanged, so a group with none outside skips the
// division.
AVX_INLINE __m256 SoftClip8(__m256 x) noexcept {
  const __m256 magnitude = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), x);
  if (_mm256_testz_ps(_mm256_cmp_ps(magnitude, _mm256_set1_ps(1.0f), _CMP_NLE_UQ),
                      _mm256_castsi256_ps(_mm256_set1_epi32(-1))))
    return x;
  const __m256 inverse = _mm256_div_ps(_mm256_set1_ps(1.0f), x);
  const __m256 above = _mm256_sub_ps(_mm256_set1_ps(2.0f), inverse);
  const __m256 below = _mm256_sub_ps(_mm256_set1_ps(-2.0f), inverse);
  const __m256 isAbove = _mm256_cmp_ps(x, _mm256_set1_ps(1.0f), _CMP_GT_OQ);
  const __m256 isBelow = _mm256_cmp_ps(x, _mm256_set1_ps(-1.0f), _CMP_LT_OQ);
  x = _mm256_or_ps(_mm256_and_ps(isBelow, below), _mm256_andnot_ps(isBelow, x));
  return _mm256_or_ps(_mm256_and_ps(isAbove, above), _mm256_andnot_ps(isAbove, x));
}

}  // namespace Qor::Synth::shaping

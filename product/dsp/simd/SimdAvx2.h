// The AVX2 level of the vector layer: eight float, four double and eight integer lanes in one
// register; the four-lane types are the SSE2 level's, encoded for AVX. Included through
// Simd.h only; kernels at this level are compiled for AVX2 (see SimdKernels.h).
#pragma once

#include "product/dsp/simd/SimdSse2.h"
#include "product/dsp/simd/SimdTarget.h"

#include <immintrin.h>
#include <cstdint>

// Wraps 256-bit AVX and AVX2 registers in small value types whose operations map almost one to one
// onto intrinsics. Comparisons produce lane masks, which Select, the bitwise operations and
// MoveMask consume. Wide vectors split into four-lane or two-lane halves through Lower and Upper
// and are rebuilt by Combine. Many AVX lane moves work inside each 128-bit half separately, so
// only some operations here carry data across the middle.
QOR_SIMD_AVX2_BEGIN

namespace Qor::simd::avx2 {

using namespace x86;
using scalar::F32x1;
using scalar::F64x1;

// An aggregate around one register, so that every operation can return a braced intrinsic result.
// Load and Store accept unaligned pointers.
struct F32x8 {
  using Lane = float;
  static constexpr int kLanes = 8;
  __m256 v;
  static F32x8 Load(const float* p) noexcept { return {_mm256_loadu_ps(p)}; }
  static F32x8 Splat(float x) noexcept { return {_mm256_set1_ps(x)}; }
  static F32x8 Zero() noexcept { return {_mm256_setzero_ps()}; }
  static F32x8 Set(float a0, float a1, float a2, float a3, float a4, float a5, float a6, float a7) noexcept {
    return {_mm256_setr_ps(a0, a1, a2, a3, a4, a5, a6, a7)};
  }
  void Store(float* p) const noexcept { _mm256_storeu_ps(p, v); }
  // Lanes from count upwards become 0 and their memory is not accessed, so a short tail at the end
  // of a buffer can be loaded.
  static F32x8 LoadPartial(const float* p, int count) noexcept {
    return {_mm256_maskload_ps(p, LanesBelow(count))};
  }
  // Memory behind the lanes from count upwards keeps its contents.
  void StorePartial(float* p, int count) const noexcept { _mm256_maskstore_ps(p, LanesBelow(count), v); }

 private:
  // Compares count with each lane's index: count 3 sets lanes 0, 1 and 2 to all ones and clears
  // the rest. Zero or less selects no lane, 8 or more selects all. Being static, it leaves the
  // struct an aggregate although it is private.
  static __m256i LanesBelow(int count) noexcept {
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  }
};
struct F64x4 {
  using Lane = double;
  static constexpr int kLanes = 4;
  __m256d v;
  static F64x4 Load(const double* p) noexcept { return {_mm256_loadu_pd(p)}; }
  static F64x4 Splat(double x) noexcept { return {_mm256_set1_pd(x)}; }
  static F64x4 Zero() noexcept { return {_mm256_setzero_pd()}; }
  static F64x4 Set(double a0, double a1, double a2, double a3) noexcept {
    return {_mm256_setr_pd(a0, a1, a2, a3)};
  }
  // Negating a single bit as a 64-bit integer gives all zeros or all ones. Bits 5 (binary 0101)
  // thus fills lanes 0 and 2 and clears lanes 1 and 3.
  static F64x4 Mask(int bits) noexcept {
    return {
        _mm256_castsi256_pd(_mm256_setr_epi64x(-std::int64_t(bits & 1), -std::int64_t(bits >> 1 & 1),
                                               -std::int64_t(bits >> 2 & 1), -std::int64_t(bits >> 3 & 1)))};
  }
  void Store(double* p) const noexcept { _mm256_storeu_pd(p, v); }
};
struct I32x8 {
  using Lane = std::int32_t;
  static constexpr int kLanes = 8;
  __m256i v;
  static I32x8 Load(const std::int32_t* p) noexcept {
    return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))};
  }
  static I32x8 Splat(std::int32_t x) noexcept { return {_mm256_set1_epi32(x)}; }
  static I32x8 Zero() noexcept { return {_mm256_setzero_si256()}; }
  static I32x8 Set(std::int32_t a0, std::int32_t a1, std::int32_t a2, std::int32_t a3, std::int32_t a4,
                   std::int32_t a5, std::int32_t a6, std::int32_t a7) noexcept {
    return {_mm256_setr_epi32(a0, a1, a2, a3, a4, a5, a6, a7)};
  }
  void Store(std::int32_t* p) const noexcept { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
};

// clang-format off
#define QOR_SIMD_BINARY(T, name, intrinsic) \
  inline T name(T a, T b) noexcept { return {intrinsic(a.v, b.v)}; }
// The predicate must be a compile-time constant, as the intrinsic encodes it in the instruction;
// hence a macro parameter rather than a function argument.
#define QOR_SIMD_COMPARE(T, name, intrinsic, predicate) \
  inline T name(T a, T b) noexcept { return {intrinsic(a.v, b.v, predicate)}; }
#define QOR_SIMD_OPERATORS(T, add, sub, mul)                                       \
  inline T operator+(T a, T b) noexcept { return {add(a.v, b.v)}; }               \
  inline T operator-(T a, T b) noexcept { return {sub(a.v, b.v)}; }               \
  inline T operator*(T a, T b) noexcept { return {mul(a.v, b.v)}; }               \
  inline T& operator+=(T& a, T b) noexcept { return a = a + b; }                  \
  inline T& operator-=(T& a, T b) noexcept { return a = a - b; }                  \
  inline T& operator*=(T& a, T b) noexcept { return a = a * b; }
// clang-format on

QOR_SIMD_OPERATORS(F32x8, _mm256_add_ps, _mm256_sub_ps, _mm256_mul_ps)
QOR_SIMD_OPERATORS(F64x4, _mm256_add_pd, _mm256_sub_pd, _mm256_mul_pd)
inline F32x8 operator/(F32x8 a, F32x8 b) noexcept { return {_mm256_div_ps(a.v, b.v)}; }
inline F64x4 operator/(F64x4 a, F64x4 b) noexcept { return {_mm256_div_pd(a.v, b.v)}; }
// Lanes wrap on overflow: 2147483647 + 1 gives -2147483648.
inline I32x8 operator+(I32x8 a, I32x8 b) noexcept { return {_mm256_add_epi32(a.v, b.v)}; }
inline I32x8 operator-(I32x8 a, I32x8 b) noexcept { return {_mm256_sub_epi32(a.v, b.v)}; }

// The bitwise operations work on raw bits, so float vectors can serve as masks. AndNot inverts its
// first operand, not its second. With a NaN in either operand CmpNeq is true and the other float
// comparisons are false, while Min and Max return b, which makes their operand order matter. The
// integer set has only equal and greater instructions, so CmpLt swaps its operands.
QOR_SIMD_BINARY(F32x8, And, _mm256_and_ps)
QOR_SIMD_BINARY(F32x8, Or, _mm256_or_ps)
QOR_SIMD_BINARY(F32x8, Xor, _mm256_xor_ps)
QOR_SIMD_BINARY(F32x8, AndNot, _mm256_andnot_ps)
QOR_SIMD_COMPARE(F32x8, CmpEq, _mm256_cmp_ps, _CMP_EQ_OQ)
QOR_SIMD_COMPARE(F32x8, CmpNeq, _mm256_cmp_ps, _CMP_NEQ_UQ)
QOR_SIMD_COMPARE(F32x8, CmpLt, _mm256_cmp_ps, _CMP_LT_OS)
QOR_SIMD_COMPARE(F32x8, CmpLe, _mm256_cmp_ps, _CMP_LE_OS)
QOR_SIMD_COMPARE(F32x8, CmpGt, _mm256_cmp_ps, _CMP_GT_OS)
QOR_SIMD_COMPARE(F32x8, CmpGe, _mm256_cmp_ps, _CMP_GE_OS)
QOR_SIMD_BINARY(F32x8, Min, _mm256_min_ps)
QOR_SIMD_BINARY(F32x8, Max, _mm256_max_ps)

QOR_SIMD_BINARY(F64x4, And, _mm256_and_pd)
QOR_SIMD_BINARY(F64x4, Or, _mm256_or_pd)
QOR_SIMD_BINARY(F64x4, Xor, _mm256_xor_pd)
QOR_SIMD_BINARY(F64x4, AndNot, _mm256_andnot_pd)
QOR_SIMD_COMPARE(F64x4, CmpEq, _mm256_cmp_pd, _CMP_EQ_OQ)
QOR_SIMD_COMPARE(F64x4, CmpNeq, _mm256_cmp_pd, _CMP_NEQ_UQ)
QOR_SIMD_COMPARE(F64x4, CmpLt, _mm256_cmp_pd, _CMP_LT_OS)
QOR_SIMD_COMPARE(F64x4, CmpLe, _mm256_cmp_pd, _CMP_LE_OS)
QOR_SIMD_COMPARE(F64x4, CmpGt, _mm256_cmp_pd, _CMP_GT_OS)
QOR_SIMD_COMPARE(F64x4, CmpGe, _mm256_cmp_pd, _CMP_GE_OS)
QOR_SIMD_BINARY(F64x4, Min, _mm256_min_pd)
QOR_SIMD_BINARY(F64x4, Max, _mm256_max_pd)

QOR_SIMD_BINARY(I32x8, And, _mm256_and_si256)
QOR_SIMD_BINARY(I32x8, Or, _mm256_or_si256)
QOR_SIMD_BINARY(I32x8, Xor, _mm256_xor_si256)
QOR_SIMD_BINARY(I32x8, AndNot, _mm256_andnot_si256)
QOR_SIMD_BINARY(I32x8, CmpEq, _mm256_cmpeq_epi32)
QOR_SIMD_BINARY(I32x8, CmpGt, _mm256_cmpgt_epi32)
inline I32x8 CmpLt(I32x8 a, I32x8 b) noexcept { return CmpGt(b, a); }
#undef QOR_SIMD_BINARY
#undef QOR_SIMD_COMPARE
#undef QOR_SIMD_OPERATORS

// The blend takes b where the mask is clear, hence the reversed arguments. It looks only at each
// lane's sign bit, so masks should be all ones or all zeros per lane, as comparisons make them;
// other masks would give results that differ from the scalar level's bitwise Select.
inline F32x8 Select(F32x8 mask, F32x8 a, F32x8 b) noexcept { return {_mm256_blendv_ps(b.v, a.v, mask.v)}; }
inline F64x4 Select(F64x4 mask, F64x4 a, F64x4 b) noexcept { return {_mm256_blendv_pd(b.v, a.v, mask.v)}; }
// Blends byte by byte on each byte's top bit, so a lane stays whole only when its mask is all ones
// or all zeros.
inline I32x8 Select(I32x8 mask, I32x8 a, I32x8 b) noexcept { return {_mm256_blendv_epi8(b.v, a.v, mask.v)}; }
// Clears the sign bit and leaves the rest, so -0.0 becomes 0.0 and a NaN keeps its payload.
inline F32x8 Abs(F32x8 a) noexcept { return And(a, {_mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF))}); }
inline F64x4 Abs(F64x4 a) noexcept {
  return And(a, {_mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFFLL))});
}
// Flips the sign bit instead of subtracting from zero, which would turn 0.0 into 0.0 rather than
// -0.0.
inline F32x8 Neg(F32x8 a) noexcept { return Xor(a, F32x8::Splat(-0.0f)); }
inline F64x4 Neg(F64x4 a) noexcept { return Xor(a, F64x4::Splat(-0.0)); }
inline F32x8 Sqrt(F32x8 a) noexcept { return {_mm256_sqrt_ps(a.v)}; }
inline F64x4 Sqrt(F64x4 a) noexcept { return {_mm256_sqrt_pd(a.v)}; }
// Gathers the sign bits with lane 0 lowest, so a comparison true in every lane gives 0xFF here and
// 0xF for four doubles.
inline int MoveMask(F32x8 a) noexcept { return _mm256_movemask_ps(a.v); }
inline int MoveMask(F64x4 a) noexcept { return _mm256_movemask_pd(a.v); }

// The lower half is a plain reinterpretation of the register; the upper half needs an extract.
inline F32x4 Lower(F32x8 a) noexcept { return {_mm256_castps256_ps128(a.v)}; }
inline F32x4 Upper(F32x8 a) noexcept { return {_mm256_extractf128_ps(a.v, 1)}; }
inline F64x2 Lower(F64x4 a) noexcept { return {_mm256_castpd256_pd128(a.v)}; }
inline F64x2 Upper(F64x4 a) noexcept { return {_mm256_extractf128_pd(a.v, 1)}; }
inline I32x4 Lower(I32x8 a) noexcept { return {_mm256_castsi256_si128(a.v)}; }
inline I32x4 Upper(I32x8 a) noexcept { return {_mm256_extracti128_si256(a.v, 1)}; }
// The intrinsic takes the high half first, so the arguments are swapped to keep lo in the lower
// lanes.
inline F32x8 Combine(F32x4 lo, F32x4 hi) noexcept { return {_mm256_set_m128(hi.v, lo.v)}; }
inline F64x4 Combine(F64x2 lo, F64x2 hi) noexcept { return {_mm256_set_m128d(hi.v, lo.v)}; }

// Each hex digit of the control picks the half that fills one half of the result: 0 is the lower
// half of a, 1 the upper.
inline F32x8 DupLower(F32x8 a) noexcept { return {_mm256_permute2f128_ps(a.v, a.v, 0x00)}; }
inline F32x8 DupUpper(F32x8 a) noexcept { return {_mm256_permute2f128_ps(a.v, a.v, 0x11)}; }
// A set control bit takes that lane from b: 0xF0 takes lanes 4 to 7.
inline F32x8 LowerUpper(F32x8 a, F32x8 b) noexcept { return {_mm256_blend_ps(a.v, b.v, 0xF0)}; }
inline F64x4 DupLower(F64x4 a) noexcept { return {_mm256_permute2f128_pd(a.v, a.v, 0x00)}; }
inline F64x4 DupUpper(F64x4 a) noexcept { return {_mm256_permute2f128_pd(a.v, a.v, 0x11)}; }
// 0xC sets bits 2 and 3, so the upper two doubles come from b.
inline F64x4 LowerUpper(F64x4 a, F64x4 b) noexcept { return {_mm256_blend_pd(a.v, b.v, 0xC)}; }
// The low digit 1 puts the upper half of a at the bottom, and the high digit 0 puts its lower half
// on top.
inline F64x4 SwapHalves(F64x4 a) noexcept { return {_mm256_permute2f128_pd(a.v, a.v, 0x01)}; }
// One control bit per lane chooses within its own pair; 0x5 (binary 0101) gives {a1, a0, a3, a2}.
inline F64x4 SwapPairs(F64x4 a) noexcept { return {_mm256_permute_pd(a.v, 0x5)}; }
// 0xA sets bits 1 and 3, giving {a0, b1, a2, b3}.
inline F64x4 EvenOdd(F64x4 a, F64x4 b) noexcept { return {_mm256_blend_pd(a.v, b.v, 0xA)}; }
// Uses the permute that crosses the middle, since lane 0 has to receive lane 3.
inline F64x4 Reverse(F64x4 a) noexcept { return {_mm256_permute4x64_pd(a.v, _MM_SHUFFLE(0, 1, 2, 3))}; }

// Lane 6 becomes lane 2 of the upper half. The constexpr branch keeps the untaken call, with its
// out-of-range index, from being instantiated.
template <int I>
inline float GetLane(F32x8 a) noexcept {
  if constexpr (I < 4)
    return GetLane<I>(Lower(a));
  else
    return GetLane<I - 4>(Upper(a));
}
template <int I>
inline double GetLane(F64x4 a) noexcept {
  if constexpr (I < 2)
    return GetLane<I>(Lower(a));
  else
    return GetLane<I - 2>(Upper(a));
}
template <int I>
inline std::int32_t GetLane(I32x8 a) noexcept {
  if constexpr (I < 4)
    return GetLane<I>(Lower(a));
  else
    return GetLane<I - 4>(Upper(a));
}

// The same choice is made in each half: Shuffle<0, 1, 0, 1> gives {a0, a1, b0, b1, a4, a5, b4,
// b5}.
template <int A0, int A1, int B2, int B3>
inline F32x8 Shuffle(F32x8 a, F32x8 b) noexcept {
  return {_mm256_shuffle_ps(a.v, b.v, _MM_SHUFFLE(B3, B2, A1, A0))};
}
// Interleaves per half, not across the vector: {a0, b0, a1, b1, a4, b4, a5, b5}.
inline F32x8 UnpackLo(F32x8 a, F32x8 b) noexcept { return {_mm256_unpacklo_ps(a.v, b.v)}; }
inline F32x8 UnpackHi(F32x8 a, F32x8 b) noexcept { return {_mm256_unpackhi_ps(a.v, b.v)}; }
// For doubles, UnpackLo gives {a0, b0, a2, b2} and UnpackHi {a1, b1, a3, b3}.
inline F64x4 UnpackLo(F64x4 a, F64x4 b) noexcept { return {_mm256_unpacklo_pd(a.v, b.v)}; }
inline F64x4 UnpackHi(F64x4 a, F64x4 b) noexcept { return {_mm256_unpackhi_pd(a.v, b.v)}; }

inline F64x4 ToF64(F32x4 a) noexcept { return {_mm256_cvtps_pd(a.v)}; }
inline F32x4 ToF32(F64x4 a) noexcept { return {_mm256_cvtpd_ps(a.v)}; }
// Integers beyond 24 bits may be rounded: 16777217 becomes 16777216 in the default rounding mode.
inline F32x8 ToF32(I32x8 a) noexcept { return {_mm256_cvtepi32_ps(a.v)}; }
// Drops the fraction, so -1.7 becomes -1; NaN and out-of-range values become the lowest integer.
inline I32x8 TruncToI32(F32x8 a) noexcept { return {_mm256_cvttps_epi32(a.v)}; }
// The scale 4 is the size of a float in bytes, so index counts elements. Indices are signed and
// unchecked; every lane must point inside the table.
inline F32x8 Gather(const float* table, I32x8 index) noexcept {
  return {_mm256_i32gather_ps(table, index.v, 4)};
}
// Only the low three bits of each index count, so 9 picks lane 1. Lanes may come from either half.
inline F32x8 PermuteLanes(F32x8 a, I32x8 index) noexcept { return {_mm256_permutevar8x32_ps(a.v, index.v)}; }
inline bool AllZero(I32x8 a) noexcept { return _mm256_testz_si256(a.v, a.v) != 0; }
// Works in three steps because unpack and shuffle stay within halves. The unpacks pair
// neighbouring rows, so t0 starts {r0[0], r1[0], r0[1], r1[1]}.
inline void Transpose(F32x8 (&r)[8]) noexcept {
  const __m256 t0 = _mm256_unpacklo_ps(r[0].v, r[1].v), t1 = _mm256_unpackhi_ps(r[0].v, r[1].v);
  const __m256 t2 = _mm256_unpacklo_ps(r[2].v, r[3].v), t3 = _mm256_unpackhi_ps(r[2].v, r[3].v);
  const __m256 t4 = _mm256_unpacklo_ps(r[4].v, r[5].v), t5 = _mm256_unpackhi_ps(r[4].v, r[5].v);
  const __m256 t6 = _mm256_unpacklo_ps(r[6].v, r[7].v), t7 = _mm256_unpackhi_ps(r[6].v, r[7].v);
  // Joins pairs into groups of four: 0x44 takes the two low lanes of each source and 0xEE the two
  // high ones. u0 then holds column 0 of rows 0 to 3 below and column 4 above.
  const __m256 u0 = _mm256_shuffle_ps(t0, t2, 0x44), u1 = _mm256_shuffle_ps(t0, t2, 0xEE);
  const __m256 u2 = _mm256_shuffle_ps(t1, t3, 0x44), u3 = _mm256_shuffle_ps(t1, t3, 0xEE);
  const __m256 u4 = _mm256_shuffle_ps(t4, t6, 0x44), u5 = _mm256_shuffle_ps(t4, t6, 0xEE);
  const __m256 u6 = _mm256_shuffle_ps(t5, t7, 0x44), u7 = _mm256_shuffle_ps(t5, t7, 0xEE);
  // 0x20 joins the lower halves, giving columns 0 to 3; 0x31 joins the upper halves, giving
  // columns 4 to 7. All rows were read into temporaries before this, so overwriting r in place
  // loses nothing.
  r[0].v = _mm256_permute2f128_ps(u0, u4, 0x20);
  r[1].v = _mm256_permute2f128_ps(u1, u5, 0x20);
  r[2].v = _mm256_permute2f128_ps(u2, u6, 0x20);
  r[3].v = _mm256_permute2f128_ps(u3, u7, 0x20);
  r[4].v = _mm256_permute2f128_ps(u0, u4, 0x31);
  r[5].v = _mm256_permute2f128_ps(u1, u5, 0x31);
  r[6].v = _mm256_permute2f128_ps(u2, u6, 0x31);
  r[7].v = _mm256_permute2f128_ps(u3, u7, 0x31);
}
// Reinterprets bits without converting: integer 0x3F800000 becomes 1.0f. ToF32 and TruncToI32
// convert values.
inline F32x8 AsF32(I32x8 a) noexcept { return {_mm256_castsi256_ps(a.v)}; }
inline I32x8 AsI32(F32x8 a) noexcept { return {_mm256_castps_si256(a.v)}; }
inline F32x8 AsF32(F64x4 a) noexcept { return {_mm256_castpd_ps(a.v)}; }

}  // namespace Qor::simd::avx2

QOR_SIMD_AVX2_END

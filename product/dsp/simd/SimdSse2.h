// The SSE2 level of the vector layer (the x86-64 baseline): four float, two double and four
// integer lanes in one register; eight float and four double lanes as a pair of registers.
// The four-lane types also serve the AVX2 level. Included through Simd.h only.
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include "product/dsp/simd/SimdScalar.h"

namespace Qor::simd::x86 {

// Wraps SSE registers in small value types, so that vector code reads as arithmetic on lanes
// instead of intrinsics. Free functions overloaded on these types do the work, mostly one
// intrinsic each; comparisons return lane masks that feed And, AndNot and Select. Pair doubles the
// width by calling the same-named function on each half, so an operation works on a Pair when its
// half type has it. The sse2 namespace names the eight- and four-lane pairs and adds the
// operations that cross halves or change lane type. Nothing here keeps state between calls.
struct F32x4 {
  using Lane = float;
  static constexpr int kLanes = 4;
  __m128 v;
  // The unaligned load needs no 16-byte boundary, but all four floats at p must be readable.
  static F32x4 Load(const float* p) noexcept { return {_mm_loadu_ps(p)}; }
  static F32x4 Splat(float x) noexcept { return {_mm_set1_ps(x)}; }
  static F32x4 Zero() noexcept { return {_mm_setzero_ps()}; }
  static F32x4 Set(float a0, float a1, float a2, float a3) noexcept { return {_mm_setr_ps(a0, a1, a2, a3)}; }
  // Lanes 0 and 1 from lo, 2 and 3 from hi.
  static F32x4 LoadHalves(const float* lo, const float* hi) noexcept {
    // Each half load reads exactly two floats, so neither pointer needs four readable ones.
    // Starting from zero gives the upper lanes a defined value until the second load fills them.
    const __m128 low = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(lo));
    return {_mm_loadh_pi(low, reinterpret_cast<const __m64*>(hi))};
  }
  void Store(float* p) const noexcept { _mm_storeu_ps(p, v); }
};
struct F64x2 {
  using Lane = double;
  static constexpr int kLanes = 2;
  __m128d v;
  static F64x2 Load(const double* p) noexcept { return {_mm_loadu_pd(p)}; }
  static F64x2 Splat(double x) noexcept { return {_mm_set1_pd(x)}; }
  static F64x2 Zero() noexcept { return {_mm_setzero_pd()}; }
  static F64x2 Set(double a0, double a1) noexcept { return {_mm_setr_pd(a0, a1)}; }
  static F64x2 Mask(int bits) noexcept {
    // Negating a 0 or 1 bit gives a lane of all zeros or all ones. The intrinsic takes the high
    // lane first, hence bit 1 before bit 0: bits = 2 clears lane 0 and fills lane 1. Higher bits
    // are ignored, which Pair::Mask relies on.
    return {_mm_castsi128_pd(_mm_set_epi64x(-std::int64_t(bits >> 1 & 1), -std::int64_t(bits & 1)))};
  }
  void Store(double* p) const noexcept { _mm_storeu_pd(p, v); }
};
struct I32x4 {
  using Lane = std::int32_t;
  static constexpr int kLanes = 4;
  __m128i v;
  static I32x4 Load(const std::int32_t* p) noexcept {
    return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))};
  }
  static I32x4 Splat(std::int32_t x) noexcept { return {_mm_set1_epi32(x)}; }
  static I32x4 Zero() noexcept { return {_mm_setzero_si128()}; }
  static I32x4 Set(std::int32_t a0, std::int32_t a1, std::int32_t a2, std::int32_t a3) noexcept {
    return {_mm_setr_epi32(a0, a1, a2, a3)};
  }
  void Store(std::int32_t* p) const noexcept { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
};

// clang-format off
#define QOR_SIMD_BINARY(T, name, intrinsic) \
  inline T name(T a, T b) noexcept { return {intrinsic(a.v, b.v)}; }
// The compound forms go through the binary operator, and b is taken by value, so a += a is well
// defined.
#define QOR_SIMD_OPERATORS(T, add, sub, mul)                                       \
  inline T operator+(T a, T b) noexcept { return {add(a.v, b.v)}; }               \
  inline T operator-(T a, T b) noexcept { return {sub(a.v, b.v)}; }               \
  inline T operator*(T a, T b) noexcept { return {mul(a.v, b.v)}; }               \
  inline T& operator+=(T& a, T b) noexcept { return a = a + b; }                  \
  inline T& operator-=(T& a, T b) noexcept { return a = a - b; }                  \
  inline T& operator*=(T& a, T b) noexcept { return a = a * b; }
// clang-format on

QOR_SIMD_OPERATORS(F32x4, _mm_add_ps, _mm_sub_ps, _mm_mul_ps)
QOR_SIMD_OPERATORS(F64x2, _mm_add_pd, _mm_sub_pd, _mm_mul_pd)
inline F32x4 operator/(F32x4 a, F32x4 b) noexcept { return {_mm_div_ps(a.v, b.v)}; }
inline F64x2 operator/(F64x2 a, F64x2 b) noexcept { return {_mm_div_pd(a.v, b.v)}; }
// Integer lanes wrap on overflow. There is no operator* for them: SSE2 lacks a packed 32-bit
// multiply that keeps the low halves.
inline I32x4 operator+(I32x4 a, I32x4 b) noexcept { return {_mm_add_epi32(a.v, b.v)}; }
inline I32x4 operator-(I32x4 a, I32x4 b) noexcept { return {_mm_sub_epi32(a.v, b.v)}; }

// The logic functions work on raw bits, and AndNot complements its first operand: (~a) & b.
// Comparisons fill a lane with ones for true and zeros for false; with a NaN operand CmpNeq is
// true and the other float comparisons are false. Min and Max return b when either operand is NaN,
// so the argument order matters.
QOR_SIMD_BINARY(F32x4, And, _mm_and_ps)
QOR_SIMD_BINARY(F32x4, Or, _mm_or_ps)
QOR_SIMD_BINARY(F32x4, Xor, _mm_xor_ps)
QOR_SIMD_BINARY(F32x4, AndNot, _mm_andnot_ps)
QOR_SIMD_BINARY(F32x4, CmpEq, _mm_cmpeq_ps)
QOR_SIMD_BINARY(F32x4, CmpNeq, _mm_cmpneq_ps)
QOR_SIMD_BINARY(F32x4, CmpLt, _mm_cmplt_ps)
QOR_SIMD_BINARY(F32x4, CmpLe, _mm_cmple_ps)
QOR_SIMD_BINARY(F32x4, CmpGt, _mm_cmpgt_ps)
QOR_SIMD_BINARY(F32x4, CmpGe, _mm_cmpge_ps)
QOR_SIMD_BINARY(F32x4, Min, _mm_min_ps)
QOR_SIMD_BINARY(F32x4, Max, _mm_max_ps)

QOR_SIMD_BINARY(F64x2, And, _mm_and_pd)
QOR_SIMD_BINARY(F64x2, Or, _mm_or_pd)
QOR_SIMD_BINARY(F64x2, Xor, _mm_xor_pd)
QOR_SIMD_BINARY(F64x2, AndNot, _mm_andnot_pd)
QOR_SIMD_BINARY(F64x2, CmpEq, _mm_cmpeq_pd)
QOR_SIMD_BINARY(F64x2, CmpNeq, _mm_cmpneq_pd)
QOR_SIMD_BINARY(F64x2, CmpLt, _mm_cmplt_pd)
QOR_SIMD_BINARY(F64x2, CmpLe, _mm_cmple_pd)
QOR_SIMD_BINARY(F64x2, CmpGt, _mm_cmpgt_pd)
QOR_SIMD_BINARY(F64x2, CmpGe, _mm_cmpge_pd)
QOR_SIMD_BINARY(F64x2, Min, _mm_min_pd)
QOR_SIMD_BINARY(F64x2, Max, _mm_max_pd)

QOR_SIMD_BINARY(I32x4, And, _mm_and_si128)
QOR_SIMD_BINARY(I32x4, Or, _mm_or_si128)
QOR_SIMD_BINARY(I32x4, Xor, _mm_xor_si128)
QOR_SIMD_BINARY(I32x4, AndNot, _mm_andnot_si128)
QOR_SIMD_BINARY(I32x4, CmpEq, _mm_cmpeq_epi32)
QOR_SIMD_BINARY(I32x4, CmpGt, _mm_cmpgt_epi32)
QOR_SIMD_BINARY(I32x4, CmpLt, _mm_cmplt_epi32)

inline F32x4 Select(F32x4 mask, F32x4 a, F32x4 b) noexcept { return Or(And(mask, a), AndNot(mask, b)); }
// Selection is bit by bit, so mask lanes must be all ones (take a) or all zeros (take b); any
// other pattern mixes the bits of both values.
inline F64x2 Select(F64x2 mask, F64x2 a, F64x2 b) noexcept { return Or(And(mask, a), AndNot(mask, b)); }
inline I32x4 Select(I32x4 mask, I32x4 a, I32x4 b) noexcept { return Or(And(mask, a), AndNot(mask, b)); }
// Clears the sign bit and leaves the rest, so -0.0 becomes +0.0 and a NaN stays a NaN.
inline F32x4 Abs(F32x4 a) noexcept { return And(a, {_mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF))}); }
inline F64x2 Abs(F64x2 a) noexcept {
  return And(a, {_mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFLL))});
}
// Flips the sign bit, so +0.0 becomes -0.0, which subtracting from zero would not give.
inline F32x4 Neg(F32x4 a) noexcept { return Xor(a, F32x4::Splat(-0.0f)); }
inline F64x2 Neg(F64x2 a) noexcept { return Xor(a, F64x2::Splat(-0.0)); }
inline F32x4 Sqrt(F32x4 a) noexcept { return {_mm_sqrt_ps(a.v)}; }
inline F64x2 Sqrt(F64x2 a) noexcept { return {_mm_sqrt_pd(a.v)}; }
// Bit i is the sign bit of lane i: lanes -1, 2, -3, 4 give 5. It tests the sign, not the value, so
// -0.0 sets its bit too; comparison masks fit it directly.
inline int MoveMask(F32x4 a) noexcept { return _mm_movemask_ps(a.v); }
inline int MoveMask(F64x2 a) noexcept { return _mm_movemask_pd(a.v); }

template <int I>
inline float GetLane(F32x4 a) noexcept {
  static_assert(I >= 0 && I < 4);
  if constexpr (I == 0)
    return _mm_cvtss_f32(a.v);
  else
    return _mm_cvtss_f32(_mm_shuffle_ps(a.v, a.v, I));
}
template <int I>
inline double GetLane(F64x2 a) noexcept {
  static_assert(I >= 0 && I < 2);
  if constexpr (I == 0)
    return _mm_cvtsd_f64(a.v);
  else
    return _mm_cvtsd_f64(_mm_unpackhi_pd(a.v, a.v));
}
template <int I>
inline std::int32_t GetLane(I32x4 a) noexcept {
  static_assert(I >= 0 && I < 4);
  return _mm_cvtsi128_si32(_mm_shuffle_epi32(a.v, I));
}

// The first two result lanes come from a, the last two from b: Shuffle<0, 2, 1, 3>(a, b) gives a0,
// a2, b1, b3. The macro takes its selectors from the highest lane down, hence the reversed order.
// Indices must lie in 0 to 3.
template <int A0, int A1, int B2, int B3>
inline F32x4 Shuffle(F32x4 a, F32x4 b) noexcept {
  return {_mm_shuffle_ps(a.v, b.v, _MM_SHUFFLE(B3, B2, A1, A0))};
}
// Interleaves the low lanes as a0, b0, a1, b1; UnpackHi gives a2, b2, a3, b3.
inline F32x4 UnpackLo(F32x4 a, F32x4 b) noexcept { return {_mm_unpacklo_ps(a.v, b.v)}; }
inline F32x4 UnpackHi(F32x4 a, F32x4 b) noexcept { return {_mm_unpackhi_ps(a.v, b.v)}; }
inline F64x2 UnpackLo(F64x2 a, F64x2 b) noexcept { return {_mm_unpacklo_pd(a.v, b.v)}; }
inline F64x2 UnpackHi(F64x2 a, F64x2 b) noexcept { return {_mm_unpackhi_pd(a.v, b.v)}; }
// The second operand lands in the low lanes: the result is b2, b3, a2, a3. MoveLH keeps the order
// of its arguments: a0, a1, b0, b1.
inline F32x4 MoveHL(F32x4 a, F32x4 b) noexcept { return {_mm_movehl_ps(a.v, b.v)}; }
inline F32x4 MoveLH(F32x4 a, F32x4 b) noexcept { return {_mm_movelh_ps(a.v, b.v)}; }
inline F64x2 SwapPairs(F64x2 a) noexcept { return {_mm_shuffle_pd(a.v, a.v, 1)}; }
// Immediate 2 has bit 0 clear (lane 0 of a) and bit 1 set (lane 1 of b), giving a0, b1.
inline F64x2 EvenOdd(F64x2 a, F64x2 b) noexcept { return {_mm_shuffle_pd(a.v, b.v, 2)}; }
inline F32x4 ShiftLanesUp(F32x4 a) noexcept {
  // The byte shift moves each lane up one place, fills lane 0 with zero and drops lane 3: a0, a1,
  // a2, a3 becomes 0, a0, a1, a2.
  return {_mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(a.v), 4))};
}

// Four rows of four lanes turned into four columns: r[i] lane j becomes r[j] lane i.
inline void Transpose(F32x4 (&r)[4]) noexcept {
  // t0 holds r0[0], r1[0], r0[1], r1[1], and t1 the same for rows 2 and 3. All four temporaries
  // must exist before the first write to r, since the result replaces its input.
  const __m128 t0 = _mm_unpacklo_ps(r[0].v, r[1].v), t1 = _mm_unpacklo_ps(r[2].v, r[3].v);
  const __m128 t2 = _mm_unpackhi_ps(r[0].v, r[1].v), t3 = _mm_unpackhi_ps(r[2].v, r[3].v);
  r[0].v = _mm_movelh_ps(t0, t1);
  // The operands are reversed because movehl puts its second one low: t0 supplies lanes 0 and 1,
  // t1 lanes 2 and 3.
  r[1].v = _mm_movehl_ps(t1, t0);
  r[2].v = _mm_movelh_ps(t2, t3);
  r[3].v = _mm_movehl_ps(t3, t2);
}

inline bool AllZero(I32x4 a) noexcept {
  // The byte mask has four bits per lane, so 0xFFFF means that all four lanes matched zero. The
  // test is on integers: the bits of a -0.0 do not count as zero.
  return _mm_movemask_epi8(_mm_cmpeq_epi32(a.v, _mm_setzero_si128())) == 0xFFFF;
}

// Converts lanes 0 and 1 and ignores 2 and 3.
inline F64x2 ToF64Low(F32x4 a) noexcept { return {_mm_cvtps_pd(a.v)}; }
// The two results land in lanes 0 and 1, and lanes 2 and 3 become zero.
inline F32x4 ToF32(F64x2 a) noexcept { return {_mm_cvtpd_ps(a.v)}; }
inline F32x4 ToF32(I32x4 a) noexcept { return {_mm_cvtepi32_ps(a.v)}; }
// Rounds toward zero, so -1.7 gives -1. NaN and values outside the 32-bit range give INT32_MIN.
inline I32x4 TruncToI32(F32x4 a) noexcept { return {_mm_cvttps_epi32(a.v)}; }
// Reinterprets the bits without converting; ToF32 is the one that converts values.
inline F32x4 AsF32(I32x4 a) noexcept { return {_mm_castsi128_ps(a.v)}; }
inline I32x4 AsI32(F32x4 a) noexcept { return {_mm_castps_si128(a.v)}; }

// Twice the lanes as two registers: each operation on both halves.
template <class H, class L>
struct Pair {
  using Lane = L;
  static constexpr int kLanes = 2 * H::kLanes;
  H lo, hi;
  static Pair Load(const L* p) noexcept { return {H::Load(p), H::Load(p + H::kLanes)}; }
  static Pair Splat(L x) noexcept { return {H::Splat(x), H::Splat(x)}; }
  static Pair Zero() noexcept { return {H::Zero(), H::Zero()}; }
  // The upper half takes the bits above the lower half's: with two-lane halves, bits = 6 fills
  // lanes 1 and 2. This compiles only for halves that have Mask, here F64x2.
  static Pair Mask(int bits) noexcept { return {H::Mask(bits), H::Mask(bits >> H::kLanes)}; }
  template <class... A>
  static Pair Set(A... lanes) noexcept {
    static_assert(sizeof...(A) == kLanes);
    // The cast lets callers pass other arithmetic types, such as int literals for float lanes,
    // without a narrowing error.
    alignas(32) const L all[kLanes] = {static_cast<L>(lanes)...};
    return Load(all);
  }
  void Store(L* p) const noexcept {
    lo.Store(p);
    hi.Store(p + H::kLanes);
  }
  // Reads just count elements, so it suits the tail of a buffer; the remaining lanes are zero.
  // count must not exceed kLanes, and zero leaves p untouched.
  static Pair LoadPartial(const L* p, int count) noexcept {
    alignas(32) L all[kLanes] = {};
    for (int i = 0; i < count; ++i) all[i] = p[i];
    return Load(all);
  }
  // Writes the first count lanes and leaves memory after them alone, where Store would overwrite
  // it. The same limit on count applies.
  void StorePartial(L* p, int count) const noexcept {
    alignas(32) L all[kLanes];
    Store(all);
    for (int i = 0; i < count; ++i) p[i] = all[i];
  }
};

// clang-format off
#define QOR_SIMD_PAIR_BINARY(name) \
  template <class H, class L>      \
  inline Pair<H, L> name(Pair<H, L> a, Pair<H, L> b) noexcept { return {name(a.lo, b.lo), name(a.hi, b.hi)}; }
// As templates, these are instantiated on use: an integer pair can be added and subtracted, while
// * and / do not compile for it because I32x4 has neither.
#define QOR_SIMD_PAIR_OPERATOR(op)                                                                              \
  template <class H, class L>                                                                                   \
  inline Pair<H, L> operator op(Pair<H, L> a, Pair<H, L> b) noexcept { return {a.lo op b.lo, a.hi op b.hi}; }    \
  template <class H, class L>                                                                                   \
  inline Pair<H, L>& operator op##=(Pair<H, L>& a, Pair<H, L> b) noexcept { return a = a op b; }
// clang-format on
QOR_SIMD_PAIR_OPERATOR(+)
QOR_SIMD_PAIR_OPERATOR(-)
QOR_SIMD_PAIR_OPERATOR(*)
QOR_SIMD_PAIR_OPERATOR(/)
QOR_SIMD_PAIR_BINARY(And)
QOR_SIMD_PAIR_BINARY(Or)
QOR_SIMD_PAIR_BINARY(Xor)
QOR_SIMD_PAIR_BINARY(AndNot)
QOR_SIMD_PAIR_BINARY(CmpEq)
QOR_SIMD_PAIR_BINARY(CmpNeq)
QOR_SIMD_PAIR_BINARY(CmpLt)
QOR_SIMD_PAIR_BINARY(CmpLe)
QOR_SIMD_PAIR_BINARY(CmpGt)
QOR_SIMD_PAIR_BINARY(CmpGe)
QOR_SIMD_PAIR_BINARY(Min)
QOR_SIMD_PAIR_BINARY(Max)
QOR_SIMD_PAIR_BINARY(UnpackLo)
QOR_SIMD_PAIR_BINARY(UnpackHi)
#undef QOR_SIMD_PAIR_BINARY
#undef QOR_SIMD_PAIR_OPERATOR
#undef QOR_SIMD_BINARY
#undef QOR_SIMD_OPERATORS

template <class H, class L>
inline Pair<H, L> Select(Pair<H, L> mask, Pair<H, L> a, Pair<H, L> b) noexcept {
  return {Select(mask.lo, a.lo, b.lo), Select(mask.hi, a.hi, b.hi)};
}
template <class H, class L>
inline Pair<H, L> Abs(Pair<H, L> a) noexcept {
  return {Abs(a.lo), Abs(a.hi)};
}
template <class H, class L>
inline Pair<H, L> Sqrt(Pair<H, L> a) noexcept {
  return {Sqrt(a.lo), Sqrt(a.hi)};
}
template <class H, class L>
inline Pair<H, L> Neg(Pair<H, L> a) noexcept {
  return {Neg(a.lo), Neg(a.hi)};
}
template <class H, class L>
inline int MoveMask(Pair<H, L> a) noexcept {
  // The upper half's bits go above the lower half's: in eight lanes, negatives in lanes 0 and 5
  // give 1 | (2 << 4) = 33.
  return MoveMask(a.lo) | (MoveMask(a.hi) << H::kLanes);
}
template <int I, class H, class L>
inline L GetLane(Pair<H, L> a) noexcept {
  // The branch must be resolved at compile time, as the untaken one would break the half's
  // static_assert. Lane 5 of eight is lane 1 of hi; an index past the end fails in the upper
  // half's check.
  if constexpr (I < H::kLanes)
    return GetLane<I>(a.lo);
  else
    return GetLane<I - H::kLanes>(a.hi);
}
// Applies the same pattern within each four-lane half, so no lane crosses from one half to the
// other. UnpackLo and UnpackHi on pairs also stay within halves: a0, b0, a1, b1, a4, b4, a5, b5
// for the low one.
template <int A0, int A1, int B2, int B3, class L>
inline Pair<F32x4, L> Shuffle(Pair<F32x4, L> a, Pair<F32x4, L> b) noexcept {
  return {Shuffle<A0, A1, B2, B3>(a.lo, b.lo), Shuffle<A0, A1, B2, B3>(a.hi, b.hi)};
}
template <class H, class L>
inline H Lower(Pair<H, L> a) noexcept {
  return a.lo;
}
template <class H, class L>
inline H Upper(Pair<H, L> a) noexcept {
  return a.hi;
}

template <class H, class L>
inline Pair<H, L> DupLower(Pair<H, L> a) noexcept {
  return {a.lo, a.lo};
}
template <class H, class L>
inline Pair<H, L> DupUpper(Pair<H, L> a) noexcept {
  return {a.hi, a.hi};
}
// Both halves keep their position: with four lanes the result is a0, a1, b2, b3.
template <class H, class L>
inline Pair<H, L> LowerUpper(Pair<H, L> a, Pair<H, L> b) noexcept {
  return {a.lo, b.hi};
}

template <class H, class L>
inline bool AllZero(Pair<H, L> a) noexcept {
  return AllZero(a.lo) && AllZero(a.hi);
}

}  // namespace Qor::simd::x86

namespace Qor::simd::sse2 {

using namespace x86;
// One lane: plain arithmetic, which the compiler keeps in the low lane of a register.
using scalar::F32x1;
using scalar::F64x1;
using F32x8 = x86::Pair<F32x4, float>;
using F64x4 = x86::Pair<F64x2, double>;
using I32x8 = x86::Pair<I32x4, std::int32_t>;

inline F32x8 Combine(F32x4 lo, F32x4 hi) noexcept { return {lo, hi}; }
inline F64x4 Combine(F64x2 lo, F64x2 hi) noexcept { return {lo, hi}; }
// The conversion reads only the low two lanes, so MoveHL first brings lanes 2 and 3 down for the
// upper half.
inline F64x4 ToF64(F32x4 a) noexcept { return {x86::ToF64Low(a), x86::ToF64Low(x86::MoveHL(a, a))}; }
inline F64x4 SwapHalves(F64x4 a) noexcept { return {a.hi, a.lo}; }
inline F64x4 SwapPairs(F64x4 a) noexcept { return {x86::SwapPairs(a.lo), x86::SwapPairs(a.hi)}; }
// Even lanes come from a and odd ones from b: a0, b1, a2, b3.
inline F64x4 EvenOdd(F64x4 a, F64x4 b) noexcept {
  return {x86::EvenOdd(a.lo, b.lo), x86::EvenOdd(a.hi, b.hi)};
}
// Swapping inside each half and exchanging the halves gives a3, a2, a1, a0.
inline F64x4 Reverse(F64x4 a) noexcept { return {x86::SwapPairs(a.hi), x86::SwapPairs(a.lo)}; }
// Each half converts to two floats in its low lanes, and MoveLH joins them in order.
inline F32x4 ToF32(F64x4 a) noexcept { return x86::MoveLH(x86::ToF32(a.lo), x86::ToF32(a.hi)); }
inline F32x8 ToF32(I32x8 a) noexcept { return {x86::ToF32(a.lo), x86::ToF32(a.hi)}; }
inline I32x8 TruncToI32(F32x8 a) noexcept { return {x86::TruncToI32(a.lo), x86::TruncToI32(a.hi)}; }
inline F32x8 AsF32(I32x8 a) noexcept { return {x86::AsF32(a.lo), x86::AsF32(a.hi)}; }
inline I32x8 AsI32(F32x8 a) noexcept { return {x86::AsI32(a.lo), x86::AsI32(a.hi)}; }
// Each double lane appears as two float lanes with its bits unchanged, so a double comparison mask
// becomes a float mask covering both.
inline F32x8 AsF32(F64x4 a) noexcept { return {{_mm_castpd_ps(a.lo.v)}, {_mm_castpd_ps(a.hi.v)}}; }
// SSE2 has no gather instruction, so the indices go through memory. They count floats, not bytes,
// and all eight entries are read, so each index must be valid even for lanes the caller discards.
inline F32x8 Gather(const float* table, I32x8 index) noexcept {
  alignas(32) std::int32_t i[8];
  index.Store(i);
  return F32x8::Set(table[i[0]], table[i[1]], table[i[2]], table[i[3]], table[i[4]], table[i[5]], table[i[6]],
                    table[i[7]]);
}
inline void Transpose(F32x8 (&r)[8]) noexcept {
  alignas(32) float m[8][8];
  // All rows are copied out before the next loop overwrites r, whose columns need values from
  // every row.
  for (int i = 0; i < 8; ++i) r[i].Store(m[i]);
  for (int j = 0; j < 8; ++j)
    r[j] = F32x8::Set(m[0][j], m[1][j], m[2][j], m[3][j], m[4][j], m[5][j], m[6][j], m[7][j]);
}
inline F32x8 PermuteLanes(F32x8 a, I32x8 index) noexcept {
  alignas(32) float lanes[8];
  alignas(32) std::int32_t i[8];
  a.Store(lanes);
  index.Store(i);
  // Only the low three bits of an index count, so 9 picks lane 1 and -1 picks lane 7, and the read
  // stays inside the array. An index may repeat, which copies one lane to several places.
  return F32x8::Set(lanes[i[0] & 7], lanes[i[1] & 7], lanes[i[2] & 7], lanes[i[3] & 7], lanes[i[4] & 7],
                    lanes[i[5] & 7], lanes[i[6] & 7], lanes[i[7] & 7]);
}

}  // namespace Qor::simd::sse2

// The plain level of the vector layer: every lane computed by ordinary C++, one after the
// other, with the same IEEE operation per lane as the wide levels, so a kernel gives the same
// bits here as at every other level. Needs no processor-specific header.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

namespace Qor::simd::scalar {

template <class T>
using BitsOf = std::conditional_t<sizeof(T) == 8, std::uint64_t, std::uint32_t>;

template <class T, int N>
struct Vec {
  using Lane = T;
  static constexpr int kLanes = N;
  T v[N];

  static Vec Load(const T* p) noexcept {
    Vec r;
    std::memcpy(r.v, p, sizeof r.v);
    return r;
  }
  static Vec Splat(T x) noexcept {
    Vec r;
    for (int i = 0; i < N; ++i) r.v[i] = x;
    return r;
  }
  static Vec Zero() noexcept { return Splat(T(0)); }
  // All ones in lane i where bit i of bits is set, all zeros elsewhere.
  static Vec Mask(int bits) noexcept {
    Vec r;
    for (int i = 0; i < N; ++i) r.v[i] = std::bit_cast<T>(bits >> i & 1 ? ~BitsOf<T>(0) : BitsOf<T>(0));
    return r;
  }
  // Lanes in memory order.
  template <class... A>
  static Vec Set(A... lanes) noexcept {
    static_assert(sizeof...(A) == N);
    return Vec{{static_cast<T>(lanes)...}};
  }
  void Store(T* p) const noexcept { std::memcpy(p, v, sizeof v); }
  // The lower half of the lanes from lo, the upper half from hi.
  static Vec LoadHalves(const T* lo, const T* hi) noexcept {
    Vec r;
    std::memcpy(r.v, lo, sizeof r.v / 2);
    std::memcpy(r.v + N / 2, hi, sizeof r.v / 2);
    return r;
  }
  // The first count lanes (0 <= count <= N) from p, the others 0; nothing past them is read.
  static Vec LoadPartial(const T* p, int count) noexcept {
    Vec r = Zero();
    for (int i = 0; i < count; ++i) r.v[i] = p[i];
    return r;
  }
  // The first count lanes to p; nothing past them is written.
  void StorePartial(T* p, int count) const noexcept {
    for (int i = 0; i < count; ++i) p[i] = v[i];
  }
};

template <class T, int N, class F>
inline Vec<T, N> Map(Vec<T, N> a, Vec<T, N> b, F f) noexcept {
  Vec<T, N> r;
  for (int i = 0; i < N; ++i) r.v[i] = f(a.v[i], b.v[i]);
  return r;
}
template <class T, int N, class F>
inline Vec<T, N> MapBits(Vec<T, N> a, Vec<T, N> b, F f) noexcept {
  using B = BitsOf<T>;
  return Map(a, b, [f](T x, T y) {
    return std::bit_cast<T>(static_cast<B>(f(std::bit_cast<B>(x), std::bit_cast<B>(y))));
  });
}
// A comparison lane is all ones where true, all zeros where false.
template <class T, int N, class F>
inline Vec<T, N> Compare(Vec<T, N> a, Vec<T, N> b, F f) noexcept {
  using B = BitsOf<T>;
  return Map(a, b, [f](T x, T y) { return std::bit_cast<T>(f(x, y) ? ~B(0) : B(0)); });
}

// Integer lanes wrap around, as the processors' do.
template <class T, int N>
inline Vec<T, N> operator+(Vec<T, N> a, Vec<T, N> b) noexcept {
  if constexpr (std::is_integral_v<T>)
    return MapBits(a, b, [](auto x, auto y) { return x + y; });
  else
    return Map(a, b, [](T x, T y) -> T { return x + y; });
}
template <class T, int N>
inline Vec<T, N> operator-(Vec<T, N> a, Vec<T, N> b) noexcept {
  if constexpr (std::is_integral_v<T>)
    return MapBits(a, b, [](auto x, auto y) { return x - y; });
  else
    return Map(a, b, [](T x, T y) -> T { return x - y; });
}
template <class T, int N>
inline Vec<T, N> operator*(Vec<T, N> a, Vec<T, N> b) noexcept {
  return Map(a, b, [](T x, T y) -> T { return x * y; });
}
template <class T, int N>
inline Vec<T, N> operator/(Vec<T, N> a, Vec<T, N> b) noexcept {
  return Map(a, b, [](T x, T y) -> T { return x / y; });
}
template <class T, int N>
inline Vec<T, N>& operator+=(Vec<T, N>& a, Vec<T, N> b) noexcept {
  return a = a + b;
}
template <class T, int N>
inline Vec<T, N>& operator-=(Vec<T, N>& a, Vec<T, N> b) noexcept {
  return a = a - b;
}
template <class T, int N>
inline Vec<T, N>& operator*=(Vec<T, N>& a, Vec<T, N> b) noexcept {
  return a = a * b;
}

template <class T, int N>
inline Vec<T, N> And(Vec<T, N> a, Vec<T, N> b) noexcept {
  return MapBits(a, b, [](auto x, auto y) { return x & y; });
}
template <class T, int N>
inline Vec<T, N> Or(Vec<T, N> a, Vec<T, N> b) noexcept {
  return MapBits(a, b, [](auto x, auto y) { return x | y; });
}
template <class T, int N>
inline Vec<T, N> Xor(Vec<T, N> a, Vec<T, N> b) noexcept {
  return MapBits(a, b, [](auto x, auto y) { return x ^ y; });
}
// ~a & b, as the processors define it.
template <class T, int N>
inline Vec<T, N> AndNot(Vec<T, N> a, Vec<T, N> b) noexcept {
  return MapBits(a, b, [](auto x, auto y) { return ~x & y; });
}

template <class T, int N>
inline Vec<T, N> CmpEq(Vec<T, N> a, Vec<T, N> b) noexcept {
  return Compare(a, b, [](T x, T y) { return x == y; });
}
// True where either lane is NaN.
template <class T, int N>
inline Vec<T, N> CmpNeq(Vec<T, N> a, Vec<T, N> b) noexcept {
  return Compare(a, b, [](T x, T y) { return !(x == y); });
}
template <class T, int N>
inline Vec<T, N> CmpLt(Vec<T, N> a, Vec<T, N> b) noexcept {
  return Compare(a, b, [](T x, T y) { return x < y; });
}
template <class T, int N>
inline Vec<T, N> CmpLe(Vec<T, N> a, Vec<T, N> b) noexcept {
  return Compare(a, b, [](T x, T y) { return x <= y; });
}
template <class T, int N>
inline Vec<T, N> CmpGt(Vec<T, N> a, Vec<T, N> b) noexcept {
  return Compare(a, b, [](T x, T y) { return x > y; });
}
template <class T, int N>
inline Vec<T, N> CmpGe(Vec<T, N> a, Vec<T, N> b) noexcept {
  return Compare(a, b, [](T x, T y) { return x >= y; });
}

// mask ? a : b per lane, for masks made by a comparison.
template <class T, int N>
inline Vec<T, N> Select(Vec<T, N> mask, Vec<T, N> a, Vec<T, N> b) noexcept {
  return Or(And(mask, a), AndNot(mask, b));
}
// Second operand when either is NaN, as the processors' min and max do.
template <class T, int N>
inline Vec<T, N> Min(Vec<T, N> a, Vec<T, N> b) noexcept {
  return Map(a, b, [](T x, T y) { return x < y ? x : y; });
}
template <class T, int N>
inline Vec<T, N> Max(Vec<T, N> a, Vec<T, N> b) noexcept {
  return Map(a, b, [](T x, T y) { return x > y ? x : y; });
}
template <class T, int N>
inline Vec<T, N> Neg(Vec<T, N> a) noexcept {
  return Xor(a, Vec<T, N>::Splat(T(-0.0)));
}
template <class T, int N>
inline Vec<T, N> Abs(Vec<T, N> a) noexcept {
  using B = BitsOf<T>;
  return And(a, Vec<T, N>::Splat(std::bit_cast<T>(~B(0) >> 1)));
}
// Correctly rounded, as the vector instructions are.
template <class T, int N>
inline Vec<T, N> Sqrt(Vec<T, N> a) noexcept {
  for (int i = 0; i < N; ++i) a.v[i] = std::sqrt(a.v[i]);
  return a;
}
// One bit per lane, lane 0 lowest: the lane's sign bit.
template <class T, int N>
inline int MoveMask(Vec<T, N> a) noexcept {
  using B = BitsOf<T>;
  int bits = 0;
  for (int i = 0; i < N; ++i) bits |= static_cast<int>(std::bit_cast<B>(a.v[i]) >> (sizeof(B) * 8 - 1)) << i;
  return bits;
}
template <int I, class T, int N>
inline T GetLane(Vec<T, N> a) noexcept {
  static_assert(I >= 0 && I < N);
  return a.v[I];
}

using F32x1 = Vec<float, 1>;
using F64x1 = Vec<double, 1>;
using F32x4 = Vec<float, 4>;
using F32x8 = Vec<float, 8>;
using F64x2 = Vec<double, 2>;
using F64x4 = Vec<double, 4>;
using I32x4 = Vec<std::int32_t, 4>;
using I32x8 = Vec<std::int32_t, 8>;

// ---- lane moves (on eight lanes, within each half of four, as the processors do) ----

// {a[A0], a[A1], b[B2], b[B3]} in each half.
template <int A0, int A1, int B2, int B3, int N>
inline Vec<float, N> Shuffle(Vec<float, N> a, Vec<float, N> b) noexcept {
  Vec<float, N> r;
  for (int h = 0; h < N; h += 4)
    r.v[h] = a.v[h + A0], r.v[h + 1] = a.v[h + A1], r.v[h + 2] = b.v[h + B2], r.v[h + 3] = b.v[h + B3];
  return r;
}
// {a0, b0, a1, b1} / {a2, b2, a3, b3} in each half; {a0, b0} / {a1, b1} for doubles.
template <class T, int N>
inline Vec<T, N> UnpackLo(Vec<T, N> a, Vec<T, N> b) noexcept {
  constexpr int kGroup = 16 / sizeof(T);
  Vec<T, N> r;
  for (int h = 0; h < N; h += kGroup)
    for (int i = 0; i < kGroup / 2; ++i) r.v[h + 2 * i] = a.v[h + i], r.v[h + 2 * i + 1] = b.v[h + i];
  return r;
}
template <class T, int N>
inline Vec<T, N> UnpackHi(Vec<T, N> a, Vec<T, N> b) noexcept {
  constexpr int kGroup = 16 / sizeof(T);
  Vec<T, N> r;
  for (int h = 0; h < N; h += kGroup)
    for (int i = 0; i < kGroup / 2; ++i)
      r.v[h + 2 * i] = a.v[h + kGroup / 2 + i], r.v[h + 2 * i + 1] = b.v[h + kGroup / 2 + i];
  return r;
}
// {b2, b3, a2, a3}.
inline F32x4 MoveHL(F32x4 a, F32x4 b) noexcept { return F32x4::Set(b.v[2], b.v[3], a.v[2], a.v[3]); }
// {a0, a1, b0, b1}.
inline F32x4 MoveLH(F32x4 a, F32x4 b) noexcept { return F32x4::Set(a.v[0], a.v[1], b.v[0], b.v[1]); }
// {0, a0, a1, a2}: each lane moved one place up.
inline F32x4 ShiftLanesUp(F32x4 a) noexcept { return F32x4::Set(0.0f, a.v[0], a.v[1], a.v[2]); }

// Halves of an eight-lane (four-lane double) vector, and the vector made of two halves.
template <class T, int N>
inline Vec<T, N / 2> Lower(Vec<T, N> a) noexcept {
  Vec<T, N / 2> r;
  std::memcpy(r.v, a.v, sizeof r.v);
  return r;
}
template <class T, int N>
inline Vec<T, N / 2> Upper(Vec<T, N> a) noexcept {
  Vec<T, N / 2> r;
  std::memcpy(r.v, a.v + N / 2, sizeof r.v);
  return r;
}
template <class T, int N>
inline Vec<T, 2 * N> Combine(Vec<T, N> lo, Vec<T, N> hi) noexcept {
  Vec<T, 2 * N> r;
  std::memcpy(r.v, lo.v, sizeof lo.v);
  std::memcpy(r.v + N, hi.v, sizeof hi.v);
  return r;
}

// {lower half of a, lower half of a}, {upper of a, upper of a}, {lower of a, upper of b},
// {upper of a, lower of a}.
template <class T, int N>
inline Vec<T, N> DupLower(Vec<T, N> a) noexcept {
  return Combine(Lower(a), Lower(a));
}
template <class T, int N>
inline Vec<T, N> DupUpper(Vec<T, N> a) noexcept {
  return Combine(Upper(a), Upper(a));
}
template <class T, int N>
inline Vec<T, N> LowerUpper(Vec<T, N> a, Vec<T, N> b) noexcept {
  return Combine(Lower(a), Upper(b));
}
template <class T, int N>
inline Vec<T, N> SwapHalves(Vec<T, N> a) noexcept {
  return Combine(Upper(a), Lower(a));
}
// {a1, a0, a3, a2}: the lanes of each pair exchanged.
template <class T, int N>
inline Vec<T, N> SwapPairs(Vec<T, N> a) noexcept {
  Vec<T, N> r;
  for (int i = 0; i < N; i += 2) r.v[i] = a.v[i + 1], r.v[i + 1] = a.v[i];
  return r;
}
// {a0, b1, a2, b3}: even lanes of a, odd lanes of b.
template <class T, int N>
inline Vec<T, N> EvenOdd(Vec<T, N> a, Vec<T, N> b) noexcept {
  Vec<T, N> r;
  for (int i = 0; i < N; i += 2) r.v[i] = a.v[i], r.v[i + 1] = b.v[i + 1];
  return r;
}
// The lanes in the opposite order.
template <class T, int N>
inline Vec<T, N> Reverse(Vec<T, N> a) noexcept {
  Vec<T, N> r;
  for (int i = 0; i < N; ++i) r.v[i] = a.v[N - 1 - i];
  return r;
}

// table[index] per lane.
template <int N>
inline Vec<float, N> Gather(const float* table, Vec<std::int32_t, N> index) noexcept {
  Vec<float, N> r;
  for (int i = 0; i < N; ++i) r.v[i] = table[index.v[i]];
  return r;
}
// a[index & (N - 1)] per lane, across the whole vector.
template <int N>
inline Vec<float, N> PermuteLanes(Vec<float, N> a, Vec<std::int32_t, N> index) noexcept {
  Vec<float, N> r;
  for (int i = 0; i < N; ++i) r.v[i] = a.v[index.v[i] & (N - 1)];
  return r;
}
template <int N>
inline bool AllZero(Vec<std::int32_t, N> a) noexcept {
  for (int i = 0; i < N; ++i)
    if (a.v[i] != 0) return false;
  return true;
}

// N rows of N lanes (four or eight) turned into N columns: r[i] lane j becomes r[j] lane i.
template <int N>
inline void Transpose(Vec<float, N> (&r)[N]) noexcept {
  Vec<float, N> t[N];
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < N; ++j) t[j].v[i] = r[i].v[j];
  for (int i = 0; i < N; ++i) r[i] = t[i];
}

// ---- conversions ----

inline F64x4 ToF64(F32x4 a) noexcept { return F64x4::Set(a.v[0], a.v[1], a.v[2], a.v[3]); }
// The two lower lanes.
inline F64x2 ToF64Low(F32x4 a) noexcept { return F64x2::Set(a.v[0], a.v[1]); }
inline F32x4 ToF32(F64x4 a) noexcept {
  return F32x4::Set(static_cast<float>(a.v[0]), static_cast<float>(a.v[1]), static_cast<float>(a.v[2]),
                    static_cast<float>(a.v[3]));
}
// Upper two lanes zero.
inline F32x4 ToF32(F64x2 a) noexcept {
  return F32x4::Set(static_cast<float>(a.v[0]), static_cast<float>(a.v[1]), 0.0f, 0.0f);
}
template <int N>
inline Vec<float, N> ToF32(Vec<std::int32_t, N> a) noexcept {
  Vec<float, N> r;
  for (int i = 0; i < N; ++i) r.v[i] = static_cast<float>(a.v[i]);
  return r;
}
// Toward zero; out of range or NaN gives the lowest integer, as the processors do.
template <int N>
inline Vec<std::int32_t, N> TruncToI32(Vec<float, N> a) noexcept {
  Vec<std::int32_t, N> r;
  for (int i = 0; i < N; ++i)
    r.v[i] = a.v[i] >= -2147483648.0f && a.v[i] < 2147483648.0f ? static_cast<std::int32_t>(a.v[i])
                                                                : std::numeric_limits<std::int32_t>::min();
  return r;
}
template <class To, class From, int N>
inline Vec<To, N> BitCast(Vec<From, N> a) noexcept {
  static_assert(sizeof(To) == sizeof(From));
  Vec<To, N> r;
  std::memcpy(r.v, a.v, sizeof r.v);
  return r;
}
template <int N>
inline Vec<float, N> AsF32(Vec<std::int32_t, N> a) noexcept {
  return BitCast<float>(a);
}
template <int N>
inline Vec<std::int32_t, N> AsI32(Vec<float, N> a) noexcept {
  return BitCast<std::int32_t>(a);
}
// The bits of four doubles as eight floats (each double's low half first, as in memory).
inline F32x8 AsF32(F64x4 a) noexcept {
  F32x8 r;
  std::memcpy(r.v, a.v, sizeof r.v);
  return r;
}

}  // namespace Qor::simd::scalar

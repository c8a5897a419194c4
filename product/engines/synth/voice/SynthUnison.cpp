#include "product/engines/synth/voice/SynthUnison.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include <immintrin.h>

#include "product/dsp/CpuFeatures.h"
#include "product/engines/synth/content/SynthWaveTable.h"
#include "product/engines/synth/shared/SynthMath.h"
#include "product/engines/synth/voice/SynthShapers.h"

namespace Qor::Synth {

using namespace shaping;

namespace {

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

// One sample of unison entry k's wave folder on x; the fold's slow state follows the input.
inline float WaveFold(const UnisonRun& u, int k, float x) noexcept {
  const float t = 2.0f * x;
  float d = std::fabs(t) - 0.5f;
  d = (std::fabs(d) - 0.25f) * d;
  u.fold[k] = (u.k500 * u.fold[k] + d) * u.inv500;
  float e = (d - u.fold[k] + t) * 0.23f;
  if (u.drive > 1.0f) {
    if (e > u.foldLimit)
      e = 2.0f * u.foldLimit - e;
    else if (e < -u.foldLimit)
      e = -2.0f * u.foldLimit - e;
  }
  return e;
}

// The oscillators of every unison entry, one entry at a time over the run, adding into left and
// right. Per sample the entries are summed in the same order as entry by entry within a sample,
// so the sums are the same. Mix mode, distortion type and table reader are fixed per call and
// chosen here at compile time.
template <int kMix, int kType, bool kPlain>
void RenderUnisonFrom(const UnisonRun& run, int m, float* __restrict left, float* __restrict right,
                      int first) noexcept {
  const UnisonRun u = run;  // a local copy, not reloaded after every store
  for (int k = first; k < u.count; ++k) {
    const double ratio = double(u.ratio[k]);
    const float panL = u.panLeft[k], panR = u.panRight[k];
    double phase1 = u.phase1[k], phase2 = u.phase2[k];
    for (int j = 0; j < m; ++j) {
      const double rf1 = ratio * u.f1[j];
      const double rf2 = ratio * u.f2[j];
      const double inc1 = double(u.fm1[j]) + rf1 * u.radiansPerHz;
      const double inc2 = double(u.fm2[j]) + rf2 * u.radiansPerHz;
      const float b1 = float(std::fabs(rf1 * u.invRate)), b2 = float(std::fabs(rf2 * u.invRate));
      float o1 = 0.0f, o2 = 0.0f;
      if (kMix != 0 || u.read1)
        o1 = kPlain ? detail::LookupSetTables(u.tables1, u.tableLength, u.toPosition, float(phase1), b1, u.aa,
                                              u.offset)
                    : LookupTableInterpolated(*u.content, float(phase1), b1, u.aa, u.shape1, u.offset);
      if (kMix != 0 || u.read2)
        o2 = kPlain ? detail::LookupSetTables(u.tables2, u.tableLength, u.toPosition, float(phase2), b2, u.aa,
                                              u.offset)
                    : LookupTableInterpolated(*u.content, float(phase2), b2, u.aa, u.shape2, u.offset);
      phase1 += inc1;
      phase2 += inc2;
      if (u.sync) {
        if ((inc1 < 0.0 && phase1 < 0.0) || (inc1 >= 0.0 && phase1 >= kTwoPi)) phase2 = 0.0;
        const float x = float((phase1 - 3.141592653589793) / 3.141592653589793);
        const float x2 = x * x;
        o2 *= std::max(1.0f - x2 * x2, 0.0f);
      }
      phase1 = WrapPhase(phase1);
      phase2 = WrapPhase(phase2);

      float y;
      if constexpr (kMix == 0) {
        y = o1 * u.g1 + o2 * u.g2;
      } else {
        float q;
        if constexpr (kMix == 1) {
          q = o1 * u.wB * o2;
        } else {
          u.ringA[k].Step();
          u.ringB[k].Step();
          const float pr = float(u.ringA[k].Filter(o1)) * float(u.ringB[k].Filter(o2));
          const float sign = pr > 0.0f ? 1.0f : (pr < 0.0f ? -1.0f : 0.0f);
          q = sign * FastCbrt(std::fabs(pr)) * u.wB;
        }
        y = u.wA * o1 + SoftClip(q) + u.wC * o2;
      }

      y *= u.pre;
      float shaped;
      const float x = u.amount * u.follower[j] * y * 4.0f;
      if constexpr (kType == kWaveFold) {
        shaped = WaveFold(u, k, x);
      } else {
        shaped = Shape(kType, x, u.drive);
      }
      y = (0.25f * u.amount * shaped + (1.0f - u.amount) * y) * u.makeup;

      left[j] += y * panL;
      right[j] += y * panR;
    }
    u.phase1[k] = phase1;
    u.phase2[k] = phase2;
  }
}

// WrapPhase on two phases at once. Phases more than 2^30 turns out are left to the scalar form.
inline __m128d WrapPhase2(__m128d x) noexcept {
  const __m128d turns = _mm_mul_pd(x, _mm_set1_pd(0.15915494309189535));
  const __m128d absTurns = _mm_andnot_pd(_mm_set1_pd(-0.0), turns);
  if (_mm_movemask_pd(_mm_cmplt_pd(absTurns, _mm_set1_pd(1073741824.0))) != 3) {
    alignas(16) double v[2];
    _mm_store_pd(v, x);
    return _mm_set_pd(WrapPhase(v[1]), WrapPhase(v[0]));
  }
  const __m128d inRange =
      _mm_and_pd(_mm_cmpge_pd(turns, _mm_setzero_pd()), _mm_cmplt_pd(turns, _mm_set1_pd(1.0)));
  const __m128d whole = _mm_cvtepi32_pd(_mm_cvttpd_epi32(turns));  // trunc, exact in this range
  const __m128d wrapped = _mm_sub_pd(x, _mm_mul_pd(_mm_set1_pd(6.283185307179586), whole));
  return _mm_or_pd(_mm_and_pd(inRange, x), _mm_andnot_pd(inRange, wrapped));
}

// LookupSetTables on four phases and frequencies at once (the tables present), the same
// operations per lane.
inline __m128 LookupSetTables4(const float* tables, int n, float phaseToPosition, __m128 phase, __m128 b,
                               float c, float offset) noexcept {
  const __m128 silent = _mm_cmpgt_ps(b, _mm_set1_ps(0.5f));
  __m128 hz = _mm_mul_ps(_mm_mul_ps(b, _mm_set1_ps(44100.0f)), _mm_set1_ps(c));
  hz = _mm_and_ps(hz, _mm_cmpgt_ps(hz, _mm_setzero_ps()));  // also NaN
  hz = _mm_min_ps(hz, _mm_set1_ps(22049.0f));
  alignas(16) int hzIndex[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(hzIndex), _mm_cvttps_epi32(hz));
  __m128 q = _mm_mul_ps(_mm_set1_ps(phaseToPosition), _mm_add_ps(phase, _mm_set1_ps(offset)));
  q = _mm_and_ps(q, _mm_and_ps(_mm_cmpgt_ps(q, _mm_set1_ps(-2.0e9f)), _mm_cmplt_ps(q, _mm_set1_ps(2.0e9f))));
  const __m128i whole = _mm_cvttps_epi32(q);
  const __m128 r = _mm_sub_ps(q, _mm_cvtepi32_ps(whole));
  const __m128i mask = _mm_set1_epi32(n - 1);
  alignas(16) int i0[4], i1[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(i0), _mm_and_si128(whole, mask));
  _mm_store_si128(reinterpret_cast<__m128i*>(i1),
                  _mm_and_si128(_mm_add_epi32(whole, _mm_set1_epi32(1)), mask));
  alignas(16) float a[4], d[4];
  for (int l = 0; l < 4; ++l) {
    const float* t = tables + static_cast<long>(int(detail::gNote[hzIndex[l]])) * n;
    a[l] = t[i0[l]];
    d[l] = t[i1[l]];
  }
  const __m128 ta = _mm_load_ps(a);
  const __m128 value = _mm_add_ps(ta, _mm_mul_ps(_mm_sub_ps(_mm_load_ps(d), ta), r));
  return _mm_andnot_ps(silent, value);
}

// Four entries side by side for the cross-fade mix without distortion or sync over the plain
// tables, the usual voice: each lane computes what RenderUnisonFrom computes for its entry, and
// the four products are added to the sums in entry order. The entries left over go through
// RenderUnisonFrom.
void RenderUnisonPlainWide(const UnisonRun& run, int m, float* __restrict left,
                           float* __restrict right) noexcept {
  const UnisonRun u = run;
  int k = 0;
  const __m128d signBit = _mm_set1_pd(-0.0);
  for (; k + 4 <= u.count; k += 4) {
    const __m128d ratioLo = _mm_set_pd(double(u.ratio[k + 1]), double(u.ratio[k]));
    const __m128d ratioHi = _mm_set_pd(double(u.ratio[k + 3]), double(u.ratio[k + 2]));
    __m128d p1Lo = _mm_loadu_pd(u.phase1 + k), p1Hi = _mm_loadu_pd(u.phase1 + k + 2);
    __m128d p2Lo = _mm_loadu_pd(u.phase2 + k), p2Hi = _mm_loadu_pd(u.phase2 + k + 2);
    alignas(16) float panL[4], panR[4];
    for (int l = 0; l < 4; ++l) {
      panL[l] = u.panLeft[k + l];
      panR[l] = u.panRight[k + l];
    }
    const __m128 panLeft = _mm_load_ps(panL), panRight = _mm_load_ps(panR);
    const __m128d radiansPerHz = _mm_set1_pd(u.radiansPerHz), invRate = _mm_set1_pd(u.invRate);
    for (int j = 0; j < m; ++j) {
      const __m128d f1 = _mm_set1_pd(u.f1[j]), f2 = _mm_set1_pd(u.f2[j]);
      const __m128d rf1Lo = _mm_mul_pd(ratioLo, f1), rf1Hi = _mm_mul_pd(ratioHi, f1);
      const __m128d rf2Lo = _mm_mul_pd(ratioLo, f2), rf2Hi = _mm_mul_pd(ratioHi, f2);
      const __m128d fm1 = _mm_set1_pd(double(u.fm1[j])), fm2 = _mm_set1_pd(double(u.fm2[j]));
      const __m128d inc1Lo = _mm_add_pd(fm1, _mm_mul_pd(rf1Lo, radiansPerHz));
      const __m128d inc1Hi = _mm_add_pd(fm1, _mm_mul_pd(rf1Hi, radiansPerHz));
      const __m128d inc2Lo = _mm_add_pd(fm2, _mm_mul_pd(rf2Lo, radiansPerHz));
      const __m128d inc2Hi = _mm_add_pd(fm2, _mm_mul_pd(rf2Hi, radiansPerHz));
      __m128 o1 = _mm_setzero_ps(), o2 = _mm_setzero_ps();
      if (u.read1) {
        const __m128 b1 = _mm_movelh_ps(_mm_cvtpd_ps(_mm_andnot_pd(signBit, _mm_mul_pd(rf1Lo, invRate))),
                                        _mm_cvtpd_ps(_mm_andnot_pd(signBit, _mm_mul_pd(rf1Hi, invRate))));
        const __m128 phase = _mm_movelh_ps(_mm_cvtpd_ps(p1Lo), _mm_cvtpd_ps(p1Hi));
        o1 = LookupSetTables4(u.tables1, u.tableLength, u.toPosition, phase, b1, u.aa, u.offset);
      }
      if (u.read2) {
        const __m128 b2 = _mm_movelh_ps(_mm_cvtpd_ps(_mm_andnot_pd(signBit, _mm_mul_pd(rf2Lo, invRate))),
                                        _mm_cvtpd_ps(_mm_andnot_pd(signBit, _mm_mul_pd(rf2Hi, invRate))));
        const __m128 phase = _mm_movelh_ps(_mm_cvtpd_ps(p2Lo), _mm_cvtpd_ps(p2Hi));
        o2 = LookupSetTables4(u.tables2, u.tableLength, u.toPosition, phase, b2, u.aa, u.offset);
      }
      p1Lo = WrapPhase2(_mm_add_pd(p1Lo, inc1Lo));
      p1Hi = WrapPhase2(_mm_add_pd(p1Hi, inc1Hi));
      p2Lo = WrapPhase2(_mm_add_pd(p2Lo, inc2Lo));
      p2Hi = WrapPhase2(_mm_add_pd(p2Hi, inc2Hi));

      __m128 y = _mm_add_ps(_mm_mul_ps(o1, _mm_set1_ps(u.g1)), _mm_mul_ps(o2, _mm_set1_ps(u.g2)));
      y = _mm_mul_ps(y, _mm_set1_ps(u.pre));
      const __m128 x = _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(u.amount * u.follower[j]), y), _mm_set1_ps(4.0f));
      // The identity shaper: shaped = x.
      y = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(0.25f * u.amount), x),
                                _mm_mul_ps(_mm_set1_ps(1.0f - u.amount), y)),
                     _mm_set1_ps(u.makeup));
      alignas(16) float l[4], r[4];
      _mm_store_ps(l, _mm_mul_ps(y, panLeft));
      _mm_store_ps(r, _mm_mul_ps(y, panRight));
      left[j] = ((left[j] + l[0]) + l[1] + l[2]) + l[3];
      right[j] = ((right[j] + r[0]) + r[1] + r[2]) + r[3];
    }
    _mm_storeu_pd(u.phase1 + k, p1Lo);
    _mm_storeu_pd(u.phase1 + k + 2, p1Hi);
    _mm_storeu_pd(u.phase2 + k, p2Lo);
    _mm_storeu_pd(u.phase2 + k + 2, p2Hi);
  }
  RenderUnisonFrom<0, kNone, true>(run, m, left, right, k);
}

// ---- AVX2: one entry at a time over the run, eight samples at a time ----
//
// Each unison entry goes through the run in blocks of eight samples: first the increments and
// table frequencies (vectors), then the phase recursion (a short serial chain over the two
// phases as a pair), then the table reads, mix, shaper and pan (vectors, with the
// state-keeping pieces as scalar loops in between). Every lane does the operations
// RenderUnisonFrom does for its sample, in the same order, and entries are added into the sums
// in entry order, so the result is the same to the bit. Samples past the last whole block go
// through RenderUnisonFrom.

constexpr int kWideBlock = 8;
constexpr int kWideRun = 64;

// FrequencyToNote of each lane's tone as the table readers find it: table frequency b scaled to
// 44.1 kHz times the anti-aliasing factor c. The note table holds notes in 0..127, so no
// note is out of range.
__attribute__((target("avx2"), always_inline)) inline __m256 Notes8(__m256 b, float c) noexcept {
  __m256 hz = _mm256_mul_ps(_mm256_mul_ps(b, _mm256_set1_ps(44100.0f)), _mm256_set1_ps(c));
  hz = _mm256_and_ps(hz, _mm256_cmp_ps(hz, _mm256_setzero_ps(), _CMP_GT_OQ));  // also NaN
  hz = _mm256_min_ps(hz, _mm256_set1_ps(22049.0f));
  const __m256i at = _mm256_cvttps_epi32(hz);
  // A note held or gliding slowly reads one entry for all eight samples.
  const __m256i first = _mm256_broadcastd_epi32(_mm256_castsi256_si128(at));
  if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(at, first)) == -1)
    return _mm256_set1_ps(detail::gNote[_mm_cvtsi128_si32(_mm256_castsi256_si128(at))]);
  return _mm256_i32gather_ps(detail::gNote, at, 4);
}

// ReadTable's position on eight lanes: the first value's index i0 and the fraction r.
__attribute__((target("avx2"), always_inline)) inline void TablePositions8(float phaseToPosition,
                                                                           __m256 phase, float offset,
                                                                           __m256i mask, __m256i& i0,
                                                                           __m256& r) noexcept {
  __m256 q = _mm256_mul_ps(_mm256_set1_ps(phaseToPosition), _mm256_add_ps(phase, _mm256_set1_ps(offset)));
  q = _mm256_and_ps(q, _mm256_and_ps(_mm256_cmp_ps(q, _mm256_set1_ps(-2.0e9f), _CMP_GT_OQ),
                                     _mm256_cmp_ps(q, _mm256_set1_ps(2.0e9f), _CMP_LT_OQ)));
  const __m256i whole = _mm256_cvttps_epi32(q);
  r = _mm256_sub_ps(q, _mm256_cvtepi32_ps(whole));
  i0 = _mm256_and_si256(whole, mask);
}

// ReadTable on eight lanes, each from the table starting at `start` (in values), at i0 and r
// from TablePositions8: the same operations per lane.
__attribute__((target("avx2"), always_inline)) inline __m256 ReadTable8(const float* tables, __m256i start,
                                                                        __m256i i0, __m256 r,
                                                                        __m256i mask) noexcept {
  const __m256i at = _mm256_add_epi32(start, i0);
  __m256 a, d;
  if (_mm256_testz_si256(_mm256_cmpeq_epi32(i0, mask), _mm256_set1_epi32(-1))) {
    // No lane at the last value, so each lane's two values are neighbours: one 8-byte read per
    // lane. Lanes 0, 1, 4, 5 and 2, 3, 6, 7 are read together so that the unpacking below
    // leaves them in order.
    alignas(32) int index[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(index), at);
    auto pair = [&](int lane) __attribute__((always_inline)) {
      long long v;
      std::memcpy(&v, tables + index[lane], sizeof v);
      return v;
    };
    const __m256 lo = _mm256_castsi256_ps(_mm256_setr_epi64x(pair(0), pair(1), pair(4), pair(5)));
    const __m256 hi = _mm256_castsi256_ps(_mm256_setr_epi64x(pair(2), pair(3), pair(6), pair(7)));
    a = _mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0));
    d = _mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1));
  } else {
    const __m256i i1 = _mm256_and_si256(_mm256_add_epi32(i0, _mm256_set1_epi32(1)), mask);
    a = _mm256_i32gather_ps(tables, at, 4);
    d = _mm256_i32gather_ps(tables, _mm256_add_epi32(start, i1), 4);
  }
  return _mm256_add_ps(a, _mm256_mul_ps(_mm256_sub_ps(d, a), r));
}

// LookupSetTables (plain) or LookupTableInterpolated on eight lanes over the note tables of one
// set, from the lanes' notes (Notes8), phases and table frequencies: the same operations per lane.
__attribute__((target("avx2"), always_inline)) inline __m256 Lookup8(bool plain, const float* tables, int n,
                                                                     int shift, float phaseToPosition,
                                                                     __m256 note, __m256 phase, __m256 b,
                                                                     float offset) noexcept {
  const __m256i mask = _mm256_set1_epi32(n - 1);
  const __m128i bits = _mm_cvtsi32_si128(shift);
  __m256i i0;
  __m256 r;
  TablePositions8(phaseToPosition, phase, offset, mask, i0, r);
  const __m256 silent = _mm256_cmp_ps(b, _mm256_set1_ps(0.5f), _CMP_GT_OQ);
  const __m256i j0 = _mm256_cvttps_epi32(note);
  if (plain) return _mm256_andnot_ps(silent, ReadTable8(tables, _mm256_sll_epi32(j0, bits), i0, r, mask));
  const __m256 u = _mm256_sub_ps(note, _mm256_cvtepi32_ps(j0));
  const __m256i j1 = _mm256_min_epi32(_mm256_add_epi32(j0, _mm256_set1_epi32(1)), _mm256_set1_epi32(127));
  const __m256 a0 = ReadTable8(tables, _mm256_sll_epi32(j0, bits), i0, r, mask);
  const __m256 a1 = ReadTable8(tables, _mm256_sll_epi32(j1, bits), i0, r, mask);
  const __m256 fade = _mm256_sub_ps(
      _mm256_set1_ps(1.0f), _mm256_mul_ps(_mm256_sub_ps(b, _mm256_set1_ps(0.49f)), _mm256_set1_ps(100.0f)));
  const __m256 g =
      _mm256_blendv_ps(_mm256_set1_ps(1.0f), fade, _mm256_cmp_ps(b, _mm256_set1_ps(0.49f), _CMP_GT_OQ));
  return _mm256_andnot_ps(silent,
                          _mm256_mul_ps(g, _mm256_add_ps(a0, _mm256_mul_ps(_mm256_sub_ps(a1, a0), u))));
}

// Float phases of eight samples from their (phase1, phase2) pairs: phase1s and phase2s.
__attribute__((target("avx2"), always_inline)) inline void SplitPhases8(const __m128d* pairs, __m256& p1,
                                                                        __m256& p2) noexcept {
  const __m128 a = _mm256_cvtpd_ps(_mm256_set_m128d(pairs[1], pairs[0]));
  const __m128 b = _mm256_cvtpd_ps(_mm256_set_m128d(pairs[3], pairs[2]));
  const __m128 c = _mm256_cvtpd_ps(_mm256_set_m128d(pairs[5], pairs[4]));
  const __m128 d = _mm256_cvtpd_ps(_mm256_set_m128d(pairs[7], pairs[6]));
  const __m256 ac = _mm256_set_m128(c, a), bd = _mm256_set_m128(d, b);
  p1 = _mm256_shuffle_ps(ac, bd, _MM_SHUFFLE(2, 0, 2, 0));
  p2 = _mm256_shuffle_ps(ac, bd, _MM_SHUFFLE(3, 1, 3, 1));
}

// One entry over m samples (whole blocks, at most kWideRun) in two passes. The first carries
// the phase recursion and keeps, per sample, the phases read, the table frequencies and the
// note tables; the second, free of any recursion, reads the tables and mixes, shapes and pans,
// so that its table reads overlap from block to block.
template <int kMix, int kType, bool kSync>
__attribute__((target("avx2"))) void RenderEntryWide(const UnisonRun& run, int k, int m,
                                                     float* __restrict left, float* __restrict right,
                                                     bool first) noexcept {
  const UnisonRun& u = run;  // left and right are restrict: its fields need no reload after a store
  const int shift = __builtin_ctz(unsigned(u.tableLength));
  const bool read1 = kMix != 0 || u.read1, read2 = kMix != 0 || u.read2;
  alignas(32) float phase1s[kWideRun], phase2s[kWideRun], b1s[kWideRun], b2s[kWideRun], window[kWideRun];
  alignas(32) float note1s[kWideRun], note2s[kWideRun];
  {
    const __m256d ratio = _mm256_set1_pd(double(u.ratio[k]));
    const __m256d radiansPerHz = _mm256_set1_pd(u.radiansPerHz), invRate = _mm256_set1_pd(u.invRate);
    const __m256d signBit = _mm256_set1_pd(-0.0);
    __m128d phase = _mm_set_pd(u.phase2[k], u.phase1[k]);
    alignas(32) double inc[2 * kWideBlock];
    for (int j0 = 0; j0 < m; j0 += kWideBlock) {
      // Increments (as (osc 1, osc 2) pairs) and table frequencies.
      __m128 b1h[2], b2h[2];
      for (int h = 0; h < 2; ++h) {
        const int j = j0 + 4 * h;
        const __m256d rf1 = _mm256_mul_pd(ratio, _mm256_loadu_pd(u.f1 + j));
        const __m256d rf2 = _mm256_mul_pd(ratio, _mm256_loadu_pd(u.f2 + j));
        const __m256d inc1 =
            _mm256_add_pd(_mm256_cvtps_pd(_mm_loadu_ps(u.fm1 + j)), _mm256_mul_pd(rf1, radiansPerHz));
        const __m256d inc2 =
            _mm256_add_pd(_mm256_cvtps_pd(_mm_loadu_ps(u.fm2 + j)), _mm256_mul_pd(rf2, radiansPerHz));
        b1h[h] = _mm256_cvtpd_ps(_mm256_andnot_pd(signBit, _mm256_mul_pd(rf1, invRate)));
        b2h[h] = _mm256_cvtpd_ps(_mm256_andnot_pd(signBit, _mm256_mul_pd(rf2, invRate)));
        const __m256d lo = _mm256_unpacklo_pd(inc1, inc2), hi = _mm256_unpackhi_pd(inc1, inc2);
        _mm256_store_pd(inc + 8 * h, _mm256_permute2f128_pd(lo, hi, 0x20));
        _mm256_store_pd(inc + 8 * h + 4, _mm256_permute2f128_pd(lo, hi, 0x31));
      }
      // The phase recursion: the phases read by each sample, then the step, sync and wrap.
      // Without sync, the eight steps are first taken as plain additions; when no phase left
      // [0, 2pi) on the way, no wrap was due and that is the exact sequence. Otherwise (about
      // once per period) the block is stepped again with the wrap checked after each step.
      __m128d pairs[kWideBlock + 1];  // kept in registers: the loops below unroll
      bool exact = kSync;
      if constexpr (!kSync) {
        pairs[0] = phase;
#pragma GCC unroll 8
        for (int j = 0; j < kWideBlock; ++j) pairs[j + 1] = _mm_add_pd(pairs[j], _mm_load_pd(inc + 2 * j));
        const __m256d toTurns = _mm256_set1_pd(0.15915494309189535), zero = _mm256_setzero_pd(),
                      one = _mm256_set1_pd(1.0);
        __m256d inRange = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
#pragma GCC unroll 4
        for (int j = 1; j < kWideBlock + 1; j += 2) {
          const __m256d turns = _mm256_mul_pd(_mm256_set_m128d(pairs[j + 1], pairs[j]), toTurns);
          inRange = _mm256_and_pd(inRange, _mm256_and_pd(_mm256_cmp_pd(turns, zero, _CMP_GE_OQ),
                                                         _mm256_cmp_pd(turns, one, _CMP_LT_OQ)));
        }
        if (_mm256_movemask_pd(inRange) == 15)
          phase = pairs[kWideBlock];
        else
          exact = true;
      }
      if (exact) {
#pragma GCC unroll 8
        for (int j = 0; j < kWideBlock; ++j) {
          pairs[j] = phase;
          phase = _mm_add_pd(phase, _mm_load_pd(inc + 2 * j));
          if constexpr (kSync) {
            const double p1 = _mm_cvtsd_f64(phase), inc1 = inc[2 * j];
            if ((inc1 < 0.0 && p1 < 0.0) || (inc1 >= 0.0 && p1 >= kTwoPi))
              phase = _mm_unpacklo_pd(phase, _mm_setzero_pd());
            window[j0 + j] = float((p1 - 3.141592653589793) / 3.141592653589793);
          }
          const __m128d turns = _mm_mul_pd(phase, _mm_set1_pd(0.15915494309189535));
          const __m128d inRange =
              _mm_and_pd(_mm_cmpge_pd(turns, _mm_setzero_pd()), _mm_cmplt_pd(turns, _mm_set1_pd(1.0)));
          if (_mm_movemask_pd(inRange) != 3)
            phase = _mm_set_pd(WrapPhase(_mm_cvtsd_f64(_mm_unpackhi_pd(phase, phase))),
                               WrapPhase(_mm_cvtsd_f64(phase)));
        }
      }
      __m256 p1, p2;
      SplitPhases8(pairs, p1, p2);
      _mm256_store_ps(phase1s + j0, p1);
      _mm256_store_ps(phase2s + j0, p2);
      const __m256 b1 = _mm256_set_m128(b1h[1], b1h[0]), b2 = _mm256_set_m128(b2h[1], b2h[0]);
      _mm256_store_ps(b1s + j0, b1);
      _mm256_store_ps(b2s + j0, b2);
      if (read1) _mm256_store_ps(note1s + j0, Notes8(b1, u.aa));
      if (read2) _mm256_store_ps(note2s + j0, Notes8(b2, u.aa));
    }
    _mm_storel_pd(u.phase1 + k, phase);
    _mm_storeh_pd(u.phase2 + k, phase);
  }

  const __m256 panL = _mm256_set1_ps(u.panLeft[k]), panR = _mm256_set1_ps(u.panRight[k]);
  alignas(32) float o1s[kWideBlock], o2s[kWideBlock], xs[kWideBlock];
  for (int j0 = 0; j0 < m; j0 += kWideBlock) {
    // Table reads.
    __m256 o1 = _mm256_setzero_ps(), o2 = _mm256_setzero_ps();
    if (read1)
      o1 = Lookup8(u.plain, u.tables1, u.tableLength, shift, u.toPosition, _mm256_load_ps(note1s + j0),
                   _mm256_load_ps(phase1s + j0), _mm256_load_ps(b1s + j0), u.offset);
    if (read2)
      o2 = Lookup8(u.plain, u.tables2, u.tableLength, shift, u.toPosition, _mm256_load_ps(note2s + j0),
                   _mm256_load_ps(phase2s + j0), _mm256_load_ps(b2s + j0), u.offset);
    if constexpr (kSync) {
      const __m256 x = _mm256_load_ps(window + j0);
      const __m256 x2 = _mm256_mul_ps(x, x);
      o2 = _mm256_mul_ps(
          o2, _mm256_max_ps(_mm256_setzero_ps(), _mm256_sub_ps(_mm256_set1_ps(1.0f), _mm256_mul_ps(x2, x2))));
    }
    // Mix.
    __m256 y;
    if constexpr (kMix == 0) {
      y = _mm256_add_ps(_mm256_mul_ps(o1, _mm256_set1_ps(u.g1)), _mm256_mul_ps(o2, _mm256_set1_ps(u.g2)));
    } else {
      __m256 q;
      if constexpr (kMix == 1) {
        q = SoftClip8(_mm256_mul_ps(_mm256_mul_ps(o1, _mm256_set1_ps(u.wB)), o2));
      } else {
        _mm256_store_ps(o1s, o1);
        _mm256_store_ps(o2s, o2);
        for (int j = 0; j < kWideBlock; ++j) {
          u.ringA[k].Step();
          u.ringB[k].Step();
          const float pr = float(u.ringA[k].Filter(o1s[j])) * float(u.ringB[k].Filter(o2s[j]));
          const float sign = pr > 0.0f ? 1.0f : (pr < 0.0f ? -1.0f : 0.0f);
          o1s[j] = SoftClip(sign * FastCbrt(std::fabs(pr)) * u.wB);
        }
        q = _mm256_load_ps(o1s);
      }
      y = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(u.wA), o1), q),
                        _mm256_mul_ps(_mm256_set1_ps(u.wC), o2));
    }
    // Shaper and pan.
    y = _mm256_mul_ps(y, _mm256_set1_ps(u.pre));
    const __m256 x = _mm256_mul_ps(
        _mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(u.amount), _mm256_loadu_ps(u.follower + j0)), y),
        _mm256_set1_ps(4.0f));
    __m256 shaped;
    if constexpr (kType == kNone) {
      shaped = x;
    } else if constexpr (kType == kHardClip) {
      const __m256 lo = _mm256_set1_ps(-0.75f), hi = _mm256_set1_ps(0.75f);
      __m256 c = _mm256_blendv_ps(x, hi, _mm256_cmp_ps(x, hi, _CMP_GT_OQ));
      c = _mm256_blendv_ps(c, lo, _mm256_cmp_ps(x, lo, _CMP_LT_OQ));
      shaped = _mm256_mul_ps(c, _mm256_set1_ps(2.25f));
    } else {
      _mm256_store_ps(xs, x);
      for (int j = 0; j < kWideBlock; ++j) {
        if constexpr (kType == kWaveFold) {
          xs[j] = WaveFold(u, k, xs[j]);
        } else {
          xs[j] = Shape(kType, xs[j], u.drive);
        }
      }
      shaped = _mm256_load_ps(xs);
    }
    y = _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(0.25f * u.amount), shaped),
                                    _mm256_mul_ps(_mm256_set1_ps(1.0f - u.amount), y)),
                      _mm256_set1_ps(u.makeup));
    if (first) {
      _mm256_storeu_ps(left + j0, _mm256_mul_ps(y, panL));
      _mm256_storeu_ps(right + j0, _mm256_mul_ps(y, panR));
    } else {
      _mm256_storeu_ps(left + j0, _mm256_add_ps(_mm256_loadu_ps(left + j0), _mm256_mul_ps(y, panL)));
      _mm256_storeu_ps(right + j0, _mm256_add_ps(_mm256_loadu_ps(right + j0), _mm256_mul_ps(y, panR)));
    }
  }
}

template <int kMix, int kType, bool kSync>
void RenderUnisonWide(const UnisonRun& run, int m, float* left, float* right) noexcept {
  const int whole = m - m % kWideBlock;
  // The run with its per-sample rows starting at sample j.
  auto from = [&run](int j) {
    UnisonRun part = run;
    part.f1 += j;
    part.f2 += j;
    part.fm1 += j;
    part.fm2 += j;
    part.follower += j;
    return part;
  };
  UnisonRun shifted;
  for (int j0 = 0; j0 < whole; j0 += kWideRun) {
    const UnisonRun& part = j0 == 0 ? run : (shifted = from(j0));
    const int len = std::min(kWideRun, whole - j0);
    for (int k = 0; k < run.count; ++k)
      RenderEntryWide<kMix, kType, kSync>(part, k, len, left + j0, right + j0, k == 0);
  }
  if (whole < m) {
    const UnisonRun tail = from(whole);
    ZeroRun(left + whole, m - whole);
    ZeroRun(right + whole, m - whole);
    if (run.plain)
      RenderUnisonFrom<kMix, kType, true>(tail, m - whole, left + whole, right + whole, 0);
    else
      RenderUnisonFrom<kMix, kType, false>(tail, m - whole, left + whole, right + whole, 0);
  }
}

template <int kMix, int kType, bool kPlain>
void RenderUnison(const UnisonRun& run, int m, float* left, float* right) noexcept {
  RenderUnisonFrom<kMix, kType, kPlain>(run, m, left, right, 0);
}

template <int kMix, int kType>
constexpr UnisonRenderer PickReader(bool plain) {
  return plain ? &RenderUnison<kMix, kType, true> : &RenderUnison<kMix, kType, false>;
}

template <int kMix, std::size_t... kTypes>
UnisonRenderer PickType(int type, bool plain, std::index_sequence<kTypes...>) {
  UnisonRenderer r = nullptr;
  ((type == int(kTypes) ? (r = PickReader<kMix, int(kTypes)>(plain), 0) : 0), ...);
  return r;
}

template <int kMix, std::size_t... kTypes>
UnisonRenderer PickWideType(int type, bool sync, std::index_sequence<kTypes...>) {
  UnisonRenderer r = nullptr;
  ((type == int(kTypes) ? (r = sync ? &RenderUnisonWide<kMix, int(kTypes), true>
                                    : &RenderUnisonWide<kMix, int(kTypes), false>,
                           0)
                        : 0),
   ...);
  return r;
}

}  // namespace

bool UnisonRendererSets(bool tables) { return Avx2Kernels() && tables; }

UnisonRenderer PickUnisonRenderer(int mix, int type, bool plain, bool sync, bool tables, int count) {
  constexpr auto types = std::make_index_sequence<8>();
  if (UnisonRendererSets(tables)) {
    if (mix == 0) return PickWideType<0>(type, sync, types);
    if (mix == 1) return PickWideType<1>(type, sync, types);
    return PickWideType<2>(type, sync, types);
  }
  if (mix == 0 && type == kNone && plain && !sync && tables && count >= 4) return &RenderUnisonPlainWide;
  return PickSampleRenderer(mix, type, plain);
}

UnisonRenderer PickSampleRenderer(int mix, int type, bool plain) {
  constexpr auto types = std::make_index_sequence<8>();
  if (mix == 0) return PickType<0>(type, plain, types);
  if (mix == 1) return PickType<1>(type, plain, types);
  return PickType<2>(type, plain, types);
}

}  // namespace Qor::Synth

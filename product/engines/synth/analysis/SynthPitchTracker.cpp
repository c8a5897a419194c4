#include "product/engines/synth/analysis/SynthPitchTracker.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "product/dsp/CpuFeatures.h"
#include "product/engines/synth/analysis/SynthSpectral.h"
#include "product/engines/synth/shared/SynthMath.h"

namespace Qor::Synth {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

inline float Finite(float x) noexcept { return std::isfinite(x) ? x : 0.0f; }

}  // namespace

// ---- LagAutocorrelator ----

namespace {

// The lag transform's butterflies four at a time where the processor has AVX2: the same
// operations on each value as the two-wide loops (no fused multiply-add).
__attribute__((target("avx2"))) void ForwardButterfliesWide(double* re, double* im, int n, int size,
                                                            const double* wr, const double* wi) noexcept {
  const int half = size / 2;
  for (int start = 0; start < n; start += size) {
    double* pr = re + start;
    double* pi = im + start;
    double* qr = pr + half;
    double* qi = pi + half;
    for (int k = 0; k < half; k += 4) {
      const __m256d ar = _mm256_loadu_pd(pr + k), ai = _mm256_loadu_pd(pi + k);
      const __m256d br = _mm256_loadu_pd(qr + k), bi = _mm256_loadu_pd(qi + k);
      const __m256d cr = _mm256_loadu_pd(wr + k), ci = _mm256_loadu_pd(wi + k);
      const __m256d dr = _mm256_sub_pd(ar, br), di = _mm256_sub_pd(ai, bi);
      _mm256_storeu_pd(pr + k, _mm256_add_pd(ar, br));
      _mm256_storeu_pd(pi + k, _mm256_add_pd(ai, bi));
      _mm256_storeu_pd(qr + k, _mm256_sub_pd(_mm256_mul_pd(dr, cr), _mm256_mul_pd(di, ci)));
      _mm256_storeu_pd(qi + k, _mm256_add_pd(_mm256_mul_pd(dr, ci), _mm256_mul_pd(di, cr)));
    }
  }
}

__attribute__((target("avx2"))) void InverseButterfliesWide(double* re, double* im, int n, int size,
                                                            const double* wr,
                                                            const double* wiTable) noexcept {
  const __m256d negate = _mm256_set1_pd(-0.0);
  const int half = size / 2;
  for (int start = 0; start < n; start += size) {
    double* pr = re + start;
    double* pi = im + start;
    double* qr = pr + half;
    double* qi = pi + half;
    for (int k = 0; k < half; k += 4) {
      const __m256d cr = _mm256_loadu_pd(wr + k), ci = _mm256_xor_pd(_mm256_loadu_pd(wiTable + k), negate);
      const __m256d br = _mm256_loadu_pd(qr + k), bi = _mm256_loadu_pd(qi + k);
      const __m256d tr = _mm256_sub_pd(_mm256_mul_pd(cr, br), _mm256_mul_pd(ci, bi));
      const __m256d ti = _mm256_add_pd(_mm256_mul_pd(cr, bi), _mm256_mul_pd(ci, br));
      const __m256d ar = _mm256_loadu_pd(pr + k), ai = _mm256_loadu_pd(pi + k);
      _mm256_storeu_pd(qr + k, _mm256_sub_pd(ar, tr));
      _mm256_storeu_pd(qi + k, _mm256_sub_pd(ai, ti));
      _mm256_storeu_pd(pr + k, _mm256_add_pd(ar, tr));
      _mm256_storeu_pd(pi + k, _mm256_add_pd(ai, ti));
    }
  }
}

// One forward butterfly of four lanes: a + b, and (a - b) turned by c.
__attribute__((target("avx2"), always_inline)) inline void ForwardButterfly(__m256d& ar, __m256d& ai,
                                                                            __m256d& br, __m256d& bi,
                                                                            __m256d cr, __m256d ci) noexcept {
  const __m256d dr = _mm256_sub_pd(ar, br), di = _mm256_sub_pd(ai, bi);
  ar = _mm256_add_pd(ar, br);
  ai = _mm256_add_pd(ai, bi);
  br = _mm256_sub_pd(_mm256_mul_pd(dr, cr), _mm256_mul_pd(di, ci));
  bi = _mm256_add_pd(_mm256_mul_pd(dr, ci), _mm256_mul_pd(di, cr));
}

// One inverse butterfly of four lanes: a + t and a - t with t = b turned by c (ci conjugated).
__attribute__((target("avx2"), always_inline)) inline void InverseButterfly(__m256d& ar, __m256d& ai,
                                                                            __m256d& br, __m256d& bi,
                                                                            __m256d cr, __m256d ci) noexcept {
  const __m256d tr = _mm256_sub_pd(_mm256_mul_pd(cr, br), _mm256_mul_pd(ci, bi));
  const __m256d ti = _mm256_add_pd(_mm256_mul_pd(cr, bi), _mm256_mul_pd(ci, br));
  br = _mm256_sub_pd(ar, tr);
  bi = _mm256_sub_pd(ai, ti);
  ar = _mm256_add_pd(ar, tr);
  ai = _mm256_add_pd(ai, ti);
}

// The forward stages of size `size` and size/2 (size >= 16) in one pass: the four values j,
// j + size/4, j + size/2, j + 3 size/4 of a group stay in registers between the two, with the
// same operations on each value as two passes of ForwardButterfliesWide.
__attribute__((target("avx2"))) void ForwardTwoStagesWide(double* re, double* im, int n, int size,
                                                          const double* wr, const double* wi,
                                                          const double* vr, const double* vi) noexcept {
  const int h = size / 2, q = size / 4;
  for (int start = 0; start < n; start += size) {
    double* r = re + start;
    double* m = im + start;
    for (int j = 0; j < q; j += 4) {
      __m256d r0 = _mm256_loadu_pd(r + j), i0 = _mm256_loadu_pd(m + j);
      __m256d r1 = _mm256_loadu_pd(r + j + q), i1 = _mm256_loadu_pd(m + j + q);
      __m256d r2 = _mm256_loadu_pd(r + j + h), i2 = _mm256_loadu_pd(m + j + h);
      __m256d r3 = _mm256_loadu_pd(r + j + h + q), i3 = _mm256_loadu_pd(m + j + h + q);
      ForwardButterfly(r0, i0, r2, i2, _mm256_loadu_pd(wr + j), _mm256_loadu_pd(wi + j));
      ForwardButterfly(r1, i1, r3, i3, _mm256_loadu_pd(wr + j + q), _mm256_loadu_pd(wi + j + q));
      const __m256d cr = _mm256_loadu_pd(vr + j), ci = _mm256_loadu_pd(vi + j);
      ForwardButterfly(r0, i0, r1, i1, cr, ci);
      ForwardButterfly(r2, i2, r3, i3, cr, ci);
      _mm256_storeu_pd(r + j, r0);
      _mm256_storeu_pd(m + j, i0);
      _mm256_storeu_pd(r + j + q, r1);
      _mm256_storeu_pd(m + j + q, i1);
      _mm256_storeu_pd(r + j + h, r2);
      _mm256_storeu_pd(m + j + h, i2);
      _mm256_storeu_pd(r + j + h + q, r3);
      _mm256_storeu_pd(m + j + h + q, i3);
    }
  }
}

// The inverse stages of size `size` and 2 size (size >= 8) in one pass, the same operations on
// each value as two passes of InverseButterfliesWide. w: the smaller stage's forward twiddles,
// v: the larger's.
__attribute__((target("avx2"))) void InverseTwoStagesWide(double* re, double* im, int n, int size,
                                                          const double* wr, const double* wi,
                                                          const double* vr, const double* vi) noexcept {
  const __m256d negate = _mm256_set1_pd(-0.0);
  const int h = size, q = size / 2;
  for (int start = 0; start < n; start += 2 * size) {
    double* r = re + start;
    double* m = im + start;
    for (int j = 0; j < q; j += 4) {
      __m256d r0 = _mm256_loadu_pd(r + j), i0 = _mm256_loadu_pd(m + j);
      __m256d r1 = _mm256_loadu_pd(r + j + q), i1 = _mm256_loadu_pd(m + j + q);
      __m256d r2 = _mm256_loadu_pd(r + j + h), i2 = _mm256_loadu_pd(m + j + h);
      __m256d r3 = _mm256_loadu_pd(r + j + h + q), i3 = _mm256_loadu_pd(m + j + h + q);
      const __m256d cr = _mm256_loadu_pd(wr + j), ci = _mm256_xor_pd(_mm256_loadu_pd(wi + j), negate);
      InverseButterfly(r0, i0, r1, i1, cr, ci);
      InverseButterfly(r2, i2, r3, i3, cr, ci);
      InverseButterfly(r0, i0, r2, i2, _mm256_loadu_pd(vr + j),
                       _mm256_xor_pd(_mm256_loadu_pd(vi + j), negate));
      InverseButterfly(r1, i1, r3, i3, _mm256_loadu_pd(vr + j + q),
                       _mm256_xor_pd(_mm256_loadu_pd(vi + j + q), negate));
      _mm256_storeu_pd(r + j, r0);
      _mm256_storeu_pd(m + j, i0);
      _mm256_storeu_pd(r + j + q, r1);
      _mm256_storeu_pd(m + j + q, i1);
      _mm256_storeu_pd(r + j + h, r2);
      _mm256_storeu_pd(m + j + h, i2);
      _mm256_storeu_pd(r + j + h + q, r3);
      _mm256_storeu_pd(m + j + h + q, i3);
    }
  }
}

// The first forward stage (size n) over a half-zero input, four butterflies at a time: the
// same operations on each value as the two-wide loop.
__attribute__((target("avx2"))) void ForwardFirstStageWide(double* re, double* im, int half, const double* wr,
                                                           const double* wi) noexcept {
  for (int k = 0; k < half; k += 4) {
    const __m256d ar = _mm256_loadu_pd(re + k), ai = _mm256_loadu_pd(im + k);
    const __m256d cr = _mm256_loadu_pd(wr + k), ci = _mm256_loadu_pd(wi + k);
    _mm256_storeu_pd(re + k + half, _mm256_sub_pd(_mm256_mul_pd(ar, cr), _mm256_mul_pd(ai, ci)));
    _mm256_storeu_pd(im + k + half, _mm256_add_pd(_mm256_mul_pd(ar, ci), _mm256_mul_pd(ai, cr)));
  }
}

// The forward stages of size 4 and 2 (w: the size-4 twiddles) on each run of four values,
// held in registers between the two: the same operations on each value as the stage loops.
__attribute__((target("avx2"))) void ForwardLastStagesWide(double* re, double* im, int n, const double* w4r,
                                                           const double* w4i) noexcept {
  const __m256d cr = _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(w4r));  // w0 w1 w0 w1
  const __m256d ci = _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(w4i));
  for (int p = 0; p < n; p += 4) {
    const __m256d xr = _mm256_loadu_pd(re + p), xi = _mm256_loadu_pd(im + p);
    // Size 4: values k and k + 2; lanes 0, 1 take the sums, lanes 2, 3 the turned differences.
    const __m256d sr = _mm256_permute2f128_pd(xr, xr, 1), si = _mm256_permute2f128_pd(xi, xi, 1);
    const __m256d dr = _mm256_sub_pd(sr, xr), di = _mm256_sub_pd(si, xi);  // lanes 2, 3: a - b
    const __m256d qr = _mm256_sub_pd(_mm256_mul_pd(dr, cr), _mm256_mul_pd(di, ci));
    const __m256d qi = _mm256_add_pd(_mm256_mul_pd(dr, ci), _mm256_mul_pd(di, cr));
    const __m256d yr = _mm256_blend_pd(_mm256_add_pd(xr, sr), qr, 0b1100);
    const __m256d yi = _mm256_blend_pd(_mm256_add_pd(xi, si), qi, 0b1100);
    // Size 2: values p and p + 1; even lanes the sums, odd lanes the differences.
    const __m256d tr = _mm256_permute_pd(yr, 0b0101), ti = _mm256_permute_pd(yi, 0b0101);
    _mm256_storeu_pd(re + p, _mm256_blend_pd(_mm256_add_pd(yr, tr), _mm256_sub_pd(tr, yr), 0b1010));
    _mm256_storeu_pd(im + p, _mm256_blend_pd(_mm256_add_pd(yi, ti), _mm256_sub_pd(ti, yi), 0b1010));
  }
}

// The inverse stages of size 2 and 4 (w: the size-4 forward twiddles, conjugated here) on
// each run of four values, the same operations on each value as the stage loops.
__attribute__((target("avx2"))) void InverseFirstStagesWide(double* re, double* im, int n, const double* w4r,
                                                            const double* w4i) noexcept {
  const __m256d cr = _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(w4r));
  const __m256d ci =
      _mm256_xor_pd(_mm256_broadcast_pd(reinterpret_cast<const __m128d*>(w4i)), _mm256_set1_pd(-0.0));
  for (int p = 0; p < n; p += 4) {
    const __m256d xr = _mm256_loadu_pd(re + p), xi = _mm256_loadu_pd(im + p);
    // Size 2.
    const __m256d tr = _mm256_permute_pd(xr, 0b0101), ti = _mm256_permute_pd(xi, 0b0101);
    const __m256d yr = _mm256_blend_pd(_mm256_add_pd(xr, tr), _mm256_sub_pd(tr, xr), 0b1010);
    const __m256d yi = _mm256_blend_pd(_mm256_add_pd(xi, ti), _mm256_sub_pd(ti, xi), 0b1010);
    // Size 4: b = values 2, 3 brought to lanes 0, 1 and turned; a = values 0, 1 in both halves.
    const __m256d br = _mm256_permute2f128_pd(yr, yr, 1), bi = _mm256_permute2f128_pd(yi, yi, 1);
    const __m256d ur = _mm256_sub_pd(_mm256_mul_pd(cr, br), _mm256_mul_pd(ci, bi));
    const __m256d ui = _mm256_add_pd(_mm256_mul_pd(cr, bi), _mm256_mul_pd(ci, br));
    const __m256d vr = _mm256_permute2f128_pd(ur, ur, 0), vi = _mm256_permute2f128_pd(ui, ui, 0);
    const __m256d ar = _mm256_permute2f128_pd(yr, yr, 0), ai = _mm256_permute2f128_pd(yi, yi, 0);
    _mm256_storeu_pd(re + p, _mm256_blend_pd(_mm256_add_pd(ar, vr), _mm256_sub_pd(ar, vr), 0b1100));
    _mm256_storeu_pd(im + p, _mm256_blend_pd(_mm256_add_pd(ai, vi), _mm256_sub_pd(ai, vi), 0b1100));
  }
}

__attribute__((target("avx2"), always_inline)) inline __m256d Reversed(__m256d v) noexcept {
  return _mm256_permute4x64_pd(v, _MM_SHUFFLE(0, 1, 2, 3));
}

// |X[k]|^2 from Z[k] = a, conj Z[n - k] = c and w = e^(-i pi k/n), as in Compute.
__attribute__((target("avx2"), always_inline)) inline __m256d Power(__m256d ar, __m256d ai, __m256d cr,
                                                                    __m256d ci, __m256d wr,
                                                                    __m256d wi) noexcept {
  const __m256d half = _mm256_set1_pd(0.5), minusHalf = _mm256_set1_pd(-0.5);
  const __m256d er = _mm256_mul_pd(half, _mm256_add_pd(ar, cr)),
                ei = _mm256_mul_pd(half, _mm256_add_pd(ai, ci));
  const __m256d m_or = _mm256_mul_pd(half, _mm256_sub_pd(ai, ci));
  const __m256d oi = _mm256_mul_pd(minusHalf, _mm256_sub_pd(ar, cr));
  const __m256d xr = _mm256_sub_pd(_mm256_add_pd(er, _mm256_mul_pd(wr, m_or)), _mm256_mul_pd(wi, oi));
  const __m256d xi = _mm256_add_pd(_mm256_add_pd(ei, _mm256_mul_pd(wr, oi)), _mm256_mul_pd(wi, m_or));
  return _mm256_add_pd(_mm256_mul_pd(xr, xr), _mm256_mul_pd(xi, xi));
}

// Of one inverse stage, only the lower outputs k < count of each group (count a multiple of 4),
// with the same operations on each value as InverseButterfliesWide.
__attribute__((target("avx2"))) void InverseLowerButterfliesWide(double* re, double* im, int n, int size,
                                                                 int count, const double* wr,
                                                                 const double* wiTable) noexcept {
  const __m256d negate = _mm256_set1_pd(-0.0);
  const int half = size / 2;
  for (int start = 0; start < n; start += size) {
    double* pr = re + start;
    double* pi = im + start;
    const double* qr = pr + half;
    const double* qi = pi + half;
    for (int k = 0; k < count; k += 4) {
      const __m256d cr = _mm256_loadu_pd(wr + k), ci = _mm256_xor_pd(_mm256_loadu_pd(wiTable + k), negate);
      const __m256d br = _mm256_loadu_pd(qr + k), bi = _mm256_loadu_pd(qi + k);
      const __m256d tr = _mm256_sub_pd(_mm256_mul_pd(cr, br), _mm256_mul_pd(ci, bi));
      const __m256d ti = _mm256_add_pd(_mm256_mul_pd(cr, bi), _mm256_mul_pd(ci, br));
      _mm256_storeu_pd(pr + k, _mm256_add_pd(_mm256_loadu_pd(pr + k), tr));
      _mm256_storeu_pd(pi + k, _mm256_add_pd(_mm256_loadu_pd(pi + k), ti));
    }
  }
}

// The power spectrum and the inverse transform's input for positions p .. p + 3 of a block of
// the bit-reversed order and their partners, which run down from partner: four pairs at a
// time with the same operations on each value as PowerPair.
__attribute__((target("avx2"))) void PowerPairsWide(double* zr, double* zi, const double* sr,
                                                    const double* si, int p, int partner) noexcept {
  const __m256d negate = _mm256_set1_pd(-0.0);
  const int q = partner - 3;
  const __m256d ar = _mm256_loadu_pd(zr + p), ai = _mm256_loadu_pd(zi + p);
  const __m256d br = Reversed(_mm256_loadu_pd(zr + q)), bi = Reversed(_mm256_loadu_pd(zi + q));
  const __m256d asr = _mm256_loadu_pd(sr + p), asi = _mm256_loadu_pd(si + p);
  const __m256d bsr = Reversed(_mm256_loadu_pd(sr + q)), bsi = Reversed(_mm256_loadu_pd(si + q));
  const __m256d pa = Power(ar, ai, br, _mm256_xor_pd(bi, negate), asr, _mm256_xor_pd(asi, negate));
  const __m256d pb = Power(br, bi, ar, _mm256_xor_pd(ai, negate), bsr, _mm256_xor_pd(bsi, negate));
  const __m256d fa = _mm256_add_pd(pa, pb), ga = _mm256_sub_pd(pa, pb);
  const __m256d fb = _mm256_add_pd(pb, pa), gb = _mm256_sub_pd(pb, pa);
  _mm256_storeu_pd(zr + p, _mm256_sub_pd(fa, _mm256_mul_pd(ga, asi)));
  _mm256_storeu_pd(zi + p, _mm256_mul_pd(ga, asr));
  _mm256_storeu_pd(zr + q, Reversed(_mm256_sub_pd(fb, _mm256_mul_pd(gb, bsi))));
  _mm256_storeu_pd(zi + q, Reversed(_mm256_mul_pd(gb, bsr)));
}

// One pair (positions a and b of frequencies k and n - k) of the same computation, one per lane.
inline void PowerPair(double* zr, double* zi, const double* sr, const double* si, int a, int b) noexcept {
  const __m128d half = _mm_set1_pd(0.5), minusHalf = _mm_set1_pd(-0.5), negate = _mm_set1_pd(-0.0);
  // Lane 0 for k, lane 1 for n - k.
  const __m128d ar = _mm_set_pd(zr[b], zr[a]), ai = _mm_set_pd(zi[b], zi[a]);
  const __m128d cr = _mm_set_pd(zr[a], zr[b]);
  const __m128d ci = _mm_xor_pd(_mm_set_pd(zi[a], zi[b]), negate);
  const __m128d er = _mm_mul_pd(half, _mm_add_pd(ar, cr)), ei = _mm_mul_pd(half, _mm_add_pd(ai, ci));
  const __m128d m_or = _mm_mul_pd(half, _mm_sub_pd(ai, ci)), oi = _mm_mul_pd(minusHalf, _mm_sub_pd(ar, cr));
  const __m128d splitR = _mm_set_pd(sr[b], sr[a]);
  const __m128d splitI = _mm_set_pd(si[b], si[a]);
  const __m128d wr = splitR, wi = _mm_xor_pd(splitI, negate);
  const __m128d xr = _mm_sub_pd(_mm_add_pd(er, _mm_mul_pd(wr, m_or)), _mm_mul_pd(wi, oi));
  const __m128d xi = _mm_add_pd(_mm_add_pd(ei, _mm_mul_pd(wr, oi)), _mm_mul_pd(wi, m_or));
  const __m128d p = _mm_add_pd(_mm_mul_pd(xr, xr), _mm_mul_pd(xi, xi));  // P[k], P[n - k]
  const __m128d q = _mm_shuffle_pd(p, p, 1);                             // P[n - k], P[k]
  const __m128d f = _mm_add_pd(p, q), g = _mm_sub_pd(p, q);
  const __m128d outR = _mm_sub_pd(f, _mm_mul_pd(g, splitI));
  const __m128d outI = _mm_mul_pd(g, splitR);
  zr[a] = _mm_cvtsd_f64(outR);
  zr[b] = _mm_cvtsd_f64(_mm_unpackhi_pd(outR, outR));
  zi[a] = _mm_cvtsd_f64(outI);
  zi[b] = _mm_cvtsd_f64(_mm_unpackhi_pd(outI, outI));
}

}  // namespace

LagAutocorrelator::LagAutocorrelator(int n)
    : m_n(n),
      m_twiddleRe(std::size_t(n)),
      m_twiddleIm(std::size_t(n)),
      m_split(2 * std::size_t(n + 1)),
      m_reversed(std::size_t(n)),
      m_splitAtR(std::size_t(n)),
      m_splitAtI(std::size_t(n)),
      m_re(std::size_t(n)),
      m_im(std::size_t(n)),
      m_wide(Avx2Kernels()) {
  // Stage of size m starts at offset m/2 - 1 + ... : offsets 0, 1, 3, 7, ... (m/2 - 1).
  for (int size = 2; size <= n; size <<= 1) {
    const int half = size / 2;
    for (int k = 0; k < half; ++k) {
      const double a = kTwoPi * double(k) / double(size);
      m_twiddleRe[std::size_t(half - 1 + k)] = std::cos(a);
      m_twiddleIm[std::size_t(half - 1 + k)] = -std::sin(a);
    }
  }
  for (int k = 0; k <= n; ++k) {
    const double a = kPi * double(k) / double(n);
    m_split[2 * std::size_t(k)] = std::cos(a);
    m_split[2 * std::size_t(k) + 1] = std::sin(a);
  }
  int bits = 0;
  while ((1 << bits) < n) ++bits;
  for (int i = 0; i < n; ++i) {
    int r = 0;
    for (int b = 0; b < bits; ++b)
      if (i & (1 << b)) r |= 1 << (bits - 1 - b);
    m_reversed[std::size_t(i)] = r;
  }
  for (int p = 0; p < n; ++p) {
    const std::size_t k = std::size_t(m_reversed[std::size_t(p)]);
    m_splitAtR[std::size_t(p)] = m_split[2 * k];
    m_splitAtI[std::size_t(p)] = m_split[2 * k + 1];
  }
}

void LagAutocorrelator::ForwardHalfZero(double* re, double* im) noexcept {
  const int n = m_n;
  // First stage (size n): the partner of every value is one of the zeros.
  {
    const int half = n / 2;
    const double* wr = m_twiddleRe.data() + (half - 1);
    const double* wi = m_twiddleIm.data() + (half - 1);
    int k = 0;
    if (m_wide && half % 4 == 0) {
      ForwardFirstStageWide(re, im, half, wr, wi);
      k = half;
    }
    for (; k + 2 <= half; k += 2) {
      const __m128d ar = _mm_loadu_pd(re + k), ai = _mm_loadu_pd(im + k);
      const __m128d cr = _mm_loadu_pd(wr + k), ci = _mm_loadu_pd(wi + k);
      _mm_storeu_pd(re + k + half, _mm_sub_pd(_mm_mul_pd(ar, cr), _mm_mul_pd(ai, ci)));
      _mm_storeu_pd(im + k + half, _mm_add_pd(_mm_mul_pd(ar, ci), _mm_mul_pd(ai, cr)));
    }
    for (; k < half; ++k) {
      const double ar = re[k], ai = im[k];
      re[k + half] = ar * wr[k] - ai * wi[k];
      im[k + half] = ar * wi[k] + ai * wr[k];
    }
  }
  for (int size = n / 2; size >= (m_wide ? 8 : 4); size >>= 1) {
    const int half = size / 2;
    const double* wr = m_twiddleRe.data() + (half - 1);
    const double* wi = m_twiddleIm.data() + (half - 1);
    if (m_wide && size >= 16) {
      const double* vr = m_twiddleRe.data() + (half / 2 - 1);
      const double* vi = m_twiddleIm.data() + (half / 2 - 1);
      ForwardTwoStagesWide(re, im, n, size, wr, wi, vr, vi);
      size >>= 1;  // two stages done
      continue;
    }
    if (m_wide) {
      ForwardButterfliesWide(re, im, n, size, wr, wi);
      continue;
    }
    for (int start = 0; start < n; start += size) {
      double* pr = re + start;
      double* pi = im + start;
      double* qr = pr + half;
      double* qi = pi + half;
      // Two butterflies per SSE register (half is even here), the same operations each.
      for (int k = 0; k < half; k += 2) {
        const __m128d ar = _mm_loadu_pd(pr + k), ai = _mm_loadu_pd(pi + k);
        const __m128d br = _mm_loadu_pd(qr + k), bi = _mm_loadu_pd(qi + k);
        const __m128d cr = _mm_loadu_pd(wr + k), ci = _mm_loadu_pd(wi + k);
        const __m128d dr = _mm_sub_pd(ar, br), di = _mm_sub_pd(ai, bi);
        _mm_storeu_pd(pr + k, _mm_add_pd(ar, br));
        _mm_storeu_pd(pi + k, _mm_add_pd(ai, bi));
        _mm_storeu_pd(qr + k, _mm_sub_pd(_mm_mul_pd(dr, cr), _mm_mul_pd(di, ci)));
        _mm_storeu_pd(qi + k, _mm_add_pd(_mm_mul_pd(dr, ci), _mm_mul_pd(di, cr)));
      }
    }
  }
  if (m_wide) {
    ForwardLastStagesWide(re, im, n, m_twiddleRe.data() + 1, m_twiddleIm.data() + 1);
    return;
  }
  for (int p = 0; p < n; p += 2) {
    const double ar = re[p], ai = im[p], br = re[p + 1], bi = im[p + 1];
    re[p] = ar + br;
    im[p] = ai + bi;
    re[p + 1] = ar - br;
    im[p + 1] = ai - bi;
  }
}

void LagAutocorrelator::InverseFromReversed(double* re, double* im, int outputs) noexcept {
  const int n = m_n;
  // When only the outputs up to n/4 are wanted, the last stage needs the lower quarter of its
  // butterflies' sums (and the one at n/4), the stage before it the lower half of each
  // group's (and the difference at the start of each group's upper half).
  const bool pruned = m_wide && n >= 16 && outputs <= n / 4 + 1;
  // One butterfly's sum (upper clear) or difference (upper set) as the stage loops form it.
  auto one = [&](int start, int half, int k, bool upper, double& outR, double& outI) {
    const double cr = m_twiddleRe[std::size_t(half - 1 + k)], ci = -m_twiddleIm[std::size_t(half - 1 + k)];
    const int p = start + k, q = p + half;
    const double br = re[q], bi = im[q];
    const double tr = cr * br - ci * bi;
    const double ti = cr * bi + ci * br;
    outR = upper ? re[p] - tr : re[p] + tr;
    outI = upper ? im[p] - ti : im[p] + ti;
  };
  if (m_wide) InverseFirstStagesWide(re, im, n, m_twiddleRe.data() + 1, m_twiddleIm.data() + 1);
  for (int p = 0; p < n && !m_wide; p += 2) {
    const double ar = re[p], ai = im[p], br = re[p + 1], bi = im[p + 1];
    re[p] = ar + br;
    im[p] = ai + bi;
    re[p + 1] = ar - br;
    im[p + 1] = ai - bi;
  }
  for (int size = m_wide ? 8 : 4; size <= n; size <<= 1) {
    const int half = size / 2;
    const double* wr = m_twiddleRe.data() + (half - 1);
    const double* wiTable = m_twiddleIm.data() + (half - 1);
    if (pruned && size == n / 2) {
      // The differences from the values the sums overwrite, stored where the sums read.
      double r0, i0, r1, i1;
      one(0, half, 0, true, r0, i0);
      one(n / 2, half, 0, true, r1, i1);
      InverseLowerButterfliesWide(re, im, n, size, half, wr, wiTable);
      re[half] = r0;
      im[half] = i0;
      re[n / 2 + half] = r1;
      im[n / 2 + half] = i1;
      continue;
    }
    if (pruned && size == n) {
      InverseLowerButterfliesWide(re, im, n, size, n / 4, wr, wiTable);
      double r0, i0;
      one(0, half, n / 4, false, r0, i0);
      re[n / 4] = r0;
      im[n / 4] = i0;
      continue;
    }
    // The table holds the forward exponent; the inverse uses its conjugate.
    if (m_wide && 2 * size <= n && !(pruned && 2 * size >= n / 2)) {
      const double* vr = m_twiddleRe.data() + (size - 1);
      const double* vi = m_twiddleIm.data() + (size - 1);
      InverseTwoStagesWide(re, im, n, size, wr, wiTable, vr, vi);
      size <<= 1;  // two stages done
      continue;
    }
    if (m_wide) {
      InverseButterfliesWide(re, im, n, size, wr, wiTable);
      continue;
    }
    for (int start = 0; start < n; start += size) {
      double* pr = re + start;
      double* pi = im + start;
      double* qr = pr + half;
      double* qi = pi + half;
      // Two butterflies per SSE register (half is even here), the same operations each.
      const __m128d negate = _mm_set1_pd(-0.0);
      for (int k = 0; k < half; k += 2) {
        const __m128d cr = _mm_loadu_pd(wr + k), ci = _mm_xor_pd(_mm_loadu_pd(wiTable + k), negate);
        const __m128d br = _mm_loadu_pd(qr + k), bi = _mm_loadu_pd(qi + k);
        const __m128d tr = _mm_sub_pd(_mm_mul_pd(cr, br), _mm_mul_pd(ci, bi));
        const __m128d ti = _mm_add_pd(_mm_mul_pd(cr, bi), _mm_mul_pd(ci, br));
        const __m128d ar = _mm_loadu_pd(pr + k), ai = _mm_loadu_pd(pi + k);
        _mm_storeu_pd(qr + k, _mm_sub_pd(ar, tr));
        _mm_storeu_pd(qi + k, _mm_sub_pd(ai, ti));
        _mm_storeu_pd(pr + k, _mm_add_pd(ar, tr));
        _mm_storeu_pd(pi + k, _mm_add_pd(ai, ti));
      }
    }
  }
}

void LagAutocorrelator::Compute(const float* x, double* r, int lags) noexcept {
  const int n = m_n;
  lags = std::clamp(lags, 1, n);
  double* zr = m_re.data();
  double* zi = m_im.data();
  const int* rev = m_reversed.data();
  // The frame zero-padded to 2n real values, packed as n complex values (even, odd).
  for (int k = 0; k < n / 2; ++k) {
    zr[k] = double(x[2 * k]);
    zi[k] = double(x[2 * k + 1]);
  }
  ForwardHalfZero(zr, zi);  // Z[k] now sits at rev[k]

  // Power spectrum P[k] = |X[k]|^2 of the 2n-point transform, k = 0..n, from Z[k] and
  // conj Z[n - k] (Z periodic in n); then the input of the inverse transform at k from P[k] and
  // P[n - k]: even lags from P[k] + P[k + n], odd lags from (P[k] - P[k + n]) e^(+i pi k/n),
  // both in one n-point transform (real and imaginary parts), fed in bit-reversed order.
  // k and n - k need the same two values of Z and of P, so they are done together, one per
  // lane, with the same operations as one at a time.
  const double* sp = m_split.data();
  auto power = [&](int k) {
    const int a = rev[k == n ? 0 : k], b = rev[k == 0 ? 0 : n - k];
    const double ar = zr[a], ai = zi[a];
    const double cr = zr[b], ci = -zi[b];  // conj(Z[n-k])
    const double er = 0.5 * (ar + cr), ei = 0.5 * (ai + ci);
    // O = (Z - conj Z') / 2i
    const double m_or = 0.5 * (ai - ci), oi = -0.5 * (ar - cr);
    // W^k = e^(-i pi k / n)
    const double wr = sp[2 * std::size_t(k)], wi = -sp[2 * std::size_t(k) + 1];
    const double xr = er + wr * m_or - wi * oi;
    const double xi = ei + wr * oi + wi * m_or;
    return xr * xr + xi * xi;
  };
  auto feed = [&](int k, double p, double q) {
    const double f = p + q;
    const double g = p - q;
    const double cr = sp[2 * std::size_t(k)], ci = sp[2 * std::size_t(k) + 1];
    // w = F + i G, G complex: w = (F - g ci) + i (g cr)
    zr[rev[k]] = f - g * ci;
    zi[rev[k]] = g * cr;
  };
  {
    const double p0 = power(0), pn = power(n), ph = power(n / 2);
    feed(0, p0, pn);
    feed(n / 2, ph, ph);
  }
  // The other pairs by position: positions 2^j .. 2^(j+1) - 1 of the bit-reversed order hold
  // the frequencies k with the same lowest set bit, and k's partner n - k sits at the mirrored
  // position 3 * 2^j - 1 - p of the same block.
  const double* sr = m_splitAtR.data();
  const double* si = m_splitAtI.data();
  for (int base = 2; base < n; base <<= 1) {
    const int half = base / 2;
    int i = 0;
    if (m_wide)
      for (; i + 4 <= half; i += 4) PowerPairsWide(zr, zi, sr, si, base + i, 2 * base - 1 - i);
    for (; i < half; ++i) PowerPair(zr, zi, sr, si, base + i, 2 * base - 1 - i);
  }
  InverseFromReversed(zr, zi, (lags + 1) / 2);
  const double scale = 1.0 / double(2 * n);
  int m = 0;
  for (; 2 * m + 1 < lags; ++m) {
    r[2 * m] = zr[m] * scale;
    r[2 * m + 1] = zi[m] * scale;
  }
  if (2 * m < lags) r[2 * m] = zr[m] * scale;
}

int ChooseLag(const double* r, int n) noexcept {
  const int half = n / 2;
  const int s = int(double(n) * 0.02);
  int start = s;
  if (r[0] > r[s]) {
    start = half;
    for (int t = s; t + 1 < half; ++t) {
      if (r[t + 1] >= r[t]) {
        start = t + 1;
        break;
      }
    }
  }
  int best = start;
  double top = 0.0;
  for (int tau = start; tau < half; ++tau) {
    if (r[tau] > top) {
      top = r[tau];
      best = tau;
    }
  }
  return r[best] != 0.0 ? best : 0;
}

int EstimateLagDirect(const float* frame, int n) {
  std::vector<double> r(std::size_t(n / 2 + 1), 0.0);
  for (int tau = 0; tau <= n / 2; ++tau) {
    double sum = 0.0;
    for (int i = 0; i + tau < n; ++i) sum += double(frame[i]) * double(frame[i + tau]);
    r[std::size_t(tau)] = sum;
  }
  return ChooseLag(r.data(), n);
}

// ---- HighPassGrain ----

int HighPassGrainScratchSize(int k) noexcept { return k + 2 * (k / 32); }

void HighPassGrain(float* grain, int k, double fc, double q, double designRate, int passes,
                   float* scratch) noexcept {
  if (k <= 0) return;
  fc = std::min(fc, designRate / 2.0 - 10.0);
  fc = std::max(fc, 10.0);
  const double w = kTwoPi * fc / designRate;
  const double cw = std::cos(w);
  const double alpha = std::sin(w) / (2.0 * q);
  const double g = 1.0 / (1.0 + alpha);
  const double b0 = (1.0 + cw) / 2.0 * g, b1 = -(1.0 + cw) * g, b2 = b0;
  const double a1 = -2.0 * cw * g, a2 = (1.0 - alpha) * g;

  const int pad = k / 32;
  const int m = k + 2 * pad;
  float* buf = scratch;
  std::fill(buf, buf + m, 0.0f);
  std::memcpy(buf + pad, grain, sizeof(float) * std::size_t(k));

  auto forward = [&] {
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (int i = 0; i < m; ++i) {
      const double x = buf[i];
      const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
      x2 = x1;
      x1 = x;
      y2 = y1;
      y1 = y;
      buf[i] = float(y);
    }
  };
  auto backward = [&] {
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (int i = m - 1; i >= 0; --i) {
      const double x = buf[i];
      const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
      x2 = x1;
      x1 = x;
      y2 = y1;
      y1 = y;
      buf[i] = float(y);
    }
  };
  if (passes <= 0) {
    forward();
  } else {
    for (int p = 0; p < passes; ++p) {
      forward();
      backward();
    }
  }
  std::memcpy(grain, buf + pad, sizeof(float) * std::size_t(k));
}

// ---- PitchTracker ----

namespace {

// The three running sums of the periodicity test over values 0 .. count - 1 (count a multiple of
// 4, every partner i + lag inside the frame): the terms four at a time, then added one by one
// in order, so that each sum is the one the scalar loop gives.
__attribute__((target("avx2"))) void PeriodicitySumsWide(const float* w, const float* a, const float* c,
                                                         int lag, int count, double& s1, double& s2,
                                                         double& mean) noexcept {
  const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFF));
  double x1 = s1, x2 = s2, x3 = mean;
  for (int i = 0; i < count; i += 4) {
    const __m256d wi = _mm256_cvtps_pd(_mm_loadu_ps(w + i)), ai = _mm256_cvtps_pd(_mm_loadu_ps(a + i));
    const __m256d bi = _mm256_cvtps_pd(_mm_loadu_ps(a + i + lag)), ci = _mm256_cvtps_pd(_mm_loadu_ps(c + i));
    const __m256d t1 = _mm256_and_pd(_mm256_mul_pd(wi, ai), magnitude);
    const __m256d t2 = _mm256_and_pd(_mm256_mul_pd(wi, _mm256_sub_pd(bi, ai)), magnitude);
    const __m256d t3 = _mm256_and_pd(ci, magnitude);
    const __m128d l1 = _mm256_castpd256_pd128(t1), h1 = _mm256_extractf128_pd(t1, 1);
    const __m128d l2 = _mm256_castpd256_pd128(t2), h2 = _mm256_extractf128_pd(t2, 1);
    const __m128d l3 = _mm256_castpd256_pd128(t3), h3 = _mm256_extractf128_pd(t3, 1);
    x1 += _mm_cvtsd_f64(l1);
    x2 += _mm_cvtsd_f64(l2);
    x3 += _mm_cvtsd_f64(l3);
    x1 += _mm_cvtsd_f64(_mm_unpackhi_pd(l1, l1));
    x2 += _mm_cvtsd_f64(_mm_unpackhi_pd(l2, l2));
    x3 += _mm_cvtsd_f64(_mm_unpackhi_pd(l3, l3));
    x1 += _mm_cvtsd_f64(h1);
    x2 += _mm_cvtsd_f64(h2);
    x3 += _mm_cvtsd_f64(h3);
    x1 += _mm_cvtsd_f64(_mm_unpackhi_pd(h1, h1));
    x2 += _mm_cvtsd_f64(_mm_unpackhi_pd(h2, h2));
    x3 += _mm_cvtsd_f64(_mm_unpackhi_pd(h3, h3));
  }
  s1 = x1;
  s2 = x2;
  mean = x3;
}

// The analysis position moved by whole periods to the one nearest `want`, within 0..limit: the
// grains stay pitch-synchronous while each is read a fixed distance behind where it is written.
// Left to drift, that distance wanders over half a frame, and the voice with it.
float NearestMark(float pos, float want, float period, float limit) noexcept {
  float p = pos + period * std::round((want - pos) / period);
  while (p > limit) p -= period;
  while (p < 0.0f) p += period;
  return std::clamp(p, 0.0f, limit);
}

int AnalysisSizeFor(int requested, float rate) {
  const int scaled = int(double(requested) * double(rate) / 44100.0);
  const int e = int(std::log2(double(std::max(scaled, 1))) + 0.5);
  return 1 << std::clamp(e, 3, 20);
}

}  // namespace

PitchTracker::PitchTracker(int analysisSize, int overlap, float sampleRate, float referencePitch)
    : m_rate(std::isfinite(sampleRate) ? std::clamp(sampleRate, 8000.0f, 192000.0f) : 44100.0f),
      m_r(m_rate / 44100.0f),
      m_n(AnalysisSizeFor(analysisSize, m_rate)),
      m_hop(m_n / std::clamp(overlap, 2, 16)),
      m_t(2 * int(NextPowerOfTwo(std::uint32_t(m_n)))),
      // The longest accepted period (800 samples at 44.1 and 48 kHz) scales with the rate
      // multiple, so that low voices are still tracked at the higher rates.
      m_maxPeriod(800 * std::clamp(int(m_rate * (1.0f / 44100.0f)), 1, 9)),
      m_referencePitch(referencePitch),
      m_queue(std::size_t(m_t)),
      m_acc(2 * std::size_t(m_t)),
      m_copy1(std::size_t(m_t)),
      m_copy2(std::size_t(m_t)),
      m_grain(4 * std::size_t(m_t)),
      m_window(std::size_t(m_n)),
      m_delay(std::size_t(m_t), 1.0f),
      m_periodScratch(std::size_t(AutocorrelationPeriodScratchSize(m_n))),
      m_grainScratch(std::size_t(HighPassGrainScratchSize(m_n))),
      m_lagValues(std::size_t(m_n)),
      m_lagAutocorrelator(m_n),
      m_pos(m_n - m_hop) {
  for (int i = 0; i < m_n; ++i)
    m_window[std::size_t(i)] = float(0.5 - 0.5 * std::cos(kTwoPi * double(i) / double(m_n)));
  ReserveTargets(128);
  // The period estimate's real transform of m_n points runs a complex one of m_n/2 per hop.
  PrepareFftTables(m_n / 2);
}

void PitchTracker::ReserveTargets(int count) {
  if (count > 0 && std::size_t(count) > m_targets.size()) m_targets.resize(std::size_t(count), 0.0f);
}

void PitchTracker::SetTargetFrequencies(const float* list, int count) {
  if (!list) {
    m_targetCount = 0;
    return;
  }
  if (count <= 0) return;
  if (std::size_t(count) > m_targets.size()) m_targets.resize(std::size_t(count));
  std::memcpy(m_targets.data(), list, sizeof(float) * std::size_t(count));
  m_targetCount = count;
}

void PitchTracker::ClearBuffers() noexcept {
  std::fill(m_grain.begin(), m_grain.begin() + 2 * m_t, 0.0f);
  std::fill(m_acc.begin(), m_acc.begin() + 2 * m_t, 0.0f);
  std::fill(m_queue.begin(), m_queue.begin() + m_t, 0.0f);
}

void PitchTracker::Process(int n, const float* input, float* output, const float* gainTrack) noexcept {
  if (n <= 0 || !input || !output) return;
  const int base = m_n - m_hop;
  for (int j = 0; j < n; ++j) {
    // The gain follows the velocities with the same delay as the resynthesised voice.
    m_delayedGain = m_delay[std::size_t(m_delayIndex)];
    if (gainTrack) m_heldGain = Finite(gainTrack[j]);
    m_delay[std::size_t(m_delayIndex)] = m_heldGain;
    if (++m_delayIndex >= Latency()) m_delayIndex = 0;

    const float k = (m_delayedGain > m_envelope ? m_attack : m_release) * m_r;
    m_envelope = (k * m_envelope + m_delayedGain) / (1.0f + k);

    const float x = Finite(input[j]);
    m_queue[std::size_t(m_pos)] = x;
    output[j] = m_acc[std::size_t(m_pos - base)] * m_envelope;
    if (++m_pos >= m_n) {
      RunHop();
      m_pos = base;
    }
  }
}

void PitchTracker::NearestTarget(float period) noexcept {
  if (m_targetCount <= 0) return;
  const float x = m_rate / period;
  float winner = 0.0f;
  float best = 99999.0f;
  bool any = false;
  for (int t = 0; t < m_targetCount; ++t) {
    const float d = m_targets[std::size_t(t)];
    if (!(d > 0.0f) || !std::isfinite(d)) continue;
    any = true;
    if (m_octaveEquivalence) {
      static constexpr float kOctaves[9] = {0.0625f, 0.125f, 0.25f, 0.5f, 1.0f, 2.0f, 4.0f, 8.0f, 16.0f};
      for (const float octave : kOctaves) {
        const float c = d * octave;
        const float dist = std::fabs(c - x);
        if (dist < best) {
          best = dist;
          winner = c;
        }
      }
    } else {
      const float dist = std::fabs(d - x);
      if (dist < best) {
        best = dist;
        winner = d;
      }
    }
  }
  m_targetPeriod = any && winner > 0.0f ? m_rate / winner : period;
}

void PitchTracker::RunHop() noexcept {
  const int n = m_n;
  const int h = m_hop;
  std::memcpy(m_copy1.data(), m_queue.data(), sizeof(float) * std::size_t(n));
  std::memcpy(m_copy2.data(), m_queue.data(), sizeof(float) * std::size_t(n));
  std::memmove(m_acc.data(), m_acc.data() + h, sizeof(float) * std::size_t(n));

  // Hann window on copy 2, then the lag of its autocorrelation.
  for (int i = 0; i < n; ++i) m_copy2[std::size_t(i)] *= m_window[std::size_t(i)];
  // The lag rule reads lags 0..n/2.
  m_lagAutocorrelator.Compute(m_copy2.data(), m_lagValues.data(), n / 2 + 1);
  const int lag = ChooseLag(m_lagValues.data(), n);
  m_lag = lag;

  // Periodicity: how much the windowed frame differs from itself one lag later. The mean
  // magnitude of copy 1 for its centre clipping is summed in the same loop: three separate
  // running sums, each in its own order, that the processor advances side by side.
  double s1 = 0.0, s2 = 0.0, mean = 0.0;
  {
    const float* w = m_window.data();
    const float* a = m_copy2.data();
    const float* c = m_copy1.data();
    const int shifted = std::clamp(n - lag, 0, n);  // samples whose partner lies inside the frame
    int i = 0;
    if (m_lagAutocorrelator.Wide()) {
      i = shifted & ~3;
      PeriodicitySumsWide(w, a, c, lag, i, s1, s2, mean);
    }
    for (; i < shifted; ++i) {
      const double wi = w[i], ai = a[i];
      s1 += std::fabs(wi * ai);
      s2 += std::fabs(wi * (double(a[i + lag]) - ai));
      mean += std::fabs(double(c[i]));
    }
    for (int i = shifted; i < n; ++i) {
      const double wi = w[i], ai = a[i];
      s1 += std::fabs(wi * ai);
      s2 += std::fabs(wi * (0.0 - ai));
      mean += std::fabs(double(c[i]));
    }
  }
  if (s1 == 0.0) s1 = s2 = 1.0;
  const bool voiced = s2 / s1 < 1.0;
  m_voiced = voiced;

  // Centre clipping of copy 1, which only the period estimate of a voiced frame reads.
  if (voiced) {
    mean /= double(n);
    const double clip = 0.5 * mean;
    float* c = m_copy1.data();
    // Four at a time (n is a multiple of 4): the magnitudes compared in double precision as
    // one at a time.
    const __m128d limit = _mm_set1_pd(clip);
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
    for (int i = 0; i < n; i += 4) {
      const __m128 x = _mm_loadu_ps(c + i);
      const __m128d lo = _mm_and_pd(_mm_cvtps_pd(x), magnitude);
      const __m128d hi = _mm_and_pd(_mm_cvtps_pd(_mm_movehl_ps(x, x)), magnitude);
      const __m128 below = _mm_shuffle_ps(_mm_castpd_ps(_mm_cmplt_pd(lo, limit)),
                                          _mm_castpd_ps(_mm_cmplt_pd(hi, limit)), _MM_SHUFFLE(2, 0, 2, 0));
      _mm_storeu_ps(c + i, _mm_andnot_ps(below, x));
    }
  }

  // The period estimate only counts for a voiced frame.
  const float p = voiced ? AutocorrelationPeriod(n, m_copy1.data(), nullptr, m_periodScratch.data()) : 0.0f;
  if (!voiced) {
    m_period = m_lastValidPeriod = 100.0f;
  } else if (p >= 2.0f && p <= float(m_maxPeriod)) {
    m_period = m_lastValidPeriod = p;
  } else {
    m_period = m_lastValidPeriod;
  }

  int k = n / 2;
  if (voiced) k = std::clamp(int(4.0f * m_period), n / 16, n / 2);
  m_grainLength = k;

  float s;
  if (!voiced) {
    s = m_period;
  } else {
    NearestTarget(m_period);
    s = float(double(m_targetPeriod) / m_pitchFactor);
  }
  // A synthesis period below one sample would place grains without end; one far beyond the
  // frame would never place one again.
  if (!(s >= 1.0f)) s = 1.0f;
  if (s > float(4 * n)) s = float(4 * n);
  m_synthesisPeriod = s;

  const double fc = std::clamp(double(m_rate) / double(s), 50.0, voiced ? 1000.0 : 2000.0);
  float* grain = m_grain.data();
  float* acc = m_acc.data();
  const float invK = 1.0f / float(k);
  const float behind = float(n - Latency());
  while (m_outputPos < float(h)) {
    m_analysisPos = NearestMark(m_analysisPos, m_outputPos + behind, m_period, float(n - k));
    const int o = int(m_analysisPos);
    std::memcpy(grain, m_queue.data() + o, sizeof(float) * std::size_t(k));
    HighPassGrain(grain, k, fc, 1.0, 44100.0, 1, m_grainScratch.data());
    for (int i = 0; i < k; ++i) {
      const float rr = float(2 * i - k) * invK;
      const float r2 = rr * rr;
      const float r4 = r2 * r2;
      const float w = 1.0f - r4 * r4;
      const int idx = int(float(i) + m_outputPos);
      acc[idx] = w * grain[i] + (1.0f - w) * acc[idx];
    }
    m_outputPos += s;
    m_analysisPos += m_period;
  }
  m_outputPos -= float(h);
  m_analysisPos -= float(h);

  std::memmove(m_queue.data(), m_queue.data() + h, sizeof(float) * std::size_t(n - h));
}

}  // namespace Qor::Synth

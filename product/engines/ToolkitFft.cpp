#include "product/engines/ToolkitFft.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

#include <immintrin.h>

#include "product/dsp/CpuFeatures.h"
#include "product/engines/ComplexButterflies.h"

namespace Qor::Engines {
namespace {

constexpr std::array<std::uint8_t, 256> MakeByteReversal() {
  std::array<std::uint8_t, 256> table{};
  for (int i = 0; i < 256; ++i) {
    int r = 0;
    for (int b = 0; b < 8; ++b) r |= ((i >> b) & 1) << (7 - b);
    table[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(r);
  }
  return table;
}

constexpr std::array<std::uint8_t, 256> kByteReversal = MakeByteReversal();

inline std::uint32_t ReverseBits(std::uint32_t i, int m) noexcept {
  const std::uint32_t r = (std::uint32_t{kByteReversal[i & 0xFFu]} << 24) |
                          (std::uint32_t{kByteReversal[(i >> 8) & 0xFFu]} << 16) |
                          (std::uint32_t{kByteReversal[(i >> 16) & 0xFFu]} << 8) |
                          std::uint32_t{kByteReversal[(i >> 24) & 0xFFu]};
  return r >> (32 - m);
}

inline bool IsPowerOfTwo(int n) noexcept { return n > 0 && (n & (n - 1)) == 0; }

inline int Log2(int n) noexcept {
  int m = 0;
  while ((1 << m) < n) ++m;
  return m;
}

// cos and sin of 2*pi*index/tableSize for index in [0, tableSize/2], from the quarter table.
inline void Twiddle(const float* cosTable, int tableSize, int index, float& c, float& s) noexcept {
  const int quarter = tableSize / 4;
  if (index <= quarter) {
    c = cosTable[index];
    s = cosTable[quarter - index];
  } else {
    c = -cosTable[2 * quarter - index];
    s = cosTable[index - quarter];
  }
}

constexpr int kReversalBits = 11;

// Bit reversal of 0..2047 within 11 bits; shorter transforms shift it down.
constexpr std::array<std::uint16_t, 1 << kReversalBits> MakeReversal() {
  std::array<std::uint16_t, 1 << kReversalBits> table{};
  for (int i = 0; i < (1 << kReversalBits); ++i) {
    int r = 0;
    for (int b = 0; b < kReversalBits; ++b) r |= ((i >> b) & 1) << (kReversalBits - 1 - b);
    table[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(r);
  }
  return table;
}

constexpr std::array<std::uint16_t, 1 << kReversalBits> kReversal = MakeReversal();

// The pairs (i, j), i < j, that the bit reversal of 2^m elements exchanges, for m = 0..11, one
// list after another; start[m] is where the list of m begins.
struct SwapTables {
  std::array<std::uint16_t, 2 * 2048> pairs{};
  std::array<int, kReversalBits + 2> start{};
};

constexpr SwapTables MakeSwaps() {
  SwapTables t{};
  int count = 0;
  for (int m = 0; m <= kReversalBits; ++m) {
    t.start[static_cast<std::size_t>(m)] = count;
    for (int i = 0; i < (1 << m); ++i) {
      const int j = kReversal[static_cast<std::size_t>(i)] >> (kReversalBits - m);
      if (j > i) {
        t.pairs[static_cast<std::size_t>(2 * count)] = static_cast<std::uint16_t>(i);
        t.pairs[static_cast<std::size_t>(2 * count + 1)] = static_cast<std::uint16_t>(j);
        ++count;
      }
    }
  }
  t.start[kReversalBits + 1] = count;
  return t;
}

constexpr SwapTables kSwaps = MakeSwaps();

constexpr int kStageTwiddles = 1024;

// The twiddles of one stage, each duplicated for the real and imaginary slot: the values
// Twiddle gives for indices k*step, k = 0..half-1, the sine times fsign.
void StageTwiddles(const float* cosTable, int tableSize, int half, int step, float fsign, float* wre,
                   float* wim) noexcept {
  const int quarter = tableSize / 4;
  int k = 0;
  for (; k < half && k * step <= quarter; ++k) {
    const int index = k * step;
    wre[2 * k] = wre[2 * k + 1] = cosTable[index];
    wim[2 * k] = wim[2 * k + 1] = cosTable[quarter - index] * fsign;
  }
  for (; k < half; ++k) {
    const int index = k * step;
    wre[2 * k] = wre[2 * k + 1] = -cosTable[2 * quarter - index];
    wim[2 * k] = wim[2 * k + 1] = cosTable[index - quarter] * fsign;
  }
}

// One whole stage (groups of 2*half values, half a multiple of 4), four butterflies per
// register where the processor has AVX2 (chosen at load).
__attribute__((target("avx2"))) void StageWide(float* data, int n, int half, int count, const float* wre,
                                               const float* wim) noexcept {
  for (int start = 0; start < n; start += 2 * half)
    ComplexButterfliesAvx2(data + 2 * start, data + 2 * (start + half), wre, wim, count);
}

const bool gWideButterflies = Avx2Kernels();

// The real transform's split step for bins k..k+3 and their mirrors half-k..half-k-3, four
// bins per AVX register in double precision, with the operations of the one-bin loop in
// ToolkitRealFft on each; w holds the four twiddles (real, then imaginary parts).
struct SplitLanes {
  __m256d ar, ai, br, bi;
};

__attribute__((target("avx2"))) inline SplitLanes LoadSplit(const float* data, int half, int k) noexcept {
  const __m128 xLo = _mm_loadu_ps(data + 2 * k);
  const __m128 xHi = _mm_loadu_ps(data + 2 * k + 4);
  const float* m = data + 2 * (half - k - 3);
  const __m128 yLo = _mm_loadu_ps(m);      // bins half-k-3, half-k-2
  const __m128 yHi = _mm_loadu_ps(m + 4);  // bins half-k-1, half-k
  const __m256d sign = _mm256_set1_pd(-0.0);
  SplitLanes l;
  l.ar = _mm256_cvtps_pd(_mm_shuffle_ps(xLo, xHi, _MM_SHUFFLE(2, 0, 2, 0)));
  l.ai = _mm256_cvtps_pd(_mm_shuffle_ps(xLo, xHi, _MM_SHUFFLE(3, 1, 3, 1)));
  l.br = _mm256_cvtps_pd(_mm_shuffle_ps(yHi, yLo, _MM_SHUFFLE(0, 2, 0, 2)));
  l.bi = _mm256_xor_pd(_mm256_cvtps_pd(_mm_shuffle_ps(yHi, yLo, _MM_SHUFFLE(1, 3, 1, 3))), sign);  // conj
  return l;
}

__attribute__((target("avx2"))) inline void StoreSplit(float* data, int half, int k, __m256d kr, __m256d ki,
                                                       __m256d mr, __m256d mi) noexcept {
  const __m128 fkr = _mm256_cvtpd_ps(kr), fki = _mm256_cvtpd_ps(ki);
  _mm_storeu_ps(data + 2 * k, _mm_unpacklo_ps(fkr, fki));
  _mm_storeu_ps(data + 2 * k + 4, _mm_unpackhi_ps(fkr, fki));
  const __m128 fmr = _mm256_cvtpd_ps(mr), fmi = _mm256_cvtpd_ps(mi);
  const __m128 lanes01 = _mm_unpacklo_ps(fmr, fmi);  // mirror of k, of k+1
  const __m128 lanes23 = _mm_unpackhi_ps(fmr, fmi);
  float* m = data + 2 * (half - k - 3);
  _mm_storeu_ps(m, _mm_shuffle_ps(lanes23, lanes23, _MM_SHUFFLE(1, 0, 3, 2)));
  _mm_storeu_ps(m + 4, _mm_shuffle_ps(lanes01, lanes01, _MM_SHUFFLE(1, 0, 3, 2)));
}

// The four twiddles of bins k..k+3 straight into registers (built in memory and loaded as one,
// they would wait on the stores): real parts, and the sines times sign.
__attribute__((target("avx2"))) inline void SplitTwiddles(const float* cosTable, int tableSize, int k,
                                                          int stride, double sign, __m256d& wr,
                                                          __m256d& wi) noexcept {
  float c0, c1, c2, c3, s0, s1, s2, s3;
  Twiddle(cosTable, tableSize, k * stride, c0, s0);
  Twiddle(cosTable, tableSize, (k + 1) * stride, c1, s1);
  Twiddle(cosTable, tableSize, (k + 2) * stride, c2, s2);
  Twiddle(cosTable, tableSize, (k + 3) * stride, c3, s3);
  wr = _mm256_cvtps_pd(_mm_set_ps(c3, c2, c1, c0));
  wi = _mm256_mul_pd(_mm256_set1_pd(sign), _mm256_cvtps_pd(_mm_set_ps(s3, s2, s1, s0)));
}

__attribute__((target("avx2"))) void SplitForwardFour(float* data, int half, int k, const float* cosTable,
                                                      int tableSize, int stride, double sign) noexcept {
  const SplitLanes l = LoadSplit(data, half, k);
  const __m256d h = _mm256_set1_pd(0.5), mh = _mm256_set1_pd(-0.5);
  const __m256d er = _mm256_mul_pd(h, _mm256_add_pd(l.ar, l.br));
  const __m256d ei = _mm256_mul_pd(h, _mm256_add_pd(l.ai, l.bi));
  const __m256d o_r = _mm256_mul_pd(h, _mm256_sub_pd(l.ai, l.bi));
  const __m256d oi = _mm256_mul_pd(mh, _mm256_sub_pd(l.ar, l.br));
  __m256d wr, wi;
  SplitTwiddles(cosTable, tableSize, k, stride, sign, wr, wi);
  const __m256d tr = _mm256_sub_pd(_mm256_mul_pd(wr, o_r), _mm256_mul_pd(wi, oi));
  const __m256d ti = _mm256_add_pd(_mm256_mul_pd(wr, oi), _mm256_mul_pd(wi, o_r));
  StoreSplit(data, half, k, _mm256_add_pd(er, tr), _mm256_add_pd(ei, ti), _mm256_sub_pd(er, tr),
             _mm256_xor_pd(_mm256_sub_pd(ei, ti), _mm256_set1_pd(-0.0)));
}

__attribute__((target("avx2"))) void SplitInverseFour(float* data, int half, int k, const float* cosTable,
                                                      int tableSize, int stride, double sign) noexcept {
  const SplitLanes l = LoadSplit(data, half, k);
  const __m256d h = _mm256_set1_pd(0.5);
  const __m256d er = _mm256_mul_pd(h, _mm256_add_pd(l.ar, l.br));
  const __m256d ei = _mm256_mul_pd(h, _mm256_add_pd(l.ai, l.bi));
  const __m256d dr = _mm256_mul_pd(h, _mm256_sub_pd(l.ar, l.br));
  const __m256d di = _mm256_mul_pd(h, _mm256_sub_pd(l.ai, l.bi));
  __m256d wr, wi;
  SplitTwiddles(cosTable, tableSize, k, stride, sign, wr, wi);
  const __m256d o_r = _mm256_add_pd(_mm256_mul_pd(dr, wr), _mm256_mul_pd(di, wi));
  const __m256d oi = _mm256_sub_pd(_mm256_mul_pd(di, wr), _mm256_mul_pd(dr, wi));
  StoreSplit(data, half, k, _mm256_sub_pd(er, oi), _mm256_add_pd(ei, o_r), _mm256_add_pd(er, oi),
             _mm256_add_pd(_mm256_xor_pd(ei, _mm256_set1_pd(-0.0)), o_r));
}

// The inverse real transform's first step: undo the split with the forward twiddles (the
// opposite complex transform follows).
void InverseSplit(float* data, int half, int stride, double s, const float* cosTable,
                  int tableSize) noexcept {
  const double x0 = data[0];
  const double xm = data[1];
  data[0] = static_cast<float>(0.5 * (x0 + xm));
  data[1] = static_cast<float>(0.5 * (x0 - xm));
  int k = 1;
  if (gWideButterflies) {
    for (; 2 * k + 6 < half; k += 4) SplitInverseFour(data, half, k, cosTable, tableSize, stride, -s);
  }
  for (; k <= half / 2; ++k) {
    const int mk = half - k;
    const double ar = data[2 * k], ai = data[2 * k + 1];
    const double br = data[2 * mk], bi = -static_cast<double>(data[2 * mk + 1]);  // conj X[M-k]
    const double er = 0.5 * (ar + br), ei = 0.5 * (ai + bi);
    const double dr = 0.5 * (ar - br), di = 0.5 * (ai - bi);
    float c;
    float sn;
    Twiddle(cosTable, tableSize, k * stride, c, sn);
    // Forward twiddle W = exp(+2*pi*i*k/n) (sign opposite to this direction); O = D * conj(W).
    const double wr = c, wi = -s * sn;
    const double or_ = dr * wr + di * wi, oi = di * wr - dr * wi;
    // Z[k] = E + i*O, Z[M-k] = conj(E) + i*conj(O).
    data[2 * k] = static_cast<float>(er - oi);
    data[2 * k + 1] = static_cast<float>(ei + or_);
    data[2 * mk] = static_cast<float>(er + oi);
    data[2 * mk + 1] = static_cast<float>(-ei + or_);
  }
}

}  // namespace

int FftInitTable(FftExponent& exponent, int n, float* cosTable) noexcept {
  if (n < 1) {
    exponent.m = 0;
    return 1;
  }
  const float ln = std::log(static_cast<float>(n));
  const int m = static_cast<int>(static_cast<double>(ln) * 1.4426950408889634 + 0.5);
  exponent.m = m;
  if (m < kFftMinExponent || m > kFftMaxExponent) return 1;
  if (n != static_cast<int>(std::pow(2.0f, static_cast<float>(m)) + 0.5f)) return 1;
  for (int i = 0; i <= n / 4; ++i) cosTable[i] = static_cast<float>(std::cos(i * 6.283185307179586 / n));
  return 0;
}

namespace {

// The transform, computing exactly the first `needed` outputs (all when needed >= n). A stage
// whose butterflies are at least `needed` apart only has to produce the first `needed` values
// of each group, from the first `needed` values of each half group: its butterflies past
// those (rounded up to four) are skipped. The other outputs are left undefined.
void Transform(float* data, int m, int sign, const float* cosTable, int tableSize, int needed) noexcept {
  if (m < 0 || m > 30 || !IsPowerOfTwo(tableSize) || tableSize < 4) return;
  const int n = 1 << m;
  if (n > tableSize && n > 1) return;
  if (n < 2) return;

  if (m <= kReversalBits) {
    const std::uint16_t* pair = kSwaps.pairs.data() + 2 * kSwaps.start[static_cast<std::size_t>(m)];
    const std::uint16_t* end = kSwaps.pairs.data() + 2 * kSwaps.start[static_cast<std::size_t>(m) + 1];
    for (; pair != end; pair += 2) {
      // One complex value (two floats) moved as one 8-byte word.
      double a;
      double b;
      std::memcpy(&a, data + 2 * pair[0], sizeof a);
      std::memcpy(&b, data + 2 * pair[1], sizeof b);
      std::memcpy(data + 2 * pair[0], &b, sizeof b);
      std::memcpy(data + 2 * pair[1], &a, sizeof a);
    }
  } else {
    for (int i = 0; i < n; ++i) {
      const int j = static_cast<int>(ReverseBits(static_cast<std::uint32_t>(i), m));
      if (j > i) {
        std::swap(data[2 * i], data[2 * j]);
        std::swap(data[2 * i + 1], data[2 * j + 1]);
      }
    }
  }

  const float fsign = sign < 0 ? -1.0f : 1.0f;
  // Every butterfly is t = w * b, then a + t and a - t, with t's real part wr*br + -(wi*bi)
  // (a - b computed as a + (-b), which is exact) and its imaginary part wr*bi + wi*br, whatever
  // the width of the register it runs in: all paths give the same values.
  const __m128 negateReal = _mm_castsi128_ps(_mm_set_epi32(0, INT32_MIN, 0, INT32_MIN));
  alignas(32) float wre[kStageTwiddles];  // stages below the largest: at most half its size
  alignas(32) float wim[kStageTwiddles];
  // The largest stage's twiddles hold every smaller stage's at a stride (the same table
  // indices): built once, the others are copied from them.
  const int top = std::min(n / 2, kStageTwiddles);
  alignas(32) float topRe[2 * kStageTwiddles];
  alignas(32) float topIm[2 * kStageTwiddles];
  StageTwiddles(cosTable, tableSize, top, tableSize / (2 * top), fsign, topRe, topIm);
  for (int span = 2; span <= n; span *= 2) {
    const int half = span / 2;
    // Angle 2*pi*k/span is table index k*step.
    const int step = tableSize / span;
    const int count = needed < n && half >= needed ? std::min(half, (needed + 3) & ~3) : half;
    if (half > kStageTwiddles) {
      for (int k = 0; k < count; ++k) {
        float wr;
        float wi;
        Twiddle(cosTable, tableSize, k * step, wr, wi);
        wi *= fsign;
        for (int a = k; a < n; a += span) {
          const int b = a + half;
          const float br = data[2 * b];
          const float bi = data[2 * b + 1];
          const float tr = wr * br - wi * bi;
          const float ti = wr * bi + wi * br;
          const float ar = data[2 * a];
          const float ai = data[2 * a + 1];
          data[2 * b] = ar - tr;
          data[2 * b + 1] = ai - ti;
          data[2 * a] = ar + tr;
          data[2 * a + 1] = ai + ti;
        }
      }
      continue;
    }
    const float* stageRe = topRe;
    const float* stageIm = topIm;
    if (half < top) {
      const int stride = 2 * (top / half);
      for (int k = 0; k < half; ++k) {
        wre[2 * k] = wre[2 * k + 1] = topRe[k * stride];
        wim[2 * k] = wim[2 * k + 1] = topIm[k * stride];
      }
      stageRe = wre;
      stageIm = wim;
    }
    if (half == 1) {
      // Groups of two elements: lo and hi of two groups gathered into one register each.
      const __m128 wr = _mm_set1_ps(stageRe[0]);
      const __m128 wi = _mm_set1_ps(stageIm[0]);
      int start = 0;
      for (; start + 8 <= n; start += 8) {  // four groups
        float* p = data + 2 * start;
        const __m128 x0 = _mm_loadu_ps(p);      // lo0, hi0
        const __m128 x1 = _mm_loadu_ps(p + 4);  // lo1, hi1
        const __m128 x2 = _mm_loadu_ps(p + 8);
        const __m128 x3 = _mm_loadu_ps(p + 12);
        const __m128 a01 = _mm_shuffle_ps(x0, x1, _MM_SHUFFLE(1, 0, 1, 0));
        const __m128 b01 = _mm_shuffle_ps(x0, x1, _MM_SHUFFLE(3, 2, 3, 2));
        const __m128 a23 = _mm_shuffle_ps(x2, x3, _MM_SHUFFLE(1, 0, 1, 0));
        const __m128 b23 = _mm_shuffle_ps(x2, x3, _MM_SHUFFLE(3, 2, 3, 2));
        const __m128 t01 = _mm_add_ps(
            _mm_mul_ps(wr, b01),
            _mm_xor_ps(_mm_mul_ps(wi, _mm_shuffle_ps(b01, b01, _MM_SHUFFLE(2, 3, 0, 1))), negateReal));
        const __m128 t23 = _mm_add_ps(
            _mm_mul_ps(wr, b23),
            _mm_xor_ps(_mm_mul_ps(wi, _mm_shuffle_ps(b23, b23, _MM_SHUFFLE(2, 3, 0, 1))), negateReal));
        const __m128 lo01 = _mm_add_ps(a01, t01), hi01 = _mm_sub_ps(a01, t01);
        const __m128 lo23 = _mm_add_ps(a23, t23), hi23 = _mm_sub_ps(a23, t23);
        _mm_storeu_ps(p, _mm_shuffle_ps(lo01, hi01, _MM_SHUFFLE(1, 0, 1, 0)));
        _mm_storeu_ps(p + 4, _mm_shuffle_ps(lo01, hi01, _MM_SHUFFLE(3, 2, 3, 2)));
        _mm_storeu_ps(p + 8, _mm_shuffle_ps(lo23, hi23, _MM_SHUFFLE(1, 0, 1, 0)));
        _mm_storeu_ps(p + 12, _mm_shuffle_ps(lo23, hi23, _MM_SHUFFLE(3, 2, 3, 2)));
      }
      for (; start < n; start += 2) {
        float* p = data + 2 * start;
        const float wr1 = stageRe[0], wi1 = stageIm[0];
        const float br = p[2], bi = p[3];
        const float tr = wr1 * br - wi1 * bi;
        const float ti = wr1 * bi + wi1 * br;
        const float ar = p[0], ai = p[1];
        p[2] = ar - tr;
        p[3] = ai - ti;
        p[0] = ar + tr;
        p[1] = ai + ti;
      }
      continue;
    }
    if (half >= 4 && gWideButterflies) {
      StageWide(data, n, half, count, stageRe, stageIm);
      continue;
    }
    for (int start = 0; start < n; start += span) {
      float* __restrict lo = data + 2 * start;
      float* __restrict hi = data + 2 * (start + half);
      for (int k = 0; k < 2 * count; k += 4) {
        const __m128 wr = _mm_load_ps(stageRe + k);
        const __m128 wi = _mm_load_ps(stageIm + k);
        const __m128 b = _mm_loadu_ps(hi + k);
        const __m128 swapped = _mm_shuffle_ps(b, b, _MM_SHUFFLE(2, 3, 0, 1));  // bi, br
        // {wr*br + -(wi*bi), wr*bi + wi*br}
        const __m128 t = _mm_add_ps(_mm_mul_ps(wr, b), _mm_xor_ps(_mm_mul_ps(wi, swapped), negateReal));
        const __m128 a = _mm_loadu_ps(lo + k);
        _mm_storeu_ps(hi + k, _mm_sub_ps(a, t));
        _mm_storeu_ps(lo + k, _mm_add_ps(a, t));
      }
    }
  }
}

}  // namespace

void FftTransform(float* data, int m, int sign, const float* cosTable, int tableSize) noexcept {
  Transform(data, m, sign, cosTable, tableSize, 1 << 30);
}

void FftForward(float* data, int m, const float* cosTable) noexcept {
  if (m < 0 || m > 30) return;
  FftTransform(data, m, -1, cosTable, 1 << m);
}

void FftInverse(float* data, int m, const float* cosTable) noexcept {
  if (m < 0 || m > 30) return;
  const int n = 1 << m;
  FftTransform(data, m, +1, cosTable, n);
  const float scale = static_cast<float>(1.0 / n);
  for (int i = 0; i < 2 * n; ++i) data[i] *= scale;
}

void ToolkitComplexFft(float* data, int n, int direction, const float* cosTable, int tableSize) noexcept {
  if (!IsPowerOfTwo(n)) return;
  FftTransform(data, Log2(n), direction < 0 ? -1 : 1, cosTable, tableSize);
}

void ToolkitRealFft(float* data, int n, int direction, const float* cosTable, int tableSize) noexcept {
  if (!IsPowerOfTwo(n) || n < 4 || n > tableSize) return;
  const int half = n / 2;
  const int stride = tableSize / n;  // angle 2*pi*k/n is table index k*stride
  const double s = direction < 0 ? -1.0 : 1.0;

  if (direction >= 0) {
    ToolkitComplexFft(data, half, +1, cosTable, tableSize);
    const double z0r = data[0];
    const double z0i = data[1];
    data[0] = static_cast<float>(z0r + z0i);
    data[1] = static_cast<float>(z0r - z0i);
    int k = 1;
    if (gWideButterflies) {
      for (; 2 * k + 6 < half; k += 4) {  // the four bins and their four mirrors all distinct
        SplitForwardFour(data, half, k, cosTable, tableSize, stride, s);
      }
    }
    for (; k <= half / 2; ++k) {
      const int mk = half - k;
      const double ar = data[2 * k], ai = data[2 * k + 1];
      const double br = data[2 * mk], bi = -static_cast<double>(data[2 * mk + 1]);  // conj Z[M-k]
      const double er = 0.5 * (ar + br), ei = 0.5 * (ai + bi);
      const double or_ = 0.5 * (ai - bi), oi = -0.5 * (ar - br);  // (a - b) / 2i
      float c;
      float sn;
      Twiddle(cosTable, tableSize, k * stride, c, sn);
      const double wr = c, wi = s * sn;
      const double tr = wr * or_ - wi * oi, ti = wr * oi + wi * or_;
      data[2 * k] = static_cast<float>(er + tr);
      data[2 * k + 1] = static_cast<float>(ei + ti);
      data[2 * mk] = static_cast<float>(er - tr);
      data[2 * mk + 1] = static_cast<float>(-(ei - ti));
    }
    return;
  }

  InverseSplit(data, half, stride, s, cosTable, tableSize);
  ToolkitComplexFft(data, half, -1, cosTable, tableSize);
}

void ToolkitRealFftInverseHead(float* data, int n, int samples, const float* cosTable,
                               int tableSize) noexcept {
  if (!IsPowerOfTwo(n) || n < 4 || n > tableSize) return;
  const int half = n / 2;
  InverseSplit(data, half, tableSize / n, -1.0, cosTable, tableSize);
  Transform(data, Log2(half), -1, cosTable, tableSize, (std::max(samples, 0) + 1) / 2);
}

void BandVocoderFft(float* data, int n, int sign, const float* cosTable, int tableSize) noexcept {
  if (!IsPowerOfTwo(n)) return;
  FftTransform(data, Log2(n), sign < 0 ? -1 : 1, cosTable, tableSize);
}

}  // namespace Qor::Engines

#include "product/engines/common/ToolkitFft.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

#include "product/dsp/simd/Simd.h"
#include "product/engines/common/MathConstants.h"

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

// The largest stage's twiddles; every smaller stage's are the same table indices at a stride.
void TopTwiddles(const float* cosTable, int tableSize, int n, float fsign, float* re, float* im) noexcept {
  const int top = std::min(n / 2, kStageTwiddles);
  StageTwiddles(cosTable, tableSize, top, tableSize / (2 * top), fsign, re, im);
}

void StrideTwiddles(const float* topRe, const float* topIm, int top, int half, float* re,
                    float* im) noexcept {
  const int stride = 2 * (top / half);
  for (int k = 0; k < half; ++k) {
    re[2 * k] = re[2 * k + 1] = topRe[k * stride];
    im[2 * k] = im[2 * k + 1] = topIm[k * stride];
  }
}

// Every stage's twiddles of the transforms up to 2^kReversalBits points over a table of their
// own size, made when such a table is made (off the audio thread): building them took a fifth
// of each transform. A plan keeps the table it was made from; a transform over a table with
// other values builds its own twiddles as before. Static, so there is nothing to free.
constexpr int kPlanMaxExponent = 11;
// Stage `half` (1, 2, 4 .. top) starts at StageOffset(half) floats, padded to whole vectors.
constexpr int StageOffset(int half) noexcept {
  int offset = 0;
  for (int h = 1; h < half; h *= 2) offset += std::max(2 * h, 8);
  return offset;
}
constexpr int kPlanStageFloats = StageOffset(2 << (kPlanMaxExponent - 1));
// The offsets by the stage's exponent, so that a transform does not add them up at each stage.
constexpr std::array<int, kPlanMaxExponent + 1> MakeStageOffsets() {
  std::array<int, kPlanMaxExponent + 1> offsets{};
  for (int k = 0; k <= kPlanMaxExponent; ++k) offsets[static_cast<std::size_t>(k)] = StageOffset(1 << k);
  return offsets;
}
constexpr std::array<int, kPlanMaxExponent + 1> kStageOffsets = MakeStageOffsets();
inline int PlanOffset(int half) noexcept {
  return kStageOffsets[static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(half)))];
}

struct StagePlan {
  std::atomic<int> state{0};  // 0 none, 1 being made, 2 ready
  // Its table is the next plan's read at a stride of two (both ready): a transform over a
  // larger table then compares that table whole, not value by value at a stride.
  std::atomic<bool> halvesNext{false};
  alignas(32) float cosTable[FftTableSize(1 << kPlanMaxExponent)];
  alignas(32) float re[2][kPlanStageFloats];  // [sign > 0]
  alignas(32) float im[2][kPlanStageFloats];
};

StagePlan g_plans[kPlanMaxExponent + 1];

// From a table read at `stride` (a larger table holds a smaller transform's values at a stride,
// the same bits: both angles are i * 2 pi over a power of two).
void MakePlan(int m, const float* cosTable, int stride) noexcept {
  if (m < 1 || m > kPlanMaxExponent) return;
  StagePlan& plan = g_plans[m];
  int expected = 0;
  if (!plan.state.compare_exchange_strong(expected, 1, std::memory_order_acq_rel)) return;
  const int n = 1 << m;
  for (int i = 0; i < FftTableSize(n); ++i) plan.cosTable[i] = cosTable[i * stride];
  const int top = std::min(n / 2, kStageTwiddles);
  for (int positive = 0; positive < 2; ++positive) {
    alignas(32) float topRe[2 * kStageTwiddles];
    alignas(32) float topIm[2 * kStageTwiddles];
    TopTwiddles(plan.cosTable, n, n, positive ? 1.0f : -1.0f, topRe, topIm);
    for (int half = 1; half <= top; half *= 2) {
      float* re = plan.re[positive] + StageOffset(half);
      float* im = plan.im[positive] + StageOffset(half);
      if (half == top) {
        std::copy_n(topRe, 2 * top, re);
        std::copy_n(topIm, 2 * top, im);
      } else {
        StrideTwiddles(topRe, topIm, top, half, re, im);
      }
    }
  }
  plan.state.store(2, std::memory_order_release);
}

bool Ready(const StagePlan& plan) noexcept { return plan.state.load(std::memory_order_acquire) == 2; }

void LinkPlans(int m) noexcept {
  if (m < 1 || m >= kPlanMaxExponent) return;
  StagePlan& plan = g_plans[m];
  const StagePlan& next = g_plans[m + 1];
  if (!Ready(plan) || !Ready(next)) return;
  for (int i = 0; i < FftTableSize(1 << m); ++i) {
    if (std::bit_cast<std::uint32_t>(plan.cosTable[i]) != std::bit_cast<std::uint32_t>(next.cosTable[2 * i]))
      return;
  }
  plan.halvesNext.store(true, std::memory_order_release);
}

// Whether the table of plan `large` holds plan m's at a stride and equals cosTable.
bool LargerPlanHolds(int m, int large, const float* cosTable) noexcept {
  if (large > kPlanMaxExponent || !Ready(g_plans[large])) return false;
  for (int k = m; k < large; ++k) {
    if (!g_plans[k].halvesNext.load(std::memory_order_acquire)) return false;
  }
  const std::size_t bytes = sizeof(float) * static_cast<std::size_t>(FftTableSize(1 << large));
  return std::memcmp(g_plans[large].cosTable, cosTable, bytes) == 0;
}

// The plan for a 2^m-point transform over `cosTable` (built for tableSize points, read at a
// stride when larger), when one was made from equal values.
const StagePlan* PlanFor(int m, const float* cosTable, int tableSize) noexcept {
  if (m < 1 || m > kPlanMaxExponent || tableSize < (1 << m)) return nullptr;
  const StagePlan& plan = g_plans[m];
  if (plan.state.load(std::memory_order_acquire) != 2) return nullptr;
  const int count = FftTableSize(1 << m);
  const int stride = tableSize >> m;
  if (stride == 1) {
    const std::size_t bytes = sizeof(float) * static_cast<std::size_t>(count);
    return std::memcmp(plan.cosTable, cosTable, bytes) == 0 ? &plan : nullptr;
  }
  if (LargerPlanHolds(m, m + std::countr_zero(static_cast<unsigned>(stride)), cosTable)) return &plan;
  for (int i = 0; i < count; ++i) {
    if (std::bit_cast<std::uint32_t>(plan.cosTable[i]) != std::bit_cast<std::uint32_t>(cosTable[i * stride]))
      return nullptr;
  }
  return &plan;
}

// Where plan m's stage twiddles are read: from the largest plan whose table holds m's at a stride
// through every plan between. A stage's twiddles depend on the stage alone, so that plan holds
// plan m's values at the same offsets, and transforms of every size read one set of lines.
const StagePlan* TwiddleSource(int m) noexcept {
  int k = m;
  while (k < kPlanMaxExponent && g_plans[k].halvesNext.load(std::memory_order_acquire)) ++k;
  return &g_plans[k];
}

#define QOR_SIMD_KERNEL "product/engines/common/ToolkitFftKernel.inc"
#include "product/dsp/simd/SimdKernels.h"

// The inverse real transform's first step, from data to out (data or a buffer apart from it):
// undo the split with the forward twiddles (the opposite complex transform follows).
void InverseSplit(const float* data, float* out, int half, int stride, double s, const float* cosTable,
                  int tableSize) noexcept {
  const double x0 = data[0];
  const double xm = data[1];
  out[0] = static_cast<float>(0.5 * (x0 + xm));
  out[1] = static_cast<float>(0.5 * (x0 - xm));
  int k = QOR_SIMD_CHOOSE(SplitInverseFours)(data, out, half, cosTable, tableSize, stride, -s);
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
    out[2 * k] = static_cast<float>(er - oi);
    out[2 * k + 1] = static_cast<float>(ei + or_);
    out[2 * mk] = static_cast<float>(er + oi);
    out[2 * mk + 1] = static_cast<float>(-ei + or_);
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
  for (int i = 0; i <= n / 4; ++i) cosTable[i] = static_cast<float>(std::cos(i * kTwoPi / n));
  MakePlan(m, cosTable, 1);
  // The real transforms of n points run a complex one of n / 2 over this table.
  MakePlan(m - 1, cosTable, 2);
  for (int k = m - 2; k <= m; ++k) LinkPlans(k);
  return 0;
}

namespace {

// Puts data in bit-reversed order in place.
void Reverse(float* data, int m) noexcept {
  const int n = 1 << m;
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
    return;
  }
  for (int i = 0; i < n; ++i) {
    const int j = static_cast<int>(ReverseBits(static_cast<std::uint32_t>(i), m));
    if (j > i) {
      std::swap(data[2 * i], data[2 * j]);
      std::swap(data[2 * i + 1], data[2 * j + 1]);
    }
  }
}

// A stage larger than the stage twiddles hold: each butterfly's twiddle from the table.
void TableStage(float* data, int n, int half, int step, float fsign, const float* cosTable,
                int tableSize) noexcept {
  const int span = 2 * half;
  const int count = half;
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
}

constexpr int kFusedReversalBits = 10;

// The transform of source into data, which is source or does not overlap it. From 32 points up
// to this size the first pass reads source in bit-reversed order (from a copy on the stack of 8
// KB when it is data), instead of reordering it by swaps first; the others run in data.
void Transform(const float* source, float* data, int m, int sign, const float* cosTable,
               int tableSize) noexcept {
  if (m < 0 || m > 30 || !IsPowerOfTwo(tableSize) || tableSize < 4) return;
  const int n = 1 << m;
  if (n > tableSize && n > 1) return;
  if (n < 2) return;
  const std::size_t bytes = sizeof(float) * static_cast<std::size_t>(2 * n);
  if ((m > kFusedReversalBits || n < 32) && source != data) std::memcpy(data, source, bytes);

  const float fsign = sign < 0 ? -1.0f : 1.0f;
  // The butterflies give the same values at every vector width (ComplexButterflies.inc).
  const auto stage = QOR_SIMD_CHOOSE(Stage);
  const auto twoStages = QOR_SIMD_CHOOSE(TwoStages);
  const auto threeStages = QOR_SIMD_CHOOSE(ThreeStages);
  const auto pairStage = QOR_SIMD_CHOOSE(PairStage);
  const auto pairAndQuad = QOR_SIMD_CHOOSE(PairAndQuadStages);
  const auto reversedThreeStages = QOR_SIMD_CHOOSE(ReversedThreeStages);
  // The largest stage's twiddles hold every smaller stage's at a stride (the same table
  // indices): built once, the others are copied from them, unless a plan holds them all.
  const StagePlan* plan = PlanFor(m, cosTable, tableSize);
  const StagePlan* shared = plan ? TwiddleSource(m) : nullptr;
  const int top = std::min(n / 2, kStageTwiddles);
  alignas(32) float topRe[2 * kStageTwiddles];
  alignas(32) float topIm[2 * kStageTwiddles];
  if (!plan) TopTwiddles(cosTable, tableSize, n, fsign, topRe, topIm);
  // Stages below the largest: at most half its size; two of them when two run in one pass.
  alignas(32) float wre[2][kStageTwiddles];
  alignas(32) float wim[2][kStageTwiddles];
  auto twiddles = [&](int half, int slot, const float*& re, const float*& im) noexcept {
    re = topRe;
    im = topIm;
    if (shared) {
      re = shared->re[fsign > 0.0f] + PlanOffset(half);
      im = shared->im[fsign > 0.0f] + PlanOffset(half);
    } else if (half < top) {
      StrideTwiddles(topRe, topIm, top, half, wre[slot], wim[slot]);
      re = wre[slot];
      im = wim[slot];
    }
  };
  for (int span = 2; span <= n; span *= 2) {
    const int half = span / 2;
    // Angle 2*pi*k/span is table index k*step.
    const int step = tableSize / span;
    const int count = half;
    if (half > kStageTwiddles) {
      TableStage(data, n, half, step, fsign, cosTable, tableSize);
      continue;
    }
    const float* stageRe;
    const float* stageIm;
    twiddles(half, 0, stageRe, stageIm);
    if (half == 1) {
      if (n % 8 == 0) {
        const float* quadRe;
        const float* quadIm;
        twiddles(2, 1, quadRe, quadIm);
        if (m <= kFusedReversalBits && n >= 32) {
          // The two stages' twiddles are read before the third's may take their slot.
          const float pair[2] = {stageRe[0], stageIm[0]};
          const float quad[4] = {quadRe[0], quadIm[0], quadRe[2], quadIm[2]};
          const float* eightRe;
          const float* eightIm;
          twiddles(4, 0, eightRe, eightIm);
          alignas(32) float copy[2 << kFusedReversalBits];
          if (source == data) source = static_cast<const float*>(std::memcpy(copy, data, bytes));
          reversedThreeStages(source, data, n, kReversal.data(), kReversalBits - m, pair, quad, eightRe,
                              eightIm);
          span *= 4;
          continue;
        }
        Reverse(data, m);
        pairAndQuad(data, n, stageRe[0], stageIm[0], quadRe, quadIm);
        span *= 2;
        continue;
      }
      Reverse(data, m);
      pairStage(data, n, stageRe[0], stageIm[0]);
      continue;
    }
    // Three stages in one pass where the plan holds their twiddles, unless that would leave one
    // stage alone at the end: two passes of two cost less than one of three and one of one.
    const int left = m - std::countr_zero(static_cast<unsigned>(half));
    if (plan && half >= 4 && (left == 3 || left >= 5) && 4 * half <= kStageTwiddles) {
      const float *w2re, *w2im, *w3re, *w3im;
      twiddles(2 * half, 1, w2re, w2im);
      twiddles(4 * half, 1, w3re, w3im);
      threeStages(data, n, half, stageRe, stageIm, w2re, w2im, w3re, w3im);
      span *= 4;
      continue;
    }
    // This stage and the next in one pass when both are whole: half the loads and stores.
    const int next = 2 * half;
    if (half >= 4 && 2 * next <= n && next <= kStageTwiddles) {
      const float* nextRe;
      const float* nextIm;
      twiddles(next, 1, nextRe, nextIm);
      twoStages(data, n, half, stageRe, stageIm, nextRe, nextIm);
      span *= 2;
      continue;
    }
    stage(data, n, half, count, stageRe, stageIm);
  }
}

}  // namespace

void FftTransform(float* data, int m, int sign, const float* cosTable, int tableSize) noexcept {
  Transform(data, data, m, sign, cosTable, tableSize);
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
    int k = QOR_SIMD_CHOOSE(SplitForwardFours)(data, half, cosTable, tableSize, stride, s);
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

  // Where the complex transform's first pass can read from a buffer apart, the split writes
  // one, which saves that pass its copy.
  if (half < 32 || half > (1 << kFusedReversalBits)) {
    InverseSplit(data, data, half, stride, s, cosTable, tableSize);
    ToolkitComplexFft(data, half, -1, cosTable, tableSize);
    return;
  }
  alignas(32) float split[2 << kFusedReversalBits];
  InverseSplit(data, split, half, stride, s, cosTable, tableSize);
  Transform(split, data, Log2(half), -1, cosTable, tableSize);
}

void BandVocoderFft(float* data, int n, int sign, const float* cosTable, int tableSize) noexcept {
  BandVocoderFft(data, data, n, sign, cosTable, tableSize);
}

void BandVocoderFft(const float* input, float* data, int n, int sign, const float* cosTable,
                    int tableSize) noexcept {
  if (!IsPowerOfTwo(n)) return;
  Transform(input, data, Log2(n), sign < 0 ? -1 : 1, cosTable, tableSize);
}

}  // namespace Qor::Engines

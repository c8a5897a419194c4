#include "product/engines/synth/voice/SynthFilterWide.h"

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "product/dsp/CpuFeatures.h"

namespace Qor::Synth {

namespace {

#define WIDE __attribute__((target("avx"), always_inline)) inline

struct Pair {
  __m128d x1, x2, y1, y2;
};
struct Quad {
  __m256d x1, x2, y1, y2;
};
struct QuadRow {
  __m256d b0, b1, b2, a1, a2;
};

WIDE Pair LoadPair(const double (*h)[2]) noexcept {
  return {_mm_load_pd(h[0]), _mm_load_pd(h[1]), _mm_load_pd(h[2]), _mm_load_pd(h[3])};
}

WIDE void SavePair(const Pair& p, double (*h)[2]) noexcept {
  _mm_store_pd(h[0], p.x1);
  _mm_store_pd(h[1], p.x2);
  _mm_store_pd(h[2], p.y1);
  _mm_store_pd(h[3], p.y2);
}

// Lanes 0-1 from lo, 2-3 from hi.
WIDE Quad Join(const Pair& lo, const Pair& hi) noexcept {
  return {_mm256_set_m128d(hi.x1, lo.x1), _mm256_set_m128d(hi.x2, lo.x2), _mm256_set_m128d(hi.y1, lo.y1),
          _mm256_set_m128d(hi.y2, lo.y2)};
}

WIDE void Split(const Quad& q, Pair& lo, Pair& hi) noexcept {
  lo = {_mm256_castpd256_pd128(q.x1), _mm256_castpd256_pd128(q.x2), _mm256_castpd256_pd128(q.y1),
        _mm256_castpd256_pd128(q.y2)};
  hi = {_mm256_extractf128_pd(q.x1, 1), _mm256_extractf128_pd(q.x2, 1), _mm256_extractf128_pd(q.y1, 1),
        _mm256_extractf128_pd(q.y2, 1)};
}

// The stereo step of one stage, as the chain's two-lane step.
WIDE __m128d StepPair(__m128d x, Pair& h, const BiquadCoefficients& c) noexcept {
  __m128d t = _mm_add_pd(_mm_mul_pd(_mm_set1_pd(c.b0), x), _mm_mul_pd(_mm_set1_pd(c.b1), h.x1));
  t = _mm_add_pd(t, _mm_mul_pd(_mm_set1_pd(c.b2), h.x2));
  t = _mm_sub_pd(t, _mm_mul_pd(_mm_set1_pd(c.a1), h.y1));
  t = _mm_sub_pd(t, _mm_mul_pd(_mm_set1_pd(c.a2), h.y2));
  h.x2 = h.x1;
  h.x1 = x;
  h.y2 = h.y1;
  h.y1 = t;
  return t;
}

// b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2, added in that order.
WIDE __m256d BiquadSum(__m256d x, __m256d x1, __m256d x2, __m256d y1, __m256d y2, const QuadRow& c) noexcept {
  __m256d t = _mm256_add_pd(_mm256_mul_pd(c.b0, x), _mm256_mul_pd(c.b1, x1));
  t = _mm256_add_pd(t, _mm256_mul_pd(c.b2, x2));
  t = _mm256_sub_pd(t, _mm256_mul_pd(c.a1, y1));
  return _mm256_sub_pd(t, _mm256_mul_pd(c.a2, y2));
}

WIDE __m256d StepQuad(__m256d x, Quad& h, const QuadRow& c) noexcept {
  const __m256d t = BiquadSum(x, h.x1, h.x2, h.y1, h.y2, c);
  h.x2 = h.x1;
  h.x1 = x;
  h.y2 = h.y1;
  h.y1 = t;
  return t;
}

// Lanes 0-1 with lo's coefficients, 2-3 with hi's.
WIDE QuadRow RowOf(const BiquadCoefficients& lo, const BiquadCoefficients& hi) noexcept {
  return {_mm256_setr_pd(lo.b0, lo.b0, hi.b0, hi.b0), _mm256_setr_pd(lo.b1, lo.b1, hi.b1, hi.b1),
          _mm256_setr_pd(lo.b2, lo.b2, hi.b2, hi.b2), _mm256_setr_pd(lo.a1, lo.a1, hi.a1, hi.a1),
          _mm256_setr_pd(lo.a2, lo.a2, hi.a2, hi.a2)};
}

WIDE QuadRow RowOf(const BiquadCoefficients& c) noexcept {
  return {_mm256_set1_pd(c.b0), _mm256_set1_pd(c.b1), _mm256_set1_pd(c.b2), _mm256_set1_pd(c.a1),
          _mm256_set1_pd(c.a2)};
}

// StepPair after damping the resonant history when asked.
WIDE __m128d StepPairDamped(__m128d x, Pair& h, const BiquadCoefficients& c, bool damped,
                            __m128d d) noexcept {
  if (damped) {
    h.y1 = _mm_mul_pd(h.y1, d);
    h.y2 = _mm_mul_pd(h.y2, d);
  }
  return StepPair(x, h, c);
}

// Damps the resonant history of the lanes set in mask.
WIDE void DampLanes(Quad& h, __m256d mask, __m256d d) noexcept {
  h.y1 = _mm256_blendv_pd(h.y1, _mm256_mul_pd(h.y1, d), mask);
  h.y2 = _mm256_blendv_pd(h.y2, _mm256_mul_pd(h.y2, d), mask);
}

// Damps the resonant history of the lanes whose sample is marked: lanes 0-1 by lo, 2-3 by hi.
WIDE void DampQuad(Quad& h, bool lo, bool hi, __m256d d) noexcept {
  DampLanes(h,
            _mm256_castsi256_pd(_mm256_setr_epi64x(-std::int64_t(lo), -std::int64_t(lo), -std::int64_t(hi),
                                                   -std::int64_t(hi))),
            d);
}

WIDE __m128d High(__m256d v) noexcept { return _mm256_extractf128_pd(v, 1); }
WIDE __m128d Low(__m256d v) noexcept { return _mm256_castpd256_pd128(v); }

// Four stages as a wavefront in two registers: a holds stage 0 on sample i beside stage 2 on
// i - 2, b stage 1 on i - 1 beside stage 3 on i - 3. Each register's input is the other's
// previous result, so no lane waits on a shuffle of its own last result. io supplies
// Begin() (a state), Prepare(state, i) (which fills rowOf[i], damped[i] and may add rows),
// Input(i), Output(i, y) and End(state).
// len >= 3.
template <class Io>
WIDE void FourStages(Io& io, int len, double (*history)[4][2], const BiquadCoefficients* rows,
                     const unsigned char* rowOf, const bool* damped, double damp) noexcept {
  auto row = [&](int i) __attribute__((always_inline))->const BiquadCoefficients& { return rows[rowOf[i]]; };
  const __m128d d2 = _mm_set1_pd(damp);
  const __m256d d4 = _mm256_set1_pd(damp);
  Pair h0 = LoadPair(history[0]), h1 = LoadPair(history[1]), h2 = LoadPair(history[2]),
       h3 = LoadPair(history[3]);
  // Filling the wavefront: stage 0 on samples 0-2, stage 1 on 0-1, stage 2 on 0.
  // The per-sample state Prepare steps is a local here, so that it stays in registers.
  auto state = io.Begin();
  io.Prepare(state, 0);
  io.Prepare(state, 1);
  io.Prepare(state, 2);
  const __m128d s00 = StepPairDamped(io.Input(0), h0, row(0), damped[0], d2);
  const __m128d s01 = StepPairDamped(io.Input(1), h0, row(1), damped[1], d2);
  const __m128d s10 = StepPairDamped(s00, h1, row(0), damped[0], d2);
  const __m128d s02 = StepPairDamped(io.Input(2), h0, row(2), damped[2], d2);
  const __m128d s11 = StepPairDamped(s01, h1, row(1), damped[1], d2);
  const __m128d s20 = StepPairDamped(s10, h2, row(0), damped[0], d2);
  Quad a = Join(h0, h2), b = Join(h1, h3);
  __m256d previousA = _mm256_set_m128d(s20, s02);
  __m256d previousB = _mm256_castpd128_pd256(s11);
  QuadRow uniform = RowOf(row(2));
  int uniformRow = rowOf[2];
  for (int i = 3; i < len; ++i) {
    io.Prepare(state, i);
    const __m256d xa = _mm256_insertf128_pd(_mm256_castpd128_pd256(io.Input(i)), Low(previousB), 1);
    const __m256d xb = previousA;
    if (damped[i] | damped[i - 1] | damped[i - 2] | damped[i - 3]) {
      DampQuad(a, damped[i], damped[i - 2], d4);
      DampQuad(b, damped[i - 1], damped[i - 3], d4);
    }
    // Rows only move forward, so equal ends mean one row for all four lanes.
    if (rowOf[i] == rowOf[i - 3]) {
      if (rowOf[i] != uniformRow) {
        uniformRow = rowOf[i];
        uniform = RowOf(rows[uniformRow]);
      }
      previousA = StepQuad(xa, a, uniform);
      previousB = StepQuad(xb, b, uniform);
    } else {
      previousA = StepQuad(xa, a, RowOf(row(i), row(i - 2)));
      previousB = StepQuad(xb, b, RowOf(row(i - 1), row(i - 3)));
    }
    io.Output(i - 3, High(previousB));
  }
  Split(a, h0, h2);
  Split(b, h1, h3);
  // Emptying it: stage 1 on the last sample, stage 2 on the last two, stage 3 on the last three.
  const int n = len;
  const __m128d s1Last = StepPairDamped(Low(previousA), h1, row(n - 1), damped[n - 1], d2);
  const __m128d s2Before = StepPairDamped(Low(previousB), h2, row(n - 2), damped[n - 2], d2);
  const __m128d s2Last = StepPairDamped(s1Last, h2, row(n - 1), damped[n - 1], d2);
  io.Output(n - 3, StepPairDamped(High(previousA), h3, row(n - 3), damped[n - 3], d2));
  io.Output(n - 2, StepPairDamped(s2Before, h3, row(n - 2), damped[n - 2], d2));
  io.Output(n - 1, StepPairDamped(s2Last, h3, row(n - 1), damped[n - 1], d2));
  SavePair(h0, history[0]);
  SavePair(h1, history[1]);
  SavePair(h2, history[2]);
  SavePair(h3, history[3]);
  io.End(state);
}

}  // namespace

bool FilterWideAvailable() noexcept { return Avx2Kernels(); }

__attribute__((target("avx"))) void FilterTwoStagesWide(double (*signal)[2], int len, double (*history)[4][2],
                                                        const BiquadCoefficients* rows,
                                                        const unsigned char* rowOf) noexcept {
  Pair h0 = LoadPair(history[0]), h1 = LoadPair(history[1]);
  // Stage 0 on sample 0 alone, then both stages a sample apart, then stage 1 on the last.
  const __m128d first = StepPair(_mm_load_pd(signal[0]), h0, rows[rowOf[0]]);
  Quad h = Join(h0, h1);
  __m256d previous = _mm256_castpd128_pd256(first);
  // Coefficients change every few dozen samples: the uniform row is built once per change.
  QuadRow uniform = RowOf(rows[rowOf[0]]);
  int uniformRow = rowOf[0];
  for (int i = 1; i < len; ++i) {
    const __m256d x = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_load_pd(signal[i])), Low(previous), 1);
    if (rowOf[i] == rowOf[i - 1]) {
      if (rowOf[i] != uniformRow) {
        uniformRow = rowOf[i];
        uniform = RowOf(rows[uniformRow]);
      }
      previous = StepQuad(x, h, uniform);
    } else {
      previous = StepQuad(x, h, RowOf(rows[rowOf[i]], rows[rowOf[i - 1]]));
    }
    _mm_store_pd(signal[i - 1], High(previous));
  }
  Split(h, h0, h1);
  _mm_store_pd(signal[len - 1], StepPair(Low(previous), h1, rows[rowOf[len - 1]]));
  SavePair(h0, history[0]);
  SavePair(h1, history[1]);
}

__attribute__((target("avx"))) void FilterFourStagesWide(double (*signal)[2], int len,
                                                         double (*history)[4][2],
                                                         const BiquadCoefficients* rows,
                                                         const unsigned char* rowOf) noexcept {
  // Coefficients known ahead, nothing damped, the signal in place.
  struct Io {
    double (*signal)[2];
    struct State {};
    State Begin() noexcept { return {}; }
    void Prepare(State, int) noexcept {}
    void End(State) noexcept {}
    __attribute__((always_inline)) __m128d Input(int i) noexcept { return _mm_load_pd(signal[i]); }
    __attribute__((always_inline)) void Output(int i, __m128d y) noexcept { _mm_store_pd(signal[i], y); }
  } io{signal};
  bool damped[64] = {};
  FourStages(io, len, history, rows, rowOf, damped, 1.0);
}

__attribute__((target("avx"))) int FilterFourStagesGlideWide(float* left, float* right, const float* cutoff,
                                                             int len, double (*history)[4][2],
                                                             FilterGlide& state, BiquadCoefficients* rows,
                                                             double damp) noexcept {
  // The glide stepped for each sample as it enters, the float pair read and written in place.
  struct Io {
    Io(float* l, float* r, const float* c, BiquadCoefficients* k, FilterGlide& g) noexcept
        : left(l), right(r), cutoff(c), rows(k), glide(g) {}
    float* left;
    float* right;
    const float* cutoff;
    BiquadCoefficients* rows;
    FilterGlide& glide;
    int rowCount = 1;
    unsigned char rowOf[64];
    bool damped[64];
    float gain[64];
    __attribute__((always_inline)) FilterGlide Begin() noexcept { return glide; }
    __attribute__((always_inline)) void Prepare(FilterGlide& g, int i) noexcept {
      damped[i] = g.Step(g.Limit(cutoff[i]), rows, rowCount, gain[i]);
      rowOf[i] = static_cast<unsigned char>(rowCount - 1);
    }
    __attribute__((always_inline)) __m128d Input(int i) noexcept {
      return _mm_cvtps_pd(_mm_unpacklo_ps(_mm_load_ss(left + i), _mm_load_ss(right + i)));
    }
    __attribute__((always_inline)) void Output(int i, __m128d y) noexcept {
      left[i] = float(_mm_cvtsd_f64(y)) * gain[i];
      right[i] = float(_mm_cvtsd_f64(_mm_unpackhi_pd(y, y))) * gain[i];
    }
    __attribute__((always_inline)) void End(const FilterGlide& g) noexcept { glide = g; }
  } io(left, right, cutoff, rows, state);
  FourStages(io, len, history, rows, io.rowOf, io.damped, damp);
  return io.rowCount;
}

namespace {

constexpr int kRunMax = 64;

// Rows of four floats, one per lane, to four rows of four samples and back.
WIDE void Transpose(__m128& a, __m128& b, __m128& c, __m128& d) noexcept { _MM_TRANSPOSE4_PS(a, b, c, d); }

// Four samples of four voices' floats to four samples of lanes, as doubles.
WIDE void TransposeToLanes(const float* a, const float* b, const float* c, const float* d,
                           double (*out)[4]) noexcept {
  __m128 r0 = _mm_loadu_ps(a), r1 = _mm_loadu_ps(b), r2 = _mm_loadu_ps(c), r3 = _mm_loadu_ps(d);
  Transpose(r0, r1, r2, r3);
  _mm256_store_pd(out[0], _mm256_cvtps_pd(r0));
  _mm256_store_pd(out[1], _mm256_cvtps_pd(r1));
  _mm256_store_pd(out[2], _mm256_cvtps_pd(r2));
  _mm256_store_pd(out[3], _mm256_cvtps_pd(r3));
}

// And back: four samples of lanes to float, times each sample's gain of the lane (gain[i]
// from offset on), to four voices' floats.
WIDE void TransposeFromLanes(const double (*in)[4], const float (*gain)[8], int offset, float* a, float* b,
                             float* c, float* d) noexcept {
  __m128 r0 = _mm_mul_ps(_mm256_cvtpd_ps(_mm256_load_pd(in[0])), _mm_load_ps(gain[0] + offset));
  __m128 r1 = _mm_mul_ps(_mm256_cvtpd_ps(_mm256_load_pd(in[1])), _mm_load_ps(gain[1] + offset));
  __m128 r2 = _mm_mul_ps(_mm256_cvtpd_ps(_mm256_load_pd(in[2])), _mm_load_ps(gain[2] + offset));
  __m128 r3 = _mm_mul_ps(_mm256_cvtpd_ps(_mm256_load_pd(in[3])), _mm_load_ps(gain[3] + offset));
  Transpose(r0, r1, r2, r3);
  _mm_storeu_ps(a, r0);
  _mm_storeu_ps(b, r1);
  _mm_storeu_ps(c, r2);
  _mm_storeu_ps(d, r3);
}

// The step of StepQuad that leaves the newest input and output in x2 and y2 instead of moving
// the history along, and the step after it that reads them from there and puts the history
// back in order: two samples without moving a register.
WIDE __m256d StepQuadInto2(__m256d x, Quad& h, const QuadRow& c) noexcept {
  const __m256d t = BiquadSum(x, h.x1, h.x2, h.y1, h.y2, c);
  h.x2 = x;
  h.y2 = t;
  return t;
}

WIDE __m256d StepQuadFrom2(__m256d x, Quad& h, const QuadRow& c) noexcept {
  const __m256d t = BiquadSum(x, h.x2, h.x1, h.y2, h.y1, c);
  h.x1 = x;
  h.y1 = t;
  return t;
}

// Coefficients of four lanes; rows[r] holds from sample start[r] to start[r + 1].
struct LaneRow {
  alignas(32) double b0[4], b1[4], b2[4], a1[4], a2[4];
};

// What the glide leaves for the stages of a group of four lanes.
struct GroupGlide {
  LaneRow rows[kRunMax + 1];
  int start[kRunMax + 2];
  int rowCount;
  unsigned char dampedLanes[kRunMax];
  std::uint64_t damped;  // bit i: some lane is damped at sample i
};

// b where mask (all ones or all zeros per lane) is set, else a: bitwise, which the compiler
// keeps as it is.
WIDE __m256 Select8(__m256 a, __m256 b, __m256 mask) noexcept {
  return _mm256_or_ps(_mm256_and_ps(mask, b), _mm256_andnot_ps(mask, a));
}

WIDE __m256d LaneMask(int bits) noexcept {
  return _mm256_castsi256_pd(_mm256_setr_epi64x(-std::int64_t(bits & 1), -std::int64_t(bits >> 1 & 1),
                                                -std::int64_t(bits >> 2 & 1), -std::int64_t(bits >> 3 & 1)));
}

WIDE void DampAll(Quad& h0, Quad& h1, Quad& h2, Quad& h3, int lanes, __m256d d) noexcept {
  const __m256d mask = LaneMask(lanes);
  DampLanes(h0, mask, d);
  DampLanes(h1, mask, d);
  DampLanes(h2, mask, d);
  DampLanes(h3, mask, d);
}

// The four stages of one channel of a group, in place on signal[i][lane].
WIDE void GroupStages(double (*signal)[4], const __m256d* entries, __m256d* entriesOut,
                      const GroupGlide& glide, __m256d d) noexcept {
  Quad h0 = {entries[0], entries[1], entries[2], entries[3]};
  Quad h1 = {entries[4], entries[5], entries[6], entries[7]};
  Quad h2 = {entries[8], entries[9], entries[10], entries[11]};
  Quad h3 = {entries[12], entries[13], entries[14], entries[15]};
  for (int r = 0; r < glide.rowCount; ++r) {
    const LaneRow& row = glide.rows[r];
    const QuadRow c = {_mm256_load_pd(row.b0), _mm256_load_pd(row.b1), _mm256_load_pd(row.b2),
                       _mm256_load_pd(row.a1), _mm256_load_pd(row.a2)};
    int i = glide.start[r];
    const int end = glide.start[r + 1];
    for (; i + 2 <= end; i += 2) {
      if (glide.damped >> i & 1) DampAll(h0, h1, h2, h3, glide.dampedLanes[i], d);
      __m256d x = _mm256_load_pd(signal[i]);
      x = StepQuadInto2(x, h0, c);
      x = StepQuadInto2(x, h1, c);
      x = StepQuadInto2(x, h2, c);
      x = StepQuadInto2(x, h3, c);
      _mm256_store_pd(signal[i], x);
      if (glide.damped >> (i + 1) & 1) DampAll(h0, h1, h2, h3, glide.dampedLanes[i + 1], d);
      x = _mm256_load_pd(signal[i + 1]);
      x = StepQuadFrom2(x, h0, c);
      x = StepQuadFrom2(x, h1, c);
      x = StepQuadFrom2(x, h2, c);
      x = StepQuadFrom2(x, h3, c);
      _mm256_store_pd(signal[i + 1], x);
    }
    if (i < end) {
      if (glide.damped >> i & 1) DampAll(h0, h1, h2, h3, glide.dampedLanes[i], d);
      __m256d x = _mm256_load_pd(signal[i]);
      x = StepQuad(x, h0, c);
      x = StepQuad(x, h1, c);
      x = StepQuad(x, h2, c);
      x = StepQuad(x, h3, c);
      _mm256_store_pd(signal[i], x);
    }
  }
  const Quad* h[4] = {&h0, &h1, &h2, &h3};
  for (int s = 0; s < 4; ++s) {
    entriesOut[4 * s] = h[s]->x1;
    entriesOut[4 * s + 1] = h[s]->x2;
    entriesOut[4 * s + 2] = h[s]->y1;
    entriesOut[4 * s + 3] = h[s]->y2;
  }
}

}  // namespace

__attribute__((target("avx"))) void FilterFourStagesGlideTogetherWide(const FilterVoice* voices, int count,
                                                                      int len) noexcept {
  constexpr int kMax = kRunMax;
  constexpr int kLanes = 8;
  // Lanes past count run the first voice's glide on silence, into scratch that is dropped.
  alignas(32) float spareSignal[2][kMax];
  alignas(32) double spareHistory[4][4][2];
  FilterGlide spareGlide;
  BiquadCoefficients spareRow;
  FilterVoice lane[kLanes];
  for (int k = 0; k < kLanes; ++k) lane[k] = voices[k < count ? k : 0];
  if (count < kLanes) {
    std::memset(spareSignal, 0, sizeof spareSignal);
    std::memset(spareHistory, 0, sizeof spareHistory);
    spareGlide = *voices[0].glide;
    spareRow = *voices[0].row;
    for (int k = count; k < kLanes; ++k)
      lane[k] = {spareSignal[0], spareSignal[1], voices[0].cutoff, spareHistory,
                 &spareGlide,    &spareRow,      voices[0].damp};
  }
  const int groups = count > 4 ? 2 : 1;

  // The signal as doubles, one lane per voice of a group, and the cutoff of all eight lanes,
  // four samples at a time.
  alignas(32) double signal[2][2][kMax][4];  // group, channel, sample, lane
  alignas(32) float cutoff[kMax][kLanes];
  for (int gr = 0; gr < 2; ++gr) {
    const FilterVoice* l = lane + 4 * gr;
    int i = 0;
    for (; i + 4 <= len; i += 4) {
      if (gr < groups) {
        TransposeToLanes(l[0].left + i, l[1].left + i, l[2].left + i, l[3].left + i, signal[gr][0] + i);
        TransposeToLanes(l[0].right + i, l[1].right + i, l[2].right + i, l[3].right + i, signal[gr][1] + i);
      }
      __m128 c0 = _mm_loadu_ps(l[0].cutoff + i), c1 = _mm_loadu_ps(l[1].cutoff + i),
             c2 = _mm_loadu_ps(l[2].cutoff + i), c3 = _mm_loadu_ps(l[3].cutoff + i);
      Transpose(c0, c1, c2, c3);
      _mm_store_ps(cutoff[i] + 4 * gr, c0);
      _mm_store_ps(cutoff[i + 1] + 4 * gr, c1);
      _mm_store_ps(cutoff[i + 2] + 4 * gr, c2);
      _mm_store_ps(cutoff[i + 3] + 4 * gr, c3);
    }
    for (; i < len; ++i)
      for (int k = 0; k < 4; ++k) {
        signal[gr][0][i][k] = double(l[k].left[i]);
        signal[gr][1][i][k] = double(l[k].right[i]);
        cutoff[i][4 * gr + k] = l[k].cutoff[i];
      }
  }

  // The glide of all lanes as FilterGlide::Step steps each: per sample the damped lanes, the
  // compensation gains, and where any lane's coefficients move, a new row of its group. The
  // counters are small whole numbers, exact as floats.
  alignas(16) float radiansPerHz[kLanes];
  __m256 top, targetQ, k, factor, chainK, chainFactor, compensationTarget, target, current, currentQ,
      coefficientCutoff, coefficientQ, settled, compensation, limit, counter;
  {
    alignas(32) float f[16][kLanes];
    for (int j = 0; j < kLanes; ++j) {
      const FilterGlide& s = *lane[j].glide;
      f[0][j] = s.top;
      f[1][j] = s.targetQ;
      f[2][j] = s.k;
      f[3][j] = s.factor;
      f[4][j] = s.chainK;
      f[5][j] = s.chainFactor;
      f[6][j] = s.compensationTarget;
      f[7][j] = s.target;
      f[8][j] = s.current;
      f[9][j] = s.currentQ;
      f[10][j] = s.coefficientCutoff;
      f[11][j] = s.coefficientQ;
      f[12][j] = s.compensation;
      f[13][j] = float(s.limit);
      f[14][j] = float(s.counter);
      radiansPerHz[j] = s.radiansPerHz;
    }
    top = _mm256_load_ps(f[0]);
    targetQ = _mm256_load_ps(f[1]);
    k = _mm256_load_ps(f[2]);
    factor = _mm256_load_ps(f[3]);
    chainK = _mm256_load_ps(f[4]);
    chainFactor = _mm256_load_ps(f[5]);
    compensationTarget = _mm256_load_ps(f[6]);
    target = _mm256_load_ps(f[7]);
    current = _mm256_load_ps(f[8]);
    currentQ = _mm256_load_ps(f[9]);
    coefficientCutoff = _mm256_load_ps(f[10]);
    coefficientQ = _mm256_load_ps(f[11]);
    compensation = _mm256_load_ps(f[12]);
    limit = _mm256_load_ps(f[13]);
    counter = _mm256_load_ps(f[14]);
    alignas(32) std::int32_t flags[kLanes];
    for (int j = 0; j < kLanes; ++j) flags[j] = lane[j].glide->settled ? -1 : 0;
    settled = _mm256_castsi256_ps(_mm256_load_si256(reinterpret_cast<const __m256i*>(flags)));
  }
  GroupGlide glide[2];
  for (int gr = 0; gr < groups; ++gr) {
    GroupGlide& g = glide[gr];
    g.rowCount = 1;
    g.start[0] = 0;
    g.damped = 0;
    for (int j = 0; j < 4; ++j) {
      const BiquadCoefficients& c = *lane[4 * gr + j].row;
      g.rows[0].b0[j] = c.b0;
      g.rows[0].b1[j] = c.b1;
      g.rows[0].b2[j] = c.b2;
      g.rows[0].a1[j] = c.a1;
      g.rows[0].a2[j] = c.a2;
    }
  }
  alignas(32) float gain[kMax][kLanes];
  {
    const __m256 ten = _mm256_set1_ps(10.0f), fifty = _mm256_set1_ps(50.0f), tiny = _mm256_set1_ps(1e-6f);
    const __m256 one = _mm256_set1_ps(1.0f), zero = _mm256_setzero_ps();
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    for (int i = 0; i < len; ++i) {
      // NaN and anything above the top go to the top, anything below 10 Hz to 10 Hz.
      __m256 c = _mm256_load_ps(cutoff[i]);
      c = Select8(top, c, _mm256_cmp_ps(c, top, _CMP_LE_OQ));
      c = Select8(c, ten, _mm256_cmp_ps(c, ten, _CMP_LT_OQ));
      settled = _mm256_andnot_ps(_mm256_cmp_ps(c, target, _CMP_NEQ_UQ), settled);
      target = c;
      const __m256 moving = _mm256_cmp_ps(settled, zero, _CMP_EQ_OQ);
      if (_mm256_movemask_ps(moving)) {
        const __m256 jump = _mm256_and_ps(
            _mm256_cmp_ps(_mm256_and_ps(_mm256_sub_ps(current, target), magnitude), ten, _CMP_GT_OQ),
            _mm256_cmp_ps(target, fifty, _CMP_LT_OQ));
        if (const int damped = _mm256_movemask_ps(_mm256_and_ps(moving, jump))) {
          for (int gr = 0; gr < groups; ++gr) {
            glide[gr].dampedLanes[i] = static_cast<unsigned char>(damped >> (4 * gr) & 15);
            if (glide[gr].dampedLanes[i]) glide[gr].damped |= std::uint64_t(1) << i;
          }
        }
        __m256 next = _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(k, current), target), factor);
        __m256 nextQ = _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(k, currentQ), targetQ), factor);
        const __m256 settle =
            _mm256_and_ps(_mm256_cmp_ps(_mm256_and_ps(_mm256_sub_ps(next, target), magnitude),
                                        _mm256_mul_ps(tiny, _mm256_and_ps(target, magnitude)), _CMP_LE_OQ),
                          _mm256_cmp_ps(_mm256_and_ps(_mm256_sub_ps(nextQ, targetQ), magnitude),
                                        _mm256_mul_ps(tiny, _mm256_and_ps(targetQ, magnitude)), _CMP_LE_OQ));
        next = Select8(next, target, settle);
        nextQ = Select8(nextQ, targetQ, settle);
        current = Select8(current, next, moving);
        currentQ = Select8(currentQ, nextQ, moving);
        settled = _mm256_or_ps(settled, _mm256_and_ps(moving, settle));
      }
      const __m256 due = _mm256_and_ps(_mm256_cmp_ps(counter, zero, _CMP_EQ_OQ),
                                       _mm256_or_ps(_mm256_cmp_ps(current, coefficientCutoff, _CMP_NEQ_UQ),
                                                    _mm256_cmp_ps(currentQ, coefficientQ, _CMP_NEQ_UQ)));
      if (const int recompute = _mm256_movemask_ps(due)) {
        coefficientCutoff = Select8(coefficientCutoff, current, due);
        coefficientQ = Select8(coefficientQ, currentQ, due);
        alignas(32) float now[kLanes], nowQ[kLanes];
        _mm256_store_ps(now, current);
        _mm256_store_ps(nowQ, currentQ);
        for (int gr = 0; gr < groups; ++gr) {
          const int lanes = recompute >> (4 * gr) & 15;
          if (!lanes) continue;
          GroupGlide& g = glide[gr];
          if (g.start[g.rowCount - 1] != i) {
            g.rows[g.rowCount] = g.rows[g.rowCount - 1];
            g.start[g.rowCount++] = i;
          }
          LaneRow& row = g.rows[g.rowCount - 1];
          for (int j = 0; j < 4; ++j) {
            if (!(lanes >> j & 1)) continue;
            const int l = 4 * gr + j;
            const BiquadCoefficients b = LowPassCoefficients(now[l], nowQ[l], radiansPerHz[l]);
            row.b0[j] = b.b0;
            row.b1[j] = b.b1;
            row.b2[j] = b.b2;
            row.a1[j] = b.a1;
            row.a2[j] = b.a2;
          }
        }
      }
      counter = _mm256_andnot_ps(_mm256_cmp_ps(counter, limit, _CMP_GT_OQ), _mm256_add_ps(counter, one));
      compensation =
          _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(compensation, chainK), compensationTarget), chainFactor);
      _mm256_store_ps(gain[i], compensation);
    }
    for (int gr = 0; gr < groups; ++gr) glide[gr].start[glide[gr].rowCount] = len;
  }

  // The stages, per group and channel. A history entry (stage, x1/x2/y1/y2) in lanes comes
  // from the voices' {left, right} pairs: those of lanes 0 and 2 beside those of 1 and 3,
  // unpacked into left and right.
  for (int gr = 0; gr < groups; ++gr) {
    const FilterVoice* l = lane + 4 * gr;
    const __m256d d = _mm256_setr_pd(l[0].damp, l[1].damp, l[2].damp, l[3].damp);
    __m256d entries[2][16];
    for (int e = 0; e < 16; ++e) {
      const int s = e / 4, j = e % 4;
      const __m256d even = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(l[0].history[s][j])),
                                                _mm_loadu_pd(l[2].history[s][j]), 1);
      const __m256d odd = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(l[1].history[s][j])),
                                               _mm_loadu_pd(l[3].history[s][j]), 1);
      entries[0][e] = _mm256_unpacklo_pd(even, odd);
      entries[1][e] = _mm256_unpackhi_pd(even, odd);
    }
    for (int ch = 0; ch < 2; ++ch) GroupStages(signal[gr][ch], entries[ch], entries[ch], glide[gr], d);
    for (int e = 0; e < 16; ++e) {
      const int s = e / 4, j = e % 4;
      const __m256d even = _mm256_unpacklo_pd(entries[0][e], entries[1][e]);
      const __m256d odd = _mm256_unpackhi_pd(entries[0][e], entries[1][e]);
      _mm_storeu_pd(l[0].history[s][j], Low(even));
      _mm_storeu_pd(l[2].history[s][j], High(even));
      _mm_storeu_pd(l[1].history[s][j], Low(odd));
      _mm_storeu_pd(l[3].history[s][j], High(odd));
    }
    // Back to float, then the compensation gain, as the single chain does.
    int i = 0;
    for (; i + 4 <= len; i += 4) {
      TransposeFromLanes(signal[gr][0] + i, gain + i, 4 * gr, l[0].left + i, l[1].left + i, l[2].left + i,
                         l[3].left + i);
      TransposeFromLanes(signal[gr][1] + i, gain + i, 4 * gr, l[0].right + i, l[1].right + i, l[2].right + i,
                         l[3].right + i);
    }
    for (; i < len; ++i)
      for (int j = 0; j < 4; ++j) {
        l[j].left[i] = float(signal[gr][0][i][j]) * gain[i][4 * gr + j];
        l[j].right[i] = float(signal[gr][1][i][j]) * gain[i][4 * gr + j];
      }
  }

  // The glide state and the coefficients now in use, back to each voice.
  alignas(32) float f[7][kLanes];
  _mm256_store_ps(f[0], target);
  _mm256_store_ps(f[1], current);
  _mm256_store_ps(f[2], currentQ);
  _mm256_store_ps(f[3], coefficientCutoff);
  _mm256_store_ps(f[4], coefficientQ);
  _mm256_store_ps(f[5], compensation);
  _mm256_store_ps(f[6], counter);
  const int settledLanes = _mm256_movemask_ps(settled);
  for (int j = 0; j < count; ++j) {
    FilterGlide& s = *voices[j].glide;
    s.target = f[0][j];
    s.current = f[1][j];
    s.currentQ = f[2][j];
    s.coefficientCutoff = f[3][j];
    s.coefficientQ = f[4][j];
    s.compensation = f[5][j];
    s.counter = int(f[6][j]);
    s.settled = (settledLanes >> j & 1) != 0;
    const LaneRow& last = glide[j / 4].rows[glide[j / 4].rowCount - 1];
    *voices[j].row = {last.b0[j % 4], last.b1[j % 4], last.b2[j % 4], last.a1[j % 4], last.a2[j % 4]};
  }
}

}  // namespace Qor::Synth

#include "product/engines/SynthFilterWide.h"

#include <immintrin.h>

#include <cstdint>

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

WIDE __m256d StepQuad(__m256d x, Quad& h, const QuadRow& c) noexcept {
  __m256d t = _mm256_add_pd(_mm256_mul_pd(c.b0, x), _mm256_mul_pd(c.b1, h.x1));
  t = _mm256_add_pd(t, _mm256_mul_pd(c.b2, h.x2));
  t = _mm256_sub_pd(t, _mm256_mul_pd(c.a1, h.y1));
  t = _mm256_sub_pd(t, _mm256_mul_pd(c.a2, h.y2));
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
WIDE __m128d StepPairDamped(__m128d x, Pair& h, const BiquadCoefficients& c, bool damped, __m128d d) noexcept {
  if (damped) {
    h.y1 = _mm_mul_pd(h.y1, d);
    h.y2 = _mm_mul_pd(h.y2, d);
  }
  return StepPair(x, h, c);
}

// Damps the resonant history of the lanes whose sample is marked: lanes 0-1 by lo, 2-3 by hi.
WIDE void DampQuad(Quad& h, bool lo, bool hi, __m256d d) noexcept {
  const __m256d mask = _mm256_castsi256_pd(
      _mm256_setr_epi64x(-std::int64_t(lo), -std::int64_t(lo), -std::int64_t(hi), -std::int64_t(hi)));
  h.y1 = _mm256_blendv_pd(h.y1, _mm256_mul_pd(h.y1, d), mask);
  h.y2 = _mm256_blendv_pd(h.y2, _mm256_mul_pd(h.y2, d), mask);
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
  auto row = [&](int i) __attribute__((always_inline)) -> const BiquadCoefficients& { return rows[rowOf[i]]; };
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

bool FilterWideAvailable() noexcept {
  static const bool available = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
  }();
  return available;
}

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

__attribute__((target("avx"))) void FilterFourStagesWide(double (*signal)[2], int len, double (*history)[4][2],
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

__attribute__((target("avx"))) int FilterFourStagesGlideWide(float* left, float* right, const float* cutoff, int len,
                                                              double (*history)[4][2], FilterGlide& state,
                                                              BiquadCoefficients* rows, double damp) noexcept {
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

}  // namespace Qor::Synth

#include "product/engines/synth/voice/SynthVoice.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include <immintrin.h>

#include "product/dsp/CpuFeatures.h"
#include "product/engines/synth/content/SynthWaveTable.h"
#include "product/engines/synth/voice/SynthFilterWide.h"

namespace Qor::Synth {

namespace {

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

}  // namespace

// ---- FilterStage ----

FilterStage::FilterStage(double sampleRate, float cutoff, float q, bool setCurrent) noexcept
    : rate_(float(sampleRate)),
      r_(float(sampleRate / 44100.0)),
      k_(100.0f * r_),
      factor_(1.0f / (100.0f * r_ + 1.0f)),
      radiansPerHz_(float(kTwoPi / sampleRate)),
      damp_(180.0f * r_ / (180.0f * r_ + 1.0f)),
      targetCutoff_(cutoff),
      targetQ_(q),
      counterLimit_(int(32.0f * r_)) {
  if (setCurrent) {
    currentCutoff_ = cutoff;
    currentQ_ = q;
    ComputeCoefficients();
  }
}

void FilterStage::Step(BiquadHistory* other) noexcept {
  if (Advance()) {
    history_.y1 *= damp_;
    history_.y2 *= damp_;
    if (other) {
      other->y1 *= damp_;
      other->y2 *= damp_;
    }
  }
}

bool FilterStage::SameSmoothing(const FilterStage& o) const noexcept {
  return targetCutoff_ == o.targetCutoff_ && currentCutoff_ == o.currentCutoff_ && targetQ_ == o.targetQ_ &&
         currentQ_ == o.currentQ_ && coefficientCutoff_ == o.coefficientCutoff_ &&
         coefficientQ_ == o.coefficientQ_ && settled_ == o.settled_ && counter_ == o.counter_ &&
         b0_ == o.b0_ && b1_ == o.b1_ && b2_ == o.b2_ && a1_ == o.a1_ && a2_ == o.a2_ && rate_ == o.rate_ &&
         k_ == o.k_ && factor_ == o.factor_ && radiansPerHz_ == o.radiansPerHz_ && damp_ == o.damp_ &&
         counterLimit_ == o.counterLimit_;
}

void FilterStage::FollowSmoothing(const FilterStage& leader) noexcept {
  const BiquadHistory history = history_;
  *this = leader;
  history_ = history;
}

BiquadCoefficients LowPassCoefficients(float cutoff, float q, float radiansPerHz) noexcept {
  const float w = cutoff * radiansPerHz;
  const double s = SineLookup(w);
  const double co = CosineLookup(w);
  const double alpha = s / (2.0 * double(q));
  const double d = 1.0 / (1.0 + alpha);
  BiquadCoefficients c;
  c.b0 = d * (1.0 - co) / 2.0;
  c.b1 = d * (1.0 - co);
  c.b2 = c.b0;
  c.a1 = -2.0 * co * d;
  c.a2 = (1.0 - alpha) * d;
  return c;
}

void FilterStage::ComputeCoefficients() noexcept {
  coefficientCutoff_ = currentCutoff_;
  coefficientQ_ = currentQ_;
  const BiquadCoefficients c = LowPassCoefficients(currentCutoff_, currentQ_, radiansPerHz_);
  b0_ = c.b0;
  b1_ = c.b1;
  b2_ = c.b2;
  a1_ = c.a1;
  a2_ = c.a2;
}

// ---- FilterChain ----

FilterChain::FilterChain(double sampleRate) noexcept
    : rate_(float(sampleRate)),
      k_(float(100.0 * sampleRate / 44100.0)),
      factor_(float(1.0 / (100.0 * sampleRate / 44100.0 + 1.0))) {
  for (auto& s : stage_) s = FilterStage(sampleRate, 1000.0f, 1.0f, false);
}

bool FilterChain::AdvanceStages(bool* damped) noexcept {
  if (synced_ >= stages_) {
    // Stages left out keep the state they have now.
    for (int i = stages_; i < synced_; ++i) stage_[i].FollowSmoothing(stage_[0]);
    synced_ = stages_;
    damped[0] = stage_[0].Advance();
    return true;
  }
  for (int i = 1; i < synced_; ++i) stage_[i].FollowSmoothing(stage_[0]);
  for (int i = 0; i < stages_; ++i) damped[i] = stage_[i].Advance();
  synced_ = 1;
  while (synced_ < 4 && stage_[synced_].SameSmoothing(stage_[0])) ++synced_;
  return false;
}

float FilterChain::Process(float x) noexcept {
  bool damped[4];
  const bool synced = AdvanceStages(damped);
  double y = x;
  for (int i = 0; i < stages_; ++i) {
    FilterStage& stage = stage_[i];
    const FilterStage& c = synced ? stage_[0] : stage;
    if (damped[synced ? 0 : i]) {
      stage.history_.y1 *= c.damp_;
      stage.history_.y2 *= c.damp_;
    }
    y = c.Filter(y, stage.history_);
  }
  compensation_ = (compensation_ * k_ + compensationTarget_) * factor_;
  return float(y) * compensation_;
}

namespace {

// One biquad step on a stereo pair: the same operations in the same order as one channel.
inline __m128d FilterPair(__m128d x, double* h, __m128d b0, __m128d b1, __m128d b2, __m128d a1, __m128d a2,
                          bool damp, __m128d d) noexcept {
  const __m128d x1 = _mm_load_pd(h), x2 = _mm_load_pd(h + 2);
  __m128d y1 = _mm_load_pd(h + 4), y2 = _mm_load_pd(h + 6);
  if (damp) {
    y1 = _mm_mul_pd(y1, d);
    y2 = _mm_mul_pd(y2, d);
  }
  __m128d t = _mm_add_pd(_mm_mul_pd(b0, x), _mm_mul_pd(b1, x1));
  t = _mm_add_pd(t, _mm_mul_pd(b2, x2));
  t = _mm_sub_pd(t, _mm_mul_pd(a1, y1));
  t = _mm_sub_pd(t, _mm_mul_pd(a2, y2));
  _mm_store_pd(h + 2, x1);
  _mm_store_pd(h, x);
  _mm_store_pd(h + 6, y1);
  _mm_store_pd(h + 4, t);
  return t;
}

}  // namespace

void FilterChain::ProcessStereo(float& left, float& right) noexcept {
  bool damped[4];
  __m128d y = _mm_set_pd(double(right), double(left));
  if (AdvanceStages(damped)) {
    const FilterStage& c = stage_[0];
    const __m128d b0 = _mm_set1_pd(c.b0_), b1 = _mm_set1_pd(c.b1_), b2 = _mm_set1_pd(c.b2_);
    const __m128d a1 = _mm_set1_pd(c.a1_), a2 = _mm_set1_pd(c.a2_), d = _mm_set1_pd(double(c.damp_));
    for (int i = 0; i < stages_; ++i) y = FilterPair(y, stereo_[i][0], b0, b1, b2, a1, a2, damped[0], d);
  } else {
    for (int i = 0; i < stages_; ++i) {
      const FilterStage& c = stage_[i];
      y = FilterPair(y, stereo_[i][0], _mm_set1_pd(c.b0_), _mm_set1_pd(c.b1_), _mm_set1_pd(c.b2_),
                     _mm_set1_pd(c.a1_), _mm_set1_pd(c.a2_), damped[i], _mm_set1_pd(double(c.damp_)));
    }
  }
  compensation_ = (compensation_ * k_ + compensationTarget_) * factor_;
  left = float(_mm_cvtsd_f64(y)) * compensation_;
  right = float(_mm_cvtsd_f64(_mm_unpackhi_pd(y, y))) * compensation_;
}

// ---- the voice's output stage ----

namespace {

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

// The filtered pair clipped and added to the output at gain level * fade * amp: stereo, or
// folded to one channel when right is null.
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

// MixOut's whole groups of eight samples; returns how many it did.
__attribute__((target("avx"))) int MixOutWide(const float* leftRun, const float* rightRun, const float* level,
                                              const float* fade, const float* amp, int m, float* left,
                                              float* right) noexcept {
  int i = 0;
  const __m256 scale = _mm256_set1_ps(0.175f);
  for (; i + 8 <= m; i += 8) {
    const __m256 l = SoftClip8(_mm256_mul_ps(_mm256_loadu_ps(leftRun + i), scale));
    const __m256 r = SoftClip8(_mm256_mul_ps(_mm256_loadu_ps(rightRun + i), scale));
    const __m256 gain = _mm256_mul_ps(_mm256_mul_ps(_mm256_loadu_ps(level + i), _mm256_loadu_ps(fade + i)),
                                      _mm256_loadu_ps(amp + i));
    if (!right) {
      const __m256 y = _mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(0.25f), gain), _mm256_add_ps(l, r));
      _mm256_storeu_ps(left + i, _mm256_add_ps(_mm256_loadu_ps(left + i), y));
    } else {
      const __m256 half = _mm256_mul_ps(_mm256_set1_ps(0.5f), gain);
      _mm256_storeu_ps(left + i, _mm256_add_ps(_mm256_loadu_ps(left + i), _mm256_mul_ps(half, l)));
      _mm256_storeu_ps(right + i, _mm256_add_ps(_mm256_loadu_ps(right + i), _mm256_mul_ps(half, r)));
    }
  }
  return i;
}

void MixOut(const float* leftRun, const float* rightRun, const float* level, const float* fade,
            const float* amp, int m, float* left, float* right) noexcept {
  int i = Avx2Kernels() ? MixOutWide(leftRun, rightRun, level, fade, amp, m, left, right) : 0;
  const __m128 scale = _mm_set1_ps(0.175f);
  for (; i + 4 <= m; i += 4) {
    const __m128 l = SoftClip4(_mm_mul_ps(_mm_loadu_ps(leftRun + i), scale));
    const __m128 r = SoftClip4(_mm_mul_ps(_mm_loadu_ps(rightRun + i), scale));
    const __m128 gain =
        _mm_mul_ps(_mm_mul_ps(_mm_loadu_ps(level + i), _mm_loadu_ps(fade + i)), _mm_loadu_ps(amp + i));
    if (!right) {
      const __m128 y = _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(0.25f), gain), _mm_add_ps(l, r));
      _mm_storeu_ps(left + i, _mm_add_ps(_mm_loadu_ps(left + i), y));
    } else {
      const __m128 half = _mm_mul_ps(_mm_set1_ps(0.5f), gain);
      _mm_storeu_ps(left + i, _mm_add_ps(_mm_loadu_ps(left + i), _mm_mul_ps(half, l)));
      _mm_storeu_ps(right + i, _mm_add_ps(_mm_loadu_ps(right + i), _mm_mul_ps(half, r)));
    }
  }
  for (; i < m; ++i) {
    const float l = SoftClip(leftRun[i] * 0.175f);
    const float r = SoftClip(rightRun[i] * 0.175f);
    const float gain = level[i] * fade[i] * amp[i];
    if (!right) {
      left[i] += 0.25f * gain * (l + r);
    } else {
      left[i] += 0.5f * gain * l;
      right[i] += 0.5f * gain * r;
    }
  }
}

// The oscillator frequencies and the cutoff of a run from the modulation ratios, whole groups
// of four samples; returns how many it did.
__attribute__((target("avx"))) int OscillatorRowsWide(const ModulationRun& run, const float* frequency,
                                                      double osc1Base, double osc2Base, float cutoffBase,
                                                      int m, double* f1, double* f2, float* cutoff) noexcept {
  const __m256d base1 = _mm256_set1_pd(osc1Base), base2 = _mm256_set1_pd(osc2Base);
  const __m128 cutoffScale = _mm_set1_ps(cutoffBase);
  int i = 0;
  for (; i + 4 <= m; i += 4) {
    const __m256d f = _mm256_cvtps_pd(_mm_loadu_ps(frequency + i));
    _mm256_storeu_pd(f1 + i,
                     _mm256_mul_pd(_mm256_mul_pd(_mm256_cvtps_pd(_mm_loadu_ps(run.ratio[0] + i)), base1), f));
    _mm256_storeu_pd(f2 + i,
                     _mm256_mul_pd(_mm256_mul_pd(_mm256_cvtps_pd(_mm_loadu_ps(run.ratio[1] + i)), base2), f));
    _mm_storeu_ps(cutoff + i, _mm_mul_ps(_mm_mul_ps(_mm_loadu_ps(run.ratio[2] + i), cutoffScale),
                                         _mm_loadu_ps(run.ratio[3] + i)));
  }
  return i;
}

}  // namespace

// ---- unison oscillators over a run of samples ----

namespace {

// Everything the unison oscillators read during one run, fixed for the render call except the
// per-sample rows at the end.
struct UnisonRun {
  int count;  // unison entries c + 1
  const float* ratio;
  const float* panLeft;
  const float* panRight;
  double* phase1;
  double* phase2;
  float* fold;
  FilterStage* ringA;
  FilterStage* ringB;
  const SynthContent* content;
  const float* tables1;
  const float* tables2;
  bool plain;  // LookupTable, else LookupTableInterpolated
  int tableLength;
  float toPosition;
  float aa;
  int shape1, shape2;
  float offset;
  bool sync, read1, read2;
  double radiansPerHz, invRate;
  float g1, g2, wA, wB, wC;
  float pre, makeup, amount, drive, foldLimit, k500, inv500;
  // Per sample of the run.
  const double* f1;
  const double* f2;
  const float* fm1;
  const float* fm2;
  const float* follower;
};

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

// A unison renderer fills or adds to the run: see UnisonRendererSets.
using UnisonRenderer = void (*)(const UnisonRun&, int, float*, float*) noexcept;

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

// Whether the renderer PickUnisonRenderer gives for these tables sets the run; the others add
// to a run cleared first.
bool UnisonRendererSets(bool tables) { return Avx2Kernels() && tables; }

UnisonRenderer PickUnisonRenderer(int mix, int type, bool plain, bool sync, bool tables, int count) {
  constexpr auto types = std::make_index_sequence<8>();
  if (UnisonRendererSets(tables)) {
    if (mix == 0) return PickWideType<0>(type, sync, types);
    if (mix == 1) return PickWideType<1>(type, sync, types);
    return PickWideType<2>(type, sync, types);
  }
  if (mix == 0 && type == kNone && plain && !sync && tables && count >= 4) return &RenderUnisonPlainWide;
  if (mix == 0) return PickType<0>(type, plain, types);
  if (mix == 1) return PickType<1>(type, plain, types);
  return PickType<2>(type, plain, types);
}

}  // namespace

FilterGlide FilterChain::BeginGlide() const noexcept {
  const FilterStage& c = stage_[0];
  FilterGlide g;
  g.top = rate_ * 0.5f - 10.0f;
  g.targetQ = c.targetQ_;
  g.k = c.k_;
  g.factor = c.factor_;
  g.radiansPerHz = c.radiansPerHz_;
  g.limit = c.counterLimit_;
  g.chainK = k_;
  g.chainFactor = factor_;
  g.compensationTarget = compensationTarget_;
  g.target = c.targetCutoff_;
  g.current = c.currentCutoff_;
  g.currentQ = c.currentQ_;
  g.coefficientCutoff = c.coefficientCutoff_;
  g.coefficientQ = c.coefficientQ_;
  g.settled = c.settled_;
  g.counter = c.counter_;
  g.compensation = compensation_;
  return g;
}

void FilterChain::EndGlide(const FilterGlide& g, const BiquadCoefficients& now, float lastCutoff) noexcept {
  FilterStage& c = stage_[0];
  lastCutoff_ = lastCutoff;
  c.targetCutoff_ = g.target;
  c.currentCutoff_ = g.current;
  c.currentQ_ = g.currentQ;
  c.coefficientCutoff_ = g.coefficientCutoff;
  c.coefficientQ_ = g.coefficientQ;
  c.settled_ = g.settled;
  c.counter_ = g.counter;
  c.b0_ = now.b0;
  c.b1_ = now.b1;
  c.b2_ = now.b2;
  c.a1_ = now.a1;
  c.a2_ = now.a2;
  compensation_ = g.compensation;
}

template <int kStages>
__attribute__((flatten)) void FilterChain::ProcessStereoSynced(float* left, float* right, const float* cutoff,
                                                               int m, float q, float term,
                                                               int stages) noexcept {
  // First the glide, which does not depend on the signal: the coefficients (a new row each
  // time they are computed) and the damping of each sample. Then the stages over the whole
  // run, a wavefront of stages where the processor allows.
  constexpr int kMax = 64;
  BiquadCoefficients rows[kMax + 1];
  unsigned char rowOf[kMax];
  bool damped[kMax];
  alignas(16) double signal[kMax][2];
  float gain[kMax];
  FilterStage& c = stage_[0];
  // Within a run only the cutoff moves; anything else takes the general per-sample path.
  const bool onlyCutoff = q == lastQ_ && term == lastTerm_ && stages == lastStages_;
  for (int i0 = 0; i0 < m; i0 += kMax) {
    const int len = std::min(kMax, m - i0);
    int rowCount = 1;
    rows[0] = {c.b0_, c.b1_, c.b2_, c.a1_, c.a2_};
    bool anyDamped = false;
    if (onlyCutoff) {
      // SetTargets and the first stage's Advance per sample, on locals. A raw cutoff equal to
      // the last one has the same limited value, so comparing limited values is enough.
      FilterGlide glide = BeginGlide();
      if (kStages == 4 && len >= 3 && FilterWideAvailable()) {
        // Glide and stages in one pass, their recursions side by side.
        rowCount = FilterFourStagesGlideWide(left + i0, right + i0, cutoff + i0, len, stereo_, glide, rows,
                                             double(c.damp_));
        EndGlide(glide, rows[rowCount - 1], cutoff[i0 + len - 1]);
        continue;
      }
      float limitedRun[kMax];
      for (int i = 0; i < len; ++i) limitedRun[i] = glide.Limit(cutoff[i0 + i]);
      for (int i = 0; i < len; ++i) {
        const float limited = limitedRun[i];
        if (limited != glide.target)
          for (int s = kStages; s < 4; ++s) stage_[s].SetTargets(limited, glide.targetQ);
        damped[i] = glide.Step(limited, rows, rowCount, gain[i]);
        rowOf[i] = static_cast<unsigned char>(rowCount - 1);
        anyDamped |= damped[i];
      }
      EndGlide(glide, rows[rowCount - 1], cutoff[i0 + len - 1]);
    } else {
      for (int i = 0; i < len; ++i) {
        SetTargets(cutoff[i0 + i], q, term, stages);
        damped[i] = stage_[0].Advance();
        anyDamped |= damped[i];
        const BiquadCoefficients& previous = rows[rowCount - 1];
        if (c.b0_ != previous.b0 || c.b1_ != previous.b1 || c.b2_ != previous.b2 || c.a1_ != previous.a1 ||
            c.a2_ != previous.a2)
          rows[rowCount++] = {c.b0_, c.b1_, c.b2_, c.a1_, c.a2_};
        rowOf[i] = static_cast<unsigned char>(rowCount - 1);
        compensation_ = (compensation_ * k_ + compensationTarget_) * factor_;
        gain[i] = compensation_;
      }
    }
    for (int i = 0; i < len; ++i) {
      signal[i][0] = double(left[i0 + i]);
      signal[i][1] = double(right[i0 + i]);
    }
    if (!anyDamped && kStages == 4 && len >= 3 && FilterWideAvailable()) {
      FilterFourStagesWide(signal, len, stereo_, rows, rowOf);
    } else if (!anyDamped && kStages == 2 && len >= 2 && FilterWideAvailable()) {
      FilterTwoStagesWide(signal, len, stereo_, rows, rowOf);
    } else {
      ProcessStagesPaired<kStages>(signal, len, rows, rowOf, damped, anyDamped);
    }
    for (int i = 0; i < len; ++i) {
      left[i0 + i] = float(signal[i][0]) * gain[i];
      right[i0 + i] = float(signal[i][1]) * gain[i];
    }
  }
}

template <int kStages>
void FilterChain::ProcessStagesPaired(double (*signal)[2], int len, const BiquadCoefficients* rows,
                                      const unsigned char* rowOf, const bool* damped,
                                      bool anyDamped) noexcept {
  const __m128d d = _mm_set1_pd(double(stage_[0].damp_));
  // One biquad step of a stage's history on the stereo pair x with the coefficients of sample i.
  auto step = [&](__m128d x, __m128d* h, int i) {
    if (anyDamped && damped[i]) {
      h[2] = _mm_mul_pd(h[2], d);
      h[3] = _mm_mul_pd(h[3], d);
    }
    const BiquadCoefficients& k = rows[rowOf[i]];
    __m128d t = _mm_add_pd(_mm_mul_pd(_mm_set1_pd(k.b0), x), _mm_mul_pd(_mm_set1_pd(k.b1), h[0]));
    t = _mm_add_pd(t, _mm_mul_pd(_mm_set1_pd(k.b2), h[1]));
    t = _mm_sub_pd(t, _mm_mul_pd(_mm_set1_pd(k.a1), h[2]));
    t = _mm_sub_pd(t, _mm_mul_pd(_mm_set1_pd(k.a2), h[3]));
    h[1] = h[0];
    h[0] = x;
    h[3] = h[2];
    h[2] = t;
    return t;
  };
  auto load = [&](int s, __m128d* h) {
    for (int e = 0; e < 4; ++e) h[e] = _mm_load_pd(stereo_[s][e]);
  };
  auto save = [&](int s, const __m128d* h) {
    for (int e = 0; e < 4; ++e) _mm_store_pd(stereo_[s][e], h[e]);
  };
  int s = 0;
  // Two stages at a time as a wavefront: the first filters sample i while the second filters
  // sample i - 1 with what the first gave for it, so that their recursions overlap. Each
  // stage sees the same inputs in the same order as before.
  for (; s + 2 <= kStages; s += 2) {
    __m128d ha[4], hb[4];
    load(s, ha);
    load(s + 1, hb);
    __m128d pending = step(_mm_load_pd(signal[0]), ha, 0);
    for (int i = 1; i < len; ++i) {
      const __m128d a = step(_mm_load_pd(signal[i]), ha, i);
      _mm_store_pd(signal[i - 1], step(pending, hb, i - 1));
      pending = a;
    }
    _mm_store_pd(signal[len - 1], step(pending, hb, len - 1));
    save(s, ha);
    save(s + 1, hb);
  }
  for (; s < kStages; ++s) {
    __m128d h[4];
    load(s, h);
    for (int i = 0; i < len; ++i) _mm_store_pd(signal[i], step(_mm_load_pd(signal[i]), h, i));
    save(s, h);
  }
}

bool FilterChain::RunsTogether(float q, float term, int stages) const noexcept {
  return synced_ == stages_ && stages_ == 4 && q == lastQ_ && term == lastTerm_ && stages == lastStages_ &&
         FilterWideAvailable();
}

void FilterChain::ProcessStereoRunsTogether(FilterChain* const* chains, float* const* left,
                                            float* const* right, const float* const* cutoff, int count,
                                            int len) noexcept {
  if (count == 1 || len > 64) {
    // One voice alone runs faster through its own wavefront.
    for (int k = 0; k < count; ++k) {
      FilterChain& chain = *chains[k];
      chain.ProcessStereoRun(left[k], right[k], cutoff[k], len, chain.lastQ_, chain.lastTerm_,
                             chain.lastStages_);
    }
    return;
  }
  FilterGlide glides[8];
  BiquadCoefficients rows[8];
  FilterVoice voices[8] = {};
  for (int k = 0; k < count; ++k) {
    FilterChain& chain = *chains[k];
    const FilterStage& c = chain.stage_[0];
    glides[k] = chain.BeginGlide();
    rows[k] = {c.b0_, c.b1_, c.b2_, c.a1_, c.a2_};
    voices[k] = {left[k], right[k], cutoff[k], chain.stereo_, &glides[k], &rows[k], double(c.damp_)};
  }
  FilterFourStagesGlideTogetherWide(voices, count, len);
  for (int k = 0; k < count; ++k) chains[k]->EndGlide(glides[k], rows[k], cutoff[k][len - 1]);
}

void FilterChain::ProcessStereoRun(float* left, float* right, const float* cutoff, int m, float q, float term,
                                   int stages) noexcept {
  if (m <= 0) return;
  // Stages already gliding as one, with only the cutoff free to move, stay so over the run.
  if (synced_ == stages_ && q == lastQ_ && term == lastTerm_ && stages == lastStages_) {
    switch (stages_) {
      case 1:
        return ProcessStereoSynced<1>(left, right, cutoff, m, q, term, stages);
      case 2:
        return ProcessStereoSynced<2>(left, right, cutoff, m, q, term, stages);
      case 3:
        return ProcessStereoSynced<3>(left, right, cutoff, m, q, term, stages);
      case 4:
        return ProcessStereoSynced<4>(left, right, cutoff, m, q, term, stages);
      default:
        break;
    }
  }
  // Otherwise the first sample settles the stage count and whether the stages glide as one.
  SetTargets(cutoff[0], q, term, stages);
  ProcessStereo(left[0], right[0]);
  if (m == 1) return;
  if (synced_ == stages_) {
    switch (stages_) {
      case 1:
        return ProcessStereoSynced<1>(left + 1, right + 1, cutoff + 1, m - 1, q, term, stages);
      case 2:
        return ProcessStereoSynced<2>(left + 1, right + 1, cutoff + 1, m - 1, q, term, stages);
      case 3:
        return ProcessStereoSynced<3>(left + 1, right + 1, cutoff + 1, m - 1, q, term, stages);
      case 4:
        return ProcessStereoSynced<4>(left + 1, right + 1, cutoff + 1, m - 1, q, term, stages);
      default:
        break;
    }
  }
  for (int i = 1; i < m; ++i) {
    SetTargets(cutoff[i], q, term, stages);
    ProcessStereo(left[i], right[i]);
  }
}

// ---- SynthVoice ----

SynthVoice::SynthVoice(float sampleRate, int channels, const ParSet* parSet, SynthContent* content,
                       SynthRandom* random) noexcept
    : rate_(sampleRate),
      r_(sampleRate / 44100.0f),
      channels_(channels),
      parSet_(parSet),
      content_(content),
      random_(random),
      reader_(parSet->tableQuality ? &LookupTableInterpolated : &LookupTable),
      modulators_(sampleRate),
      amp_(sampleRate, parSet->ampShape != 0),
      osc1Gain_(sampleRate),
      osc2Gain_(sampleRate),
      distortion_(sampleRate) {
  k500_ = 500.0f * r_;
  inv500_ = 1.0f / (k500_ + 1.0f);
  followUp_ = r_ * 100.0f;
  followDown_ = r_ * 1000.0f;
  followUpFactor_ = 1.0f / (followUp_ + 1.0f);
  followDownFactor_ = 1.0f / (followDown_ + 1.0f);
  radiansPerHz_ = kTwoPi / double(rate_);
  invRate_ = 1.0 / double(rate_);
  dcK_ = 625.0 * double(r_) * double(r_);
  dcFactor_ = 1.0 / (dcK_ + 1.0);
  for (int k = 0; k < kUnison; ++k) {
    ringA_[k] = FilterStage(sampleRate, 500.0f, 4.0f, true);
    ringB_[k] = FilterStage(sampleRate, 500.0f, 4.0f, true);
  }
  chain_ = FilterChain(sampleRate);
  ampVelocitySmoothed_ = parSet->ampVelocity;
  ampLevelSmoothed_ = parSet->ampLevel;
  amp_.Configure(parSet->ampAttack, parSet->ampDecay, parSet->ampSustain, parSet->ampRelease);
  ComputeUnisonTables();

  const ParSet& p = *parSet_;
  const int mode = p.keySyncMode;
  const bool reseed = p.keySyncReseed != 0;
  const double step = kTwoPi / 32768.0;
  if (mode == 0) {
    // phases stay 0
  } else if (mode == 1 && reseed) {
    random_->Seed(0);
    for (int k = 0; k < kUnison; ++k) phase1_[k] = phase2_[k] = double(random_->Next()) * step;
  } else {
    for (int k = 0; k < kUnison; ++k) {
      phase1_[k] = double(random_->Next()) * step;
      phase2_[k] = double(random_->Next()) * step;
    }
  }
  if (p.unisonCount != 1 && mode != -1) phase1_[0] = phase2_[0] = 0.0;
  if (RetriggersOnStart()) {
    retriggerState_ = -1;
    retriggerGain_ = 0.0f;
  } else {
    retriggerState_ = 0;
    retriggerGain_ = 1.0f;
  }
}

bool SynthVoice::RetriggersOnStart() const noexcept {
  const int mode = parSet_->keySyncMode;
  return mode == 0 || (mode == 1 && parSet_->keySyncReseed != 0);
}

void SynthVoice::ComputeUnisonTables() noexcept {
  const ParSet& p = *parSet_;
  const int c = std::clamp(int(p.unisonCount), 0, kUnison - 1);
  const bool cluster = p.cluster != 0;
  // Recomputed per render call, mostly from the same settings: the tables are theirs alone.
  if (c == tablesCount_ && cluster == tablesCluster_ && p.spread == tablesSpread_ &&
      p.detune == tablesDetune_)
    return;
  tablesCount_ = c;
  tablesCluster_ = cluster;
  tablesSpread_ = p.spread;
  tablesDetune_ = p.detune;
  for (int b = 0; b < kUnison; ++b) {
    const float s = (b % 2 == 0) ? 1.0f : -1.0f;
    const float cents = p.cluster ? float(b) * p.spread : s * float(b) * p.detune / float(c + 1);
    ratio_[b] = Exp2Lookup(cents / 1200.0f);
    pan_[b] = s;
  }
  if (c != 1) pan_[0] = 0.0f;
  for (float& pan : pan_) pan = (pan + 1.0f) * 0.5f;
}

void SynthVoice::ResetPhases() noexcept {
  const ParSet& p = *parSet_;
  phase1_[0] = phase2_[0] = 0.0;
  if (p.keySyncMode == 0) {
    for (int k = 1; k < kUnison; ++k) phase1_[k] = phase2_[k] = 0.0;
  } else if (p.keySyncMode == 1 && p.keySyncReseed != 0) {
    random_->Seed(0);
    const double step = kTwoPi / 32768.0;
    for (int k = 1; k < kUnison; ++k) phase1_[k] = phase2_[k] = double(random_->Next()) * step;
  }
  for (int s = 0; s < 2; ++s) {
    modulators_.Lfo(s).SetPhase(0.0);
    modulators_.Lfo(s).SetFade(0.0f);
  }
}

void SynthVoice::Reset() noexcept {
  const ParSet& p = *parSet_;
  if (RetriggersOnStart()) retriggerState_ = 1;
  frequency_ = 0.0f;
  target_ = 0.0f;
  dcL_ = dcR_ = 0.0;
  samplesSinceStart_ = 0;
  // A slot reused while it was fading out plays its new note in full.
  kill_ = false;
  fadeCounter_ = 256;
  ComputeUnisonTables();
  modulators_.Reset(p);
  amp_.Reset();
  amp_.Configure(p.ampAttack, p.ampDecay, p.ampSustain, p.ampRelease);
}

void SynthVoice::Start(float frequency, float velocity) noexcept {
  velocity_ = ComputeVelocityValues(*parSet_, velocity);
  target_ = frequency;
  if (frequency_ == 0.0f || std::fabs(frequency_ - target_) < 0.001f) frequency_ = target_;
  samplesSinceStart_ = 0;
  active_ = true;
}

int SynthVoice::Render(float* const* outputs, int n) noexcept { return RenderCall(outputs, n, false); }

bool SynthVoice::RenderFront(int n) noexcept {
  // One run: the filter is left pending when the chain can take it with others.
  return RenderCall(nullptr, n, true) < 0;
}

int SynthVoice::RenderBack(float* const* outputs, int n) noexcept {
  const int m = run_.length;
  MixOut(run_.left, run_.right, run_.level, run_.fade, run_.amp, m, outputs[0],
         channels_ >= 2 ? outputs[1] : nullptr);
  samplesSinceStart_ += m;
  if (run_.ends) {
    active_ = false;
    return m;
  }
  return n;
}

void SynthVoice::FilterTogether(SynthVoice* const* voices, int count) noexcept {
  for (int v = 0; v < count;) {
    const int group = std::min(8, count - v);
    FilterChain* chains[8];
    float* left[8];
    float* right[8];
    const float* cutoff[8];
    for (int k = 0; k < group; ++k) {
      SynthVoice& voice = *voices[v + k];
      chains[k] = &voice.chain_;
      left[k] = voice.run_.left;
      right[k] = voice.run_.right;
      cutoff[k] = voice.run_.cutoff;
    }
    FilterChain::ProcessStereoRunsTogether(chains, left, right, cutoff, group, voices[v]->run_.length);
    v += group;
  }
}

int SynthVoice::RenderCall(float* const* outputs, int n, bool split) noexcept {
  const ParSet& p = *parSet_;
  const int type = std::clamp(int(p.distortionType), 0, 7);
  ComputeUnisonTables();
  if (!active_) return 0;

  const int c = std::clamp(int(p.unisonCount), 0, kUnison - 1);
  // The note's table read and its tracking ratio keep their values while their inputs do.
  if (!(frequency_ == noteFrequency_ && p.keytrack == noteKeytrack_)) {
    noteFrequency_ = frequency_;
    noteKeytrack_ = p.keytrack;
    note_ = FrequencyToNote(frequency_);
    keytrackRatio_ = Exp2Lookup((note_ - 60.0f) * p.keytrack / 12.0f);
  }
  const float note = note_;
  const float kt = keytrackRatio_;

  float keyPan = Clamp(note / 64.0f - 0.5f, 0.0f, 1.0f);
  const float width = p.panWidth;
  const float absWidth = std::fabs(width);
  const bool flip = !(width > 0.0f);
  if (flip) keyPan = 1.0f - keyPan;
  const float panBase = (1.0f - absWidth) * 0.75f;
  if (c == 0) {
    gL_ = (1.0f - keyPan) * absWidth + panBase;
    gR_ = keyPan * absWidth + panBase;
  }
  // The bend ratio and the blend weights keep their values while their inputs do.
  const double bendExponent = double(p.pitchBendRange) * double(bend_) / 12.0;
  if (!(bendExponent == bendExponent_)) {
    bendExponent_ = bendExponent;
    beta_ = std::exp2(bendExponent);
  }
  const double beta = beta_;
  const float nu = 1.0f / std::sqrt(float(c + 1));

  const float drive = distortion_.Value() + velocity_.distortionTerm;
  const float amount = type != kNone ? Clamp(drive, 0.0f, 1.0f) : 0.0f;
  // The drive pre-gain and its make-up depend only on the drive, fixed for this call. With
  // type NONE the pre-gain still applies above a drive of 1.
  float pre = 1.0f, makeup = 1.0f;
  if (drive > 1.0f) {
    pre = std::pow(10.0f, drive - 1.0f) * drive;
    switch (type) {
      case kWaveFold:
        makeup = 1.0f / drive;
        break;
      case kChebyshev:
        makeup = 2.0f / Shape(type, pre, drive);
        break;
      case kHarmonic:
      case kOdd:
      case kEven:
      case kHardClip:
        makeup = 1.41421356f / Shape(type, pre, drive);
        break;
      default:
        break;
    }
  }
  const float foldLimit = drive > 1.0f ? 64.0f - 20.0f * std::sqrt(drive - 1.0f) * std::sqrt(drive) : 0.0f;

  static const float kBlendX[3] = {0.0f, 0.5f, 1.0f};
  static const float kA[3] = {1.0f, 0.0f, 0.0f};
  static const float kB[3] = {0.0f, 1.0f, 0.0f};
  static const float kC[3] = {0.0f, 0.0f, 1.0f};
  const int mix = std::clamp(int(p.mixMode), 0, 2);
  const float rho = mix == 0 ? 1.0f : (mix == 1 ? 2.0f : 1.5f);
  const float blend = osc1Gain_.Value() + velocity_.blendTerm;
  if (!(blend == blend_)) {
    blend_ = blend;
    blendA_ = PiecewiseLinear(blend, kBlendX, kA, 3);
    blendB_ = PiecewiseLinear(blend, kBlendX, kB, 3);
    blendC_ = PiecewiseLinear(blend, kBlendX, kC, 3);
  }
  const float wA = blendA_;
  const float wB = blendB_ * rho;
  const float wC = blendC_;
  const float g1 = Clamp(osc1Gain_.Value() - velocity_.blendTerm, 0.0f, 1.0f);
  const float g2 = Clamp(osc2Gain_.Value() + velocity_.blendTerm, 0.0f, 1.0f);

  const bool wholeBlock = n == blockLength_;
  const float glide = p.glideCoefficient;
  const float glideFactor = 1.0f / (glide + 1.0f);
  const float k500 = k500_, inv500 = inv500_;
  const float followUp = followUp_, followDown = followDown_;
  const float followUpFactor = followUpFactor_, followDownFactor = followDownFactor_;
  // One sample of the retrigger fade, the velocity-weighted envelope gain and its follower; the
  // envelope itself is stepped by the caller.
  auto amplitudeStep = [&](float& fade) noexcept {
    fade = 1.0f;
    if (kill_) {
      fade = float(fadeCounter_) * (1.0f / 256.0f);
      --fadeCounter_;
    }
    ampVelocitySmoothed_ = (k500 * ampVelocitySmoothed_ + p.ampVelocity) * inv500;
    const float env = amp_.Value();
    const float ampGain =
        env * (ampVelocitySmoothed_ * velocity_.ampVelocity + (1.0f - ampVelocitySmoothed_));
    if (ampGain <= follower_)
      follower_ = (follower_ * followDown + ampGain) * followDownFactor;
    else
      follower_ = (follower_ * followUp + ampGain) * followUpFactor;
    return ampGain;
  };
  const double radiansPerHz = radiansPerHz_, invRate = invRate_;
  const float aa = p.antiAliasingRatio;
  const int shape1 = p.osc1Shape, shape2 = p.osc2Shape;
  const float offset = p.phaseOffset;
  const bool sync = p.sync != 0;
  const bool cluster = c > 1 && p.cluster != 0;
  const float spreadOctaves = std::fabs(p.spread / 1200.0f);
  const bool dc = p.dcSuppression != 0;
  const double dcK = dcK_, dcFactor = dcFactor_;
  const float cutoffBase = kt * p.cutoff * velocity_.cutoffRatio;
  const int stages = p.filterStages;
  const float stageQ = p.stageQ;
  const float compensation = p.resonanceCompensation;
  float* out0 = split ? nullptr : outputs[0];
  float* out1 = !split && channels_ >= 2 ? outputs[1] : nullptr;
  const double osc1Base = double(p.osc1Ratio) * double(velocity_.osc1PitchRatio) * beta;
  const double osc2Base = double(p.osc2Ratio) * double(velocity_.osc2PitchRatio) * beta;

  // Per unison entry: the pan gains with the normalisation and cluster gain folded in.
  float panLeft[kUnison], panRight[kUnison];
  for (int k = 0; k <= c; ++k) {
    if (c == 0) {
      panLeft[k] = gL_ * nu;
      panRight[k] = gR_ * nu;
    } else {
      const float clusterGain = cluster ? 1.5f / (1.0f + 0.75f * std::sqrt(float(k)) * spreadOctaves) : 1.0f;
      const float pk = flip ? 1.0f - pan_[k] : pan_[k];
      panLeft[k] = ((1.0f - pk) * absWidth + panBase) * nu * clusterGain;
      panRight[k] = (pk * absWidth + panBase) * nu * clusterGain;
    }
  }
  // A table read whose oscillator is mixed in at gain 0 would only be multiplied by 0.
  const bool read1 = mix != 0 || g1 != 0.0f;
  const bool read2 = mix != 0 || g2 != 0.0f;
  // The readers called directly, so that they inline into the unison loop.
  const bool plain = reader_ == &LookupTable;
  const float* tables1 = content_->Table(shape1, 0);
  const float* tables2 = content_->Table(shape2, 0);
  const int tableLength = content_->TableLength();
  const float toPosition = content_->PhaseToPosition();

  ModulationOutputs mod;
  if (retriggerState_ == 0) {
    // Runs of up to kRun samples in stages: amplitude (which also finds where the voice ends),
    // glide, modulators, oscillators, then the filters and the output. Every piece of state is
    // stepped in the same order as sample by sample, so the result is the same.
    constexpr int kRun = ModulationRun::kMaxSamples;
    static_assert(kRun % 4 == 0, "runs are filled four samples at a time");
    UnisonRun unison;  // every field is set below
    unison.count = c + 1;
    unison.ratio = ratio_;
    unison.panLeft = panLeft;
    unison.panRight = panRight;
    unison.phase1 = phase1_;
    unison.phase2 = phase2_;
    unison.fold = fold_;
    unison.ringA = ringA_;
    unison.ringB = ringB_;
    unison.content = content_;
    unison.tables1 = tables1;
    unison.tables2 = tables2;
    unison.plain = plain;
    unison.tableLength = tableLength;
    unison.toPosition = toPosition;
    unison.aa = aa;
    unison.shape1 = shape1;
    unison.shape2 = shape2;
    unison.offset = offset;
    unison.sync = sync;
    unison.read1 = read1;
    unison.read2 = read2;
    unison.radiansPerHz = radiansPerHz;
    unison.invRate = invRate;
    unison.g1 = g1;
    unison.g2 = g2;
    unison.wA = wA;
    unison.wB = wB;
    unison.wC = wC;
    unison.pre = pre;
    unison.makeup = makeup;
    unison.amount = amount;
    unison.drive = drive;
    unison.foldLimit = foldLimit;
    unison.k500 = k500;
    unison.inv500 = inv500;
    const bool tables = tables1 != nullptr && tables2 != nullptr;
    const UnisonRenderer renderUnison = PickUnisonRenderer(mix, type, plain, sync, tables, c + 1);
    const bool rendererSets = UnisonRendererSets(tables);

    ModulationRun run;
    static_assert(RunRows::kSamples == kRun);
    alignas(16) float followRun[kRun], frequencyRun[kRun];
    float* const fadeRun = run_.fade;
    float* const ampRun = run_.amp;
    float* const cutoffRun = run_.cutoff;
    float* const levelRun = run_.level;
    float* const leftRun = run_.left;
    float* const rightRun = run_.right;
    alignas(16) double f1Run[kRun], f2Run[kRun];
    unison.f1 = f1Run;
    unison.f2 = f2Run;
    unison.fm1 = run.fm[0];
    unison.fm2 = run.fm[1];
    unison.follower = followRun;
    for (int done = 0; done < n;) {
      const int len = std::min(kRun, n - done);
      int m = len;
      bool ends = false;
      // A held note whose envelope, smoothers and glide have all come to rest would step every
      // one of them to the value it has: the run is those values.
      const float steadyGain =
          amp_.Value() * (ampVelocitySmoothed_ * velocity_.ampVelocity + (1.0f - ampVelocitySmoothed_));
      const bool steady =
          !kill_ && amp_.IsSteady() &&
          (k500 * ampVelocitySmoothed_ + p.ampVelocity) * inv500 == ampVelocitySmoothed_ &&
          (k500 * ampLevelSmoothed_ + p.ampLevel) * inv500 == ampLevelSmoothed_ &&
          (glide * frequency_ + target_) * glideFactor == frequency_ &&
          (steadyGain <= follower_ ? (follower_ * followDown + steadyGain) * followDownFactor
                                   : (follower_ * followUp + steadyGain) * followUpFactor) == follower_;
      if (steady) {
        const __m128 one = _mm_set1_ps(1.0f), gain = _mm_set1_ps(steadyGain), follow = _mm_set1_ps(follower_),
                     frequency = _mm_set1_ps(frequency_), level = _mm_set1_ps(ampLevelSmoothed_);
        // Whole groups of four: the arrays hold kRun (a multiple of four) samples.
        for (int i = 0; i < len; i += 4) {
          _mm_store_ps(fadeRun + i, one);
          _mm_store_ps(ampRun + i, gain);
          _mm_store_ps(followRun + i, follow);
          _mm_store_ps(frequencyRun + i, frequency);
          _mm_store_ps(levelRun + i, level);
        }
      }
      for (int i = 0; i < (steady ? 0 : len); ++i) {
        float fade;
        const float ampGain = amplitudeStep(fade);
        amp_.Step();
        // Glide and level smoothing run beside the envelope: chains of their own.
        frequency_ = (glide * frequency_ + target_) * glideFactor;
        ampLevelSmoothed_ = (k500 * ampLevelSmoothed_ + p.ampLevel) * inv500;
        fadeRun[i] = fade;
        ampRun[i] = ampGain;
        followRun[i] = follower_;
        frequencyRun[i] = frequency_;
        levelRun[i] = ampLevelSmoothed_;
        if (amp_.IsDone() || fadeCounter_ < 0) {
          m = i + 1;
          ends = true;
          break;
        }
      }
      modulators_.EvaluateRun(p, *content_, velocity_, wholeBlock ? done : chunkOffset_, wholeBlock,
                              frequencyRun, beta, m, run);
      for (int i = Avx2Kernels() ? OscillatorRowsWide(run, frequencyRun, osc1Base, osc2Base, cutoffBase, m,
                                                      f1Run, f2Run, cutoffRun)
                                 : 0;
           i < m; ++i) {
        f1Run[i] = double(run.ratio[0][i]) * osc1Base * double(frequencyRun[i]);
        f2Run[i] = double(run.ratio[1][i]) * osc2Base * double(frequencyRun[i]);
        cutoffRun[i] = run.ratio[2][i] * cutoffBase * run.ratio[3][i];
      }
      osc1Gain_.Advance(p.osc1Gain, m);
      osc2Gain_.Advance(p.osc2Gain, m);
      distortion_.Advance(p.filterDistortion, m);

      if (!rendererSets) {
        ZeroRun(leftRun, m);
        ZeroRun(rightRun, m);
      }
      renderUnison(unison, m, leftRun, rightRun);

      if (dc) {
        for (int i = 0; i < m; ++i) {
          dcL_ = (dcL_ * dcK + double(leftRun[i])) * dcFactor;
          leftRun[i] = float(double(leftRun[i]) - dcL_);
          dcR_ = (dcR_ * dcK + double(rightRun[i])) * dcFactor;
          rightRun[i] = float(double(rightRun[i]) - dcR_);
        }
      }
      if (split) {
        // The only run of the call: RenderBack finishes it.
        run_.length = m;
        run_.ends = ends;
        if (m == n && !ends && m >= 3 && chain_.RunsTogether(stageQ, compensation, stages)) return -1;
        chain_.ProcessStereoRun(leftRun, rightRun, cutoffRun, m, stageQ, compensation, stages);
        return m;
      }
      chain_.ProcessStereoRun(leftRun, rightRun, cutoffRun, m, stageQ, compensation, stages);
      MixOut(leftRun, rightRun, levelRun, fadeRun, ampRun, m, out0 + done, out1 ? out1 + done : nullptr);
      samplesSinceStart_ += m;
      done += m;
      if (ends) {
        active_ = false;
        return done;
      }
    }
    return n;
  }

  // Sample by sample while a retrigger fades: its end resets the phases within the call.
  for (int j = 0; j < n; ++j) {
    const int u = wholeBlock ? j : chunkOffset_;
    frequency_ = (glide * frequency_ + target_) * glideFactor;
    float fade;
    const float ampGain = amplitudeStep(fade);

    modulators_.Evaluate(p, *content_, velocity_, u, frequency_, beta, mod);
    modulators_.Step();
    amp_.Step();

    const double f1 = double(mod.ratio[0]) * osc1Base * double(frequency_);
    const double f2 = double(mod.ratio[1]) * osc2Base * double(frequency_);
    osc1Gain_.Step(p.osc1Gain);
    osc2Gain_.Step(p.osc2Gain);
    distortion_.Step(p.filterDistortion);

    float left = 0.0f, right = 0.0f;
    for (int k = 0; k <= c; ++k) {
      const double rf1 = double(ratio_[k]) * f1;
      const double rf2 = double(ratio_[k]) * f2;
      const double inc1 = double(mod.fm[0]) + rf1 * radiansPerHz;
      const double inc2 = double(mod.fm[1]) + rf2 * radiansPerHz;
      const float b1 = float(std::fabs(rf1 * invRate)), b2 = float(std::fabs(rf2 * invRate));
      const float o1 =
          !read1 ? 0.0f
          : plain
              ? detail::LookupSetTables(tables1, tableLength, toPosition, float(phase1_[k]), b1, aa, offset)
              : LookupTableInterpolated(*content_, float(phase1_[k]), b1, aa, shape1, offset);
      float o2 = !read2  ? 0.0f
                 : plain ? detail::LookupSetTables(tables2, tableLength, toPosition, float(phase2_[k]), b2,
                                                   aa, offset)
                         : LookupTableInterpolated(*content_, float(phase2_[k]), b2, aa, shape2, offset);
      phase1_[k] += inc1;
      phase2_[k] += inc2;
      if (sync) {
        if ((inc1 < 0.0 && phase1_[k] < 0.0) || (inc1 >= 0.0 && phase1_[k] >= kTwoPi)) phase2_[k] = 0.0;
        const float x = float((phase1_[k] - 3.141592653589793) / 3.141592653589793);
        const float x2 = x * x;
        o2 *= std::max(1.0f - x2 * x2, 0.0f);
      }
      phase1_[k] = WrapPhase(phase1_[k]);
      phase2_[k] = WrapPhase(phase2_[k]);

      float y;
      if (mix == 0) {
        y = o1 * g1 + o2 * g2;
      } else {
        float q;
        if (mix == 1) {
          q = o1 * wB * o2;
        } else {
          ringA_[k].Step();
          ringB_[k].Step();
          const float pr = float(ringA_[k].Filter(o1)) * float(ringB_[k].Filter(o2));
          const float sign = pr > 0.0f ? 1.0f : (pr < 0.0f ? -1.0f : 0.0f);
          q = sign * FastCbrt(std::fabs(pr)) * wB;
        }
        y = wA * o1 + SoftClip(q) + wC * o2;
      }

      y *= pre;
      float shaped;
      const float x = amount * follower_ * y * 4.0f;
      if (type == kWaveFold) {
        const float t = 2.0f * x;
        float d = std::fabs(t) - 0.5f;
        d = (std::fabs(d) - 0.25f) * d;
        fold_[k] = (k500 * fold_[k] + d) * inv500;
        float e = (d - fold_[k] + t) * 0.23f;
        if (drive > 1.0f) {
          if (e > foldLimit)
            e = 2.0f * foldLimit - e;
          else if (e < -foldLimit)
            e = -2.0f * foldLimit - e;
        }
        shaped = e;
      } else {
        shaped = Shape(type, x, drive);
      }
      y = (0.25f * amount * shaped + (1.0f - amount) * y) * makeup;

      left += y * panLeft[k];
      right += y * panRight[k];
    }

    if (dc) {
      dcL_ = (dcL_ * dcK + double(left)) * dcFactor;
      left = float(double(left) - dcL_);
      dcR_ = (dcR_ * dcK + double(right)) * dcFactor;
      right = float(double(right) - dcR_);
    }

    const float cutoff = mod.ratio[2] * cutoffBase * mod.ratio[3];
    chain_.SetTargets(cutoff, stageQ, compensation, stages);
    chain_.ProcessStereo(left, right);
    left = SoftClip(left * 0.175f);
    right = SoftClip(right * 0.175f);

    if (retriggerState_ != 0) {
      left *= retriggerGain_;
      right *= retriggerGain_;
      if (retriggerState_ == -1) {
        retriggerGain_ += 1.0f / 64.0f;
        if (retriggerGain_ > 1.0f) {
          retriggerGain_ = 1.0f;
          retriggerState_ = 0;
        }
      } else {
        retriggerGain_ -= 1.0f / 64.0f;
        if (retriggerGain_ < 0.0f) {
          retriggerGain_ = 0.0f;
          retriggerState_ = -1;
          ResetPhases();
        }
      }
    }

    ampLevelSmoothed_ = (k500 * ampLevelSmoothed_ + p.ampLevel) * inv500;
    const float gain = ampLevelSmoothed_ * fade * ampGain;
    if (!out1) {
      out0[j] += 0.25f * gain * (left + right);
    } else {
      out0[j] += 0.5f * gain * left;
      out1[j] += 0.5f * gain * right;
    }

    ++samplesSinceStart_;
    if (amp_.IsDone() || fadeCounter_ < 0) {
      active_ = false;
      return j + 1;
    }
  }
  return n;
}

}  // namespace Qor::Synth

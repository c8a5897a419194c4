#include "product/engines/synth/voice/SynthFilter.h"

#include <algorithm>

#include <immintrin.h>

#include "product/engines/synth/shared/SynthMath.h"
#include "product/engines/synth/voice/SynthFilterWide.h"

namespace Qor::Synth {

namespace {
constexpr double kTwoPi = 6.283185307179586;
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

}  // namespace Qor::Synth

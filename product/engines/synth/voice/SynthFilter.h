// The voice's low-pass: smoothed RBJ biquad stages (cutoff and Q glide toward their targets)
// and the chain of up to four of them, per channel or as a stereo pair sharing coefficients.
// Frequencies in Hz, times in samples at the chain's rate.
#pragma once

#include <cmath>

#include "product/dsp/BiquadCoefficients.h"
#include "product/engines/synth/shared/SynthMath.h"

namespace Qor::Synth {

using Qor::BiquadCoefficients;

// Filter history of one channel through one stage.
struct BiquadHistory {
  double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
};

// RBJ low-pass at cutoff (Hz) and q, with radiansPerHz = 2 pi / rate.
BiquadCoefficients LowPassCoefficients(float cutoff, float q, float radiansPerHz) noexcept;

// One step of a filter stage's cutoff and Q glide toward their targets (one-pole k, factor
// 1 / (k + 1)); settles on the targets once within a few units in the last place. Returns
// true when the resonant history is to be damped first.
inline bool GlideStep(float& current, float& currentQ, float target, float targetQ, float k, float factor,
                      bool& settled) noexcept {
  // A large fall toward a very low cutoff lets the resonant state bleed off first.
  const bool damp = std::fabs(current - target) > 10.0f && target < 50.0f;
  current = (k * current + target) * factor;
  currentQ = (k * currentQ + targetQ) * factor;
  if (std::fabs(current - target) <= 1e-6f * std::fabs(target) &&
      std::fabs(currentQ - targetQ) <= 1e-6f * std::fabs(targetQ)) {
    current = target;
    currentQ = targetQ;
    settled = true;
  }
  return damp;
}

// The per-sample glide of a filter chain whose stages glide as one, with only the cutoff
// moving: the first stage's smoothing and the chain's compensation gain, held in locals.
struct FilterGlide {
  // Fixed over a run.
  float top, targetQ, k, factor, radiansPerHz;
  int limit;
  float chainK, chainFactor, compensationTarget;
  // Stepped.
  float target, current, currentQ, coefficientCutoff, coefficientQ;
  bool settled;
  int counter;
  float compensation;

  // The chain's limits on a cutoff: 10 Hz up to top; NaN goes to top.
  __attribute__((always_inline)) float Limit(float cutoff) const noexcept {
    if (!(cutoff <= top)) cutoff = top;
    if (cutoff < 10.0f) cutoff = 10.0f;
    return cutoff;
  }
  // One sample at a limited cutoff. Returns true when the resonant history is to be damped
  // before filtering; new coefficients go to rows[rowCount++]; gain is the sample's
  // compensation gain.
  __attribute__((always_inline)) bool Step(float limited, BiquadCoefficients* rows, int& rowCount,
                                           float& gain) noexcept {
    if (limited != target) {
      settled = false;
      target = limited;
    }
    const bool damp = !settled && GlideStep(current, currentQ, target, targetQ, k, factor, settled);
    if (counter == 0 && (current != coefficientCutoff || currentQ != coefficientQ)) {
      coefficientCutoff = current;
      coefficientQ = currentQ;
      rows[rowCount++] = LowPassCoefficients(current, currentQ, radiansPerHz);
    }
    if (counter > limit)
      counter = 0;
    else
      ++counter;
    compensation = (compensation * chainK + compensationTarget) * chainFactor;
    gain = compensation;
    return damp;
  }
  // Whether Step would leave everything but the counter as it is for cutoffs limited to the
  // target: settled on it, the coefficients computed for the current cutoff, and the compensation
  // gain at the fixed point of its recursion (a constant target brings it there).
  __attribute__((always_inline)) bool Rests() const noexcept {
    if (!settled || current != coefficientCutoff || currentQ != coefficientQ) return false;
    return (compensation * chainK + compensationTarget) * chainFactor == compensation;
  }
  // len steps of a resting glide (see Rests): only the counter moves. It runs through
  // 0..limit + 1 and back to 0, so after the first step it is a count modulo limit + 2.
  __attribute__((always_inline)) void StepResting(int len) noexcept {
    if (len <= 0) return;
    if (counter > limit) {
      counter = 0;
      --len;
    }
    counter = int((long long)counter + len) % (limit + 2);
  }
};

// Smoothed RBJ biquad (low-pass in the voice). Cutoff and Q glide toward their targets with a
// one-pole of 100*r; the coefficients follow about every 32*r samples. The stage filters its own
// history and, in a stereo chain, a second channel's with the same coefficients.
class FilterStage {
 public:
  FilterStage() = default;
  // With setCurrent the stage starts at the targets with its coefficients computed; without,
  // the first SetTargets jumps there.
  FilterStage(double sampleRate, float cutoff, float q, bool setCurrent) noexcept;
  void SetTargets(float cutoff, float q) noexcept;
  // One smoothing step; a second channel's history is damped along with the stage's own.
  void Step(BiquadHistory* other = nullptr) noexcept;
  // The smoothing part of Step without touching any history; true when the resonant history
  // is to be damped.
  bool Advance() noexcept;
  // Whether the two stages glide and filter alike (everything but the history is equal), and
  // taking over another stage's smoothing state and coefficients.
  bool SameSmoothing(const FilterStage& other) const noexcept;
  void FollowSmoothing(const FilterStage& leader) noexcept;
  double Filter(double x) noexcept { return Filter(x, m_history); }
  double Filter(double x, BiquadHistory& h) const noexcept {
    const BiquadCoefficients& k = m_coefficients;
    const double y = k.b0 * x + k.b1 * h.x1 + k.b2 * h.x2 - k.a1 * h.y1 - k.a2 * h.y2;
    h.x2 = h.x1;
    h.x1 = x;
    h.y2 = h.y1;
    h.y1 = y;
    return y;
  }
  float CurrentCutoff() const noexcept { return m_currentCutoff; }
  float CurrentQ() const noexcept { return m_currentQ; }

 private:
  void ComputeCoefficients() noexcept;

  float m_rate = 44100.0f;
  float m_r = 1.0f;
  float m_k = 100.0f;
  float m_factor = 1.0f / 101.0f;
  float m_radiansPerHz = 0.0f;
  float m_damp = 1.0f;  // 180r / (180r + 1)
  float m_targetCutoff = 1000.0f;
  float m_currentCutoff = -1.0f;
  float m_targetQ = 1.0f;
  float m_currentQ = 1.0f;
  float m_coefficientCutoff = -1.0f;  // the values the coefficients were computed for
  float m_coefficientQ = -1.0f;
  bool m_settled = false;  // current equals target: the smoothing has nothing left to do
  int m_counter = 0;
  int m_counterLimit = 32;
  BiquadCoefficients m_coefficients{1.0, 0.0, 0.0, 0.0, 0.0};
  BiquadHistory m_history;

  friend class FilterChain;
};

// Up to four FilterStage in series with a resonance compensation gain, for one channel or for
// a stereo pair that shares the smoothing and the coefficients. A chain serves either one
// channel (Process) or a stereo pair (ProcessStereo), whose histories it keeps side by side.
// The stages all receive the same targets, so while they are all stepped they glide alike:
// the smoothing is then computed once, by the first stage, for all of them.
class FilterChain {
 public:
  FilterChain() = default;
  explicit FilterChain(double sampleRate) noexcept;
  // Cutoff limited to 10..rate/2 - 10 Hz, Q to 0.1..100, stages to 1..4; the compensation
  // gain moves toward 1 / (1 + stages * term).
  void SetTargets(float cutoff, float q, float term, int stages) noexcept;
  float Process(float x) noexcept;
  void ProcessStereo(float& left, float& right) noexcept;
  // SetTargets(cutoff[i], q, term, stages) and ProcessStereo(left[i], right[i]) for i < m.
  void ProcessStereoRun(float* left, float* right, const float* cutoff, int m, float q, float term,
                        int stages) noexcept;
  // Whether a run with these settings would take the four stages gliding as one with only the
  // cutoff moving: the case ProcessStereoRunsTogether serves.
  bool RunsTogether(float q, float term, int stages) const noexcept;
  // ProcessStereoRun on up to eight chains for which RunsTogether holds, each on its own
  // left, right and cutoff run, with the same results; len 3 to 64.
  static void ProcessStereoRunsTogether(FilterChain* const* chains, float* const* left, float* const* right,
                                        const float* const* cutoff, int count, int len) noexcept;
  int Stages() const noexcept { return m_stages; }
  const FilterStage& Stage(int i) const noexcept { return m_stage[i < m_synced ? 0 : i]; }
  float CompensationTarget() const noexcept { return m_compensationTarget; }

 private:
  float m_rate = 44100.0f;
  float m_k = 100.0f;
  float m_factor = 1.0f / 101.0f;
  float m_compensationTarget = 1.0f;
  float m_compensation = 1.0f;
  int m_stages = 4;
  float m_lastCutoff = -1.0f, m_lastQ = -1.0f, m_lastTerm = -1.0f;
  int m_lastStages = -1;
  // The stage count and term the compensation target was computed from.
  float m_compensationTerm = 0.0f;
  int m_compensationStages = -1;
  // Steps the first m_stages stages' smoothing; damped[i] tells whether stage i's history is
  // to be damped. Returns true when all of them glide as the first stage.
  bool AdvanceStages(bool* damped) noexcept;
  // ProcessStereoRun while every stage in use glides as the first (m_synced == m_stages ==
  // kStages), with the histories held in registers over the run.
  template <int kStages>
  void ProcessStereoSynced(float* left, float* right, const float* cutoff, int m, float q, float term,
                           int stages) noexcept;
  // The glide state of the first stage and the chain for a run with only the cutoff moving,
  // and its return.
  FilterGlide BeginGlide() const noexcept;
  void EndGlide(const FilterGlide& glide, const BiquadCoefficients& now, float lastCutoff) noexcept;
  // The signal part of ProcessStereoSynced on the stereo history, two-lane steps; sample i
  // uses rows[rowOf[i]] and, where damped[i], damps the resonant history first.
  template <int kStages>
  void ProcessStagesPaired(double (*signal)[2], int len, const BiquadCoefficients* rows,
                           const unsigned char* rowOf, const bool* damped, bool anyDamped) noexcept;

  // Stages 1..m_synced-1 glide as the first stage: their own smoothing state is out of date and
  // the first stage's stands for it.
  int m_synced = 4;
  FilterStage m_stage[4];
  // Stereo history per stage: x1, x2, y1, y2, each as {left, right}.
  alignas(32) double m_stereo[4][4][2] = {};
};

// Inline: they run per sample in the voices' filter chains.
inline void FilterStage::SetTargets(float cutoff, float q) noexcept {
  if (cutoff != m_targetCutoff || q != m_targetQ) m_settled = false;
  m_targetCutoff = cutoff;
  m_targetQ = q;
  if (m_currentCutoff == -1.0f) {
    m_currentCutoff = cutoff;
    m_currentQ = q;
    ComputeCoefficients();
  }
}

inline bool FilterStage::Advance() noexcept {
  const bool damp = !m_settled && GlideStep(m_currentCutoff, m_currentQ, m_targetCutoff, m_targetQ, m_k,
                                            m_factor, m_settled);
  if (m_counter == 0 && (m_currentCutoff != m_coefficientCutoff || m_currentQ != m_coefficientQ))
    ComputeCoefficients();
  if (m_counter > m_counterLimit)
    m_counter = 0;
  else
    ++m_counter;
  return damp;
}

inline void FilterChain::SetTargets(float cutoff, float q, float term, int stages) noexcept {
  // Called per sample, mostly with the values of the sample before.
  if (cutoff == m_lastCutoff && q == m_lastQ && term == m_lastTerm && stages == m_lastStages) return;
  m_lastCutoff = cutoff;
  m_lastQ = q;
  m_lastTerm = term;
  m_lastStages = stages;
  if (!(cutoff <= m_rate * 0.5f - 10.0f)) cutoff = m_rate * 0.5f - 10.0f;  // also NaN
  if (cutoff < 10.0f) cutoff = 10.0f;
  if (!(q >= 0.1f)) q = 0.1f;
  if (q > 100.0f) q = 100.0f;
  m_stages = stages < 1 ? 1 : (stages > 4 ? 4 : stages);
  m_stage[0].SetTargets(cutoff, q);
  for (int i = m_synced > 1 ? m_synced : 1; i < 4; ++i) m_stage[i].SetTargets(cutoff, q);
  if (m_stages != m_compensationStages || !(term == m_compensationTerm)) {
    m_compensationStages = m_stages;
    m_compensationTerm = term;
    const float t = 1.0f / (1.0f + float(m_stages) * term);
    m_compensationTarget = std::isfinite(t) ? t : 1.0f;
  }
}

}  // namespace Qor::Synth

/*
 * Runs a chain of up to four low-pass stages whose cutoff, Q and output gain glide towards their
 * targets. While the leading stages share identical smoothing state, only stage 0 is advanced and
 * the others borrow its coefficients, each keeping its own signal history. Single samples go
 * through AdvanceStages and then the stages in series. Runs first work out the glide for up to 64
 * samples, then filter them in bulk, and write the glide back to stage 0 so the next block
 * continues from it. Mono and stereo processing keep separate histories.
 */
#include "product/engines/synth/voice/SynthFilter.h"

#include <algorithm>

#include "product/dsp/simd/Simd.h"
#include "product/engines/common/MathConstants.h"
#include "product/engines/synth/shared/SynthMath.h"
#include "product/engines/synth/voice/SynthFilterWide.h"

namespace Qor::Synth {

namespace {

#define QOR_SIMD_KERNEL "product/engines/synth/voice/SynthFilterKernel.inc"
#include "product/dsp/simd/SimdKernels.h"

}  // namespace

// ---- FilterStage ----

FilterStage::FilterStage(double sampleRate, float cutoff, float q, bool setCurrent) noexcept
    : m_rate(float(sampleRate)),
      m_r(float(sampleRate / 44100.0)),
      m_k(100.0f * m_r),
      m_factor(1.0f / (100.0f * m_r + 1.0f)),
      m_radiansPerHz(float(kTwoPi / sampleRate)),
      m_damp(180.0f * m_r / (180.0f * m_r + 1.0f)),
      m_targetCutoff(cutoff),
      m_targetQ(q),
      m_counterLimit(int(32.0f * m_r)) {
  // Without setCurrent only the targets are set, and the current values and coefficients keep
  // their member defaults. The smoothing constants scale with the rate: at 44100 Hz m_k is 100, so
  // a smoothed value covers 1/101 of its remaining distance per step.
  if (setCurrent) {
    m_currentCutoff = cutoff;
    m_currentQ = q;
    ComputeCoefficients();
  }
}

// Advance reports whether this step calls for damping. Then the past outputs shrink by m_damp,
// about 0.9945 (180/181) at 44100 Hz, in this stage's history and in the optional second one.
void FilterStage::Step(BiquadHistory* other) noexcept {
  if (Advance()) {
    m_history.y1 *= m_damp;
    m_history.y2 *= m_damp;
    if (other) {
      other->y1 *= m_damp;
      other->y2 *= m_damp;
    }
  }
}

// Compares by exact equality, since a stage may borrow another's coefficients only if both would
// glide identically from here on. The history is left out because each stage filters a different
// signal.
bool FilterStage::SameSmoothing(const FilterStage& o) const noexcept {
  return m_targetCutoff == o.m_targetCutoff && m_currentCutoff == o.m_currentCutoff &&
         m_targetQ == o.m_targetQ && m_currentQ == o.m_currentQ &&
         m_coefficientCutoff == o.m_coefficientCutoff && m_coefficientQ == o.m_coefficientQ &&
         m_settled == o.m_settled && m_counter == o.m_counter && m_coefficients == o.m_coefficients &&
         m_rate == o.m_rate && m_k == o.m_k && m_factor == o.m_factor && m_radiansPerHz == o.m_radiansPerHz &&
         m_damp == o.m_damp && m_counterLimit == o.m_counterLimit;
}

void FilterStage::FollowSmoothing(const FilterStage& leader) noexcept {
  // The assignment below copies the whole stage, so the history must be set aside first or this
  // stage would continue from the leader's signal.
  const BiquadHistory history = m_history;
  *this = leader;
  m_history = history;
}

// q must not be zero, as it divides the sine term. A cutoff of 11025 Hz at a 44100 Hz rate gives w
// = pi/2, so with q = 1 the cosine is about 0 and the second term about 0.5.
BiquadCoefficients LowPassCoefficients(float cutoff, float q, float radiansPerHz) noexcept {
  const float w = cutoff * radiansPerHz;
  const double s = SineLookup(w);
  return BiquadLowPass({CosineLookup(w), s / (2.0 * double(q))}, BiquadScaling::Reciprocal);
}

void FilterStage::ComputeCoefficients() noexcept {
  // Records which cutoff and Q the coefficients belong to. The pair has to change together with
  // them, because SameSmoothing compares it and BeginGlide carries it into a run.
  m_coefficientCutoff = m_currentCutoff;
  m_coefficientQ = m_currentQ;
  m_coefficients = LowPassCoefficients(m_currentCutoff, m_currentQ, m_radiansPerHz);
}

// ---- FilterChain ----

FilterChain::FilterChain(double sampleRate) noexcept
    : m_rate(float(sampleRate)),
      m_k(float(100.0 * sampleRate / 44100.0)),
      m_factor(float(1.0 / (100.0 * sampleRate / 44100.0 + 1.0))) {
  for (auto& s : m_stage) s = FilterStage(sampleRate, 1000.0f, 1.0f, false);
}

// m_synced counts the leading stages known to smooth exactly like stage 0. If it covers all active
// stages, only stage 0 advances, only damped[0] is written and the result is true; the other
// stages' own smoothing fields are then out of date. Otherwise each active stage gets its own
// entry in damped and the result is false.
bool FilterChain::AdvanceStages(bool* damped) noexcept {
  if (m_synced >= m_stages) {
    // Stages left out keep the state they have now.
    for (int i = m_stages; i < m_synced; ++i) m_stage[i].FollowSmoothing(m_stage[0]);
    m_synced = m_stages;
    damped[0] = m_stage[0].Advance();
    return true;
  }
  // The out-of-date followers must catch up before stage 0 advances; copying afterwards would put
  // them one step ahead when they advance themselves.
  for (int i = 1; i < m_synced; ++i) m_stage[i].FollowSmoothing(m_stage[0]);
  for (int i = 0; i < m_stages; ++i) damped[i] = m_stage[i].Advance();
  // Stages that have converged are counted again here, but the shared path starts only with the
  // next sample, because this one has per-stage results in damped.
  m_synced = 1;
  while (m_synced < 4 && m_stage[m_synced].SameSmoothing(m_stage[0])) ++m_synced;
  return false;
}

float FilterChain::Process(float x) noexcept {
  bool damped[4];
  const bool synced = AdvanceStages(damped);
  double y = x;
  for (int i = 0; i < m_stages; ++i) {
    FilterStage& stage = m_stage[i];
    const FilterStage& c = synced ? m_stage[0] : stage;
    // When synced, damped[0] is the only entry that was written. Damping comes before filtering,
    // so this sample already sees the reduced past outputs.
    if (damped[synced ? 0 : i]) {
      stage.m_history.y1 *= c.m_damp;
      stage.m_history.y2 *= c.m_damp;
    }
    y = c.Filter(y, stage.m_history);
  }
  m_compensation = (m_compensation * m_k + m_compensationTarget) * m_factor;
  return float(y) * m_compensation;
}

void FilterChain::ProcessStereo(float& left, float& right) noexcept {
  bool damped[4];
  const bool synced = AdvanceStages(damped);
  BiquadCoefficients rows[4];
  bool damp[4];
  double factor[4];
  // Spreads the shared or separate stage state into one row per stage, so the kernel handles both
  // cases alike.
  for (int i = 0; i < m_stages; ++i) {
    const FilterStage& c = m_stage[synced ? 0 : i];
    rows[i] = c.m_coefficients;
    damp[i] = damped[synced ? 0 : i];
    factor[i] = double(c.m_damp);
  }
  double pair[2] = {double(left), double(right)};
  QOR_SIMD_CHOOSE(StereoSample)(pair, m_stages, m_stereo, rows, damp, factor);
  m_compensation = (m_compensation * m_k + m_compensationTarget) * m_factor;
  left = float(pair[0]) * m_compensation;
  right = float(pair[1]) * m_compensation;
}

// Copies stage 0's smoothing state and the chain's gain glide into a local record. It stands for
// the whole chain only while the stages are synced. The ceiling for limited cutoffs is 10 Hz below
// half the rate, 22040 at 44100 Hz.
FilterGlide FilterChain::BeginGlide() const noexcept {
  const FilterStage& c = m_stage[0];
  FilterGlide g;
  g.top = m_rate * 0.5f - 10.0f;
  g.targetQ = c.m_targetQ;
  g.k = c.m_k;
  g.factor = c.m_factor;
  g.radiansPerHz = c.m_radiansPerHz;
  g.limit = c.m_counterLimit;
  g.chainK = m_k;
  g.chainFactor = m_factor;
  g.compensationTarget = m_compensationTarget;
  g.target = c.m_targetCutoff;
  g.current = c.m_currentCutoff;
  g.currentQ = c.m_currentQ;
  g.coefficientCutoff = c.m_coefficientCutoff;
  g.coefficientQ = c.m_coefficientQ;
  g.settled = c.m_settled;
  g.counter = c.m_counter;
  g.compensation = m_compensation;
  return g;
}

// Writes back the parts of the glide that move; the target Q and the constants stay as they were.
// The coefficients passed in must be those in force after the last sample, and lastCutoff is the
// raw, unlimited value.
void FilterChain::EndGlide(const FilterGlide& g, const BiquadCoefficients& now, float lastCutoff) noexcept {
  FilterStage& c = m_stage[0];
  m_lastCutoff = lastCutoff;
  c.m_targetCutoff = g.target;
  c.m_currentCutoff = g.current;
  c.m_currentQ = g.currentQ;
  c.m_coefficientCutoff = g.coefficientCutoff;
  c.m_coefficientQ = g.coefficientQ;
  c.m_settled = g.settled;
  c.m_counter = g.counter;
  c.m_coefficients = now;
  m_compensation = g.compensation;
}

// Requires m_synced == m_stages == kStages, which ProcessStereoRun checks before choosing the
// instance.
template <int kStages>
__attribute__((flatten)) void FilterChain::ProcessStereoSynced(float* left, float* right, const float* cutoff,
                                                               int m, float q, float term,
                                                               int stages) noexcept {
  // First the glide, which does not depend on the signal: the coefficients (a new row each
  // time they are computed) and the damping of each sample. Then the stages over the whole
  // run, as a wavefront of stages.
  constexpr int kMax = 64;
  // One row comes in with the block and each sample can add at most one, hence 64 + 1. Row indices
  // therefore reach 64 at most and fit an unsigned char.
  BiquadCoefficients rows[kMax + 1];
  unsigned char rowOf[kMax];
  bool damped[kMax];
  alignas(16) double signal[kMax][2];
  float gain[kMax];
  FilterStage& c = m_stage[0];
  // Within a run only the cutoff moves; anything else takes the general per-sample path.
  const bool onlyCutoff = q == m_lastQ && term == m_lastTerm && stages == m_lastStages;
  for (int i0 = 0; i0 < m; i0 += kMax) {
    const int len = std::min(kMax, m - i0);
    int rowCount = 1;
    rows[0] = c.m_coefficients;
    bool anyDamped = false;
    // Each sample's compensation gain, or one for all when gains is null.
    const float* gains = gain;
    float heldGain = 0.0f;
    if (onlyCutoff) {
      // SetTargets and the first stage's Advance per sample, on locals. A raw cutoff equal to
      // the last one has the same limited value, so comparing limited values is enough.
      FilterGlide glide = BeginGlide();
      // Shorter blocks take the paired stages instead: a run of 130 splits into 64, 64 and 2, and
      // the last 2 go that way.
      if (kStages == 4 && len >= 3) {
        // Glide and stages in one pass, their recursions side by side.
        rowCount = FilterFourStagesGlideWide(left + i0, right + i0, cutoff + i0, len, m_stereo, glide, rows,
                                             double(c.m_damp));
        EndGlide(glide, rows[rowCount - 1], cutoff[i0 + len - 1]);
        // The call above worked on left and right directly, so the conversion to pairs and back is
        // skipped.
        continue;
      }
      if (glide.Rests() && QOR_SIMD_CHOOSE(LimitsTo)(cutoff + i0, len, glide.top, glide.target)) {
        // A held cutoff: no new rows, nothing damped, one gain.
        std::fill_n(rowOf, len, static_cast<unsigned char>(0));
        std::fill_n(damped, len, false);
        glide.StepResting(len);
        gains = nullptr;
        heldGain = glide.compensation;
      } else {
        for (int i = 0; i < len; ++i) {
          const float limited = glide.Limit(cutoff[i0 + i]);
          // Stages beyond kStages are not filtering now, but their targets still follow the
          // cutoff. An unchanged limited value needs no update.
          if (limited != glide.target)
            for (int s = kStages; s < 4; ++s) m_stage[s].SetTargets(limited, glide.targetQ);
          damped[i] = glide.Step(limited, rows, rowCount, gain[i]);
          // Taken after the step, so a row added for this sample already applies to it.
          rowOf[i] = static_cast<unsigned char>(rowCount - 1);
          anyDamped |= damped[i];
        }
      }
      EndGlide(glide, rows[rowCount - 1], cutoff[i0 + len - 1]);
    } else {
      for (int i = 0; i < len; ++i) {
        SetTargets(cutoff[i0 + i], q, term, stages);
        damped[i] = m_stage[0].Advance();
        anyDamped |= damped[i];
        // A row is added only when the coefficients really change. If they change at samples 0 and
        // 32, samples 0 to 31 use row 1 and 32 to 63 use row 2, while row 0 stays unused.
        if (c.m_coefficients != rows[rowCount - 1]) rows[rowCount++] = c.m_coefficients;
        rowOf[i] = static_cast<unsigned char>(rowCount - 1);
        m_compensation = (m_compensation * m_k + m_compensationTarget) * m_factor;
        gain[i] = m_compensation;
      }
    }
    QOR_SIMD_CHOOSE(ToPairs)(left + i0, right + i0, signal, len);
    // The wavefront calls receive no damping flags, so a block with any damped sample goes through
    // the paired stages, as do chains of one or three stages.
    if (!anyDamped && kStages == 4 && len >= 3) {
      FilterFourStagesWide(signal, len, m_stereo, rows, rowOf);
    } else if (!anyDamped && kStages == 2 && len >= 2) {
      FilterTwoStagesWide(signal, len, m_stereo, rows, rowOf);
    } else {
      ProcessStagesPaired<kStages>(signal, len, rows, rowOf, damped, anyDamped);
    }
    QOR_SIMD_CHOOSE(FromPairs)(signal, gains, heldGain, left + i0, right + i0, len);
  }
}

template <int kStages>
void FilterChain::ProcessStagesPaired(double (*signal)[2], int len, const BiquadCoefficients* rows,
                                      const unsigned char* rowOf, const bool* damped,
                                      bool anyDamped) noexcept {
  // Stage 0's damping factor serves every stage, which holds because the stages are synced here.
  QOR_SIMD_CHOOSE(StagesPaired<kStages>)
  (signal, len, m_stereo, rows, rowOf, damped, anyDamped, double(m_stage[0].m_damp));
}

// Tells whether a chain meets the needs of ProcessStereoRunsTogether, which takes no q, term or
// stage count and relies on the last ones being still in force.
bool FilterChain::RunsTogether(float q, float term, int stages) const noexcept {
  return m_synced == m_stages && m_stages == 4 && q == m_lastQ && term == m_lastTerm &&
         stages == m_lastStages;
}

// The joint path holds at most eight voices and needs len of at least 1, since it reads the last
// cutoff of each. Longer blocks and single voices are run one by one with their stored settings.
void FilterChain::ProcessStereoRunsTogether(FilterChain* const* chains, float* const* left,
                                            float* const* right, const float* const* cutoff, int count,
                                            int len) noexcept {
  if (count == 1 || len > 64) {
    // One voice alone runs faster through its own wavefront.
    for (int k = 0; k < count; ++k) {
      FilterChain& chain = *chains[k];
      chain.ProcessStereoRun(left[k], right[k], cutoff[k], len, chain.m_lastQ, chain.m_lastTerm,
                             chain.m_lastStages);
    }
    return;
  }
  FilterGlide glides[8];
  BiquadCoefficients rows[8];
  FilterVoice voices[8] = {};
  for (int k = 0; k < count; ++k) {
    FilterChain& chain = *chains[k];
    const FilterStage& c = chain.m_stage[0];
    glides[k] = chain.BeginGlide();
    // Each voice has a single row: it enters with the current coefficients, the filter call
    // reaches it by pointer, and EndGlide stores it back.
    rows[k] = c.m_coefficients;
    voices[k] = {left[k], right[k], cutoff[k], chain.m_stereo, &glides[k], &rows[k], double(c.m_damp)};
  }
  FilterFourStagesGlideTogetherWide(voices, count, len);
  for (int k = 0; k < count; ++k) chains[k]->EndGlide(glides[k], rows[k], cutoff[k][len - 1]);
}

void FilterChain::ProcessStereoRun(float* left, float* right, const float* cutoff, int m, float q, float term,
                                   int stages) noexcept {
  if (m <= 0) return;
  // Stages already gliding as one, with only the cutoff free to move, stay so over the run.
  if (m_synced == m_stages && q == m_lastQ && term == m_lastTerm && stages == m_lastStages) {
    // Turns the stage count into a template argument so each length gets its own loop. A count
    // outside 1 to 4 falls through to the per-sample path.
    switch (m_stages) {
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
  // Tested again because the first sample may have brought the stages into step; the remaining m -
  // 1 samples can then use the block path.
  if (m_synced == m_stages) {
    switch (m_stages) {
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
  // Stages that converge partway through stay on this per-sample loop until the run ends; the next
  // run can take the faster path.
  for (int i = 1; i < m; ++i) {
    SetTargets(cutoff[i], q, term, stages);
    ProcessStereo(left[i], right[i]);
  }
}

}  // namespace Qor::Synth

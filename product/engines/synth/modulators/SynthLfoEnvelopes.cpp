// The single modulators of a voice: its LFO, the AD and amplitude envelopes, the followers of the
// analysed tracks and the parameter smoother.

#include "product/engines/synth/modulators/SynthModulators.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "product/dsp/simd/Simd.h"
#include "product/engines/synth/shared/SynthMath.h"

namespace Qor::Synth {

namespace {

// Samples in ms at the given rate, rounded to the nearest integer; 0 for NaN or negatives.
inline int SamplesOf(float ms, double sampleRate) noexcept {
  const double n = double(ms) * sampleRate / 1000.0;
  if (!(n > 0.0)) return 0;
  if (n > 2.0e9) return 2000000000;
  return int(std::lround(n));
}

// Length in samples of ms, at least one sample.
inline double AtLeastOneSample(double ms, double sampleRate) noexcept {
  return std::fmax(ms * sampleRate / 1000.0, 1.0);
}

#define QOR_SIMD_KERNEL "product/engines/synth/modulators/SynthFollowerKernel.inc"
#include "product/dsp/simd/SimdKernels.h"

void Fill(float* x, float value, int n) noexcept { std::fill(x, x + n, value); }

}  // namespace

// ---- VoiceLfo ----

VoiceLfo::VoiceLfo(double sampleRate) noexcept : m_sampleRate(sampleRate) {}

void VoiceLfo::Reset(float fadeInMs) noexcept {
  m_phase = 0.0;
  m_fade = 0.0f;
  m_fadeIncrement = 1.0 / AtLeastOneSample(fadeInMs, m_sampleRate);
}

void VoiceLfo::Trace(float* phase, float* fade, int n) noexcept {
  double ph = m_phase;
  const double increment = m_increment;
  float f = m_fade;
  if (!(f < 1.0f) && ph >= 0.0 && increment >= 0.0 && ph + double(n) * increment < 6.0) {
    // Faded in and not reaching a turn within the run (the bound leaves a wide margin below
    // 2pi for the rounding of the sums): WrapPhase returns every phase as it is. The sums stay
    // in order; their conversions to float go two at a time.
    int j = 0;
    for (; j + 4 <= n; j += 4) {
      const double p0 = ph;
      ph += increment;
      const double p1 = ph;
      ph += increment;
      const double p2 = ph;
      ph += increment;
      const double p3 = ph;
      ph += increment;
      phase[j] = float(p0);
      phase[j + 1] = float(p1);
      phase[j + 2] = float(p2);
      phase[j + 3] = float(p3);
    }
    for (; j < n; ++j) {
      phase[j] = float(ph);
      ph += increment;
    }
    Fill(fade, f, n);
  } else if (!(f < 1.0f)) {
    // Faded in: only the phase moves.
    for (int j = 0; j < n; ++j) {
      phase[j] = float(ph);
      ph = WrapPhase(ph + increment);
    }
    Fill(fade, f, n);
  } else {
    for (int j = 0; j < n; ++j) {
      phase[j] = float(ph);
      fade[j] = f;
      ph = WrapPhase(ph + increment);
      if (f < 1.0f) {
        const double g = double(f) + m_fadeIncrement;
        f = float(g < 1.0 ? g : 1.0);
      }
    }
  }
  m_phase = ph;
  m_fade = f;
}

void VoiceLfo::TraceWithRates(const double* hz, float* phase, float* fade, int n) noexcept {
  // A rate held through the run, the usual case, is set once and the run traced as one.
  int held = 0;
  while (held < n && hz[held] == hz[0]) ++held;
  if (n > 0 && held == n) {
    SetRate(hz[0]);
    Trace(phase, fade, n);
    return;
  }
  for (int j = 0; j < n; ++j) {
    SetRate(hz[j]);
    phase[j] = float(m_phase);
    fade[j] = m_fade;
    Step();
  }
}

void VoiceLfo::AdvanceSteps(int m) noexcept {
  for (int i = 0; i < m; ++i) Step();
}

// ---- AdEnvelope ----

AdEnvelope::AdEnvelope(double sampleRate) noexcept : m_sampleRate(sampleRate) {}

void AdEnvelope::Reset() noexcept {
  m_stage = 0;
  m_value = 0.001f;
}

void AdEnvelope::SetTimes(float attackMs, float decayMs) noexcept {
  m_attackStep = float(1.0 / AtLeastOneSample(attackMs, m_sampleRate));
  m_decayStep = float(1.0 / AtLeastOneSample(decayMs, m_sampleRate));
}

namespace {

// One sample of an AD envelope's value and stage.
inline void StepAd(float& value, int& stage, float attackStep, float decayStep) noexcept {
  if (stage == 0) {
    value += attackStep;
    if (value >= 1.0f) {
      value = 1.0f;
      stage = 1;
    }
  } else {
    value -= decayStep;
  }
  if (value < 0.001f) value = 0.001f;
}

}  // namespace

void AdEnvelope::Step() noexcept { StepAd(m_value, m_stage, m_attackStep, m_decayStep); }

void AdEnvelope::OutputRun(float* out, int n) noexcept {
  float value = m_value;
  int stage = m_stage;
  const float attackStep = m_attackStep, decayStep = m_decayStep;
  for (int j = 0; j < n; ++j) {
    if (m_linear) {
      out[j] = value;
    } else if (stage == 0) {
      out[j] = std::sqrt(value);
    } else {
      const float sq = value * value;
      out[j] = sq * sq;
    }
    StepAd(value, stage, attackStep, decayStep);
  }
  m_value = value;
  m_stage = stage;
}

void AdEnvelope::AdvanceSteps(int m) noexcept {
  for (int i = 0; i < m && !AtFloor(); ++i) Step();
}

float AdEnvelope::Output() const noexcept {
  if (m_linear) return m_value;
  if (m_stage == 0) return std::sqrt(m_value);
  const float sq = m_value * m_value;
  return sq * sq;
}

// ---- Follower ----

Follower::Follower(double sampleRate) noexcept : m_sampleRate(sampleRate) {}

void Follower::SetChangedTimes(float attackMs, float decayMs) noexcept {
  m_lastAttackMs = attackMs;
  m_lastDecayMs = decayMs;
  const int na = SamplesOf(attackMs, m_sampleRate);
  if (na != m_attackCount) {
    m_attack = na == 0 ? 0.0 : Synth::DecayCoefficient(na, 1.0, 0.001);
    m_attackFactor = 1.0 / (m_attack + 1.0);
    m_attackCount = na;
  }
  const int nd = SamplesOf(decayMs, m_sampleRate);
  if (nd != m_decayCount) {
    m_decay = nd == 0 ? 0.0 : Synth::DecayCoefficient(nd, 1.0, 0.001);
    m_decayFactor = 1.0 / (m_decay + 1.0);
    m_decayCount = nd;
  }
}

namespace {

// The steps of Follower::Process after the first, on locals.
template <bool kConstant>
float FollowRun(float value, const float* input, float* out, int n, double attack, double attackFactor,
                double decay, double decayFactor) noexcept {
  const float held = input[0];
  for (int j = 0; j < n; ++j) {
    const float x = kConstant ? held : input[j];
    if (x <= value)
      value = float((double(value) * decay + double(x)) * decayFactor);
    else
      value = float((double(value) * attack + double(x)) * attackFactor);
    out[j] = value;
  }
  return value;
}

}  // namespace

void Follower::ProcessRun(const float* input, float* out, int n, bool constant) noexcept {
  if (n <= 0) return;
  int j = 0;
  if (!m_started) {
    out[0] = Process(input[0]);
    j = 1;
  }
  m_value = constant ? FollowRun<true>(m_value, input, out + j, n - j, m_attack, m_attackFactor, m_decay,
                                       m_decayFactor)
                     : FollowRun<false>(m_value, input + j, out + j, n - j, m_attack, m_attackFactor, m_decay,
                                        m_decayFactor);
}
void Follower::ProcessRunTogether(Follower* const* followers, int count, const float* input,
                                  float* const* out, int n, bool constant) noexcept {
  if (n <= 0) return;
  Follower* group[8];
  float* rows[8];
  int size = 0;
  const auto followEight = QOR_SIMD_CHOOSE(FollowEight);
  auto flush = [&] {
    float value[8];
    double attack[8], attackFactor[8], decay[8], decayFactor[8];
    for (int k = 0; k < 8; ++k) {
      // Unused lanes step a copy of the first follower and are dropped.
      const Follower& f = *group[k < size ? k : 0];
      value[k] = f.m_value;
      attack[k] = f.m_attack;
      attackFactor[k] = f.m_attackFactor;
      decay[k] = f.m_decay;
      decayFactor[k] = f.m_decayFactor;
      if (k >= size) rows[k] = nullptr;
    }
    followEight(input, constant, n, value, attack, attackFactor, decay, decayFactor, rows);
    for (int k = 0; k < size; ++k) group[k]->m_value = value[k];
    size = 0;
  };
  for (int k = 0; k < count; ++k) {
    Follower& f = *followers[k];
    // Alone: a follower's first value, or a single follower.
    if (!f.m_started || count == 1) {
      // A row nobody reads still steps its follower, into a spare row.
      float spare[ModulationRun::kMaxSamples];
      f.ProcessRun(input, out[k] ? out[k] : spare, n, constant);
      continue;
    }
    group[size] = &f;
    rows[size] = out[k];
    if (++size == 8) flush();
  }
  if (size > 0) flush();
}

// ---- AmpEnvelope ----

AmpEnvelope::AmpEnvelope(double sampleRate, bool exponential) noexcept
    : m_sampleRate(sampleRate), m_exponential(exponential) {}

void AmpEnvelope::Reset() noexcept {
  m_stage = 0;
  m_released = false;
}

void AmpEnvelope::Configure(float attackMs, float decayMs, float sustain, float releaseMs) noexcept {
  m_sustain = sustain;
  if (m_exponential) {
    m_kAttack = Synth::DecayCoefficient(AtLeastOneSample(attackMs, m_sampleRate), 1.0, 0.001);
    m_kDecay = Synth::DecayCoefficient(AtLeastOneSample(decayMs, m_sampleRate), 1.0, 0.001);
    m_kRelease = Synth::DecayCoefficient(AtLeastOneSample(releaseMs, m_sampleRate), 1.0, 0.001);
    m_attackFactor = 1.0 / (m_kAttack + 1.0);
    m_decayFactor = 1.0 / (m_kDecay + 1.0);
    m_releaseRatio = m_kRelease / (m_kRelease + 1.0);
  } else {
    m_attackStep = 1.0 / AtLeastOneSample(attackMs, m_sampleRate);
    m_decayStep = (1.0 - double(sustain)) / AtLeastOneSample(decayMs, m_sampleRate);
    m_releaseBaseStep = std::fmax(1.0 / AtLeastOneSample(releaseMs, m_sampleRate), 0.000001);
    m_releaseStep = m_releaseBaseStep;
  }
}

void AmpEnvelope::Release() noexcept {
  // The step is scaled from the configured one, so a second release (note off, then pedal up)
  // does not slow the release down again.
  m_releaseStep = m_releaseBaseStep * m_peak;
  m_released = true;
  m_stage = 1;
}

// ---- Smoother ----

Smoother::Smoother(double sampleRate) noexcept
    : m_k(Synth::DecayCoefficient(std::fmax(std::round(sampleRate * 0.1), 1.0), 1.0, 0.001)),
      m_factor(1.0 / (m_k + 1.0)) {}

float Smoother::Step(float target) noexcept {
  if (!m_started) {
    m_started = true;
    m_value = target;
  } else if (m_value != target) {
    m_value = float((m_k * double(m_value) + double(target)) * m_factor);
  }
  return m_value;
}
}  // namespace Qor::Synth

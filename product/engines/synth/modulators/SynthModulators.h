// Per-voice modulation of the carrier synthesizer: LFOs, attack-decay envelopes, followers of
// the input analysis tracks, the amplitude envelope, parameter smoothers, the velocity values
// computed at note start, and the per-sample evaluation of the four modulator slots (slots 1
// and 2 bend or frequency-modulate oscillators 1 and 2, slots 3 and 4 move the cutoff).
// The engine-wide MonoLfo lives in SynthContent and is shared by all voices.
#pragma once

#include <cmath>
#include <cstring>
#include <vector>

#include "product/engines/common/MathConstants.h"
#include "product/engines/synth/shared/SynthMath.h"
#include "product/engines/synth/shared/SynthParSet.h"

namespace Qor::Synth {

class SynthContent;

// Sine LFO of one voice slot; fades in with the square of a linear ramp after Reset.
class VoiceLfo {
 public:
  explicit VoiceLfo(double sampleRate) noexcept;
  void SetRate(double hz) noexcept;
  // Phase 0, fade-in restarting from 0 over fadeInMs (at least one sample).
  void Reset(float fadeInMs) noexcept;
  // clamp(sin(phase), -1, 1) * fade^2.
  float Output() const noexcept;
  void Step() noexcept;
  // n samples of Output in two parts, stepping after each: the float phase the sine is read at
  // and the fade, so that the caller can look the sines up together.
  void Trace(float* phase, float* fade, int n) noexcept;
  // Trace with SetRate(hz[j]) before each sample.
  void TraceWithRates(const double* hz, float* phase, float* fade, int n) noexcept;
  // m steps at once, for an LFO whose output nobody reads: a still, faded-in LFO stays as it is.
  void Advance(int m) noexcept {
    // phase + 0 is the phase itself and the fade is held at 1.
    if (m_increment == 0.0 && !(m_fade < 1.0f)) return;
    AdvanceSteps(m);
  }
  double Phase() const noexcept { return m_phase; }
  void SetPhase(double phase) noexcept { m_phase = phase; }
  // Whether tracing this LFO gives what tracing other gives, step for step (rates aside).
  bool SameSteps(const VoiceLfo& other) const noexcept;
  float Fade() const noexcept { return m_fade; }
  void SetFade(float fade) noexcept { m_fade = fade; }

 private:
  double m_phase = 0.0;
  double m_increment = 0.0;
  double m_rate = 0.0;
  double m_sampleRate;
  double m_fadeIncrement = 1.0;
  float m_fade = 0.0f;
  void AdvanceSteps(int m) noexcept;
};

// Linear attack to 1 then linear decay, floored at 0.001. Shaped output: the value itself when
// linear, else its square root while attacking and its fourth power while decaying.
class AdEnvelope {
 public:
  explicit AdEnvelope(double sampleRate) noexcept;
  void Reset() noexcept;
  void SetTimes(float attackMs, float decayMs) noexcept;
  void SetLinear(bool linear) noexcept { m_linear = linear; }
  void Step() noexcept;
  // n samples of Output, stepping after each.
  void OutputRun(float* out, int n) noexcept;
  // m steps at once, for an envelope whose output nobody reads: once decayed to the floor it
  // stays there.
  void Advance(int m) noexcept {
    if (!AtFloor()) AdvanceSteps(m);
  }
  float Output() const noexcept;
  float Value() const noexcept { return m_value; }
  int Stage() const noexcept { return m_stage; }

 private:
  double m_sampleRate;
  int m_stage = 0;  // 0 attack, 1 decay
  float m_value = 0.001f;
  float m_attackStep = 1.0f;
  float m_decayStep = 1.0f;
  bool m_linear = false;
  // At the floor while decaying, a step takes it below the floor (or leaves it) and the floor
  // is restored: nothing changes any more.
  bool AtFloor() const noexcept { return m_stage == 1 && m_value == 0.001f; }
  void AdvanceSteps(int m) noexcept;
};

// One-pole follower with separate rise and fall times, each reaching -60 dB of a step in its time.
class Follower {
 public:
  explicit Follower(double sampleRate) noexcept;
  // Called per run with the same times: nothing to do unless they changed.
  void SetTimes(float attackMs, float decayMs) noexcept {
    if (attackMs == m_lastAttackMs && decayMs == m_lastDecayMs) return;
    SetChangedTimes(attackMs, decayMs);
  }
  // The first input sets the value.
  float Process(float input) noexcept;
  // Process of each of n inputs, or of input[0] n times when constant.
  void ProcessRun(const float* input, float* out, int n, bool constant = false) noexcept;
  float Value() const noexcept { return m_value; }
  // Whether stepping this follower gives what stepping other gives, input for input.
  bool SameSteps(const Follower& other) const noexcept;
  // Carries on from a value that stepping a copy reached.
  void Continue(float value) noexcept {
    m_started = true;
    m_value = value;
  }
  // ProcessRun of each follower over the same input into out[k] (a null row is stepped and
  // dropped), their recursions side by side; n at most ModulationRun::kMaxSamples.
  static void ProcessRunTogether(Follower* const* followers, int count, const float* input, float* const* out,
                                 int n, bool constant) noexcept;
  double AttackCoefficient() const noexcept { return m_attack; }
  double DecayCoefficient() const noexcept { return m_decay; }

 private:
  double m_sampleRate;
  bool m_started = false;
  float m_value = 0.0f;
  double m_attack = 0.0;
  int m_attackCount = -1;
  double m_decay = 0.0;
  int m_decayCount = -1;
  double m_attackFactor = 1.0;  // 1 / (attack + 1)
  double m_decayFactor = 1.0;
  float m_lastAttackMs = -1.0f;
  float m_lastDecayMs = -1.0f;
  void SetChangedTimes(float attackMs, float decayMs) noexcept;
};

// Attack-decay-sustain-release envelope. The exponential form uses one-pole segments reaching
// -60 dB in each time; the linear form straight segments. The shape is fixed at creation.
class AmpEnvelope {
 public:
  AmpEnvelope(double sampleRate, bool exponential) noexcept;
  // Clears stage and release but keeps the value, so a restarted note attacks from here.
  void Reset() noexcept;
  void Configure(float attackMs, float decayMs, float sustain, float releaseMs) noexcept;
  void Release() noexcept;
  void Step() noexcept;
  bool IsDone() const noexcept { return m_released && m_value <= 0.001; }
  // Held at a value that Step leaves as it is, so every further Step does too.
  bool IsSteady() const noexcept;
  float Value() const noexcept { return float(m_value); }
  bool IsExponential() const noexcept { return m_exponential; }

 private:
  double m_sampleRate;
  bool m_exponential;
  int m_stage = 0;  // 0 attack, 1 decay
  bool m_released = false;
  double m_value = 0.001;
  double m_sustain = 1.0;
  // Exponential coefficients.
  double m_kAttack = 0.0, m_kDecay = 0.0, m_kRelease = 0.0;
  double m_attackFactor = 1.0, m_decayFactor = 1.0, m_releaseRatio = 0.0;  // 1/(kA+1), 1/(kD+1), kR/(kR+1)
  // Linear steps; the release step in use is scaled by the level the attack reached.
  double m_attackStep = 1.0, m_decayStep = 0.0, m_releaseBaseStep = 1.0, m_releaseStep = 1.0;
  double m_peak = 0.001;
};

// Smooths a parameter toward its target, reaching -60 dB of a step in 100 ms.
class Smoother {
 public:
  explicit Smoother(double sampleRate) noexcept;
  float Step(float target) noexcept;
  // m steps toward one target; a smoother at its target stays there.
  void Advance(float target, int m) noexcept {
    for (int i = 0; i < m && !(m_started && m_value == target); ++i) Step(target);
  }
  float Value() const noexcept { return m_value; }

 private:
  bool m_started = false;
  float m_value = 0.0f;
  double m_k;
  double m_factor;  // 1 / (k + 1)
};

// Inline: they run per sample and voice.
inline void VoiceLfo::SetRate(double hz) noexcept {
  if (hz == m_rate) return;  // set per sample or run, mostly to the same rate
  m_rate = hz;
  m_increment = hz / m_sampleRate * kTwoPi;
}

inline bool VoiceLfo::SameSteps(const VoiceLfo& o) const noexcept {
  return std::memcmp(&m_phase, &o.m_phase, sizeof m_phase) == 0 &&
         std::memcmp(&m_increment, &o.m_increment, sizeof m_increment) == 0 &&
         std::memcmp(&m_fade, &o.m_fade, sizeof m_fade) == 0 &&
         std::memcmp(&m_fadeIncrement, &o.m_fadeIncrement, sizeof m_fadeIncrement) == 0;
}

inline bool Follower::SameSteps(const Follower& o) const noexcept {
  return m_started == o.m_started && std::memcmp(&m_value, &o.m_value, sizeof m_value) == 0 &&
         std::memcmp(&m_attack, &o.m_attack, sizeof m_attack) == 0 &&
         std::memcmp(&m_attackFactor, &o.m_attackFactor, sizeof m_attackFactor) == 0 &&
         std::memcmp(&m_decay, &o.m_decay, sizeof m_decay) == 0 &&
         std::memcmp(&m_decayFactor, &o.m_decayFactor, sizeof m_decayFactor) == 0;
}

inline float VoiceLfo::Output() const noexcept {
  const float x = SineLookup(float(m_phase));
  return (x < -1.0f ? -1.0f : (x > 1.0f ? 1.0f : x)) * m_fade * m_fade;
}

inline void VoiceLfo::Step() noexcept {
  m_phase = WrapPhase(m_phase + m_increment);
  if (m_fade < 1.0f) {
    const double f = double(m_fade) + m_fadeIncrement;
    m_fade = float(f < 1.0 ? f : 1.0);
  }
}

inline float Follower::Process(float input) noexcept {
  if (!m_started) {
    m_started = true;
    m_value = input;
    return m_value;
  }
  if (input <= m_value)
    m_value = float((double(m_value) * m_decay + double(input)) * m_decayFactor);
  else
    m_value = float((double(m_value) * m_attack + double(input)) * m_attackFactor);
  return m_value;
}

inline void AmpEnvelope::Step() noexcept {
  if (m_exponential) {
    if (m_released) {
      m_value = m_value * m_releaseRatio;
    } else if (m_stage == 0) {
      m_value = (m_value * m_kAttack + 1.0) * m_attackFactor;
      if (std::fabs(m_value - 1.0) < 0.01) m_stage = 1;
    } else {
      m_value = (m_value * m_kDecay + m_sustain) * m_decayFactor;
    }
    return;
  }
  if (m_released) {
    m_value -= m_releaseStep;
    if (m_value < 0.0) m_value = 0.0;
  } else if (m_stage == 0) {
    m_value += m_attackStep;
    if (m_value >= 1.0) {
      m_value = 1.0;
      m_stage = 1;
    }
    m_peak = m_value;
  } else {
    m_value -= m_decayStep;
    if (m_value < m_sustain) m_value = m_sustain;
  }
}

inline bool AmpEnvelope::IsSteady() const noexcept {
  if (m_released || m_stage == 0) return false;
  if (m_exponential) return (m_value * m_kDecay + m_sustain) * m_decayFactor == m_value;
  return !(m_value - m_decayStep < m_sustain ? m_sustain != m_value : m_value - m_decayStep != m_value);
}

// Values that depend on the note's velocity, computed once when the note starts.
struct VelocityValues {
  float osc1PitchRatio = 1.0f;
  float osc2PitchRatio = 1.0f;
  float cutoffRatio = 1.0f;
  float depth[4] = {1.0f, 1.0f, 1.0f, 1.0f};  // depth factor of each modulator slot
  float fmTerm[2] = {0.0f, 0.0f};             // slots 1 and 2
  float blendTerm = 0.0f;
  float distortionTerm = 0.0f;
  float ampVelocity = 1.0f;
};

// v is the velocity normalised to 0..1.
VelocityValues ComputeVelocityValues(const ParSet& parSet, float v) noexcept;

struct ModulationOutputs {
  float ratio[4] = {1.0f, 1.0f, 1.0f, 1.0f};  // osc 1, osc 2, cutoff, cutoff
  float fm[2] = {0.0f, 0.0f};                 // radians per sample added to osc 1 and osc 2
};

// ModulationOutputs of a run of samples, one entry per sample.
struct ModulationRun {
  static constexpr int kMaxSamples = 64;
  float ratio[4][kMaxSamples];
  float fm[2][kMaxSamples];
};

// The four modulator slots of one voice.
class VoiceModulators {
 public:
  explicit VoiceModulators(double sampleRate) noexcept;

  // Note start: LFOs restart with their slot's fade-in time, envelopes restart with their
  // slot's shape; the followers keep their state.
  void Reset(const ParSet& parSet) noexcept;

  // Evaluates the four slots for one sample. u indexes this block's analysis tracks and the
  // MonoLfo buffers; frequency is the voice's current frequency and bendRatio its pitch bend.
  void Evaluate(const ParSet& parSet, SynthContent& content, const VelocityValues& velocity, int u,
                double frequency, double bendRatio, ModulationOutputs& out) noexcept;

  // Advances every LFO and AD envelope by one sample, whatever the slots' sources.
  void Step() noexcept;

  // Evaluate then Step for each of m samples (m <= ModulationRun::kMaxSamples): sample j reads
  // the tracks at u0 + j when advanceU is set, else at u0, and frequency[j] is the voice's
  // frequency at sample j. The slots do not share state, so each is run over all m samples
  // at once with its source chosen once; LFOs and envelopes that no slot reads only advance.
  void EvaluateRun(const ParSet& parSet, SynthContent& content, const VelocityValues& velocity, int u0,
                   bool advanceU, const float* frequency, double bendRatio, int m,
                   ModulationRun& out) noexcept;

  // The followers and polyphonic LFOs that the slots read, stepped for several voices together
  // over a coming run of n samples from track position u0 (advancing with advanceU): each
  // follower is a chain of its own, so side by side they overlap, and voices whose follower or
  // LFO stands exactly where another voice's does (notes struck together) share its steps and,
  // at the depth they last used, its ratios. A voice's EvaluateRun takes the values when its
  // follower or LFO, the inputs, the depth and the run are still the same, and steps them
  // itself otherwise.
  static void PrepareFollowers(VoiceModulators* const* voices, int count, const ParSet& parSet,
                               SynthContent& content, int u0, bool advanceU, int n) noexcept;

  VoiceLfo& Lfo(int slot) noexcept { return m_lfo[slot]; }
  AdEnvelope& Envelope(int slot) noexcept { return m_ad[slot]; }
  Follower& ZeroCrossingFollower(int slot) noexcept { return m_zeroCrossing[slot]; }
  Follower& EnvelopeFollower(int slot) noexcept { return m_envelope[slot]; }

 private:
  struct PreparedSlot {
    bool ready = false;
    bool constant = false;
    bool hasRatio = false;  // ratio holds the pitch ratios of out (or of the LFO) at ratioDepth
    int source = 0;
    int n = 0;
    Follower start{44100.0};     // as it stood, times set, when the values were made
    Follower work{44100.0};      // the copy that stepped
    VoiceLfo lfoStart{44100.0};  // likewise for an LFO, its rate set
    double lfoEndPhase = 0.0;    // where the LFO stands after the n steps
    float lfoEndFade = 0.0f;
    float ratioValue0 = 0.0f;
    float ratioDepth = 0.0f;
    float input[ModulationRun::kMaxSamples];  // the inputs read (the first only when constant)
    float out[ModulationRun::kMaxSamples];
    float ratio[ModulationRun::kMaxSamples];
    // The traced LFO phases and fades (out holds the phases), kept for voices at other depths.
    float fade[ModulationRun::kMaxSamples];
  };
  PreparedSlot m_prepared[4];
  // EvaluateRun of slot s when it takes no prepared values.
  void EvaluateSlotRun(int s, const ParSet& parSet, SynthContent& content, const VelocityValues& velocity,
                       int u0, int du, const float* frequency, double bendRatio, int m, ModulationRun& out,
                       bool& lfoRead, bool& adRead, bool& fmWritten) noexcept;
  // PrepareFollowers of slot s, a polyphonic LFO: traced once per state among the voices.
  static void PrepareLfoSlot(VoiceModulators* const* voices, int count, const ParSet& parSet, int s,
                             int n) noexcept;
  // PrepareFollowers of slot s, a follower of the zero-crossing or envelope track: stepped once
  // per state among the voices, over the inputs read from u0 on (du 0: the first only).
  static void PrepareFollowerSlot(VoiceModulators* const* voices, int count, const ParSet& parSet,
                                  SynthContent& content, int s, int u0, int du, int n) noexcept;
  // The depth each slot was last evaluated at (velocity does not change during a note).
  float m_depthSeen[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  bool m_depthKnown[4] = {false, false, false, false};

  VoiceLfo m_lfo[4];
  AdEnvelope m_ad[4];
  Follower m_zeroCrossing[4];
  Follower m_envelope[4];
};

}  // namespace Qor::Synth

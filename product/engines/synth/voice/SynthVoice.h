// One note of the carrier synthesizer: up to nine unison copies of two band-limited table
// oscillators, mixed by cross-fade or ring modulation, driven through a distortion shaper,
// panned, DC-blocked, low-passed by a resonant biquad cascade per channel and shaped by the
// amplitude envelope. Frequencies in Hz, phases in radians, times in samples at the voice's rate.
#pragma once

#include <cmath>

#include "product/engines/synth/content/SynthContent.h"
#include "product/engines/synth/modulators/SynthModulators.h"
#include "product/engines/synth/shared/SynthMath.h"
#include "product/engines/synth/shared/SynthParSet.h"

namespace Qor::Synth {

// Filter history of one channel through one stage.
struct BiquadHistory {
  double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
};

// y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2. No initialisers: the filter keeps a row per
// coefficient change on the stack and fills only what it uses.
struct BiquadCoefficients {
  double b0, b1, b2, a1, a2;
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
  double Filter(double x) noexcept { return Filter(x, history_); }
  double Filter(double x, BiquadHistory& h) const noexcept {
    const double y = b0_ * x + b1_ * h.x1 + b2_ * h.x2 - a1_ * h.y1 - a2_ * h.y2;
    h.x2 = h.x1;
    h.x1 = x;
    h.y2 = h.y1;
    h.y1 = y;
    return y;
  }
  float CurrentCutoff() const noexcept { return currentCutoff_; }
  float CurrentQ() const noexcept { return currentQ_; }

 private:
  void ComputeCoefficients() noexcept;

  float rate_ = 44100.0f;
  float r_ = 1.0f;
  float k_ = 100.0f;
  float factor_ = 1.0f / 101.0f;
  float radiansPerHz_ = 0.0f;
  float damp_ = 1.0f;  // 180r / (180r + 1)
  float targetCutoff_ = 1000.0f;
  float currentCutoff_ = -1.0f;
  float targetQ_ = 1.0f;
  float currentQ_ = 1.0f;
  float coefficientCutoff_ = -1.0f;  // the values the coefficients were computed for
  float coefficientQ_ = -1.0f;
  bool settled_ = false;  // current equals target: the smoothing has nothing left to do
  int counter_ = 0;
  int counterLimit_ = 32;
  double b0_ = 1.0, b1_ = 0.0, b2_ = 0.0, a1_ = 0.0, a2_ = 0.0;
  BiquadHistory history_;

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
  int Stages() const noexcept { return stages_; }
  const FilterStage& Stage(int i) const noexcept { return stage_[i < synced_ ? 0 : i]; }
  float CompensationTarget() const noexcept { return compensationTarget_; }

 private:
  float rate_ = 44100.0f;
  float k_ = 100.0f;
  float factor_ = 1.0f / 101.0f;
  float compensationTarget_ = 1.0f;
  float compensation_ = 1.0f;
  int stages_ = 4;
  float lastCutoff_ = -1.0f, lastQ_ = -1.0f, lastTerm_ = -1.0f;
  int lastStages_ = -1;
  // The stage count and term the compensation target was computed from.
  float compensationTerm_ = 0.0f;
  int compensationStages_ = -1;
  // Steps the first stages_ stages' smoothing; damped[i] tells whether stage i's history is
  // to be damped. Returns true when all of them glide as the first stage.
  bool AdvanceStages(bool* damped) noexcept;
  // ProcessStereoRun while every stage in use glides as the first (synced_ == stages_ ==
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

  // Stages 1..synced_-1 glide as the first stage: their own smoothing state is out of date and
  // the first stage's stands for it.
  int synced_ = 4;
  FilterStage stage_[4];
  // Stereo history per stage: x1, x2, y1, y2, each as {left, right}.
  alignas(32) double stereo_[4][4][2] = {};
};

// Inline: they run per sample in the voices' filter chains.
inline void FilterStage::SetTargets(float cutoff, float q) noexcept {
  if (cutoff != targetCutoff_ || q != targetQ_) settled_ = false;
  targetCutoff_ = cutoff;
  targetQ_ = q;
  if (currentCutoff_ == -1.0f) {
    currentCutoff_ = cutoff;
    currentQ_ = q;
    ComputeCoefficients();
  }
}

inline bool FilterStage::Advance() noexcept {
  const bool damp =
      !settled_ && GlideStep(currentCutoff_, currentQ_, targetCutoff_, targetQ_, k_, factor_, settled_);
  if (counter_ == 0 && (currentCutoff_ != coefficientCutoff_ || currentQ_ != coefficientQ_))
    ComputeCoefficients();
  if (counter_ > counterLimit_)
    counter_ = 0;
  else
    ++counter_;
  return damp;
}

inline void FilterChain::SetTargets(float cutoff, float q, float term, int stages) noexcept {
  // Called per sample, mostly with the values of the sample before.
  if (cutoff == lastCutoff_ && q == lastQ_ && term == lastTerm_ && stages == lastStages_) return;
  lastCutoff_ = cutoff;
  lastQ_ = q;
  lastTerm_ = term;
  lastStages_ = stages;
  if (!(cutoff <= rate_ * 0.5f - 10.0f)) cutoff = rate_ * 0.5f - 10.0f;  // also NaN
  if (cutoff < 10.0f) cutoff = 10.0f;
  if (!(q >= 0.1f)) q = 0.1f;
  if (q > 100.0f) q = 100.0f;
  stages_ = stages < 1 ? 1 : (stages > 4 ? 4 : stages);
  stage_[0].SetTargets(cutoff, q);
  for (int i = synced_ > 1 ? synced_ : 1; i < 4; ++i) stage_[i].SetTargets(cutoff, q);
  if (stages_ != compensationStages_ || !(term == compensationTerm_)) {
    compensationStages_ = stages_;
    compensationTerm_ = term;
    const float t = 1.0f / (1.0f + float(stages_) * term);
    compensationTarget_ = std::isfinite(t) ? t : 1.0f;
  }
}

// The interface through which voice slots drive a voice.
class Voice {
 public:
  virtual ~Voice() = default;
  // Note start: clears glide, DC and counters, restarts modulators and envelope.
  virtual void Reset() noexcept = 0;
  // Adds up to n samples into outputs (one or two channels). Returns 0 when inactive, n while
  // the voice stays active, j + 1 when it ends at sample j.
  virtual int Render(float* const* outputs, int n) noexcept = 0;
  virtual float GetFrequency() const noexcept = 0;
  // velocity 0..1.
  virtual void Start(float frequency, float velocity) noexcept = 0;
  virtual void Release() noexcept = 0;
  // bend -1..+1 of the pitch-bend range.
  virtual void SetPitchBend(float bend) noexcept = 0;

  // Ends the voice with a linear fade over 256 samples.
  void Kill() noexcept { kill_ = true; }
  bool IsKilled() const noexcept { return kill_; }

 protected:
  bool kill_ = false;
  int fadeCounter_ = 256;
};

class SynthVoice final : public Voice {
 public:
  static constexpr int kUnison = 10;

  // Creation reads the table quality, the amplitude envelope shape and the key-sync mode from
  // parSet. random is the generator the voices of one manager share for their start phases.
  SynthVoice(float sampleRate, int channels, const ParSet* parSet, SynthContent* content,
             SynthRandom* random) noexcept;

  void Reset() noexcept override;
  int Render(float* const* outputs, int n) noexcept override;
  // Render in two halves, so that the filters of several voices can run side by side between
  // them. Only while RendersInRuns(), for n up to ModulationRun::kMaxSamples. RenderFront
  // renders up to the filter and returns true when the filter is left to FilterTogether (else
  // it has filtered itself); RenderBack adds the run to outputs and returns what Render would.
  bool RenderFront(int n) noexcept;
  int RenderBack(float* const* outputs, int n) noexcept;
  // The pending filters of voices whose RenderFront returned true.
  static void FilterTogether(SynthVoice* const* voices, int count) noexcept;
  float GetFrequency() const noexcept override { return frequency_; }
  void Start(float frequency, float velocity) noexcept override;
  void Release() noexcept override { amp_.Release(); }
  void SetPitchBend(float bend) noexcept override { bend_ = bend; }

  // Block length and chunk offset of the coming render call: they choose the index into the
  // block's modulation tracks.
  void SetRenderPosition(int blockLength, int chunkOffset) noexcept {
    blockLength_ = blockLength;
    chunkOffset_ = chunkOffset;
  }

  bool IsActive() const noexcept { return active_; }
  // Whether the next render goes in runs (not sample by sample through a retrigger fade).
  bool RendersInRuns() const noexcept { return active_ && retriggerState_ == 0; }
  VoiceModulators& Modulators() noexcept { return modulators_; }
  float TargetFrequency() const noexcept { return target_; }
  float PitchBend() const noexcept { return bend_; }
  const VelocityValues& Velocity() const noexcept { return velocity_; }
  float UnisonRatio(int k) const noexcept { return ratio_[k]; }
  float UnisonPan(int k) const noexcept { return pan_[k]; }
  double Phase1(int k) const noexcept { return phase1_[k]; }
  double Phase2(int k) const noexcept { return phase2_[k]; }
  int RetriggerState() const noexcept { return retriggerState_; }
  float RetriggerGain() const noexcept { return retriggerGain_; }
  float KeyPanLeft() const noexcept { return gL_; }
  float KeyPanRight() const noexcept { return gR_; }
  const FilterChain& Chain() const noexcept { return chain_; }
  long long SamplesSinceStart() const noexcept { return samplesSinceStart_; }

 private:
  using TableReader = float (*)(const SynthContent&, float, float, float, int, float) noexcept;

  int RenderCall(float* const* outputs, int n, bool split) noexcept;
  void ComputeUnisonTables() noexcept;
  void ResetPhases() noexcept;
  bool RetriggersOnStart() const noexcept;

  float rate_;
  float r_;
  // Smoothing and phase constants of the rate.
  float k500_, inv500_, followUp_, followDown_, followUpFactor_, followDownFactor_;
  double radiansPerHz_, invRate_, dcK_, dcFactor_;
  // The bend ratio and the blend weights with the inputs they were computed from.
  double bendExponent_ = std::nan("");
  double beta_ = 1.0;
  float blend_ = std::nanf("");
  // The note and key-tracking ratio with the frequency and key tracking they came from.
  float noteFrequency_ = std::nanf(""), noteKeytrack_ = std::nanf("");
  float note_ = 0.0f, keytrackRatio_ = 1.0f;
  float blendA_ = 1.0f, blendB_ = 0.0f, blendC_ = 0.0f;
  int channels_;
  const ParSet* parSet_;
  SynthContent* content_;
  SynthRandom* random_;
  TableReader reader_;

  float frequency_ = 0.0f;
  float target_ = 0.0f;
  float bend_ = 0.0f;
  bool active_ = false;
  long long samplesSinceStart_ = 0;
  int blockLength_ = 0;
  int chunkOffset_ = 0;

  float ratio_[kUnison] = {};
  float pan_[kUnison] = {};
  // The settings ratio_ and pan_ were computed from.
  int tablesCount_ = -1;
  bool tablesCluster_ = false;
  float tablesSpread_ = 0.0f, tablesDetune_ = 0.0f;
  double phase1_[kUnison] = {};
  double phase2_[kUnison] = {};
  float fold_[kUnison] = {};
  FilterStage ringA_[kUnison];
  FilterStage ringB_[kUnison];
  FilterChain chain_;  // left and right

  float gL_ = 0.75f;
  float gR_ = 0.75f;
  float follower_ = 0.0f;
  float ampVelocitySmoothed_ = 0.0f;
  float ampLevelSmoothed_ = 0.0f;
  double dcL_ = 0.0;
  double dcR_ = 0.0;
  int retriggerState_ = 0;
  float retriggerGain_ = 1.0f;

  // One run of amplitude, level and filtered signal: Render's working rows, and what RenderFront
  // leaves for the filter and RenderBack.
  struct RunRows {
    static constexpr int kSamples = ModulationRun::kMaxSamples;
    alignas(16) float left[kSamples];
    alignas(16) float right[kSamples];
    alignas(16) float cutoff[kSamples];
    alignas(16) float level[kSamples];
    alignas(16) float fade[kSamples];
    alignas(16) float amp[kSamples];
    int length = 0;
    bool ends = false;
  };
  RunRows run_;

  VelocityValues velocity_;
  VoiceModulators modulators_;
  AmpEnvelope amp_;
  Smoother osc1Gain_;
  Smoother osc2Gain_;
  Smoother distortion_;
};

}  // namespace Qor::Synth

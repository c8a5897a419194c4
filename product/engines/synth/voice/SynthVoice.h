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
#include "product/engines/synth/voice/SynthFilter.h"

namespace Qor::Synth {

struct UnisonRun;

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

  // What a render call holds fixed (defined with the render functions).
  struct CallSettings;

  int RenderCall(float* const* outputs, int n, bool split) noexcept;
  void PrepareCall(CallSettings& s, int n) noexcept;
  void PreparePans(CallSettings& s, float note, int c) noexcept;
  void PrepareShaper(UnisonRun& u, int type) const noexcept;
  void PrepareMix(UnisonRun& u, int mix) noexcept;
  // The runs of a call, or its samples one by one while a retrigger fades.
  int RenderRuns(float* const* outputs, int n, bool split, const CallSettings& s) noexcept;
  int RenderRetrigger(float* const* outputs, int n, const CallSettings& s) noexcept;
  // One sample of the kill fade (into fade), the velocity-weighted envelope gain (returned) and
  // its follower; the envelope itself is stepped by the caller.
  float AmplitudeStep(float& fade) noexcept;
  // The amplitude rows of a run of up to len samples, with glide and level smoothing; returns
  // the samples the voice lasts, with ends set when it ends within them.
  int AmplitudeRun(const CallSettings& s, int len, float* followRun, float* frequencyRun,
                   bool& ends) noexcept;
  void DcBlockRun(int m) noexcept;
  void StepRetriggerFade(float& left, float& right) noexcept;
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

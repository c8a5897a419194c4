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
  void Kill() noexcept { m_kill = true; }
  bool IsKilled() const noexcept { return m_kill; }

 protected:
  bool m_kill = false;
  int m_fadeCounter = 256;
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
  float GetFrequency() const noexcept override { return m_frequency; }
  void Start(float frequency, float velocity) noexcept override;
  void Release() noexcept override { m_amp.Release(); }
  void SetPitchBend(float bend) noexcept override { m_bend = bend; }

  // Block length and chunk offset of the coming render call: they choose the index into the
  // block's modulation tracks.
  void SetRenderPosition(int blockLength, int chunkOffset) noexcept {
    m_blockLength = blockLength;
    m_chunkOffset = chunkOffset;
  }

  bool IsActive() const noexcept { return m_active; }
  // Whether the next render goes in runs (not in batches through a retrigger fade).
  bool RendersInRuns() const noexcept { return m_active && m_retriggerState == 0; }
  VoiceModulators& Modulators() noexcept { return m_modulators; }
  float TargetFrequency() const noexcept { return m_target; }
  float PitchBend() const noexcept { return m_bend; }
  const VelocityValues& Velocity() const noexcept { return m_velocity; }
  float UnisonRatio(int k) const noexcept { return m_ratio[k]; }
  float UnisonPan(int k) const noexcept { return m_pan[k]; }
  double Phase1(int k) const noexcept { return m_phase1[k]; }
  double Phase2(int k) const noexcept { return m_phase2[k]; }
  int RetriggerState() const noexcept { return m_retriggerState; }
  float RetriggerGain() const noexcept { return m_retriggerGain; }
  float KeyPanLeft() const noexcept { return m_gL; }
  float KeyPanRight() const noexcept { return m_gR; }
  const FilterChain& Chain() const noexcept { return m_chain; }
  long long SamplesSinceStart() const noexcept { return m_samplesSinceStart; }

 private:
  using TableReader = float (*)(const SynthContent&, float, float, float, int, float) noexcept;

  // What a render call holds fixed (defined with the render functions).
  struct CallSettings;
  struct RunScratch;

  int RenderCall(float* const* outputs, int n, bool split) noexcept;
  void PrepareCall(CallSettings& s, int n) noexcept;
  void PreparePans(CallSettings& s, float note, int c) noexcept;
  void PrepareShaper(UnisonRun& u, int type) const noexcept;
  void PrepareMix(UnisonRun& u, int mix) noexcept;
  // The runs of a call, or its batches of samples while a retrigger fades.
  int RenderRuns(float* const* outputs, int n, bool split, CallSettings& s, RunScratch& rows) noexcept;
  int RenderRetrigger(float* const* outputs, int n, const CallSettings& s) noexcept;
  // A retrigger call's batches: their length, the steps before the oscillators and those after.
  struct RetriggerBatch;
  int RetriggerBatchLength(int len) const noexcept;
  int GatherRetrigger(const CallSettings& s, int at, int len, ModulationOutputs& mod, RetriggerBatch& b,
                      bool& ends) noexcept;
  void FinishRetrigger(const CallSettings& s, const RetriggerBatch& b, int m, float* out0,
                       float* out1) noexcept;
  // The amplitude chain taken into locals and kept back.
  struct AmpChain;
  AmpChain TakeAmpChain() const noexcept;
  void KeepAmpChain(const AmpChain& chain) noexcept;
  // The amplitude rows of a run of up to len samples, with glide and level smoothing; returns
  // the samples the voice lasts, with ends set when it ends within them.
  int AmplitudeRun(const CallSettings& s, int len, float* followRun, float* frequencyRun,
                   bool& ends) noexcept;
  void DcBlockRun(int m) noexcept;
  void StepRetriggerFade(float& left, float& right) noexcept;
  void ComputeUnisonTables() noexcept;
  void ResetPhases() noexcept;
  bool RetriggersOnStart() const noexcept;

  float m_rate;
  float m_r;
  // Smoothing and phase constants of the rate.
  float m_k500, m_inv500, m_followUp, m_followDown, m_followUpFactor, m_followDownFactor;
  double m_radiansPerHz, m_invRate, m_dcK, m_dcFactor;
  // The bend ratio and the blend weights with the inputs they were computed from.
  double m_bendExponent = std::nan("");
  double m_beta = 1.0;
  float m_blend = std::nanf("");
  // The note and key-tracking ratio with the frequency and key tracking they came from.
  float m_noteFrequency = std::nanf(""), m_noteKeytrack = std::nanf("");
  float m_note = 0.0f, m_keytrackRatio = 1.0f;
  float m_blendA = 1.0f, m_blendB = 0.0f, m_blendC = 0.0f;
  int m_channels;
  const ParSet* m_parSet;
  SynthContent* m_content;
  SynthRandom* m_random;
  TableReader m_reader;
  // The output mix at the vector layer's level, picked once: it runs for every voice and run.
  using MixOutKernel = void (*)(const float*, const float*, const float*, const float*, const float*, int,
                                float*, float*) noexcept;
  MixOutKernel m_mixOut;

  float m_frequency = 0.0f;
  float m_target = 0.0f;
  float m_bend = 0.0f;
  bool m_active = false;
  long long m_samplesSinceStart = 0;
  int m_blockLength = 0;
  int m_chunkOffset = 0;

  float m_ratio[kUnison] = {};
  float m_pan[kUnison] = {};
  // The settings m_ratio and m_pan were computed from.
  int m_tablesCount = -1;
  bool m_tablesCluster = false;
  float m_tablesSpread = 0.0f, m_tablesDetune = 0.0f;
  double m_phase1[kUnison] = {};
  double m_phase2[kUnison] = {};
  float m_fold[kUnison] = {};
  FilterStage m_ringA[kUnison];
  FilterStage m_ringB[kUnison];
  FilterChain m_chain;  // left and right

  float m_gL = 0.75f;
  float m_gR = 0.75f;
  float m_follower = 0.0f;
  float m_ampVelocitySmoothed = 0.0f;
  float m_ampLevelSmoothed = 0.0f;
  double m_dcL = 0.0;
  double m_dcR = 0.0;
  int m_retriggerState = 0;
  float m_retriggerGain = 1.0f;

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
  RunRows m_run;

  VelocityValues m_velocity;
  VoiceModulators m_modulators;
  AmpEnvelope m_amp;
  Smoother m_osc1Gain;
  Smoother m_osc2Gain;
  Smoother m_distortion;
};

}  // namespace Qor::Synth

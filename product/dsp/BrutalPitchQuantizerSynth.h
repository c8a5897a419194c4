// Pitch quantiser: re-pitches one channel of audio to every held note and sums the notes.
#pragma once

#include "product/dsp/BrutalPitchQuantizerDelayMorph.h"
#include "product/dsp/EllipticHalfbandIIR.h"
#include "product/dsp/Processor.h"
#include "product/dsp/SampleDropper.h"
#include "product/dsp/Synth.h"
#include "product/dsp/ZeroStuffer.h"

namespace Qor {

// A voice layer whose voices loop pitch periods of the input (see
// BrutalPitchQuantizerDelayMorph) under linear-attack exponential-release envelopes, run at
// twice the caller's rate between a zero stuffer with a half-band filter and a half-band
// filter with a sample dropper. Note events arrive at the caller's rate and are rescaled to
// the doubled rate (their time and block length are doubled in place before forwarding).
// Parameters: 0 "Attack", 1 "Release", 2 "Velocity Scaling Amount", 3 "Mono Legato On",
// 4 "Glide", 5 "Grain Morph Rate", 6 "Voices In Use", 7 "Master Tuning".
class BrutalPitchQuantizerSynth : public Core::Processor {
 public:
  BrutalPitchQuantizerSynth();
  ~BrutalPitchQuantizerSynth() override;

  Core::ProcessingSpec Prepare(Core::ProcessingSpec spec, const std::vector<double>& settings) override;
  Core::Block* Process(Core::Block* block) noexcept override;
  void ParametersChanged() override;
  bool HandleEvent(const Event::Msg& event) override;

  const Core::Synth& GetSynth() const noexcept { return m_synth; }
  const DelayMorphRingPool& GetRingPool() const noexcept { return m_ringPool; }

  // Voices that can record: the product never plays more than eight, and a ring of four
  // seconds per voice for all 64 would hold hundreds of megabytes per instance.
  static constexpr std::size_t kRecordingVoices = 8;

 private:
  DelayMorphRingPool m_ringPool;  // before the synth: its voices point into it
  Core::Synth m_synth;
  SampleDropper m_dropper;
  ZeroStuffer m_stuffer;
  EllipticHalfbandIIR m_upFilter;
  EllipticHalfbandIIR m_downFilter;
};

}  // namespace Qor

// High-frequency transient bypass: the high-passed input (optionally crossfaded towards
// high-passed noise) gated by a detector that opens while the high-frequency envelope rises.
#pragma once

#include <vector>

#include "product/dsp/DAAGMixers.h"
#include "product/dsp/EnvelopeFollower.h"
#include "product/dsp/NoiseOscillator.h"
#include "product/dsp/Processor.h"
#include "product/dsp/Static2PoleFilters.h"

namespace Qor {

// Detector: envelope (20 ms attack, 200 ms release) of the high-passed input, through a 2 Hz
// high-pass and an 80 Hz low-pass, half-wave rectified and scaled by 512. Output = detector *
// ((1 - m) * input + m * noise / 32), m = "Noise Synth Amount" / 100 (smoothed).
// Setting: "HF Cutoff Frequency" (Hz, 8000), applied at Prepare.
class HFTransientBypass : public Core::Processor {
 public:
  HFTransientBypass();
  ~HFTransientBypass() override;
  Core::ProcessingSpec Prepare(Core::ProcessingSpec spec, const std::vector<double>& settings) override;
  Core::Block* Process(Core::Block* block) noexcept override;
  void ParametersChanged() override;

 private:
  EnvelopeFollower m_follower;
  Static2PoleHighPass m_inputHighPass;
  Static2PoleHighPass m_detectorHighPass;
  Static2PoleLowPass m_detectorLowPass;
  Static2PoleHighPass m_noiseHighPass;
  NoiseOscillator m_noise;
  DAAGTwoInputMixer m_mixer;
  Core::Block m_noiseBuffer;
  Core::Block m_detector;
};

}  // namespace Qor

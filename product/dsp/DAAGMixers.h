// Mixers for processor graphs: each input arrives in its own Process call, told apart by the
// input index; the output is complete after the last input's call.
#pragma once

#include <vector>

#include "product/dsp/Gain.h"
#include "product/dsp/Processor.h"
#include "product/dsp/Static2PoleFilters.h"

namespace Qor {

// Sums n inputs, each through its own SmoothedGain (parameter i: gain of input i, 0..1), into
// an owned accumulator that the input-0 call clears.
// Settings: "Number of Inputs" (2), "Mix Smoothing Cutoff Frequency" (Hz, 60).
class DAAGLinMixer : public Core::Processor {
 public:
  DAAGLinMixer();
  ~DAAGLinMixer() override;
  Core::ProcessingSpec Prepare(Core::ProcessingSpec spec, const std::vector<double>& settings) override;
  Core::Block* Process(Core::Block* block) noexcept override;
  void ParametersChanged() override;
  std::uint64_t GetNumInputs() const override;

 private:
  std::vector<SmoothedGain> m_stages;
  Core::Block m_accumulator;
};

// Crossfades two inputs: output = (1 - m) * input 0 + m * input 1, with m parameter 0 "Mix"
// (0..100 %) smoothed per sample by a Static2PoleLowPass and divided by 100.
// Setting: "Mix Smoothing Cutoff Frequency" (Hz, 60).
class DAAGTwoInputMixer : public Core::Processor {
 public:
  DAAGTwoInputMixer();
  ~DAAGTwoInputMixer() override;
  Core::ProcessingSpec Prepare(Core::ProcessingSpec spec, const std::vector<double>& settings) override;
  Core::Block* Process(Core::Block* block) noexcept override;
  std::uint64_t GetNumInputs() const override;

 private:
  Static2PoleLowPass m_smoother;
  Core::Block m_mix;      // one channel: the smoothed mix per sample
  Core::Block m_stored;   // the first input, already scaled by (1 - m)
  Core::Block m_weights;  // m / 100 and 1 - m / 100 per sample, for the block
};

}  // namespace Qor

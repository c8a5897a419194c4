// Fold-down of any channel count to stereo, and the spread of stereo back to N channels.
#pragma once

#include "product/dsp/Processor.h"

namespace Qor {

// N channels to two: even channels feed the left output, odd ones the right; the centre and
// LFE channels (settings, when present) feed both at half level, and a last unpaired channel
// is shared by both. Two channels pass unchanged. Returns its own two buffers.
class StereoSum : public Core::Processor {
 public:
  StereoSum();
  ~StereoSum() override;

  Core::ProcessingSpec Prepare(Core::ProcessingSpec spec, const std::vector<double>& settings) override;
  Core::Block* Process(Core::Block* block) noexcept override;

 private:
  Core::Block m_output;
};

// Two channels to "Number of Output Channels": even outputs take the left input, odd ones
// the right; the centre and LFE outputs and a last unpaired output take the mean of both.
// With two outputs the channels pass unchanged. Returns its own buffers.
class StereoToN : public Core::Processor {
 public:
  StereoToN();
  ~StereoToN() override;

  Core::ProcessingSpec Prepare(Core::ProcessingSpec spec, const std::vector<double>& settings) override;
  Core::Block* Process(Core::Block* block) noexcept override;

 private:
  Core::Block m_output;
};

}  // namespace Qor

// Lowers the sample rate of a signal by keeping only some of its samples.
#pragma once

#include "product/dsp/Processor.h"

namespace Qor {

// Keeps one sample, then skips 1/Rate - 1 samples on average: the integer part of 1/Rate is
// the step and its fraction accumulates in a phase that adds one more step whenever it
// exceeds 1. The phase carries over between blocks. Returns its own output buffers.
class SampleDropper : public Core::Processor {
 public:
  SampleDropper();
  ~SampleDropper() override;

  Core::ProcessingSpec Prepare(Core::ProcessingSpec spec, const std::vector<double>& settings) override;
  Core::Block* Process(Core::Block* block) noexcept override;

 private:
  double m_phase = 0.0;
  Core::Block m_output;
};

}  // namespace Qor

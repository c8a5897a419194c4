// Raises the sample rate of a signal by inserting zeros between its samples.
#pragma once

#include "product/dsp/Processor.h"

namespace Qor {

// Output length is the input length times "Rate" on average: after each input sample the
// phase grows by Rate - 1 and a zero is appended for every whole unit it holds. The phase
// carries over between blocks. Returns its own output buffers, sized at Prepare for
// ceil(maxBlockSize * "Max Rate") samples per channel; the returned spec carries that size.
class ZeroStuffer : public Core::Processor {
 public:
  ZeroStuffer();
  ~ZeroStuffer() override;

  Core::ProcessingSpec Prepare(Core::ProcessingSpec spec, const std::vector<double>& settings) override;
  Core::Block* Process(Core::Block* block) noexcept override;

 private:
  double m_phase = 0.0;
  Core::Block m_output;
};

}  // namespace Qor

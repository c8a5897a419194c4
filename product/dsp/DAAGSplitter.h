// Gives one input to several outputs: the input-0 visit copies the block into one owned block
// per output; each visit returns the copy of its output index.
#pragma once

#include <vector>

#include "product/dsp/Processor.h"

namespace Qor {

// Setting: "Number Of Outputs" (2).
class DAAGSplitter : public Core::Processor {
 public:
  DAAGSplitter();
  explicit DAAGSplitter(double numOutputs);
  ~DAAGSplitter() override;
  Core::ProcessingSpec Prepare(Core::ProcessingSpec spec, const std::vector<double>& settings) override;
  Core::Block* Process(Core::Block* block) noexcept override;
  std::uint64_t GetNumOutputs() const override;

 private:
  std::vector<Core::Block> m_outputs;
};

}  // namespace Qor

// Processors that run other processors: a selector among alternatives and a bypass. Both pass
// their own port selection on and latch their choice at the input-0 visit of each block.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "product/dsp/Processor.h"

namespace Qor {

// Runs one of several alternatives, chosen by parameter 0 "Selected Processor" (rounded). The
// alternatives are prepared in a chain; their parameters follow parameter 0 in order.
// Settings: "Number of Inputs Per Processor" (1), "Number of Outputs Per Processor" (1).
class DAAGProcessorSelector : public Core::Processor {
 public:
  DAAGProcessorSelector();
  ~DAAGProcessorSelector() override;

  // Appends an alternative (before the first Prepare).
  void AddProcessor(std::shared_ptr<Core::Processor> processor);
  std::uint64_t GetSelectedIndex() const noexcept { return m_selected; }

  Core::ProcessingSpec Prepare(Core::ProcessingSpec spec, const std::vector<double>& settings) override;
  Core::Block* Process(Core::Block* block) noexcept override;
  void ParametersChanged() override;
  std::uint64_t GetNumInputs() const override;
  std::uint64_t GetNumOutputs() const override;

 private:
  std::vector<std::shared_ptr<Core::Processor>> m_alternatives;
  std::uint64_t m_selected = 0;
};

// Runs the wrapped processor, or passes the block through while parameter 0 "Bypass On" is at
// least 0.5. The wrapped processor's parameters follow parameter 0.
// Settings: "Number of Inputs" (1), "Number of Outputs" (1).
class Bypass : public Core::Processor {
 public:
  Bypass();
  ~Bypass() override;

  // Sets or replaces the wrapped processor (before Prepare).
  void SetProcessor(std::shared_ptr<Core::Processor> processor);
  bool IsBypassed() const noexcept { return m_bypassed; }

  Core::ProcessingSpec Prepare(Core::ProcessingSpec spec, const std::vector<double>& settings) override;
  Core::Block* Process(Core::Block* block) noexcept override;
  void ParametersChanged() override;
  std::uint64_t GetNumInputs() const override;
  std::uint64_t GetNumOutputs() const override;

 private:
  std::shared_ptr<Core::Processor> m_processor;
  bool m_bypassed = false;
};

}  // namespace Qor

/*
 * Wraps other processors and decides per block which of them, if any, handles the audio. Prepare
 * lines the inner parameters up behind parameter 0, and ParametersChanged copies their values down
 * in the same order through HandDown. Process keeps its choice in a member, so all further visits
 * of a block go the same way. Both classes take their port counts from settings, which have to
 * agree with the wrapped processors.
 */
#include "product/dsp/DAAGProcessorSelector.h"

#include <cmath>
#include <utility>

namespace Qor {

namespace {

// Rounded parameter value as an index no larger than last (NaN and negatives give 0).
std::uint64_t RoundedIndex(float value, std::uint64_t last) noexcept {
  const float r = std::round(value);
  if (!(r >= 0.0f)) return 0;
  // Compared before the cast, because converting a float too large for the integer type is
  // undefined. With last = 2, both 1.5 and 7 give 2.
  if (r >= static_cast<float>(last)) return last;
  return static_cast<std::uint64_t>(r);
}

// Copies src[from...] into the inner processor's buffers 0, 1, ... and returns the next index.
std::size_t HandDown(const Core::ParameterBuffers& src, std::size_t from, Core::Processor& inner) {
  Core::ParameterBuffers& dst = inner.GetParameterValues();
  // Stops at whichever list ends first. From index 1, an inner processor with two buffers takes 1
  // and 2, and 3 is returned for the next one.
  for (std::size_t k = 0; k < dst.size() && from < src.size(); ++k, ++from)
    dst[k].assign(src[from].begin(), src[from].end());
  return from;
}

}  // namespace

// ---- selector ----

DAAGProcessorSelector::DAAGProcessorSelector()
    : Processor(1, {{"Number of Inputs Per Processor", ""}, {"Number of Outputs Per Processor", ""}},
                {1.0, 1.0}) {}

DAAGProcessorSelector::~DAAGProcessorSelector() = default;

void DAAGProcessorSelector::AddProcessor(std::shared_ptr<Core::Processor> processor) {
  if (processor) m_alternatives.push_back(std::move(processor));
}

Core::ProcessingSpec DAAGProcessorSelector::Prepare(Core::ProcessingSpec spec,
                                                    const std::vector<double>& settings) {
  PrepareBase(1, spec, settings);
  m_selected = 0;
  m_parameterDescriptors.clear();
  // The empty list is tested first because size() - 1 would wrap round to a huge unsigned value.
  const float last = m_alternatives.empty() ? 0.0f : static_cast<float>(m_alternatives.size() - 1);
  m_parameterDescriptors.push_back(Core::MakeDescriptor("Selected Processor", "", Core::RoundedFromNormalised,
                                                        Core::LinearToNormalised, 0.0f, last));
  Core::ProcessingSpec current = spec;
  for (const auto& alternative : m_alternatives) {
    current = alternative->Prepare(current, {});
    // The order of this loop fixes the parameter numbering that ParametersChanged relies on.
    AppendParametersOf(*alternative);
  }
  return current;
}

Core::Block* DAAGProcessorSelector::Process(Core::Block* block) noexcept {
  if (m_alternatives.empty()) return block;
  if (m_inputIndex == 0) {
    const std::vector<float>& p = m_parameterValues[0];
    // Only the first value of the buffer counts, so a change within a block waits for the next
    // one.
    m_selected = RoundedIndex(p.empty() ? 0.0f : p[0], m_alternatives.size() - 1);
  }
  Core::Processor& chosen = *m_alternatives[m_selected];
  chosen.SetInputIndex(m_inputIndex);
  chosen.SetOutputIndex(m_outputIndex);
  return chosen.Process(block);
}

void DAAGProcessorSelector::ParametersChanged() {
  std::size_t a = 1;
  // Every alternative that still has buffers left is updated, not just the chosen one, so a later
  // switch finds current values.
  for (const auto& alternative : m_alternatives) {
    if (a >= m_parameterValues.size()) break;
    a = HandDown(m_parameterValues, a, *alternative);
    alternative->ParametersChanged();
  }
}

std::uint64_t DAAGProcessorSelector::GetNumInputs() const { return Core::SettingToCount(m_settings[0]); }

std::uint64_t DAAGProcessorSelector::GetNumOutputs() const { return Core::SettingToCount(m_settings[1]); }

// ---- bypass ----

Bypass::Bypass() : Processor(1, {{"Number of Inputs", ""}, {"Number of Outputs", ""}}, {1.0, 1.0}) {}

Bypass::~Bypass() = default;

void Bypass::SetProcessor(std::shared_ptr<Core::Processor> processor) { m_processor = std::move(processor); }

Core::ProcessingSpec Bypass::Prepare(Core::ProcessingSpec spec, const std::vector<double>& settings) {
  PrepareBase(1, spec, settings);
  m_bypassed = false;
  m_parameterDescriptors.clear();
  m_parameterDescriptors.push_back(Core::MakeDescriptor("Bypass On", "", Core::RoundedFromNormalised,
                                                        Core::LinearToNormalised, 0.0f, 1.0f));
  Core::ProcessingSpec result = spec;
  if (m_processor) {
    result = m_processor->Prepare(spec, {});
    AppendParametersOf(*m_processor);
  }
  return result;
}

Core::Block* Bypass::Process(Core::Block* block) noexcept {
  if (m_inputIndex == 0) {
    const std::vector<float>& p = m_parameterValues[0];
    // An empty buffer or a NaN leaves the bypass off.
    m_bypassed = !p.empty() && p[0] >= 0.5f;
  }
  // While bypassed, the wrapped processor is not given the block, so its signal state stands still
  // until the bypass ends.
  if (m_bypassed || !m_processor) return block;
  m_processor->SetInputIndex(m_inputIndex);
  m_processor->SetOutputIndex(m_outputIndex);
  return m_processor->Process(block);
}

void Bypass::ParametersChanged() {
  if (!m_processor) return;
  // Values are handed down during bypass too, so the processor resumes with current parameters.
  HandDown(m_parameterValues, 1, *m_processor);
  m_processor->ParametersChanged();
}

std::uint64_t Bypass::GetNumInputs() const { return Core::SettingToCount(m_settings[0]); }

std::uint64_t Bypass::GetNumOutputs() const { return Core::SettingToCount(m_settings[1]); }

}  // namespace Qor

/*
 * Combines several inputs into one block over successive Process calls. Both classes keep state
 * between the calls of one block: the input-0 call starts it and later calls add to it, so input 0
 * has to come first. The linear mixer returns its own accumulator, while the two-input mixer
 * writes the result into the block of the second input.
 */
#include "product/dsp/DAAGMixers.h"

#include <algorithm>

namespace Qor {

// ---- linear mixer ----

DAAGLinMixer::DAAGLinMixer()
    : Processor({{"Number of Inputs", ""}, {"Mix Smoothing Cutoff Frequency", "Hz"}}, {2.0, 60.0}) {}

DAAGLinMixer::~DAAGLinMixer() = default;

Core::ProcessingSpec DAAGLinMixer::Prepare(Core::ProcessingSpec spec, const std::vector<double>& settings) {
  // Settings first, so that the stage count always matches GetNumInputs.
  SetSettings(settings);
  const std::size_t n = Core::SettingToCount(m_settings[0]);
  PrepareBase(n, spec, {});
  Core::SizeBlock(m_accumulator, spec.numChannels, spec.maxBlockSize);
  m_stages.resize(n);
  m_parameterDescriptors.clear();
  for (SmoothedGain& stage : m_stages) {
    // Only entry 2 is replaced, by this mixer's cutoff; the stage's other settings are passed back
    // as they were.
    std::vector<double> s = stage.GetSettings();
    s[2] = m_settings[1];
    stage.Prepare(spec, s);
    m_parameterDescriptors.push_back(stage.GetParameterDescriptors()[0]);
  }
  m_inputIndex = 0;
  m_outputIndex = 0;
  return spec;
}

Core::Block* DAAGLinMixer::Process(Core::Block* block) noexcept {
  if (block->empty()) return &m_accumulator;
  if (m_inputIndex == 0) {
    const std::size_t n = (*block)[0].size();
    for (Core::Channel& c : m_accumulator) c.assign(n, 0.0f);
  }
  // An index of -1, which DAAGNode selects for visits that only feed an output, adds nothing and
  // returns the sum again.
  if (m_inputIndex < 0 || static_cast<std::size_t>(m_inputIndex) >= m_stages.size()) return &m_accumulator;
  // The returned pointer is ignored, so the gain has to act in place and the caller's block is
  // changed. With settled gains 0.5 and 0.25, samples 1.0 and 0.4 bring the sum to 0.5 and then
  // 0.6.
  m_stages[static_cast<std::size_t>(m_inputIndex)].Process(block);
  const std::size_t channels = std::min(block->size(), m_accumulator.size());
  for (std::size_t c = 0; c < channels; ++c) {
    AddValues(m_accumulator[c].data(), (*block)[c].data(),
              std::min((*block)[c].size(), m_accumulator[c].size()));
  }
  return &m_accumulator;
}

void DAAGLinMixer::ParametersChanged() {
  const std::size_t n = std::min(m_stages.size(), m_parameterValues.size());
  for (std::size_t i = 0; i < n; ++i)
    m_stages[i].GetParameterValues()[0].assign(m_parameterValues[i].begin(), m_parameterValues[i].end());
}

// Taken from the setting rather than from m_stages, which is empty until Prepare, so a graph can
// be connected first.
std::uint64_t DAAGLinMixer::GetNumInputs() const { return Core::SettingToCount(m_settings[0]); }

// ---- two-input mixer ----

DAAGTwoInputMixer::DAAGTwoInputMixer() : Processor(1, {{"Mix Smoothing Cutoff Frequency", "Hz"}}, {60.0}) {}

DAAGTwoInputMixer::~DAAGTwoInputMixer() = default;

Core::ProcessingSpec DAAGTwoInputMixer::Prepare(Core::ProcessingSpec spec,
                                                const std::vector<double>& settings) {
  PrepareBase(1, spec, settings);
  Core::SizeBlock(m_mix, 1, spec.maxBlockSize);
  m_parameterDescriptors[0] =
      Core::MakeDescriptor("Mix", "%", Core::PercentFromNormalised, Core::PercentToNormalised, 0.0f, 100.0f);
  Core::SizeBlock(m_stored, spec.numChannels, spec.maxBlockSize);
  Core::SizeBlock(m_weights, 2, spec.maxBlockSize);
  m_smoother.Prepare({spec.sampleRate, 1, spec.maxBlockSize}, {m_settings[0]});
  return spec;
}

Core::Block* DAAGTwoInputMixer::Process(Core::Block* block) noexcept {
  if (block->empty() || m_mix.empty()) return block;
  std::vector<float>& m = m_mix[0];
  if (m_inputIndex == 0) {
    const std::size_t n = std::min<std::size_t>((*block)[0].size(), m_spec.maxBlockSize);
    m.resize(n);
    // A buffer with a value for each sample is used as it is; a shorter one holds its first value
    // for the whole block, and an empty one counts as 0.
    const std::vector<float>& p = m_parameterValues[0];
    for (std::size_t i = 0; i < n; ++i)
      m[i] = p.size() == 1 || p.size() < n ? (p.empty() ? 0.0f : p[0]) : p[i];
    m_smoother.Process(&m_mix);
    // The weights once for every channel.
    std::vector<float>& w = m_weights[0];
    std::vector<float>& rest = m_weights[1];
    w.resize(n);
    rest.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      w[i] = m[i] / 100.0f;
      rest[i] = 1.0f - w[i];
    }
    // Input 0 is kept as a copy, since its buffer may be reused before input 1 arrives.
    m_stored.resize(block->size());
    for (std::size_t c = 0; c < block->size(); ++c) {
      Core::Channel& s = m_stored[c];
      s.assign((*block)[c].begin(), (*block)[c].end());
      MultiplyValues(s.data(), s.data(), rest.data(), std::min(s.size(), n));
    }
    return block;
  }
  // These weights come from the input-0 call, so the smoother runs once per block and both inputs
  // see the same mix. At a settled 25 %, 0.8 on input 0 and 0.4 on input 1 give 0.6 + 0.1 = 0.7.
  const std::vector<float>& w = m_weights[0];
  const std::size_t channels = std::min(block->size(), m_stored.size());
  for (std::size_t c = 0; c < channels; ++c) {
    float* x = (*block)[c].data();
    const std::size_t n = std::min({m_stored[c].size(), (*block)[c].size(), m.size(), w.size()});
    MultiplyValues(x, x, w.data(), n);
    AddValues(x, m_stored[c].data(), n);
  }
  return block;
}

std::uint64_t DAAGTwoInputMixer::GetNumInputs() const { return 2; }

}  // namespace Qor

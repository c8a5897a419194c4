/*
 * Duplicates one input so that each branch of a graph gets a buffer of its own. Input 0 has to be
 * visited first in a block, since later output visits only hand out the copies made then.
 */
#include "product/dsp/DAAGSplitter.h"

namespace Qor {

DAAGSplitter::DAAGSplitter() : DAAGSplitter(2.0) {}

DAAGSplitter::DAAGSplitter(double numOutputs) : Processor({{"Number Of Outputs", ""}}, {numOutputs}) {}

DAAGSplitter::~DAAGSplitter() = default;

Core::ProcessingSpec DAAGSplitter::Prepare(Core::ProcessingSpec spec, const std::vector<double>& settings) {
  m_spec = spec;
  PrepareSideBuffers();
  SetSettings(settings);
  m_outputs.resize(Core::SettingToCount(m_settings[0]));
  for (Core::Block& out : m_outputs) Core::SizeBlock(out, spec.numChannels, spec.maxBlockSize);
  m_inputIndex = 0;
  m_outputIndex = 0;
  return spec;
}

Core::Block* DAAGSplitter::Process(Core::Block* block) noexcept {
  if (m_inputIndex == 0) {
    // Separate copies are needed because processors such as the mixers change their block in
    // place.
    for (Core::Block& out : m_outputs) {
      out.resize(block->size());
      for (std::size_t c = 0; c < block->size(); ++c) out[c].assign((*block)[c].begin(), (*block)[c].end());
    }
  }
  // Without a matching output the input block itself is returned.
  if (m_outputIndex < 0 || static_cast<std::size_t>(m_outputIndex) >= m_outputs.size()) return block;
  return &m_outputs[static_cast<std::size_t>(m_outputIndex)];
}

std::uint64_t DAAGSplitter::GetNumOutputs() const { return Core::SettingToCount(m_settings[0]); }

}  // namespace Qor

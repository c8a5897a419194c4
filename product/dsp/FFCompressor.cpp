#include "product/dsp/FFCompressor.h"

#include <algorithm>
#include <cmath>

#include "product/dsp/DAAGSplitter.h"
#include "product/dsp/EnvelopeFollower.h"

namespace Qor {

// ---- gain computer ----

FFCompressorComputer::FFCompressorComputer(double maximumRatio)
    : Processor(3, {{"Maximum Ratio", ""}}, {maximumRatio}) {}

FFCompressorComputer::~FFCompressorComputer() = default;

Core::ProcessingSpec FFCompressorComputer::Prepare(Core::ProcessingSpec spec,
                                                   const std::vector<double>& settings) {
  PrepareBase(3, spec, settings);
  m_parameterDescriptors[0] =
      Core::MakeDescriptor("Ratio", "", Core::LinearFromNormalised, Core::LinearToNormalised, 1.0f,
                           static_cast<float>(m_settings[0]));
  m_parameterDescriptors[1] = Core::MakeDescriptor("Threshold", "dB", Core::DecibelFromNormalised,
                                                   Core::DecibelToNormalised, -48.0f, 0.0f);
  m_parameterDescriptors[2] = Core::MakeDescriptor("Soft Knee", "dB", Core::DecibelFromNormalised,
                                                   Core::DecibelToNormalised, 0.0f, 24.0f);
  Core::SizeBlock(m_stored, spec.numChannels, spec.maxBlockSize);
  return spec;
}

float FFCompressorComputer::GainDb(float x, float ratio, float threshold, float knee) noexcept {
  // A ratio below 1 (0 until the owner writes one) would divide by zero or expand without bound.
  const float r = ratio >= 1.0f ? ratio : 1.0f;
  const float t = threshold;
  const float w = knee;
  if (x >= t + w / 2.0f) return (x - t) / r + t - x;
  if (x > t - w / 2.0f) {
    const float a = x - t + w / 2.0f;
    return a * a * (1.0f / r - 1.0f) * 1.0f / (2.0f * w);
  }
  return 0.0f;
}

double FFCompressorComputer::QuietLevel() const noexcept {
  const std::vector<float>& threshold = m_parameterValues[1];
  const std::vector<float>& knee = m_parameterValues[2];
  if (threshold.size() != 1 || knee.size() != 1 || !(knee[0] >= 0.0f)) return 0.0;
  // GainDb's lower knee edge, as it computes it. A margin of 1e-4 (8.7e-4 dB) lies far beyond
  // the rounding of 20 log10 in single precision, so every level under it is under the edge.
  const float edge = threshold[0] - knee[0] / 2.0f;
  const double level = std::pow(10.0, static_cast<double>(edge) / 20.0) * (1.0 - 1e-4);
  return std::isfinite(level) ? level : 0.0;
}

Core::Block* FFCompressorComputer::Process(Core::Block* block) noexcept {
  if (m_inputIndex == 0) {
    m_stored.resize(block->size());
    for (std::size_t c = 0; c < block->size(); ++c)
      m_stored[c].assign((*block)[c].begin(), (*block)[c].end());
    return block;
  }
  const std::size_t channels = std::min(block->size(), m_stored.size());
  const double quiet = QuietLevel();
  for (std::size_t c = 0; c < channels; ++c) {
    const float* env = (*block)[c].data();
    float* s = m_stored[c].data();
    const std::size_t n = std::min((*block)[c].size(), m_stored[c].size());
    for (std::size_t k = 0; k < n; ++k) {
      // Below the knee the gain is 0 dB: no logarithm needed.
      if (env[k] < quiet) continue;
      // No level (0, or nothing sensible) leaves the gain alone, as -infinity dB does.
      if (!(env[k] > 0.0f) || !std::isfinite(env[k])) continue;
      const float x = 20.0f * std::log10(env[k]);
      const float g = GainDb(x, ParameterAt(0, k), ParameterAt(1, k), ParameterAt(2, k));
      if (g != 0.0f) s[k] *= std::pow(10.0f, g / 20.0f);
    }
  }
  return &m_stored;
}

std::uint64_t FFCompressorComputer::GetNumInputs() const { return 2; }

// ---- compressor ----

FFCompressor::FFCompressor() : Processor(5, {}, {}) {}

FFCompressor::~FFCompressor() = default;

Core::ProcessingSpec FFCompressor::Prepare(Core::ProcessingSpec spec, const std::vector<double>& settings) {
  PrepareBase(5, spec, settings);
  m_graph.Clear();
  m_computer = m_graph.AddProcessor(std::make_unique<FFCompressorComputer>(8.0));
  m_follower1 = m_graph.AddProcessor(std::make_unique<EnvelopeFollower>());
  m_follower2 = m_graph.AddProcessor(std::make_unique<EnvelopeFollower>());
  m_splitter = m_graph.AddProcessor(std::make_unique<DAAGSplitter>(2.0));
  m_graph.ConnectInput(m_splitter);
  m_graph.Connect(m_splitter, m_computer);
  m_graph.Connect(m_splitter, m_follower1);
  m_graph.Connect(m_follower1, m_follower2);
  m_graph.Connect(m_follower2, m_computer);
  m_graph.ConnectOutput(m_computer);
  m_graph.Prepare(spec, {});

  const auto& fd = m_follower1->GetParameterDescriptors();
  const auto& cd = m_computer->GetParameterDescriptors();
  m_parameterDescriptors[0] = fd[0];
  m_parameterDescriptors[1] = fd[1];
  m_parameterDescriptors[2] = cd[0];
  m_parameterDescriptors[3] = cd[1];
  m_parameterDescriptors[4] = cd[2];
  // The new inner processors start from the values this compressor already holds, so a
  // repeated Prepare does not leave them at zero until the next parameter change.
  ParametersChanged();
  return spec;
}

Core::Block* FFCompressor::Process(Core::Block* block) noexcept { return m_graph.Process(block); }

void FFCompressor::ParametersChanged() {
  if (!m_computer) return;
  for (const auto& follower : {m_follower1, m_follower2}) {
    Core::ParameterBuffers& p = follower->GetParameterValues();
    p[0].assign(m_parameterValues[0].begin(), m_parameterValues[0].end());
    p[1].assign(m_parameterValues[1].begin(), m_parameterValues[1].end());
    follower->ParametersChanged();
  }
  Core::ParameterBuffers& p = m_computer->GetParameterValues();
  for (std::size_t k = 0; k < 3; ++k)
    p[k].assign(m_parameterValues[k + 2].begin(), m_parameterValues[k + 2].end());
}

}  // namespace Qor

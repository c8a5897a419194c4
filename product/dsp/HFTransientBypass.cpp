/*
 * Reduces a block to its high-frequency attacks. The input is high-passed in place, a copy of it
 * is turned into a detector signal, and the detector then multiplies the mix of input and noise.
 * The order matters: the detector takes its copy before the mixer is handed the block, and the
 * mixer gets the input first and the noise second.
 */
#include "product/dsp/HFTransientBypass.h"

#include "product/dsp/Gain.h"

#include <algorithm>
#include <cmath>

namespace Qor {

HFTransientBypass::HFTransientBypass() : Processor(1, {{"HF Cutoff Frequency", "Hz"}}, {8000.0}) {}

HFTransientBypass::~HFTransientBypass() = default;

Core::ProcessingSpec HFTransientBypass::Prepare(Core::ProcessingSpec spec,
                                                const std::vector<double>& settings) {
  PrepareBase(1, spec, settings);
  Core::SizeBlock(m_noiseBuffer, spec.numChannels, spec.maxBlockSize);
  Core::SizeBlock(m_detector, spec.numChannels, spec.maxBlockSize);
  for (Core::Block* b : {&m_noiseBuffer, &m_detector})
    for (Core::Channel& c : *b) std::fill(c.begin(), c.end(), 0.0f);
  // A Q of 0.7071 gives the 2-pole filters a maximally flat Butterworth response.
  const double q = 1.0 / std::sqrt(2.0);
  m_follower.Prepare(spec, {});
  m_inputHighPass.Prepare(spec, {m_settings[0], q});
  m_detectorHighPass.Prepare(spec, {2.0, q});
  m_detectorLowPass.Prepare(spec, {80.0});
  m_noiseHighPass.Prepare(spec, {m_settings[0], q});
  m_noise.Prepare(spec, {});
  m_mixer.Prepare(spec, {});
  // Borrowing the mixer's own descriptor keeps the range equal to what the mixer expects, since
  // ParametersChanged forwards the values unchanged.
  m_parameterDescriptors[0] = m_mixer.GetParameterDescriptors()[0];
  m_parameterDescriptors[0].name = "Noise Synth Amount";
  Core::ParameterBuffers& fp = m_follower.GetParameterValues();
  fp[0].assign(1, 20.0f);
  fp[1].assign(1, 200.0f);
  m_follower.ParametersChanged();
  return spec;
}

void HFTransientBypass::ParametersChanged() {
  m_mixer.GetParameterValues()[0].assign(m_parameterValues[0].begin(), m_parameterValues[0].end());
  m_mixer.ParametersChanged();
}

Core::Block* HFTransientBypass::Process(Core::Block* block) noexcept {
  if (block->empty() || m_noiseBuffer.empty()) return block;
  const std::size_t n = std::min<std::size_t>((*block)[0].size(), m_spec.maxBlockSize);
  for (Core::Channel& c : m_noiseBuffer) c.resize(n);
  m_noise.Process(&m_noiseBuffer);
  m_noiseHighPass.Process(&m_noiseBuffer);

  m_inputHighPass.Process(block);
  m_detector.resize(block->size());
  for (std::size_t c = 0; c < block->size(); ++c)
    m_detector[c].assign((*block)[c].begin(), (*block)[c].end());
  m_follower.Process(&m_detector);
  // The high-pass removes the steady part of the envelope, so a held sound settles towards 0 and a
  // rising one turns positive.
  m_detectorHighPass.Process(&m_detector);
  m_detectorLowPass.Process(&m_detector);
  // A filtered value of 0.001 becomes a factor of 0.512.
  for (Core::Channel& c : m_detector)
    for (float& d : c) d = d > 0.0f ? 512.0f * d : 0.0f;
  for (Core::Channel& c : m_noiseBuffer) ScaleValues(c.data(), 0.03125f, c.size());

  // The finished mix is read from m_noiseBuffer after the second call.
  m_mixer.SetInputIndex(0);
  m_mixer.Process(block);
  m_mixer.SetInputIndex(1);
  m_mixer.Process(&m_noiseBuffer);

  const std::size_t channels = std::min({block->size(), m_noiseBuffer.size(), m_detector.size()});
  for (std::size_t c = 0; c < channels; ++c) {
    float* out = (*block)[c].data();
    const float* v = m_noiseBuffer[c].data();
    const float* d = m_detector[c].data();
    const std::size_t len = std::min({(*block)[c].size(), m_noiseBuffer[c].size(), m_detector[c].size()});
    MultiplyValues(out, v, d, len);
  }
  return block;
}

}  // namespace Qor

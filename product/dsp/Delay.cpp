/*
 * Keeps one ring buffer per channel and reads it at a fractional distance behind a write position
 * that the channels share. Prepare sizes and clears the buffers and has to run first; until then
 * there are none, and samples pass through unchanged. Process and Step store and read through
 * TapSample, while Push only stores. All three leave m_write at the slot for the next sample, so
 * each call continues where the last one stopped.
 */
#include "product/dsp/Delay.h"

#include <algorithm>
#include <cmath>

namespace Qor {

using Core::Block;
using Core::ProcessingSpec;

namespace {

// One sample at write position w: the input is stored (non-finite as 0), then the delayed value
// read between its two neighbours (the older one is never the sample just written).
inline float TapSample(float* buf, std::size_t length, std::size_t w, float d, float longest,
                       float sample) noexcept {
  // The negated comparison turns NaN into 0 along with negative delays; a NaN reaching the cast
  // below would be undefined behaviour.
  if (!(d >= 0.0f)) d = 0.0f;
  if (d > longest) d = longest;
  // A delay of 2.25 gives k = 2 and fraction 0.25: 0.75 of the sample 2 back plus 0.25 of the one
  // 3 back. The limit needs a length of at least 2, which Prepare ensures.
  const std::size_t k = std::min(static_cast<std::size_t>(d), length - 2);
  const float fraction = std::min(d - static_cast<float>(k), 1.0f);
  buf[w] = std::isfinite(sample) ? sample : 0.0f;
  // Adding length first keeps the unsigned difference from wrapping: length 5, w = 1 and k = 3
  // give r = 3 and older = 2.
  const std::size_t r = (length + w - k) % length;
  const std::size_t older = (r + length - 1) % length;
  return buf[r] + (buf[older] - buf[r]) * fraction;
}

}  // namespace

Delay::Delay() : Core::Processor(1, {{"Maximum Delay Time", "s"}}, {1.0}) {}

Delay::~Delay() = default;

ProcessingSpec Delay::Prepare(ProcessingSpec spec, const std::vector<double>& settings) {
  PrepareBase(1, spec, settings);
  // A maximum that is not finite or not positive counts as 0 s, which still yields 2 slots; 1 s at
  // 48000 Hz yields 48002.
  const double maxTime = std::isfinite(m_settings[0]) && m_settings[0] > 0.0 ? m_settings[0] : 0.0;
  m_parameterDescriptors[0] =
      Core::MakeDescriptor("Delay Time", "s", Core::LinearFromNormalised, Core::LinearToNormalised, 0.0f,
                           static_cast<float>(maxTime));
  // Delays up to sampleRate * maxTime need k + 1 <= length - 1 for the older neighbour.
  m_length = static_cast<std::size_t>(spec.sampleRate * maxTime + 1.0) + 1;
  m_buffers.resize(spec.numChannels);
  for (std::vector<float>& b : m_buffers) b.assign(m_length, 0.0f);
  m_write = 0;
  return spec;
}

Block* Delay::Process(Block* block) noexcept {
  const std::size_t channels = std::min(block->size(), m_buffers.size());
  const std::size_t length = m_length;
  const float longest =
      m_parameterDescriptors.empty()
          ? 0.0f
          : static_cast<float>(static_cast<double>(m_parameterDescriptors[0].maximum) * m_spec.sampleRate);
  std::size_t w = m_write;
  for (std::size_t c = 0; c < channels; ++c) {
    float* buf = m_buffers[c].data();
    // Every channel starts from the same stored position; advancing m_write inside the loop would
    // put the channels out of step.
    w = m_write;
    for (std::size_t j = 0; j < (*block)[c].size(); ++j) {
      float& sample = (*block)[c][j];
      const float d = static_cast<float>(static_cast<double>(ParameterAt(0, j)) * m_spec.sampleRate);
      sample = TapSample(buf, length, w, d, longest, sample);
      w = (w + 1) % length;
    }
  }
  if (channels > 0) m_write = w;
  return block;
}

float Delay::Step(float sample) noexcept {
  if (m_buffers.empty()) return sample;
  const std::size_t length = m_length;
  const float longest =
      m_parameterDescriptors.empty()
          ? 0.0f
          : static_cast<float>(static_cast<double>(m_parameterDescriptors[0].maximum) * m_spec.sampleRate);
  const std::size_t w = m_write;
  const float d = static_cast<float>(static_cast<double>(ParameterAt(0, 0)) * m_spec.sampleRate);
  const float out = TapSample(m_buffers[0].data(), length, w, d, longest, sample);
  m_write = (w + 1) % length;
  return out;
}

void Delay::Push(float value, std::size_t count) noexcept {
  if (m_buffers.empty()) return;
  const float stored = std::isfinite(value) ? value : 0.0f;
  const std::size_t length = m_length;
  std::size_t w = m_write;
  for (std::vector<float>& b : m_buffers) {
    w = m_write;
    for (std::size_t j = 0; j < count; ++j) {
      b[w] = stored;
      w = w + 1 == length ? 0 : w + 1;
    }
  }
  m_write = w;
}

}  // namespace Qor

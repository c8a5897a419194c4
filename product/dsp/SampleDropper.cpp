/*
 * Thins each channel to the samples that a fractional step lands on, so the block it returns is as
 * long as the input at rate 1 and shorter below that. Prepare sizes the output buffers and clears
 * the phase; Process refills them without growing them and saves the phase for its next call.
 */
#include "product/dsp/SampleDropper.h"

#include <algorithm>
#include <cmath>

namespace Qor {

using Core::Block;
using Core::ProcessingSpec;

SampleDropper::SampleDropper() : Core::Processor(1, {{"Min Rate", ""}}, {0.0625}) {}

SampleDropper::~SampleDropper() = default;

ProcessingSpec SampleDropper::Prepare(ProcessingSpec spec, const std::vector<double>& settings) {
  PrepareBase(1, spec, settings);
  m_parameterDescriptors[0] =
      Core::MakeDescriptor("Rate", "", Core::LinearFromNormalised, Core::LinearToNormalised,
                           static_cast<float>(m_settings[0]), 1.0f);
  m_phase = 0.0;
  m_output.resize(spec.numChannels);
  for (Core::Channel& c : m_output) {
    c.reserve(spec.maxBlockSize);
    c.assign(spec.maxBlockSize, 0.0f);
  }
  return spec;
}

Block* SampleDropper::Process(Block* block) noexcept {
  // A rate outside its range would loop for ever (0) or overflow the step; keep it inside.
  float minRate = m_parameterDescriptors.empty() ? 1.0f : m_parameterDescriptors[0].minimum;
  if (!(minRate > 0.0f)) minRate = 1.0f / 65536.0f;
  const std::size_t channels = std::min(block->size(), m_output.size());
  double phase = m_phase;
  for (std::size_t c = 0; c < channels; ++c) {
    const Core::Channel& in = (*block)[c];
    Core::Channel& out = m_output[c];
    out.clear();
    const std::size_t capacity = out.capacity();
    // Each channel starts from the same saved phase, so channels of equal length keep the same
    // sample positions.
    double a = m_phase;
    std::size_t i = 0;
    while (i < in.size()) {
      float rate = ParameterAt(0, i);
      // The negated comparison also turns a NaN rate into 1.
      if (!(rate <= 1.0f)) rate = 1.0f;
      if (rate < minRate) rate = minRate;
      const double m = 1.0 / static_cast<double>(rate);
      if (out.size() < capacity) out.push_back(in[i]);
      // At rate 0.4 the step is 2 and about 0.5 accumulates each time, giving steps 2, 2, 3, 2, 3
      // and kept samples 0, 2, 4, 7, 9, 12.
      const double f = std::floor(m);
      a += m - f;
      std::size_t step = static_cast<std::size_t>(f);
      if (a > 1.0) {
        a -= 1.0;
        ++step;
      }
      i += step;
    }
    phase = a;
  }
  m_phase = phase;
  return &m_output;
}

}  // namespace Qor

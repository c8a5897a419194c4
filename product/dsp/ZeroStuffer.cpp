/*
 * Appends zeros after input samples so that the signal grows by the "Rate" parameter. Prepare
 * sizes the output and resets the phase; Process then refills those buffers on each call and
 * passes the leftover phase to the next block, so Prepare must come first.
 */
#include "product/dsp/ZeroStuffer.h"

#include <algorithm>
#include <cmath>

namespace Qor {

using Core::Block;
using Core::ProcessingSpec;

ZeroStuffer::ZeroStuffer() : Core::Processor(1, {{"Max Rate", ""}}, {16.0}) {}

ZeroStuffer::~ZeroStuffer() = default;

ProcessingSpec ZeroStuffer::Prepare(ProcessingSpec spec, const std::vector<double>& settings) {
  PrepareBase(1, spec, settings);
  const float maxRate = static_cast<float>(m_settings[0]);
  m_parameterDescriptors[0] =
      Core::MakeDescriptor("Rate", "", Core::LinearFromNormalised, Core::LinearToNormalised, 1.0f, maxRate);
  m_phase = 0.0;
  // A non-finite or too small setting counts as 1, so a channel still has room for a full block of
  // input.
  const double rate = std::isfinite(m_settings[0]) && m_settings[0] >= 1.0 ? m_settings[0] : 1.0;
  const auto m = static_cast<std::uint64_t>(std::ceil(static_cast<double>(spec.maxBlockSize) * rate));
  m_output.resize(spec.numChannels);
  for (Core::Channel& c : m_output) {
    c.reserve(m);
    c.assign(m, 0.0f);
  }
  spec.maxBlockSize = m;
  return spec;
}

Block* ZeroStuffer::Process(Block* block) noexcept {
  // The rate is kept inside its range so that the output never outgrows its buffers.
  const float maxRate = m_parameterDescriptors.empty() ? 1.0f : m_parameterDescriptors[0].maximum;
  const std::size_t channels = std::min(block->size(), m_output.size());
  double phase = m_phase;
  for (std::size_t c = 0; c < channels; ++c) {
    const Core::Channel& in = (*block)[c];
    Core::Channel& out = m_output[c];
    out.clear();
    const std::size_t capacity = out.capacity();
    // Each channel starts from the same stored phase, so zeros land at the same places in all of
    // them.
    double x = m_phase;
    for (std::size_t k = 0; k < in.size(); ++k) {
      if (out.size() < capacity) out.push_back(in[k]);
      float rate = ParameterAt(0, k);
      // Written as a negated test so that NaN also becomes 1.
      if (!(rate >= 1.0f)) rate = 1.0f;
      if (rate > maxRate) rate = maxRate;
      x += static_cast<double>(rate) - 1.0;
      // At rate 2.5 from phase 0, the first sample gets one zero (1.5 leaves 0.5) and the second
      // gets two (2.0 leaves 0).
      while (x >= 1.0) {
        if (out.size() < capacity) out.push_back(0.0f);
        x -= 1.0;
      }
    }
    phase = x;
  }
  m_phase = phase;
  return &m_output;
}

}  // namespace Qor

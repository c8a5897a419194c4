/*
 * Runs each channel through a fixed cascade of biquad sections, in place. Prepare copies the
 * shared coefficient table, reports the latency and clears the filter memory; Process then feeds
 * each sample through the sections in order and keeps their state between blocks. Before Prepare
 * the state vectors are empty, so Process finds no channels and returns the block unchanged.
 */
#include "product/dsp/EllipticHalfbandIIR.h"

#include <algorithm>
#include <cmath>

#include "product/dsp/BiquadSection.h"

namespace Qor {

using Core::Block;
using Core::ProcessingSpec;

// Built once, on the first call, and returned by reference. The small overall gain sits in the
// first row alone, so the rows belong together as one design.
const std::array<EllipticHalfbandIIR::Section, EllipticHalfbandIIR::kNumSections>&
EllipticHalfbandIIR::Coefficients() noexcept {
  static const std::array<Section, kNumSections> sections = {{
      {1.1463491342280098e-05, 2.2334418441728478e-05, 1.1463491342280095e-05, -1.4573170824795023,
       0.5507064302203084},
      {1.0, 1.5993913050077433, 0.9999999999999998, -1.3284574038367452, 0.5996972424719991},
      {1.0, 1.1312885207321686, 1.0, -1.1269832669607383, 0.6771082327096354},
      {1.0, 0.7248296160694212, 0.9999999999999998, -0.9184147198380592, 0.759210471424805},
      {0.9999999999999998, 0.4311375159027277, 1.0, -0.743246472389331, 0.8318920676115953},
      {1.0, 0.23896683241786204, 1.0, -0.6158211755242924, 0.8912313967002291},
      {1.0, 0.12541251620467317, 1.0, -0.536590453042411, 0.939217471093882},
      {1.0, 0.07300951419689439, 1.0, -0.5024511930994536, 0.9803337137953535},
  }};
  return sections;
}

EllipticHalfbandIIR::EllipticHalfbandIIR() : Core::Processor({}, {}) {}

EllipticHalfbandIIR::~EllipticHalfbandIIR() = default;

ProcessingSpec EllipticHalfbandIIR::Prepare(ProcessingSpec spec, const std::vector<double>& settings) {
  PrepareBase(0, spec, settings);
  m_sections = Coefficients();
  m_latencyBuffer.assign(1, 7);
  // State is grouped by channel: section s of channel c is at c * kNumSections + s, so section 2
  // of channel 1 is entry 10. Another Prepare silences what was still ringing.
  m_z1.assign(spec.numChannels * kNumSections, 0.0);
  m_z2.assign(spec.numChannels * kNumSections, 0.0);
  return spec;
}

Block* EllipticHalfbandIIR::Process(Block* block) noexcept {
  const std::size_t channels = std::min<std::size_t>(block->size(), m_z1.size() / kNumSections);
  for (std::size_t c = 0; c < channels; ++c) {
    double* z1 = &m_z1[c * kNumSections];
    double* z2 = &m_z2[c * kNumSections];
    for (float& sample : (*block)[c]) {
      // A non-finite sample would stay in the recursive state for good.
      double x = std::isfinite(sample) ? static_cast<double>(sample) : 0.0;
      for (std::size_t s = 0; s < kNumSections; ++s) {
        // Each section's output is the next one's input, kept in double until the last section is
        // done.
        x = BiquadTdf2Step(m_sections[s], x, z1[s], z2[s]);
      }
      sample = static_cast<float>(x);
    }
  }
  return block;
}

}  // namespace Qor

#include "product/dsp/NoiseOscillator.h"

namespace Qor {

namespace {

std::mt19937::result_type DeviceSeed() {
  try {
    std::random_device device;
    return device();
  } catch (...) {
    return 0;  // no entropy source: the seed only matters before the first Prepare anyway
  }
}

}  // namespace

NoiseOscillator::NoiseOscillator() : Processor({}, {}), m_engine(DeviceSeed()) {}

NoiseOscillator::~NoiseOscillator() = default;

Core::ProcessingSpec NoiseOscillator::Prepare(Core::ProcessingSpec spec,
                                              const std::vector<double>& settings) {
  PrepareBase(0, spec, settings);
  m_engine.seed(0);
  return spec;
}

Core::Block* NoiseOscillator::Process(Core::Block* block) noexcept {
  constexpr double kTwo32 = 4294967296.0;
  constexpr double kTwo64 = kTwo32 * kTwo32;
  const double range = m_maximum - m_minimum;
  for (Core::Channel& channel : *block) {
    for (float& sample : channel) {
      const double a = static_cast<double>(m_engine());
      const double b = static_cast<double>(m_engine());
      const double u = (a + b * kTwo32) / kTwo64;
      sample = static_cast<float>(m_minimum + range * u);
    }
  }
  return block;
}

}  // namespace Qor

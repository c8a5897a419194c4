// Fixed elliptic low-pass at a quarter of the sample rate, for rate changes by two.
#pragma once

#include <array>

#include "product/dsp/BiquadCoefficients.h"
#include "product/dsp/Processor.h"

namespace Qor {

// Eight biquad sections (transposed direct form II, double precision) with all zeros on the
// unit circle: passes 0..0.2 of the sample rate within 0.1 dB, -3 dB near 0.2097, and
// attenuates by about 180 dB from about 0.256 upwards. The design is normalised to the
// sample rate, so the same coefficients serve every rate. Latency entry: 7 samples.
class EllipticHalfbandIIR : public Core::Processor {
 public:
  static constexpr std::size_t kNumSections = 8;
  using Section = BiquadCoefficients;
  static const std::array<Section, kNumSections>& Coefficients() noexcept;

  EllipticHalfbandIIR();
  ~EllipticHalfbandIIR() override;

  Core::ProcessingSpec Prepare(Core::ProcessingSpec spec, const std::vector<double>& settings) override;
  Core::Block* Process(Core::Block* block) noexcept override;

 private:
  std::array<Section, kNumSections> m_sections{};
  std::vector<double> m_z1;  // numChannels x kNumSections
  std::vector<double> m_z2;
};

}  // namespace Qor

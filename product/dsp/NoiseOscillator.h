// White noise, uniform in [-1, 1], from a 32-bit Mersenne Twister that restarts from seed 0 at
// every Prepare, so each run after Prepare produces the same sequence.
#pragma once

#include <random>
#include <vector>

#include "product/dsp/Processor.h"

namespace Qor {

// Each sample takes two engine outputs a, b: u = (a + b * 2^32) / 2^64, sample = min + (max -
// min) * u. Channels are filled one after the other.
class NoiseOscillator : public Core::Processor {
 public:
  NoiseOscillator();
  ~NoiseOscillator() override;
  Core::ProcessingSpec Prepare(Core::ProcessingSpec spec, const std::vector<double>& settings) override;
  Core::Block* Process(Core::Block* block) noexcept override;

 private:
  std::mt19937 m_engine;
  double m_minimum = -1.0;
  double m_maximum = 1.0;
};

}  // namespace Qor

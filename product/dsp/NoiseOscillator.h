// White noise, uniform in [-1, 1], from a 32-bit Mersenne Twister that restarts from seed 0 at
// every Prepare, so each run after Prepare produces the same sequence.
#pragma once

#include <array>
#include <cstdint>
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

  // The standard 32-bit Mersenne Twister (the sequence of std::mt19937), each state
  // regeneration tempering all 624 outputs at once, four lanes per step.
  class Engine {
   public:
    static constexpr std::size_t kSize = 624;
    explicit Engine(std::uint32_t seed = 5489u) noexcept { Seed(seed); }
    void Seed(std::uint32_t seed) noexcept;
    std::uint32_t operator()() noexcept {
      if (m_next == kSize) Regenerate();
      return m_out[m_next++];
    }

   private:
    void Regenerate() noexcept;
    alignas(16) std::array<std::uint32_t, kSize + 4> m_state{};  // 4 spare words for whole vectors
    alignas(16) std::array<std::uint32_t, kSize> m_out{};
    std::size_t m_next = kSize;
  };

 private:
  Engine m_engine;
  double m_minimum = -1.0;
  double m_maximum = 1.0;
};

}  // namespace Qor

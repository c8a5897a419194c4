// The engines' pseudo-random source: a 15-bit linear congruential generator with the classic
// C runtime constants, owned by each object that needs noise, so that no object's sequence
// depends on another's.
#pragma once

#include <cstdint>

namespace Qor::Engines {

class Random15 {
 public:
  static constexpr int kMax = 32767;

  explicit Random15(std::uint32_t seed = 1) noexcept : state_(seed) {}

  void Seed(std::uint32_t seed) noexcept { state_ = seed; }

  // Uniform integer 0..32767.
  int Next() noexcept {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFFu);
  }

 private:
  std::uint32_t state_;
};

}  // namespace Qor::Engines

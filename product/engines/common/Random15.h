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
    state_ = state_ * kA + kC;
    return static_cast<int>((state_ >> 16) & 0x7FFFu);
  }

  // The next count values as floats or integers (each exact), as count calls of Next give them:
  // four chains four steps apart, since four steps of the generator are one step with other
  // constants, so that the multiplications do not wait on one another.
  template <class T>
  void Fill(T* out, int count) noexcept {
    int i = 0;
    if (count >= 4) {
      std::uint32_t s[4];
      s[0] = state_ * kA + kC;
      for (int j = 1; j < 4; ++j) s[j] = s[j - 1] * kA + kC;
      for (; i + 4 <= count; i += 4) {
        for (int j = 0; j < 4; ++j) out[i + j] = static_cast<T>((s[j] >> 16) & 0x7FFFu);
        state_ = s[3];
        for (std::uint32_t& x : s) x = x * kA4 + kC4;
      }
    }
    for (; i < count; ++i) out[i] = static_cast<T>(Next());
  }

 private:
  static constexpr std::uint32_t kA = 214013u, kC = 2531011u;
  static constexpr std::uint32_t kA4 = kA * kA * kA * kA;
  static constexpr std::uint32_t kC4 = kC * (kA * kA * kA + kA * kA + kA + 1u);
  std::uint32_t state_;
};

}  // namespace Qor::Engines

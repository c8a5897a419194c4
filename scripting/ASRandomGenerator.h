// The 32-bit Mersenne Twister of a script engine: the source of the scripts' rand().
#pragma once

#include <cstdint>

namespace Wexel::AngelScriptEngine {

class CASRandomGenerator {
 public:
  // Seeded with the calendar seconds modulo 2^32 - 1: engines made in the same
  // second draw the same sequence.
  CASRandomGenerator();

  void Seed(std::uint32_t seed) noexcept;
  std::uint32_t NextUInt32() noexcept;
  // min + u / (2^32 - 1) * (max - min): both ends can occur; min > max is accepted.
  double NextInRange(double min, double max) noexcept;

 private:
  static constexpr int kStateSize = 624;
  void Regenerate() noexcept;

  std::uint32_t m_state[kStateSize];
  std::int32_t m_index = kStateSize + 1;  // never seeded
};

}  // namespace Wexel::AngelScriptEngine

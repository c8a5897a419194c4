/*
 * Seeding fills the state but leaves it marked as used up, so the next draw regenerates the whole
 * block before it tempers and returns a word. Later draws just advance the index until the block
 * runs out.
 */
#include "scripting/ASRandomGenerator.h"

#include <ctime>

namespace Wexel::AngelScriptEngine {

CASRandomGenerator::CASRandomGenerator() {
  const std::int64_t seconds = static_cast<std::int64_t>(std::time(nullptr));
  Seed(static_cast<std::uint32_t>(seconds % 4294967295LL));
}

void CASRandomGenerator::Seed(std::uint32_t seed) noexcept {
  m_state[0] = seed;
  for (int i = 1; i < kStateSize; ++i)
    m_state[i] = 1812433253u * (m_state[i - 1] ^ (m_state[i - 1] >> 30)) + static_cast<std::uint32_t>(i);
  m_index = kStateSize;
}

void CASRandomGenerator::Regenerate() noexcept {
  constexpr int kMiddle = 397;
  for (int i = 0; i < kStateSize; ++i) {
    const std::uint32_t y = (m_state[i] & 0x80000000u) | (m_state[(i + 1) % kStateSize] & 0x7FFFFFFFu);
    // Works in place, so order matters: from i = 227 on, (227 + 397) % 624 = 0 picks words already
    // renewed in this pass.
    m_state[i] = m_state[(i + kMiddle) % kStateSize] ^ (y >> 1) ^ ((y & 1u) ? 0x9908B0DFu : 0u);
  }
  m_index = 0;
}

std::uint32_t CASRandomGenerator::NextUInt32() noexcept {
  if (m_index >= kStateSize) {
    if (m_index == kStateSize + 1) Seed(5489u);
    Regenerate();
  }
  std::uint32_t y = m_state[m_index++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y;
}

double CASRandomGenerator::NextInRange(double min, double max) noexcept {
  const double u = static_cast<double>(NextUInt32());
  // With min 5 and max 2 the span is -3, so draws run from 5 down to 2.
  return u * (1.0 / 4294967295.0) * (max - min) + min;
}

}  // namespace Wexel::AngelScriptEngine

#include "product/dsp/NoiseOscillator.h"

#include <cstring>
#include <random>

namespace Qor {

namespace {

std::uint32_t DeviceSeed() {
  try {
    std::random_device device;
    return device();
  } catch (...) {
    return 0;  // no entropy source: the seed only matters before the first Prepare anyway
  }
}

using U4 = std::uint32_t __attribute__((vector_size(16)));

inline U4 Load4(const std::uint32_t* p) noexcept {
  U4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void Store4(std::uint32_t* p, U4 v) noexcept { std::memcpy(p, &v, sizeof v); }

// mt[i] = mt[far] ^ twist(mt[i], mt[i + 1]) for four consecutive i.
inline U4 Twist4(const std::uint32_t* at, const std::uint32_t* far) noexcept {
  const U4 upper = Load4(at) & 0x80000000u;
  const U4 lower = Load4(at + 1) & 0x7FFFFFFFu;
  const U4 y = upper | lower;
  const U4 odd = -(y & 1u);  // all ones where y is odd
  return Load4(far) ^ (y >> 1) ^ (odd & 0x9908B0DFu);
}

}  // namespace

void NoiseOscillator::Engine::Seed(std::uint32_t seed) noexcept {
  m_state[0] = seed;
  for (std::uint32_t i = 1; i < kSize; ++i)
    m_state[i] = 1812433253u * (m_state[i - 1] ^ (m_state[i - 1] >> 30)) + i;
  m_next = kSize;
}

void NoiseOscillator::Engine::Regenerate() noexcept {
  constexpr std::size_t kShift = 397;
  constexpr std::size_t kFirst = kSize - kShift;  // 227: positions whose partner is not yet new
  std::uint32_t* mt = m_state.data();
  // Vectors of four only where all four lanes read words that are final for this pass: the
  // first part reads old words at i + 1 and i + 397; the second reads new words at i - 227.
  constexpr std::size_t kFirstVectors = kFirst / 4 * 4;  // 224
  static_assert((kSize - 1 - kFirst) % 4 == 0, "the second part is whole vectors");
  for (std::size_t i = 0; i < kFirstVectors; i += 4) Store4(mt + i, Twist4(mt + i, mt + i + kShift));
  for (std::size_t i = kFirstVectors; i < kFirst; ++i) {
    const std::uint32_t y = (mt[i] & 0x80000000u) | (mt[i + 1] & 0x7FFFFFFFu);
    mt[i] = mt[i + kShift] ^ (y >> 1) ^ ((y & 1u) != 0u ? 0x9908B0DFu : 0u);
  }
  for (std::size_t i = kFirst; i < kSize - 1; i += 4) Store4(mt + i, Twist4(mt + i, mt + i - kFirst));
  {
    const std::uint32_t y = (mt[kSize - 1] & 0x80000000u) | (mt[0] & 0x7FFFFFFFu);
    mt[kSize - 1] = mt[kShift - 1] ^ (y >> 1) ^ ((y & 1u) != 0u ? 0x9908B0DFu : 0u);
  }
  for (std::size_t k = 0; k < kSize; k += 4) {
    U4 y = Load4(mt + k);
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    Store4(m_out.data() + k, y);
  }
  m_next = 0;
}

NoiseOscillator::NoiseOscillator() : Processor({}, {}), m_engine(DeviceSeed()) {}

NoiseOscillator::~NoiseOscillator() = default;

Core::ProcessingSpec NoiseOscillator::Prepare(Core::ProcessingSpec spec,
                                              const std::vector<double>& settings) {
  PrepareBase(0, spec, settings);
  m_engine.Seed(0);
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

#include "product/engines/vocoder/GainSmoother.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

#include "product/engines/common/MathConstants.h"

namespace Qor::Engines {

void GainSmootherInit(GainSmoother& smoother, double sampleRate, double cutoff) noexcept {
  const double w = kTwoPi * cutoff / sampleRate;
  // Q = 1/sqrt 2, with alpha written as a product as the smoother always has: the quotient
  // sin(w) / (2 Q) rounds differently.
  smoother.k = BiquadLowPass({std::cos(w), std::sin(w) * 0.7071067811865476});
  smoother.s1 = 0.0;
  smoother.s2 = 0.0;
}

void GainSmootherRun(GainSmoother& smoother, float target, float* out, int count) noexcept {
  if (count <= 0) return;
  const auto bits = [&smoother] {
    return std::pair{std::bit_cast<std::uint64_t>(smoother.s1), std::bit_cast<std::uint64_t>(smoother.s2)};
  };
  const auto before = bits();
  out[0] = GainSmootherNext(smoother, target);
  if (bits() == before) {
    std::fill(out + 1, out + count, out[0]);
    return;
  }
  for (int i = 1; i < count; ++i) out[i] = GainSmootherNext(smoother, target);
}

}  // namespace Qor::Engines

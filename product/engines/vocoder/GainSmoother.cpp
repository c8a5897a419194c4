#include "product/engines/vocoder/GainSmoother.h"

#include <cmath>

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

}  // namespace Qor::Engines

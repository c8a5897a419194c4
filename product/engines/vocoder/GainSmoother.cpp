#include "product/engines/vocoder/GainSmoother.h"

#include <cmath>

namespace Qor::Engines {

void GainSmootherInit(GainSmoother& smoother, double sampleRate, double cutoff) noexcept {
  const double w = 2.0 * 3.141592653589793 * cutoff / sampleRate;
  const double c = std::cos(w);
  const double alpha = std::sin(w) * 0.7071067811865476;
  const double norm = 1.0 + alpha;
  smoother.b0 = (1.0 - c) / 2.0 / norm;
  smoother.b2 = smoother.b0;
  smoother.b1 = (1.0 - c) / norm;
  smoother.a1 = -2.0 * c / norm;
  smoother.a2 = (1.0 - alpha) / norm;
  smoother.s1 = 0.0;
  smoother.s2 = 0.0;
}

}  // namespace Qor::Engines

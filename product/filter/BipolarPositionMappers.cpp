#include "product/filter/BipolarPositionMappers.h"

#include <cmath>

namespace SOLVARAVOCODER {

double EvaluateBipolar(double x, float power) noexcept {
  const float t = std::fabs(2.0f * static_cast<float>(x) - 1.0f);
  float a = std::pow(t, power);
  // The side is decided on the double argument.
  if (!(x >= 0.5)) a = -a;
  return static_cast<double>((a + 1.0f) * 0.5f);
}

}  // namespace SOLVARAVOCODER

#include "product/engines/EqSection.h"

#include <cmath>

namespace Qor::Engines {

void EqSectionSetPeaking(EqSection& section, float sampleRate, float frequency, float gainDb,
                         float q) noexcept {
  const double a = std::pow(10.0, gainDb * 0.025);
  const float w = static_cast<float>(2.0 * 3.141592653589793 * frequency / sampleRate);
  const float c = std::cos(w);
  const float s = std::sin(w);
  const float alpha = s / (2.0f * q);
  section.b0 = 1.0 + alpha * a;
  section.b1 = -2.0 * c;
  section.b2 = 1.0 - alpha * a;
  section.a0 = 1.0 + alpha / a;
  section.a1 = -2.0 * c;
  section.a2 = 1.0 - alpha / a;
  section.coefficientsSet = true;
}

void EqSectionProcess(EqSection& section, float* buffer, int count) noexcept {
  if (!section.coefficientsSet) EqSectionSetPeaking(section, 44100.0f, 1000.0f, 0.0f, 1.0f);
  const double inv = 1.0 / section.a0;
  const double b0 = section.b0 * inv, b1 = section.b1 * inv, b2 = section.b2 * inv;
  const double a1 = section.a1 * inv, a2 = section.a2 * inv;
  double x1 = section.x1, x2 = section.x2, y1 = section.y1, y2 = section.y2;
  for (int i = 0; i < count; ++i) {
    const double x = std::isfinite(buffer[i]) ? static_cast<double>(buffer[i]) : 0.0;
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    buffer[i] = static_cast<float>(y * section.outputGain);
  }
  section.x1 = x1;
  section.x2 = x2;
  section.y1 = y1;
  section.y2 = y2;
}

}  // namespace Qor::Engines

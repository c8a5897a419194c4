// Finite checks and clamps for values from outside (hosts, settings, recursive states), each
// named for what becomes of a value that is not a finite number. Below the engines, so every DSP
// layer takes them from here.
#pragma once

#include <algorithm>
#include <cmath>

namespace Qor {

// x, or 0 for a NaN or an infinity.
inline float FiniteOrZero(float x) noexcept { return std::isfinite(x) ? x : 0.0f; }

// x held to lo..hi, a NaN or an infinity reading as 0 first.
inline float ClampFiniteOrZero(float x, float lo, float hi) noexcept {
  return std::clamp(FiniteOrZero(x), lo, hi);
}

// x held to lo..hi, a NaN taking lo (the infinities take their bound).
inline float ClampNanToLowest(float x, float lo, float hi) noexcept {
  if (!(x >= lo)) return lo;
  return x > hi ? hi : x;
}

}  // namespace Qor

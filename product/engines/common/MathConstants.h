// The circle constants the engines compute phases and frequencies with, as doubles.
#pragma once

#include <numbers>

namespace Qor {

inline constexpr double kPi = std::numbers::pi;
inline constexpr double kTwoPi = 2.0 * std::numbers::pi;

}  // namespace Qor

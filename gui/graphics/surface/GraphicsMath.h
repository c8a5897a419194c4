// Numeric helpers the drawing, image and text code share.
#pragma once

namespace Wexel::Graphics {

inline constexpr double kRadiansPerDegree = 0.017453292519943295;

// To the nearest pixel, halves away from zero.
inline int RoundHalfAway(double v) { return int(v + (v < 0 ? -0.5 : 0.5)); }

}  // namespace Wexel::Graphics

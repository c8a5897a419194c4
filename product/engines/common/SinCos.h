// Sine and cosine of many angles at once, for the modulation of the chorus and of the reverb.
#pragma once

namespace Qor::Engines {

// The sines and cosines of count angles within [-2 pi - 0.7, 2 pi + 0.7], each within 1.5e-7 of
// the exact values; an angle gives the same values at every level of the vector layer and at any
// count.
void SinCosRun(const float* angles, int count, float* sines, float* cosines) noexcept;

}  // namespace Qor::Engines

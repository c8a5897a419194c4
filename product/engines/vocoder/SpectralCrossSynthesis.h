// Spectral cross-synthesis of the frame vocoder: the carrier's phases (through a fast arctangent)
// with the product of both magnitudes, tilted towards the highs.
#pragma once

namespace Qor::Engines {

// Arctangent of y/x with the quadrant of (x, y), within about 0.005 rad.
float KernelFastAtan2(float y, float x) noexcept;

// Replaces the voice frame v (n samples, n a power of two from 16) with the cross-synthesis of v
// and the carrier frame q, both windowed by window first. spectrum holds 2n values of work
// memory; cosTable is built for n points.
void SpectralCrossSynthesis(float* v, const float* q, const float* window, int n, float* spectrum,
                            const float* cosTable) noexcept;

}  // namespace Qor::Engines

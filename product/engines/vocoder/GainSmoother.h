// Gain smoother of the DSP engine: the cookbook second-order low-pass (Q = 1/sqrt 2) in
// transposed direct form, stepped once per sample, so a step in the target reaches the output
// as a Butterworth step response (about 4 % overshoot).
#pragma once

#include "product/dsp/BiquadCoefficients.h"
#include "product/dsp/BiquadSection.h"

namespace Qor::Engines {

struct GainSmoother {
  BiquadCoefficients k{};
  double s1 = 0.0, s2 = 0.0;
};

// Coefficients for cutoff Hz at sampleRate; the state starts at 0.
void GainSmootherInit(GainSmoother& smoother, double sampleRate, double cutoff) noexcept;

inline float GainSmootherNext(GainSmoother& smoother, float target) noexcept {
  const double x = target;
  return static_cast<float>(BiquadTdf2Step(smoother.k, x, smoother.s1, smoother.s2));
}

// The next count outputs toward target, as count calls of GainSmootherNext give them. A smoother
// at rest on its target (one step leaves every bit of its state) repeats its output, which is
// then written without stepping.
void GainSmootherRun(GainSmoother& smoother, float target, float* out, int count) noexcept;

}  // namespace Qor::Engines

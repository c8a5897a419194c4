// The voice's waveshapers and clippers, shared by the unison renderers and the voice's own
// per-sample path. Each is the one definition its callers' bit-exact results rest on.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace Qor::Synth::shaping {

inline float Clamp(float x, float lo, float hi) noexcept { return x < lo ? lo : (x > hi ? hi : x); }
inline float Clamp1(float x) noexcept { return Clamp(x, -1.0f, 1.0f); }

// x above 1 becomes 2 - 1/x, below -1 becomes -2 - 1/x.
inline float SoftClip(float x) noexcept {
  if (x > 1.0f) return 2.0f - 1.0f / x;
  if (x < -1.0f) return -2.0f - 1.0f / x;
  return x;
}

// Cube root from the bit pattern: a third of the exponent, close enough for a ring mix.
inline float FastCbrt(float x) noexcept {
  std::uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  bits = bits / 3u + 709921077u;
  float y;
  std::memcpy(&y, &bits, sizeof y);
  return y;
}

enum DistortionType : int {
  kNone = 0,
  kWaveFold = 1,
  kHarmonic = 2,
  kOdd = 3,
  kEven = 4,
  kChebyshev = 5,
  kStaircase = 6,
  kHardClip = 7,
};

// The stateless shapers (wave-fold keeps a state per unison entry and is handled apart).
inline float Shape(int type, float x, float drive) noexcept {
  switch (type) {
    case kHarmonic:
      if (x > 1.0f) return 1.25f;
      if (x > 0.0f) {
        const float x2 = x * x;
        return 1.25f * x2 * x2;
      }
      if (x > -1.0f) return -1.25f * std::sqrt(std::sqrt(-x));
      return -1.25f;
    case kOdd:
      return std::tanh(4.0f * x) * 1.5f;
    case kEven: {
      const float b = Clamp1(x);
      return 0.8f * (b * b * b + 1.0f) * b;
    }
    case kChebyshev: {
      const float b = Clamp1(x);
      return 4.0f * b * b * b - 2.0f * b;
    }
    case kStaircase:
      if (drive > 1.0f) return 0.5f * std::trunc(4.0f * x / drive) * drive;
      return 0.5f * std::trunc(4.0f * x);
    case kHardClip:
      return Clamp(x, -0.75f, 0.75f) * 2.25f;
    default:
      return x;
  }
}

// Clears a short run.
inline void ZeroRun(float* x, int m) noexcept {
  for (int i = 0; i < m; ++i) x[i] = 0.0f;
}

}  // namespace Qor::Synth::shaping

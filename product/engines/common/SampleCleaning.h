// Non-finite samples from a host become silence at an engine's entry, so they never reach a
// recursive state.
#pragma once

#include <algorithm>
#include <cmath>

namespace Qor::Engines {

inline float Finite(float x) noexcept { return std::isfinite(x) ? x : 0.0f; }

// Copies n samples with non-finite ones zeroed; a null input reads as silence. In and out may
// be the same buffer.
inline void CopyClean(const float* in, float* out, int n) noexcept {
  if (in == nullptr) {
    std::fill(out, out + n, 0.0f);
    return;
  }
  for (int i = 0; i < n; ++i) out[i] = Finite(in[i]);
}

}  // namespace Qor::Engines

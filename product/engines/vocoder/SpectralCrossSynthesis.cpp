#include "product/engines/vocoder/SpectralCrossSynthesis.h"

#include <cmath>
#include <numbers>

#include "product/engines/common/ToolkitFft.h"

namespace Qor::Engines {

float KernelFastAtan2(float y, float x) noexcept {
  constexpr float pi = std::numbers::pi_v<float>;
  if (x != 0.0f) {
    const float z = y / x;
    if (std::fabs(z) >= 1.0f) {
      const float a = pi / 2.0f - z / (z * z + 0.28f);
      return y < 0.0f ? a - pi : a;
    }
    const float a = z / (1.0f + 0.28f * z * z);
    if (x < 0.0f) return y >= 0.0f ? a + pi : a - pi;
    return a;
  }
  if (y > 0.0f) return pi / 2.0f;
  if (y < 0.0f) return -pi / 2.0f;
  return 0.0f;
}

void SpectralCrossSynthesis(float* v, const float* q, const float* window, int n, float* spectrum,
                            const float* cosTable) noexcept {
  float* x = spectrum;
  for (int i = 0; i < n; ++i) {
    x[2 * i] = v[i] * window[i];
    x[2 * i + 1] = q[i] * window[i];
  }
  int m = 0;
  while ((1 << m) < n) ++m;
  FftForward(x, m, cosTable);
  const int half = n / 2;
  constexpr float b = 2.0f;
  constexpr float scale = 8.0f * 1.2f * b;
  // Bin by bin in place: bin k's output goes where the inverse below reads it, over values of
  // bins k and n-k that no later bin reads (the mirrors n-k lie above half).
  float* y = spectrum;
  for (int bin = 0; bin < half; ++bin) {
    const int mirror = (n - bin) & (n - 1);
    const float xr = x[2 * bin], xi = x[2 * bin + 1];
    const float mr = x[2 * mirror], mi = x[2 * mirror + 1];
    float vr, vi, zr, zi;
    if (bin == 0) {
      vr = xr;
      vi = 0.0f;
      zr = xi;
      zi = 0.0f;
    } else {
      // V = (X(k) + conj X(N-k)) / 2, Z = (X(k) - conj X(N-k)) / 2j.
      vr = 0.5f * (xr + mr);
      vi = 0.5f * (xi - mi);
      zr = 0.5f * (xi + mi);
      zi = -0.5f * (xr - mr);
    }
    float magV = std::sqrt(vr * vr + vi * vi);
    float magZ = std::sqrt(zr * zr + zi * zi);
    if (!std::isfinite(magV)) magV = 0.0f;
    if (!std::isfinite(magZ)) magZ = 0.0f;
    const float phi = KernelFastAtan2(zi, zr);
    float p = magV * magZ * (static_cast<float>(bin) / static_cast<float>(half) + 0.01f);
    if (magV < 0.0001f) p = 0.0f;
    const float amp = p * scale;
    // The packed spectrum of a real inverse transform whose samples are the real part of the
    // inverse over the lower half: the conjugate of each bin, twice the real part of bin 0 and 0
    // at half the rate.
    y[2 * bin] = amp * std::cos(phi);
    y[2 * bin + 1] = -(amp * std::sin(phi));
  }
  y[0] = 2.0f * y[0];
  y[1] = 0.0f;
  ToolkitRealFft(y, n, -1, cosTable, n);
  const float out = 0.6666f / static_cast<float>(n);
  for (int i = 0; i < n; ++i) v[i] = out * y[i];
}

}  // namespace Qor::Engines

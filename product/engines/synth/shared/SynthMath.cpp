/*
 * Fills the lookup tables once and evaluates the curves and shapes that need more than an inline
 * lookup. A namespace-scope constant runs the build during static initialisation, and later calls
 * of BuildMathTables only pass the once check. NoteToFrequency reads its table without checking
 * that it is filled.
 */
#include "product/engines/synth/shared/SynthMath.h"

#include <cmath>
#include <mutex>

#include "product/dsp/simd/Simd.h"
#include "product/engines/common/MathConstants.h"

namespace Qor::Synth {

namespace detail {
// Zero-initialised before any code runs; filled once under std::call_once.
float gSine[kMathTableSize + 2];
float gCosine[kMathTableSize + 2];
float gExp2[kMathTableSize + 2];
float gNote[kNoteTableSize];
}  // namespace detail

namespace {

constexpr int kTableSize = kMathTableSize;
using detail::gCosine;
using detail::gExp2;
using detail::gNote;
using detail::gSine;

float gFrequency[128];
std::once_flag gBuilt;

void BuildAll() {
  // Two entries past the 8192 steps are filled because interpolation also reads index k + 1:
  // Exp2Lookup at x = 10 starts at 8192 and reads 8193.
  for (int i = 0; i < kTableSize + 2; ++i) {
    const double a = kTwoPi * double(i) / double(kTableSize);
    gSine[i] = float(std::sin(a));
    gCosine[i] = float(std::cos(a));
    gExp2[i] = float(std::exp2(double(i) * 20.0 / double(kTableSize) - 10.0));
  }
  for (int i = 0; i < 128; ++i) gFrequency[i] = float(440.0 * std::exp2((double(i) - 69.0) / 12.0));
  gNote[0] = 0.0f;
  for (int i = 1; i < kNoteTableSize; ++i) {
    double note = 12.0 * std::log2(double(i) / 440.0) + 69.5;
    if (note < 0.0) note = 0.0;
    if (note > 127.0) note = 127.0;
    gNote[i] = float(note);
  }
}

// Builds the tables while the library loads, before any engine can exist.
[[maybe_unused]] const int gBuiltAtLoad = BuildMathTables();

}  // namespace

int BuildMathTables() {
  std::call_once(gBuilt, BuildAll);
  return 1;
}

namespace {

#define QOR_SIMD_KERNEL "product/engines/synth/shared/SynthMathKernel.inc"
#include "product/dsp/simd/SimdKernels.h"

}  // namespace

void SineLookupRun(const float* x, float* out, int n) noexcept { QOR_SIMD_CHOOSE(SineRun)(x, out, n); }

void Exp2LookupRun(const float* x, float* out, int n) noexcept { QOR_SIMD_CHOOSE(Exp2Run)(x, out, n); }

float NoteToFrequency(int note, float tuning) noexcept {
  if (note < 0) note = 0;
  if (note > 127) note = 127;
  return tuning * gFrequency[note] * 0.0022727272f;
}

float VelocityCurve(float v, float c) noexcept {
  if (c >= 1.0f) return (c - 1.0f) * v * v + (2.0f - c) * v;
  return (2.0f * c - 2.0f) * v * v + (3.0f - 2.0f * c) * v;
}

float PiecewiseLinear(float x, const float* xs, const float* ys, int n) noexcept {
  if (n <= 0) return 0.0f;
  // The scan ends with xs[a] < x <= xs[a + 1], so the divisor below is positive even with equal
  // neighbours. A NaN x leaves a at -1 and returns ys[0].
  int a = -1;
  while (a + 1 < n && xs[a + 1] < x) ++a;
  if (a < 0) return ys[0];
  if (a == n - 1) return ys[n - 1];
  const float t = (x - xs[a]) / (xs[a + 1] - xs[a]);
  return ys[a] + (ys[a + 1] - ys[a]) * t;
}

double DecayCoefficient(double n, double b, double c) noexcept {
  // d is the ratio per sample and equals k / (k + 1): b = 1, c = 0.25, n = 2 gives d = 0.5 and k =
  // 1. Needs 0 < c < b and n > 0.
  const double d = std::exp(std::log(c / b) / n);
  return d / (1.0 - d);
}

std::uint32_t NextPowerOfTwo(std::uint32_t a) noexcept {
  // Subtracting 1 first keeps exact powers: 8 becomes 7 and returns 8, while 5 becomes 4, fills to
  // 7 and also returns 8.
  std::uint32_t v = a - 1;
  v |= v >> 1;
  v |= v >> 2;
  v |= v >> 4;
  v |= v >> 8;
  v |= v >> 16;
  return v + 1;
}

float SawtoothShape(float phase) noexcept {
  const float m = std::fmod(phase, 6.2831855f);
  return float(2.0 * double(m) * 0.15915494309189535 - 1.0);
}

WaveShape ShapeOfSet(int /*set*/) noexcept { return &SawtoothShape; }

}  // namespace Qor::Synth

// Process-wide lookup tables of the carrier synthesizer and the small math helpers read
// per sample and per voice, plus the wave shape its oscillator tables are made from.
#pragma once

#include <cmath>
#include <cstdint>

#include "product/engines/common/MathConstants.h"
#include "product/engines/common/Random15.h"

namespace Qor::Synth {

// Fills the sine, cosine and exponent tables (and the note and frequency tables). The tables
// are built once per process, thread-safely, and are also built while the library loads, so
// no audio thread ever builds one. Returns 1.
int BuildMathTables();

// The tables behind the lookups below, which are inline because voices call them per sample.
inline constexpr int kMathTableSize = 8192;
inline constexpr int kNoteTableSize = 22050;
namespace detail {
extern float gSine[kMathTableSize + 2];
extern float gCosine[kMathTableSize + 2];
extern float gExp2[kMathTableSize + 2];
extern float gNote[kNoteTableSize];

inline float Interpolate(const float* t, float y, int mask) noexcept {
  // Out-of-range or NaN positions would overflow the integer conversion; read index 0 instead.
  if (!(y > -1.0e18f && y < 1.0e18f)) y = 0.0f;
  const std::int64_t i = std::int64_t(y);
  const int k = int(i & mask);
  return t[k] + (t[k + 1] - t[k]) * (y - float(i));
}
}  // namespace detail

// Table sine and cosine of x radians (x >= 0), linearly interpolated over 8192 steps per turn.
inline float SineLookup(float x) noexcept {
  return detail::Interpolate(detail::gSine, x * 1303.7972f, kMathTableSize - 1);
}
inline float CosineLookup(float x) noexcept {
  return detail::Interpolate(detail::gCosine, x * 1303.7972f, kMathTableSize - 1);
}
// 2^x for x clamped to -10..10, interpolated over 8192 steps.
inline float Exp2Lookup(float x) noexcept {
  if (!(x > -10.0f)) x = -10.0f;  // also catches NaN
  if (x > 10.0f) x = 10.0f;
  const float y = (x + 10.0f) * 409.6f;
  const int i = int(y);
  return detail::gExp2[i] + (detail::gExp2[i + 1] - detail::gExp2[i]) * (y - float(i));
}
// SineLookup and Exp2Lookup of n values at once: each output equals the scalar lookup of its
// input bit for bit (the same operations and table reads, eight at a time over the vector
// layer). x and out may be the same array.
void SineLookupRun(const float* x, float* out, int n) noexcept;
void Exp2LookupRun(const float* x, float* out, int n) noexcept;
// MIDI note of hz (clamped to 0..22049 and truncated to whole Hz) plus 0.5, so truncating the
// result rounds to the nearest note.
inline float FrequencyToNote(float hz) noexcept {
  if (!(hz > 0.0f)) hz = 0.0f;
  if (hz > 22049.0f) hz = 22049.0f;
  return detail::gNote[int(hz)];
}
// Equal-tempered frequency of note 0..127 with A4 at `tuning` Hz.
float NoteToFrequency(int note, float tuning) noexcept;
// x reduced into (-2pi, 2pi), keeping its sign. Inline: it runs per oscillator and sample, and
// a phase already in [0, 2pi) is returned as it is without the truncation.
inline double WrapPhase(double x) noexcept {
  const double turns = x * 0.15915494309189535;
  if (turns >= 0.0 && turns < 1.0) return x;
  return x - kTwoPi * std::trunc(turns);
}
// Quadratic velocity curve of v in 0..1: c = 2 gives v^2, c = 1 gives v, c = 0.5 gives 2v - v^2.
float VelocityCurve(float v, float c) noexcept;
// Linear interpolation over ascending breakpoints xs with values ys, held flat outside them.
float PiecewiseLinear(float x, const float* xs, const float* ys, int n) noexcept;
// Coefficient k of the smoother y <- (k*y + x)/(k + 1) that falls from b to c in n samples.
double DecayCoefficient(double n, double b, double c) noexcept;
// Smallest power of two not below a (a >= 1).
std::uint32_t NextPowerOfTwo(std::uint32_t a) noexcept;

// Shape function sampled over one period (phase in radians) to build a wave set.
using WaveShape = float (*)(float phase);
// Shape 0: a sawtooth rising from -1 at phase 0 to just below +1 at 2pi.
float SawtoothShape(float phase) noexcept;
// The shape of wave set k. Only the sawtooth exists; every set uses it.
WaveShape ShapeOfSet(int set) noexcept;

// The classic 15-bit generator (state*214013 + 2531011, bits 16..30), owned by each object
// that needs random numbers so that reseeding one never disturbs another.
// The synthesizer's generators start from seed 0.
class SynthRandom : public Qor::Engines::Random15 {
 public:
  explicit SynthRandom(std::uint32_t seed = 0) noexcept : Random15(seed) {}
};

}  // namespace Qor::Synth

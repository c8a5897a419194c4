// Fast Fourier transforms of the DSP engine's signal toolkit. One radix-2 decimation-in-time
// core (bit reversal, then butterflies whose twiddles come from a quarter-wave cosine table)
// serves every variant; the variants differ only in the sign of the exponent and the scaling.
// Complex data is interleaved (real, imaginary) single precision, transformed in place, natural
// order in and out. Nothing here allocates or evaluates a trigonometric function.
#pragma once

#include <cstdint>

namespace Qor::Engines {

// Receives the exponent m (N = 2^m) from FftInitTable.
struct FftExponent {
  std::int32_t m = 0;
};

constexpr int kFftMinExponent = 3;
constexpr int kFftMaxExponent = 19;

// Number of floats a cosine table for an n-point transform holds.
constexpr int FftTableSize(int n) { return n / 4 + 1; }

// The synthesizer's transforms (synth/analysis/SynthSpectral.cpp) build their own twiddles, by a
// recurrence per stage; these are each computed alone into a quarter-wave table. The two round
// differently and both are held to their outputs (the vocoder's sound, the synthesizer's stored
// waveform cache files), so each family keeps its builder.
// Fills table[i] = cos(2*pi*i/n), i = 0..n/4, and writes m into exponent (also on failure).
// Returns 0 when built, 1 when n is not a power of two or m lies outside 3..19 (table untouched).
int FftInitTable(FftExponent& exponent, int n, float* cosTable) noexcept;

// The shared core: X[k] = sum x[j] * exp(sign * 2*pi*i*j*k/2^m), unscaled, sign -1 or +1.
// cosTable was built for tableSize points, a power of two no smaller than 2^m; smaller
// transforms read it with a stride. Does nothing when the sizes do not fit.
void FftTransform(float* data, int m, int sign, const float* cosTable, int tableSize) noexcept;

// Forward transform, exp(-i...), unscaled; cosTable built for N = 2^m.
void FftForward(float* data, int m, const float* cosTable) noexcept;
// Inverse transform, exp(+i...), scaled by 1/N so that it undoes FftForward.
void FftInverse(float* data, int m, const float* cosTable) noexcept;

// The linear-prediction toolkit's complex transform: direction +1 uses exp(+i...), -1 uses
// exp(-i...), unscaled; n a power of two, cosTable built for tableSize >= n points.
void ToolkitComplexFft(float* data, int n, int direction, const float* cosTable, int tableSize) noexcept;

// Real transform of n values (n a power of two >= 4) with the sign convention of
// ToolkitComplexFft. Forward (+1): n samples become the packed spectrum: slot 0 X[0], slot 1
// X[n/2], then the real and imaginary parts of X[1]..X[n/2-1]. Inverse (-1): a packed spectrum
// becomes n/2 times the samples. cosTable built for tableSize >= n points.
void ToolkitRealFft(float* data, int n, int direction, const float* cosTable, int tableSize) noexcept;

// The band vocoder's transform: sign -1 forward, +1 inverse, no scaling. The second form
// transforms input into data (input left as it was unless it is data; the two do not overlap
// otherwise), which saves a copy.
void BandVocoderFft(float* data, int n, int sign, const float* cosTable, int tableSize) noexcept;
void BandVocoderFft(const float* input, float* data, int n, int sign, const float* cosTable,
                    int tableSize) noexcept;

}  // namespace Qor::Engines

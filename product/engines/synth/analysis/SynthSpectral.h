// Spectral building blocks of the carrier synthesizer: its own in-place FFTs, the
// autocorrelation and period estimate of its pitch tracker, a frame analysis yielding
// magnitude, instantaneous frequency and phase per bin, and a fast arctangent.
// Complex arrays are interleaved (re, im). Single precision unless stated otherwise.
#pragma once

namespace Qor::Synth {

// In place, n complex values (n a power of two): X_k = sum x_j e^(sign 2pi i jk/n), unscaled.
// sign -1 is the forward transform, +1 the unscaled inverse.
void ComplexFft(float* data, int n, int sign) noexcept;

// Computes once per process the twiddle factors of ComplexFft of n points and of RealFft of 2n
// points (both signs), which the transforms then read instead of advancing them per call; the
// results are the same. Allocates: call while preparing, not on the audio thread. Thread-safe.
void PrepareFftTables(int n);
// Frees every prepared table; only while no transform runs or will run on them (no engine
// exists). Later preparations make them again.
void ReleaseFftTables();

// In place, n real values (n a power of two, >= 4). sign +1: into the packed spectrum of the
// sign +1 transform (float 0 = X_0, float 1 = X_{n/2}, floats 2m, 2m+1 = X_m). sign -1: back,
// giving n/2 times the original values.
void RealFft(float* data, int n, int sign) noexcept;

// Circular autocorrelation of the n values of x (n a power of two, >= 4), with the term of
// frequency n/2 counted with the zero-frequency term. x is overwritten with its packed
// spectrum; out holds 2n floats, of which the first n + 2 are written before they are read (it
// need not be cleared); the result is out[0..n-1]. Reads x[0..n-1] only.
void Autocorrelate(float* x, int n, float* out) noexcept;

// Floats of scratch that AutocorrelationPeriod needs for `length` input values.
int AutocorrelationPeriodScratchSize(int length) noexcept;
// Period in samples of the `length` values of x (0 when none), from the first strict
// autocorrelation maximum past the zero-lag peak. x is read, never written. `out`, when given,
// receives 0. `scratch` (AutocorrelationPeriodScratchSize floats) may be null: a buffer is
// then allocated for the call.
float AutocorrelationPeriod(int length, const float* x, int* out = nullptr, float* scratch = nullptr);

// Floats of scratch that AnalyseFrame needs for size n.
int AnalyseFrameScratchSize(int n) noexcept;
// Per bin k < n/2 of the frame's first `length` values (Hann-windowed when `window`):
// magnitude (a full-scale sine gives 0.5 with the window), instantaneous frequency in cycles
// per sample, and phase. Any output may be null. `scratch` (AnalyseFrameScratchSize floats)
// may be null: buffers are then allocated for the call.
void AnalyseFrame(const float* frame, int n, int length, float* magnitudes, float* frequencies, float* phases,
                  bool window, float* scratch = nullptr);

// Approximate atan2 in radians (error below about 0.005 rad).
float FastAtan2(float y, float x) noexcept;

}  // namespace Qor::Synth

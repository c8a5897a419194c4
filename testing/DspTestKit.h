// Shared signal tools for DSP tests: generators, a reference DFT in double precision,
// level, pitch and latency measurements, and a WAV writer for listening to failures.
#pragma once

#include "product/dsp/simd/SimdLevel.h"

#include <complex>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace TestKit {

// ---- generators (float, as the processors take them) ----
std::vector<float> Sine(double freq, double rate, std::size_t n, double amp = 1.0, double phase = 0.0);
// Naive (aliasing) sawtooth from -amp to +amp, starting at -amp.
std::vector<float> Sawtooth(double freq, double rate, std::size_t n, double amp = 1.0);
std::vector<float> Impulse(std::size_t n, std::size_t at = 0, double amp = 1.0);
// Uniform white noise in [-amp, amp), reproducible from its seed.
std::vector<float> WhiteNoise(std::size_t n, std::uint32_t seed, double amp = 1.0);

// ---- reference transforms ----
// Direct O(n^2) DFT: X[k] = sum x[t] * exp(sign * 2*pi*i*k*t/n), no scaling.
std::vector<std::complex<double>> Dft(const std::vector<std::complex<double>>& x, int sign = -1);
std::vector<std::complex<double>> Dft(const std::vector<double>& x, int sign = -1);
std::vector<double> ToDouble(const std::vector<float>& x);
// In-place radix-2 FFT in double (size a power of two), same sign convention, no scaling.
void Fft(std::vector<std::complex<double>>& a, int sign = -1);

// ---- measurements ----
double Rms(const float* x, std::size_t n);
double ToDb(double linear);  // 20*log10, floored at -400 dB
// Amplitude of one sinusoidal component (least-squares fit at that frequency), linear.
double SineAmplitude(const float* x, std::size_t n, double rate, double freq);
// Energy of the band [lo, hi) Hz through a Hann-windowed DFT, in dB relative to a full-scale sine.
double BandLevelDb(const float* x, std::size_t n, double rate, double lo, double hi);
// Frequency of the strongest spectral peak between fmin and fmax (Hann window, zero-padded, parabolic).
double PeakFrequency(const float* x, std::size_t n, double rate, double fmin, double fmax);
// Fundamental by normalised autocorrelation with parabolic refinement; 0 when unvoiced.
double EstimateF0(const float* x, std::size_t n, double rate, double fmin, double fmax);
// Lag (in samples, 0..maxLag) at which `delayed` best matches `ref` (cross-correlation peak).
int LatencyByXcorr(const float* ref, const float* delayed, std::size_t n, int maxLag);
// RMS difference in dB between the band envelopes of two signals (third-octave bands from
// where a band holds three bins, frames of `frame` samples). 0 for equal signals; about 4 dB
// for two realisations of one white noise.
double LogSpectralDistance(const float* a, const float* b, std::size_t n, double rate,
                           std::size_t frame = 1024);

// ---- files ----
// 32-bit float WAV, channels interleaved on write. Returns false on I/O failure.
bool WriteWav(const std::string& path, const std::vector<std::vector<float>>& channels, int rate);

// ---- CPU state ----
// Sets flush-to-zero and denormals-are-zero for its lifetime, restores the previous mode after.
using FlushToZeroGuard = Qor::simd::CDenormalScope;

}  // namespace TestKit

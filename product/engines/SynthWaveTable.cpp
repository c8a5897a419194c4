/*
 * Builds band-limited single-period tables and reads them back at a given phase. Building samples
 * a wave shape, drops its mean and upper harmonics in the frequency domain and scales the peak to
 * 1. The readers turn pitch into a note number, fetch that note's table from the content and
 * interpolate between neighbouring values.
 */
#include "product/engines/SynthWaveTable.h"

#include <cmath>
#include <vector>

#include "product/engines/SynthContent.h"
#include "product/engines/SynthSpectral.h"

namespace Qor::Synth {

float GenerateWavTable(float* table, int n, int note, WaveShape shape) {
  const double step = 6.283185307179586 / double(n);
  for (int i = 0; i < n; ++i) table[i] = shape(float(double(i) * step));
  const double binWidth = 44100.0 / double(n);
  const float ratio = float(double(NoteToFrequency(note, 440.0f)) / binWidth);
  // BandLimitTable multiplies this by n, so n cancels out: at 440 Hz the cut is 0.48 * 44100 / 440
  // + 0.5, truncated to 48, and harmonics 1..47 remain.
  const float x = float(0.48 / double(ratio));
  BandLimitTable(table, n, x);
  float peak = 0.0f;
  for (int i = 0; i < n; ++i) peak = std::fmax(peak, std::fabs(table[i]));
  return peak;
}

void BandLimitTable(float* values, int n, float x) {
  std::vector<float> spectrum(2 * std::size_t(n), 0.0f);
  for (int i = 0; i < n; ++i) spectrum[2 * std::size_t(i)] = values[i];
  ComplexFft(spectrum.data(), n, -1);

  const int cut = int(std::fma(float(n), x, 0.5f));
  std::vector<float> amplitude(std::size_t(n / 2)), phase(std::size_t(n / 2));
  for (int k = 0; k < n / 2; ++k) {
    const float re = spectrum[2 * std::size_t(k)], im = spectrum[2 * std::size_t(k) + 1];
    amplitude[std::size_t(k)] = std::sqrt(re * re + im * im) * 2.0f / float(n / 2);
    phase[std::size_t(k)] = std::atan2(im, re);
  }
  amplitude[0] = 0.0f;
  for (int k = cut < 0 ? 0 : cut; k < n / 2; ++k) amplitude[std::size_t(k)] = 0.0f;

  for (float& v : spectrum) v = 0.0f;
  for (int k = 0; k < n / 2; ++k) {
    const float a = amplitude[std::size_t(k)], p = phase[std::size_t(k)];
    // Only the lower half of the spectrum is refilled, so the wave is taken from the real part
    // after the inverse transform.
    spectrum[2 * std::size_t(k)] = a * std::cos(p);
    spectrum[2 * std::size_t(k) + 1] = a * std::sin(p);
  }
  ComplexFft(spectrum.data(), n, 1);
  float peak = 0.0f;
  for (int i = 0; i < n; ++i) {
    values[i] = 2.0f * spectrum[2 * std::size_t(i)];
    peak = std::fmax(peak, std::fabs(values[i]));
  }
  // An all-zero table stays as it is instead of being divided by 0.
  if (peak > 0.0f)
    for (int i = 0; i < n; ++i) values[i] /= peak;
}

namespace {

inline float ReadTable(const float* t, int n, float q) noexcept {
  if (!(q > -2.0e9f && q < 2.0e9f)) q = 0.0f;  // keeps the integer conversion defined
  const int whole = int(q);
  const float r = q - float(whole);
  // The mask wraps the index and needs a power-of-two n. At q = n - 0.5 the result is the mean of
  // the last and first values.
  const int i = whole & (n - 1);
  return t[i] + (t[(i + 1) & (n - 1)] - t[i]) * r;
}

}  // namespace

float LookupTable(const SynthContent& content, float phase, float b, float c, int set,
                  float offset) noexcept {
  if (b > 0.5f) return 0.0f;
  // A 440 Hz tone at 88.2 kHz counts as 220 Hz here and gets a table with more harmonics; a larger
  // c selects a higher note with fewer.
  const int note = int(FrequencyToNote(b * 44100.0f * c));
  const float* t = content.Table(set, note);
  if (!t) return 0.0f;
  const int n = content.TableLength();
  const float q = content.PhaseToPosition() * (phase + offset);
  return ReadTable(t, n, q);
}

float LookupTableInterpolated(const SynthContent& content, float phase, float b, float c, int set,
                              float offset) noexcept {
  if (b > 0.5f) return 0.0f;
  // At b = 0.495 the gain is 0.5.
  const float g = b > 0.49f ? 1.0f - (b - 0.49f) * 100.0f : 1.0f;
  const float note = FrequencyToNote(b * 44100.0f * c);
  const int j0 = int(note);
  const float u = note - float(j0);
  // Note 127 is the last table, so it blends with itself.
  const int j1 = j0 + 1 < 127 ? j0 + 1 : 127;
  const float* t0 = content.Table(set, j0);
  const float* t1 = content.Table(set, j1);
  if (!t0 || !t1) return 0.0f;
  const int n = content.TableLength();
  const float q = content.PhaseToPosition() * (phase + offset);
  const float a0 = ReadTable(t0, n, q);
  const float a1 = ReadTable(t1, n, q);
  return g * (a0 + (a1 - a0) * u);
}

}  // namespace Qor::Synth

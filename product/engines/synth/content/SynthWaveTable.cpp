/*
 * Builds one period of a wave shape and removes the harmonics too high for its note.
 * GenerateWavTable samples the shape and turns the note's frequency into a cutoff, and
 * BandLimitTable applies it in the spectrum and normalises the result.
 */
#include "product/engines/synth/content/SynthWaveTable.h"

#include <cmath>
#include <vector>

#include "product/engines/common/MathConstants.h"
#include "product/engines/synth/analysis/SynthSpectral.h"
#include "product/engines/synth/content/SynthContent.h"

namespace Qor::Synth {

float GenerateWavTable(float* table, int n, int note, WaveShape shape) {
  const double step = kTwoPi / double(n);
  for (int i = 0; i < n; ++i) table[i] = shape(float(double(i) * step));
  const double binWidth = 44100.0 / double(n);
  const float ratio = float(double(NoteToFrequency(note, 440.0f)) / binWidth);
  // The table length cancels out in the cutoff: a 440 Hz note gives 21168 / 440 = 48.1, so bins
  // from 48 up are cleared at any length.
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
    spectrum[2 * std::size_t(k)] = a * std::cos(p);
    spectrum[2 * std::size_t(k) + 1] = a * std::sin(p);
  }
  ComplexFft(spectrum.data(), n, 1);
  float peak = 0.0f;
  for (int i = 0; i < n; ++i) {
    // Only the lower half of the spectrum was refilled, so the real part is doubled to stand in
    // for the mirrored upper half.
    values[i] = 2.0f * spectrum[2 * std::size_t(i)];
    peak = std::fmax(peak, std::fabs(values[i]));
  }
  // A table with no harmonics left stays all zero instead of being divided by zero.
  if (peak > 0.0f)
    for (int i = 0; i < n; ++i) values[i] /= peak;
}

}  // namespace Qor::Synth

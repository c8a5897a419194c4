// Band-limited oscillator tables: one period per MIDI note holding only the harmonics that
// stay below 48 % of a 44.1 kHz rate at that note, and the per-sample readers over them.
#pragma once

#include "product/engines/synth/content/SynthContent.h"
#include "product/engines/synth/shared/SynthMath.h"

namespace Qor::Synth {

// Samples `shape` over one period into table[0..n) (n a power of two), band limits it for
// note 0..127 and returns its peak absolute value (1 after the normalisation).
float GenerateWavTable(float* table, int n, int note, WaveShape shape);

// Keeps harmonics 1..K-1 (K = int(n*x + 0.5), and at most n/2 - 1) of the n values with their
// amplitudes and phases, removes the mean and normalises the peak to 1. In place.
void BandLimitTable(float* values, int n, float x);

// Sample of wave set `set` at phase + offset (radians) for a tone at normalised frequency b
// (cycles per sample), choosing the table of the note the tone would have at 44.1 kHz times
// the anti-aliasing factor c. 0 above b = 0.5 or for a set the content does not hold.
// The readers are inline: they run per oscillator and sample.
inline float LookupTable(const SynthContent& content, float phase, float b, float c, int set,
                         float offset) noexcept;
// As LookupTable, blending the two nearest note tables and fading out between b = 0.49 and 0.5.
inline float LookupTableInterpolated(const SynthContent& content, float phase, float b, float c, int set,
                                     float offset) noexcept;

namespace detail {

inline float ReadTable(const float* t, int n, float q) noexcept {
  if (!(q > -2.0e9f && q < 2.0e9f)) q = 0.0f;  // keeps the integer conversion defined
  const int whole = int(q);
  const float r = q - float(whole);
  const int i = whole & (n - 1);
  return t[i] + (t[(i + 1) & (n - 1)] - t[i]) * r;
}

// LookupTable over the note tables of one set (null for a set the content does not hold), each
// n values long, so that a caller reading the same set many times finds it once.
inline float LookupSetTables(const float* tables, int n, float phaseToPosition, float phase, float b, float c,
                             float offset) noexcept {
  if (b > 0.5f) return 0.0f;
  const int note = int(FrequencyToNote(b * 44100.0f * c));
  if (!tables || note < 0 || note >= SynthContent::kTablesPerSet) return 0.0f;
  const float q = phaseToPosition * (phase + offset);
  return ReadTable(tables + static_cast<long>(note) * n, n, q);
}

}  // namespace detail

inline float LookupTable(const SynthContent& content, float phase, float b, float c, int set,
                         float offset) noexcept {
  return detail::LookupSetTables(content.Table(set, 0), content.TableLength(), content.PhaseToPosition(),
                                 phase, b, c, offset);
}

inline float LookupTableInterpolated(const SynthContent& content, float phase, float b, float c, int set,
                                     float offset) noexcept {
  if (b > 0.5f) return 0.0f;
  const float g = b > 0.49f ? 1.0f - (b - 0.49f) * 100.0f : 1.0f;
  const float note = FrequencyToNote(b * 44100.0f * c);
  const int j0 = int(note);
  const float u = note - float(j0);
  const int j1 = j0 + 1 < 127 ? j0 + 1 : 127;
  const float* t0 = content.Table(set, j0);
  const float* t1 = content.Table(set, j1);
  if (!t0 || !t1) return 0.0f;
  const int n = content.TableLength();
  const float q = content.PhaseToPosition() * (phase + offset);
  const float a0 = detail::ReadTable(t0, n, q);
  const float a1 = detail::ReadTable(t1, n, q);
  return g * (a0 + (a1 - a0) * u);
}

}  // namespace Qor::Synth

// Band-limited oscillator tables: one period per MIDI note holding only the harmonics that
// stay below 48 % of a 44.1 kHz rate at that note, and the per-sample readers over them.
#pragma once

#include "product/engines/SynthMath.h"

namespace Qor::Synth {

class SynthContent;

// Samples `shape` over one period into table[0..n) (n a power of two), band limits it for
// note 0..127 and returns its peak absolute value (1 after the normalisation).
float GenerateWavTable(float* table, int n, int note, WaveShape shape);

// Keeps harmonics 1..K-1 (K = int(n*x + 0.5), and at most n/2 - 1) of the n values with their
// amplitudes and phases, removes the mean and normalises the peak to 1. In place.
void BandLimitTable(float* values, int n, float x);

// Sample of wave set `set` at phase + offset (radians) for a tone at normalised frequency b
// (cycles per sample), choosing the table of the note the tone would have at 44.1 kHz times
// the anti-aliasing factor c. 0 above b = 0.5 or for a set the content does not hold.
float LookupTable(const SynthContent& content, float phase, float b, float c, int set, float offset) noexcept;
// As LookupTable, blending the two nearest note tables and fading out between b = 0.49 and 0.5.
float LookupTableInterpolated(const SynthContent& content, float phase, float b, float c, int set,
                              float offset) noexcept;

}  // namespace Qor::Synth

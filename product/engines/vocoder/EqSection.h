// Peaking equaliser section of the DSP engine (the cookbook peaking biquad), state and
// coefficients in double precision so that it stays stable at 32 Hz and at high sample rates.
#pragma once

#include "product/dsp/BiquadCoefficients.h"

namespace Qor::Engines {

struct EqSection {
  double x1 = 0.0, x2 = 0.0;  // previous inputs
  double y1 = 0.0, y2 = 0.0;  // previous outputs
  BiquadCoefficients k{};
  bool coefficientsSet = false;
  bool flat = false;  // set at 0 dB: passes its input as it is, once settled
  int settling = 0;   // samples a band set flat still runs while its filter forgets its gain
};

// Peaking filter at frequency Hz with gain dB and quality q.
void EqSectionSetPeaking(EqSection& section, float sampleRate, float frequency, float gainDb,
                         float q) noexcept;

// Filters buffer in place. A section used before any setting acts as a flat (0 dB) filter. A
// non-finite input sample is taken as 0 so that it cannot poison the state. A flat section
// passes its input as it is (non-finite samples as 0) and keeps the state of a filter that
// passed it, so that a later gain starts from its history; one set flat after another gain
// first runs until the old gain's transient has died away far below the rounding of floats.
void EqSectionProcess(EqSection& section, float* buffer, int count) noexcept;

// EqSectionProcess on two sections and their buffers at once (a stereo pair), with the same
// results as one after the other; a pair only passes its input where both are flat.
void EqSectionProcessPair(EqSection& left, EqSection& right, float* l, float* r, int count) noexcept;

// The bands in a row on each side (left[0] then left[1] ... on l, right[0] ... on r), in one pass
// with the same results as EqSectionProcessPair band after band. Up to 10 bands.
void EqSectionProcessChain(EqSection* const* left, EqSection* const* right, int bands, float* l, float* r,
                           int count) noexcept;

}  // namespace Qor::Engines

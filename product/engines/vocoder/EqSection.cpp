#include "product/engines/vocoder/EqSection.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "product/dsp/BiquadSection.h"
#include "product/dsp/simd/Simd.h"
#include "product/engines/common/MathConstants.h"

namespace Qor::Engines {

namespace {

#define QOR_SIMD_KERNEL "product/engines/vocoder/EqSectionKernel.inc"
#include "product/dsp/simd/SimdKernels.h"

}  // namespace

void EqSectionSetPeaking(EqSection& section, float sampleRate, float frequency, float gainDb,
                         float q) noexcept {
  const double a = std::pow(10.0, gainDb * 0.025);
  const float w = static_cast<float>(kTwoPi * frequency / sampleRate);
  const float c = std::cos(w);
  const float s = std::sin(w);
  const float alpha = s / (2.0f * q);
  section.k = BiquadPeaking({c, alpha}, a, BiquadScaling::Reciprocal);
  section.coefficientsSet = true;
}

void EqSectionProcess(EqSection& section, float* buffer, int count) noexcept {
  if (!section.coefficientsSet) EqSectionSetPeaking(section, 44100.0f, 1000.0f, 0.0f, 1.0f);
  QOR_SIMD_CHOOSE(RunOne)(section, buffer, count);
}

void EqSectionProcessPair(EqSection& left, EqSection& right, float* l, float* r, int count) noexcept {
  if (!left.coefficientsSet) EqSectionSetPeaking(left, 44100.0f, 1000.0f, 0.0f, 1.0f);
  if (!right.coefficientsSet) EqSectionSetPeaking(right, 44100.0f, 1000.0f, 0.0f, 1.0f);
  // Lane 0 the left section, lane 1 the right: each lane does what EqSectionProcess does.
  QOR_SIMD_CHOOSE(RunPair)(left, right, l, r, count);
}

void EqSectionProcessTwoPairs(EqSection* const first[2], EqSection* const second[2], float* l, float* r,
                              int count) noexcept {
  for (EqSection* const* pair : {first, second})
    for (int side = 0; side < 2; ++side)
      if (!pair[side]->coefficientsSet) EqSectionSetPeaking(*pair[side], 44100.0f, 1000.0f, 0.0f, 1.0f);
  QOR_SIMD_CHOOSE(RunTwoPairs)(first, second, l, r, count);
}

}  // namespace Qor::Engines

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

void EqSectionProcessChain(EqSection* const* left, EqSection* const* right, int bands, float* l, float* r,
                           int count) noexcept {
  bands = std::clamp(bands, 0, 10);
  for (int b = 0; b < bands; ++b)
    for (EqSection* section : {left[b], right[b]})
      if (!section->coefficientsSet) EqSectionSetPeaking(*section, 44100.0f, 1000.0f, 0.0f, 1.0f);
  // The pipeline takes the bands two by two; an odd last band follows on its own.
  switch (bands / 2) {
    case 1:
      QOR_SIMD_CHOOSE(RunChain<1>)(left, right, l, r, count);
      break;
    case 2:
      QOR_SIMD_CHOOSE(RunChain<2>)(left, right, l, r, count);
      break;
    case 3:
      QOR_SIMD_CHOOSE(RunChain<3>)(left, right, l, r, count);
      break;
    case 4:
      QOR_SIMD_CHOOSE(RunChain<4>)(left, right, l, r, count);
      break;
    case 5:
      QOR_SIMD_CHOOSE(RunChain<5>)(left, right, l, r, count);
      break;
    default:
      break;
  }
  if (bands % 2 != 0) QOR_SIMD_CHOOSE(RunPair)(*left[bands - 1], *right[bands - 1], l, r, count);
}

}  // namespace Qor::Engines

#include "product/engines/vocoder/EqSection.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

#include "product/dsp/BiquadSection.h"
#include "product/dsp/simd/Simd.h"
#include "product/engines/common/MathConstants.h"
#include "product/engines/common/SampleCleaning.h"

namespace Qor::Engines {

namespace {

#define QOR_SIMD_KERNEL "product/engines/vocoder/EqSectionKernel.inc"
#include "product/dsp/simd/SimdKernels.h"

// The state of a filter that passed count samples of buffer as they are.
void TakeInputs(EqSection& s, const float* buffer, int count) noexcept {
  if (count <= 0) return;
  s.x2 = count >= 2 ? buffer[count - 2] : s.x1;
  s.y2 = count >= 2 ? buffer[count - 2] : s.y1;
  s.x1 = s.y1 = buffer[count - 1];
}

void PassFlat(EqSection& s, float* buffer, int count) noexcept {
  CopyClean(buffer, buffer, count);
  TakeInputs(s, buffer, count);
}

bool Passes(const EqSection& s) noexcept { return s.flat && s.settling == 0; }

bool Flat(const EqSection& left, const EqSection& right) noexcept { return Passes(left) && Passes(right); }

// A settling section counts down the samples it ran.
void Settle(EqSection& s, int count) noexcept {
  if (s.settling > 0) s.settling = std::max(s.settling - std::max(count, 0), 0);
}

// RunChain<bands> for one of the counts 2 + N.
template <int... N>
void RunChainOf(int bands, std::integer_sequence<int, N...>, EqSection* const* left, EqSection* const* right,
                float* l, float* r, int count) noexcept {
  (void)((bands == N + 2 && (QOR_SIMD_CHOOSE(RunChain<N + 2>)(left, right, l, r, count), true)) || ...);
}

// One pipeline for two bands or more (up to ten); a single band runs alone.
void RunBands(EqSection* const* left, EqSection* const* right, int bands, float* l, float* r,
              int count) noexcept {
  if (bands == 1)
    QOR_SIMD_CHOOSE(RunPair)(*left[0], *right[0], l, r, count);
  else
    RunChainOf(bands, std::make_integer_sequence<int, 9>{}, left, right, l, r, count);
}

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
  const bool flat = gainDb == 0.0f;
  const bool passedItsInput = section.x1 == section.y1 && section.x2 == section.y2;
  if (flat && !section.flat) {
    // The poles' time constant is q * rate / (pi * frequency) samples; twenty of them take the
    // transient e^-20 down.
    const double tau = double(q) * sampleRate / (kPi * std::max(frequency, 1.0f));
    const double samples = 20.0 * tau + 1.0;
    section.settling = passedItsInput ? 0 : samples < 1e9 ? static_cast<int>(samples) : 1000000000;
  }
  section.flat = flat;
}

void EqSectionProcess(EqSection& section, float* buffer, int count) noexcept {
  if (!section.coefficientsSet) EqSectionSetPeaking(section, 44100.0f, 1000.0f, 0.0f, 1.0f);
  if (Passes(section)) {
    PassFlat(section, buffer, count);
    return;
  }
  QOR_SIMD_CHOOSE(RunOne)(section, buffer, count);
  Settle(section, count);
}

void EqSectionProcessPair(EqSection& left, EqSection& right, float* l, float* r, int count) noexcept {
  if (!left.coefficientsSet) EqSectionSetPeaking(left, 44100.0f, 1000.0f, 0.0f, 1.0f);
  if (!right.coefficientsSet) EqSectionSetPeaking(right, 44100.0f, 1000.0f, 0.0f, 1.0f);
  if (Passes(left) || Passes(right)) {
    EqSectionProcess(left, l, count);
    EqSectionProcess(right, r, count);
    return;
  }
  // Lane 0 the left section, lane 1 the right: each lane does what EqSectionProcess does.
  QOR_SIMD_CHOOSE(RunPair)(left, right, l, r, count);
  Settle(left, count);
  Settle(right, count);
}

void EqSectionProcessChain(EqSection* const* left, EqSection* const* right, int bands, float* l, float* r,
                           int count) noexcept {
  bands = std::clamp(bands, 0, 10);
  for (int b = 0; b < bands; ++b)
    for (EqSection* section : {left[b], right[b]})
      if (!section->coefficientsSet) EqSectionSetPeaking(*section, 44100.0f, 1000.0f, 0.0f, 1.0f);
  // A band flat on one side only takes the slow road: the pair's two sections alone.
  for (int b = 0; b < bands; ++b) {
    if (Passes(*left[b]) != Passes(*right[b])) {
      for (int c = 0; c < bands; ++c) EqSectionProcessPair(*left[c], *right[c], l, r, count);
      return;
    }
  }
  // Only the bands that are not flat run, in one pass.
  EqSection* runningLeft[10];
  EqSection* runningRight[10];
  int running = 0;
  for (int b = 0; b < bands; ++b) {
    if (Flat(*left[b], *right[b])) continue;
    runningLeft[running] = left[b];
    runningRight[running] = right[b];
    ++running;
  }
  RunBands(runningLeft, runningRight, running, l, r, count);
  for (int b = 0; b < running; ++b) {
    Settle(*runningLeft[b], count);
    Settle(*runningRight[b], count);
  }
  if (running == bands || count <= 0) return;
  CopyClean(l, l, count);
  CopyClean(r, r, count);
  // A flat band's input is what the next band that runs took in, or the chain's output.
  const EqSection* next[2] = {nullptr, nullptr};
  for (int b = bands - 1; b >= 0; --b) {
    if (!Flat(*left[b], *right[b])) {
      next[0] = left[b];
      next[1] = right[b];
      continue;
    }
    EqSection* const sides[2] = {left[b], right[b]};
    const float* const buffers[2] = {l, r};
    for (int side = 0; side < 2; ++side) {
      EqSection& s = *sides[side];
      if (next[side] == nullptr) {
        TakeInputs(s, buffers[side], count);
      } else {
        s.x1 = s.y1 = next[side]->x1;
        s.x2 = s.y2 = next[side]->x2;
      }
    }
  }
}

}  // namespace Qor::Engines

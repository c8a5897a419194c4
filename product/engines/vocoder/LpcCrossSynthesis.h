// Linear-prediction cross-synthesis, one frame at a time: the carrier is whitened with its own
// predictor and coloured with the voice's all-pole filter, scaled by the ratio of the two
// prediction-error levels. Every filter starts from zero history in every frame; the work
// memory is prepared once so that a frame allocates nothing.
#pragma once

#include <vector>

#include "product/engines/common/Random15.h"
#include "product/engines/vocoder/LinearPrediction.h"

namespace Qor::Engines {

struct LpcCrossScratch {
  int frameCapacity = 0;
  LpcScratch lpc;
  std::vector<float> draws;                // 2 * frameCapacity values
  std::vector<float> carrierError;         // frameCapacity values
  std::vector<float> voiceCoefficients;    // kLpcMaxOrder values
  std::vector<float> carrierCoefficients;  // kLpcMaxOrder values
};

// Sizes the scratch for frames of up to maxFrameLength samples. Allocates.
bool LpcCrossScratchPrepare(LpcCrossScratch& scratch, int maxFrameLength);

// In place: y[n] = x[n] - x[n-1] + r*y[n-1], from zero history.
void DcBlock(float* signal, int n, float r) noexcept;
// DcBlock on two signals at once, with the same results.
void DcBlockPair(float* first, float* second, int n, float r) noexcept;

// Replaces voice with the carrier's prediction error filtered through the voice's predictor
// (order orderPlusOne - 1, at most 96), times 0.25 * Ev / Ec. Both frames first get a dither of
// +-1e-7 from random and a DC blocker; the carrier is changed in place by those two steps. The
// carrier level is floored at 1e-5 when fixedFloor is set and orderPlusOne is 35 or 80, else at
// 1e-7. Returns false (voice silenced) for an order or length the scratch cannot serve.
bool LpcCrossSynthesis(int orderPlusOne, float* voice, float* carrier, int n, bool fixedFloor,
                       LpcCrossScratch& scratch, Random15& random) noexcept;

}  // namespace Qor::Engines

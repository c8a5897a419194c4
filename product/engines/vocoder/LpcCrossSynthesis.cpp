#include "product/engines/vocoder/LpcCrossSynthesis.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace Qor::Engines {

bool LpcCrossScratchPrepare(LpcCrossScratch& scratch, int maxFrameLength) {
  scratch = LpcCrossScratch{};
  if (!LpcScratchPrepare(scratch.lpc, maxFrameLength)) return false;
  const auto n = static_cast<std::size_t>(maxFrameLength);
  scratch.draws.assign(2 * n, 0.0f);
  scratch.carrierError.assign(n, 0.0f);
  scratch.voiceCoefficients.assign(kLpcMaxOrder, 0.0f);
  scratch.carrierCoefficients.assign(kLpcMaxOrder, 0.0f);
  scratch.frameCapacity = maxFrameLength;
  return true;
}

void DcBlock(float* signal, int n, float r) noexcept {
  double previousIn = 0.0;
  double previousOut = 0.0;
  for (int i = 0; i < n; ++i) {
    const double x = signal[i];
    const double y = x - previousIn + r * previousOut;
    previousIn = x;
    previousOut = y;
    signal[i] = static_cast<float>(y);
  }
}

void DcBlockPair(float* first, float* second, int n, float r) noexcept {
  // The two recursions side by side, each exactly as DcBlock runs it: each waits on its own
  // previous output only, so they overlap.
  double in1 = 0.0, out1 = 0.0, in2 = 0.0, out2 = 0.0;
  for (int i = 0; i < n; ++i) {
    const double x1 = first[i];
    const double x2 = second[i];
    const double y1 = x1 - in1 + r * out1;
    const double y2 = x2 - in2 + r * out2;
    in1 = x1;
    out1 = y1;
    in2 = x2;
    out2 = y2;
    first[i] = static_cast<float>(y1);
    second[i] = static_cast<float>(y2);
  }
}

bool LpcCrossSynthesis(int orderPlusOne, float* voice, float* carrier, int n, bool fixedFloor,
                       LpcCrossScratch& scratch, Random15& random) noexcept {
  const int order = orderPlusOne - 1;
  if (n <= 0) return false;
  if (order < 1 || order > kLpcMaxOrder || n <= order || n > scratch.frameCapacity) {
    std::fill(voice, voice + n, 0.0f);
    return false;
  }

  // 1. Dither, voice sample then carrier sample. The draws go first (every draw is exact as a
  // float), so that the arithmetic runs in vectors.
  float* draws = scratch.draws.data();
  random.Fill(draws, 2 * n);
  for (int i = 0; i < n; ++i) {
    voice[i] = static_cast<float>(voice[i] + 1e-7 * (2.0 * draws[2 * i] / Random15::kMax - 1.0));
  }
  for (int i = 0; i < n; ++i) {
    carrier[i] = static_cast<float>(carrier[i] + 1e-7 * (2.0 * draws[2 * i + 1] / Random15::kMax - 1.0));
  }
  // 2. DC blockers.
  DcBlockPair(voice, carrier, n, 0.999f);

  // 3.-4. Predictors and prediction errors.
  float* av = scratch.voiceCoefficients.data();
  float* ac = scratch.carrierCoefficients.data();
  // The coefficients only: the period estimate is not used here. Of the voice's prediction
  // error only the level is used.
  const float voiceLevel = LpcPredictorAndLevel(order, n, voice, av, scratch.lpc);
  LpcPredictor(order, n, carrier, ac, scratch.lpc);
  float carrierLevel = LpcResidual(order, n, carrier, ac, scratch.carrierError.data());

  // 5. Floor of the carrier level keeps the output finite for silent or constant carriers.
  const double floor = (orderPlusOne == 35 || orderPlusOne == 80) && fixedFloor ? 0.00001 : 0.0000001;
  if (static_cast<double>(carrierLevel) < floor) carrierLevel = static_cast<float>(floor);

  // 6. Carrier error through the voice's all-pole filter.
  float* y = scratch.carrierError.data();
  LpcSynthesise(order, n, y, av);

  // 7. Output.
  const float gain = voiceLevel * 0.25f * (1.0f / carrierLevel);
  for (int i = 0; i < n; ++i) {
    const float out = y[i] * gain;
    voice[i] = std::isfinite(out) ? out : 0.0f;
  }
  return true;
}

}  // namespace Qor::Engines

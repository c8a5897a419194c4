#include "adapters/aax/AAXBlockSignals.h"

#include <algorithm>
#include <cmath>

namespace WexelExt::AAXPlugin {

namespace {

bool ChannelIsSilent(const float* channel, std::int32_t samples) noexcept {
  if (!channel) return true;
  for (std::int32_t i = 0; i < samples; ++i)
    if (std::fabs(double(channel[i])) > kSilenceThreshold) return false;
  return true;
}

}  // namespace

bool IsSilentAAXInput(const float* const* inputs, std::int32_t channels, std::int32_t sideChainIndex,
                      std::int32_t samples) noexcept {
  if (!inputs) return true;
  for (std::int32_t c = 0; c < channels; ++c)
    if (!ChannelIsSilent(inputs[c], samples)) return false;
  return sideChainIndex == 0 || ChannelIsSilent(inputs[sideChainIndex], samples);
}

void FillUnwrittenAAXOutputs(float* const* outputs, const float* const* inputs, std::int32_t hostInputs,
                             std::int32_t configurationOutputs, std::int32_t preparedOutputs,
                             std::int32_t samples) noexcept {
  if (!outputs || samples <= 0) return;
  if (configurationOutputs > 0) {
    for (std::int32_t c = configurationOutputs; c < preparedOutputs; ++c)
      if (outputs[c]) std::fill(outputs[c], outputs[c] + samples, 0.0f);
    return;
  }
  for (std::int32_t c = 0; c < preparedOutputs; ++c) {
    if (!outputs[c]) continue;
    const float* input = inputs && c < hostInputs ? inputs[c] : nullptr;
    if (input) {
      if (input != outputs[c]) std::copy(input, input + samples, outputs[c]);
    } else {
      std::fill(outputs[c], outputs[c] + samples, 0.0f);
    }
  }
}

}  // namespace WexelExt::AAXPlugin

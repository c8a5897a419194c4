/*
 * Two stateless passes over one block of host buffers: one scans inputs for silence, the other
 * fills the outputs the filter leaves alone. Both accept null channel pointers and add the offset
 * themselves, so callers pass the channel pointers as the host gave them.
 */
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
                      std::int32_t samples, std::int32_t offset) noexcept {
  if (!inputs) return true;
  // A missing channel must stay null here: with the offset added it would no longer be caught by
  // the null test and would be read.
  const auto at = [&](std::int32_t c) { return inputs[c] ? inputs[c] + offset : nullptr; };
  for (std::int32_t c = 0; c < channels; ++c)
    if (!ChannelIsSilent(at(c), samples)) return false;
  return sideChainIndex == 0 || ChannelIsSilent(at(sideChainIndex), samples);
}

void FillUnwrittenAAXOutputs(float* const* outputs, const float* const* inputs, std::int32_t hostInputs,
                             std::int32_t configurationOutputs, std::int32_t preparedOutputs,
                             std::int32_t samples, std::int32_t offset) noexcept {
  if (!outputs || samples <= 0) return;
  if (configurationOutputs > 0) {
    // With 2 configuration outputs and 6 prepared ones, channels 2 to 5 are zeroed and the
    // filter's own 0 and 1 stay untouched.
    for (std::int32_t c = configurationOutputs; c < preparedOutputs; ++c)
      if (outputs[c]) std::fill_n(outputs[c] + offset, samples, 0.0f);
    return;
  }
  for (std::int32_t c = 0; c < preparedOutputs; ++c) {
    if (!outputs[c]) continue;
    const float* input = inputs && c < hostInputs && inputs[c] ? inputs[c] + offset : nullptr;
    float* output = outputs[c] + offset;
    if (input) {
      // Equal pointers mean in-place processing: the samples are already where they belong.
      if (input != output) std::copy_n(input, samples, output);
    } else {
      std::fill_n(output, samples, 0.0f);
    }
  }
}

}  // namespace WexelExt::AAXPlugin

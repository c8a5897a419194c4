// What one AAX block does with the host's buffers around the filter: whether the input is
// silent, and the host outputs the filter does not write.
#pragma once

#include <cstdint>

namespace WexelExt::AAXPlugin {

inline constexpr double kSilenceThreshold = 1e-10;

// True when no sample of the first channels inputs (and of the side-chain channel when
// sideChainIndex is not 0) is louder than the threshold. Stops at the first louder sample.
// Samples are read from offset on.
bool IsSilentAAXInput(const float* const* inputs, std::int32_t channels, std::int32_t sideChainIndex,
                      std::int32_t samples, std::int32_t offset = 0) noexcept;

// Host outputs from configurationOutputs up to preparedOutputs are zeroed; a configuration
// without outputs instead passes each host input through to the output of its index (zeros
// where the host has no such input).
void FillUnwrittenAAXOutputs(float* const* outputs, const float* const* inputs, std::int32_t hostInputs,
                             std::int32_t configurationOutputs, std::int32_t preparedOutputs,
                             std::int32_t samples, std::int32_t offset = 0) noexcept;

}  // namespace WexelExt::AAXPlugin

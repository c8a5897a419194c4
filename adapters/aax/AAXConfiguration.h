// Which of the filter's IO configurations an AAX instance runs, from the channel counts of the
// host's stem formats, and the channel counts its set-up asks of the core.
#pragma once

#include <cstdint>

#include "audio/dsp/IOConfiguration.h"

namespace WexelExt::AAXPlugin {

// The first of the described configurations whose resolved main channel counts equal the
// host's; -1 when none does or the filter lists no configuration.
std::int32_t ChooseAAXConfiguration(const Wexel::Audio::DSP::IProcessInfo& info, std::int32_t hostInputs,
                                    std::int32_t hostOutputs);

struct CAAXSetupChannels {
  std::int32_t inputs, outputs;
};
// Outputs: every output bus (the configuration's own count without buses). Inputs: the first
// two input buses, main and side chain (the host's count without buses).
CAAXSetupChannels GetAAXSetupChannels(const Wexel::Audio::DSP::IIOConfiguration& configuration,
                                      std::int32_t hostInputs) noexcept;

}  // namespace WexelExt::AAXPlugin

/*
 * Matches the host's channel counts to one of the filter's IO configurations, and works out from a
 * configuration how many channels its set-up needs. Both functions only read the configuration,
 * and bus lists, where present, replace the plain counts.
 */
#include "adapters/aax/AAXConfiguration.h"

namespace WexelExt::AAXPlugin {

namespace DSP = Wexel::Audio::DSP;

std::int32_t ChooseAAXConfiguration(const DSP::IProcessInfo& info, std::int32_t hostInputs,
                                    std::int32_t hostOutputs) {
  if (info.GetIOConfigurations().GetCount() == 0) return -1;
  for (std::int32_t index : DSP::ListDistinctIOConfigurations(info)) {
    const DSP::IIOConfiguration* configuration = DSP::GetIOConfigurationAt(info, index);
    if (!configuration) continue;
    std::int32_t inputs = DSP::GetSideInputChannels(*configuration);
    std::int32_t outputs = DSP::GetSideOutputChannels(*configuration);
    DSP::ResolveChannelCountPair(inputs, outputs);
    // Both counts must match exactly. The index returned is the one GetIOConfigurationAt takes,
    // not the position within the distinct list.
    if (inputs == hostInputs && outputs == hostOutputs) return index;
  }
  return -1;
}

CAAXSetupChannels GetAAXSetupChannels(const DSP::IIOConfiguration& configuration,
                                      std::int32_t hostInputs) noexcept {
  CAAXSetupChannels channels{hostInputs, configuration.GetOutputs().GetCount()};
  const auto& outputs = configuration.GetOutputBuses();
  if (outputs.GetCount() > 0) {
    channels.outputs = 0;
    for (std::int32_t i = 0; i < outputs.GetCount(); ++i)
      channels.outputs += outputs.GetAt(i).GetChannelCount();
  }
  const auto& inputs = configuration.GetInputBuses();
  if (inputs.GetCount() > 0) {
    channels.inputs = 0;
    // Buses past the second add nothing: input buses of 2, 1 and 2 channels give 3, while the same
    // three as outputs give 5.
    for (std::int32_t i = 0; i < inputs.GetCount() && i < 2; ++i)
      channels.inputs += inputs.GetAt(i).GetChannelCount();
  }
  return channels;
}

}  // namespace WexelExt::AAXPlugin

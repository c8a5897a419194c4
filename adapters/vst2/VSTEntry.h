// The module's entry: checks that the host answers, fills the description record from the
// product hooks and creates one effect for the host instance.
#pragma once

#include "audio/dsp/PluginDescription.h"
#include "platform/vst2/VSTInterface.h"

namespace WexelExt::VSTPlugin {

class CVSTPlug;

// The effect record of a new effect; null when the host does not answer audioMasterVersion or
// the product gives no filter.
Wexel::Vst2::AEffect* EnterVSTPlugin(Wexel::Vst2::audioMasterCallback host);
CVSTPlug* DescribeVSTPlugin(Wexel::Vst2::audioMasterCallback host);
// Takes over the record's filter whether or not an effect is made.
CVSTPlug* CreateVSTEffect(Wexel::Vst2::audioMasterCallback host, Wexel::Vst2::VstInt32 uniqueId,
                          Wexel::Audio::Plugin::PluginDescription& description);

// Frees what the module keeps for the process (the synthesizer's shared tables, the process-wide
// resources) unless an effect still lives. A VST2 host gives no exit call: the module calls it
// when it is unloaded.
void ReleaseModuleResources();

}  // namespace WexelExt::VSTPlugin

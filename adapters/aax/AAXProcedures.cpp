#include "adapters/aax/AAXProcedures.h"

#include "adapters/aax/AAXPluginAlgo.h"
#include "adapters/aax/AAXPluginParameters.h"

namespace WexelExt::AAXPlugin {

void* CreateAAXPluginParameters() {
  return static_cast<AAX_CEffectParameters*>(CAAXPluginParameters::CreateFromProduct());
}

// The editor needs the plug-in GUI object, which the product does not make yet.
void* CreateAAXPluginGUI() { return nullptr; }

void AAXPluginProcess(void* const instancesBegin[], const void* instancesEnd) {
  ProcessAAXInstances(instancesBegin, instancesEnd);
}

}  // namespace WexelExt::AAXPlugin

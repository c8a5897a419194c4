/*
 * Free functions the host can hold as procedure pointers, forwarding to the classes and the
 * process function that do the work.
 */
#include "adapters/aax/AAXProcedures.h"

#include "adapters/aax/AAXPluginAlgo.h"
#include "adapters/aax/AAXPluginGUI.h"
#include "adapters/aax/AAXPluginParameters.h"

namespace WexelExt::AAXPlugin {

// The class has two bases, so the cast to AAX_CEffectParameters must come before the address turns
// into a plain void pointer.
void* CreateAAXPluginParameters() {
  return static_cast<AAX_CEffectParameters*>(CAAXPluginParameters::CreateFromProduct());
}

void* CreateAAXPluginGUI() { return static_cast<AAX_CEffectGUI*>(new CAAXPluginGUI); }

void AAXPluginProcess(void* const instancesBegin[], const void* instancesEnd) {
  ProcessAAXInstances(instancesBegin, instancesEnd);
}

}  // namespace WexelExt::AAXPlugin

#include "adapters/aax/AAXProcedures.h"

namespace WexelExt::AAXPlugin {

// This build makes no AAX instance yet: a host is told so by a null object.
void* CreateAAXPluginParameters() { return nullptr; }

void* CreateAAXPluginGUI() { return nullptr; }

// Without instances no context carries an algorithm object: nothing to run.
void AAXPluginProcess(void* const[], const void*) {}

}  // namespace WexelExt::AAXPlugin

// What the bundle's entry points do: hand out the factory, and pair the host's module
// entry and exit so that nothing of the module runs after the host unloads it.
#pragma once

#include "adapters/vst3/VST3Factory.h"

namespace WexelExt::VST3Plugin {

// Counts the host's entries; true always (there is nothing that can fail at entry).
bool EnterModule(void* sharedLibraryHandle);
// The exit that pairs the last entry stops every thread the module started. False when
// no entry is open.
bool ExitModule();
// Whether an entry is open (for the instances, which must not start threads after exit).
bool IsModuleEntered();

}  // namespace WexelExt::VST3Plugin

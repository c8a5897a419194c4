// The three entry points of the bundle; everything else in it is private to it.
#include "adapters/vst3/VST3Module.h"
#include "pluginterfaces/base/fplatform.h"

extern "C" {

SMTG_EXPORT_SYMBOL Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory() {
  return WexelExt::VST3Plugin::GetVST3PluginFactory();
}

SMTG_EXPORT_SYMBOL bool ModuleEntry(void* sharedLibraryHandle) {
  return WexelExt::VST3Plugin::EnterModule(sharedLibraryHandle);
}

SMTG_EXPORT_SYMBOL bool ModuleExit() { return WexelExt::VST3Plugin::ExitModule(); }
}

// The module's only exports: the entry point under both names hosts look for. "main" is the
// same function, given its name through an assembler label (a C++ function cannot be called
// main unless it returns int). Unloading frees what the module keeps for the process.
#include "adapters/vst2/VSTEntry.h"

extern "C" {

__attribute__((visibility("default"))) Wexel::Vst2::AEffect* VSTPluginMain(
    Wexel::Vst2::audioMasterCallback host) {
  return WexelExt::VSTPlugin::EnterVSTPlugin(host);
}

__attribute__((visibility("default"), alias("VSTPluginMain"))) Wexel::Vst2::AEffect* VSTPluginMainAsMain(
    Wexel::Vst2::audioMasterCallback host) __asm__("main");
}

namespace {

// Set when the module's static objects are destroyed. An unload runs the module's finalisers
// (ReleaseAtUnload below) before its static objects go; the process's exit destroys every static
// object first, and then nothing of the module may be released any more.
bool g_staticsGone = false;
struct StaticsGuard {
  ~StaticsGuard() { g_staticsGone = true; }
} g_staticsGuard;

// A host that loads and unloads the module again and again keeps nothing of it.
__attribute__((destructor)) void ReleaseAtUnload() {
  if (!g_staticsGone) WexelExt::VSTPlugin::ReleaseModuleResources();
}

}  // namespace

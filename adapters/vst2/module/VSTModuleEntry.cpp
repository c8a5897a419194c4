// The module's only exports: the entry point under both names hosts look for. "main" is the
// same function, given its name through an assembler label (a C++ function cannot be called
// main unless it returns int).
#include "adapters/vst2/VSTEntry.h"

extern "C" {

__attribute__((visibility("default"))) Wexel::Vst2::AEffect* VSTPluginMain(
    Wexel::Vst2::audioMasterCallback host) {
  return WexelExt::VSTPlugin::EnterVSTPlugin(host);
}

__attribute__((visibility("default"), alias("VSTPluginMain"))) Wexel::Vst2::AEffect* VSTPluginMainAsMain(
    Wexel::Vst2::audioMasterCallback host) __asm__("main");
}

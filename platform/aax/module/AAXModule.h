// The module entry points an AAX host calls, and the class factory through which a host asks
// the module to describe itself (it reaches GetEffectDescriptions).
#pragma once

#include <cstdint>

#include "platform/aax/AAXInterfaces.h"

class AAX_IModuleFactory {
 public:
  virtual AAX_Result DescribeEffects(AAX_ICollection* collection) = 0;

 protected:
  virtual ~AAX_IModuleFactory() = default;
};

// Our layer's interface version, written by ACFGetSDKVersion.
constexpr std::uint64_t AAX_LAYER_VERSION = 0x0002000000000000ull;

// The work of the module entry points; a module defines the exported names over these with
// AAX_EXPORT_MODULE_ENTRY_POINTS, in its own sources so that they stay visible.
// ACFStartup keeps the host's services until the matching ACFShutdown.
AAX_Result AAX_ModuleStartup(AAX_IHostServices* host);
AAX_Result AAX_ModuleShutdown(AAX_IHostServices* host);
// The module registers itself and its one component through the class factory only.
AAX_Result AAX_ModuleRegisterPlugin(AAX_IHostServices* host, void** outDefinition);
AAX_Result AAX_ModuleRegisterComponent(AAX_IHostServices* host, std::uint32_t index, void** outDefinition);
// The module's factory (AAX_IModuleFactory); the class and interface identifiers are not read.
AAX_Result AAX_ModuleGetClassFactory(AAX_IHostServices* host, const void* classId, const void* interfaceId,
                                     void** outFactory);
// AAX_SUCCESS when no startup is outstanding.
AAX_Result AAX_ModuleCanUnloadNow(AAX_IHostServices* host);
AAX_Result AAX_ModuleGetSDKVersion(std::uint64_t* outVersion);

#define AAX_MODULE_ENTRY __attribute__((visibility("default")))
#define AAX_EXPORT_MODULE_ENTRY_POINTS()                                                                    \
  extern "C" {                                                                                              \
  AAX_MODULE_ENTRY AAX_Result ACFStartup(AAX_IHostServices* h) { return AAX_ModuleStartup(h); }             \
  AAX_MODULE_ENTRY AAX_Result ACFShutdown(AAX_IHostServices* h) { return AAX_ModuleShutdown(h); }           \
  AAX_MODULE_ENTRY AAX_Result ACFRegisterPlugin(AAX_IHostServices* h, void** out) {                         \
    return AAX_ModuleRegisterPlugin(h, out);                                                                \
  }                                                                                                         \
  AAX_MODULE_ENTRY AAX_Result ACFRegisterComponent(AAX_IHostServices* h, std::uint32_t i, void** out) {     \
    return AAX_ModuleRegisterComponent(h, i, out);                                                          \
  }                                                                                                         \
  AAX_MODULE_ENTRY AAX_Result ACFGetClassFactory(AAX_IHostServices* h, const void* c, const void* i,        \
                                                 void** out) {                                              \
    return AAX_ModuleGetClassFactory(h, c, i, out);                                                         \
  }                                                                                                         \
  AAX_MODULE_ENTRY AAX_Result ACFCanUnloadNow(AAX_IHostServices* h) { return AAX_ModuleCanUnloadNow(h); }   \
  AAX_MODULE_ENTRY AAX_Result ACFGetSDKVersion(std::uint64_t* out) { return AAX_ModuleGetSDKVersion(out); } \
  }

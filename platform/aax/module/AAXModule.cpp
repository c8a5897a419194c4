/*
 * Answers the host's module calls from a startup count and one static factory, which forwards
 * DescribeEffects to the plug-in's GetEffectDescriptions. Startups and shutdowns must pair up:
 * each startup replaces the host services, and the shutdown that ends the last one clears them and
 * then releases the module's resources.
 */
#include "platform/aax/module/AAXModule.h"

#include <atomic>

namespace {

std::atomic<int> g_startups{0};

class CModuleFactory final : public AAX_IModuleFactory {
 public:
  AAX_Result DescribeEffects(AAX_ICollection* collection) override {
    return collection ? GetEffectDescriptions(collection) : AAX_ERROR_NULL_OBJECT;
  }
};

CModuleFactory g_factory;

}  // namespace

AAX_Result AAX_ModuleStartup(AAX_IHostServices* host) {
  g_startups.fetch_add(1);
  AAX_SetHostServices(host);
  return AAX_SUCCESS;
}

AAX_Result AAX_ModuleShutdown(AAX_IHostServices*) {
  // fetch_sub returns the count before the decrement, so 1 marks the last shutdown; after two
  // startups the first shutdown sees 2 and releases nothing. A call at count 0 changes nothing.
  if (g_startups.load() > 0 && g_startups.fetch_sub(1) == 1) {
    AAX_SetHostServices(nullptr);
    AAX_ReleaseModuleResources();
  }
  return AAX_SUCCESS;
}

AAX_Result AAX_ModuleRegisterPlugin(AAX_IHostServices*, void** outDefinition) {
  if (!outDefinition) return AAX_ERROR_NULL_OBJECT;
  *outDefinition = static_cast<AAX_IModuleFactory*>(&g_factory);
  return AAX_SUCCESS;
}

AAX_Result AAX_ModuleRegisterComponent(AAX_IHostServices*, std::uint32_t index, void** outDefinition) {
  if (!outDefinition) return AAX_ERROR_NULL_OBJECT;
  *outDefinition = nullptr;
  // Index 0 is the only component; for others the output has already been set to null.
  if (index != 0) return AAX_ERROR_UNIMPLEMENTED;
  *outDefinition = static_cast<AAX_IModuleFactory*>(&g_factory);
  return AAX_SUCCESS;
}

AAX_Result AAX_ModuleGetClassFactory(AAX_IHostServices*, const void*, const void*, void** outFactory) {
  if (!outFactory) return AAX_ERROR_NULL_OBJECT;
  *outFactory = static_cast<AAX_IModuleFactory*>(&g_factory);
  return AAX_SUCCESS;
}

AAX_Result AAX_ModuleCanUnloadNow(AAX_IHostServices*) {
  // The error code here means that a startup is still open, so the module has to stay loaded.
  return g_startups.load() == 0 ? AAX_SUCCESS : AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result AAX_ModuleGetSDKVersion(std::uint64_t* outVersion) {
  if (!outVersion) return AAX_ERROR_NULL_OBJECT;
  *outVersion = AAX_LAYER_VERSION;
  return AAX_SUCCESS;
}

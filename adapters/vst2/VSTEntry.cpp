#include "adapters/vst2/VSTEntry.h"

#include <new>

#include "adapters/vst2/VSTPlug.h"
#include "core/DebugOutput.h"
#include "plugin/ProductHooks.h"

namespace WexelExt::VSTPlugin {

using namespace Wexel::Vst2;

namespace {

bool HostAnswers(audioMasterCallback host) {
  return host && host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) != 0;
}

VstInt32 UniqueIdOf(const char* id) {
  return id && id[0] && id[1] && id[2] && id[3] ? FourCharCode(id[0], id[1], id[2], id[3]) : 0;
}

}  // namespace

AEffect* EnterVSTPlugin(audioMasterCallback host) {
  if (!HostAnswers(host)) return nullptr;
  CVSTPlug* effect = DescribeVSTPlugin(host);
  return effect ? effect->getAeffect() : nullptr;
}

CVSTPlug* DescribeVSTPlugin(audioMasterCallback host) {
  if (!Wexel::Audio::Plugin::CanCreatePluginInstance()) return nullptr;
  Wexel::Audio::Plugin::PluginDescription description;
  if (!Wexel::Audio::Plugin::FillPluginDescription(description)) return nullptr;
  return CreateVSTEffect(host, UniqueIdOf(Wexel::Audio::Plugin::GetPluginID()), description);
}

CVSTPlug* CreateVSTEffect(audioMasterCallback host, VstInt32 uniqueId,
                          Wexel::Audio::Plugin::PluginDescription& description) {
  if (!description.filter) return nullptr;
  if (!HostAnswers(host)) {
    delete description.filter;
    description.filter = nullptr;
    return nullptr;
  }
  try {
    auto* effect = new CVSTPlug(host, description);
    effect->setUniqueID(uniqueId);
    // The product supplies no editor object yet: the effect declares none.
    return effect;
  } catch (const std::exception& error) {
    Wexel::System::OutputDebugLine(error.what());
  } catch (...) {
  }
  // The core owns the filter once it is made; before that it is still ours.
  delete description.filter;
  description.filter = nullptr;
  return nullptr;
}

}  // namespace WexelExt::VSTPlugin

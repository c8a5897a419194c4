/*
 * Accepts a candidate path only if its module declares the wanted class, and keeps one relocation
 * cache for the whole process.
 */
#include "plugin-host/vst3/VST3PluginFileChecker.h"

#include "plugin-host/vst3/VST3PluginAdapter.h"

namespace Wexel::Audio::VST3Host {

PluginHost::CRelocationCache& VST3RelocationCache() {
  static PluginHost::CRelocationCache cache;
  return cache;
}

bool CVST3PluginFileChecker::HoldsPlugin(const std::string& path) const {
  return CVST3PluginAdapter::ModuleHasClass(path.c_str(), m_classId);
}

}  // namespace Wexel::Audio::VST3Host

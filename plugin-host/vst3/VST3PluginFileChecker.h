// Finding a moved VST3 bundle again: a candidate must hold the saved class, and where it was
// found is remembered for the process.
#pragma once

#include <string>

#include "plugin-host/PluginFileChecker.h"
#include "plugin-host/RelocationCache.h"
#include "pluginterfaces/base/funknown.h"

namespace Wexel::Audio::VST3Host {

// The VST3 host's own cache of where moved bundles were found.
PluginHost::CRelocationCache& VST3RelocationCache();

class CVST3PluginFileChecker : public PluginHost::CPluginFileChecker {
 public:
  CVST3PluginFileChecker(const std::string& missingPath, const Steinberg::FUID& classId)
      : CPluginFileChecker(missingPath), m_classId(classId) {}

 protected:
  bool HoldsPlugin(const std::string& path) const override;

 private:
  Steinberg::FUID m_classId;
};

}  // namespace Wexel::Audio::VST3Host

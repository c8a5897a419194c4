// The filter of the search for a moved plug-in module: a candidate whose name shares a long
// enough prefix with the missing module's, has its extension and holds the saved plug-in.
#pragma once

#include <cstddef>
#include <string>

#include "appengine/model/RootPathsList.h"
#include "plugin-host/RelocationCache.h"

namespace Wexel::Audio::PluginHost {

// The part after the last '/'.
std::string PluginFileName(const std::string& path);
// From the last dot of the file name, the dot included; empty without one.
std::string PluginFileExtension(const std::string& name);

class CPluginFileChecker : public AppEngine::IFileNameMatcher {
 public:
  explicit CPluginFileChecker(const std::string& missingPath);
  bool IsMatch(const char* folder, const char* fileName) override;
  // The common prefix must be longer than this: half the name without extension, at least 2.
  std::size_t GetThreshold() const noexcept { return m_threshold; }

 protected:
  // Whether the module at path holds the saved plug-in.
  virtual bool HoldsPlugin(const std::string& path) const = 0;

 private:
  std::string m_name;
  std::string m_extension;
  std::size_t m_threshold;
};

// Where a missing module is now: the cache's answer while that still exists, else the first file
// of its name in the folders, else the first one the checker accepts (a find is remembered in
// the cache); the path itself when none is found. With bundleExtension, modules are folders
// of that extension.
std::string FindMovedModule(const std::string& path, const AppEngine::CRootPathsList& folders,
                            CRelocationCache& cache, CPluginFileChecker& checker,
                            const char* bundleExtension = nullptr);

}  // namespace Wexel::Audio::PluginHost

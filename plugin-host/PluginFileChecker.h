// The filter of the search for a moved plug-in module: a candidate whose name shares a long
// enough prefix with the missing module's, has its extension and holds the saved plug-in.
#pragma once

#include <cstddef>
#include <string>

#include "appengine/model/RootPathsList.h"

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

}  // namespace Wexel::Audio::PluginHost

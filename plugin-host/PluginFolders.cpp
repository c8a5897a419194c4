#include "plugin-host/PluginFolders.h"

#include <climits>
#include <cstdlib>

namespace Wexel::Audio::PluginHost {

namespace {

std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

}  // namespace

bool IsInsideFolders(const AppEngine::CRootPathsList& folders, const std::string& path) {
  const std::string module = RealPath(path);
  if (module.empty()) return false;
  for (int i = 0; i < folders.GetCount(); ++i) {
    const std::string folder = RealPath(folders.GetAt(i));
    if (folder.empty()) continue;
    const std::string prefix = folder == "/" ? folder : folder + "/";
    if (module.compare(0, prefix.size(), prefix) == 0) return true;
  }
  return false;
}

}  // namespace Wexel::Audio::PluginHost

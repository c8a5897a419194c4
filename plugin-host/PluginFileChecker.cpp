#include "plugin-host/PluginFileChecker.h"

#include "platform/FileSystem.h"

namespace Wexel::Audio::PluginHost {

std::string PluginFileName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string PluginFileExtension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
}

CPluginFileChecker::CPluginFileChecker(const std::string& missingPath)
    : m_name(PluginFileName(missingPath)), m_extension(PluginFileExtension(m_name)) {
  m_threshold = (m_name.size() - m_extension.size()) / 2;
  if (m_threshold < 3) m_threshold = 2;
}

bool CPluginFileChecker::IsMatch(const char* folder, const char* fileName) {
  const std::string candidate = fileName ? fileName : "";
  std::size_t common = 0;
  while (common < candidate.size() && common < m_name.size() && candidate[common] == m_name[common]) ++common;
  if (common <= m_threshold || PluginFileExtension(candidate) != m_extension) return false;
  return HoldsPlugin(std::string(folder) + "/" + candidate);
}

std::string FindMovedModule(const std::string& path, const AppEngine::CRootPathsList& folders,
                            CRelocationCache& cache, CPluginFileChecker& checker,
                            const char* bundleExtension) {
  std::string found;
  const bool exists = cache.Find(path, found) && (bundleExtension ? Platform::PathExists(found.c_str())
                                                                  : Platform::IsRegularFile(found.c_str()));
  if (exists) return found;
  found = path;
  if (folders.FindFileInRoots(found, 0, nullptr, bundleExtension) < 0) {
    found = path;
    if (folders.FindFileInRoots(found, 0, &checker, bundleExtension) < 0) return path;
  }
  if (found != path) cache.Insert(path, found);
  return found;
}

}  // namespace Wexel::Audio::PluginHost

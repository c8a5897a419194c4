/*
 * Settles whether a plugin has a factory default preset when the mode leaves that open. One
 * overload gathers the preset files below the folder and passes them to the other, which a caller
 * with a ready list can use directly. That one looks for a file named as the default and judges it
 * by its path relative to the folder.
 */
#include "audio/dsp/PluginDescription.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/DirectoryWalker.h"
#include "core/Path.h"

namespace Wexel::Audio::Plugin {
namespace {

constexpr char kPresetExtension[] = ".preset";
// Deep enough for any preset tree; stops a folder link that points back up.
constexpr int kMaxDepth = 32;

bool IsPresetFile(const char* name) {
  const std::size_t length = std::strlen(name);
  const std::size_t extension = sizeof kPresetExtension - 1;
  // The strict comparison demands a name before the extension: "a.preset" passes, ".preset" alone
  // does not. Case matters.
  return length > extension && std::strcmp(name + length - extension, kPresetExtension) == 0;
}

void CollectPresetFiles(const std::string& folder, int depth, std::vector<std::string>& files) {
  // The starting folder has depth 0, so folders down to depth 32 are still read.
  if (depth > kMaxDepth) return;
  System::CSortedDirectoryWalker walker(folder.c_str(), System::CSortedDirectoryWalker::kBaseNameOrder);
  for (walker.First(); !walker.IsDone(); walker.Next()) {
    const char* name = walker.Current();
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    const std::string path = folder + "/" + name;
    if (walker.IsFolder()) {
      CollectPresetFiles(path, depth + 1, files);
    } else if (IsPresetFile(name)) {
      files.push_back(path);
    }
  }
}

bool IsNamedDefault(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  return name == std::string("Default") + kPresetExtension;
}

}  // namespace

std::int32_t ResolveDefaultPresetMode(std::int32_t mode, const char* factoryPresetsFolder) {
  // Returning here spares the directory walk when the mode is already decided.
  if (mode != kDecideDefaultPreset) return mode;
  if (!factoryPresetsFolder || !*factoryPresetsFolder) return kNoFactoryDefaultPreset;
  std::vector<std::string> files;
  CollectPresetFiles(factoryPresetsFolder, 0, files);
  return ResolveDefaultPresetMode(mode, factoryPresetsFolder, files);
}

std::int32_t ResolveDefaultPresetMode(std::int32_t mode, const char* factoryPresetsFolder,
                                      const std::vector<std::string>& presetFiles) {
  if (mode != kDecideDefaultPreset) return mode;
  if (!factoryPresetsFolder || !*factoryPresetsFolder) return kNoFactoryDefaultPreset;
  // Searching from the end makes the last matching file in the list decide alone; earlier ones are
  // not tried, even if it yields kNoFactoryDefaultPreset.
  for (auto it = presetFiles.rbegin(); it != presetFiles.rend(); ++it) {
    if (!IsNamedDefault(*it)) continue;
    Core::Path::CPathString relative(it->c_str());
    const bool inside = Core::Path::MakeRelative(relative, factoryPresetsFolder);
    // A relative path such as "Factory/Default.preset" qualifies, while "Default.preset" directly
    // in the folder does not.
    return inside && std::strncmp(relative.CStr(), "Factory", 7) == 0 ? kFactoryDefaultPreset
                                                                      : kNoFactoryDefaultPreset;
  }
  return kNoFactoryDefaultPreset;
}

}  // namespace Wexel::Audio::Plugin

#include "plugin-host/vst3/VST3PluginFolders.h"

#include <cstdlib>
#include <string>

namespace Wexel::Audio::VST3Host {

const char* DefaultVST3Folders() {
  // Read once: the list stays what it was when the first plug-in slot asked.
  static const std::string folders = [] {
    const char* home = std::getenv("HOME");
    std::string list;
    if (home && *home) list = std::string(home) + "/.vst3;";
    return list + "/usr/local/lib/vst3;/usr/lib/vst3";
  }();
  return folders.c_str();
}

}  // namespace Wexel::Audio::VST3Host

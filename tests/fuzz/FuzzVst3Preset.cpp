// ".vstpreset" files through the plug-in host's preset reader, into our VST3 bundle loaded as
// a hosted plug-in: the input is the file. A file that is taken must be saved back and taken
// again.
#include <stdlib.h>

#include <memory>
#include <string>

#include "plugin-host/vst3/VST3PluginAdapter.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

Wexel::Audio::VST3Host::CVST3PluginAdapter& Plugin() {
  static std::unique_ptr<Wexel::Audio::VST3Host::CVST3PluginAdapter> plugin = [] {
    // The core's settings and caches stay out of the user's folders.
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "TMPDIR"})
      setenv(name, WexelFuzz::Folder().c_str(), 1);
    const Steinberg::FUID product(0xC2A16E1D, 0x984C404B, 0xA03AC12B, 0xBB1C4C87);
    auto made = Wexel::Audio::VST3Host::CVST3PluginAdapter::Create(WEXEL_FUZZ_BUNDLE, product);
    if (!made) std::abort();
    return made;
  }();
  return *plugin;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Wexel::Audio::VST3Host::CVST3PresetFile& file = Plugin().GetPresetFile();
  const std::string path = WexelFuzz::WriteFile("input.vstpreset", data, size);
  if (file.LoadFile(path.c_str())) {
    const std::string saved = WexelFuzz::Folder() + "/saved.vstpreset";
    if (!file.SaveFile(saved.c_str()) || !file.LoadFile(saved.c_str())) std::abort();
  }
  return 0;
}

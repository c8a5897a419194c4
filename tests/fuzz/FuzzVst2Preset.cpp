// Program and bank files (".fxp", ".fxb") through our VST2 module, loaded as a host loads
// it: the input is the file's bytes, applied by the host's file reader, whose chunks reach
// the module's own state reader. A file that is taken must be written back and taken again.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "plugin-host/vst2/VSTPluginAdapter.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

Wexel::Audio::VSTHost::CVSTPluginAdapter& Plugin() {
  static std::unique_ptr<Wexel::Audio::VSTHost::CVSTPluginAdapter> plugin = [] {
    // The core's settings and caches stay out of the user's folders.
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "TMPDIR"})
      setenv(name, WexelFuzz::Folder().c_str(), 1);
    std::string error;
    auto made = Wexel::Audio::VSTHost::CVSTPluginAdapter::Create(WEXEL_FUZZ_VST2_MODULE, 0, &error);
    if (!made) std::abort();
    return made;
  }();
  return *plugin;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Wexel::Audio::VSTHost::CVSTPresetFile& file = Plugin().GetPresetFile();
  if (file.ReadData(data, size)) {
    const bool bank =
        size >= 12 && (std::memcmp(data + 8, "FxBk", 4) == 0 || std::memcmp(data + 8, "FBCh", 4) == 0);
    const std::vector<std::uint8_t> written = file.WriteData(bank);
    if (!file.ReadData(written.data(), written.size())) std::abort();
  }
  return 0;
}

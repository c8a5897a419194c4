// The VST3 state through the bundle, loaded as a host loads it: the input is the stream a
// host hands to setState. A state that is taken must be written back and taken again.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "testing/vst3/VST3TestHost.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

VST3TestHost::CPlugin& Plugin() {
  static std::unique_ptr<VST3TestHost::CPlugin> plugin = [] {
    // The core's settings and caches stay out of the user's folders.
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "TMPDIR"})
      setenv(name, WexelFuzz::Folder().c_str(), 1);
    std::string error;
    static std::unique_ptr<VST3TestHost::CModule> module =
        VST3TestHost::CModule::Load(WEXEL_FUZZ_BUNDLE, error, false);
    if (!module) std::abort();
    auto made = VST3TestHost::CPlugin::Create(module->GetFactory(), error);
    if (!made) std::abort();
    return made;
  }();
  return *plugin;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  VST3TestHost::CPlugin& plugin = Plugin();
  const std::vector<char> state(data, data + size);
  if (plugin.SetState(state) == Steinberg::kResultOk) {
    std::vector<char> written;
    if (plugin.GetState(written) != Steinberg::kResultOk) std::abort();
    if (plugin.SetState(written) != Steinberg::kResultOk) std::abort();
  }
  return 0;
}

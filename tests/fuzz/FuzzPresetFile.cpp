// The product's own preset files (".preset"): the input is the file, loaded into a prepared
// plug-in core as the presets list loads one. A file that is taken must be saved back and
// taken again.
#include <stdlib.h>

#include <memory>
#include <string>

#include "plugin/AudioPluginInternals.h"
#include "plugin/ProductHooks.h"
#include "product/filter/ProductHooks.h"
#include "testing/CoreTestAdapter.h"
#include "testing/ThreadFakes.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using namespace Wexel::Audio::Plugin;

// One core for the process, made as a format adapter makes it and set up for blocks.
class CCore {
 public:
  CCore() {
    // The core's settings, user folders and caches stay out of the user's folders.
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "TMPDIR"})
      setenv(name, WexelFuzz::Folder().c_str(), 1);
    m_settings = std::make_unique<CStaticSettings>(
        new CAudioPluginDllFilePaths(SOLVARAVOCODER::GetPluginPackageInfo()));
    CAudioPluginDescription description;
    if (!FillPluginDescription(description)) std::abort();
    m_core = std::make_unique<CAudioPluginInternalsBase>(description, m_settings.get(), "VST3", &m_timers);
    m_adapter = std::make_unique<PluginTest::CTestAdapter>(*m_core);
    m_adapter->Setup(48000, 256);
  }
  ~CCore() {
    // The adapter is the core's host until the core shuts down.
    m_core->Shutdown();
    m_adapter.reset();
    m_core.reset();
  }
  CAudioPluginInternalsBase& Get() { return *m_core; }

 private:
  WexelTest::FakeTimerProvider m_timers;
  std::unique_ptr<CStaticSettings> m_settings;
  std::unique_ptr<CAudioPluginInternalsBase> m_core;
  std::unique_ptr<PluginTest::CTestAdapter> m_adapter;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static CCore core;
  const std::string path = WexelFuzz::WriteFile("input.preset", data, size);
  if (core.Get().LoadPresetFile(path.c_str(), nullptr)) {
    const std::string saved = WexelFuzz::Folder() + "/saved.preset";
    if (!core.Get().SavePreset(saved.c_str(), nullptr) || !core.Get().LoadPresetFile(saved.c_str(), nullptr))
      std::abort();
  }
  return 0;
}

#include "adapters/vst3/VST3Module.h"

#include <mutex>

#include "adapters/vst3/VST3Plug.h"
#include "core/ProcessWide.h"

namespace WexelExt::VST3Plugin {

namespace {
std::mutex g_moduleLock;
int g_entries = 0;
}  // namespace

bool EnterModule(void*) {
  std::lock_guard lock(g_moduleLock);
  ++g_entries;
  return true;
}

bool ExitModule() {
  std::lock_guard lock(g_moduleLock);
  if (g_entries == 0) return false;
  if (--g_entries == 0) {
    // What the module keeps for the process goes too, unless a host still holds an instance.
    if (CVST3Plug::StopModuleThreads()) Wexel::System::ReleaseProcessWideObjects();
  }
  return true;
}

bool IsModuleEntered() {
  std::lock_guard lock(g_moduleLock);
  return g_entries > 0;
}

}  // namespace WexelExt::VST3Plugin

#include "core/ProcessWide.h"

#include <mutex>
#include <vector>

namespace Wexel::System {

namespace {
// Constant-initialised, so usable at any time of the library's life.
std::mutex g_makeLock;
std::mutex g_listLock;
std::vector<void (*)()> g_releases;
}  // namespace

namespace Detail {
void LockProcessWide() { g_makeLock.lock(); }
void UnlockProcessWide() { g_makeLock.unlock(); }
}  // namespace Detail

void AtProcessWideRelease(void (*release)()) {
  std::lock_guard lock(g_listLock);
  g_releases.push_back(release);
}

void ReleaseProcessWideObjects() {
  std::vector<void (*)()> releases;
  {
    std::lock_guard lock(g_listLock);
    releases.swap(g_releases);
  }
  for (auto it = releases.rbegin(); it != releases.rend(); ++it) (*it)();
}

}  // namespace Wexel::System

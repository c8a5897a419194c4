#include "plugin-host/ModuleLoading.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

namespace Wexel::Audio::PluginHost {

namespace {

std::mutex& CountsLock() {
  static std::mutex lock;
  return lock;
}

std::map<ModuleHandle, std::int32_t>& Counts() {
  static std::map<ModuleHandle, std::int32_t> counts;
  return counts;
}

}  // namespace

ModuleHandle LoadModule(const char* path, bool* firstLoad) {
  if (!path || !*path) return nullptr;
  std::lock_guard<std::mutex> guard(CountsLock());
  ModuleHandle module = nullptr;
  if (firstLoad) {
    // RTLD_NOLOAD finds a loaded module and adds a reference without loading anything.
    module = dlopen(path, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    *firstLoad = module == nullptr;
  }
  if (!module) module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (module) ++Counts()[module];
  return module;
}

void ReleaseModule(ModuleHandle module) {
  if (!module) return;
  std::lock_guard<std::mutex> guard(CountsLock());
  auto found = Counts().find(module);
  if (found == Counts().end()) return;
  if (--found->second == 0) Counts().erase(found);
  dlclose(module);
}

std::int32_t GetModuleLoadCount(ModuleHandle module) {
  std::lock_guard<std::mutex> guard(CountsLock());
  auto found = Counts().find(module);
  return found == Counts().end() ? 0 : found->second;
}

void* FindModuleSymbol(ModuleHandle module, const char* name) {
  return module ? dlsym(module, name) : nullptr;
}

}  // namespace Wexel::Audio::PluginHost

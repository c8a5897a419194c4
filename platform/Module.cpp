#include "platform/Module.h"

#include <dlfcn.h>

namespace Wexel::Platform {

namespace {
thread_local std::string t_lastError;

void* Remember(void* result) {
  if (result == nullptr) {
    const char* error = ::dlerror();
    t_lastError = error != nullptr ? error : "";
  }
  return result;
}
}  // namespace

void* LoadModule(const char* path) {
  if (path == nullptr || *path == 0) return nullptr;
  return Remember(::dlopen(path, RTLD_NOW | RTLD_LOCAL));
}

void* FindLoadedModule(const char* path) {
  if (path == nullptr || *path == 0) return nullptr;
  return Remember(::dlopen(path, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD));
}

void* GetModuleSymbol(void* module, const char* name) {
  if (module == nullptr || name == nullptr) return nullptr;
  ::dlerror();
  return Remember(::dlsym(module, name));
}

bool UnloadModule(void* module) {
  if (module == nullptr) return false;
  if (::dlclose(module) == 0) return true;
  Remember(nullptr);
  return false;
}

std::string GetModuleError() { return t_lastError; }

}  // namespace Wexel::Platform

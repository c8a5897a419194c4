#include "platform/Module.h"

#include <dlfcn.h>

#include <memory>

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

void* LoadModuleOnProgramPath(const char* file) {
  if (file == nullptr || *file == 0) return nullptr;
  // dlopen searches the run path of its caller, which is the sanitizer's runtime when one
  // intercepts it: the program's own search path is asked for and walked here.
  void* program = ::dlopen(nullptr, RTLD_NOW);
  Dl_serinfo size{};
  if (program != nullptr && ::dlinfo(program, RTLD_DI_SERINFOSIZE, &size) == 0 && size.dls_size > 0) {
    std::unique_ptr<char[]> buffer(new char[size.dls_size]);
    auto* paths = reinterpret_cast<Dl_serinfo*>(buffer.get());
    *paths = size;
    if (::dlinfo(program, RTLD_DI_SERINFO, paths) == 0) {
      for (unsigned i = 0; i < paths->dls_cnt; ++i) {
        const std::string path = std::string(paths->dls_serpath[i].dls_name) + "/" + file;
        if (void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return module;
      }
    }
  }
  return Remember(::dlopen(file, RTLD_NOW | RTLD_LOCAL));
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

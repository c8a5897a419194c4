#include "plugin-host/vst3/VST3Module.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>

#include "plugin-host/ModuleLoading.h"

namespace Wexel::Audio::VST3Host {

namespace {

using EntryFunction = bool (*)(void*);
using ExitFunction = bool (*)();
using FactoryFunction = Steinberg::IPluginFactory* (*)();

// Keeps a load and its entry (and an exit and its unload) together, so that the count read
// between them is the count the entry or exit belongs to.
std::mutex& EntryLock() {
  static std::mutex lock;
  return lock;
}

// ModuleExit when ours is the library's last load, then gives our reference back.
void Unload(void* handle) {
  auto exit = reinterpret_cast<ExitFunction>(PluginHost::FindModuleSymbol(handle, "ModuleExit"));
  if (exit && PluginHost::GetModuleLoadCount(handle) == 1) exit();
  PluginHost::ReleaseModule(handle);
}

}  // namespace

std::string ModuleLibraryPath(const std::string& path) {
  namespace fs = std::filesystem;
  fs::path bundle(path);
  if (!bundle.has_filename()) bundle = bundle.parent_path();
  std::error_code error;
  if (bundle.extension() != ".vst3" || !fs::is_directory(bundle, error)) return path;
  return (bundle / "Contents" / "x86_64-linux" / (bundle.stem().string() + ".so")).string();
}

std::unique_ptr<CVST3Module> CVST3Module::Load(const std::string& path, std::string& error, bool unload) {
  std::unique_ptr<CVST3Module> module(new CVST3Module);
  module->m_path = ModuleLibraryPath(path);
  std::lock_guard<std::mutex> guard(EntryLock());
  void* handle = PluginHost::LoadModule(module->m_path.c_str());
  if (!handle) {
    const char* reason = dlerror();
    error = reason ? reason : "the module cannot be loaded";
    return nullptr;
  }
  auto entry = reinterpret_cast<EntryFunction>(PluginHost::FindModuleSymbol(handle, "ModuleEntry"));
  if (entry && PluginHost::GetModuleLoadCount(handle) == 1 && !entry(handle)) {
    // A refused entry is not followed by an exit.
    error = "the module's ModuleEntry failed";
    PluginHost::ReleaseModule(handle);
    return nullptr;
  }
  if (!PluginHost::FindModuleSymbol(handle, "GetPluginFactory")) {
    error = "the module has no GetPluginFactory";
    Unload(handle);
    return nullptr;
  }
  if (!unload) {
    // Marks the library never to be unmapped; the extra reference goes at once.
    if (void* kept = dlopen(module->m_path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(kept);
  }
  module->m_handle = handle;
  return module;
}

CVST3Module::~CVST3Module() {
  if (!m_handle) return;
  std::lock_guard<std::mutex> guard(EntryLock());
  Unload(m_handle);
}

Steinberg::IPluginFactory* CVST3Module::GetFactory() {
  auto get = reinterpret_cast<FactoryFunction>(PluginHost::FindModuleSymbol(m_handle, "GetPluginFactory"));
  return get ? get() : nullptr;
}

}  // namespace Wexel::Audio::VST3Host

// Plug-in modules loaded by path, shared by the VST2 and VST3 hosts. Each module is opened with
// RTLD_NOW | RTLD_LOCAL so that two plug-ins share no symbols; a module already loaded at a path
// is found again (with one more reference) instead of being loaded twice. The load count is our
// own per module: how many of our loads hold it, which is what the hosts need to know before
// running a module's exit function.
#pragma once

#include <cstdint>

namespace Wexel::Audio::PluginHost {

using ModuleHandle = void*;

// Null when the file cannot be loaded. With firstLoad given, a module already loaded at that
// path is found first, and firstLoad tells whether the file had to be loaded now.
ModuleHandle LoadModule(const char* path, bool* firstLoad = nullptr);
// Gives back one reference; the module unloads with its last one.
void ReleaseModule(ModuleHandle module);
// How many of our loads hold the module; 0 for a module we do not hold.
std::int32_t GetModuleLoadCount(ModuleHandle module);
void* FindModuleSymbol(ModuleHandle module, const char* name);

}  // namespace Wexel::Audio::PluginHost

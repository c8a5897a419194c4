// A VST3 module, entered and left as a Linux host does: ModuleEntry runs at the first of our
// loads of a library and ModuleExit when the last one goes (by the loader's own count), so
// several plug-ins of one module share one entry and one exit.
#pragma once

#include <memory>
#include <string>

#include "pluginterfaces/base/ipluginbase.h"

namespace Wexel::Audio::VST3Host {

// The library of a bundle: Contents/x86_64-linux/<name>.so inside a folder "<name>.vst3"; any
// other path is the library itself.
std::string ModuleLibraryPath(const std::string& path);

class CVST3Module {
 public:
  // path: a bundle folder or a library. Null, with the reason in error, when it cannot be
  // loaded, has no GetPluginFactory, or its ModuleEntry refuses; it is unloaded then. Without
  // unload the library stays mapped after ModuleExit (what it keeps for the process stays
  // reachable).
  static std::unique_ptr<CVST3Module> Load(const std::string& path, std::string& error, bool unload = true);
  CVST3Module(const CVST3Module&) = delete;
  CVST3Module& operator=(const CVST3Module&) = delete;
  // ModuleExit when this is the last load of the library, then our reference goes.
  ~CVST3Module();

  // A new reference to the factory (the caller releases it), or null.
  Steinberg::IPluginFactory* GetFactory();
  const std::string& GetLibraryPath() const noexcept { return m_path; }
  void* GetHandle() const noexcept { return m_handle; }

 private:
  CVST3Module() = default;
  void* m_handle = nullptr;
  std::string m_path;
};

}  // namespace Wexel::Audio::VST3Host

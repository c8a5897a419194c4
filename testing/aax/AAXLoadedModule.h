// An AAX module loaded with dlopen and started as a host starts it (ACFStartup, the class
// factory, its effects described), then shut down and unloaded (ACFShutdown, dlclose).
#pragma once

#include <string>

#include "testing/aax/AAXDescriptionCollector.h"

namespace Wexel::Testing {

class CAAXLoadedModule {
 public:
  CAAXLoadedModule() = default;
  CAAXLoadedModule(const CAAXLoadedModule&) = delete;
  CAAXLoadedModule& operator=(const CAAXLoadedModule&) = delete;
  ~CAAXLoadedModule() { Unload(); }

  // "" once loaded and described with at least one effect; else what failed.
  std::string Load(const char* path);
  // Shuts the module down and unloads it; its instances must be gone.
  void Unload();

  CAAXDescriptionCollector& Description() { return m_description; }

 private:
  void* m_module = nullptr;
  bool m_started = false;
  CAAXAssertRecorder m_services;
  CAAXDescriptionCollector m_description;
};

}  // namespace Wexel::Testing

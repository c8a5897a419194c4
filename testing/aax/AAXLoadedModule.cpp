/*
 * Drives an AAX module through its exported entry points, in the order dlopen, ACFStartup, class
 * factory, DescribeEffects, and later ACFShutdown before dlclose. A Load that fails after dlopen
 * leaves the module open until Unload, the next Load or the destructor closes it.
 */
#include "testing/aax/AAXLoadedModule.h"

#include <dlfcn.h>

#include "platform/aax/module/AAXModule.h"

namespace Wexel::Testing {

std::string CAAXLoadedModule::Load(const char* path) {
  Unload();
  m_module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!m_module) return dlerror();
  auto startup = reinterpret_cast<AAX_Result (*)(AAX_IHostServices*)>(dlsym(m_module, "ACFStartup"));
  auto getFactory = reinterpret_cast<AAX_Result (*)(AAX_IHostServices*, const void*, const void*, void**)>(
      dlsym(m_module, "ACFGetClassFactory"));
  if (!startup || !getFactory) return "no ACFStartup or ACFGetClassFactory";
  if (startup(&m_services) != AAX_SUCCESS) return "ACFStartup failed";
  // Set before the factory is asked for, so that a failure from here on still gets its
  // ACFShutdown.
  m_started = true;
  void* factory = nullptr;
  if (getFactory(&m_services, nullptr, nullptr, &factory) != AAX_SUCCESS || !factory)
    return "no class factory";
  if (static_cast<AAX_IModuleFactory*>(factory)->DescribeEffects(&m_description) != AAX_SUCCESS)
    return "DescribeEffects failed";
  return m_description.descriptors.empty() ? "no effect described" : "";
}

void CAAXLoadedModule::Unload() {
  if (!m_module) return;
  auto shutdown = reinterpret_cast<AAX_Result (*)(AAX_IHostServices*)>(dlsym(m_module, "ACFShutdown"));
  // Skipped when startup never succeeded; it must come before dlclose, which may unmap this
  // function.
  if (m_started && shutdown) shutdown(&m_services);
  m_started = false;
  dlclose(m_module);
  m_module = nullptr;
}

}  // namespace Wexel::Testing

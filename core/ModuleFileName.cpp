#include "core/ModuleFileName.h"

#include "platform/FileSystem.h"

namespace Wexel::System {

CModuleFileName::CModuleFileName() : m_fileName(Platform::GetProgramPath().c_str()) {}

CModuleFileName::CModuleFileName(const void* address) {
  if (address == nullptr) address = Platform::GetOwnModuleAddress();
  m_handle = Platform::GetModuleBase(address);
  m_fileName = Platform::GetModulePath(address).c_str();
}

const char* CModuleFileName::GetFileNamePart() const noexcept {
  const char* name = m_fileName.CStr();
  const char* part = name;
  for (const char* p = name; *p; ++p)
    if (*p == '/' || *p == '\\') part = p + 1;
  return part;
}

}  // namespace Wexel::System

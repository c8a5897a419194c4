// The file of a loaded module (shared object) or of the running program.
#pragma once

#include "core/CharString.h"

namespace Wexel::System {

class CModuleFileName {
 public:
  // The program's own file.
  CModuleFileName();
  // The module that holds the address; null stands for the module that holds this
  // framework code (the plug-in file).
  explicit CModuleFileName(const void* address);

  // The resolved full path; "" when there is none.
  const char* GetFileName() const noexcept { return m_fileName.CStr(); }
  // The text after the last separator; "" when there is no name or it ends with one.
  const char* GetFileNamePart() const noexcept;
  // The module's base address; null for the program.
  const void* GetModuleHandle() const noexcept { return m_handle; }

 private:
  const void* m_handle = nullptr;
  Core::CCharString m_fileName;
};

}  // namespace Wexel::System

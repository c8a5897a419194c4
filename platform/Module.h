// Loading shared objects (hosted plug-ins) and looking up their symbols.
#pragma once

#include <string>

namespace Wexel::Platform {

// Loads the shared object at the path (symbols resolved now, kept local to it);
// null on failure (GetModuleError tells why). Each successful call takes one
// reference that UnloadModule gives back.
void* LoadModule(const char* path);
// The shared object at the path when it is loaded already, taking one more
// reference; null when it is not loaded.
void* FindLoadedModule(const char* path);
// Loads a shared object by file name from the program's own library search path (its run
// path, LD_LIBRARY_PATH, the system's folders), as the program would, also where a sanitizer's
// runtime stands between the program and dlopen; null on failure.
void* LoadModuleOnProgramPath(const char* file);
void* GetModuleSymbol(void* module, const char* name);
bool UnloadModule(void* module);
// The system's text for the last failure of these calls on this thread.
std::string GetModuleError();

}  // namespace Wexel::Platform

// The script types "file" and "filesystem" with the add-ons' declarations, every
// path confined to the sandbox of the engine that runs the script.
#pragma once

#include <angelscript.h>

#include <vector>

namespace Wexel::AngelScriptEngine {

class CConfinedFile;

// The files that one script world's scripts hold open. Closing the world closes them, so a skin
// gives its descriptors back with its scripts.
class CScriptOpenFiles {
 public:
  CScriptOpenFiles() = default;
  CScriptOpenFiles(const CScriptOpenFiles&) = delete;
  CScriptOpenFiles& operator=(const CScriptOpenFiles&) = delete;
  ~CScriptOpenFiles() { CloseAll(); }
  void CloseAll();
  std::size_t Count() const noexcept { return m_files.size(); }
  void Add(CConfinedFile* file) { m_files.push_back(file); }
  void Remove(CConfinedFile* file);

 private:
  std::vector<CConfinedFile*> m_files;
};

void RegisterScriptFileConfined(AngelScript::asIScriptEngine* engine);
void RegisterScriptFileSystemConfined(AngelScript::asIScriptEngine* engine);

}  // namespace Wexel::AngelScriptEngine

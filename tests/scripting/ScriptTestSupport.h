// A script world for tests: an engine over a temporary tree with a factory skin,
// a user skin, the user's folders and a folder outside every root.
#pragma once

#include <angelscript.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scripting/ASEngine.h"
#include "serialization/MessageLog.h"

namespace Wexel::ScriptTest {

class CLineLog : public Core::IMessageLog {
 public:
  void Log(std::int32_t type, const char* text, std::int32_t level) override {
    types.push_back(type);
    lines.emplace_back(text);
    levels.push_back(level);
  }
  std::string Joined() const {
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
  }
  void Clear() {
    lines.clear();
    types.clear();
    levels.clear();
  }
  std::vector<std::string> lines;
  std::vector<std::int32_t> types;
  std::vector<std::int32_t> levels;
};

class CTempTree {
 public:
  CTempTree() {
    char pattern[] = "/tmp/wexel-scripting-XXXXXX";
    root = ::mkdtemp(pattern);
    for (const char* folder : {"factory/skins/Factory", "user/skins/User", "user/presets", "outside"})
      std::filesystem::create_directories(root / folder);
  }
  ~CTempTree() {
    std::error_code error;
    std::filesystem::remove_all(root, error);
  }
  std::string Path(const std::string& relative) const { return (root / relative).string(); }
  void Write(const std::string& relative, const std::string& text) const {
    std::ofstream(root / relative, std::ios::binary) << text;
  }
  // The sandbox of a skin in factory/skins/Factory (factory) or user/skins/User.
  AngelScriptEngine::CScriptSandbox Sandbox(bool factorySkin) const {
    AngelScriptEngine::CScriptSandbox sandbox;
    sandbox.SetSkinFolder(Path(factorySkin ? "factory/skins/Factory" : "user/skins/User"));
    sandbox.SetFactoryDataFolder(Path("factory"));
    sandbox.AddUserFolder(Path("user/skins"));
    sandbox.AddUserFolder(Path("user/presets"));
    return sandbox;
  }

  std::filesystem::path root;
};

// Runs code as a snippet returning T.
template <class T>
bool Evaluate(AngelScriptEngine::CASEngine& engine, const std::string& code, const char* declaration,
              T& out) {
  const int typeId = engine.GetScriptEngine()->GetTypeIdByDecl(declaration);
  if (!engine.EnsureModule()) return false;
  return engine.ExecuteString(code.c_str(), &out, typeId) == AngelScript::asEXECUTION_FINISHED;
}

}  // namespace Wexel::ScriptTest

// The skin parser's script engine: one script world per document, confined to
// the sandbox that the skin host gives the factory.
#pragma once

#include <memory>
#include <vector>

#include "appengine/document/AppScriptEngine.h"
#include "scripting/ASEngine.h"

namespace Wexel::AngelScriptEngine {

class CSkinScriptEngine : public AppEngine::IAppScriptEngine {
 public:
  explicit CSkinScriptEngine(const CScriptSandbox& sandbox);
  ~CSkinScriptEngine() override;
  void Disconnect() override;
  bool AddScriptFile(const char* path, Core::IMessageLog* log) override;
  bool ReadScriptFile(const char* path, std::string& text, Core::IMessageLog* log) override;
  bool AddScriptSection(const char* name, const char* code, Core::IMessageLog* log, int firstLine) override;
  // The command compiles when the module builds (it may call the module's
  // functions); until then, and when the code does not compile, it runs nothing.
  Core::ICommand* CompileCommand(const char* code, const char* name, const char* path, int firstLine,
                                 Core::IMessageLog* log) override;
  bool Build(Core::IMessageLog* log) override;
  bool EvaluateToString(const char* code, char** out, Core::IMessageLog* log) override {
    return m_engine.EvaluateToString(code, out, log);
  }
  CASEngine& GetEngine() noexcept { return m_engine; }

  struct CPendingCommand;

 private:
  void ReleaseCommands();

  CASEngine m_engine;
  // Held by the commands; the engine only compiles and releases their scripts.
  std::vector<std::weak_ptr<CPendingCommand>> m_commands;
};

class CSkinScriptEngineFactory : public AppEngine::IAppScriptEngineFactory {
 public:
  explicit CSkinScriptEngineFactory(const CScriptSandbox& sandbox) : m_sandbox(sandbox) {}
  // Null when the script library cannot be set up.
  AppEngine::IAppScriptEngine* CreateScriptEngine() override;

 private:
  CScriptSandbox m_sandbox;
};

}  // namespace Wexel::AngelScriptEngine

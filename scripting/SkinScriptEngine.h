// The skin parser's script engine: one script world per document, confined to
// the sandbox that the skin host gives the factory.
#pragma once

#include "appengine/document/AppScriptEngine.h"
#include "scripting/ASEngine.h"

namespace Wexel::AngelScriptEngine {

class CSkinScriptEngine : public AppEngine::IAppScriptEngine {
 public:
  explicit CSkinScriptEngine(const CScriptSandbox& sandbox);
  void Disconnect() override { m_engine.Shutdown(); }
  bool AddScriptFile(const char* path, Core::IMessageLog* log) override;
  bool Build(Core::IMessageLog* log) override { return m_engine.Build(log); }
  bool EvaluateToString(const char* code, char** out, Core::IMessageLog* log) override {
    return m_engine.EvaluateToString(code, out, log);
  }
  CASEngine& GetEngine() noexcept { return m_engine; }

 private:
  CASEngine m_engine;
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

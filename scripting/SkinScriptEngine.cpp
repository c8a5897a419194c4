#include "scripting/SkinScriptEngine.h"

#include <memory>

namespace Wexel::AngelScriptEngine {

CSkinScriptEngine::CSkinScriptEngine(const CScriptSandbox& sandbox) { m_engine.SetSandbox(sandbox); }

bool CSkinScriptEngine::AddScriptFile(const char* path, Core::IMessageLog* log) {
  return m_engine.AddScriptFile(path, log);
}

AppEngine::IAppScriptEngine* CSkinScriptEngineFactory::CreateScriptEngine() {
  auto engine = std::make_unique<CSkinScriptEngine>(m_sandbox);
  if (!engine->GetEngine().Initialize(nullptr)) return nullptr;
  return engine.release();
}

}  // namespace Wexel::AngelScriptEngine

/*
 * Compiles a document's script module and hands out commands whose own code compiles only after
 * it. CompileCommand records the source in a record shared with the returned command; Build
 * compiles the module, then the records still alive; executing the command runs whatever script
 * its record holds by then. The commands own the records and the engine keeps weak references, so
 * a dropped command takes its script along, and a released engine leaves the remaining commands
 * empty.
 */
#include "scripting/SkinScriptEngine.h"

#include <memory>
#include <string>

namespace Wexel::AngelScriptEngine {

struct CSkinScriptEngine::CPendingCommand {
  std::string code;
  std::string section;
  int firstLine = 0;
  // Not owned, and passed on at each run, so it must stay valid as long as the command can run.
  Core::IMessageLog* log = nullptr;
  std::unique_ptr<IASScript> script;
};

namespace {

class CPendingScriptCommand : public virtual Core::ICommand {
 public:
  explicit CPendingScriptCommand(std::shared_ptr<CSkinScriptEngine::CPendingCommand> pending)
      : m_pending(std::move(pending)) {}
  void Execute() override {
    if (m_pending->script) m_pending->script->Execute(m_pending->log);
  }

 private:
  std::shared_ptr<CSkinScriptEngine::CPendingCommand> m_pending;
};

}  // namespace

CSkinScriptEngine::CSkinScriptEngine(const CScriptSandbox& sandbox) { m_engine.SetSandbox(sandbox); }

// The body runs before m_engine is destroyed, so the scripts go while their engine still exists.
CSkinScriptEngine::~CSkinScriptEngine() { ReleaseCommands(); }

void CSkinScriptEngine::ReleaseCommands() {
  // The scripts belong to this world: a command that outlives it runs nothing.
  for (const auto& weak : m_commands) {
    if (auto pending = weak.lock()) pending->script.reset();
  }
  m_commands.clear();
}

void CSkinScriptEngine::Disconnect() {
  ReleaseCommands();
  m_engine.Shutdown();
}

bool CSkinScriptEngine::AddScriptFile(const char* path, Core::IMessageLog* log) {
  return m_engine.AddScriptFile(path, log);
}

bool CSkinScriptEngine::ReadScriptFile(const char* path, std::string& text, Core::IMessageLog* log) {
  return m_engine.ReadScriptFile(path, text, log);
}

bool CSkinScriptEngine::AddScriptSection(const char* name, const char* code, Core::IMessageLog* log,
                                         int firstLine) {
  return m_engine.AddScriptSection(name, code ? code : "", log, firstLine);
}

Core::ICommand* CSkinScriptEngine::CompileCommand(const char* code, const char* name, const char* path,
                                                  int firstLine, Core::IMessageLog* log) {
  auto pending = std::make_shared<CPendingCommand>();
  pending->code = code ? code : "";
  // A null or empty path falls back to the name.
  pending->section = path && *path ? path : (name ? name : "");
  pending->firstLine = firstLine;
  pending->log = log;
  m_commands.push_back(pending);
  return new CPendingScriptCommand(std::move(pending));
}

bool CSkinScriptEngine::Build(Core::IMessageLog* log) {
  bool ok = m_engine.Build(log);
  std::vector<std::weak_ptr<CPendingCommand>> alive;
  for (const auto& weak : m_commands) {
    auto pending = weak.lock();
    // Commands already destroyed are skipped and drop out of the list.
    if (!pending) continue;
    pending->script.reset(
        m_engine.CompileScript(pending->code.c_str(), log, pending->section.c_str(), pending->firstLine));
    // One failure makes the result false, but the remaining commands still compile.
    ok = pending->script != nullptr && ok;
    alive.push_back(weak);
  }
  m_commands = std::move(alive);
  return ok;
}

AppEngine::IAppScriptEngine* CSkinScriptEngineFactory::CreateScriptEngine() {
  auto engine = std::make_unique<CSkinScriptEngine>(m_sandbox);
  // On failure the unique_ptr destroys the engine; on success the caller takes ownership.
  if (!engine->GetEngine().Initialize(nullptr)) return nullptr;
  return engine.release();
}

}  // namespace Wexel::AngelScriptEngine

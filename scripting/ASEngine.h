// One script world: the script engine configured for skins, its context, the
// module that files and sections are built into, and snippets compiled as
// temporary functions in the module's scope. Compiler messages and script
// exceptions become lines of the message log in force.
#pragma once

#include <angelscript.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/Command.h"
#include "core/Ownership.h"
#include "scripting/ASCollectorCharge.h"
#include "scripting/ASFile.h"
#include "scripting/ASRandomGenerator.h"
#include "scripting/ScriptSandbox.h"
#include "serialization/MessageLog.h"

namespace AngelScript {
class CScriptAny;
class CScriptBuilder;
}  // namespace AngelScript

namespace Wexel::AngelScriptEngine {

using AngelScript::CScriptBuilder;

using AngelScript::asIScriptContext;
using AngelScript::asIScriptEngine;
using AngelScript::asIScriptFunction;
using AngelScript::asIScriptModule;

// A compiled snippet bound to its engine; it must be deleted before the engine is
// shut down or initialised again.
class CASBytecode;

class IASScript {
 public:
  virtual bool Execute(Core::IMessageLog* log) = 0;
  // True when the run finished and the snippet returns typeId; only then is the
  // return value copied into result.
  virtual bool ExecuteWithResult(void* result, int typeId, Core::IMessageLog* log) = 0;
  virtual ~IASScript() = default;
};

class CASEngine {
 public:
  CASEngine();
  CASEngine(const CASEngine&) = delete;
  CASEngine& operator=(const CASEngine&) = delete;
  virtual ~CASEngine();
  virtual void CollectGarbageStep();
  virtual void CollectGarbage();

  // Shuts down what exists and builds a new script world.
  bool Initialize(Core::IMessageLog* log);
  void Shutdown();
  // The log in force outside scoped calls.
  void SetMessageLog(Core::IMessageLog* log) noexcept { m_log = log; }
  Core::IMessageLog* GetMessageLog() const noexcept { return m_log; }
  asIScriptEngine* GetScriptEngine() const noexcept { return m_engine; }
  asIScriptContext* GetContext() const noexcept { return m_context; }
  bool HasModule() const noexcept { return m_module != nullptr; }

  // Registers "OpenGL", "Wz::Graphics" or "Wz::GUI" once per world.
  bool RequireNamespace(const char* name);
  bool AddScriptFile(const char* path, Core::IMessageLog* log);
  // A script file the sandbox lets the skin read, when it is a bounded regular file.
  bool ReadScriptFile(const char* path, std::string& text, Core::IMessageLog* log);
  bool AddScriptSection(const char* sectionName, const char* code, Core::IMessageLog* log, int lineOffset);
  bool Build(Core::IMessageLog* log);
  // Snippets: the caller owns the result; null when the compile fails.
  IASScript* CompileScript(const char* code, Core::IMessageLog* log, const char* sectionName, int lineOffset);
  IASScript* CompileTypedScript(const char* code, int returnTypeId, Core::IMessageLog* log);
  // The code must return a string; result receives a new[] copy (null on failure).
  bool EvaluateToString(const char* code, char** result, Core::IMessageLog* log);

  // What the scripts of this world may touch (by default nothing).
  void SetSandbox(const CScriptSandbox& sandbox) { m_sandbox = sandbox; }
  const CScriptSandbox& GetSandbox() const noexcept { return m_sandbox; }
  CScriptOpenFiles& GetOpenFiles() noexcept { return m_openFiles; }
  // The editor's window, whose mouse cursor scripts set (0: none).
  void SetCursorWindow(std::uintptr_t window) noexcept { m_cursorWindow = window; }
  std::uintptr_t GetCursorWindow() const noexcept { return m_cursorWindow; }
  CASRandomGenerator& GetRandomGenerator() noexcept { return m_random; }
  int GetAnyHandleTypeId() const noexcept { return m_anyHandleTypeId; }
  int GetStringTypeId() const noexcept { return m_stringTypeId; }
  // Statements of the last top-level run (past the budget when it was stopped).
  std::uint64_t GetStatementCount() const noexcept { return m_statements; }
  // Whether the last top-level run ran out of a budget rather than failing.
  bool WasStopped() const noexcept { return m_runStopped; }
  // The clock a run's time is read from (by default the steady clock); tests give their own.
  using FClock = std::function<std::chrono::nanoseconds()>;
  void SetClock(FClock clock) { m_clock = std::move(clock); }

  // The engine that owns a script engine, or that runs the active script.
  static CASEngine* FromScriptEngine(asIScriptEngine* engine);
  static CASEngine* FromActiveContext();

  // Compiles code as a snippet returning typeId and runs it on the engine's
  // context (nested when that context is running); 0 when the run finished.
  int ExecuteString(const char* code, void* result, int typeId);
  // Starts the module on first need; false when it cannot be started.
  bool EnsureModule();
  asIScriptFunction* CompileLocalFunction(const char* code, int returnTypeId, const char* sectionName,
                                          int lineOffset);
  // Copies a finished run's return value by kind (handle, object, primitive).
  void CopyReturnValue(asIScriptContext* context, void* result, int typeId);

  // Registers the framework interface of "OpenGL", which lives in a higher layer;
  // a world asks for it through RequireNamespace.
  using FRegisterInterface = void (*)(CASEngine& engine);
  static void SetInterfaceRegistrar(const char* name, FRegisterInterface registrar);

  // The base script functions (defined with the base interface).
  void ScriptPrint(const std::string& text);
  double ScriptRand(double min, double max);
  int ScriptSystem(const std::string& command);
  int ScriptSystemWithOutput(const std::string& command, void* output);
  bool ScriptExec(const std::string& code);
  bool ScriptExecBytecode(const CASBytecode& bytecode);
  CASBytecode* ScriptCompile(const std::string& code);
  AngelScript::CScriptAny* ScriptEval(const std::string& code);
  AngelScript::CScriptAny* ScriptEvalBytecode(const CASBytecode& bytecode);
  CASBytecode* ScriptCompileEval(const std::string& code);

 private:
  class CScopedLog;
  class CASScript;
  friend class CScopedLog;
  bool Configure();
  void RegisterAddOns();
  static void OnMessage(const AngelScript::asSMessageInfo* message, void* self);
  static void OnException(asIScriptContext* context, void* self);
  static void OnLine(asIScriptContext* context, void* self);
  static asIScriptContext* OnRequestContext(asIScriptEngine* engine, void* self);
  static void OnReturnContext(asIScriptEngine* engine, asIScriptContext* context, void* self);
  // Executes a prepared context within the statement and memory budgets.
  int ExecuteWithBudget(asIScriptContext* context, bool nested);
  // A top-level run starts with its budgets whole.
  void BeginRun();
  // What the line callback reads now and then: objects made for the collector, the census of
  // what they hold, and the clock.
  void Sample();
  enum class EStop { kNone, kStatements, kWork, kRunMemory, kProcessMemory, kTime };
  EStop PastBudget() const noexcept;
  void Stop(asIScriptContext& context, EStop reason);
  static int OnInclude(const char* include, const char* from, CScriptBuilder* builder, void* self);
  int RunCommand(const std::string& command, std::string* output);
  // The resolved path after reading it into text; "" after logging why it was not read.
  std::string ReadScript(const std::string& path, const char* call, std::string& text);

  asIScriptEngine* m_engine = nullptr;
  asIScriptContext* m_context = nullptr;
  asIScriptModule* m_module = nullptr;
  CScriptBuilder* m_builder = nullptr;
  Core::IMessageLog* m_log = nullptr;
  bool m_openGLRequested = false;
  bool m_graphicsRequested = false;
  bool m_guiRequested = false;
  int m_anyHandleTypeId = 0;
  int m_stringTypeId = 0;
  CASRandomGenerator m_random;
  CScriptSandbox m_sandbox;
  CScriptOpenFiles m_openFiles;
  std::uintptr_t m_cursorWindow = 0;
  // Statements of the top-level run in progress, with the runs it started, and the work they did
  // beyond themselves, in statements.
  std::uint64_t m_statements = 0;
  std::uint64_t m_work = 0;
  // Why the run in progress was stopped; it stays stopped for that reason to its end.
  EStop m_stop = EStop::kNone;
  bool m_stopLogged = false;
  FClock m_clock;
  std::chrono::nanoseconds m_runStart{0};
  AngelScript::asUINT m_collected = 0;  // the collector's objects at the last sample
  // Statements of the world's life, and the census's last one with the spacing to the next.
  std::uint64_t m_lines = 0;
  std::uint64_t m_censusLine = 0;
  std::uint64_t m_censusSpacing = 4096;
  std::uint64_t m_bytesSinceCensus = 0;
  CCollectorCharge m_collectorCharge;
  // Runs of this world stopped by the statement budget.
  unsigned m_stops = 0;
  // The top-level run in progress ran out of a budget: its messages are warnings, since
  // what loads it goes on without its result.
  bool m_runStopped = false;
  // Its global initialisers were stopped: the module's globals are not all made, so
  // no statement of this world runs again.
  bool m_worldOff = false;
};

// Assigns text to a script string handed to a native function as an output
// argument. The script library keeps such strings on its own stack, which is only
// 4-byte aligned, so they are assigned through the library, never by our code.
void AssignScriptString(void* target, const std::string& text);

// Registers the base script functions and the "bytecode" type; the result is that
// of the last registration.
int RegisterBaseInterface(CASEngine& engine);

// A command that runs one script with its own log.
class CASCommand : public virtual Core::ICommand, public Core::TOwnership<IASScript> {
 public:
  CASCommand(IASScript* script = nullptr, int ownership = 0, Core::IMessageLog* log = nullptr)
      : TOwnership<IASScript>(script, ownership), m_log(log) {}
  void SetMessageLog(Core::IMessageLog* log) noexcept { m_log = log; }
  void Execute() override {
    if (IASScript* script = Get()) script->Execute(m_log);
  }

 private:
  Core::IMessageLog* m_log;
};

}  // namespace Wexel::AngelScriptEngine

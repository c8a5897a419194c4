/*
 * Runs skin scripts on an AngelScript engine under limits on statements, work, memory and time.
 * Initialize builds the engine, its one shared context and a builder; text then passes through the
 * sandbox, a loop rewrite and a string check before Build compiles it into the module. Snippets
 * compile as separate functions against that module and run through ExecuteWithBudget, on the
 * shared context, with its state pushed when a script is already running there. The line callback
 * counts statements and aborts a run past its budget, and m_runStopped then tells such stops from
 * real errors, so they are logged as warnings. Shutdown takes the world down in a fixed order.
 */
#include "scripting/ASEngine.h"

#include <angelscript/datetime.h>
#include <angelscript/scriptany.h>
#include <angelscript/scriptarray.h>
#include <angelscript/scriptbuilder.h>
#include <angelscript/scriptdictionary.h>
#include <angelscript/scripthandle.h>
#include <angelscript/scripthelper.h>
#include <angelscript/scriptmath.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "appengine/document/AppScriptEngine.h"
#include "scripting/ASFile.h"
#include "scripting/ASGraphics.h"
#include "scripting/ASKeyboardMouse.h"
#include "scripting/ASOpenGL.h"
#include "scripting/ASScriptBudget.h"
#include "scripting/ASScriptString.h"
#include "scripting/ASStopWatch.h"
#include "scripting/ASUtf8.h"
#include "scripting/ASXml.h"

namespace Wexel::AngelScriptEngine {

using namespace AngelScript;

namespace {

constexpr asPWORD kEngineUserData = 0x57584145;  // the CASEngine of a script engine
// Statements between the line callback's readings of the collector and the clock, and at least
// between two censuses of what the collector's objects hold.
constexpr std::uint64_t kSampleStatements = 256;
constexpr std::uint64_t kCensusStatements = 4096;
// The smallest amount of new string bytes that brings a census forward: 64 << 20 is 64 MB. Sample
// raises it to half of the charged bytes once those pass 128 MB.
constexpr std::uint64_t kCensusBytes = std::uint64_t{64} << 20;

// The table is a static inside the function, so it exists by the time SetInterfaceRegistrar is
// first called, even from another static's initialiser. It is shared by the engines of the
// process, and an entry set later replaces the default under that name.
std::map<std::string, CASEngine::FRegisterInterface>& Registrars() {
  static std::map<std::string, CASEngine::FRegisterInterface> registrars{
      {"OpenGL", &RegisterScriptOpenGLInterface},
      {"Wz::Graphics", &RegisterScriptGraphics},
      {"Wz::GUI", &RegisterScriptKeyboardMouse}};
  return registrars;
}

// The exceptions by which the library and our string and array registrations end a run
// past its call depth or its memory.
bool IsBudgetException(const std::string& text) {
  // The match is on the exact text. An exception worded differently counts as an ordinary script
  // error and is logged as one.
  return text == "Stack overflow" || text == "Out of script memory" || text == "Out of memory";
}

char* CopyText(const std::string& text) {
  // The extra byte carries the terminating zero.
  char* copy = new char[text.size() + 1];
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// The builder reads past the end of a text that ends inside a string opened in metadata, so a
// text that ends inside a string is refused before it gets there (the compiler would refuse it).
bool EndsInsideAString(const asIScriptEngine& engine, const std::string& text) {
  std::string_view last;
  asETokenClass lastKind = asTC_UNKNOWN;
  for (std::size_t at = 0; at < text.size();) {
    asUINT length = 0;
    const asETokenClass kind = engine.ParseToken(text.c_str() + at, text.size() - at, &length);
    // A token of no length would leave the position where it is and the loop would never end.
    if (length == 0) break;
    if (kind != asTC_WHITESPACE && kind != asTC_COMMENT) {
      last = std::string_view(text.data() + at, length);
      lastKind = kind;
    }
    at += length;
  }
  // Comments and blanks were skipped, so this is the last token that matters. A text whose last
  // token is anything but a quoted value cannot end inside a string.
  if (lastKind != asTC_VALUE || last.empty() || (last[0] != '"' && last[0] != '\'')) return false;
  // A heredoc needs three quotes at both ends, hence six characters at least: a text ending in
  // """ab" or in a bare """ is still open.
  if (last.size() >= 3 && last.substr(0, 3) == "\"\"\"")
    return last.size() < 6 || last.substr(last.size() - 3) != "\"\"\"";
  // Counts the backslashes directly before the last character. An odd number escapes the closing
  // quote: "a\" has one and is still open, while "a\\" has two, an escaped backslash, and is
  // closed. A lone quote fails the length test and is open too.
  std::size_t escapes = 0;
  for (std::size_t i = last.size() - 1; i > 0 && last[i - 1] == '\\'; --i) ++escapes;
  return last.size() < 2 || last.back() != last[0] || escapes % 2 != 0;
}

bool RefusedAsUnterminated(const asIScriptEngine& engine, const std::string& text, const std::string& section,
                           Core::IMessageLog* log) {
  if (!EndsInsideAString(engine, text)) return false;
  if (log) log->Log(Core::kMessageError, ("Error: Unterminated string in " + section).c_str(), 0);
  return true;
}

// The library forgets a function's live locals when a run stops inside a "for" loop that has
// no condition, so whatever they hold leaks at every such stop: such loops get "true" as their
// condition, which runs the same. The library's own tokens keep strings and comments apart.
std::string WithLoopConditions(const asIScriptEngine& engine, std::string text) {
  // kCode waits for "for", kFor expects its bracket, kHeader counts brackets and semicolons, and
  // kCondition looks at the one token after the first semicolon. For example, "for (;;)" becomes
  // "for (;true;)". No line break is added, so the rows in compiler messages stay right.
  enum class EState { kCode, kFor, kHeader, kCondition } state = EState::kCode;
  int depth = 0;  // brackets open in a loop's header
  int parts = 0;  // parts of the header ended
  for (std::size_t at = 0; at < text.size();) {
    asUINT length = 0;
    const asETokenClass kind = engine.ParseToken(text.c_str() + at, text.size() - at, &length);
    if (length == 0) break;
    std::string_view token(text.data() + at, length);
    if (kind == asTC_WHITESPACE || kind == asTC_COMMENT) {
      at += length;
      continue;
    }
    if (state == EState::kCondition) {
      // A semicolon directly after the first one means the condition is empty. Any other token is
      // the start of a condition and is handled below as an ordinary header token, so that a
      // bracket opening there is still counted.
      if (token == ";") {
        text.insert(at, "true");
        at += 4;
        // The insertion may have moved the text's storage, which would leave the old view
        // dangling. The view is taken again at the semicolon, now four characters further on.
        token = std::string_view(text.data() + at, length);
      }
      state = EState::kHeader;
    }
    if (state == EState::kHeader) {
      if (token == "(" || token == "[" || token == "{") ++depth;
      if ((token == ")" || token == "]" || token == "}") && --depth == 0) state = EState::kCode;
      // Semicolons inside deeper brackets belong to something nested in the header and are not
      // counted. Just the first one at depth 1 leads to the condition; the second makes parts 2
      // and changes nothing.
      if (token == ";" && depth == 1 && ++parts == 1) state = EState::kCondition;
    } else if (state == EState::kFor) {
      state = token == "(" ? EState::kHeader : EState::kCode;
      depth = 1;
      parts = 0;
    } else if (kind == asTC_KEYWORD && token == "for") {
      state = EState::kFor;
    }
    at += length;
  }
  return text;
}

}  // namespace

// Puts a non-null log in force for the duration of one call.
class CASEngine::CScopedLog {
 public:
  // A null log keeps the one already in force, so a nested call without a log reports where its
  // caller does. The previous log comes back on every way out, early returns included.
  CScopedLog(CASEngine& engine, Core::IMessageLog* log) : m_engine(engine), m_previous(engine.m_log) {
    if (log) engine.m_log = log;
  }
  ~CScopedLog() { m_engine.m_log = m_previous; }

 private:
  CASEngine& m_engine;
  Core::IMessageLog* m_previous;
};

// Owns one reference to the compiled function and borrows the engine. The destructor releases the
// function, which is why a snippet has to go before the engine does.
class CASEngine::CASScript : public IASScript {
 public:
  CASScript(asIScriptFunction* function, CASEngine* engine) : m_function(function), m_engine(engine) {}
  ~CASScript() override {
    if (m_function) m_function->Release();
  }

  bool Execute(Core::IMessageLog* log) override { return Run(nullptr, 0, log, false); }
  bool ExecuteWithResult(void* result, int typeId, Core::IMessageLog* log) override {
    return Run(result, typeId, log, true);
  }

 private:
  // Returns true when the run finished and, for a typed run, when the function's return type is
  // exactly typeId. The type is compared after the run, so a mismatch gives false although the
  // script's effects have happened.
  bool Run(void* result, int typeId, Core::IMessageLog* log, bool typed) {
    CScopedLog scoped(*m_engine, log);
    asIScriptContext* context = m_engine->GetContext();
    // A script stopped past its budget would only be stopped again: it stays off.
    if (!m_function || !context || m_stopped) return false;
    // The engine has one context. When a running script leads here through a native function, that
    // context is busy, and its state must be pushed before Prepare and popped afterwards so the
    // outer script can go on.
    const bool nested = asGetActiveContext() == context;
    if (nested && context->PushState() < 0) return false;
    bool finished = false;
    if (context->Prepare(m_function) >= 0) {
      const int outcome = m_engine->ExecuteWithBudget(context, nested);
      finished = outcome == asEXECUTION_FINISHED;
      // Only an abort switches the snippet off. A run ended by an exception, budget exceptions
      // included, can be tried again. A nested snippet shares its caller's budget, so it may be
      // switched off for statements the caller spent.
      m_stopped = outcome == asEXECUTION_ABORTED;
    }
    if (finished && typed) {
      finished = m_function->GetReturnTypeId() == typeId;
      if (finished && result && typeId) m_engine->CopyReturnValue(context, result, typeId);
    }
    // This comes after the copy, because the return value belongs to the state that is dropped
    // here.
    if (nested) context->PopState();
    return finished;
  }

  asIScriptFunction* m_function;
  CASEngine* m_engine;
  bool m_stopped = false;
};

CASEngine::CASEngine() = default;

CASEngine::~CASEngine() { Shutdown(); }

// Automatic collection is turned off in Configure, so objects in reference cycles are reclaimed
// through this method or CollectGarbage. One call does a small piece of a cycle and is meant to be
// repeated.
void CASEngine::CollectGarbageStep() {
  if (m_engine) m_engine->GarbageCollect(asGC_ONE_STEP);
}

void CASEngine::CollectGarbage() {
  if (m_engine) m_engine->GarbageCollect(asGC_FULL_CYCLE);
}

CASEngine* CASEngine::FromScriptEngine(asIScriptEngine* engine) {
  return engine ? static_cast<CASEngine*>(engine->GetUserData(kEngineUserData)) : nullptr;
}

// Lets a native function called from a script find its world without being passed it. The result
// is null when no script is running on the calling thread.
CASEngine* CASEngine::FromActiveContext() {
  asIScriptContext* context = asGetActiveContext();
  return context ? FromScriptEngine(context->GetEngine()) : nullptr;
}

// Replaces any earlier registrar of that name. A world that has already required the name keeps
// what it registered, since RequireNamespace runs a registrar once per world.
void CASEngine::SetInterfaceRegistrar(const char* name, FRegisterInterface registrar) {
  Registrars()[name] = registrar;
}

// On failure the parts made so far stay in place; the next Initialize or the destructor frees them
// through Shutdown. The engine holds this object's address for its callbacks, so the object must
// stay where it is while the world lives.
bool CASEngine::Initialize(Core::IMessageLog* log) {
  CScopedLog scoped(*this, log);
  Shutdown();
  static std::once_flag prepared;
  std::call_once(prepared, [] {
    InstallScriptMemoryAccounting();
    asPrepareMultithread();
    std::atexit([] { asUnprepareMultithread(); });
  });
  // The library refuses any version but its own; scripts are written for 2.34 and later.
  m_engine = asCreateScriptEngine(ANGELSCRIPT_VERSION);
  m_stops = 0;
  m_runStopped = false;
  m_worldOff = false;
  if (!m_engine) return false;
  m_engine->SetUserData(this, kEngineUserData);
  // Set before the configuration and registrations, so that the library's complaints about those
  // reach the log.
  if (m_engine->SetMessageCallback(asFUNCTION(OnMessage), this, asCALL_CDECL) < 0) return false;
  if (!Configure()) return false;
  // Contexts the library makes for itself (global variables, script objects) are budgeted too.
  m_engine->SetContextCallbacks(OnRequestContext, OnReturnContext, this);
  RegisterAddOns();
  // These lookups need the types that RegisterAddOns has just registered.
  m_anyHandleTypeId = m_engine->GetTypeIdByDecl("any@");
  m_stringTypeId = m_engine->GetTypeIdByDecl("string");
  if (RegisterBaseInterface(*this) < 0) return false;
  m_context = m_engine->CreateContext();
  if (!m_context) return false;
  // A context made by CreateContext does not go through the request callback above, so its
  // callbacks are set here. Without the line callback no statement would be counted on it.
  m_context->SetExceptionCallback(asFUNCTION(OnException), this, asCALL_CDECL);
  m_context->SetLineCallback(asFUNCTION(OnLine), this, asCALL_CDECL);
  m_builder = new CScriptBuilder();
  m_builder->SetIncludeCallback(OnInclude, this);
  return true;
}

bool CASEngine::Configure() {
  m_engine->SetEngineProperty(asEP_AUTO_GARBAGE_COLLECT, false);
  m_engine->SetEngineProperty(asEP_ALLOW_UNSAFE_REFERENCES, true);
  // Line cues let the line callback count statements, which bounds every run.
  m_engine->SetEngineProperty(asEP_BUILD_WITHOUT_LINE_CUES, false);
  m_engine->SetEngineProperty(asEP_MAX_STACK_SIZE, kScriptStackLimit);
  m_engine->SetEngineProperty(asEP_MAX_CALL_STACK_SIZE, kScriptCallDepthLimit);
  m_engine->SetEngineProperty(asEP_OPTIMIZE_BYTECODE, true);
  // Text in single quotes is then a number, the character's code, and not a string.
  m_engine->SetEngineProperty(asEP_USE_CHARACTER_LITERALS, true);
  // No JIT kit is available, so no JIT instructions are put in the bytecode.
  return m_engine->SetEngineProperty(asEP_PROPERTY_ACCESSOR_MODE, 2) >= 0;
}

void CASEngine::RegisterAddOns() {
  // The order matters, since a declaration can name only types that are already registered. The
  // dictionary's getKeys, for one, returns array<string>, so string and array come first.
  RegisterScriptString(m_engine);
  RegisterScriptArray(m_engine, true);
  RegisterScriptStringUtils(m_engine);
  RegisterScriptMath(m_engine);
  RegisterScriptDateTime(m_engine);
  RegisterScriptFileConfined(m_engine);
  RegisterScriptFileSystemConfined(m_engine);
  RegisterScriptHandle(m_engine);
  RegisterScriptAny(m_engine);
  RegisterScriptDictionary(m_engine);
  RegisterExceptionRoutines(m_engine);
  RegisterScriptXml(m_engine);
  RegisterScriptUtf8(m_engine);
  RegisterScriptStopWatch(m_engine);
}

// Can be called on an engine that was never initialised, or twice, since each pointer is checked
// or harmless to delete when null. The message log, sandbox, cursor window and clock are kept for
// the next world.
void CASEngine::Shutdown() {
  m_openFiles.CloseAll();
  // The context goes before the engine that made it. The module belongs to the engine and is
  // merely forgotten below.
  if (m_context) m_context->Release();
  m_context = nullptr;
  if (m_engine) m_engine->ShutDownAndRelease();
  m_engine = nullptr;
  m_collectorCharge.Clear();
  delete m_builder;
  m_builder = nullptr;
  m_module = nullptr;
  // The next world has a new engine with none of these interfaces, so they must be registered
  // again when asked for.
  m_openGLRequested = m_graphicsRequested = m_guiRequested = false;
  m_anyHandleTypeId = m_stringTypeId = 0;
  // Frees the library's data for the calling thread, so it comes after the last use of the library
  // here.
  asThreadCleanup();
}

bool CASEngine::RequireNamespace(const char* name) {
  if (!name || !m_engine) return false;
  struct SInterface {
    const char* name;
    bool CASEngine::*flag;
  };
  static constexpr SInterface kInterfaces[] = {{"OpenGL", &CASEngine::m_openGLRequested},
                                               {"Wz::Graphics", &CASEngine::m_graphicsRequested},
                                               {"Wz::GUI", &CASEngine::m_guiRequested}};
  for (const SInterface& known : kInterfaces) {
    if (std::strcmp(name, known.name) != 0) continue;
    if (this->*known.flag) return true;
    // Set before the registrar runs, so that a registrar asking for the same name gets true and
    // does not register it twice. A known name whose registrar is null is still answered with
    // true; an unknown name gives false.
    this->*known.flag = true;
    const auto found = Registrars().find(name);
    if (found != Registrars().end() && found->second) found->second(*this);
    return true;
  }
  return false;
}

// Starting a module a second time would discard the sections gathered so far, hence the early
// return once there is one.
bool CASEngine::EnsureModule() {
  if (m_module) return true;
  if (!m_builder || !m_engine) return false;
  if (m_builder->StartNewModule(m_engine, "") < 0) return false;
  m_module = m_builder->GetModule();
  return m_module != nullptr;
}

// The path the sandbox returned is the one opened, not the one asked for. It is also the sign of
// success, so an empty file counts as read.
std::string CASEngine::ReadScript(const std::string& path, const char* call, std::string& text) {
  const std::string allowed = m_sandbox.CheckRead(path, call, m_log);
  if (allowed.empty() || !AppEngine::ReadBoundedScriptFile(allowed.c_str(), text, m_log)) return {};
  return allowed;
}

bool CASEngine::ReadScriptFile(const char* path, std::string& text, Core::IMessageLog* log) {
  CScopedLog scoped(*this, log);
  return path && !ReadScript(path, "SCRIPT", text).empty();
}

// Read by us, never by the builder, which would open a FIFO or a device and wait on it.
bool CASEngine::AddScriptFile(const char* path, Core::IMessageLog* log) {
  CScopedLog scoped(*this, log);
  if (!path || !EnsureModule()) return false;
  std::string text;
  const std::string allowed = ReadScript(path, "script include", text);
  if (allowed.empty()) return false;
  text = WithLoopConditions(*m_engine, std::move(text));
  if (RefusedAsUnterminated(*m_engine, text, allowed, m_log)) return false;
  // The builder adds a section name once and returns 0 for a repeat, which counts as success here.
  // Including a file twice therefore compiles it once.
  return m_builder->AddSectionFromMemory(allowed.c_str(), text.c_str(), unsigned(text.size())) >= 0;
}

bool CASEngine::AddScriptSection(const char* sectionName, const char* code, Core::IMessageLog* log,
                                 int lineOffset) {
  CScopedLog scoped(*this, log);
  if (!code || !EnsureModule()) return false;
  const std::string text = WithLoopConditions(*m_engine, code);
  if (RefusedAsUnterminated(*m_engine, text, sectionName ? sectionName : "", m_log)) return false;
  return m_builder->AddSectionFromMemory(sectionName ? sectionName : "", text.c_str(), unsigned(text.size()),
                                         lineOffset) >= 0;
}

// Building also runs the initialisers of the module's globals, which is why it needs a memory
// scope and can run out of budget.
bool CASEngine::Build(Core::IMessageLog* log) {
  CScopedLog scoped(*this, log);
  if (!EnsureModule()) return false;
  // The context request that serves the initialisers resets the budgets but not this flag, so it
  // is cleared here. Otherwise an earlier stop could pass off a failing initialiser as a stopped
  // one.
  m_runStopped = false;
  CScriptRunMemoryScope memory;
  const int built = m_builder->BuildModule();
  // Compile errors and initialisers that failed by themselves fail the build. Only initialisers
  // stopped by a budget go on to the branch below.
  if (built != asINIT_GLOBAL_VARS_FAILED || !m_runStopped) return built >= 0;
  // The skin goes on without this world's scripts rather than failing for them.
  m_worldOff = true;
  if (m_log)
    m_log->Log(Core::kMessageWarning, "Scripts not run: this skin's scripts were stopped as they started", 0);
  return true;
}

// The builder calls this for each #include while it processes a section. A negative result makes
// the including section fail as well. Includes that form a circle end, because a name already
// added is not processed again.
int CASEngine::OnInclude(const char* include, const char* from, CScriptBuilder* builder, void* self) {
  CASEngine& engine = *static_cast<CASEngine*>(self);
  std::filesystem::path target(include);
  // A relative include starts from the folder of the including section: "lib/x.as" in
  // "skin/main.as" becomes "skin/lib/x.as". A section name without a folder leaves the path as it
  // was written.
  if (target.is_relative()) target = std::filesystem::path(from).parent_path() / target;
  std::string text;
  const std::string allowed = engine.ReadScript(target.string(), "#include", text);
  if (allowed.empty()) return -1;
  text = WithLoopConditions(*engine.m_engine, std::move(text));
  if (RefusedAsUnterminated(*engine.m_engine, text, allowed, engine.m_log)) return -1;
  return builder->AddSectionFromMemory(allowed.c_str(), text.c_str(), unsigned(text.size()));
}

// Wraps the code in a function of the wanted return type and compiles it against the module, whose
// functions and globals it can use, without adding it there. The caller receives one reference and
// must release it.
asIScriptFunction* CASEngine::CompileLocalFunction(const char* code, int returnTypeId,
                                                   const char* sectionName, int lineOffset) {
  if (!m_engine || !m_module) return nullptr;
  const std::string returnType =
      returnTypeId == 0 ? "void" : m_engine->GetTypeDeclaration(returnTypeId, true);
  // The line break before the end keeps a trailing // comment from swallowing the brace, and the
  // semicolon completes a last statement written without one, such as "return 5".
  const std::string text =
      WithLoopConditions(*m_engine, returnType + " _LocalScript_() {\n" + (code ? code : "") + "\n;}");
  const char* section = sectionName && *sectionName ? sectionName : "_LocalScript_";
  asIScriptFunction* function = nullptr;
  if (m_module->CompileFunction(section, text.c_str(), lineOffset - 1, 0, &function) < 0) return nullptr;
  return function;
}

IASScript* CASEngine::CompileScript(const char* code, Core::IMessageLog* log, const char* sectionName,
                                    int lineOffset) {
  CScopedLog scoped(*this, log);
  if (!m_context || !EnsureModule()) return nullptr;
  asIScriptFunction* function = CompileLocalFunction(code, 0, sectionName, lineOffset);
  return function ? new CASScript(function, this) : nullptr;
}

IASScript* CASEngine::CompileTypedScript(const char* code, int returnTypeId, Core::IMessageLog* log) {
  CScopedLog scoped(*this, log);
  if (!m_context || !EnsureModule()) return nullptr;
  asIScriptFunction* function = CompileLocalFunction(code, returnTypeId, nullptr, 0);
  return function ? new CASScript(function, this) : nullptr;
}

// Must run before the context is prepared again or its state is popped, as either ends the life of
// the return value. For an object, result must point to a live object of that type, which is
// assigned to and not constructed.
void CASEngine::CopyReturnValue(asIScriptContext* context, void* result, int typeId) {
  // Tested first, because the id of a handle to an object carries object bits too and would also
  // pass the next test.
  if (typeId & asTYPEID_OBJHANDLE) {
    void* handle = *static_cast<void**>(context->GetAddressOfReturnValue());
    *static_cast<void**>(result) = handle;
    // The context gives up its own reference later, so the copied handle needs one, which the
    // caller must release.
    if (handle) m_engine->AddRefScriptObject(handle, m_engine->GetTypeInfoById(typeId));
  } else if (typeId & asTYPEID_MASK_OBJECT) {
    m_engine->AssignScriptObject(result, context->GetReturnObject(), m_engine->GetTypeInfoById(typeId));
  } else {
    std::memcpy(result, context->GetAddressOfReturnValue(), m_engine->GetSizeOfPrimitiveType(typeId));
  }
}

// The result is -1 when the code does not compile or no context can be used, a negative library
// code when Prepare fails, and otherwise the state in which the run ended. The function is
// released on each of these paths.
int CASEngine::ExecuteString(const char* code, void* result, int typeId) {
  asIScriptFunction* function = CompileLocalFunction(code, typeId, nullptr, 0);
  if (!function) return -1;
  asIScriptContext* context = m_context;
  if (!context) {
    function->Release();
    return -1;
  }
  const bool nested = asGetActiveContext() == context;
  if (nested && context->PushState() < 0) {
    function->Release();
    return -1;
  }
  int outcome = context->Prepare(function);
  if (outcome >= 0) {
    outcome = ExecuteWithBudget(context, nested);
    if (outcome == asEXECUTION_FINISHED && result && typeId) CopyReturnValue(context, result, typeId);
  }
  if (nested) context->PopState();
  function->Release();
  return outcome;
}

// A true return does not promise text: after a budget stop the result is true with *result still
// null, so callers must test the pointer too.
bool CASEngine::EvaluateToString(const char* code, char** result, Core::IMessageLog* log) {
  if (result) *result = nullptr;
  CScopedLog scoped(*this, log);
  if (!result || !EnsureModule()) return false;
  std::string text;
  // Code that fails to compile never reaches ExecuteWithBudget, which would clear the flag.
  // Without this line the flag of an earlier run could turn that failure into true.
  m_runStopped = false;
  // A run stopped by its budget gives no text, and what asked for it goes on without.
  if (ExecuteString(code, &text, m_stringTypeId) != asEXECUTION_FINISHED) return m_runStopped;
  *result = CopyText(text);
  return true;
}

void CASEngine::OnMessage(const asSMessageInfo* message, void* self) {
  const CASEngine& engine = *static_cast<CASEngine*>(self);
  Core::IMessageLog* log = engine.m_log;
  if (!log) return;
  if (!message) {
    log->Log(Core::kMessageInformation, "Unknown Error", 0);
    return;
  }
  std::int32_t type = Core::kMessageInformation;
  std::string text;
  if (message->type == asMSGTYPE_WARNING) {
    type = Core::kMessageWarning;
    text = "Warning: ";
  } else if (message->type == asMSGTYPE_ERROR) {
    // Once a budget has stopped the run, the errors that follow from it are reported as warnings.
    type = engine.m_runStopped ? Core::kMessageWarning : Core::kMessageError;
    text = "Error: ";
  }
  text += message->message ? message->message : "";
  if (message->section && *message->section)
    text += std::string(" in ") + message->section + "(" + std::to_string(message->row) + ":" +
            std::to_string(message->col) + ")";
  log->Log(type, text.c_str(), 0);
}

int CASEngine::ExecuteWithBudget(asIScriptContext* context, bool nested) {
  // Runs started by a running script share its budget.
  if (!nested) {
    // Comes before the refusals below, so a refused run reports no statements instead of the count
    // of the run before it.
    BeginRun();
    m_runStopped = false;
    if (m_worldOff) {
      m_runStopped = true;
      return asEXECUTION_ABORTED;
    }
    // A skin whose scripts keep running out would cost a full budget for each one.
    if (m_stops >= kScriptStopsPerWorld) {
      m_runStopped = true;
      // The counter equals the limit at the first refused run only, and the increment moves it
      // past, so the warning appears once while later runs are refused silently.
      if (m_stops++ == kScriptStopsPerWorld && m_log)
        m_log->Log(Core::kMessageWarning, "Scripts not run: this skin's scripts were stopped too often", 0);
      return asEXECUTION_ABORTED;
    }
  }
  CScriptRunMemoryScope memory;
  return context->Execute();
}

void CASEngine::BeginRun() {
  m_statements = 0;
  m_work = 0;
  m_stop = EStop::kNone;
  m_stopLogged = false;
  m_runStart = m_clock ? m_clock() : std::chrono::steady_clock::now().time_since_epoch();
  // Objects already there when the run starts are the baseline, so a run is charged for growth and
  // not for what earlier runs left behind.
  m_collected = 0;
  if (m_engine) m_engine->GetGCStatistics(&m_collected);
}

void CASEngine::Sample() {
  asUINT collected = 0;
  m_engine->GetGCStatistics(&collected);
  // Growth alone costs work. Going from 100 objects to 150 charges 50; falling to 120 charges
  // nothing but lowers the baseline, so a later rise to 130 charges 10.
  if (collected > m_collected) m_work += (collected - m_collected) * kScriptStatementsPerCollectedObject;
  m_collected = collected;
  // The census's cost grows with what the world holds, so it runs less often as that grows (at
  // most two objects or keys counted a statement), over runs as well as in them; and again once
  // the scripts made string bytes enough to have grown the keys by half of what was counted.
  m_bytesSinceCensus += TakeScriptBytesMade();
  const auto bytesDue = std::max<std::uint64_t>(kCensusBytes, std::uint64_t(m_collectorCharge.Charged()) / 2);
  if (m_lines - m_censusLine >= m_censusSpacing || m_bytesSinceCensus >= bytesDue) {
    const std::uint64_t cost = m_collectorCharge.Census(*m_engine);
    m_censusLine = m_lines;
    // A census costing 20000 sets the next one 10000 statements on; one costing 5000 would give
    // 2500, so the minimum of 4096 holds.
    m_censusSpacing = std::max<std::uint64_t>(kCensusStatements, cost / 2);
    m_bytesSinceCensus = 0;
  }
  const std::chrono::nanoseconds now =
      m_clock ? m_clock() : std::chrono::steady_clock::now().time_since_epoch();
  // An earlier reason is kept. Time is read at samples only, so a run can pass the limit by up to
  // 256 statements, or by a long native call, before it is noticed.
  if (now - m_runStart > kScriptRunTimeLimit && m_stop == EStop::kNone) m_stop = EStop::kTime;
}

CASEngine::EStop CASEngine::PastBudget() const noexcept {
  // The reason holds until BeginRun. When a nested run is aborted, the outer script resumes and is
  // stopped by this at its next statement.
  if (m_stop != EStop::kNone) return m_stop;
  // Using exactly the budget is allowed; the statement after it stops the run. Plain statements
  // are tested before statements plus work, so the message names work only when the statements
  // alone were within the budget.
  if (m_statements > kScriptStatementBudget) return EStop::kStatements;
  if (m_statements + m_work > kScriptStatementBudget) return EStop::kWork;
  if (!ScriptMemoryWithinBudgets())
    return ScriptProcessMemoryPastLimit() ? EStop::kProcessMemory : EStop::kRunMemory;
  return EStop::kNone;
}

void CASEngine::Stop(asIScriptContext& context, EStop reason) {
  m_runStopped = true;
  m_stop = reason;
  context.Abort();
  // The first stop is logged; the runs it returns to stop at their next statement.
  if (m_stopLogged) return;
  m_stopLogged = true;
  // Counted once per run and before the log is tested, so the limit on stops works without a log
  // too. Runs ended by an exception do not come through here and are not counted.
  ++m_stops;
  if (!m_log) return;
  std::string text = "Script stopped: ";
  switch (reason) {
    case EStop::kStatements:
      text += "more than " + std::to_string(kScriptStatementBudget) + " statements";
      break;
    case EStop::kWork:
      text += "more work than " + std::to_string(kScriptStatementBudget) + " statements";
      break;
    case EStop::kRunMemory:
      text += "more than " + std::to_string(kScriptRunMemoryBudget >> 20) + " MB of script memory in one run";
      break;
    case EStop::kProcessMemory:
      text += "the scripts of the process hold " + std::to_string(kScriptProcessMemoryLimit >> 20) + " MB";
      break;
    default:
      text += "ran longer than " + std::to_string(kScriptRunTimeLimit.count()) + " ms";
      break;
  }
  int column = 0;
  const char* section = nullptr;
  const int line = context.GetLineNumber(0, &column, &section);
  if (section && *section)
    text += std::string(" in ") + section + "(" + std::to_string(line) + ":" + std::to_string(column) + ")";
  m_log->Log(Core::kMessageWarning, text.c_str(), 0);
}

asIScriptContext* CASEngine::OnRequestContext(asIScriptEngine* scriptEngine, void* self) {
  CASEngine& engine = *static_cast<CASEngine*>(self);
  asIScriptContext* context = scriptEngine->CreateContext();
  if (!context) return nullptr;
  context->SetLineCallback(asFUNCTION(OnLine), &engine, asCALL_CDECL);
  context->SetExceptionCallback(asFUNCTION(OnException), &engine, asCALL_CDECL);
  const asIScriptContext* active = asGetActiveContext();
  // With no script of this engine active, the library is starting a run of its own, such as a
  // global's initialiser, and that run gets fresh budgets. Otherwise the new context spends the
  // budget of the script that caused it.
  if (!active || active->GetEngine() != scriptEngine) engine.BeginRun();
  return context;
}

// Drops the reference that CreateContext gave in OnRequestContext; contexts are not kept for
// reuse.
void CASEngine::OnReturnContext(asIScriptEngine*, asIScriptContext* context, void*) { context->Release(); }

void CASEngine::OnLine(asIScriptContext* context, void* self) {
  CASEngine& engine = *static_cast<CASEngine*>(self);
  // Contexts the library requests do not pass through ExecuteWithBudget, so a world that is off is
  // also enforced here, without counting or logging.
  if (engine.m_worldOff) {
    context->Abort();
    return;
  }
  ++engine.m_statements;
  engine.m_work += TakeScriptWork();
  // m_lines runs on across runs while m_statements starts again with each, so many short runs
  // still reach a sample between them.
  if (++engine.m_lines % kSampleStatements == 0) engine.Sample();
  const EStop reason = engine.PastBudget();
  if (reason != EStop::kNone) engine.Stop(*context, reason);
}

void CASEngine::OnException(asIScriptContext* context, void* self) {
  CASEngine& engine = *static_cast<CASEngine*>(self);
  if (!context) return;
  const std::string exception = context->GetExceptionString() ? context->GetExceptionString() : "";
  // The memory and depth budgets end a run by exception.
  if (IsBudgetException(exception)) engine.m_runStopped = true;
  Core::IMessageLog* log = engine.m_log;
  if (!log) return;
  std::string text = "Exception: " + exception;
  int column = 0;
  const char* section = nullptr;
  const int line = context->GetExceptionLineNumber(&column, &section);
  if (section && *section)
    text += std::string(" in ") + section + "(" + std::to_string(line) + ":" + std::to_string(column) + ")";
  log->Log(engine.m_runStopped ? Core::kMessageWarning : Core::kMessageError, text.c_str(), 0);
}

}  // namespace Wexel::AngelScriptEngine

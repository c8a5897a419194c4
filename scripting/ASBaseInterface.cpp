// The base script functions: print, rand, system, exec, compile, eval, compileEval
// and the "bytecode" type that holds a compiled snippet.
#include <angelscript/scriptany.h>

#include <cstdio>
#include <memory>

#include "platform/Process.h"
#include "scripting/ASEngine.h"

namespace Wexel::AngelScriptEngine {

using namespace AngelScript;

// A compiled snippet owned by script handles: made with one reference, deleted with
// its snippet at the last release.
class CASBytecode {
 public:
  explicit CASBytecode(IASScript* script) : m_script(script) {}
  void AddRef() noexcept { ++m_refCount; }
  void Release() noexcept {
    if (--m_refCount == 0) delete this;
  }
  IASScript* GetScript() const noexcept { return m_script.get(); }

 private:
  ~CASBytecode() = default;
  std::int32_t m_refCount = 1;
  std::unique_ptr<IASScript> m_script;
};

namespace {

// An expression becomes "return any(expression);" unless the text holds "return"
// anywhere (skins rely on that rule, also where the letters sit inside a word).
std::string RewriteForEval(const std::string& code) {
  if (code.find("return") != std::string::npos) return code;
  std::string text = "return any(" + code;
  if (text.back() == ';') text.pop_back();
  return text + ");";
}

}  // namespace

void CASEngine::ScriptPrint(const std::string& text) {
  if (m_log) {
    m_log->Log(Core::kMessageInformation, text.c_str(), 0);
  } else if (!text.empty()) {
    std::fwrite(text.data(), 1, text.size(), stdout);
  }
}

double CASEngine::ScriptRand(double min, double max) { return m_random.NextInRange(min, max); }

int CASEngine::RunCommand(const std::string& command, std::string* output) {
  if (output) output->clear();
  if (!m_sandbox.CheckCommand(command, m_log)) return -1;
  int exitCode = -1;
  if (!Platform::RunProgram({"/bin/sh", "-c", command}, output, &exitCode)) return -1;
  return exitCode;
}

int CASEngine::ScriptSystem(const std::string& command) { return RunCommand(command, nullptr); }

int CASEngine::ScriptSystemWithOutput(const std::string& command, void* output) {
  std::string captured;
  const int result = RunCommand(command, &captured);
  AssignScriptString(output, captured);
  return result;
}

void AssignScriptString(void* target, const std::string& text) {
  asIScriptContext* context = asGetActiveContext();
  if (!context || !target) return;
  asIScriptEngine* engine = context->GetEngine();
  engine->AssignScriptObject(target, const_cast<std::string*>(&text), engine->GetTypeInfoByDecl("string"));
}

bool CASEngine::ScriptExec(const std::string& code) {
  if (!EnsureModule()) return false;
  return ExecuteString(code.c_str(), nullptr, 0) == asEXECUTION_FINISHED;
}

bool CASEngine::ScriptExecBytecode(const CASBytecode& bytecode) {
  return bytecode.GetScript() && bytecode.GetScript()->Execute(nullptr);
}

CASBytecode* CASEngine::ScriptCompile(const std::string& code) {
  IASScript* script = CompileScript(code.c_str(), nullptr, nullptr, 0);
  return script ? new CASBytecode(script) : nullptr;
}

CScriptAny* CASEngine::ScriptEval(const std::string& code) {
  if (!EnsureModule()) return nullptr;
  CScriptAny* value = nullptr;
  if (ExecuteString(RewriteForEval(code).c_str(), &value, m_anyHandleTypeId) != asEXECUTION_FINISHED)
    return nullptr;
  return value;
}

CScriptAny* CASEngine::ScriptEvalBytecode(const CASBytecode& bytecode) {
  CScriptAny* value = nullptr;
  if (!bytecode.GetScript() || !bytecode.GetScript()->ExecuteWithResult(&value, m_anyHandleTypeId, nullptr))
    return nullptr;
  return value;
}

CASBytecode* CASEngine::ScriptCompileEval(const std::string& code) {
  IASScript* script = CompileTypedScript(RewriteForEval(code).c_str(), m_anyHandleTypeId, nullptr);
  return script ? new CASBytecode(script) : nullptr;
}

int RegisterBaseInterface(CASEngine& owner) {
  asIScriptEngine* engine = owner.GetScriptEngine();
  // Native calls only: the library's options never hold AS_MAX_PORTABILITY on x86-64.
  const auto global = [&](const char* declaration, const asSFuncPtr& function) {
    return engine->RegisterGlobalFunction(declaration, function, asCALL_THISCALL_ASGLOBAL, &owner);
  };
  global("void print(const string &in)", asMETHOD(CASEngine, ScriptPrint));
  global("double rand(double min=0,double max=1)", asMETHOD(CASEngine, ScriptRand));
  global("int system(const string &in)", asMETHOD(CASEngine, ScriptSystem));
  global("int system(const string &in,string& out)", asMETHOD(CASEngine, ScriptSystemWithOutput));
  engine->RegisterObjectType("bytecode", 0, asOBJ_REF);
  engine->RegisterObjectBehaviour("bytecode", asBEHAVE_ADDREF, "void f()", asMETHOD(CASBytecode, AddRef),
                                  asCALL_THISCALL);
  engine->RegisterObjectBehaviour("bytecode", asBEHAVE_RELEASE, "void f()", asMETHOD(CASBytecode, Release),
                                  asCALL_THISCALL);
  global("bool exec(const string &in)", asMETHOD(CASEngine, ScriptExec));
  global("bool exec(const bytecode &in)", asMETHOD(CASEngine, ScriptExecBytecode));
  global("bytecode@ compile(const string &in)", asMETHOD(CASEngine, ScriptCompile));
  global("any@ eval(const string &in)", asMETHOD(CASEngine, ScriptEval));
  global("any@ eval(const bytecode &in)", asMETHOD(CASEngine, ScriptEvalBytecode));
  return global("bytecode@ compileEval(const string &in)", asMETHOD(CASEngine, ScriptCompileEval));
}

}  // namespace Wexel::AngelScriptEngine

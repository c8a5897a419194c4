// Skin scripts: the input is a script section, compiled into a world confined to a folder of
// its own, and its "main()" run when it has one, within the engine's statement and memory
// budgets (files, includes and commands go through the sandbox as a user skin's do).
#include <memory>
#include <string>

#include "scripting/ASEngine.h"
#include "scripting/ScriptSandbox.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

class CQuiet : public Wexel::Core::IMessageLog {
 public:
  void Log(std::int32_t, const char*, std::int32_t) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Wexel::AngelScriptEngine;
  static const CScriptSandbox sandbox = [] {
    CScriptSandbox confined;
    confined.SetSkinFolder(WexelFuzz::Folder());
    confined.AddUserFolder(WexelFuzz::Folder());
    return confined;
  }();
  const std::string code(reinterpret_cast<const char*>(data), size);
  CQuiet log;
  CASEngine engine;
  engine.SetSandbox(sandbox);
  if (!engine.Initialize(&log)) return 0;
  engine.SetMessageLog(&log);
  if (engine.AddScriptSection("fuzz.as", code.c_str(), &log, 0) && engine.Build(&log)) {
    std::unique_ptr<IASScript> run(engine.CompileScript("main();", &log, "run", 0));
    if (run) run->Execute(&log);
  }
  engine.SetMessageLog(nullptr);
  return 0;
}

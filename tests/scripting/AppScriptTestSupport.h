// An application script engine over a hand-built objects dictionary: objects are added
// by identifier, the script model is prepared and built, and snippets run with a log
// that keeps every line.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datamodel/CaptureFunction.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureSerializerBuilder.h"
#include "datamodel/CaptureString.h"
#include "datamodel/DynamicObjectsDictionary.h"
#include "scripting/ASAppScriptEngine.h"
#include "scripting/ASCallingConvention.h"
#include "tests/scripting/ScriptTestSupport.h"

namespace Wexel::ScriptTest {

using AppEngineAngelScript::CASAppScriptEngine;

// Runs every test of a suite once natively and once through the generic wrappers.
class CConventionTest : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override { AppEngineAngelScript::ForceGenericConvention(GetParam()); }
  void TearDown() override { AppEngineAngelScript::ForceGenericConvention(false); }
};

inline std::string ConventionName(const testing::TestParamInfo<bool>& info) {
  return info.param ? "generic" : "native";
}

class CAppScriptWorld {
 public:
  CAppScriptWorld() {
    engine.reset(dynamic_cast<CASAppScriptEngine*>(
        AppEngineAngelScript::CASAppScriptEngineFactory().CreateScriptEngine()));
    engine->GetEngine().SetMessageLog(&log);
  }
  ~CAppScriptWorld() {
    engine.reset();
    objects.Clear();
  }

  // The dictionary owns the dynamic object, the world the value object.
  template <class T>
  T& Add(const std::string& id, T* value, Runtime::CDynamicObject* object) {
    owned.emplace_back(new Holder<T>(value));
    objects.AddObject(id.c_str(), object, 1);
    return *value;
  }
  DataModel::Objects::CCaptureParam& AddParam(const std::string& id, double value = 0) {
    auto* param = new DataModel::Objects::CCaptureParam();
    param->SetValueClipping(false);
    param->SetValue(value);
    return Add(id, param, builder.BuildParamSerializer(param, 0));
  }
  DataModel::Objects::CCaptureParam& AddConstParam(const std::string& id, double value = 0) {
    auto* param = new DataModel::Objects::CCaptureParam();
    param->SetValueClipping(false);
    param->SetValue(value);
    return Add(id, param, builder.BuildConstParamSerializer(param, 0));
  }
  DataModel::Objects::CCaptureString& AddString(const std::string& id, const char* text,
                                                bool writable = true) {
    auto* string = new DataModel::Objects::CCaptureString();
    string->SetValue(text);
    return Add(
        id, string,
        writable ? builder.BuildStringSerializer(string, 0) : builder.BuildConstStringSerializer(string, 0));
  }

  void Prepare() {
    engine->PreCompile(objects, &log);
    engine->BuildObjects(objects, &log);
  }
  // Prepares and builds the script model, then builds the module.
  bool Load(const std::string& sections = "") {
    Prepare();
    if (!sections.empty()) engine->AddScriptSection("test", sections.c_str(), &log, 0);
    return engine->Build(&log);
  }
  // Compiles and runs a snippet; true when it finished.
  bool Run(const std::string& code) {
    std::unique_ptr<AngelScriptEngine::IASScript> script(
        engine->GetEngine().CompileScript(code.c_str(), &log, "snippet", 0));
    return script && script->Execute(&log);
  }
  // The value a snippet returns as double.
  double Number(const std::string& expression) {
    double value = -12345;
    const int type = engine->GetScriptEngine()->GetTypeIdByDecl("double");
    std::unique_ptr<AngelScriptEngine::IASScript> script(
        engine->GetEngine().CompileTypedScript(("return " + expression + ";").c_str(), type, &log));
    if (!script || !script->ExecuteWithResult(&value, type, &log)) ADD_FAILURE() << log.Joined();
    return value;
  }
  std::string Text(const std::string& expression) {
    std::string value = "<none>";
    const int type = engine->GetScriptEngine()->GetTypeIdByDecl("string");
    std::unique_ptr<AngelScriptEngine::IASScript> script(
        engine->GetEngine().CompileTypedScript(("return " + expression + ";").c_str(), type, &log));
    if (!script || !script->ExecuteWithResult(&value, type, &log)) ADD_FAILURE() << log.Joined();
    return value;
  }

  struct HolderBase {
    virtual ~HolderBase() = default;
  };
  template <class T>
  struct Holder : HolderBase {
    explicit Holder(T* value) : value(value) {}
    std::unique_ptr<T> value;
  };

  CLineLog log;
  DataModel::CCaptureSerializerBuilder builder;
  // Declared before the dictionary and the engine: goes last.
  std::vector<std::unique_ptr<HolderBase>> owned;
  Runtime::CDynamicObjectsDictionary objects;
  std::unique_ptr<CASAppScriptEngine> engine;
};

}  // namespace Wexel::ScriptTest

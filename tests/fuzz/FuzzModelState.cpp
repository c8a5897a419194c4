// The skin model state, as a host's or a preset's state carries it: the input is the state's
// XML, read into a model state and applied to a model of every kind of persistent object
// (parameters, curves, surfaces, strings, collections and their counts); a state that reads
// is written again and read back.
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "appengine/document/ModelState.h"
#include "appengine/model/SkinModelFactory.h"
#include "serialization/XmlDataObject.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using namespace Wexel::AppEngine;

class CQuiet : public Wexel::Core::IMessageLog {
 public:
  void Log(std::int32_t, const char*, std::int32_t) override {}
};

class CDirectInvoker : public Wexel::System::IThreadInvoker {
 public:
  bool InvokeSync(Wexel::Core::ICommand* command, bool owned) override {
    command->Execute();
    if (owned) delete command;
    return true;
  }
  bool InvokeAsync(Wexel::Core::ICommand* command, bool owned) override { return InvokeSync(command, owned); }
  bool IsCurrentThread() override { return true; }
};

const char kModel[] = R"(<MODEL>
<PARAM id="gain" max="10" persistent="true"/>
<PARAM id="mode" type="enumeration" enum_values="a;b;c" persistent="true"/>
<CURVE id="shape" persistent="true"/>
<SURFACE id="field" persistent="true"/>
<STRING id="name" default="x" persistent="true"/>
<COLLECTION id="rows" count="2" max_count="16" persistent="true"><PARAM id="cell" persistent="true"/></COLLECTION>
</MODEL>
)";

CSkinModel& Model() {
  static CQuiet log;
  static CDirectInvoker invoker;
  static CSkinParser parser(&log);
  static CSkinModel model(nullptr, &invoker, nullptr, &log);
  static const bool built = [] {
    const std::string path = WexelFuzz::Folder() + "/state.model";
    std::ofstream(path) << kModel;
    CSkinModelFactory factory(&log, &parser, &model, nullptr);
    return factory.Parse(path.c_str(), true);
  }();
  if (!built) std::abort();
  return model;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CSkinModel& model = Model();
  const std::string text(reinterpret_cast<const char*>(data), size);
  Wexel::Serialization::CXmlDataObject document("State");
  if (!document.Parse(text.c_str())) return 0;
  CModelState state;
  if (!state.DeSerializeFrom(document)) return 0;
  state.ApplyTo(model.GetObjectsDictionary());
  Wexel::Serialization::CXmlDataObject written("State");
  state.SerializeTo(written);
  CModelState again;
  again.DeSerializeFrom(written);
  return 0;
}

// The script model of a skin model: preparing the types, building the objects and
// compiling the scripts of dictionaries of 5 000 and 10 000 identifiers (a tenth of the
// nodes with members of their own), and a collection grown one item at a time to 500, each
// step refreshing the script objects.
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "appengine/model/SkinModelFactory.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureSerializerBuilder.h"
#include "scripting/ASAppScriptEngine.h"
#include "testing/Bench.h"

using namespace Wexel;
using namespace Wexel::AppEngineAngelScript;

namespace {

// Fills a dictionary with count parameters, then times the three steps of making them scriptable
// one by one. The caller applies the name filter.
void BenchDictionary(int count) {
  DataModel::CCaptureSerializerBuilder builder;
  // Declared before the dictionary, whose serializers are built on raw pointers to these
  // parameters, so the parameters are destroyed after it.
  std::vector<std::unique_ptr<DataModel::Objects::CCaptureParam>> params;
  Runtime::CDynamicObjectsDictionary objects;
  // The digits of i make the identifier: 12 gives s0.g1.p2 and 4321 gives s43.g2.p1.
  for (int i = 0; i < count; ++i) {
    params.push_back(std::make_unique<DataModel::Objects::CCaptureParam>());
    params.back()->SetValueClipping(false);
    // Groups of ten parameters under a hundred sections; every tenth group has a member more.
    std::string id =
        "s" + std::to_string(i / 100) + ".g" + std::to_string((i / 10) % 10) + ".p" + std::to_string(i % 10);
    // Replaces the identifier and does not add one: for i = 300 the section gets s3.extra in place
    // of s3.g0.p0, and the total stays at count.
    if (i % 100 == 0) id = "s" + std::to_string(i / 100) + ".extra";
    objects.AddObject(id.c_str(), builder.BuildParamSerializer(params.back().get(), 0), 1);
  }
  // Read once the dictionary is filled, so the memory figure covers the engine, the script model
  // and the compiled code but not the parameters.
  const double before = Bench::ResidentMb();
  std::unique_ptr<CASAppScriptEngine> engine(
      dynamic_cast<CASAppScriptEngine*>(CASAppScriptEngineFactory().CreateScriptEngine()));
  if (!engine) return;
  // The command is created before the model exists and compiled by the Build step below. It names
  // the parameter made for i = 12, which the check at the end reads.
  std::unique_ptr<Core::ICommand> command(engine->CompileCommand("s0.g1.p2 = 0.5;", "", "bench", 0, nullptr));
  const double prepare = Bench::TimeOnce([&] { engine->PreCompile(objects, nullptr); });
  const double build = Bench::TimeOnce([&] { engine->BuildScriptModel(objects); });
  const double compile = Bench::TimeOnce([&] { engine->Build(nullptr); });
  // Left out of the timing. It writes 0.5 through the script model, and params[12] shows whether
  // the value reached the C++ object; if not, the line says ok 0.
  command->Execute();
  Bench::Line("script_model_" + std::to_string(count))
      .Add("identifiers", count)
      .Add("prepare_ms", prepare * 1e3)
      .Add("build_ms", build * 1e3)
      .Add("compile_ms", compile * 1e3)
      .Add("mem_mb", Bench::ResidentMb() - before)
      .Add("ok", params[12]->GetValue() == 0.5 ? 1 : 0);
  // The engine goes before the dictionary from which its script model was built.
  engine.reset();
  objects.Clear();
}

// Drops every message, so that the parser, the model and the factory have a log to write to
// without adding output to the run.
class CNoLog : public Core::IMessageLog {
 public:
  void Log(std::int32_t, const char*, std::int32_t) override {}
};

void BenchCollection() {
  // The process id in the name keeps two runs at the same time from writing the same file.
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("script_model_bench_" + std::to_string(::getpid()) + ".model");
  // The stream is a temporary: it is destroyed at the end of this statement, which flushes and
  // closes the file before Parse opens it. The max_count of 1000 leaves room for the 500 items of
  // the loop.
  std::ofstream(path) << R"(<MODEL><COLLECTION id="list" count="0" max_count="1000" exposed="true">
<PARAM id="$item_id$.v" max="1" exposed="true"/><STRING id="$item_id$.name" exposed="true"/></COLLECTION>
<SCRIPT script="void touch() { list[list.count - 1].v = 1; }"/></MODEL>)";
  CNoLog log;
  AppEngine::CSkinParser parser(&log);
  AppEngine::CSkinModel model(nullptr, nullptr, nullptr, &log);
  AppEngine::CSkinModelFactory factory(&log, &parser, &model, nullptr);
  const bool loaded = factory.Parse(path.string().c_str(), true);
  // Removed right after parsing and ahead of the early return below, so a model that fails to load
  // leaves no file behind.
  std::filesystem::remove(path);
  auto* engine = dynamic_cast<CASAppScriptEngine*>(model.GetScriptEngine());
  auto* count = static_cast<DataModel::ICaptureParam*>(
      model.GetObjectsDictionary()
          .GetObject("list.count")
          ->GetInterface(Runtime::TInterfaceIdentifier<DataModel::ICaptureParam>::Get()));
  if (!loaded || !engine || !count) return;
  // Compiled once and outside the timing, so the loop measures growing the collection and running
  // the call.
  std::unique_ptr<AngelScriptEngine::IASScript> touch(
      engine->GetEngine().CompileScript("touch();", nullptr, "", 0));
  constexpr int kItems = 500;
  bool ok = touch != nullptr;
  const double seconds = Bench::TimeOnce([&] {
    // Starts at 1 because touch writes to list[list.count - 1], and an empty list would make that
    // index -1.
    for (int i = 1; i <= kItems; ++i) {
      count->SetValue(i);
      // touch writes to the item just added, so it depends on the script objects having followed
      // the new count. Execute stands first, so it runs in every round, and one failure keeps ok
      // false.
      ok = touch->Execute(nullptr) && ok;
    }
  });
  Bench::Line("script_model_collection_growth")
      .Add("items", kItems)
      .Add("total_ms", seconds * 1e3)
      .Add("ok", ok ? 1 : 0);
}

}  // namespace

int main(int argc, char** argv) {
  Bench::Start(argc, argv);
  for (int count : {5000, 10000}) {
    if (Bench::Selected("script_model_" + std::to_string(count))) BenchDictionary(count);
  }
  if (Bench::Selected("script_model_collection_growth")) BenchCollection();
  return 0;
}

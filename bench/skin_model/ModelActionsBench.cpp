// Cost of a collection's items, of a directory scan and of a principal-component
// analysis: 64 items of 10 parameters built from a MODEL file, 5,000 files in 200
// folders listed into a collection, and 1,000 preset files of 50 parameters analysed.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "appengine/model/ModelActions.h"
#include "appengine/model/PrincipalComponentActions.h"
#include "appengine/model/SkinModelFactory.h"
#include "datamodel/CaptureCustomProperty.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureString.h"
#include "testing/Bench.h"

namespace {

using namespace Wexel;
using namespace Wexel::AppEngine;
namespace fs = std::filesystem;

// Takes messages without printing them, so output does not add to the measured time; the
// comparison adds 1 for an error and 0 for other types.
class CQuietLog : public Core::IMessageLog {
 public:
  void Log(std::int32_t type, const char*, std::int32_t) override { errors += type == Core::kMessageError; }
  int errors = 0;
};

// Stands in for the model when an action is linked: it resolves ids among the objects added by
// hand and offers neither a thread invoker nor timers.
class CConnect : public IAppModelConnect {
 public:
  // An unknown id gives null. The object returned stays owned by the map.
  Runtime::IDynamicObject* GetObject(const char* id) override {
    auto it = objects.find(id);
    return it == objects.end() ? nullptr : it->second.get();
  }
  System::IThreadInvoker* GetThreadInvoker() override { return nullptr; }
  System::ITimerProvider* GetTimerProvider() override { return nullptr; }
  // Name the interfaces in the call and let the object's type be deduced. One part is added per
  // interface, under the identifier of the type without const, so a const interface is found by
  // its plain id. The map owns only the wrapper; the object itself stays the caller's.
  template <class... I, class T>
  void Add(const std::string& id, T* object) {
    auto dynamic = std::make_unique<Runtime::CDynamicObject>();
    (dynamic->AddPart<I>(object, 0, Runtime::TInterfaceIdentifier<std::remove_const_t<I>>::Get()), ...);
    // Adding an id a second time destroys the wrapper stored under it before.
    objects[id] = std::move(dynamic);
  }
  std::map<std::string, std::unique_ptr<Runtime::CDynamicObject>> objects;
};

// Items with a "path" string only, enough for a scan to publish into.
class CPathsCollection : public DataModel::ICollection {
 public:
  struct CItem : DataModel::ICollectionItem {
    CItem() {
      object.AddPart<DataModel::ICaptureString>(
          &path, 0, Runtime::TInterfaceIdentifier<DataModel::ICaptureString>::Get());
    }
    void Disconnect() override {}
    // Every name but "path" gives null.
    Runtime::IDynamicObject* GetObject(const char* name) override {
      return std::string(name) == "path" ? &object : nullptr;
    }
    // Declared before object, which holds its address, so it is built first and destroyed last.
    DataModel::Objects::CCaptureString path;
    Runtime::CDynamicObject object;
  };
  std::int32_t GetCount() const override { return static_cast<std::int32_t>(items.size()); }
  // Items already there are kept when the count grows: from 3 to 5, items 0 to 2 stay and 3 and 4
  // are made. Shrinking destroys the tail. Neither event is raised, and count must not be negative
  // because it is cast to an unsigned size.
  void SetCount(std::int32_t count) override {
    items.resize(static_cast<std::size_t>(count));
    for (auto& item : items)
      if (!item) item = std::make_unique<CItem>();
  }
  Core::TIArgEventProvider<int>& GetCountEventProvider() const override { return m_count; }
  Core::IEventProvider& GetChangedEventProvider() const override { return m_changed; }
  // The index is not checked, so it must lie between 0 and GetCount() - 1. Items live on the heap,
  // so a pointer stays good when the vector grows.
  DataModel::ICollectionItem* GetItem(int index) const override {
    return items[static_cast<std::size_t>(index)].get();
  }
  bool BuildPrototype() override { return true; }
  void Disconnect() override {}
  std::vector<std::unique_ptr<CItem>> items;

 private:
  // An event source and not the number of items, which GetCount takes from the vector. Mutable,
  // since the const getters hand out plain references.
  mutable Core::TArgEventProvider<int> m_count;
  mutable Core::CEventProvider m_changed;
};

// The process id keeps parallel runs apart. The caller removes the folder when done.
fs::path MakeFolder(const char* name) {
  const fs::path folder = fs::temp_directory_path() / (std::string(name) + std::to_string(::getpid()));
  fs::create_directories(folder);
  return folder;
}

}  // namespace

void CollectionBench() {
  const fs::path folder = MakeFolder("collection_bench_");
  std::string text = R"(<MODEL><COLLECTION id="c" count="64" max_count="64" preprocess_all="false">)";
  // $item_id$ stands for the item, so the third item's first parameter is looked up below as
  // c[2].p0.
  for (int i = 0; i < 10; ++i) text += "<PARAM id=\"$item_id$.p" + std::to_string(i) + "\" max=\"10\"/>";
  text += R"(</COLLECTION><REQUIRED_OBJECTS object_ids="c[*].*"/></MODEL>)";
  std::ofstream(folder / "c.model") << text;
  double best = 1e300;
  int created = 0;
  // Log, parser, model and factory are new in each run, so every parse builds all the items from
  // nothing.
  for (int run = 0; run < 3; ++run) {
    CQuietLog log;
    CSkinParser parser(&log);
    CSkinModel model(nullptr, nullptr, nullptr, nullptr);
    CSkinModelFactory factory(&log, &parser, &model, nullptr);
    best = std::min(
        best, Bench::TimeOnce([&] { factory.Parse((folder / "c.model").string().c_str(), true); }) * 1e3);
    // Starts again in each run, so the figure is that of the last one: 64 items of 10 parameters
    // give 640 when all were built.
    created = 0;
    for (int item = 0; item < 64; ++item)
      for (int p = 0; p < 10; ++p)
        created += model.GetObjectsDictionary().GetObject(
                       ("c[" + std::to_string(item) + "].p" + std::to_string(p)).c_str()) != nullptr;
  }
  Bench::Line("collection_64").Add("build_ms", best).Add("objects", created);
  fs::remove_all(folder);
}

void ScanBench() {
  const fs::path folder = MakeFolder("scan_bench_");
  for (int f = 0; f < 200; ++f) {
    const fs::path sub = folder / ("folder" + std::to_string(f));
    fs::create_directories(sub);
    for (int i = 0; i < 25; ++i) std::ofstream(sub / ("file" + std::to_string(i) + ".preset")) << "x";
  }
  Containers::CNamedAttributes attributes;
  attributes.SetAttribute("root_path", folder.string().c_str());
  // Must equal the id under which the collection is added to the connection below.
  attributes.SetAttribute("files_collection_id", "files");
  attributes.SetAttribute("recursive", "true");
  attributes.SetAttribute("file_types", "*.preset");
  CPathsCollection files;
  CConnect connect;
  connect.Add<DataModel::ICollection>("files", &files);
  // Declared after the collection and the connection, so the action is destroyed before the
  // objects it was linked to.
  std::unique_ptr<ICustomAction> scan(ModelActions::CScanDirectoryActionFactory().CreateAction(attributes));
  scan->Link(connect);
  double best = 1e300;
  // The collection is not emptied between runs, so the second and third start with the items the
  // one before left.
  for (int run = 0; run < 3; ++run) best = std::min(best, Bench::TimeOnce([&] { scan->Execute(); }) * 1e3);
  Bench::Line("scan_directory_5000").Add("ms", best).Add("files", files.GetCount());
  scan->Unlink();
  fs::remove_all(folder);
}

void AnalyzeBench() {
  const fs::path folder = MakeFolder("analyze_bench_");
  constexpr int kFiles = 1000, kParams = 50;
  std::string ids, paths;
  for (int p = 0; p < kParams; ++p) {
    // The two lists run in parallel: entry 3 is p3 in ids and Params/p3 in paths, so both loops
    // must keep the same order.
    ids += (p ? ";p" : "p") + std::to_string(p);
    paths += (p ? ";Params/p" : "Params/p") + std::to_string(p);
  }
  for (int f = 0; f < kFiles; ++f) {
    std::string text = "<Preset><Params";
    // File 1 gives p1 the value (7919 + 104729) % 1000 / 1000 = 0.648. As 7919 shares no factor
    // with 1000, each parameter takes every step from 0 to 0.999 once over the 1,000 files.
    for (int p = 0; p < kParams; ++p)
      text +=
          " p" + std::to_string(p) + "=\"" + std::to_string(((f * 7919 + p * 104729) % 1000) / 1000.0) + "\"";
    std::ofstream(folder / ("preset" + std::to_string(f) + ".xml")) << text << "/></Preset>";
  }
  CConnect connect;
  std::vector<std::unique_ptr<DataModel::Objects::CCaptureParam>> params;
  for (int p = 0; p < kParams; ++p) {
    // Held by pointer so that the address given to the connection stays the same while the vector
    // grows.
    params.push_back(std::make_unique<DataModel::Objects::CCaptureParam>());
    // The range up to 1 covers the values written to the files.
    params.back()->GetInfoObject().SetMax(1);
    connect.Add<const DataModel::IConstCaptureParam>("p" + std::to_string(p), params.back().get());
  }
  DataModel::Objects::CCaptureCustomProperty property;
  connect.Add<DataModel::ICaptureCustomProperty>("map", &property);
  Containers::CNamedAttributes attributes;
  attributes.SetAttribute("property_id", "map");
  attributes.SetAttribute("param_ids", ids.c_str());
  attributes.SetAttribute("param_paths", paths.c_str());
  attributes.SetAttribute("root_path", folder.string().c_str());
  std::unique_ptr<ICustomAction> analyze(ModelActions::CPCAnalyzeActionFactory().CreateAction(attributes));
  // Link needs every parameter and the property in the connection already, so it comes after all
  // the Add calls.
  analyze->Link(connect);
  double best = 1e300;
  for (int run = 0; run < 3; ++run) best = std::min(best, Bench::TimeOnce([&] { analyze->Execute(); }) * 1e3);
  // The cast relies on the class id asked for. If the property holds no such value the pointer is
  // null, and the line reports 0 samples.
  const auto* analysis = static_cast<const ModelActions::CPCADataPropertyValue*>(
      property.GetValue().GetConstInterface(ModelActions::CPCADataPropertyValue::ClassId));
  Bench::Line("pc_analyze_1000x50")
      .Add("ms", best)
      .Add("samples", analysis ? static_cast<int>(analysis->GetModel().GetSamples().rows()) : 0);
  // The result is read first; then the action lets go of the parameters and the property while
  // they still exist.
  analyze->Unlink();
  fs::remove_all(folder);
}

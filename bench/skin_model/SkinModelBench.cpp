// Cost of filling a skin model and of its saved state: 2,000 parameters registered under
// an exposure of 500 patterns, and the capture, write, read and apply of a state of
// 1,000 parameters and 10 collection counts through the XML stream, and the pre-parse,
// build and link of a MODEL file of 2,000 parameters of which 200 are referred to, the
// link step of 1,000 parameter links and 100 multiple links, and 1,000 objects added to
// a model holding 20 group patterns.
#include "testing/Bench.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "appengine/document/ModelState.h"
#include "appengine/document/SkinModel.h"
#include "appengine/model/ObjectLookup.h"
#include "appengine/model/SkinModelFactory.h"
#include "serialization/XmlDataObject.h"

namespace {

using namespace Wexel;
using namespace Wexel::AppEngine;

// The maximum is raised before the value is set, so values up to 1,000 lie inside the range.
// Callers hand the new object to a model and do not delete it themselves.
DataModel::Objects::CCaptureParam* NewParam(double value) {
  auto* param = new DataModel::Objects::CCaptureParam();
  param->GetInfoObject().SetMax(1000);
  param->SetValue(value);
  return param;
}

// Holds nothing but a number: GetItem gives null for every index and SetCount raises no event.
// That is enough for a state that saves and restores counts.
class CBenchCollection : public virtual DataModel::ICollection {
 public:
  std::int32_t GetCount() const override { return m_count; }
  void SetCount(std::int32_t count) override { m_count = count; }
  Core::TIArgEventProvider<int>& GetCountEventProvider() const override { return m_countEvents; }
  Core::IEventProvider& GetChangedEventProvider() const override { return m_changed; }
  DataModel::ICollectionItem* GetItem(int) const override { return nullptr; }
  bool BuildPrototype() override { return true; }
  void Disconnect() override {}

 private:
  int m_count = 0;
  mutable Core::TArgEventProvider<int> m_countEvents;
  mutable Core::CEventProvider m_changed;
};

// Walks all names in the dictionary, so members registered along with a parameter count too, not
// only the parameter's own id. The caller of CreateNamesIterator owns the iterator.
int CountNames(const CSkinModel& model) {
  std::unique_ptr<Containers::IConstValueIterator<const char*>> names(
      model.GetObjectsDictionary().CreateNamesIterator());
  int count = 0;
  for (names->First(); !names->IsDone(); names->Next()) ++count;
  return count;
}

void RegisterBench() {
  CSkinModelExposure exposure;
  // Every fourth parameter and all its members, as a skin that names 500 of them.
  for (int i = 0; i < 500; ++i) exposure.Expose(("p" + std::to_string(i * 4) + ".*").c_str());
  // Overwritten in each run, so it shows the last one.
  int built = 0;
  bool ok = true;
  // The timed body also holds the making of the 2,000 parameters, the count of the names and the
  // destruction of the model, so the figure is more than the cost of AddParam.
  const double seconds = Bench::TimeBest(3, [&] {
    CSkinModel model(nullptr, nullptr, nullptr, nullptr);
    for (int i = 0; i < 2000; ++i)
      ok = model.AddParam(("p" + std::to_string(i)).c_str(), NewParam(i), &exposure, 1) && ok;
    built = CountNames(model);
  });
  Bench::Line("model_register_2000")
      .Add("ms", seconds * 1e3)
      .Add("objects", built)
      .Add("patterns", static_cast<double>(exposure.GetPatterns().size()))
      .Add("ok", ok ? 1.0 : 0.0);
}

// Each run takes the state all the way round: model to state, state to XML, XML to a second state,
// and that one back into the model. A run starts from the values the run before restored.
void StateBench() {
  CSkinModel model(nullptr, nullptr, nullptr, nullptr);
  std::vector<DataModel::Objects::CCaptureParam*> params;
  for (int i = 0; i < 1000; ++i) {
    const std::string id = "param" + std::to_string(i);
    // Here i % 1000 equals i, so each parameter has a value of its own and a mix-up between two
    // would change the result.
    params.push_back(NewParam(i % 1000));
    model.AddParam(id.c_str(), params.back(), nullptr, 1);
    model.AddToPersistentObjects(id.c_str(), nullptr, true);
  }
  std::vector<CBenchCollection*> collections;
  for (int i = 0; i < 10; ++i) {
    const std::string id = "list" + std::to_string(i);
    collections.push_back(new CBenchCollection());
    // Counts run from 1 for list0 to 10 for list9.
    collections.back()->SetCount(i + 1);
    model.AddConnectedCollection(id.c_str(), collections.back(), nullptr, 1);
    model.AddToPersistentObjects(id.c_str(), nullptr, true);
  }
  double capture = 1e300, write = 1e300, read = 1e300, apply = 1e300;
  std::size_t bytes = 0;
  bool ok = true;
  for (int run = 0; run < 5; ++run) {
    CModelState state;
    capture = std::min(capture, Bench::TimeOnce([&] { ok = model.SaveState(state, nullptr, false) && ok; }));
    Serialization::CXmlDataObject stream;
    write = std::min(write, Bench::TimeOnce([&] { ok = stream.WriteObject("state", state) && ok; }));
    // SaveToString allocates the text and leaves it to the caller to free with delete[]. The text
    // is only measured for its size; the read below works on the stream object itself.
    char* text = nullptr;
    stream.SaveToString(text);
    bytes = std::string(text).size();
    delete[] text;
    // A state of its own for the read, so nothing is left in it from the capture.
    CModelState loaded;
    read = std::min(read, Bench::TimeOnce([&] { ok = stream.ReadObject("state", loaded) && ok; }));
    // Set to 0 outside the clock, so that the values checked after the loop can only come from
    // LoadState.
    for (auto* param : params) param->SetValue(0);
    apply = std::min(apply, Bench::TimeOnce([&] { model.LoadState(loaded); }));
  }
  // Spot check on the last of each kind after the fifth run: param999 must be back at 999 and
  // list9 must hold 10.
  ok = ok && params[999]->GetValue() == 999 && collections[9]->GetCount() == 10;
  Bench::Line("model_state_1000")
      .Add("capture_ms", capture * 1e3)
      .Add("write_ms", write * 1e3)
      .Add("read_ms", read * 1e3)
      .Add("apply_ms", apply * 1e3)
      .Add("bytes", static_cast<double>(bytes))
      .Add("ok", ok ? 1.0 : 0.0);
}

// Notes when the link-and-build phase and its link step start.
class CPhaseLog : public Core::IMessageLog {
 public:
  // The texts have to equal the factory's messages letter for letter. If one is worded
  // differently, its time point keeps its default value and the times computed from it mean
  // nothing.
  void Log(std::int32_t type, const char* text, std::int32_t) override {
    if (std::string(text) == "Pre-Linking objects (managing dynamic collections)...")
      linkStart = Bench::Clock::now();
    if (std::string(text) == "Linking objects...") linkStep = Bench::Clock::now();
    if (std::string(text) == "Executing Post Build Commands") linkEnd = Bench::Clock::now();
    errors += type == Core::kMessageError;
  }
  // In the order the phases are reported: linkStart opens the whole phase, linkStep the links
  // alone, and linkEnd marks the commands that follow them. BuildBench measures from the first,
  // LinksBench between the last two.
  Bench::Clock::time_point linkStart, linkStep, linkEnd;
  int errors = 0;
};

// Gives the path of the written file and, through folder, the directory the caller must remove. On
// failure it returns an empty string and leaves folder as it was.
std::string WriteBenchFile(const char* name, const std::string& text, std::string& folder) {
  char pattern[] = "/tmp/model_bench_XXXXXX";
  // mkdtemp replaces the six X characters in place, so the pattern has to be a writable array and
  // not a literal.
  if (!mkdtemp(pattern)) return "";
  folder = pattern;
  const std::string path = folder + "/" + name;
  std::ofstream(path) << text;
  return path;
}

void LinksBench() {
  std::string text = "<MODEL id=\"links\">\n";
  for (int i = 0; i < 1000; ++i) {
    const std::string n = std::to_string(i);
    // Each source starts at 1 and its target has no default, so a 1 in the target shows that the
    // link carried the value.
    text += "<PARAM id=\"s" + n + "\" max=\"10\" default=\"1\"/>\n<PARAM id=\"t" + n + "\" max=\"10\"/>\n";
    text += "<PARAM_LINK from=\"s" + n + "\" to=\"t" + n + "\"/>\n";
  }
  for (int k = 0; k < 100; ++k) {
    std::string from;
    // Each multiple link takes ten sources in a row: m3 is fed by s30 to s39. With the 1,000
    // single links this makes the 1,100 reported.
    for (int i = 0; i < 10; ++i) from += (i ? ";s" : "s") + std::to_string(10 * k + i);
    text += "<PARAM id=\"m" + std::to_string(k) + "\" max=\"10\"/>\n<PARAM_MULTI_LINK from=\"" + from +
            "\" to=\"m" + std::to_string(k) + "\"/>\n";
  }
  text += "</MODEL>\n";
  std::string folder;
  const std::string path = WriteBenchFile("links.model", text, folder);
  if (path.empty()) return;
  double linkMs = 1e300;
  bool ok = true;
  for (int run = 0; run < 3; ++run) {
    CPhaseLog log;
    CSkinParser parser(&log);
    CSkinModel model(nullptr, nullptr, nullptr, nullptr);
    CSkinModelFactory factory(&log, &parser, &model, nullptr);
    // Parse stands first, because the error count is only final once it has returned.
    ok = factory.Parse(path.c_str(), false) && log.errors == 0 && ok;
    linkMs = std::min(linkMs, std::chrono::duration<double, std::milli>(log.linkEnd - log.linkStep).count());
    // The && chain keeps the lookups from running after a failed parse, as their results are used
    // without a test for null. m99 takes its value from s990 to s999, all at 1.
    ok = ok && GetParamObjectById(model.GetObjectsDictionary(), "t999")->GetValue() == 1 &&
         GetParamObjectById(model.GetObjectsDictionary(), "m99")->GetValue() == 1;
  }
  Bench::Line("model_links_1000").Add("link_ms", linkMs).Add("links", 1100).Add("ok", ok ? 1.0 : 0.0);
  // The file goes first, because rmdir removes only an empty directory.
  std::remove(path.c_str());
  rmdir(folder.c_str());
}

// The model starts with 20 groups and none of the objects they ask for; the clock covers adding
// those afterwards, when each new id has to be held against the patterns.
void GroupPatternsBench() {
  std::string text = "<MODEL id=\"groups\">\n";
  for (int k = 0; k < 20; ++k) {
    const std::string n = std::to_string(k);
    // The underscore matters: osc1_* takes osc1_21 but not osc10_30, so each object belongs to one
    // group only.
    text += "<GROUP id=\"g" + n + "\" object_ids=\"osc" + n + "_*\" object_aliases=\"v*\"/>\n";
  }
  text += "</MODEL>\n";
  std::string folder;
  const std::string path = WriteBenchFile("groups.model", text, folder);
  if (path.empty()) return;
  double addMs = 1e300;
  bool ok = true;
  for (int run = 0; run < 3; ++run) {
    CPhaseLog log;
    CSkinParser parser(&log);
    CSkinModel model(nullptr, nullptr, nullptr, nullptr);
    CSkinModelFactory factory(&log, &parser, &model, nullptr);
    ok = factory.Parse(path.c_str(), false) && ok;
    // The objects themselves, without their sub-objects.
    CSkinModelExposure only;
    std::vector<std::string> ids;
    // Ids are spread over the groups in turn: number 27 becomes osc7_27, and each group gets 50 of
    // the 1,000. They are built ahead so the clock does not include making the strings.
    for (int i = 0; i < 1000; ++i) ids.push_back("osc" + std::to_string(i % 20) + "_" + std::to_string(i));
    for (const std::string& id : ids) only.Expose(id.c_str());
    addMs = std::min(addMs, Bench::TimeOnce([&] {
                              for (int i = 0; i < 1000; ++i)
                                ok = model.AddParam(ids[i].c_str(), NewParam(i), &only, 1) && ok;
                            }) * 1e3);
  }
  Bench::Line("group_patterns_1000").Add("add_ms", addMs).Add("patterns", 20).Add("ok", ok ? 1.0 : 0.0);
  std::remove(path.c_str());
  rmdir(folder.c_str());
}

void BuildBench() {
  std::string text = "<MODEL id=\"bench\">\n<REQUIRED_OBJECTS object_ids=\"";
  // Every tenth parameter, from p0 to p1990, which makes 200 names; the list ends with a
  // separator.
  for (int i = 0; i < 2000; i += 10) text += "p" + std::to_string(i) + ";";
  text += "\"/>\n";
  for (int i = 0; i < 2000; ++i) {
    text += "<PARAM id=\"p" + std::to_string(i) + "\" min=\"0\" max=\"10\" default=\"1\" unit=\"dB\"/>\n";
  }
  text += "</MODEL>\n";
  char folder[] = "/tmp/model_build_XXXXXX";
  if (!mkdtemp(folder)) return;
  const std::string path = std::string(folder) + "/bench.model";
  std::ofstream(path) << text;
  // The same file is built with and without the pre-parse, so that the created counts and build
  // times of the two lines can be compared.
  for (const bool preParse : {true, false}) {
    double preParseMs = 1e300, buildMs = 1e300, linkMs = 1e300;
    int created = 0;
    bool ok = true;
    for (int run = 0; run < 3; ++run) {
      CPhaseLog log;
      CSkinParser parser(&log);
      CSkinModel model(nullptr, nullptr, nullptr, nullptr);
      CSkinModelFactory factory(&log, &parser, &model, nullptr);
      if (preParse)
        preParseMs =
            std::min(preParseMs, Bench::TimeOnce([&] { ok = factory.PreParse(path.c_str()) && ok; }) * 1e3);
      // The build runs from here to the factory's pre-linking message, and the link from that
      // message to the return of Parse, so this link time includes the commands run after the
      // links.
      const auto start = Bench::Clock::now();
      ok = factory.Parse(path.c_str(), false) && ok;
      const auto end = Bench::Clock::now();
      buildMs = std::min(buildMs, std::chrono::duration<double, std::milli>(log.linkStart - start).count());
      linkMs = std::min(linkMs, std::chrono::duration<double, std::milli>(end - log.linkStart).count());
      created = 0;
      for (int i = 0; i < 2000; ++i)
        created += model.GetObjectsDictionary().GetObject(("p" + std::to_string(i)).c_str()) != nullptr;
    }
    // Without a pre-parse the start value was never replaced, so 0 is printed in its place.
    Bench::Line(preParse ? "model_build_2000" : "model_build_2000_no_preparse")
        .Add("preparse_ms", preParse ? preParseMs : 0.0)
        .Add("build_ms", buildMs)
        .Add("link_ms", linkMs)
        .Add("created", created)
        .Add("total", 2000)
        .Add("ok", ok ? 1.0 : 0.0);
  }
  std::remove(path.c_str());
  rmdir(folder);
}

}  // namespace

// Defined in ModelActionsBench.cpp. They are declared outside the unnamed namespace, because
// inside it they would name other functions local to this file and the link would fail.
void CollectionBench();
void ScanBench();
void AnalyzeBench();

int main(int argc, char** argv) {
  Bench::Start(argc, argv);
  if (Bench::Selected("model_register_2000")) RegisterBench();
  if (Bench::Selected("model_state_1000")) StateBench();
  // This one name yields two lines, with and without the pre-parse; the second has no selection of
  // its own.
  if (Bench::Selected("model_build_2000")) BuildBench();
  if (Bench::Selected("model_links_1000")) LinksBench();
  if (Bench::Selected("group_patterns_1000")) GroupPatternsBench();
  if (Bench::Selected("collection_64")) CollectionBench();
  if (Bench::Selected("scan_directory_5000")) ScanBench();
  if (Bench::Selected("pc_analyze_1000x50")) AnalyzeBench();
  return 0;
}

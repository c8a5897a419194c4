// The principal-component actions over presets the test writes: values read by path
// below the root element, rejected files, the analysis against figures computed with
// numpy from the same positions, the stored form's bytes and its hostile forms, and
// projection and synthesis on the map.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "appengine/model/PrincipalComponentActions.h"
#include "datamodel/CaptureCustomProperty.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureString.h"
#include "datamodel/SharedMetadata.h"
#include "serialization/MemDataObject.h"

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace principalComponentActionsTest {

namespace {

using namespace Wexel;
using namespace Wexel::AppEngine;
using namespace Wexel::AppEngine::ModelActions;
using DataModel::Objects::CCaptureParam;
namespace fs = std::filesystem;

// Keeps errors alone; the tests compare the list or check that it is empty.
class CTextLog : public Core::IMessageLog {
 public:
  void Log(std::int32_t type, const char* text, std::int32_t) override {
    if (type == Core::kMessageError) errors.emplace_back(text);
  }
  std::vector<std::string> errors;
};

// Offers neither an invoker nor timers, so the actions under test have to finish inside Execute.
// An unknown identifier gives null, which the test of unresolved entries depends on.
class CTestConnect : public IAppModelConnect {
 public:
  Runtime::IDynamicObject* GetObject(const char* id) override {
    auto it = objects.find(id);
    return it == objects.end() ? nullptr : it->second.get();
  }
  System::IThreadInvoker* GetThreadInvoker() override { return nullptr; }
  System::ITimerProvider* GetTimerProvider() override { return nullptr; }
  template <class... I, class T>
  void Add(const std::string& id, T* object) {
    auto dynamic = std::make_unique<Runtime::CDynamicObject>();
    (dynamic->AddPart<I>(object, 0, Runtime::TInterfaceIdentifier<std::remove_const_t<I>>::Get()), ...);
    objects[id] = std::move(dynamic);
  }
  // Registers a parameter as writable and as read-only, so one object serves actions that read it
  // and actions that write it.
  void AddParam(const std::string& id, CCaptureParam* param) {
    Add<DataModel::ICaptureParam, const DataModel::IConstCaptureParam>(id, param);
  }
  std::map<std::string, std::unique_ptr<Runtime::CDynamicObject>> objects;
};

// The maximum goes in before the value, so the value is set against the intended range. The range
// starts at 0, which makes the position value / max: a cutoff of 5 with maximum 10 lies at 0.5.
std::unique_ptr<CCaptureParam> Param(double max, double value, double defaultValue = 0) {
  auto param = std::make_unique<CCaptureParam>();
  param->GetInfoObject().SetMax(max);
  param->GetInfoObject().SetDefaultValue(defaultValue);
  param->SetValue(value);
  return param;
}

// Six presets of three parameters; cutoff runs 0..10, so its position is a tenth of
// its value. f3 has no mix (its default 0.5 counts), f5's cutoff is no number (0).
const char* const kPresets[][2] = {
    {"f1.xml", R"(gain="0.1" cutoff="2" mix="0.9")"},
    {"f2.xml", R"(gain="0.4" cutoff="5" mix="0.3")"},
    {"f3.xml", R"(gain="0.8" cutoff="1")"},
    {"f4.xml", R"(gain="0.6" cutoff="8" mix="0.2")"},
    {"f5.xml", R"(gain="0.3" cutoff="abc" mix="0.7")"},
    {"sub/f6.xml", R"(gain="0.9" cutoff="6" mix="0.1")"},
};
// numpy over the positions above: eigh of the scatter matrix of the centred samples,
// the share of the two largest eigenvalues, and the projection on the eigenvectors
// scaled column by column to 0..1 (largest component as x, second as y).
const double kEigenvalues[] = {0.02729118, 0.29707478, 1.11230071};
// The two largest eigenvalues over the sum of all three: (0.29707478 + 1.11230071) / 1.43666667 =
// 0.981004.
const double kExplained = 0.9810038224774712;
// Scaling makes each column reach both ends once: f1 and f6 hold 1 and 0 in x, f4 and f3 in y. The
// keys carry neither folder nor extension, so sub/f6.xml appears as f6.
const std::map<std::string, std::pair<double, double>> kMap = {
    {"f1", {1.0, 0.9286094564300469}},
    {"f2", {0.3857784241870898, 0.9055002425665477}},
    {"f3", {0.5094228804171456, 0.0}},
    {"f4", {0.09451786228786356, 1.0}},
    {"f5", {0.8952013046042354, 0.4754570490299145}},
    {"f6", {0.0, 0.4300431935366332}},
};

// Holds the preset files, the parameters they describe and the targets of the analysis. Analyze
// fills the property, the results string and the accuracy; the projection and synthesis tests then
// work from that property.
class PCFixture : public testing::Test {
 protected:
  void SetUp() override {
    root = fs::path(testing::TempDir()) / ("presets_" + std::to_string(::getpid()));
    // Made before the presets are written, since one of them lies in sub and an ofstream creates
    // no folder.
    fs::create_directories(root / "sub");
    for (const auto& [name, attributes] : kPresets)
      std::ofstream(root / name) << "<Preset><Params " << attributes << "/><Other/></Preset>";
    // The *.xml filter of Analyze passes this file by; the collection test names it on purpose as
    // an input that yields no values.
    std::ofstream(root / "notes.txt") << "not a preset";
    gain = Param(1, 0);
    cutoff = Param(10, 0);
    // The default 0.5 is what f3 gets for its missing mix; with a maximum of 1 that is also its
    // position.
    mix = Param(1, 0, 0.5);
    accuracy = Param(1, 0);
    connect.AddParam("gain", gain.get());
    connect.AddParam("cutoff", cutoff.get());
    connect.AddParam("mix", mix.get());
    connect.AddParam("accuracy", accuracy.get());
    // Found as writable and as read-only, because the analysis stores its result here and the
    // other two actions read it back.
    connect.Add<DataModel::ICaptureCustomProperty, const DataModel::IConstCaptureCustomProperty>("map",
                                                                                                 &property);
    connect.Add<DataModel::ICaptureString>("results", &results);
  }
  void TearDown() override { fs::remove_all(root); }

  // Creates, links and runs one analysis. Callers may drop the returned action at once, as the
  // outcome stays in the fixture's property, results and accuracy. No recursive attribute is set,
  // yet sub/f6.xml is expected among the samples, so this action enters folders by itself.
  std::unique_ptr<ICustomAction> Analyze(const char* paths, const char* ids = "gain;cutoff;mix") {
    Containers::CNamedAttributes a;
    a.SetAttribute("property_id", "map");
    a.SetAttribute("param_ids", ids);
    a.SetAttribute("param_paths", paths);
    a.SetAttribute("root_path", root.string().c_str());
    a.SetAttribute("wildcards", "*.xml");
    a.SetAttribute("results_string_id", "results");
    a.SetAttribute("accuracy_param_id", "accuracy");
    std::unique_ptr<ICustomAction> action(CPCAnalyzeActionFactory().CreateAction(a));
    action->SetMessageLog(&log);
    EXPECT_TRUE(action->Link(connect));
    action->Execute();
    return action;
  }
  // Needs an analysis in the property, because the pointer is used unchecked. Call it again after
  // another Analyze instead of keeping the reference, since that run sets a new value.
  const CPCADataPropertyValue& Analysis() {
    return *static_cast<const CPCADataPropertyValue*>(
        property.GetValue().GetConstInterface(CPCADataPropertyValue::ClassId));
  }
  // "name;x;y" lines of the results string.
  std::map<std::string, std::pair<double, double>> Results() {
    // Keyed by name, so comparing the number of rows with the expected map also catches a name
    // that appears twice.
    std::map<std::string, std::pair<double, double>> rows;
    std::istringstream lines(results.GetValue());
    std::string line;
    while (std::getline(lines, line)) {
      // For "f1;1;0.5" a is 2 and b is 4: the name is the first two characters, x is the single
      // character between the separators, and y is the rest from 5 on. A field that is no number
      // makes stod throw.
      const std::size_t a = line.find(';'), b = line.find(';', a + 1);
      rows[line.substr(0, a)] = {std::stod(line.substr(a + 1, b - a - 1)), std::stod(line.substr(b + 1))};
    }
    return rows;
  }
  // Takes an rvalue so a test can pass a temporary factory. The extra attributes go in last and
  // can replace a default such as param_ids. Linking is left to the test, which first has to add x
  // and y to the model.
  std::unique_ptr<ICustomAction> Make(ICustomActionFactory&& factory,
                                      std::map<std::string, std::string> extra) {
    Containers::CNamedAttributes a;
    a.SetAttribute("property_id", "map");
    a.SetAttribute("param_ids", "gain;cutoff;mix");
    a.SetAttribute("x_param_id", "x");
    a.SetAttribute("y_param_id", "y");
    for (const auto& [name, value] : extra) a.SetAttribute(name.c_str(), value.c_str());
    std::unique_ptr<ICustomAction> action(factory.CreateAction(a));
    action->SetMessageLog(&log);
    return action;
  }

  fs::path root;
  CTextLog log;
  CTestConnect connect;
  std::unique_ptr<CCaptureParam> gain, cutoff, mix, accuracy;
  DataModel::Objects::CCaptureCustomProperty property;
  DataModel::Objects::CCaptureString results;
};

TEST_F(PCFixture, AnalysisMatchesAnIndependentComputation) {
  Analyze("Params/gain;Params/cutoff;Params/mix");
  const Math::CPrincipalComponents& model = Analysis().GetModel();
  // These two assertions protect the indexing below: the loop reads three eigenvalues.
  ASSERT_EQ(model.GetSamples().rows(), 6);
  ASSERT_EQ(model.GetEigenvalues().size(), 3);
  // The eigenvalues come in ascending order, so the last one belongs to x. The tolerance is 1e-7
  // because the constants are written with eight decimals.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(model.GetEigenvalues()[i], kEigenvalues[i], 1e-7);
  EXPECT_NEAR(accuracy->GetValue(), kExplained, 1e-12);
  const auto rows = Results();
  ASSERT_EQ(rows.size(), kMap.size());
  // An eigenvector's sign is the solver's: a component may run the other way.
  const bool flipX = std::fabs(rows.at("f1").first - kMap.at("f1").first) > 0.5;
  // f1 can decide both axes because it lies far from the middle: a mirrored y would be 0.0714
  // instead of 0.9286, a difference of 0.857. f2 could not, as its x of 0.386 would move by just
  // 0.23.
  const bool flipY = std::fabs(rows.at("f1").second - kMap.at("f1").second) > 0.5;
  for (const auto& [name, expected] : kMap) {
    // Since a column is scaled to 0..1, a reversed sign turns a position p into 1 - p.
    EXPECT_NEAR(rows.at(name).first, flipX ? 1 - expected.first : expected.first, 1e-9) << name;
    EXPECT_NEAR(rows.at(name).second, flipY ? 1 - expected.second : expected.second, 1e-9) << name;
  }
}

TEST_F(PCFixture, PathsStartBelowTheRootElementAndMismatchedListsRejectEveryFile) {
  struct Case {
    const char* paths;
    const char* ids;
    int samples;
  } cases[] = {
      {"Params/gain;Params/cutoff;Params/mix", "gain;cutoff;mix", 6},
      {"Params/gain;Params/cutoff", "gain;cutoff;mix", 0},  // two values for three variables
      {"Params/gain;;Params/mix", "gain;cutoff;mix", 0},    // an entry walked without a value
      {"Preset/Params/gain;Params/mix", "gain;mix", 6},     // the root's name finds nothing: the default
  };
  // The cases share one property, so the zeros also show that a run without usable files replaces
  // the six samples of the case before with an empty analysis.
  for (const Case& c : cases) {
    Analyze(c.paths, c.ids);
    EXPECT_EQ(Analysis().GetModel().GetSamples().rows(), c.samples) << c.paths;
  }
  // The last case read gain from nowhere: every sample holds its default position 0.
  EXPECT_EQ(Analysis().GetModel().GetSamples().col(0).maxCoeff(), 0.0);
  // Rejected files and paths that lead nowhere are not errors: nothing is logged for them.
  EXPECT_TRUE(log.errors.empty());
}

// Items holding what the analysis reads and writes: "path", "name", "x" and "y".
class CItemsCollection : public DataModel::ICollection {
 public:
  // The dynamic objects point at the item's own members, so an item must not move; the collection
  // holds items by pointer and can be resized freely.
  struct CItem : DataModel::ICollectionItem {
    CItem() {
      Add<DataModel::ICaptureString, const DataModel::IConstCaptureString>("path", &path);
      Add<DataModel::ICaptureString, const DataModel::IConstCaptureString>("name", &name);
      Add<DataModel::ICaptureParam>("x", &x);
      Add<DataModel::ICaptureParam>("y", &y);
      // Map coordinates run from 0 to 1, so x and y get that range.
      x.GetInfoObject().SetMax(1);
      y.GetInfoObject().SetMax(1);
    }
    template <class... I, class T>
    void Add(const char* id, T* object) {
      auto dynamic = std::make_unique<Runtime::CDynamicObject>();
      (dynamic->AddPart<I>(object, 0, Runtime::TInterfaceIdentifier<std::remove_const_t<I>>::Get()), ...);
      objects[id] = std::move(dynamic);
    }
    void Disconnect() override {}
    // The identifier must be one of the four added in the constructor; at() throws for another.
    Runtime::IDynamicObject* GetObject(const char* id) override { return objects.at(id).get(); }
    DataModel::Objects::CCaptureString path, name;
    CCaptureParam x, y;
    std::map<std::string, std::unique_ptr<Runtime::CDynamicObject>> objects;
  };
  std::int32_t GetCount() const override { return static_cast<std::int32_t>(items.size()); }
  void SetCount(std::int32_t count) override {
    items.resize(static_cast<std::size_t>(count));
    for (auto& item : items)
      if (!item) item = std::make_unique<CItem>();
  }
  Core::TIArgEventProvider<int>& GetCountEventProvider() const override { return m_count; }
  Core::IEventProvider& GetChangedEventProvider() const override { return m_changed; }
  DataModel::ICollectionItem* GetItem(int index) const override {
    // The index must lie in 0..count-1; there is no check here.
    return items[static_cast<std::size_t>(index)].get();
  }
  bool BuildPrototype() override { return true; }
  void Disconnect() override {}
  std::vector<std::unique_ptr<CItem>> items;

 private:
  mutable Core::TArgEventProvider<int> m_count;
  mutable Core::CEventProvider m_changed;
};

TEST_F(PCFixture, InputFilesCollectionChoosesTheFilesAndTheResultsGoToItems) {
  // Local to the test, while the fixture's model keeps pointers to both, so they can be looked up
  // only until this test body ends.
  CItemsCollection inputs, map;
  inputs.SetCount(4);
  const char* const paths[] = {"f1.xml", "f2.xml", "notes.txt", "sub/f6.xml"};
  // The paths are relative to root_path. No wildcards are given: the list alone chooses the files,
  // so f3, f4 and f5 stay out.
  for (int i = 0; i < 4; ++i) inputs.items[std::size_t(i)]->path.SetValue(paths[i]);
  connect.Add<DataModel::ICollection>("inputs", &inputs);
  connect.Add<DataModel::ICollection>("points", &map);
  Containers::CNamedAttributes a;
  a.SetAttribute("property_id", "map");
  a.SetAttribute("param_ids", "gain;cutoff;mix");
  a.SetAttribute("param_paths", "Params/gain;Params/cutoff;Params/mix");
  a.SetAttribute("root_path", root.string().c_str());
  a.SetAttribute("io_files_collection_id", "inputs");
  a.SetAttribute("results_collection_id", "points");
  std::unique_ptr<ICustomAction> action(CPCAnalyzeActionFactory().CreateAction(a));
  action->SetMessageLog(&log);
  ASSERT_TRUE(action->Link(connect));
  action->Execute();
  // The text file gives no values: three files are analysed, and the input list keeps them.
  EXPECT_EQ(Analysis().GetModel().GetSamples().rows(), 3);
  ASSERT_EQ(inputs.GetCount(), 3);
  // notes.txt stood at index 2. It is taken out of the list and sub/f6.xml moves up from index 3.
  EXPECT_STREQ(inputs.items[2]->path.GetValue(), "sub/f6.xml");
  ASSERT_EQ(map.GetCount(), 3);
  // The results keep the order of the input files, with the bare name in place of the path.
  EXPECT_STREQ(map.items[0]->name.GetValue(), "f1");
  EXPECT_STREQ(map.items[2]->name.GetValue(), "f6");
  for (const auto& item : map.items) {
    EXPECT_GE(item->x.GetValue(), 0);
    EXPECT_LE(item->x.GetValue(), 1);
  }
  // Each component spans its whole range over the samples.
  double low = 1, high = 0;
  for (const auto& item : map.items) {
    low = std::min(low, item->x.GetValue());
    high = std::max(high, item->x.GetValue());
  }
  // Compared exactly: scaling must put the smallest sample on 0 and the largest on 1 without a
  // rounding rest. This looks at x alone.
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 1);
}

TEST(PCADataPropertyValue, StoredFormIsTheSamplesColumnByColumn) {
  CPCADataPropertyValue value;
  // Set before any sample is added: a sample has to bring as many values as there are variables,
  // here 2.
  value.GetModel().SetVariablesCount(2);
  const double samples[3][2] = {{1, 4}, {2, 5}, {3, 6}};
  for (const auto& sample : samples) value.GetModel().AddSample(sample, 2);
  value.Recompute();
  Serialization::CMemDataObject stream;
  ASSERT_TRUE(value.SerializeTo(stream));
  std::int64_t variables = 0, values = 0;
  ASSERT_TRUE(stream.ReadInt64("variables_count", variables));
  ASSERT_TRUE(stream.ReadInt64("values_count", values));
  EXPECT_EQ(variables, 2);
  // values_count is the number of samples per variable, 3, not the number of stored doubles, which
  // is 2 * 3 = 6.
  EXPECT_EQ(values, 3);
  std::uint8_t* data = nullptr;
  std::uint64_t size = 0;
  ASSERT_TRUE(stream.ReadData("binary_data", data, size));
  // The read hands over an array; owning it here frees it even if the next assertion leaves the
  // test.
  std::unique_ptr<std::uint8_t[]> owned(data);
  // Six doubles of 8 bytes. This must hold before the copy below, which takes 48 bytes without
  // asking.
  ASSERT_EQ(size, 48u);
  double read[6];
  std::memcpy(read, data, 48);
  // Samples went in as rows (1,4), (2,5), (3,6) and are stored by variable: first 1, 2, 3, then 4,
  // 5, 6.
  EXPECT_EQ(std::vector<double>(read, read + 6), (std::vector<double>{1, 2, 3, 4, 5, 6}));

  CPCADataPropertyValue back;
  ASSERT_TRUE(back.DeSerializeFrom(stream));
  EXPECT_TRUE(back.Equals(value));
  // Nothing here calls Recompute on the value read back, so reading has to redo the analysis from
  // the stored samples.
  EXPECT_TRUE(back.GetModel().IsAnalysed());
  std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> clone(back.Clone());
  EXPECT_TRUE(clone->Equals(value));
}

TEST(PCADataPropertyValue, HostileStoredFormsReadAsAnEmptyAnalysis) {
  struct Case {
    std::int64_t variables, values;
    std::uint64_t bytes;
    bool ok;
  } cases[] = {
      {0, 0, 0, true},                // empty: still read
      {2, 3, 48, true},               //
      {-2, 3, 48, false},             // negative counts
      {2, -3, 48, false},             //
      {1 << 20, 1 << 20, 48, false},  // a product over the limit
      {INT64_MAX, 2, 48, false},      // one that would overflow
      {2, 3, 40, false},              // data shorter than the counts
      {2, 3, 56, false},              // and longer
  };
  for (const Case& c : cases) {
    Serialization::CMemDataObject stream;
    stream.WriteInt64("variables_count", c.variables);
    stream.WriteInt64("values_count", c.values);
    // The counts 2 and 3 ask for 2 * 3 * 8 = 48 bytes. The last two cases offer one double less
    // (40) and one more (56), and both must fail.
    std::vector<std::uint8_t> bytes(c.bytes, 0);
    stream.WriteData("binary_data", bytes.data(), bytes.size());
    CPCADataPropertyValue value;
    // The value starts with one sample, so a failed read has to clear it; leaving it untouched
    // would show one row below.
    value.GetModel().SetVariablesCount(1);
    const double one = 1;
    value.GetModel().AddSample(&one, 1);
    EXPECT_EQ(value.DeSerializeFrom(stream), c.ok) << c.variables << " " << c.values << " " << c.bytes;
    // The empty form is read successfully and must also drop the old sample.
    if (!c.ok || c.values == 0) {
      EXPECT_EQ(value.GetModel().GetSamples().rows(), 0) << c.variables;
    }
  }
}

TEST_F(PCFixture, ProjectPlacesAPresetWhereTheAnalysisPutIt) {
  Analyze("Params/gain;Params/cutoff;Params/mix");
  auto x = Param(1, 0), y = Param(1, 0);
  // Added before Link, which looks the identifiers up.
  connect.AddParam("x", x.get());
  connect.AddParam("y", y.get());
  std::unique_ptr<ICustomAction> project = Make(CPCProjectActionFactory(), {});
  ASSERT_TRUE(project->Link(connect));
  // These are the values of f2.xml, so the projection must land on the point the analysis gave f2.
  // The expectation comes from Results and not from the numpy table, which makes the solver's
  // choice of sign irrelevant.
  gain->SetValue(0.4);
  cutoff->SetValue(5);
  mix->SetValue(0.3);
  project->Execute();
  EXPECT_NEAR(x->GetValue(), Results().at("f2").first, 1e-9);
  EXPECT_NEAR(y->GetValue(), Results().at("f2").second, 1e-9);
}

TEST_F(PCFixture, SynthesizeWritesTheUnlockedTargetsAndNamesTheClosestPoint) {
  Analyze("Params/gain;Params/cutoff;Params/mix");
  // closest starts at -1, a value that is no index, so the check for 0 or more proves that the
  // action wrote it.
  auto x = Param(1, 0), y = Param(1, 0), closest = Param(100, -1);
  connect.AddParam("x", x.get());
  connect.AddParam("y", y.get());
  connect.AddParam("closest", closest.get());
  DataModel::Objects::CMTSharedMetadata locked;
  // Locks cutoff alone; gain and mix remain free and must be written in both rounds.
  locked.AddLockedParamWithDefault(true);
  cutoff->GetInfoObject().SetMetadataFactory(&locked);
  std::vector<std::string> names;
  for (const auto& row : Results()) names.push_back(row.first);
  const auto f4 = Results().at("f4");
  // The empty round leaves the attribute out and tests the default; "1" makes the action write
  // locked targets too.
  for (const char* ignore : {"", "1"}) {
    std::map<std::string, std::string> extra = {{"closest_item_param_id", "closest"}};
    if (*ignore) extra["ignore_locked_params"] = ignore;
    std::unique_ptr<ICustomAction> synthesize = Make(CPCSynthesizeActionFactory(), extra);
    ASSERT_TRUE(synthesize->Link(connect));
    // Reset in each round so that a match comes from this Execute and not from the round before.
    gain->SetValue(0);
    cutoff->SetValue(0);
    mix->SetValue(0);
    x->SetValue(f4.first);
    y->SetValue(f4.second);
    synthesize->Execute();
    // f4 holds gain 0.6, cutoff 8 and mix 0.2. On a sample's own point the synthesis must return
    // that sample's values, although the two map axes explain just about 98 percent of the spread.
    EXPECT_NEAR(gain->GetValue(), 0.6, 1e-9) << ignore;
    EXPECT_NEAR(mix->GetValue(), 0.2, 1e-9) << ignore;
    // Locked and told to leave locked targets alone (the default): unchanged.
    EXPECT_NEAR(cutoff->GetValue(), *ignore ? 8.0 : 0.0, 1e-9) << ignore;
    ASSERT_GE(closest->GetValue(), 0);
    // Indexes 0 to 5 are the six presets; the corners of the map follow from 6.
    ASSERT_LT(closest->GetValue(), 6);
    synthesize->Unlink();
  }
  // At a corner of the map the closest point is one of the four corners.
  std::unique_ptr<ICustomAction> synthesize =
      Make(CPCSynthesizeActionFactory(), {{"closest_item_param_id", "closest"}});
  ASSERT_TRUE(synthesize->Link(connect));
  // No preset lies on a corner: the one with x at 0 has y at 0.43 or, mirrored, 0.57. The nearest
  // point is therefore the corner itself.
  x->SetValue(0);
  y->SetValue(0);
  synthesize->Execute();
  EXPECT_GE(closest->GetValue(), 6);
}

TEST_F(PCFixture, SynthesisJustBelowTheTopWritesExactlyTheMaximum) {
  CPCADataPropertyValue value;
  value.GetModel().SetVariablesCount(3);
  // The gain of the second sample is 5e-11 short of 1, close enough that the synthesis has to
  // write the maximum itself.
  const double samples[][3] = {{0.2, 0.1, 0.3}, {0.99999999995, 0.7, 0.4}, {0.5, 0.4, 0.9}, {0.1, 0.9, 0.6}};
  for (const auto& sample : samples) value.GetModel().AddSample(sample, 3);
  value.Recompute();
  // The analysis is placed straight into the property; no preset file and no analyze action take
  // part.
  property.SetValue(value);
  Eigen::MatrixXd projection;
  value.GetModel().GetNormalizedProjection(projection);
  // Row 1 is the second sample. Components are ordered by rising eigenvalue, so of the three
  // columns the last, 2, gives x and column 1 gives y.
  auto x = Param(1, projection(1, 2)), y = Param(1, projection(1, 1));
  connect.AddParam("x", x.get());
  connect.AddParam("y", y.get());
  std::unique_ptr<ICustomAction> synthesize =
      Make(CPCSynthesizeActionFactory(), {{"param_ids", "gain;mix;cutoff"}});
  ASSERT_TRUE(synthesize->Link(connect));
  synthesize->Execute();
  // An exact comparison on purpose: 0.99999999995 would pass a tolerance of 1e-9. gain stands
  // first in param_ids and so takes the first variable of the samples.
  EXPECT_EQ(gain->GetValue(), 1.0);
}

TEST_F(PCFixture, UnresolvedEntriesAreReportedAtLinkAndSkipped) {
  Analyze("Params/gain;Params/cutoff;Params/mix");
  auto x = Param(1, 0.5), y = Param(1, 0.5);
  connect.AddParam("x", x.get());
  connect.AddParam("y", y.get());
  // Both factories exist before the loop starts, and each is owned from the top of its own round.
  // The body uses EXPECT and no ASSERT, so a failure in the first round does not keep the second
  // from running and freeing its factory.
  for (ICustomActionFactory* factory : std::initializer_list<ICustomActionFactory*>{
           new CPCProjectActionFactory(), new CPCSynthesizeActionFactory()}) {
    std::unique_ptr<ICustomActionFactory> owned(factory);
    // Emptied so that each action has to report the missing entry itself.
    log.errors.clear();
    Containers::CNamedAttributes a;
    a.SetAttribute("property_id", "map");
    a.SetAttribute("param_ids", "gain;nothere;mix");
    a.SetAttribute("x_param_id", "x");
    a.SetAttribute("y_param_id", "y");
    std::unique_ptr<ICustomAction> action(factory->CreateAction(a));
    action->SetMessageLog(&log);
    // Link succeeds with an entry missing, unlike the sequence action's. Since the list is checked
    // after Execute, it also shows that running adds no second message.
    EXPECT_TRUE(action->Link(connect));
    action->Execute();  // must not touch the missing entry
    EXPECT_EQ(log.errors, (std::vector<std::string>{"nothere: Unknown identifier (object does not exist)."}));
  }
}

TEST(PCActionFactories, FlagsAndRootsAreReadAsWritten) {
  Containers::CNamedAttributes a;
  a.SetAttribute("ignore_locked_params", "1");
  // No property and no parameter identifiers are given, and the action is still created:
  // attributes that are absent do not stop the factory.
  std::unique_ptr<ICustomAction> action(CPCSynthesizeActionFactory().CreateAction(a));
  EXPECT_NE(action, nullptr);
  // The factory it was cloned from is a temporary and gone after this line, so the clone must
  // stand on its own.
  std::unique_ptr<ICustomActionFactory> clone(CPCAnalyzeActionFactory().Clone());
  EXPECT_NE(std::unique_ptr<ICustomAction>(clone->CreateAction(a)), nullptr);
  // The object factory makes empty analyses for stored states.
  std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> made(
      static_cast<DataModel::Objects::IDynamicPropertyValue*>(Runtime::CreateObject(
          CPCADataPropertyValue::ClassId, DataModel::Objects::IDynamicPropertyValue::InterfaceId)));
  // The value is created by its class identifier alone, the way a stored state can name it, and
  // must answer to that same identifier below.
  ASSERT_NE(made, nullptr);
  EXPECT_NE(made->GetConstInterface(CPCADataPropertyValue::ClassId), nullptr);
}

}  // namespace
}  // namespace principalComponentActionsTest

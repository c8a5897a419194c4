// The PLUGIN_ variables, and window-less models built from model files over a core.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "FakeConnections.h"
#include "appengine/document/SkinModel.h"
#include "plugin/model/PluginModelBuilder.h"
#include "plugin/model/PluginVariables.h"
#include "serialization/MessageLog.h"
#include "serialization/NamedAttributes.h"
#include "testing/ThreadFakes.h"

using namespace PluginModelTest;
namespace fs = std::filesystem;

namespace {

// Keeps every SetAttribute in order.
class CRecordedVariables : public Containers::CNamedAttributes {
 public:
  // A null value is recorded as "(null)", since building a std::string from a null pointer is
  // undefined. The call is then passed on to the base class, so GetAttribute still answers, which
  // the transport check below relies on.
  void SetAttribute(const char* name, const char* value) override {
    calls.emplace_back(name, value ? value : "(null)");
    CNamedAttributes::SetAttribute(name, value);
  }
  // A vector and not a map, so order and repeated names stay visible to the comparison.
  std::vector<std::pair<std::string, std::string>> calls;
};

// The two folders differ from each other, so a swap would show: "/data" has to arrive as
// PLUGIN_DATA_PATH and "/home/user/Fake" as PLUGIN_USER_DOCUMENTS_PATH.
class CPaths : public IAudioPluginDataPath {
 public:
  const char* GetModelFile() const override { return ""; }
  const char* GetSharedModelFile() const override { return ""; }
  const char* GetGlobalModelFile() const override { return ""; }
  const char* GetManualFile() const override { return ""; }
  const char* GetAboutFile() const override { return ""; }
  const char* GetFactoryDefaultSkinFile() const override { return ""; }
  const char* GetFactoryDataFolder() const override { return "/data"; }
  const char* GetFactoryPresetsFolder() const override { return ""; }
  const char* GetFactorySkinsFolder() const override { return ""; }
  const char* GetLegalFolder() const override { return ""; }
  const char* GetGlobalSettingsFile() const override { return ""; }
  const char* GetSettingsFolder() const override { return ""; }
  const char* GetUserDataFolder() const override { return "/home/user/Fake"; }
  const char* GetUserPresetsFolder() const override { return ""; }
  const char* GetUserSkinsFolder() const override { return ""; }
  const char* GetPackageKey() const override { return ""; }
};

}  // namespace

// Compares the whole list of calls, so a variable that is missing, added, repeated or moved fails
// the test. A new variable must be entered here at its place in the order, and the size and
// indices in the next test move with it.
TEST(PluginVariables, AllInTableOrderWithPlainCounts) {
  FakeCore core;
  CPaths paths;
  core.connections.Entries().dataPaths = &paths;
  core.connections.Entries().outputParams = nullptr;
  CRecordedVariables variables;
  DefinePluginVariables(core.connections, variables);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"PLUGIN_AUDIO_INPUTS_COUNT", "2"},
      {"PLUGIN_AUDIO_OUTPUTS_COUNT", "2"},
      {"PLUGIN_NAME", "Fake"},
      {"PLUGIN_VERSION", "1.2"},
      {"PLUGIN_COPYRIGHT", "(c) Maker"},
      {"PLUGIN_MANUFACTURER", "Maker"},
      {"PLUGIN_USER_DOCUMENTS_PATH", "/home/user/Fake"},
      {"PLUGIN_DATA_PATH", "/data"},
      {"PLUGIN_INPUT_PARAMS_COUNT", "3"},
      {"PLUGIN_INPUT_STRINGS_COUNT", "0"},
      {"PLUGIN_INPUT_CURVES_COUNT", "1"},
      {"PLUGIN_INPUT_SURFACES_COUNT", "0"},
      {"PLUGIN_INPUT_CUSTOM_PROPERTIES_COUNT", "1"},
      {"PLUGIN_OUTPUT_PARAMS_COUNT", "2"},
      {"PLUGIN_PRIVATE_OUTPUT_PARAMS_COUNT", "0"},
      {"PLUGIN_OUTPUT_STRINGS_COUNT", "1"},
      {"PLUGIN_OUTPUT_CURVES_COUNT", "0"},
      {"PLUGIN_OUTPUT_SURFACES_COUNT", "0"},
      {"PLUGIN_OUTPUT_CUSTOM_PROPERTIES_COUNT", "0"},
      {"PLUGIN_FORMAT", ""},
      {"PLUGIN_HAS_CPU_METER", "1"},
      {"PLUGIN_HAS_TRANSPORT_CONTROL", "1"},
      {"PLUGIN_HAS_AUDIO_IO_CONFIG", "1"},
  };
  EXPECT_EQ(variables.calls, expected);
}

// Of the 23 variables in the full list, the first eight (audio counts, product texts and the two
// paths) have no source here and are left out. The other 15 are written even when their object is
// absent, so index 19 of the full list, PLUGIN_FORMAT, becomes 19 - 8 = 11.
TEST(PluginVariables, AbsentObjectsLeaveTheirVariablesOutOrWriteZero) {
  CGUIConnections empty;
  empty.SetFormatName("VST3");
  CRecordedVariables variables;
  DefinePluginVariables(empty, variables);
  // Asserted, not just expected, because the checks below index into the list.
  ASSERT_EQ(variables.calls.size(), 15u);
  EXPECT_EQ(variables.calls.front(), (std::pair<std::string, std::string>{"PLUGIN_INPUT_PARAMS_COUNT", "0"}));
  EXPECT_EQ(variables.calls[11], (std::pair<std::string, std::string>{"PLUGIN_FORMAT", "VST3"}));
  EXPECT_EQ(variables.calls[13], (std::pair<std::string, std::string>{"PLUGIN_HAS_TRANSPORT_CONTROL", "0"}));
  // An engine without a transport has none either.
  FakeCore core;
  core.engine.transport = nullptr;
  CRecordedVariables withEngine;
  DefinePluginVariables(core.connections, withEngine);
  EXPECT_STREQ(withEngine.GetAttribute("PLUGIN_HAS_TRANSPORT_CONTROL"), "0");
}

namespace {

// Text of the newest log record, added to failure messages and compared in the parsing test. The
// check for an empty log is needed because back() on an empty container is undefined.
std::string Last(const CoreUtilities::CMemMessageLog& log) {
  return log.GetRecords().empty() ? "" : log.GetRecords().back().text.CStr();
}

// Each test gets a new fixture, so model, core and log start fresh. The process id in the folder
// name keeps test processes that run side by side from deleting each other's files.
class BuilderTest : public testing::Test {
 protected:
  void SetUp() override {
    folder = fs::path(testing::TempDir()) / ("plugin_model_" + std::to_string(::getpid()));
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (folder / name).string();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file. A builder given the returned path therefore finds the full text.
    std::ofstream(path) << text;
    return path;
  }
  // CreateNamesIterator hands over ownership, hence the unique_ptr. The names are copied into
  // strings, and the set makes the comparison independent of the dictionary's order.
  std::set<std::string> Objects(const AppEngine::ISkinModel& m) const {
    std::set<std::string> names;
    std::unique_ptr<Containers::IConstValueIterator<const char*>> it(
        m.GetObjectsDictionary().CreateNamesIterator());
    for (it->First(); !it->IsDone(); it->Next()) names.insert(it->Current());
    return names;
  }

  fs::path folder;
  FakeCore core;
  WexelTest::FakeTimerProvider timers;
  CoreUtilities::CMemMessageLog log;
  // Declared last so that it is destroyed first, while the core, timers and log it works with
  // still exist.
  AppEngine::CSkinModel model{&timers, nullptr, nullptr, &log};
};

// Three identifiers are required by the list at the top, and the link adds dsp.input1. Nothing
// refers to unused, note, other or last, so they must not turn up in the built model. The title's
// default needs one variable from the plug-in and one from the hook.
const char kModel[] = R"(<MODEL id="plugin">
  <REQUIRED_OBJECTS object_ids="title;gain;dsp.output0.paused"/>
  <STRING id="title" default="$PLUGIN_NAME$ $SUFFIX$"/>
  <PARAM id="gain" min="0" max="10"/>
  <PARAM_LINK from="dsp.input1" to="gain"/>
  <PARAM id="unused"/>
  <STRING id="note" default="x"/>
  <PARAM id="other"/>
  <PARAM id="last"/>
</MODEL>
)";

}  // namespace

TEST_F(BuilderTest, ModelFileSeesThePluginVariablesAndExactlyTheIdentifiersItRefersTo) {
  const std::string path = Write("plugin.model", kModel);
  bool hookRan = false;
  // The factory reaches the hook before the text is resolved: SUFFIX set here ends up in the
  // title, so "$PLUGIN_NAME$ $SUFFIX$" becomes "Fake model". hookRan turns true only if the hook
  // is also given the path of the model file.
  auto hook = [&](AppEngine::CSkinModelFactory& factory, const char* p) {
    hookRan = std::string(p) == path;
    factory.SetVariable("SUFFIX", "model");
  };
  ASSERT_TRUE(
      BuildPluginModel(path.c_str(), model, core.connections, &log, nullptr, nullptr, nullptr, nullptr, hook))
      << Last(log);
  EXPECT_TRUE(hookRan);
  // A switch's identifier names its element too.
  EXPECT_EQ(Objects(model), (std::set<std::string>{"dsp.input1", "dsp.output0", "dsp.output0.paused", "gain",
                                                   "midi.last_message", "title"}));
  Runtime::IDynamicObject* entry = model.GetObjectsDictionary().GetObject("title");
  ASSERT_NE(entry, nullptr);
  // The cast is valid only because the identifier passed to GetInterface belongs to the same
  // interface; the two must be changed together.
  auto* title = static_cast<DataModel::IConstCaptureString*>(
      entry->GetInterface(Runtime::TInterfaceIdentifier<DataModel::IConstCaptureString>::Get()));
  ASSERT_NE(title, nullptr);
  EXPECT_STREQ(title->GetValue(), "Fake model");
}

// The PARAM element is never closed. An empty dictionary means that not even midi.last_message was
// created, so the plug-in's objects are not exposed for a file that fails to parse.
TEST_F(BuilderTest, ModelThatDoesNotParseBuildsNothingOfThePlugin) {
  const std::string path = Write("broken.model", "<MODEL><PARAM id=\"a\"></MODEL>");
  EXPECT_FALSE(
      BuildPluginModel(path.c_str(), model, core.connections, &log, nullptr, nullptr, nullptr, nullptr));
  EXPECT_TRUE(Objects(model).empty());
  EXPECT_FALSE(BuildModelFromFile(path.c_str(), model, &log));
  EXPECT_EQ(Last(log), "Fatal error: model parsing failed");
}

// The lending model's id becomes the prefix: its object s is reached as shared.s. The link in the
// second file then finds it through the model passed to the builder.
TEST_F(BuilderTest, OtherModelsLendTheirNamedObjectsInOrder) {
  const std::string shared =
      Write("shared.model", "<MODEL id=\"shared\">\n<PARAM id=\"s\" exposed=\"1\"/>\n</MODEL>\n");
  AppEngine::CSkinModel sharedModel(&timers, nullptr, nullptr, &log);
  ASSERT_TRUE(BuildModelFromFile(shared.c_str(), sharedModel, &log)) << Last(log);
  const std::string path =
      Write("user.model", "<MODEL>\n<PARAM_LINK from=\"shared.s\" to=\"p\"/>\n<PARAM id=\"p\"/>\n</MODEL>\n");
  ASSERT_TRUE(
      BuildPluginModel(path.c_str(), model, core.connections, &log, nullptr, nullptr, &sharedModel, nullptr))
      << Last(log);
  EXPECT_TRUE(Objects(model).count("shared.s"));
  // sharedModel is local and dies at the end of this body, before the fixture's model does.
  // Without the Reset, model would still hold shared.s after its owner was gone.
  model.Reset();  // the lending model outlives what borrows from it
}

TEST_F(BuilderTest, IdentifierTheCoreDoesNotHaveIsReportedAndNothingElseChanges) {
  const std::string path = Write("missing.model",
                                 "<MODEL>\n<PARAM id=\"gain\"/>\n"
                                 "<PARAM_LINK from=\"dsp.input99\" to=\"gain\"/>\n</MODEL>\n");
  BuildPluginModel(path.c_str(), model, core.connections, &log, nullptr, nullptr, nullptr, nullptr);
  std::string errors;
  // Collects just the error records, so a warning or note that mentions the identifier cannot
  // satisfy the check.
  for (const auto& record : log.GetRecords())
    if (record.type == Core::kMessageError) errors += std::string(record.text.CStr()) + "\n";
  EXPECT_NE(errors.find("dsp.input99"), std::string::npos) << errors;
  const std::set<std::string> objects = Objects(model);
  EXPECT_TRUE(objects.count("gain"));
  EXPECT_EQ(objects.count("dsp.input99"), 0u);
  // An identifier that cannot be found must not make the builder fall back to exposing everything;
  // dsp.input0 would then be here.
  EXPECT_EQ(objects.count("dsp.input0"), 0u);
}

// The core's instance, shared and global models over fixture model files in a temporary
// factory data folder: sharing between instances, the global state file, the state of
// the instance model, and the loop every model call runs on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "FakeConnections.h"
#include "appengine/document/SkinModel.h"
#include "core/ThreadInvoker.h"
#include "gui/windowing/FunctionCommand.h"
#include "plugin/model/AudioPluginModel.h"
#include "serialization/XmlDataObject.h"

using namespace PluginModelTest;
namespace fs = std::filesystem;

namespace {

// Holds the paths as strings, so the character pointers it returns stay valid as long as the
// object does. The model files and the settings folder are the real paths here; the other getters
// return an empty text.
class CFolderPaths : public IAudioPluginDataPath {
 public:
  // Appending the empty component to the settings folder leaves a separator at its end, as in
  // "root/settings/".
  explicit CFolderPaths(const fs::path& root)
      : model((root / "Model" / "model.model").string()),
        shared((root / "Model" / "shared.model").string()),
        global((root / "Model" / "global.model").string()),
        settings((root / "settings" / "").string()) {}
  const char* GetModelFile() const override { return model.c_str(); }
  const char* GetSharedModelFile() const override { return shared.c_str(); }
  const char* GetGlobalModelFile() const override { return global.c_str(); }
  const char* GetManualFile() const override { return ""; }
  const char* GetAboutFile() const override { return ""; }
  const char* GetFactoryDefaultSkinFile() const override { return ""; }
  const char* GetFactoryDataFolder() const override { return ""; }
  const char* GetFactoryPresetsFolder() const override { return ""; }
  const char* GetFactorySkinsFolder() const override { return ""; }
  const char* GetLegalFolder() const override { return ""; }
  const char* GetGlobalSettingsFile() const override { return ""; }
  const char* GetSettingsFolder() const override { return settings.c_str(); }
  const char* GetUserDataFolder() const override { return ""; }
  const char* GetUserPresetsFolder() const override { return ""; }
  const char* GetUserSkinsFolder() const override { return ""; }
  const char* GetPackageKey() const override { return ""; }
  std::string model, shared, global, settings;
};

// Every model build: which file, and whether it ran on the models' loop.
std::atomic<int> g_builds{0}, g_sharedBuilds{0}, g_offLoop{0};
// The loop that builds are expected on. A test that checks this sets it before connecting, since a
// build with no loop set is counted as off the loop.
System::IThreadInvoker* g_loop = nullptr;
// Handed to a model's constructor and called for each model file it builds. The counters are
// atomic because this runs on the loop's thread while the test reads them on its own. A path
// containing "shared.model" raises both the total and the shared count.
void CountBuild(AppEngine::CSkinModelFactory*, const char* path) {
  ++g_builds;
  if (std::string(path).find("shared.model") != std::string::npos) ++g_sharedBuilds;
  if (!g_loop || !g_loop->IsCurrentThread()) ++g_offLoop;
}

// Each test gets an empty model folder and a connections object whose data paths point into it. A
// test that needs model files writes them before it connects a model.
class PluginModelTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folders.
    // Tests within one process use the same name, so TearDown has to remove the folder.
    root = fs::path(testing::TempDir()) / ("plugin_models_" + std::to_string(::getpid()));
    fs::create_directories(root / "Model");
    paths = std::make_unique<CFolderPaths>(root);
    // The connections get a plain pointer, so the paths must outlive them. They are declared
    // before the core for that reason: members are destroyed in reverse order.
    core.connections.Entries().dataPaths = paths.get();
    // The counters are globals and would otherwise carry the builds of the previous test over.
    g_builds = g_sharedBuilds = g_offLoop = 0;
  }
  void TearDown() override {
    // The pointer refers to the loop of a model that ended with the test, so it must not be left
    // for the next one.
    g_loop = nullptr;
    fs::remove_all(root);
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(root / "Model" / name) << text;
  }
  // The instance model has a saved parameter v and an unsaved v2 that is linked to the plug-in's
  // first input, the shared model has s, and the global model has a saved g. The tests look these
  // names up.
  void WriteAll() {
    Write("model.model",
          "<MODEL id=\"inst\">\n<PARAM id=\"v\" persistent=\"true\" max=\"10\"/>\n"
          "<PARAM_LINK from=\"dsp.input0\" to=\"v2\"/>\n<PARAM id=\"v2\" max=\"10\"/>\n</MODEL>\n");
    Write("shared.model", "<MODEL id=\"shared\">\n<PARAM id=\"s\" exposed=\"1\"/>\n</MODEL>\n");
    Write("global.model", "<MODEL>\n<PARAM id=\"g\" persistent=\"true\" max=\"10\"/>\n</MODEL>\n");
  }
  // Runs the function on the models' loop and waits for it. The command is a local and the callers
  // capture their own locals by reference, so the call must be finished before this returns.
  void OnLoop(CAudioPluginModel& model, std::function<void()> f) {
    GUI::CFunctionCommand call(std::move(f));
    model.GetLoop().InvokeSync(&call, false);
  }
  // Gives null for a missing model, an unknown id or an object without the interface. GetInterface
  // returns an untyped pointer, so the cast must name the same interface as the id that was asked
  // for.
  static DataModel::ICaptureParam* Param(AppEngine::ISkinModel* model, const char* id) {
    Runtime::IDynamicObject* object = model ? model->GetObjectsDictionary().GetObject(id) : nullptr;
    return object ? static_cast<DataModel::ICaptureParam*>(
                        object->GetInterface(Runtime::TInterfaceIdentifier<DataModel::ICaptureParam>::Get()))
                  : nullptr;
  }

  fs::path root;
  std::unique_ptr<CFolderPaths> paths;
  FakeCore core;
};

}  // namespace

TEST_F(PluginModelTest, TwoInstancesShareOneSharedAndOneGlobalModel) {
  WriteAll();
  // Held by pointer so that it can be destroyed further down while the second instance is still
  // alive.
  auto first = std::make_unique<CAudioPluginModel>(&CountBuild);
  // Set ahead of Connect, because connecting builds the models and CountBuild compares the thread
  // with this loop.
  g_loop = &first->GetLoop();
  first->Connect(&core.connections);
  ASSERT_NE(first->GetInstanceModel(), nullptr);
  ASSERT_NE(first->GetSharedModel(), nullptr);
  ASSERT_NE(first->GetGlobalModel(), nullptr);
  CAudioPluginModel second(&CountBuild);
  second.Connect(&core.connections);
  EXPECT_EQ(second.GetSharedModel(), first->GetSharedModel());
  EXPECT_EQ(second.GetGlobalModel(), first->GetGlobalModel());
  EXPECT_NE(second.GetInstanceModel(), first->GetInstanceModel());
  EXPECT_EQ(g_sharedBuilds.load(), 1);
  EXPECT_EQ(g_builds.load(), 4) << "global, shared and two instance models";
  EXPECT_EQ(g_offLoop.load(), 0);
  // The instance sees the plug-in and the shared model's named objects.
  EXPECT_NE(Param(second.GetInstanceModel(), "dsp.input0"), nullptr);

  // The first instance lets go while the second still holds the shared model, which must therefore
  // survive.
  first->ReleaseInstanceAndShared();
  first->Connect(nullptr);
  EXPECT_NE(second.GetSharedModel(), nullptr);
  second.ReleaseInstanceAndShared();
  // Both released: the next connection builds a new shared model.
  second.Connect(&core.connections);
  EXPECT_EQ(g_sharedBuilds.load(), 2);
  first.reset();
  second.Connect(nullptr);
}

// A host may release its last instance from its own static destructors, after the
// library's have run: the instance still finds the shared models it lets go (checked
// under the address sanitizer, in a fresh process).
TEST_F(PluginModelTest, AnInstanceReleasedAfterTheStaticDestructorsLetsItsModelsGo) {
  WriteAll();
  // In this style the test program is started anew for the child, so the child does not inherit
  // the state left by threads of earlier tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child ends with the loop's thread still running, whose system libraries' thread
  // state is then never freed: only the use after free is looked for there.
  const char* options = std::getenv("ASAN_OPTIONS");
  // The value is copied before the variable is changed, since the pointer from getenv may not
  // outlast setenv. Afterwards the pointer is just compared with null, to tell an unset variable
  // from an empty one.
  const std::string saved = options ? options : "";
  ::setenv("ASAN_OPTIONS", (saved + (saved.empty() ? "" : ":") + "detect_leaks=0").c_str(), 1);
  // std::exit runs the static destructors, and with them the release of the late instance, which
  // is the step under test. std::_Exit skips them and gives code 3, so a child that had no shared
  // model to release fails instead of passing with nothing tested.
  EXPECT_EXIT(
      {
        // Made before the models are shared, so destroyed after anything the sharing made.
        static std::unique_ptr<CAudioPluginModel> late;
        late = std::make_unique<CAudioPluginModel>(&CountBuild);
        late->Connect(&core.connections);
        if (!late->GetSharedModel()) std::_Exit(3);
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
  // Puts the variable back as it was, so later tests in this process and their children see the
  // earlier options.
  if (options) {
    ::setenv("ASAN_OPTIONS", saved.c_str(), 1);
  } else {
    ::unsetenv("ASAN_OPTIONS");
  }
}

TEST_F(PluginModelTest, GlobalModelChangeRewritesItsStateFileAtOnce) {
  WriteAll();
  const fs::path stateFile = root / "settings" / "global.model.xml";
  {
    CAudioPluginModel model;
    model.Connect(&core.connections);
    ASSERT_NE(model.GetGlobalModel(), nullptr);
    // The file is looked for right after this call and before the model is disconnected, so it has
    // to come from the change itself and not from the release.
    OnLoop(model, [&] { Param(model.GetGlobalModel(), "g")->SetValue(7.0); });
    ASSERT_TRUE(fs::exists(stateFile));
    std::stringstream text;
    text << std::ifstream(stateFile).rdbuf();
    EXPECT_NE(text.str().find("<Global"), std::string::npos) << text.str();
    // Disconnecting and leaving the scope ends this instance's hold on the global model, so the
    // next instance has to load the value from the file.
    model.Connect(nullptr);
  }
  // A new process-wide model reads it back.
  CAudioPluginModel again;
  again.Connect(&core.connections);
  double value = 0;
  OnLoop(again, [&] { value = Param(again.GetGlobalModel(), "g")->GetValue(); });
  EXPECT_EQ(value, 7.0);
  again.Connect(nullptr);
}

TEST_F(PluginModelTest, UnreadableGlobalStateLeavesDefaultsAndBrokenModelsStayNull) {
  WriteAll();
  fs::create_directories(root / "settings");
  // The text breaks off inside a tag, so it cannot be parsed as a state.
  std::ofstream(root / "settings" / "global.model.xml") << "<Global><broken";
  // PARAM is opened and not closed before MODEL ends, which makes this file invalid XML. The
  // failure stays with the shared model: the global one is still built.
  Write("shared.model", "<MODEL><PARAM id=\"s\"></MODEL>");
  CAudioPluginModel model;
  model.Connect(&core.connections);
  EXPECT_EQ(model.GetSharedModel(), nullptr);
  ASSERT_NE(model.GetGlobalModel(), nullptr);
  // Starts at -1 so that the 0 expected below can come only from the parameter.
  double value = -1;
  OnLoop(model, [&] { value = Param(model.GetGlobalModel(), "g")->GetValue(); });
  EXPECT_EQ(value, 0.0);
  model.Connect(nullptr);
}

TEST_F(PluginModelTest, WithoutModelFilesNothingIsWrittenAndTheStateStillSaves) {
  CAudioPluginModel model;
  model.Connect(&core.connections);
  EXPECT_EQ(model.GetInstanceModel(), nullptr);
  EXPECT_TRUE(model.IsEnabled());
  // The extra parentheses are needed because the comma between the template arguments would
  // otherwise split the macro's argument.
  EXPECT_EQ((System::TSingletonInstance<System::CMessageLoopThread, CAudioPluginModel>::GetUseCount()), 0)
      << "no model file: no loop";
  Serialization::CXmlDataObject document("State");
  // Without an instance model there is nothing to store, yet writing succeeds and leaves an empty
  // element, and reading from the document below succeeds as well.
  EXPECT_TRUE(document.WriteObject("model", model));
  char* text = nullptr;
  ASSERT_TRUE(document.SaveToString(text));
  EXPECT_NE(std::string(text).find("<model/>"), std::string::npos) << text;
  delete[] text;
  EXPECT_TRUE(model.DeSerializeFrom(document));
  model.Connect(nullptr);
}

TEST_F(PluginModelTest, InstanceModelStateRoundTripsAndDisablingPausesIt) {
  WriteAll();
  CAudioPluginModel model;
  model.Connect(&core.connections);
  ASSERT_NE(model.GetInstanceModel(), nullptr);
  OnLoop(model, [&] { Param(model.GetInstanceModel(), "v")->SetValue(4.0); });
  Serialization::CXmlDataObject saved("State");
  ASSERT_TRUE(saved.WriteObject("model", model));
  // Moves the parameter away from the saved 4, so that finding 4 again proves it was read from the
  // document.
  OnLoop(model, [&] { Param(model.GetInstanceModel(), "v")->SetValue(1.0); });
  ASSERT_TRUE(saved.ReadObject("model", model));
  double value = 0;
  OnLoop(model, [&] { value = Param(model.GetInstanceModel(), "v")->GetValue(); });
  EXPECT_EQ(value, 4.0);

  model.Enable(false);
  EXPECT_FALSE(model.IsEnabled());
  model.Enable(true);
  EXPECT_TRUE(model.IsEnabled());
  // Disconnecting drops the instance model, so pointers obtained from it are not to be used after
  // this.
  model.Connect(nullptr);
  EXPECT_EQ(model.GetInstanceModel(), nullptr);
}

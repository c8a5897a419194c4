// A core with its plug-in model: the model's state inside the plug-in state, its
// connections at rest during a state load, its objects handed to new custom property
// values, and nothing of it left after shutdown.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "appengine/document/SkinModel.h"
#include "core/ThreadInvoker.h"
#include "plugin/model/AudioPluginModel.h"
#include "plugin/model/PluginObjectsExposure.h"
#include "serialization/XmlDataObject.h"
#include "tests/plugin/CoreTestAdapter.h"
#include "tests/plugin/CoreTestSupport.h"

using namespace Wexel;
using Audio::Plugin::CAudioPluginModel;
using PluginTest::CoreTest;
using PluginTest::CTestAdapter;
using PluginTest::CTinyFilter;
namespace fs = std::filesystem;

namespace {

class CFunctionCall : public Core::ICommand {
 public:
  explicit CFunctionCall(std::function<void()> f) : m_f(std::move(f)) {}
  void Execute() override { m_f(); }

 private:
  std::function<void()> m_f;
};

// The core's models read the adapter's parameters: shut down before the adapter goes.
struct CShutdownFirst {
  Audio::Plugin::CAudioPluginInternalsBase& core;
  ~CShutdownFirst() { core.Shutdown(); }
};

class CorePluginModelTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    const fs::path model = m_settings->GetDataPath().GetModelFile();
    fs::create_directories(model.parent_path());
    std::ofstream(model) << "<MODEL>\n<PARAM id=\"v\" persistent=\"true\" max=\"10\"/>\n"
                            "<REQUIRED_OBJECTS object_ids=\"dsp.input1;dsp.output0\"/>\n</MODEL>\n";
  }
  static CAudioPluginModel& ModelOf(Audio::Plugin::CAudioPluginInternalsBase& core) {
    return dynamic_cast<CAudioPluginModel&>(*core.GetPluginModel());
  }
  static void OnLoop(Audio::Plugin::CAudioPluginInternalsBase& core, std::function<void()> f) {
    CFunctionCall call(std::move(f));
    ModelOf(core).GetLoop().InvokeSync(&call, false);
  }
  static DataModel::ICaptureParam* Param(Audio::Plugin::CAudioPluginInternalsBase& core, const char* id) {
    Runtime::IDynamicObject* object =
        core.GetPluginModel()->GetInstanceModel()->GetObjectsDictionary().GetObject(id);
    return object ? static_cast<DataModel::ICaptureParam*>(
                        object->GetInterface(Runtime::TInterfaceIdentifier<DataModel::ICaptureParam>::Get()))
                  : nullptr;
  }
};

}  // namespace

TEST_F(CorePluginModelTest, ModelStateTravelsInsideThePluginState) {
  CTinyFilter* filter = nullptr;
  auto core = MakeTinyCore(filter);
  CTestAdapter adapter(*core);
  CShutdownFirst guard{*core};
  ASSERT_NE(core->GetPluginModel(), nullptr);
  ASSERT_NE(core->GetPluginModel()->GetInstanceModel(), nullptr);
  OnLoop(*core, [&] { Param(*core, "v")->SetValue(6.0); });
  Serialization::CXmlDataObject state("Preset");
  ASSERT_TRUE(core->SerializeTo(state));

  CTinyFilter* otherFilter = nullptr;
  auto other = MakeTinyCore(otherFilter);
  CTestAdapter otherAdapter(*other);
  CShutdownFirst otherGuard{*other};
  ASSERT_TRUE(other->DeSerializeFrom(state));
  double value = 0;
  OnLoop(*other, [&] { value = Param(*other, "v")->GetValue(); });
  EXPECT_EQ(value, 6.0);
  EXPECT_TRUE(other->GetPluginModel()->IsEnabled()) << "enabled again after the load";
}

TEST_F(CorePluginModelTest, StateLoadRestsTheModelAndRestartsItAlsoWhenTheLoadFails) {
  CTinyFilter* filter = nullptr;
  auto core = MakeTinyCore(filter);
  CTestAdapter adapter(*core);
  CShutdownFirst guard{*core};
  // The model is disabled while the load runs: a listener of its enable events sees both edges.
  int edges = 0;
  CFunctionCall count([&] { ++edges; });
  core->GetPluginModel()->GetEnableEvents().AddListener(&count);
  Serialization::CXmlDataObject state("Preset");
  ASSERT_TRUE(core->SerializeTo(state));
  ASSERT_TRUE(core->DeSerializeFrom(state));
  EXPECT_EQ(edges, 2);
  EXPECT_TRUE(core->GetPluginModel()->IsEnabled());
  Serialization::CXmlDataObject wrong("Other");
  core->DeSerializeFrom(wrong);
  EXPECT_TRUE(core->GetPluginModel()->IsEnabled());
  core->GetPluginModel()->GetEnableEvents().RemoveListener(&count);
}

TEST_F(CorePluginModelTest, OutputMetadataIsReadBack) {
  CTinyFilter* filter = nullptr;
  auto core = MakeTinyCore(filter);
  CTestAdapter adapter(*core);
  CShutdownFirst guard{*core};
  Serialization::CXmlDataObject state("Preset");
  ASSERT_TRUE(core->SerializeTo(state));
  char* text = nullptr;
  ASSERT_TRUE(state.SaveToString(text));
  std::string saved(text);
  delete[] text;
  EXPECT_NE(saved.find("outputParams"), std::string::npos) << saved;
  ASSERT_TRUE(core->DeSerializeFrom(state));
}

TEST_F(CorePluginModelTest, ShutdownLeavesNoListenerOnTheCore) {
  CTinyFilter* filter = nullptr;
  auto core = MakeTinyCore(filter);
  {
    CTestAdapter adapter(*core);
    auto count = [](Core::IEventProvider& events) {
      return dynamic_cast<Core::CEventProvider&>(events).GetListenerCount();
    };
    auto& input = adapter.inputs.GetAt(1);
    const auto withModel = count(input.GetValueChangedEvents());
    ASSERT_NE(core->GetPluginModel()->GetInstanceModel(), nullptr);
    core->Shutdown();
    EXPECT_EQ(core->GetPluginModel()->GetInstanceModel(), nullptr);
    EXPECT_LT(count(input.GetValueChangedEvents()), withModel);
    EXPECT_EQ(count(core->GetPluginModel()->GetFirstEvents()), 0);
  }
}

TEST_F(CoreTest, ProductCoreExposedIntoASkinModelFollowsHostAndMeter) {
  auto core = MakeProductCore();
  CTestAdapter adapter(*core);
  adapter.Setup(48000, 256);
  WexelTest::FakeTimerProvider timers;
  AppEngine::CSkinModel model(&timers, nullptr, nullptr, nullptr);
  AppEngine::CSkinModelExposure exposure;
  exposure.Expose("dsp.input3");
  exposure.Expose("dsp.private_output0");
  Audio::Plugin::ExposePluginObjects(core->GetGUIConnections(), model, &exposure, {}, false);
  auto number = [&](const char* id) {
    return static_cast<DataModel::IConstCaptureParam*>(
        model.GetObjectsDictionary().GetObject(id)->GetInterface(
            Runtime::TInterfaceIdentifier<DataModel::IConstCaptureParam>::Get()));
  };
  const auto& info = adapter.inputs.GetAt(3).GetInfo();
  const double target = info.GetMin() + 0.25 * (info.GetMax() - info.GetMin());
  adapter.Change(3, target);
  adapter.Process(256);
  timers.TickAll();
  EXPECT_DOUBLE_EQ(number("dsp.input3")->GetValue(), adapter.inputs.GetAt(3).GetValue());
  // An output value the core publishes (as its timer does after blocks) reaches the model at the next tick.
  auto& meter = core->GetOutputParams().GetAt(0);
  const double level = meter.GetInfo().GetMin() + 0.5 * (meter.GetInfo().GetMax() - meter.GetInfo().GetMin());
  meter.SetValue(level);
  timers.TickAll();
  EXPECT_DOUBLE_EQ(number("dsp.private_output0")->GetValue(), meter.GetValue());
}

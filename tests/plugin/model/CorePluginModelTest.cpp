// A core with its plug-in model: the model's state inside the plug-in state, its
// connections at rest during a state load, its objects handed to new custom property
// values, and nothing of it left after shutdown.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "appengine/document/SkinModel.h"
#include "core/ThreadInvoker.h"
#include "datamodel/CustomPropertyValueInit.h"
#include "datamodel/SharedMetadata.h"
#include "gui/windowing/FunctionCommand.h"
#include "math/Constant.h"
#include "plugin/model/AudioPluginModel.h"
#include "plugin/model/PluginObjectsExposure.h"
#include "serialization/XmlDataObject.h"
#include "testing/AllocCounter.h"
#include "testing/CoreTestAdapter.h"
#include "tests/plugin/CoreTestSupport.h"

using namespace Wexel;
using Audio::Plugin::CAudioPluginModel;
using PluginTest::CoreTest;
using PluginTest::CTestAdapter;
using PluginTest::CTinyFilter;
namespace fs = std::filesystem;

namespace {

// The core's models read the adapter's parameters: shut down before the adapter goes.
struct CShutdownFirst {
  // Bound to the core by aggregate initialization. The guard has to be declared after the adapter,
  // because locals are destroyed in reverse order: guard, adapter, core.
  Audio::Plugin::CAudioPluginInternalsBase& core;
  ~CShutdownFirst() { core.Shutdown(); }
};

// Adds an instance model file to the base fixture, so that cores made in these tests come up with
// a model of their own.
class CorePluginModelTest : public CoreTest {
 protected:
  // The base runs first because m_settings is used right after it. The file has to exist before a
  // test makes its core. It holds one saved parameter, v, and requires dsp.input1 and dsp.output0,
  // which ties the model to the core's parameters; the shutdown test counts listeners on that
  // input.
  void SetUp() override {
    CoreTest::SetUp();
    const fs::path model = m_settings->GetDataPath().GetModelFile();
    fs::create_directories(model.parent_path());
    std::ofstream(model) << "<MODEL>\n<PARAM id=\"v\" persistent=\"true\" max=\"10\"/>\n"
                            "<REQUIRED_OBJECTS object_ids=\"dsp.input1;dsp.output0\"/>\n</MODEL>\n";
  }
  // Casts to a reference, so a plug-in model of another class throws std::bad_cast and the test
  // fails there.
  static CAudioPluginModel& ModelOf(Audio::Plugin::CAudioPluginInternalsBase& core) {
    return dynamic_cast<CAudioPluginModel&>(*core.GetPluginModel());
  }
  // Runs the function on the model's loop and waits for it, since the command and the variables
  // the callers capture are locals.
  static void OnLoop(Audio::Plugin::CAudioPluginInternalsBase& core, std::function<void()> f) {
    GUI::CFunctionCommand call(std::move(f));
    ModelOf(core).GetLoop().InvokeSync(&call, false);
  }
  // Looks an object up in the instance model, which must exist: it is used here without a check.
  // An unknown id gives null.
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
  // The model's values are set and read on its loop, not on the test's thread.
  OnLoop(*core, [&] { Param(*core, "v")->SetValue(6.0); });
  Serialization::CXmlDataObject state("Preset");
  ASSERT_TRUE(core->SerializeTo(state));

  CTinyFilter* otherFilter = nullptr;
  auto other = MakeTinyCore(otherFilter);
  CTestAdapter otherAdapter(*other);
  CShutdownFirst otherGuard{*other};
  // The second core has a model of its own whose v was not touched, so the 6 read below must have
  // travelled inside the state.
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
  // Counts each change of the enabled state. Loading should give exactly two: off before the state
  // is read, on again after it.
  GUI::CFunctionCommand count([&] { ++edges; });
  core->GetPluginModel()->GetEnableEvents().AddListener(&count);
  Serialization::CXmlDataObject state("Preset");
  ASSERT_TRUE(core->SerializeTo(state));
  ASSERT_TRUE(core->DeSerializeFrom(state));
  EXPECT_EQ(edges, 2);
  EXPECT_TRUE(core->GetPluginModel()->IsEnabled());
  // The root is called "Other" instead of "Preset", so this is not a state the core wrote. The
  // result is not checked; what matters is that the model is enabled again afterwards.
  Serialization::CXmlDataObject wrong("Other");
  core->DeSerializeFrom(wrong);
  EXPECT_TRUE(core->GetPluginModel()->IsEnabled());
  // The listener is a local declared after the guard, so it is destroyed before the guard shuts
  // the core down. Left registered, it would be a dangling pointer during that shutdown.
  core->GetPluginModel()->GetEnableEvents().RemoveListener(&count);
}

namespace {

// The tiny filter whose output carries a "locked" flag among its metadata.
class CLockedOutputFilter : public CTinyFilter {
 public:
  // A clone is attached because the metadata object itself ends with this constructor. The flag
  // starts at 0, unlocked.
  CLockedOutputFilter() {
    DataModel::Objects::CMTSharedMetadata metadata;
    metadata.AddLockedParamWithDefault(false);
    m_outputParams.GetStorage()[0].AttachMetadataFactory(metadata.Clone(), 1);
  }
  // Builds a fresh filter, so a clone has a flag of its own at the default and does not take over
  // the current value.
  IFilter* Clone() const override { return new CLockedOutputFilter; }
};

// Sets or reads the output's "locked" flag through its description's metadata.
double Locked(Audio::DSP::IFilter& filter, double* set = nullptr) {
  const auto* metadata = filter.GetOutputParamInfos().GetAt(0).GetMetadataFactory();
  const char* id = Runtime::TInterfaceIdentifier<DataModel::ICaptureParam>::Get();
  // The object is requested by name and interface and has to be given back to the same factory
  // with the same interface id, which the function does before it returns.
  auto* flag = static_cast<DataModel::ICaptureParam*>(metadata->CreateObject("locked", id, nullptr));
  // -1 stands for a missing flag and cannot be confused with the flag's own values 0 and 1.
  if (!flag) return -1;
  if (set) flag->SetValue(*set);
  const double value = flag->GetValue();
  metadata->DestroyObject(flag, id);
  return value;
}

}  // namespace

TEST_F(CorePluginModelTest, OutputMetadataIsReadBack) {
  Audio::Plugin::PluginDescription description;
  // The plain pointer is kept so that the test can reach the filter's metadata after the
  // description has been passed to the core.
  auto* filter = new CLockedOutputFilter;
  description.filter = filter;
  auto core = std::make_unique<Audio::Plugin::CAudioPluginInternalsBase>(description, m_settings.get(),
                                                                         "VST3", &m_timers);
  CTestAdapter adapter(*core);
  CShutdownFirst guard{*core};
  double on = 1, off = 0;
  ASSERT_EQ(Locked(*filter, &on), 1.0);
  Serialization::CXmlDataObject state("Preset");
  ASSERT_TRUE(core->SerializeTo(state));
  // Clears the flag after saving. The 1 found at the end can then only come from the loaded state.
  Locked(*filter, &off);
  ASSERT_TRUE(core->DeSerializeFrom(state));
  EXPECT_EQ(Locked(*filter), 1.0);
}

TEST_F(CorePluginModelTest, ShutdownLeavesNoListenerOnTheCore) {
  CTinyFilter* filter = nullptr;
  auto core = MakeTinyCore(filter);
  {
    // No guard here: the shutdown is the step under test and is called by hand, still within the
    // adapter's scope because the core reads the adapter's parameters.
    CTestAdapter adapter(*core);
    auto count = [](Core::IEventProvider& events) {
      return dynamic_cast<Core::CEventProvider&>(events).GetListenerCount();
    };
    // Input 1 is the one the model file requires, so the model is expected to listen to it.
    auto& input = adapter.inputs.GetAt(1);
    const auto withModel = count(input.GetValueChangedEvents());
    ASSERT_NE(core->GetPluginModel()->GetInstanceModel(), nullptr);
    core->Shutdown();
    EXPECT_EQ(core->GetPluginModel()->GetInstanceModel(), nullptr);
    // Compared with the count before instead of with zero, because others may be listening to the
    // same parameter. The model's own events, in contrast, must have no listener left.
    EXPECT_LT(count(input.GetValueChangedEvents()), withModel);
    EXPECT_EQ(count(core->GetPluginModel()->GetFirstEvents()), 0);
  }
}

TEST_F(CoreTest, ProductCoreExposedIntoASkinModelFollowsHostAndMeter) {
  auto core = MakeProductCore();
  CTestAdapter adapter(*core);
  adapter.Setup(48000, 256);
  // The model gets its own timers, separate from those of the core, so the test decides when the
  // model refreshes.
  WexelTest::FakeTimerProvider timers;
  AppEngine::CSkinModel model(&timers, nullptr, nullptr, nullptr);
  AppEngine::CSkinModelExposure exposure;
  // Names the objects to expose: one input, which follows the host, and one private output, which
  // the core publishes.
  exposure.Expose("dsp.input3");
  exposure.Expose("dsp.private_output0");
  Audio::Plugin::ExposePluginObjects(core->GetGUIConnections(), model, &exposure, {}, false);
  // Asks for the read-only interface, which is enough for comparing values and is used for the
  // input as well as for the output.
  auto number = [&](const char* id) {
    return static_cast<DataModel::IConstCaptureParam*>(
        model.GetObjectsDictionary().GetObject(id)->GetInterface(
            Runtime::TInterfaceIdentifier<DataModel::IConstCaptureParam>::Get()));
  };
  const auto& info = adapter.inputs.GetAt(3).GetInfo();
  // A quarter of the way through the range: a range from 0 to 10 would give 2.5. The check below
  // compares with the parameter's own value and not with this target, so it does not depend on how
  // the parameter stores it.
  const double target = info.GetMin() + 0.25 * (info.GetMax() - info.GetMin());
  adapter.Change(3, target);
  adapter.Process(256);
  // The host's change has gone through the adapter and a block by now, but the model still needs
  // this tick to pick it up.
  timers.TickAll();
  EXPECT_DOUBLE_EQ(number("dsp.input3")->GetValue(), adapter.inputs.GetAt(3).GetValue());
  // An output value the core publishes (as its timer does after blocks) reaches the model at the next tick.
  auto& meter = core->GetOutputParams().GetAt(0);
  const double level = meter.GetInfo().GetMin() + 0.5 * (meter.GetInfo().GetMax() - meter.GetInfo().GetMin());
  meter.SetValue(level);
  timers.TickAll();
  EXPECT_DOUBLE_EQ(number("dsp.private_output0")->GetValue(), meter.GetValue());
}

namespace {

// The tiny filter with one input curve and one input surface; it keeps what it was handed.
class CCurveFilter : public CTinyFilter {
 public:
  // The curve gets the constant 1 as its default, which gives the filter a known value before the
  // first edit. The surface is only named; no default is set for it here.
  CCurveFilter() {
    m_inputCurves.GetStorage().Resize(1, false);
    m_inputCurves.GetStorage()[0].SetName("shape");
    m_inputCurves.GetStorage()[0].SetDefaultValue(Math::CConstantFunction(1.0));
    m_inputSurfaces.GetStorage().Resize(1, false);
    m_inputSurfaces.GetStorage()[0].SetName("field");
  }
  // A clone starts with curve and surface at -1 again. The test therefore reads the filter it
  // passed to the core, not a copy.
  IFilter* Clone() const override { return new CCurveFilter; }
  // The last numbers handed in. -1 means that nothing has arrived yet.
  double curve = -1, surface = -1;

 protected:
  // Values reach the filter by two ways: here as a complete set, and in ProcessBlock as changes
  // that come with a block. Both end in Take, so the fields show the latest of either.
  void SetInputValues(const Audio::DSP::IConstFilterProperties& properties) override {
    CTinyFilter::SetInputValues(properties);
    Take(properties);
  }
  void ProcessBlock(const Audio::DSP::FilterProcessData& data) noexcept override {
    CTinyFilter::ProcessBlock(data);
    // The pointer is null for a block without changes, and the fields then keep their values. With
    // changes, the values at the end of the block are taken.
    if (data.propertyVariations) Take(data.propertyVariations->GetEndProperties());
  }

 private:
  // Called from within a block, so it stores plain numbers and keeps no reference to the
  // properties. The count checks let it run with a set that has no curves or no surfaces.
  void Take(const Audio::DSP::IConstFilterProperties& properties) noexcept {
    if (properties.GetCurveValues().GetCount() > 0)
      curve = properties.GetCurveValues().GetAt(0).GetValue().Evaluate(0.0);
    if (properties.GetSurfaceValues().GetCount() > 0)
      surface = properties.GetSurfaceValues().GetAt(0).GetValue().Evaluate(0.0, 0.0);
  }
};

}  // namespace

TEST_F(CoreTest, CurveAndSurfaceEditedThroughAModelReachTheFilterAtTheNextBlock) {
  Audio::Plugin::PluginDescription description;
  // The test keeps this pointer to read what the filter received after the core has been given the
  // description.
  auto* filter = new CCurveFilter;
  description.filter = filter;
  auto core = std::make_unique<Audio::Plugin::CAudioPluginInternalsBase>(description, m_settings.get(),
                                                                         "VST3", &m_timers);
  CTestAdapter adapter(*core);
  CShutdownFirst guard{*core};
  adapter.Setup(48000, 64);
  // Setup has already handed the filter its input values, so the curve's default is visible before
  // any block has run.
  EXPECT_EQ(filter->curve, 1.0);

  WexelTest::FakeTimerProvider timers;
  AppEngine::CSkinModel model(&timers, nullptr, nullptr, nullptr);
  // No list of exposed names is given this time, and the curve and surface are still found by
  // their ids below.
  Audio::Plugin::ExposePluginObjects(core->GetGUIConnections(), model, nullptr, {}, false);
  auto get = [&](const char* id, const char* interfaceId) {
    return model.GetObjectsDictionary().GetObject(id)->GetInterface(interfaceId);
  };
  auto* curve = static_cast<DataModel::ICaptureCurve*>(
      get("dsp.input_curve0", Runtime::TInterfaceIdentifier<DataModel::ICaptureCurve>::Get()));
  auto* surface = static_cast<DataModel::ICaptureSurface*>(
      get("dsp.input_surface0", Runtime::TInterfaceIdentifier<DataModel::ICaptureSurface>::Get()));
  ASSERT_NE(curve, nullptr);
  ASSERT_NE(surface, nullptr);
  for (int round = 1; round <= 5; ++round) {
    // Each round uses new numbers, 11 and 21 in the first and 15 and 25 in the last, so a value
    // left from the round before would be noticed.
    curve->SetValue(Math::CConstantFunction(10.0 + round));
    surface->SetValue(Math::CConstantBinaryFunction(20.0 + round));
    // The copies for the filter are made off the audio thread, then a block takes them.
    core->DeferredPresetTick();
    // The counting starts after the deferred tick, so the copies made there are not included. What
    // remains is the block itself, which must take over both values without allocating.
    TestKit::AllocationScope scope;
    adapter.Process(64);
    EXPECT_EQ(scope.Count(), 0u) << round;
    EXPECT_EQ(filter->curve, 10.0 + round);
    EXPECT_EQ(filter->surface, 20.0 + round);
  }
}

namespace {

// Records the objects a custom property value is handed.
class CObjectsProbe : public virtual DataModel::Objects::IDynamicPropertyValue,
                      public virtual DataModel::IPreferencesConnect {
 public:
  // Answers for the connect interface and gives null for any other id. The cast comes before the
  // conversion to an untyped pointer because the base is virtual: its address can differ from that
  // of the object, and the caller casts the result straight back to the interface.
  const void* GetConstInterface(const char* id) const override {
    return std::string(id) == DataModel::IPreferencesConnect::InterfaceId
               ? static_cast<const DataModel::IPreferencesConnect*>(this)
               : nullptr;
  }
  // Reuses the const version, so both give the same answer for an id.
  void* GetInterface(const char* id) override { return const_cast<void*>(GetConstInterface(id)); }
  const char* GetTypeId() const override { return "{probe}"; }
  IDynamicPropertyValue* Clone() const override { return new CObjectsProbe; }
  // A probe equals itself and no other object, not even its clone.
  bool Equals(const IDynamicPropertyValue& other) const override { return &other == this; }
  bool SerializeTo(Serialization::IWriteDataStream&) const override { return true; }
  bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }
  // Keeps the pointer without owning it, so that the test can compare it with the core's own
  // objects.
  void ConnectObjects(const Runtime::INamedObjectsFactory* given) override { objects = given; }
  const Runtime::INamedObjectsFactory* objects = nullptr;
};

}  // namespace

TEST_F(CorePluginModelTest, NewCustomPropertyValuesSeeTheModelsObjects) {
  CTinyFilter* filter = nullptr;
  auto core = MakeTinyCore(filter);
  CTestAdapter adapter(*core);
  CShutdownFirst guard{*core};
  ASSERT_NE(core->GetPluginModelObjects(), nullptr);
  // The caller owns the initializer made by the factory, hence the unique_ptr.
  std::unique_ptr<DataModel::ICustomPropertyInit> init(
      core->GetGUIConnections().GetCustomPropertyInitFactory()->CreateInit());
  // The initializer is tied to the description of one custom property before it is run on a value
  // of that property.
  init->Connect(core->GetFilter()->GetInputCustomPropertyInfos().GetAt(0));
  CObjectsProbe probe;
  init->Execute(&probe);
  ASSERT_EQ(probe.objects, core->GetPluginModelObjects());
  // Through them a value reaches the instance model's own objects.
  const char* id = Runtime::TInterfaceIdentifier<DataModel::IConstCaptureParam>::Get();
  // The object made here has to go back to the same factory with the same interface id, which the
  // last check does.
  void* v = probe.objects->CreateObject("v", id, nullptr);
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(probe.objects->DestroyObject(v, id));
}

TEST_F(CoreTest, BypassLockedFlagIsReadOnly) {
  CTinyFilter* filter = nullptr;
  auto core = MakeTinyCore(filter);
  // The metadata of the first input, the bypass parameter.
  const auto* metadata = core->GetInputParamInfos().GetAt(0).GetMetadataFactory();
  ASSERT_NE(metadata, nullptr);
  const char* readId = Runtime::TInterfaceIdentifier<DataModel::IConstCaptureParam>::Get();
  const char* writeId = Runtime::TInterfaceIdentifier<DataModel::ICaptureParam>::Get();
  // The same name gives null for the writable interface and an object for the read-only one, so
  // the flag can be seen but not changed through the metadata.
  EXPECT_EQ(metadata->CreateObject("locked", writeId, nullptr), nullptr);
  auto* locked =
      static_cast<DataModel::IConstCaptureParam*>(metadata->CreateObject("locked", readId, nullptr));
  ASSERT_NE(locked, nullptr);
  // The flag reads 1: the bypass parameter is locked from the start, with no call that sets it.
  EXPECT_EQ(locked->GetValue(), 1.0);
  metadata->DestroyObject(locked, readId);
}

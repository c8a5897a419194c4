/*
 * Checks how CVST3HostParamsAdapter presents a VST3 controller's parameters to the host, mostly
 * against a fake controller whose conversions are easy to compute by hand. Plain values set by the
 * host become normalised ones for the controller, and the plug-in's edits come back through
 * OnPluginEdit or the component handler into the adapter's cache. The last tests add a GUI loop:
 * writes from other threads then wait until the loop runs on the controller's thread, and reads
 * are answered from caches.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <thread>

#include "core/Command.h"
#include "gui/windowing/GuiLoop.h"
#include "plugin-host/vst3/VST3ComponentHandler.h"
#include "plugin-host/vst3/VST3HostParams.h"
#include "plugin-host/vst3/VST3PluginAdapter.h"
#include "testing/ThreadFakes.h"

using namespace Wexel::Audio::VST3Host;
using namespace Steinberg;
using namespace Steinberg::Vst;

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace vST3HostParamsTest {

namespace {

struct Counter : Wexel::Core::ICommand {
  void Execute() override { ++count; }
  int count = 0;
};

// A controller of parameters with ids 100, 101, ...; plain values are the normalised ones times
// the step count (times 10 for continuous ones). Texts are whole numbers; "?" is not understood.
class CFakeController final : public IEditController {
 public:
  struct Param {
    int32 steps;
    bool automatable;
    bool infoFails = false;
    bool curved = false;  // plain = 10 n^2
  };
  // m_values takes its size from m_params, not from the moved-from argument; this works because
  // m_params is declared, and so initialised, first. The values start at 0.
  explicit CFakeController(std::vector<Param> params)
      : m_params(std::move(params)), m_values(m_params.size()) {}

  tresult PLUGIN_API queryInterface(const TUID, void** obj) override {
    *obj = nullptr;
    return kNoInterface;
  }
  uint32 PLUGIN_API addRef() override { return ++refs; }
  uint32 PLUGIN_API release() override { return --refs; }
  tresult PLUGIN_API initialize(FUnknown*) override { return kResultOk; }
  tresult PLUGIN_API terminate() override { return kResultOk; }
  tresult PLUGIN_API setComponentState(IBStream*) override { return kResultOk; }
  tresult PLUGIN_API setState(IBStream*) override { return kResultOk; }
  tresult PLUGIN_API getState(IBStream*) override { return kResultOk; }
  int32 PLUGIN_API getParameterCount() override { return int32(m_params.size()); }
  tresult PLUGIN_API getParameterInfo(int32 index, ParameterInfo& info) override {
    const Param& p = m_params[std::size_t(index)];
    if (p.infoFails) return kResultFalse;
    info.id = ParamID(100 + index);
    const std::string title = "P" + std::to_string(index);
    for (std::size_t i = 0; i < title.size(); ++i) info.title[i] = TChar(title[i]);
    info.units[0] = 'd', info.units[1] = 'B';
    info.stepCount = p.steps;
    info.defaultNormalizedValue = 0.5;
    info.flags = p.automatable ? ParameterInfo::kCanAutomate : 0;
    return kResultOk;
  }
  // Rounds by adding 0.5 and truncating: with 8 steps 0.75 gives 6.0, then 6.5, then "6". The loop
  // runs up to i == size so that the terminating zero is copied too.
  tresult PLUGIN_API getParamStringByValue(ParamID id, ParamValue normalized, String128 text) override {
    Called();
    const std::string shown = std::to_string(int(normalizedParamToPlain(id, normalized) + 0.5));
    for (std::size_t i = 0; i <= shown.size(); ++i) text[i] = TChar(shown.c_str()[i]);
    return kResultOk;
  }
  // Reads the first character only, so "6" with 8 steps becomes 6 / 8 = 0.75, while "7.5" would be
  // taken as 7. Without a leading digit normalized is left alone.
  tresult PLUGIN_API getParamValueByString(ParamID id, TChar* text, ParamValue& normalized) override {
    Called();
    if (!text[0] || text[0] < '0' || text[0] > '9') return kResultFalse;
    normalized = plainParamToNormalized(id, double(text[0] - '0'));
    return kResultOk;
  }
  // Curved example: 0.5 gives 10 * 0.25 = 2.5, and plainParamToNormalized takes it back as
  // sqrt(2.5 / 10) = 0.5.
  ParamValue PLUGIN_API normalizedParamToPlain(ParamID id, ParamValue normalized) override {
    Called();
    return m_params[id - 100].curved ? 10.0 * normalized * normalized : normalized * Scale(id);
  }
  ParamValue PLUGIN_API plainParamToNormalized(ParamID id, ParamValue plain) override {
    Called();
    return m_params[id - 100].curved ? std::sqrt(plain / 10.0) : plain / Scale(id);
  }
  ParamValue PLUGIN_API getParamNormalized(ParamID id) override { return m_values[id - 100]; }
  // The echo runs before this call returns, so the adapter is re-entered in the middle of its own
  // write and must neither write nor notify again because of it.
  tresult PLUGIN_API setParamNormalized(ParamID id, ParamValue value) override {
    ++sets;
    m_values[id - 100] = value;
    // Some plug-ins report the change back at once.
    if (echo) echo->OnPluginEdit(id, value);
    return kResultOk;
  }
  tresult PLUGIN_API setComponentHandler(IComponentHandler*) override { return kResultOk; }
  IPlugView* PLUGIN_API createView(FIDString) override { return nullptr; }

  int sets = 0;
  uint32 refs = 1;
  // Conversions asked from a thread other than the one that made the controller.
  std::atomic<int> foreignCalls{0};
  CVST3HostParamsAdapter* echo = nullptr;

 private:
  // Text and conversion methods call this; reading, writing and describing parameters are not
  // counted. One text call can count twice, since it converts through another counting method.
  void Called() {
    if (std::this_thread::get_id() != m_owner) ++foreignCalls;
  }
  double Scale(ParamID id) const {
    const int32 steps = m_params[id - 100].steps;
    return steps > 0 ? steps : 10.0;
  }
  std::vector<Param> m_params;
  std::vector<double> m_values;
  std::thread::id m_owner = std::this_thread::get_id();
};

}  // namespace

// The visible count is the index of the last automatable parameter plus one, so true, true, false,
// false, false gives 2. A parameter that cannot be automated still counts when an automatable one
// follows, as the first case shows with 5.
TEST(VST3HostParamsTest, OnlyParametersUpToTheLastAutomatableOneAreShown) {
  struct Case {
    std::vector<bool> automatable;
    int visible;
  };
  for (const Case& c : {Case{{false, true, true, true, true}, 5}, Case{{true, true, false, false, false}, 2},
                        Case{{false, false, false}, 0}}) {
    std::vector<CFakeController::Param> params;
    for (bool a : c.automatable) params.push_back({0, a});
    CFakeController controller(params);
    CVST3HostParamsAdapter adapter(&controller);
    EXPECT_EQ(adapter.GetCount(), c.visible);
    EXPECT_EQ(adapter.GetTotalCount(), int(params.size()));
  }
}

// The type follows the step count: 1 step gives 0, 4 steps give 1, none gives 2. Limits are plain
// values, so for 4 steps the maximum is 4.0, the normalised default 0.5 becomes 2.0 and the value
// 1.0 sits at position 1 / 4.
TEST(VST3HostParamsTest, DescriptionsFollowTheController) {
  CFakeController controller({{1, true}, {4, true}, {0, true}, {0, true, true}});
  CVST3HostParamsAdapter adapter(&controller);
  const auto& toggle = adapter.GetAt(0).GetConstInfo();
  const auto& steps = adapter.GetAt(1).GetConstInfo();
  const auto& real = adapter.GetAt(2).GetConstInfo();
  EXPECT_EQ(toggle.GetType(), 0);
  EXPECT_EQ(steps.GetType(), 1);
  EXPECT_EQ(steps.GetMax(), 4.0);
  EXPECT_EQ(steps.GetDefaultValue(), 2.0);
  EXPECT_EQ(real.GetType(), 2);
  EXPECT_STREQ(steps.GetName(), "P1");
  EXPECT_STREQ(steps.GetComment(), "P1");
  EXPECT_STREQ(steps.GetUnit(), "dB");
  EXPECT_EQ(steps.GetPositionMapper()->ValueToPosition(1.0), 0.25);
  // A description that cannot be read leaves the index without identifier.
  EXPECT_EQ(adapter.GetParamId(3), ParamID(-1));
  EXPECT_EQ(adapter.FindAutomatableIndex(101), 1);
  EXPECT_EQ(adapter.FindAutomatableIndex(999), -1);
}

// With 4 steps the plain value 3.0 is cached as 3 / 4 = 0.75, and 1.0 as 0.25. The echo repeats
// the value just written, so treating it as a fresh edit would raise the notification count to 2.
TEST(VST3HostParamsTest, ValuesReachTheControllerOnceAndNotifyOnce) {
  CFakeController controller({{4, true}, {0, false}});
  CVST3HostParamsAdapter adapter(&controller);
  controller.echo = &adapter;
  Counter changed;
  adapter.GetAt(0).GetValueChangedEvents().AddListener(changed);
  adapter.GetAt(0).SetValue(0.0);  // equal to the current value
  EXPECT_EQ(controller.sets, 0);
  EXPECT_EQ(changed.count, 0);
  adapter.GetAt(0).SetValue(3.0);
  EXPECT_EQ(controller.sets, 1);
  EXPECT_EQ(changed.count, 1);  // the plug-in's echo notifies nobody
  EXPECT_EQ(adapter.GetCachedValue(0), 0.75);
  EXPECT_EQ(adapter.GetAt(0).GetValue(), 3.0);
  // From the host: to the plug-in without a notification.
  adapter.Item(0).SetValueFromHost(1.0);
  EXPECT_EQ(controller.sets, 2);
  EXPECT_EQ(changed.count, 1);
  EXPECT_EQ(adapter.GetCachedValue(0), 0.25);
  adapter.GetAt(0).GetValueChangedEvents().RemoveListener(&changed);
}

// Parameter 1 lies between two automatable ones, so it is within the visible range and only its
// missing automation flag silences it. Its cache must still follow the plug-in.
TEST(VST3HostParamsTest, ThePluginsOwnEditsNotifyOnlyForAutomatableParameters) {
  CFakeController controller({{0, true}, {0, false}, {0, true}});
  CVST3HostParamsAdapter adapter(&controller);
  Counter automatable, hidden;
  adapter.Item(0).GetValueChangedEvents().AddListener(automatable);
  adapter.Item(1).GetValueChangedEvents().AddListener(hidden);
  adapter.OnPluginEdit(100, 0.5);
  adapter.OnPluginEdit(101, 0.25);
  adapter.OnPluginEdit(555, 1.0);  // unknown: ignored
  EXPECT_EQ(automatable.count, 1);
  EXPECT_EQ(hidden.count, 0);
  EXPECT_EQ(adapter.GetCachedValue(0), 0.5);
  EXPECT_EQ(adapter.GetCachedValue(1), 0.25);
  adapter.Item(0).GetValueChangedEvents().RemoveListener(&automatable);
  adapter.Item(1).GetValueChangedEvents().RemoveListener(&hidden);
}

TEST(VST3HostParamsTest, TextsGoThroughTheController) {
  CFakeController controller({{8, true}});
  CVST3HostParamsAdapter adapter(&controller);
  auto& param = adapter.GetAt(0);
  param.SetValueFromText("6");
  EXPECT_EQ(param.GetValue(), 6.0);
  param.SetValueFromText("?");  // not understood: unchanged
  EXPECT_EQ(param.GetValue(), 6.0);
  // The text joins the controller's "6" and the unit, in an array that the caller has to free with
  // delete[].
  char* text = param.GetValueAsText();
  EXPECT_STREQ(text, "6 dB");
  delete[] text;
}

TEST(VST3HostParamsTest, ADetachedCollectionLetsGoOfTheController) {
  CFakeController controller({{4, true}});
  {
    CVST3HostParamsAdapter adapter(&controller);
    EXPECT_EQ(controller.refs, 2u);
    // Detach gives back the adapter's reference at once, and the destructor must not release it
    // again, which the count of 1 after the scope confirms.
    adapter.Detach();
    EXPECT_EQ(controller.refs, 1u);
    EXPECT_EQ(adapter.GetAt(0).GetValue(), 0.0);
    adapter.GetAt(0).SetValue(2.0);
    EXPECT_EQ(controller.sets, 0);
    // text starts as null and must stay so: a detached converter writes no text, so callers have
    // to check the pointer before using it.
    char* text = nullptr;
    adapter.GetAt(0).GetConstInfo().GetValueToText()->ValueToText(1.0, &text);
    EXPECT_EQ(text, nullptr);
  }
  EXPECT_EQ(controller.refs, 1u);
  CVST3HostParamsAdapter none(nullptr);
  EXPECT_EQ(none.GetCount(), 0);
  EXPECT_EQ(none.GetTotalCount(), 0);
}

TEST(VST3HostParamsTest, TheProductsParametersAreShownAndSet) {
  const FUID productClass(0xC2A16E1D, 0x984C404B, 0xA03AC12B, 0xBB1C4C87);
  auto plugin = CVST3PluginAdapter::Create(VST3_PRODUCT_BUNDLE, productClass);
  ASSERT_TRUE(plugin);
  CVST3HostParamsAdapter params(plugin->Controller());
  ASSERT_GT(params.GetCount(), 0);
  EXPECT_LE(params.GetCount(), params.GetTotalCount());
  // A continuous parameter set halfway between its limits reads back there, cached normalised.
  for (int i = 0; i < params.GetCount(); ++i) {
    auto& param = params.Item(i);
    if (param.GetConstInfo().GetType() != 2 ||
        !(param.GetParameterInfo().flags & ParameterInfo::kCanAutomate))
      continue;
    // Half of the plain range is expected at 0.5 normalised, which holds for a linear mapping. The
    // tolerance on the plain value grows with the range, and the added 1 keeps it from vanishing
    // on a tiny one: a range of 20 allows 2.1e-5.
    const double min = param.GetConstInfo().GetMin(), max = param.GetConstInfo().GetMax();
    param.SetValue(min + (max - min) * 0.5);
    EXPECT_NEAR(params.GetCachedValue(i), 0.5, 1e-6) << param.GetConstInfo().GetName();
    EXPECT_NEAR(param.GetValue(), min + (max - min) * 0.5, 1e-6 * (max - min + 1));
    return;
  }
  FAIL() << "no continuous automatable parameter";
}

// A gesture is one begin event and one end event around the edits. A repeated beginEdit still
// answers kResultOk but raises nothing, so a single endEdit balances both.
TEST(VST3HostParamsTest, TheComponentHandlerTurnsPluginEditsIntoGestures) {
  CFakeController controller({{0, true}, {0, false}, {0, true}});
  CVST3HostParamsAdapter params(&controller);
  auto* handler = new CVST3ComponentHandler(&params);
  Counter begins, ends;
  params.Item(0).GetBeginCaptureEvents().AddListener(begins);
  params.Item(0).GetEndCaptureEvents().AddListener(ends);
  EXPECT_EQ(handler->beginEdit(100), kResultOk);
  EXPECT_EQ(handler->beginEdit(100), kResultOk);  // already capturing
  EXPECT_TRUE(params.Item(0).IsCapturing());
  EXPECT_EQ(handler->performEdit(100, 0.5), kResultOk);
  EXPECT_EQ(handler->endEdit(100), kResultOk);
  EXPECT_EQ(begins.count, 1);
  EXPECT_EQ(ends.count, 1);
  // Not automatable: no gesture, but the cache learns the value.
  handler->beginEdit(101);
  EXPECT_FALSE(params.Item(1).IsCapturing());
  handler->performEdit(101, 0.75);
  EXPECT_EQ(params.GetCachedValue(1), 0.75);
  EXPECT_EQ(handler->requestOpenEditor("editor"), kNotImplemented);
  EXPECT_EQ(handler->restartComponent(Steinberg::Vst::kLatencyChanged | Steinberg::Vst::kIoChanged),
            kResultOk);
  EXPECT_EQ(params.GetCount(), 3);
  // Its interfaces, each with a reference.
  void* obj = nullptr;
  for (const FUID* iid : {&IComponentHandler::iid, &IUnitHandler::iid, &IComponentHandler2::iid}) {
    ASSERT_EQ(handler->queryInterface(iid->toTUID(), &obj), kResultOk);
    static_cast<FUnknown*>(obj)->release();
  }
  EXPECT_TRUE(handler->isA("CVST3ComponentHandler"));
  // Detached, it answers without effect.
  handler->Detach();
  EXPECT_EQ(handler->performEdit(100, 1.0), kResultOk);
  EXPECT_EQ(params.GetCachedValue(0), 0.5);
  // Zero shows that the references from queryInterface were given back and that the test held the
  // last one.
  EXPECT_EQ(handler->release(), 0u);
  params.Item(0).GetBeginCaptureEvents().RemoveListener(&begins);
  params.Item(0).GetEndCaptureEvents().RemoveListener(&ends);
}

TEST(VST3HostParamsTest, OtherThreadsReachTheControllerOnlyThroughItsThreadsLoop) {
  WexelTest::FakeClock clock;
  Wexel::GUI::CGuiLoop loop(&clock);
  CFakeController controller({{0, true}, {4, true}});
  CVST3HostParamsAdapter adapter(&controller);
  ASSERT_TRUE(adapter.IsRouted());
  Counter changed;
  adapter.GetAt(0).GetValueChangedEvents().AddListener(&changed);
  const int sets = controller.sets;
  // join makes the thread's work visible here, so the plain int counters can be read afterwards
  // without a lock.
  std::thread([&] {
    adapter.Item(0).SetValue(5.0);
    adapter.Item(1).SetValueFromHost(3.0);
    adapter.Item(1).SetValueFromHost(2.0);
    // Reads come from the caches; the limits were read beforehand.
    EXPECT_DOUBLE_EQ(adapter.GetAt(1).GetValue(), 0.0);
    EXPECT_DOUBLE_EQ(adapter.GetAt(1).GetConstInfo().GetMax(), 4.0);
  }).join();
  EXPECT_EQ(controller.sets, sets) << "nothing reached the controller from the other thread";
  EXPECT_EQ(changed.count, 0);
  clock.AdvanceMs(20);
  loop.RunOnce(0);
  EXPECT_EQ(controller.sets, sets + 2) << "the last write of each parameter, once";
  EXPECT_DOUBLE_EQ(adapter.GetCachedValue(0), 0.5);
  EXPECT_DOUBLE_EQ(adapter.GetCachedValue(1), 0.5);
  EXPECT_EQ(changed.count, 1);

  // The plug-in's own edit elsewhere: the cache at once, the plain value after the flush.
  std::thread([&] {
    // The edit arrives normalised, so the cache can take 0.25 as it is; the plain value 0.25 * 4 =
    // 1.0 needs a conversion by the controller, which has to wait for its own thread.
    adapter.OnPluginEdit(101, 0.25);
    EXPECT_DOUBLE_EQ(adapter.GetCachedValue(1), 0.25);
  }).join();
  clock.AdvanceMs(20);
  loop.RunOnce(0);
  std::thread([&] { EXPECT_DOUBLE_EQ(adapter.GetAt(1).GetValue(), 1.0); }).join();
  adapter.GetAt(0).GetValueChangedEvents().RemoveListener(&changed);
}

TEST(VST3HostParamsTest, OtherThreadsMapAndWriteTextsWithoutTheController) {
  WexelTest::FakeClock clock;
  Wexel::GUI::CGuiLoop loop(&clock);
  CFakeController controller({{0, true}, {4, true}, {0, true, false, true}});
  CVST3HostParamsAdapter adapter(&controller);
  ASSERT_TRUE(adapter.IsRouted());
  const auto& linear = *adapter.GetAt(0).GetInfo().GetPositionMapper();
  const auto& stepped = *adapter.GetAt(1).GetInfo().GetPositionMapper();
  const auto& curved = *adapter.GetAt(2).GetInfo().GetPositionMapper();
  std::thread([&] {
    EXPECT_DOUBLE_EQ(linear.PositionToValue(0.37), 3.7);
    EXPECT_DOUBLE_EQ(linear.ValueToPosition(2.5), 0.25);
    // Steps land exactly, positions between them by the format's rule for discrete values.
    for (int step = 0; step <= 4; ++step) {
      EXPECT_DOUBLE_EQ(stepped.PositionToValue(step / 4.0), step);
      EXPECT_DOUBLE_EQ(stepped.ValueToPosition(step), step / 4.0);
    }
    // 0.45 * (4 + 1) = 2.25 is cut down to step 2, where the fake controller itself would answer
    // 1.8. The other way, 2.4 counts as step 2, at 2 / 4 = 0.5.
    EXPECT_DOUBLE_EQ(stepped.PositionToValue(0.45), 2.0);
    EXPECT_DOUBLE_EQ(stepped.ValueToPosition(2.4), 0.5);
    // A curve is followed closely, in both directions and at its ends.
    for (double position : {0.0, 0.03, 0.3, 0.71, 1.0}) {
      // Tolerances replace equality because the curve is approximated without asking the
      // controller. Position 0.03, with a plain value of 0.009, is a hard case: near zero a tiny
      // error in the value is a large one in the position.
      EXPECT_NEAR(curved.PositionToValue(position), 10.0 * position * position, 1e-3) << position;
      EXPECT_NEAR(curved.ValueToPosition(10.0 * position * position), position, 2e-3) << position;
    }
    // Values beyond the limits are clamped to the ends; the controller's own formula would take
    // the root of a negative number for -1.0 and give about 1.41 for 20.0.
    EXPECT_DOUBLE_EQ(curved.ValueToPosition(-1.0), 0.0);
    EXPECT_DOUBLE_EQ(curved.ValueToPosition(20.0), 1.0);
    // Texts are number texts, both ways.
    char* text = nullptr;
    adapter.GetAt(0).GetInfo().GetValueToText()->ValueToText(5.0, &text);
    ASSERT_NE(text, nullptr);
    // The two decimals mark a text made without the controller, which writes "5" for the same
    // value on its own thread below.
    EXPECT_STREQ(text, "5.00");
    delete[] text;
    double value = 0;
    EXPECT_TRUE(adapter.GetAt(0).GetInfo().GetValueToText()->TextToValue("2.5", &value));
    EXPECT_DOUBLE_EQ(value, 2.5);
    // The fraction tells the two parsers apart as well: the controller would read only the leading
    // 7.
    adapter.GetAt(0).SetValueFromText("7.5");
    adapter.GetAt(1).SetValueFromText("?");
  }).join();
  EXPECT_EQ(controller.foreignCalls.load(), 0) << "the controller was called from the other thread";
  clock.AdvanceMs(20);
  loop.RunOnce(0);
  EXPECT_DOUBLE_EQ(adapter.GetAt(0).GetValue(), 7.5) << "the text's value reached the controller";
  EXPECT_DOUBLE_EQ(adapter.GetAt(1).GetValue(), 0.0) << "an unparsable text changed nothing";
  // On its own thread the controller's texts are used.
  char* text = nullptr;
  adapter.GetAt(0).GetInfo().GetValueToText()->ValueToText(5.0, &text);
  EXPECT_STREQ(text, "5");
  delete[] text;
}
}  // namespace vST3HostParamsTest

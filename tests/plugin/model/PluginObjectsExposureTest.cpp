// The plug-in's live values published in a skin model: which identifiers exist, their
// descriptions, pause switches, listeners and the MIDI part.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>

#include "FakeConnections.h"
#include "appengine/document/SkinModel.h"
#include "plugin/model/PluginObjectsExposure.h"
#include "testing/ThreadFakes.h"

using namespace PluginModelTest;
using AppEngine::CSkinModel;
using AppEngine::CSkinModelExposure;
using DataModel::IConstCaptureParam;

namespace {

// Serves both as a listener handed to the exposure and, wrapped in a TCommand, as a listener on a
// single object's events.
struct CCountingNotify : Core::INotify {
  void Notify() override { ++count; }
  int count = 0;
};

class ExposureTest : public testing::Test {
 protected:
  std::set<std::string> Objects() const {
    std::set<std::string> names;
    std::unique_ptr<Containers::IConstValueIterator<const char*>> it(
        model.GetObjectsDictionary().CreateNamesIterator());
    for (it->First(); !it->IsDone(); it->Next()) names.insert(it->Current());
    return names;
  }
  // Gives null both when the identifier does not exist and when its object lacks the interface I.
  // The read-only test uses the second case, the pause test asserts against both.
  template <class I>
  I* Get(const char* id) {
    Runtime::IDynamicObject* object = model.GetObjectsDictionary().GetObject(id);
    return object ? static_cast<I*>(object->GetInterface(Runtime::TInterfaceIdentifier<I>::Get())) : nullptr;
  }
  IConstCaptureParam& Number(const char* id) {
    auto* number = Get<IConstCaptureParam>(id);
    EXPECT_NE(number, nullptr) << id;
    return *number;
  }
  // A null exposure means that every identifier is created; an exposure object limits creation to
  // what it names, even if it names nothing.
  void Expose(CSkinModelExposure* exposure = nullptr) {
    ExposePluginObjects(core.connections, model, exposure, listeners, false);
  }

  FakeCore core;
  WexelTest::FakeTimerProvider timers;
  CSkinModel model{&timers, nullptr, nullptr, nullptr};
  CCountingNotify first, second, inputMIDI, outputMIDI;
  PluginObjectsListeners listeners{&first, &second, &inputMIDI, &outputMIDI};
};

// The full set for FakeCore: 27 fixed identifiers, 6 for the inputs and 4 for the outputs with
// their switches, and 25 MIDI values, 62 in all. The read-only property has its switch under the
// ".rw" identifier, not under the plain one. Whoever adds parts to FakeCore has to extend this
// set.
std::set<std::string> ExpectedEverything() {
  std::set<std::string> ids = {"dsp.sample_rate",
                               "dsp.max_block_size",
                               "dsp.audio_io_configuration",
                               "dsp.connected_inputs_count",
                               "dsp.connected_outputs_count",
                               "dsp.input_busses_count",
                               "dsp.output_busses_count",
                               "dsp.running",
                               "dsp.transport.playing",
                               "dsp.transport.recording",
                               "dsp.transport.position",
                               "dsp.transport.bpm",
                               "dsp.transport.timesig.top",
                               "dsp.transport.timesig.bottom",
                               "dsp.load",
                               "dsp.max_load",
                               "dsp.input_curve0",
                               "dsp.input_curve0.paused",
                               "dsp.output_string0",
                               "dsp.output_string0.paused",
                               "dsp.input_property0",
                               "dsp.input_property0.rw",
                               "dsp.input_property0.rw.paused",
                               "dsp.controller.meta.locked",
                               "midi.last_message",
                               "midi.last_message.channel",
                               "midi.last_message.cc"};
  for (int i = 0; i < 3; ++i)
    ids.insert({"dsp.input" + std::to_string(i), "dsp.input" + std::to_string(i) + ".paused"});
  for (int i = 0; i < 2; ++i)
    ids.insert({"dsp.output" + std::to_string(i), "dsp.output" + std::to_string(i) + ".paused"});
  // The first letter selects the count: three settings for "input" and two for "output", with five
  // values each, so 15 + 10 = 25.
  for (const char* side : {"input", "output"})
    for (int i = 0; i < (side[0] == 'i' ? 3 : 2); ++i)
      for (const char* value : {"channel", "cc", "min", "max", "enabled"})
        ids.insert(std::string("midi.") + side + std::to_string(i) + "." + value);
  return ids;
}

}  // namespace

TEST_F(ExposureTest, WithoutExposureEveryIdentifierIsCreatedAndNothingMore) {
  Expose();
  const std::set<std::string> expected = ExpectedEverything();
  const std::set<std::string> objects = Objects();
  for (const std::string& id : expected) EXPECT_TRUE(objects.count(id)) << id;
  // Besides them only the model's own sub-objects of each ("x.min", "x.value_changed").
  for (const std::string& id : objects) {
    bool known = expected.count(id) > 0;
    // Tries each part of the name that ends before a dot. For "dsp.input0.min" the first try,
    // "dsp", is not expected, but the second, "dsp.input0", is, so the name passes as a
    // sub-object. A name without a dot passes only if it is itself in the set.
    for (std::size_t dot = id.find('.'); !known && dot != std::string::npos; dot = id.find('.', dot + 1))
      known = expected.count(id.substr(0, dot)) > 0;
    EXPECT_TRUE(known) << id;
  }
}

TEST_F(ExposureTest, OnlyReferredIdentifiersAreCreatedButTheLastMessageAlways) {
  CSkinModelExposure exposure;
  exposure.Expose("dsp.input1");          // no switch unless it is referred to
  exposure.Expose("dsp.output0.paused");  // a switch's identifier names its element too
  exposure.Expose("midi.input2.cc");
  Expose(&exposure);
  // Compared exactly, so the set also rules out sub-objects such as "dsp.input1.min" and the
  // channel and cc of the last message: with an exposure these exist only when referred to.
  EXPECT_EQ(Objects(), (std::set<std::string>{"dsp.input1", "dsp.output0", "dsp.output0.paused",
                                              "midi.input2.cc", "midi.last_message"}));
}

// Without the controller its metadata goes too, although midiControllerInfo is still set. The
// final check shows that the other plug-in objects remain.
TEST_F(ExposureTest, NoMIDIIdentifierWithoutAController) {
  core.connections.Entries().midiController = nullptr;
  Expose();
  for (const std::string& id : Objects()) {
    // rfind with position 0 can match only at the start of the string: it returns 0 for a name
    // with this prefix and npos for any other.
    EXPECT_NE(id.rfind("midi.", 0), 0u) << id;
    EXPECT_NE(id.rfind("dsp.controller", 0), 0u) << id;
  }
  EXPECT_TRUE(Objects().count("dsp.input0"));
}

TEST_F(ExposureTest, DescriptionsOfTheFixedAndTheMIDIIdentifiers) {
  Expose();
  struct Row {
    const char* id;
    const char* name;
    const char* unit;
    int type;
    double min, max, initial;
  };
  // The largest finite double, standing for no upper limit. The literal has enough digits to
  // convert to exactly that value, so the comparison with == below holds.
  const double top = 1.7976931348623157e308;
  // Some ranges come from FakeCore. The configuration runs from -1 (Auto) to 1, the index of the
  // second of two entries. The MIDI min and max values take the unit, range and default of their
  // parameter, and the names start with the parameter's name. A pause switch uses its identifier
  // as its name.
  const Row rows[] = {
      {"dsp.sample_rate", "Sample Rate", "Hz", 2, 0, top, 0},
      {"dsp.max_block_size", "Max Block Size", "samples", 2, 0, top, 0},
      {"dsp.audio_io_configuration", "DSP Audio I/O Config", "", 1, -1, 1, 0},
      {"dsp.connected_inputs_count", "Connected Audio Inputs", "", 1, 0, 2, 0},
      {"dsp.connected_outputs_count", "Connected Audio Outputs", "", 1, 0, 2, 0},
      {"dsp.input_busses_count", "Audio Input Busses", "", 1, 0, 1, 0},
      {"dsp.running", "DSP Running", "", 0, 0, 1, 0},
      {"dsp.transport.position", "Position", "spl", 1, 0, top, 0},
      {"dsp.transport.bpm", "BPM", "bpm", 1, 1, 400, 100},
      {"dsp.transport.timesig.top", "Time Signature Top", "", 1, 1, 32, 4},
      {"dsp.transport.timesig.bottom", "Time Signature Bottom", "", 1, 1, 32, 4},
      {"dsp.load", "DSP Load", "", 2, 0, 4, 0},
      {"midi.last_message.channel", "Channel", "", 1, 1, 16, 1},
      {"midi.last_message.cc", "CC", "", 1, 0, 127, 0},
      {"midi.input1.channel", "p1 Channel", "", 1, 0, 16, 0},
      {"midi.input1.cc", "p1 CC", "", 1, 0, 127, 65},
      {"midi.input1.min", "p1 min", "dB", 2, 0, 10, 1},
      {"midi.input1.max", "p1 max", "dB", 2, 0, 10, 1},
      {"midi.input1.enabled", "p1 Enabled", "", 0, 0, 1, 0},
      {"midi.output0.enabled", "out0 Enabled", "", 0, 0, 1, 0},
      {"dsp.input2.paused", "dsp.input2.paused", "", 0, 0, 1, 0},
  };
  for (const Row& row : rows) {
    // Adds the identifier to each failure message in this pass; without it a failure would not
    // tell which row it belongs to.
    SCOPED_TRACE(row.id);
    const auto& info = Number(row.id).GetInfo();
    EXPECT_STREQ(info.GetName(), row.name);
    // A null unit is treated as an empty one, because EXPECT_STREQ considers a null pointer and ""
    // different.
    EXPECT_STREQ(info.GetUnit() ? info.GetUnit() : "", row.unit);
    EXPECT_EQ(info.GetType(), row.type);
    EXPECT_EQ(info.GetMin(), row.min);
    EXPECT_EQ(info.GetMax(), row.max);
    EXPECT_EQ(info.GetDefaultValue(), row.initial);
  }
  // The text is an array that the caller owns and must release with delete[], here and in the
  // configuration test.
  char* text = Number("midi.input0.channel").GetValueAsText();
  EXPECT_STREQ(text, "0");
  delete[] text;
  // The live values are there right after the exposure, without a timer tick, and differ from the
  // described default, which is 0 for both.
  EXPECT_EQ(Number("dsp.sample_rate").GetValue(), 48000.0);
  EXPECT_EQ(Number("dsp.load").GetValue(), 0.25);
}

TEST_F(ExposureTest, IOConfigurationsReadAsTextsFromAuto) {
  // The texts are joined by semicolons and start with the one for -1, so value v picks entry v +
  // 1: -1 gives "Auto" and 0 gives "Stereo (2 in-2 out)". The unnamed configuration shows its
  // channel counts alone.
  EXPECT_EQ(IOConfigurationTexts(*core.process), "Auto;Stereo (2 in-2 out);1 in-1 out");
  Expose();
  auto& config = Number("dsp.audio_io_configuration");
  char* text = config.GetValueAsText();
  EXPECT_STREQ(text, "Auto");
  delete[] text;
  Get<DataModel::ICaptureParam>("dsp.audio_io_configuration")->SetValue(0);
  // Writing through the model reaches the core's own value at once; no tick is needed in this
  // direction.
  EXPECT_EQ(core.selected.GetValue(), 0);
  text = config.GetValueAsText();
  EXPECT_STREQ(text, "Stereo (2 in-2 out)");
  delete[] text;
}

// The process info supplies the upper limits, so without it they become INT_MAX, which a double
// holds exactly. With no configurations to list, the configuration identifier is not created at
// all.
TEST_F(ExposureTest, CountsAreUnboundedWithoutAProcessInfo) {
  core.connections.Entries().processInfo = nullptr;
  Expose();
  for (const char* id : {"dsp.connected_inputs_count", "dsp.connected_outputs_count",
                         "dsp.input_busses_count", "dsp.output_busses_count"})
    EXPECT_EQ(Number(id).GetInfo().GetMax(), double(INT_MAX)) << id;
  EXPECT_FALSE(Objects().count("dsp.audio_io_configuration"));
}

// The plain identifier answers the reading interface only, so its writable lookup must give null.
// The cause is the read_only metadata that FakeCore attaches to the property.
TEST_F(ExposureTest, PropertyMarkedReadOnlyIsWritableOnlyUnderItsTwin) {
  Expose();
  EXPECT_NE(Get<DataModel::IConstCaptureCustomProperty>("dsp.input_property0"), nullptr);
  EXPECT_EQ(Get<DataModel::ICaptureCustomProperty>("dsp.input_property0"), nullptr);
  EXPECT_NE(Get<DataModel::ICaptureCustomProperty>("dsp.input_property0.rw"), nullptr);
}

TEST_F(ExposureTest, PauseSwitchStopsAndResumesItsProxy) {
  Expose();
  auto* pause = Get<DataModel::ICaptureParam>("dsp.input0.paused");
  ASSERT_NE(pause, nullptr);
  CCountingNotify switched;
  // The commands point to counters on this stack frame, while the model belongs to the fixture and
  // lives longer. That is why both are removed at the end of the test.
  Core::TCommand<CCountingNotify> onSwitch(&switched, &CCountingNotify::Notify);
  pause->GetValueChangedEvents().AddListener(&onSwitch);
  CCountingNotify seen;
  Core::TCommand<CCountingNotify> onValue(&seen, &CCountingNotify::Notify);
  Number("dsp.input0").GetValueChangedEvents().AddListener(&onValue);

  pause->SetValue(1);
  EXPECT_EQ(pause->GetValue(), 1.0);
  // Changes the core behind the stopped proxy. Even after a tick the model must report the old 1.0
  // and stay silent.
  core.inputs.GetAt(0).SetValue(5.0);
  timers.TickAll();
  EXPECT_EQ(seen.count, 0);
  EXPECT_EQ(Number("dsp.input0").GetValue(), 1.0);
  pause->SetValue(1);  // the same value still notifies
  EXPECT_EQ(switched.count, 2);
  pause->SetValue(0);
  EXPECT_EQ(pause->GetValue(), 0.0);
  // The change made during the pause is not lost: the first tick after resuming delivers 5.0 with
  // a single notification.
  timers.TickAll();
  EXPECT_EQ(seen.count, 1);
  EXPECT_EQ(Number("dsp.input0").GetValue(), 5.0);
  pause->GetValueChangedEvents().RemoveListener(&onSwitch);
  Number("dsp.input0").GetValueChangedEvents().RemoveListener(&onValue);
}

// The counts build on each other, so a step put in between shifts all later numbers. Changes made
// in the core need a tick before listeners hear of them; a value written through the proxy
// notifies at once, which is why no tick precedes the check for 2.
TEST_F(ExposureTest, ListenersHearWhatTheyAreConnectedTo) {
  Expose();
  core.inputs.GetAt(1).SetValue(3.0);
  timers.TickAll();
  EXPECT_EQ(first.count, 1);
  EXPECT_EQ(second.count, 1);
  // Through the proxy: the I/O configuration reaches the first listener only.
  Get<DataModel::ICaptureParam>("dsp.audio_io_configuration")->SetValue(1);
  EXPECT_EQ(first.count, 2);
  EXPECT_EQ(second.count, 1);
  // Transport values reach neither.
  core.transport.SetPlaying(true);
  timers.TickAll();
  EXPECT_EQ(first.count, 2);
  EXPECT_EQ(Number("dsp.transport.playing").GetValue(), 1.0);
  // A setting's five values share its change events: each of their proxies tells both
  // listeners and the input (or output) one.
  core.midi.GetInputCCSettings().GetAt(0).SetNumber(20);
  core.midi.GetOutputCCSettings().GetAt(1).SetChannel(3);
  timers.TickAll();
  EXPECT_EQ(inputMIDI.count, 5);
  EXPECT_EQ(outputMIDI.count, 5);
  EXPECT_EQ(first.count, 12);
  EXPECT_EQ(second.count, 11);
  EXPECT_EQ(Number("midi.input0.cc").GetValue(), 20.0);
}

TEST_F(ExposureTest, DestroyedModelLeavesNoListenerOnTheCore) {
  // The interface does not offer a listener count, so the provider is cast to its concrete class.
  // On a reference a failed dynamic_cast throws, which fails the test instead of giving a wrong
  // count.
  auto count = [](Core::IEventProvider& events) {
    return dynamic_cast<Core::CEventProvider&>(events).GetListenerCount();
  };
  // The value is compared with its count before the exposure and not with zero, so listeners that
  // the core itself may have there do not matter. The fixture's own model is never exposed in this
  // test and adds none.
  const auto before = count(core.inputs.GetAt(0).GetValueChangedEvents());
  {
    CSkinModel scoped(&timers, nullptr, nullptr, nullptr);
    ExposePluginObjects(core.connections, scoped, nullptr, listeners, false);
    EXPECT_GT(count(core.inputs.GetAt(0).GetValueChangedEvents()), before);
  }
  EXPECT_EQ(count(core.inputs.GetAt(0).GetValueChangedEvents()), before);
  EXPECT_EQ(count(core.midi.GetLastMessage().GetReceivedEvents()), 0);
  EXPECT_EQ(count(core.selected.GetValueChangedEvents()), 0);
  // The model must give back its timers as well; one left running would call into destroyed
  // proxies.
  EXPECT_TRUE(timers.timers.empty());
}

TEST_F(ExposureTest, LastMessageRefreshTimeIsReachableByItsInterface) {
  // An exposure that names nothing still yields midi.last_message, so the entry exists here
  // without being referred to.
  CSkinModelExposure nothing;
  Expose(&nothing);
  Runtime::IDynamicObject* entry = model.GetObjectsDictionary().GetObject("midi.last_message");
  ASSERT_NE(entry, nullptr);
  auto* refresh =
      static_cast<Core::IRefreshTime*>(entry->GetInterface(Runtime::CDynamicObject::RefreshTimeId));
  ASSERT_NE(refresh, nullptr);
  refresh->SetRefreshTime(200);
  EXPECT_EQ(refresh->GetRefreshTime(), 200);
}

namespace {

// Runs every call at once on the calling thread.
class CInlineInvoker : public System::IThreadInvoker {
 public:
  bool InvokeSync(Core::ICommand* command, bool owned) override { return Run(command, owned); }
  bool InvokeAsync(Core::ICommand* command, bool owned) override { return Run(command, owned); }
  bool IsCurrentThread() override { return true; }

 private:
  static bool Run(Core::ICommand* command, bool owned) {
    command->Execute();
    // With owned set, the invoker takes over the command and must delete it, but only after it has
    // run. Otherwise the command remains the caller's.
    if (owned) delete command;
    return true;
  }
};

}  // namespace

TEST(PluginObjectsMetadata, StoredMetadataOfAWritableElementNotifiesLikeItsValue) {
  FakeCore core;
  DataModel::Objects::CMTSharedMetadata metadata;
  metadata.AddLockedParamWithDefault(false);
  // Attached before the exposure, so the metadata is already there when the model connects to the
  // input. The concrete element from items is used to reach GetInfoObject.
  core.inputs.items[0]->GetInfoObject().AttachMetadataFactory(&metadata, 0);
  WexelTest::FakeTimerProvider timers;
  CInlineInvoker invoker;
  CCountingNotify first, second;
  {
    CSkinModel model(&timers, &invoker, nullptr, nullptr);
    CSkinModelExposure exposure;
    exposure.Expose("dsp.input0");
    ExposePluginObjects(core.connections, model, &exposure, PluginObjectsListeners{&first, &second}, false);
    const char* id = Runtime::TInterfaceIdentifier<DataModel::ICaptureParam>::Get();
    const auto* factory = core.inputs.GetAt(0).GetInfo().GetMetadataFactory();
    // The object comes from the factory and must go back through DestroyObject with the same
    // interface identifier, not through delete.
    auto* locked = static_cast<DataModel::ICaptureParam*>(factory->CreateObject("locked", id, nullptr));
    ASSERT_NE(locked, nullptr);
    locked->SetValue(1.0);
    factory->DestroyObject(locked, id);
    // How many notifications one change causes is left open; what counts is that there is at least
    // one and that both listeners hear the same number.
    EXPECT_GE(first.count, 1);
    EXPECT_EQ(second.count, first.count);
  }
  // The model took its connections with it.
  const int seen = first.count;
  // The metadata belongs to the core's input and outlives the model, so the factory still works.
  // Writing 0.0 after the earlier 1.0 is a real change, yet the count must stay where it was.
  const char* id = Runtime::TInterfaceIdentifier<DataModel::ICaptureParam>::Get();
  const auto* factory = core.inputs.GetAt(0).GetInfo().GetMetadataFactory();
  auto* locked = static_cast<DataModel::ICaptureParam*>(factory->CreateObject("locked", id, nullptr));
  locked->SetValue(0.0);
  factory->DestroyObject(locked, id);
  EXPECT_EQ(first.count, seen);
}

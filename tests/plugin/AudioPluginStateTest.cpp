// The plug-in state in its four contexts: what each writes and reads, round trips
// between two instances, and documents that are refused whole.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>

#include "CoreTestSupport.h"
#include "StreamSupport.h"
#include "core/DebugOutput.h"
#include "product/filter/FreezeBuffer.h"
#include "serialization/NamedAttributes.h"
#include "serialization/XmlDataObject.h"
#include "testing/CoreTestAdapter.h"

using namespace PluginTest;
using namespace Wexel;
using namespace Wexel::Audio::Plugin;
using Serialization::CXmlDataObject;

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace audioPluginStateTest {

namespace {

void CaptureLine(const char* line, void* context) { static_cast<std::string*>(context)->append(line); }

// A state document with its context attribute (none for the host's chunk).
struct CStateDocument {
  explicit CStateDocument(const char* context) {
    if (context) attributes.SetAttribute("ApplicativeContext", context);
    document.SetAttributes(&attributes);
  }
  bool Parse(const std::string& text) { return document.Parse(text.c_str()); }
  std::string Text() { return ToText(document); }
  Containers::CNamedAttributes attributes;
  CXmlDataObject document{"Preset"};
};

// An instance on the small filter with a test adapter, set up and run once.
struct CInstance {
  CInstance(CoreTest& test, std::unique_ptr<CAudioPluginInternalsBase> made, CTinyFilter* f)
      : core(std::move(made)), filter(f), adapter(*core) {
    adapter.Setup(48000, 64);
    adapter.Process(64);
    (void)test;
  }
  std::unique_ptr<CAudioPluginInternalsBase> core;
  CTinyFilter* filter;
  CTestAdapter adapter;
};

class StateTest : public CoreTest {
 protected:
  std::unique_ptr<CInstance> Make() {
    CTinyFilter* filter = nullptr;
    auto core = MakeTinyCore(filter);
    return std::make_unique<CInstance>(*this, std::move(core), filter);
  }
  // Everything a full state carries, set away from the defaults.
  static void Customise(CInstance& a) {
    a.adapter.inputs.GetAt(0).SetValue(1.0);
    a.adapter.inputs.GetAt(1).SetValue(7.0);
    a.adapter.inputs.GetAt(3).SetValue(4.0);
    a.filter->state.value = 42;
    a.core->GetProgramChangeChannelValue().SetValue(5);
    a.core->GetMIDIController().GetNextPresetTrigger().SetNumber(70);
    a.core->GetMIDIController().GetNextPresetTrigger().SetMIDIEnabled(true);
    a.core->GetMIDIInputDefaultValue().SetValue(false);
    a.core->GetMIDIController().GetInputCCSettings().GetAt(2).SetNumber(33);
  }
};

}  // namespace

TEST_F(StateTest, EachContextWritesItsKeys) {
  auto a = Make();
  Customise(*a);
  struct Case {
    const char* context;
    bool presetKeys;   // progName and the path keys
    bool programKeys;  // channel and triggers
  } cases[] = {{nullptr, true, true}, {"Undo", true, true}, {"Preset", false, false}, {"Init", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.context ? c.context : "host");
    CStateDocument state(c.context);
    ASSERT_TRUE(a->core->SerializeTo(state.document));
    for (const char* key : {"progName", "currentPresetFilePath", "currentPresetFileRoot"})
      EXPECT_EQ(c.presetKeys, state.document.HasItem(key)) << key;
    for (const char* key : {"MIDIProgramChangeChannel", "MIDINextPresetSetting", "MIDIPrevPresetSetting"})
      EXPECT_EQ(c.programKeys, state.document.HasItem(key)) << key;
    for (const char* key : {"version", "inputParams", "internalDSPState", "outputParams", "model",
                            "MIDIInputDefault", "MIDIInputSettings"})
      EXPECT_TRUE(state.document.HasItem(key)) << key;
    EXPECT_FALSE(state.document.HasItem("selectedIOConfig"));
  }
}

TEST_F(StateTest, FullStatesRoundTripAndPresetsLeaveTheirKeysAlone) {
  auto a = Make();
  Customise(*a);
  for (const char* context : {static_cast<const char*>(nullptr), "Undo"}) {
    SCOPED_TRACE(context ? context : "host");
    CStateDocument state(context);
    ASSERT_TRUE(a->core->SerializeTo(state.document));
    auto b = Make();
    ASSERT_TRUE(b->core->DeSerializeFrom(state.document));
    EXPECT_EQ(1.0, b->adapter.inputs.GetAt(0).GetValue()) << "the host state sets bypass";
    EXPECT_EQ(7.0, b->adapter.inputs.GetAt(1).GetValue());
    EXPECT_EQ(4.0, b->adapter.inputs.GetAt(3).GetValue());
    EXPECT_EQ(5, b->core->GetProgramChangeChannelValue().GetValue());
    EXPECT_EQ(70, b->core->GetMIDIController().GetNextPresetTrigger().GetNumber());
    EXPECT_FALSE(b->core->GetMIDIInputDefaultValue().GetValue());
    EXPECT_EQ(33, b->core->GetMIDIController().GetInputCCSettings().GetAt(2).GetNumber());
    // The loaded DSP state waits for the next block.
    EXPECT_TRUE(b->core->IsLoadedDSPStatePending());
    EXPECT_EQ(-1, b->filter->applied);
    b->adapter.Process(64);
    EXPECT_EQ(42, b->filter->applied);
    EXPECT_FALSE(b->core->IsLoadedDSPStatePending());
    EXPECT_EQ(7.0, b->filter->received[0]);
  }

  // "Preset": bypass (locked), the channel and the triggers stay as they are.
  CStateDocument preset("Preset");
  ASSERT_TRUE(a->core->SerializeTo(preset.document));
  auto c = Make();
  c->core->GetProgramChangeChannelValue().SetValue(9);
  ASSERT_TRUE(c->core->DeSerializeFrom(preset.document));
  EXPECT_EQ(0.0, c->adapter.inputs.GetAt(0).GetValue());
  EXPECT_EQ(7.0, c->adapter.inputs.GetAt(1).GetValue());
  EXPECT_EQ(9, c->core->GetProgramChangeChannelValue().GetValue());
  EXPECT_EQ(0, c->core->GetMIDIController().GetNextPresetTrigger().GetNumber());

  // "Init": reads the channel and the triggers but not the preset name.
  CStateDocument init("Init");
  ASSERT_TRUE(a->core->SerializeTo(init.document));
  ASSERT_TRUE(init.document.RemoveItem("progName"));
  init.document.WriteString("progName", "Elsewhere");
  auto d = Make();
  ASSERT_TRUE(d->core->DeSerializeFrom(init.document));
  EXPECT_EQ(5, d->core->GetProgramChangeChannelValue().GetValue());
  EXPECT_EQ(70, d->core->GetMIDIController().GetNextPresetTrigger().GetNumber());
  char* name = d->core->GetCurrentPresetName();
  EXPECT_STREQ("Default Settings", name);
  delete[] name;
}

TEST_F(StateTest, ForeignAndDamagedDocumentsAreRefusedWhole) {
  auto a = Make();
  a->adapter.inputs.GetAt(1).SetValue(6.0);
  a->core->GetProgramChangeChannelValue().SetValue(4);
  CStateDocument good(nullptr);
  ASSERT_TRUE(a->core->SerializeTo(good.document));
  const std::string text = good.Text();

  const std::string cases[] = {
      "<Other colour=\"red\"><thing/></Other>",
      "<Preset version=\"four\"><inputParams count=\"4\" p1=\"2\"/></Preset>",
      "<Preset version=\"4\" MIDIProgramChangeChannel=\"1\"><inputParams count=\"4\" p1=\"2\" p2=\"lots\"/>"
      "</Preset>",
  };
  for (const std::string& document : cases) {
    SCOPED_TRACE(document);
    auto b = Make();
    ASSERT_TRUE(b->core->DeSerializeFrom(good.document));
    CStateDocument bad(nullptr);
    ASSERT_TRUE(bad.Parse(document));
    EXPECT_FALSE(b->core->DeSerializeFrom(bad.document));
    EXPECT_EQ(6.0, b->adapter.inputs.GetAt(1).GetValue());
    EXPECT_EQ(4, b->core->GetProgramChangeChannelValue().GetValue());
  }
  // A text that does not parse never reaches the core.
  CStateDocument truncated(nullptr);
  EXPECT_FALSE(truncated.Parse(text.substr(0, text.size() / 2)));
}

// A state without its parameters, and settings the settings file refuses, are refused whole
// from a state too: nothing of them is applied.
TEST_F(StateTest, EmptyStatesAndSettingsOutOfRangeAreRefusedWhole) {
  auto a = Make();
  Customise(*a);
  a->core->SetCurrentPresetPath((UserFolder() + "Sub/Warm Pad.preset").c_str());
  CStateDocument good(nullptr);
  ASSERT_TRUE(a->core->SerializeTo(good.document));
  const std::string text = good.Text();
  const auto replaced = [&](const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? std::string() : std::string(text).replace(at, from.size(), to);
  };
  const struct {
    const char* what;
    std::string document;
  } cases[] = {
      {"empty preset", "<Preset version=\"4\"/>"},
      {"no parameters", replaced("<inputParams", "<otherParams")},
      {"program change channel 9999",
       replaced("MIDIProgramChangeChannel=\"5\"", "MIDIProgramChangeChannel=\"9999\"")},
      {"controller -7", replaced("number=\"33\"", "number=\"-7\"")},
      {"trigger channel 17",
       std::regex_replace(text, std::regex("(<MIDINextPresetSetting[^>]* channel=\")[^\"]*"), "$0117")},
      {"preset path out of its folder", replaced("Sub/Warm Pad.preset", "../../../../etc/passwd")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto b = Make();
    b->adapter.inputs.GetAt(1).SetValue(6.0);
    b->core->GetProgramChangeChannelValue().SetValue(4);
    b->core->SetCurrentPresetPath((UserFolder() + "Kept.preset").c_str());
    const int number = b->core->GetMIDIController().GetInputCCSettings().GetAt(2).GetNumber();
    CStateDocument bad(nullptr);
    ASSERT_TRUE(bad.Parse(c.document));
    EXPECT_FALSE(b->core->DeSerializeFrom(bad.document));
    EXPECT_EQ(6.0, b->adapter.inputs.GetAt(1).GetValue());
    EXPECT_EQ(4, b->core->GetProgramChangeChannelValue().GetValue());
    EXPECT_EQ(number, b->core->GetMIDIController().GetInputCCSettings().GetAt(2).GetNumber());
    char* path = b->core->GetCurrentPresetPath();
    EXPECT_EQ(UserFolder() + "Kept.preset", path);
    delete[] path;
  }
  // The good state itself, and one that only lacks keys other than the parameters, apply.
  auto b = Make();
  EXPECT_TRUE(b->core->DeSerializeFrom(good.document));
  EXPECT_EQ(33, b->core->GetMIDIController().GetInputCCSettings().GetAt(2).GetNumber());
  CStateDocument lean(nullptr);
  ASSERT_TRUE(lean.Parse("<Preset version=\"4\"><inputParams count=\"4\" p1=\"2\"/></Preset>"));
  EXPECT_TRUE(b->core->DeSerializeFrom(lean.document));
  EXPECT_EQ(2.0, b->adapter.inputs.GetAt(1).GetValue());
}

TEST_F(StateTest, MissingKeysFallBackOrStayInSnapshots) {
  auto a = Make();
  a->adapter.inputs.GetAt(1).SetValue(6.0);
  a->adapter.inputs.GetAt(2).SetValue(9.0);
  a->core->SetCurrentPresetPath((UserFolder() + "Sub/Warm Pad.preset").c_str());
  // Values stored under their keys are read although "count" is missing.
  CStateDocument noCount(nullptr);
  ASSERT_TRUE(noCount.Parse("<Preset version=\"4\"><inputParams p1=\"3\"/></Preset>"));
  ASSERT_TRUE(a->core->DeSerializeFrom(noCount.document));
  EXPECT_EQ(3.0, a->adapter.inputs.GetAt(1).GetValue());
  EXPECT_EQ(2.0, a->adapter.inputs.GetAt(2).GetValue()) << "an absent value takes its default";
  // Without "currentPresetFilePath" the host state clears the path.
  char* path = a->core->GetCurrentPresetPath();
  EXPECT_STREQ("", path);
  delete[] path;

  // The same document as a current-format snapshot keeps what it lacks.
  a->adapter.inputs.GetAt(2).SetValue(8.0);
  a->core->SetCurrentPresetPath((UserFolder() + "Sub/Warm Pad.preset").c_str());
  CSnapshotDocument snapshot("<Preset version=\"4\"><inputParams p1=\"3\"/></Preset>");
  ASSERT_TRUE(a->core->DeSerializeFrom(*snapshot.stream));
  EXPECT_EQ(8.0, a->adapter.inputs.GetAt(2).GetValue());
  path = a->core->GetCurrentPresetPath();
  EXPECT_EQ(UserFolder() + "Sub/Warm Pad.preset", path);
  delete[] path;

  // A preset of the user folder is stored relative to it, with root 1.
  CStateDocument state(nullptr);
  ASSERT_TRUE(a->core->SerializeTo(state.document));
  char* stored = nullptr;
  ASSERT_TRUE(state.document.ReadString("currentPresetFilePath", stored));
  EXPECT_STREQ("Sub/Warm Pad.preset", stored);
  delete[] stored;
  std::int32_t root = -1;
  EXPECT_TRUE(state.document.ReadInt("currentPresetFileRoot", root));
  EXPECT_EQ(1, root);
  auto b = Make();
  ASSERT_TRUE(b->core->DeSerializeFrom(state.document));
  path = b->core->GetCurrentPresetPath();
  EXPECT_EQ(UserFolder() + "Sub/Warm Pad.preset", path);
  delete[] path;
}

TEST_F(StateTest, StateSavingOffWritesNothing) {
  CTinyFilter* filter = new CTinyFilter;
  PluginDescription description;
  description.filter = filter;
  description.options.stateSavingEnabled = false;
  CAudioPluginInternalsBase core(description, m_settings.get(), "VST3", &m_timers);
  CStateDocument state(nullptr);
  EXPECT_TRUE(core.WritePluginState(state.document));
  EXPECT_EQ(std::string::npos, state.Text().find("inputParams"));
  // A preset then holds only its root element.
  const std::string path = UserFolder() + "Empty.preset";
  EXPECT_TRUE(core.SavePreset(path.c_str(), nullptr));
  CXmlDataObject saved;
  ASSERT_TRUE(saved.LoadFile(path.c_str()));
  EXPECT_FALSE(saved.HasItem("version"));
}

TEST_F(StateTest, OlderVersionsReadOnlyWhatTheyHad) {
  auto a = Make();
  SOLVARAVOCODER::CSOLVARAVOCODERPersistentNotes notes;
  notes.notes = {60, 64};
  a->core->GetInputCustomProperties().GetAt(0).SetValue(notes);
  a->filter->state.value = 5;
  CStateDocument state(nullptr);
  ASSERT_TRUE(a->core->SerializeTo(state.document));
  a->adapter.Process(64);  // nothing pending afterwards

  // Version 2 knows neither custom properties nor the DSP state: the property goes
  // back to its default and the DSP state is left alone.
  state.document.WriteInt("version", 2);
  a->filter->state.value = 9;
  ASSERT_TRUE(a->core->DeSerializeFrom(state.document));
  std::unique_ptr<Wexel::DataModel::Objects::IDynamicPropertyValue> value(
      a->core->GetInputCustomProperties().GetAt(0).CreateValue());
  EXPECT_EQ(nullptr, dynamic_cast<SOLVARAVOCODER::CSOLVARAVOCODERNotes*>(value.get()));
  EXPECT_EQ(9, a->filter->state.value);
  EXPECT_FALSE(a->core->IsLoadedDSPStatePending());

  // Without "version" the state counts as version 0; a missing channel takes the
  // global one.
  m_settings->GetDefaultSettings().SetProgramChangeChannel(6);
  ASSERT_TRUE(state.document.RemoveItem("version"));
  ASSERT_TRUE(state.document.RemoveItem("MIDIProgramChangeChannel"));
  ASSERT_TRUE(a->core->DeSerializeFrom(state.document));
  EXPECT_EQ(6, a->core->GetProgramChangeChannelValue().GetValue());
  EXPECT_FALSE(a->core->IsLoadedDSPStatePending());
}

// The product's two custom properties start empty; the held notes and the freeze buffer
// they carry come back from a host state and from a preset.
TEST_F(StateTest, ProductHeldNotesAndFreezeBufferSurviveSaveAndReload) {
  using SOLVARAVOCODER::CSOLVARAVOCODERFreezeBuffer;
  using SOLVARAVOCODER::CSOLVARAVOCODERPersistentNotes;
  auto a = MakeProductCore();
  ASSERT_EQ(2, a->GetInputCustomProperties().GetCount());
  CSOLVARAVOCODERPersistentNotes held;
  held.notes = {60, 64, 67};
  a->GetInputCustomProperties().GetAt(0).SetValue(held);
  CSOLVARAVOCODERFreezeBuffer frozen;
  const float block[4] = {0.5f, 0.25f, 100.0f, 200.0f};
  frozen.AddChannel(block, sizeof block);
  a->GetInputCustomProperties().GetAt(1).SetValue(frozen);

  for (const char* context : {static_cast<const char*>(nullptr), "Preset"}) {
    SCOPED_TRACE(context ? context : "host");
    CStateDocument state(context);
    ASSERT_TRUE(a->SerializeTo(state.document));
    auto b = MakeProductCore();
    std::string lines;
    System::SetDebugSink(&CaptureLine, &lines);
    ASSERT_TRUE(b->DeSerializeFrom(state.document));
    System::SetDebugSink(nullptr, nullptr);
    EXPECT_EQ(std::string::npos, lines.find("not allowed")) << lines;
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> notes(
        b->GetInputCustomProperties().GetAt(0).CreateValue());
    const auto* restored = dynamic_cast<const CSOLVARAVOCODERPersistentNotes*>(notes.get());
    ASSERT_NE(nullptr, restored) << notes->GetTypeId();
    EXPECT_EQ(held.notes, restored->notes);
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> buffer(
        b->GetInputCustomProperties().GetAt(1).CreateValue());
    const auto* thawed = dynamic_cast<const CSOLVARAVOCODERFreezeBuffer*>(buffer.get());
    ASSERT_NE(nullptr, thawed) << buffer->GetTypeId();
    ASSERT_EQ(1, thawed->GetChannelCount());
    EXPECT_EQ(frozen.GetChannel(0), thawed->GetChannel(0));
  }
}

// The "Bypass" lock is read-only: a document that says otherwise cannot unlock it, so a
// preset never switches bypass.
TEST_F(StateTest, ADocumentCannotUnlockBypass) {
  auto a = Make();
  CStateDocument host(nullptr);
  ASSERT_TRUE(a->core->SerializeTo(host.document));
  std::string text = host.Text();
  const std::string locked = "<p0.meta locked=\"1\"/>";
  const std::size_t at = text.find("<inputParams");
  ASSERT_NE(at, std::string::npos) << text;
  const std::size_t meta = text.find(locked, at);
  if (meta != std::string::npos) text.erase(meta, locked.size());
  text.insert(text.find('>', at) + 1, "<p0.meta locked=\"0\"/>");
  auto b = Make();
  CStateDocument unlocking(nullptr);
  ASSERT_TRUE(unlocking.Parse(text)) << text;
  ASSERT_TRUE(b->core->DeSerializeFrom(unlocking.document));

  a->adapter.inputs.GetAt(0).SetValue(1.0);
  CStateDocument preset("Preset");
  ASSERT_TRUE(a->core->SerializeTo(preset.document));
  ASSERT_TRUE(b->core->DeSerializeFrom(preset.document));
  EXPECT_EQ(0.0, b->adapter.inputs.GetAt(0).GetValue()) << "a preset switched bypass";
}
}  // namespace audioPluginStateTest

// The current preset: menu labels and numbering, the Save and Revert rules, the modified
// flag, copy and paste through the clipboard, saves that fail, and the skin action that
// loads preset files only from the preset folders.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "GUITestSupport.h"
#include "PresetFakes.h"
#include "core/DynamicObject.h"
#include "core/ThreadInvoker.h"
#include "datamodel/CaptureString.h"
#include "plugin/gui/CurrentPreset.h"
#include "serialization/NamedAttributes.h"
#include "serialization/ObjectClipboard.h"
#include "testing/ThreadFakes.h"

using namespace PluginGUITest;

namespace {

// Stands in for the plug-in editor under CCurrentPreset, whose menus, commands, saves, loads and
// clipboard work the tests below check. The fixture builds it on fakes for presets, state, timers
// and dialogs. A test first adjusts the connection entries, then calls Connect, acts, and reads
// what the fakes recorded. Work that CCurrentPreset defers stays in a fake until the test releases
// it, through RunPosted, TickAll or the invoker's Run, so a test can check the state both before
// and after.
class CFakeEditor : public IPresetEditorHost {
 public:
  GUI::NativeHandle GetWindow() override { return window; }
  void RefreshPluginValues() override { ++refreshes; }
  void BeginCapture() override { capturing = true; }
  void EndCapture() override { capturing = false; }
  bool IsCapturing() override { return capturing; }
  std::int32_t GetChangeCount() override { return changes; }
  // Accepts the function but does not run it, so a test can show that work was deferred and not
  // done inside the call.
  bool PostToEditor(std::function<void()> function) override {
    posted.push_back(std::move(function));
    return true;
  }
  // Takes the list away before running it, so a function posted by one of these lands in the fresh
  // list and waits for the next call instead of changing the vector being walked.
  void RunPosted() {
    auto run = std::move(posted);
    for (auto& f : run) f();
  }
  GUI::NativeHandle window = 3;
  bool capturing = false;
  std::int32_t changes = 0;
  int refreshes = 0;
  std::vector<std::function<void()>> posted;
};

// The whole plug-in state as one number; a document without it is refused.
class CFakeState : public Serialization::ISerializable {
 public:
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override {
    return stream.WriteInt("value", value);
  }
  // Reads into a local first: when the document has no "value", the state keeps its old number.
  // The paste test relies on this when it expects 7 to survive a damaged preset.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override {
    std::int32_t read = 0;
    if (!stream.ReadInt("value", read)) return false;
    value = read;
    return true;
  }
  std::int32_t value = 0;
};

class CQueueInvoker : public System::IThreadInvoker {
 public:
  bool InvokeSync(Core::ICommand* command, bool) override {
    command->Execute();
    return true;
  }
  // Keeps just the pointer, so the command must still exist when Run is called.
  bool InvokeAsync(Core::ICommand* command, bool) override {
    queued.push_back(command);
    return true;
  }
  bool IsCurrentThread() override { return true; }
  // Works on a moved-out list, as CFakeEditor::RunPosted does: commands queued during the run wait
  // for the next one.
  void Run() {
    auto run = std::move(queued);
    for (Core::ICommand* c : run) c->Execute();
  }
  std::vector<Core::ICommand*> queued;
};

class CTestConnect : public AppEngine::IAppModelConnect {
 public:
  // Gives null for an unknown id, which is how a test makes Link fail. The map keeps ownership of
  // the objects it hands out.
  Runtime::IDynamicObject* GetObject(const char* id) override {
    auto it = objects.find(id);
    return it == objects.end() ? nullptr : it->second.get();
  }
  System::IThreadInvoker* GetThreadInvoker() override { return &invoker; }
  System::ITimerProvider* GetTimerProvider() override { return nullptr; }
  std::map<std::string, std::unique_ptr<Runtime::CDynamicObject>> objects;
  CQueueInvoker invoker;
};

// Holds the fakes and the preset under test. Members are destroyed in reverse order, so current
// must stay declared after the editor, timers, lock and clipboard it was built with.
class CurrentPresetTest : public ::testing::Test {
 protected:
  // Fills in the connections but does not hand them to the preset, so a test can still change
  // options, history or the channel before it calls Connect.
  void SetUp() override {
    fixture = std::make_unique<CSkinFixture>(tree.root);
    auto& e = fixture->connections.Entries();
    e.presetsManager = &presets;
    e.pluginState = &state;
    fixture->connections.SetFormatName("VST3");
    clipboard = std::make_unique<System::CClipboard>(backend);
    current = std::make_unique<CCurrentPreset>(editor, fixture->dialogs, fixture->modified, *clipboard,
                                               &timers, lock);
  }
  // Tests call this again after changing the entries, to hand the preset the connections in their
  // new form.
  void Connect() { current->SetConnections(&fixture->connections); }
  // Only builds the path, like UserPreset below. A test that needs the file on disk must also call
  // WriteFile.
  std::string FactoryPreset(const std::string& name) { return tree.root + "/factory/Presets/" + name; }
  std::string UserPreset(const std::string& name) { return tree.root + "/user/Presets/" + name; }
  static std::vector<std::string> Labels(GUI::CMenuBase& menu) {
    std::vector<std::string> labels;
    for (int i = 0; i < menu.GetItemCount(); ++i) labels.push_back(menu.GetItem(i).label);
    return labels;
  }
  // The position must be that of an item with a submenu. The cast is to a reference, so a submenu
  // of another type throws and fails the test.
  static GUI::CMenuBase& Sub(GUI::CMenuBase& menu, int position) {
    return dynamic_cast<GUI::CMenuBase&>(*menu.GetItem(position).GetSubMenu());
  }

  CTempTree tree;
  std::unique_ptr<CSkinFixture> fixture;
  CFakePresets presets;
  CFakeState state;
  CFakeEditor editor;
  WexelTest::FakeTimerProvider timers;
  System::CCriticalSection lock;
  System::CInProcessClipboardBackend backend;
  std::unique_ptr<System::CClipboard> clipboard;
  std::unique_ptr<CCurrentPreset> current;
  // Numbering in the preset menu and the program change submenu appear once a test puts this
  // channel into the connection entries.
  Core::TValue<std::int32_t, Core::CEventProvider> channel;
};

// Positions follow from what is added: two factory presets at 0 and 1, the Pads folder at 2, then
// 129 user presets at 3 to 131. U127 is thus at 130 and U128 at 131.
TEST_F(CurrentPresetTest, MenuLabelsNumberPresetsByBankUpTo128) {
  channel.SetValue(0);
  fixture->connections.Entries().programChangeChannel = &channel;
  presets.AddFactory("Init", presets.factoryTree);
  presets.AddFactory("Choir", presets.factoryTree);
  CTree& pads = presets.userTree.Folder("Pads");
  presets.AddUser("Warm", pads);
  // One more than a bank holds. Programs run from 000 to 127, so the last of these presets has to
  // go without a number.
  for (int i = 0; i < 129; ++i) presets.AddUser("U" + std::to_string(i), presets.userTree);
  presets.currentIndex = 1;
  Connect();
  GUI::CMenu menu("Presets");
  current->AddPresetsMenuItems(menu);
  const std::vector<std::string> labels = Labels(menu);
  ASSERT_GE(labels.size(), 133u);
  EXPECT_EQ(labels[0], "000/000 - Init");
  EXPECT_EQ(labels[1], "000/001 - Choir");
  EXPECT_TRUE(menu.GetItem(1).checked) << "the current preset";
  EXPECT_EQ(labels[2], "001 - Pads");
  EXPECT_EQ(Labels(Sub(menu, 2)), std::vector<std::string>{"001/000 - Warm"});
  EXPECT_EQ(labels[3], "002/000 - U0") << "the next folder of the user tree starts a bank";
  EXPECT_EQ(labels[130], "002/127 - U127");
  EXPECT_EQ(labels[131], "U128") << "the 129th of a bank has no number";
  EXPECT_EQ(presets.rescans, 1);

  // The 132 preset items take positions 0 to 131 and one more item follows them, which puts this
  // submenu at 133.
  GUI::CMenuBase& programs = Sub(menu, 133);
  EXPECT_EQ(programs.GetTitle(), std::string("MIDI Program Change"));
  // Disabled, All Channels and 16 single channels make 18.
  ASSERT_EQ(programs.GetItemCount(), 18);
  EXPECT_EQ(programs.GetItem(0).label, "Disabled");
  EXPECT_EQ(programs.GetItem(1).label, "All Channels");
  EXPECT_EQ(programs.GetItem(17).label, "Channel 16");
  EXPECT_TRUE(programs.GetItem(1).checked);
  // The stored value is one less than the position: All Channels at 1 is checked while the channel
  // holds 0, and choosing position 5 stores 4.
  programs.Choose(5);
  EXPECT_EQ(channel.GetValue(), 4);
  // Counted back from the end, so the check of the fixed commands does not depend on how many
  // presets come before them.
  const std::vector<std::string> tail(labels.end() - 10, labels.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"Load...", "Revert", "Save", "Save As...", "", "Copy", "Paste",
                                            "", "Save As User Default", "Clear User Default"}));

  // Choosing a preset item must load that preset and also refresh the editor's values, once.
  menu.Choose(0);
  EXPECT_EQ(presets.loads, std::vector<std::string>{"Init"});
  EXPECT_EQ(editor.refreshes, 1);
}

// Builds the same tree into two menus, first without a program change channel and then with one,
// so the labels differ by their numbers alone.
TEST_F(CurrentPresetTest, WithoutNumberingAndWithTheFactoryTreeInOneSubmenu) {
  CTree& strings = presets.factoryTree.Folder("Strings");
  presets.AddFactory("Cello", strings);
  presets.AddFactory("Init", presets.factoryTree);
  // A folder without presets still gets its submenu, which then holds a single disabled "(None)".
  presets.userTree.Folder("Empty");
  fixture->connections.Entries().options.factoryPresetsInline = 0;
  Connect();
  GUI::CMenu plain("Presets");
  current->AddPresetsMenuItems(plain);
  EXPECT_EQ(Labels(plain)[0], "Factory");
  EXPECT_EQ(Labels(Sub(plain, 0)), (std::vector<std::string>{"Strings", "Init"}));
  EXPECT_EQ(Labels(Sub(Sub(plain, 0), 0)), std::vector<std::string>{"Cello"});
  EXPECT_EQ(Labels(plain)[1], "Empty");
  EXPECT_EQ(Labels(Sub(plain, 1)), std::vector<std::string>{"(None)"});
  EXPECT_FALSE(Sub(plain, 1).GetItem(0).enabled);

  channel.SetValue(0);
  fixture->connections.Entries().programChangeChannel = &channel;
  Connect();
  GUI::CMenu numbered("Presets");
  current->AddPresetsMenuItems(numbered);
  EXPECT_EQ(Labels(numbered)[0], "000 - Factory");
  // Cello inside Strings takes program 0 of the bank, so Init, which comes after the folder, is
  // program 1.
  EXPECT_EQ(Labels(Sub(numbered, 0)), (std::vector<std::string>{"000 - Strings", "000/001 - Init"}))
      << "a folder's presets count before the ones after it";
}

// Two kinds of nothing: a manager without presets gives a disabled "(None)" entry, while no
// manager at all adds no items.
TEST_F(CurrentPresetTest, NoPresetsShowsNoneAndNoManagerShowsNothing) {
  Connect();
  GUI::CMenu menu("Presets");
  current->AddPresetsMenuItems(menu);
  EXPECT_EQ(Labels(menu)[0], "(None)");
  EXPECT_FALSE(menu.GetItem(0).enabled);
  fixture->connections.Entries().presetsManager = nullptr;
  Connect();
  GUI::CMenu none("Presets");
  current->AddPresetsMenuItems(none);
  EXPECT_EQ(none.GetItemCount(), 0);
  // Without a manager both calls must return before they ask for a file, hence no recorded dialog
  // choices below.
  current->Save();
  current->LoadFromFile();
  EXPECT_TRUE(fixture->dialogs.choices.empty());
}

// Save depends on where the file lies, Revert on the modified flag and on the file still being
// there. Save As stays enabled in all three places as long as saving is allowed.
TEST_F(CurrentPresetTest, SaveAndRevertFollowWhereThePresetLiesAndWhetherItChanged) {
  WriteFile(FactoryPreset("Init.preset"));
  WriteFile(UserPreset("Mine/Lead.preset"));
  WriteFile(tree.root + "/elsewhere/Other.preset");
  struct Case {
    std::string path;
    bool saveable;
    std::string relative;
  };
  // A path under a presets folder is shown relative to that folder. One outside both keeps its
  // full path, and can still be saved over.
  const std::vector<Case> cases = {
      {FactoryPreset("Init.preset"), false, "Init.preset"},
      {UserPreset("Mine/Lead.preset"), true, "Mine/Lead.preset"},
      {tree.root + "/elsewhere/Other.preset", true, tree.root + "/elsewhere/Other.preset"},
  };
  Connect();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    presets.currentPath = c.path;
    // The path was set on the fake without an event, so the refresh has to be asked for.
    current->RefreshPresetInfo();
    EXPECT_EQ(current->GetSaveCommand().IsEnabled(), c.saveable);
    EXPECT_EQ(current->GetRelativePresetPath(), c.relative);
    EXPECT_TRUE(current->GetSaveAsCommand().IsEnabled());
    EXPECT_FALSE(current->GetRevertCommand().IsEnabled()) << "not modified";
    // Setting the flag alone must switch Revert on, with no further refresh. It is cleared again
    // because the next case starts by expecting Revert to be off.
    fixture->modified.Set(true);
    EXPECT_TRUE(current->GetRevertCommand().IsEnabled());
    fixture->modified.Set(false);
  }
  fixture->modified.Set(true);
  // The loop's last case left this file as the current preset, so removing it takes away what
  // Revert would load, although the flag is set.
  fs::remove(tree.root + "/elsewhere/Other.preset");
  current->RefreshPresetInfo();
  EXPECT_FALSE(current->GetRevertCommand().IsEnabled()) << "the file is gone";

  fixture->connections.Entries().options.presetSavingAllowed = false;
  // The loop above showed this path to be saveable, so the option alone accounts for Save being
  // disabled now.
  presets.currentPath = UserPreset("Mine/Lead.preset");
  Connect();
  EXPECT_FALSE(current->GetSaveCommand().IsEnabled());
  EXPECT_FALSE(current->GetSaveAsCommand().IsEnabled());
}

// Events from the manager only mark the information as out of date; the timer tick reads it. Two
// events before one tick therefore give one notice to each listener.
TEST_F(CurrentPresetTest, PresetChangesRefreshOnTheNextTickAndTellTheName) {
  Connect();
  int names = 0, paths = 0;
  WexelTest::FnCommand onName([&] { ++names; }), onPath([&] { ++paths; });
  current->GetPresetNameEvents().AddListener(&onName);
  current->GetPresetPathEvents().AddListener(&onPath);
  // Just the name changes here, yet the path listener is also told once by the refresh.
  presets.currentName = "Lead";
  presets.events.Notify();
  presets.events.Notify();
  // Still the old, empty name: nothing has been read from the manager before the tick.
  EXPECT_EQ(current->GetPresetName(), "");
  timers.TickAll();
  EXPECT_EQ(current->GetPresetName(), "Lead");
  EXPECT_EQ(names, 1);
  EXPECT_EQ(paths, 1);
  timers.TickAll();
  EXPECT_EQ(paths, 1) << "nothing changed since";
  current->SetConnections(nullptr);
  presets.events.Notify();
  timers.TickAll();
  EXPECT_EQ(paths, 1) << "disconnected";
}

// Host changes count as a modification only while the user is editing and history is not
// restoring. The three calls at the start change one condition at a time.
TEST_F(CurrentPresetTest, ModifiedOnlyByHostChangesDuringAnEdit) {
  CFakeHistory history;
  fixture->connections.Entries().history = &history;
  Connect();
  current->OnPluginValuesChanged();
  EXPECT_FALSE(fixture->modified.IsSet()) << "no interactive edit";
  editor.capturing = true;
  history.restoring = true;
  current->OnPluginValuesChanged();
  EXPECT_FALSE(fixture->modified.IsSet()) << "an undo restoring";
  history.restoring = false;
  current->OnPluginValuesChanged();
  EXPECT_TRUE(fixture->modified.IsSet());
  editor.capturing = false;

  // A preset load whose own changes arrive while it runs stays unmodified.
  presets.onLoad = [&] {
    // Runs in the middle of the load and sends both kinds of change notice. The flag was set just
    // before, so the load has to clear it and also keep these notices from setting it again.
    current->OnPluginValuesChanged();
    // The count goes from 0 to 40 during the load. Afterwards a notice at 40 means nothing new,
    // and one at 41 is a real change.
    editor.changes += 40;
    current->OnStateModified();
  };
  EXPECT_TRUE(current->LoadPresetFile(UserPreset("a.preset"), "Preset"));
  EXPECT_FALSE(fixture->modified.IsSet());
  // The load must not leave a capture open, or later host changes would pass for user edits.
  EXPECT_FALSE(editor.capturing);
  current->OnStateModified();
  EXPECT_FALSE(fixture->modified.IsSet()) << "no change since the load";
  editor.changes += 1;
  current->OnStateModified();
  EXPECT_TRUE(fixture->modified.IsSet());
  EXPECT_EQ(presets.calls.back(), "load " + UserPreset("a.preset") + " Preset");
}

// Runs each way of saving twice, failing and then working. The flag has to be clear during the
// write, stay clear on success and come back on failure.
TEST_F(CurrentPresetTest, SavesClearTheFlagOnlyOnceWritten) {
  CFakeHistory history;
  fixture->connections.Entries().history = &history;
  WriteFile(UserPreset("Lead.preset"));
  presets.currentPath = UserPreset("Lead.preset");
  presets.currentName = "Lead";
  Connect();
  struct Case {
    const char* name;
    std::function<void()> run;
    std::string call;
  };
  const std::vector<Case> cases = {
      {"Save", [&] { current->Save(); }, "save " + UserPreset("Lead.preset")},
      {"Save As...", [&] { current->SaveAs(); }, "save " + UserPreset("Copy.preset")},
      {"Save As User Default", [&] { current->SaveAsUserDefault(); }, "save default"},
  };
  for (const Case& c : cases) {
    for (bool works : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (works ? " works" : " fails"));
      presets.saveWorks = works;
      // Set again for each pass, since a save that worked has cleared it.
      fixture->modified.Set(true);
      fixture->dialogs.messages.clear();
      fixture->dialogs.answers = {UserPreset("Copy.preset")};
      // The file keeps the flag: it is clear while the preset is written.
      bool modifiedWhileSaving = true;
      // Reads the flag from inside the fake's save, the one moment at which the early clearing can
      // be seen.
      presets.onSave = [&] { modifiedWhileSaving = fixture->modified.IsSet(); };
      c.run();
      EXPECT_EQ(presets.calls.back(), c.call);
      EXPECT_FALSE(modifiedWhileSaving);
      // As the flag was already cleared for the write, a failure has to put it back, or the
      // unsaved changes would look saved.
      EXPECT_EQ(fixture->modified.IsSet(), !works) << "a failed save leaves the preset modified";
      EXPECT_EQ(fixture->dialogs.messages,
                works ? std::vector<std::string>{}
                      : std::vector<std::string>{"Save Preset Error: Could not save preset file."});
    }
  }
  ASSERT_FALSE(fixture->dialogs.choices.empty());
  // The first recorded choice is already that of Save As, which shows that the plain Save run
  // before it wrote to the current path without asking.
  const CFileChoice& saveAs = fixture->dialogs.choices.front();
  EXPECT_EQ(saveAs.title, "Save Preset As");
  EXPECT_EQ(saveAs.filterDescription, "Presets Files (*.preset)");
  EXPECT_EQ(saveAs.defaultExtension, "preset");
  EXPECT_EQ(saveAs.initialFile, UserPreset("Lead.preset"));
  // The saves have only posted their history steps so far; RunPosted below lets them happen.
  EXPECT_EQ(history.records, 0) << "history steps run later on the editor thread";
  editor.RunPosted();
  EXPECT_EQ(history.records, 4);
}

// Both ways of loading report a failure, but with different texts: a file picked by the user may
// not be a preset at all, so that message adds "Invalid preset file."
TEST_F(CurrentPresetTest, LoadAndRevertReportFailures) {
  presets.currentName = "Init";
  Connect();
  presets.loadWorks = false;
  fixture->dialogs.answers = {UserPreset("Broken.preset")};
  current->LoadFromFile();
  ASSERT_EQ(fixture->dialogs.choices.size(), 1u);
  EXPECT_EQ(fixture->dialogs.choices[0].title, "Load Preset");
  EXPECT_EQ(fixture->dialogs.choices[0].initialFile, UserPreset("Preset File"));
  EXPECT_EQ(fixture->dialogs.messages,
            std::vector<std::string>{"Load Preset Error: Could not load preset file. Invalid preset file."});
  presets.currentPath = UserPreset("Broken.preset");
  current->RefreshPresetInfo();
  // Reset so that the count below covers Revert alone.
  editor.refreshes = 0;
  // Called directly and not through its command, so it reaches the failing load whether or not the
  // command is enabled.
  current->Revert();
  EXPECT_EQ(fixture->dialogs.messages.back(), "Load Preset Error: Could not load preset file.");
  EXPECT_EQ(editor.refreshes, 0) << "revert does not run the refresh";
  current->NextPreset();
  current->PreviousPreset();
  EXPECT_EQ(std::vector<std::string>(presets.calls.end() - 2, presets.calls.end()),
            (std::vector<std::string>{"next", "previous"}));
}

// The clipboard type carries the plug-in's identity and decides whether Paste is offered. Whether
// the content can be read shows only when pasting.
TEST_F(CurrentPresetTest, CopyAndPasteThroughTheClipboardForTheSamePluginOnly) {
  Connect();
  EXPECT_EQ(PresetClipboardType(fixture->connections), "Preset_Maker_Product_Vocoder");
  EXPECT_FALSE(current->UpdatePasteEnabled());
  state.value = 42;
  current->Copy();
  EXPECT_TRUE(current->GetPasteCommand().IsEnabled());
  // Moved away from the copied 42, so that finding 42 again proves the paste restored it.
  state.value = 1;
  current->Paste();
  EXPECT_EQ(state.value, 42);
  EXPECT_TRUE(fixture->dialogs.messages.empty());

  // Another plug-in's preset is not offered; a damaged one is refused and the state stays.
  Serialization::CObjectClipboard objects(*clipboard);
  CFakeState other;
  objects.Clear();
  // The content would be readable by this plug-in; only the type differs, so the type alone must
  // keep Paste disabled.
  objects.CopyObject(other, nullptr, "Preset_Other_Plugin_");
  EXPECT_FALSE(current->UpdatePasteEnabled());
  // Writes nothing, yet is copied under the right type below. Paste is offered, and then the
  // missing "value" makes reading fail.
  class CEmpty : public Serialization::ISerialize {
    bool SerializeTo(Serialization::IWriteDataStream&) const override { return true; }
  } empty;
  objects.Clear();
  objects.CopyObject(empty, nullptr, PresetClipboardType(fixture->connections).c_str());
  EXPECT_TRUE(current->UpdatePasteEnabled());
  state.value = 7;
  current->Paste();
  EXPECT_EQ(state.value, 7);
  EXPECT_EQ(fixture->dialogs.messages,
            std::vector<std::string>{"Paste Preset Error: Could not paste preset from clipboard."});

  // Connections that name no plug-in leave just the prefix.
  CGUIConnections bare;
  EXPECT_EQ(PresetClipboardType(bare), "Preset_");
}

// A skin action that loads preset files.
class LoadPresetActionTest : public CurrentPresetTest {
 protected:
  // Creates the action through a clone of the factory. Both factories are gone once this returns,
  // so the action has to work without them.
  std::unique_ptr<AppEngine::ICustomAction> Make(std::map<std::string, std::string> attributes) {
    Containers::CNamedAttributes named;
    for (auto& [k, v] : attributes) named.SetAttribute(k.c_str(), v.c_str());
    CLoadPresetActionFactory factory(*current);
    std::unique_ptr<AppEngine::ICustomActionFactory> clone(factory.Clone());
    return std::unique_ptr<AppEngine::ICustomAction>(clone->CreateAction(named));
  }
  // Picks the entries that begin with "load " from the manager's calls, as rfind at position 0
  // matches only at the start. Other calls therefore cannot disturb the comparison.
  std::vector<std::string> Loads() {
    std::vector<std::string> loads;
    for (const std::string& call : presets.calls)
      if (call.rfind("load ", 0) == 0) loads.push_back(call);
    return loads;
  }
};

// A path is judged by where it really leads, after the root path, ".." steps and links are
// resolved. A refused path still links and queues, but ends in no load.
TEST_F(LoadPresetActionTest, LoadsOnlyFilesInsideThePresetFolders) {
  WriteFile(UserPreset("Bank/Lead.preset"));
  WriteFile(FactoryPreset("Init.preset"));
  WriteFile(tree.root + "/elsewhere/Evil.preset");
  // The link itself lies in the user presets folder and its target outside, so comparing the text
  // of the path would wrongly accept it.
  fs::create_symlink(tree.root + "/elsewhere/Evil.preset", UserPreset("Link.preset"));
  Connect();
  struct Case {
    std::map<std::string, std::string> attributes;
    std::string loaded;  // "" when refused
  };
  // The first two cases load: one without a context, which becomes "Preset", and one joined to its
  // root path with the context "Default". The other four reach the same outside file by its full
  // path, by "..", by the link and from a root path.
  const std::vector<Case> cases = {
      {{{"file_path", UserPreset("Bank/Lead.preset")}}, "load " + UserPreset("Bank/Lead.preset") + " Preset"},
      {{{"file_path", "Init.preset"},
        {"root_path", tree.root + "/factory/Presets"},
        {"load_context", "Default"}},
       "load " + FactoryPreset("Init.preset") + " Default"},
      {{{"file_path", tree.root + "/elsewhere/Evil.preset"}}, ""},
      {{{"file_path", UserPreset("../../elsewhere/Evil.preset")}}, ""},
      {{{"file_path", UserPreset("Link.preset")}}, ""},
      {{{"file_path", "../elsewhere/Evil.preset"}, {"root_path", tree.root + "/user"}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes.at("file_path"));
    // The fake manager is shared by the cases, so earlier loads must not count for this one.
    presets.calls.clear();
    auto action = Make(c.attributes);
    CTestConnect connect;
    action->Execute();
    EXPECT_TRUE(connect.invoker.queued.empty()) << "unlinked: nothing";
    ASSERT_TRUE(action->Link(connect));
    // Only queues the load on the invoker that Link supplied; Run below carries it out.
    action->Execute();
    EXPECT_TRUE(Loads().empty()) << "the load runs on the editor thread";
    connect.invoker.Run();
    EXPECT_EQ(Loads(), c.loaded.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.loaded});
  }
}

// The file name comes from a string object found by id when linking, and is then joined to the
// root path. The same action may be linked again after a failed attempt.
TEST_F(LoadPresetActionTest, PathFromALinkedString) {
  WriteFile(UserPreset("Pad.preset"));
  Connect();
  auto action = Make({{"file_path_string_id", "chosen"}, {"root_path", tree.root + "/user/Presets"}});
  CTestConnect connect;
  EXPECT_FALSE(action->Link(connect)) << "the string is missing";
  DataModel::Objects::CCaptureString text("Pad.preset");
  auto object = std::make_unique<Runtime::CDynamicObject>();
  object->AddPart<DataModel::IConstCaptureString>(
      &text, 0, Runtime::TInterfaceIdentifier<DataModel::IConstCaptureString>::Get());
  connect.objects["chosen"] = std::move(object);
  ASSERT_TRUE(action->Link(connect));
  action->Execute();
  connect.invoker.Run();
  EXPECT_EQ(Loads(), std::vector<std::string>{"load " + UserPreset("Pad.preset") + " Preset"});
}

// Both setters accept a path only if it ends up inside a presets folder. An accepted one becomes
// the current and saveable path and marks the preset as modified.
TEST_F(CurrentPresetTest, ASkinSetsThePresetPathOnlyInsideThePresetsFolders) {
  WriteFile(UserPreset("Mine.preset"), "<P/>");
  // This file exists, so its refusal below is due to its place and not to a missing file.
  WriteFile(tree.root + "/elsewhere/Other.preset", "<P/>");
  Connect();
  EXPECT_TRUE(current->SetPresetRelativePath("Mine.preset")) << "found in the user presets folder";
  EXPECT_EQ(presets.currentPath, UserPreset("Mine.preset"));
  EXPECT_EQ(current->GetSaveablePresetPath(), UserPreset("Mine.preset"));
  EXPECT_TRUE(fixture->modified.IsSet());

  // Covers a full path outside, a path that starts in the user folder and climbs out of it, and a
  // system file. Each goes through both setters.
  for (const std::string& outside :
       {tree.root + "/elsewhere/Other.preset", UserPreset("../../elsewhere/Other.preset"),
        std::string("/etc/passwd")}) {
    EXPECT_FALSE(current->SetPresetFilePath(outside)) << outside;
    EXPECT_FALSE(current->SetPresetRelativePath(outside)) << outside;
  }
  EXPECT_EQ(presets.currentPath, UserPreset("Mine.preset")) << "a refused path changes nothing";
}

}  // namespace

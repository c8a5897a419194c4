// The editor controller over a fake skin window, a queue for the editor thread and timers ticked
// by hand: the window coming and going without reloads, reloads posted once, state handed between
// host threads and the editor thread, host calls during a dialog's loop, and what connecting
// registers and withdraws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FakeSkinWindow.h"
#include "GUITestSupport.h"
#include "PresetFakes.h"
#include "appengine/document/SkinModel.h"
#include "appengine/skinui/actions/GuiActionServices.h"
#include "audio/dsp/FilterProductInfo.h"
#include "core/Clipboard.h"
#include "core/ThreadMessageQueue.h"
#include "plugin/gui/AudioPluginSkinGUI.h"
#include "plugin/gui/GenericPluginEditor.h"
#include "serialization/XmlDataObject.h"
#include "testing/IdentityProcessor.h"
#include "testing/ThreadFakes.h"

using namespace PluginGUITest;

namespace {

// The window, timers and queue here are fakes that do nothing by themselves: a posted call runs
// when a test calls queue.Run(), and a timer when it calls TickAll(). Whatever a test expects
// before those calls therefore happened directly inside the controller's own call.
class AudioPluginSkinGUITest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(Factory("default.xml"));
    WriteFile(Factory("dark.xml"));
    fixture = std::make_unique<CSkinFixture>(tree.root);
    // The controller takes ownership of the fake, so the raw pointer for the tests is taken before
    // the move empties the unique_ptr.
    auto owned = std::make_unique<CFakeSkinWindow>();
    window = owned.get();
    clipboard = std::make_unique<System::CClipboard>(backend);
    gui = std::make_unique<CAudioPluginSkinGUI>(std::move(owned), &fixture->dialogs, clipboard.get(),
                                                tree.root + "/factory/");
  }
  // The controller goes first, while the fixture's connections, dialogs and clipboard still exist.
  // Its fake window goes with it, so window must not be used after this. Objects local to a test
  // are already gone by now, which is why tests that connect such objects disconnect at their end.
  void TearDown() override { gui.reset(); }
  std::string Factory(const std::string& name) { return tree.root + "/factory/Skins/" + name; }
  void Connect() { gui->SetConnections(&fixture->connections); }
  // Timers are told apart by period alone: 500 ms is the one-shot timer of an opening, 100 ms the
  // core's refresh. Each comparison adds 0 or 1 to the count.
  int Timers(int period) const {
    int count = 0;
    for (const auto& t : window->timers.timers) count += t.periodMs == period;
    return count;
  }
  // Saves the controller's state as XML text. There is no second thread: the queue's flag makes
  // the controller believe it is called from the host's or the editor's, and it goes back to true
  // so that later calls in the test count as editor calls.
  std::string Write(bool editorThread) {
    window->queue.onEditorThread = editorThread;
    Serialization::CXmlDataObject document("GUI");
    gui->SerializeTo(document);
    window->queue.onEditorThread = true;
    char* text = nullptr;
    EXPECT_TRUE(document.SaveToString(text));
    std::string result(text ? text : "");
    // SaveToString hands over an array that the caller frees, so the text is copied into a string
    // first.
    delete[] text;
    return result;
  }
  // Counterpart of Write. The text is parsed before the flag changes, so only DeSerializeFrom sees
  // the pretended thread. A failed parse returns from this helper but not from the test, which
  // then goes on with its state unread.
  void Read(const std::string& text, bool editorThread) {
    Serialization::CXmlDataObject document("GUI");
    ASSERT_TRUE(document.Parse(text.c_str()));
    window->queue.onEditorThread = editorThread;
    gui->DeSerializeFrom(document);
    window->queue.onEditorThread = true;
  }

  // Declared ahead of everything built from its paths, so it is destroyed after them.
  CTempTree tree;
  // Outlive the controllers, which stay connected to them.
  CFakePresets presets;
  CFakeHistory history;
  std::unique_ptr<CSkinFixture> fixture;
  // Not owned: it points into gui and is valid only while gui is.
  CFakeSkinWindow* window = nullptr;
  System::CInProcessClipboardBackend backend;
  std::unique_ptr<System::CClipboard> clipboard;
  // Last member, so even without TearDown it would be destroyed before the clipboard, fixture,
  // history and presets it was given.
  std::unique_ptr<CAudioPluginSkinGUI> gui;
};

TEST_F(AudioPluginSkinGUITest, WindowComesAndGoesWithoutReloadingTheSkin) {
  Connect();
  EXPECT_FALSE(gui->Open(0)) << "no parent";
  EXPECT_FALSE(window->IsCreated());

  // Parent handles are plain numbers in these tests. The fake only stores them, so any value but 0
  // serves as a parent.
  ASSERT_TRUE(gui->Open(11));
  EXPECT_EQ(window->parent, 11u);
  EXPECT_EQ(window->openPath, Factory("default.xml"));
  EXPECT_TRUE(window->shown);
  EXPECT_EQ(window->position.x, 0);
  EXPECT_EQ(Timers(500), 1) << "the one-shot timer";
  // A single tick is enough for the timer to withdraw itself; a timer that stayed would be counted
  // again below.
  window->timers.TickAll();
  EXPECT_EQ(Timers(500), 0) << "it removes itself";

  // Opening with another parent and no Close in between moves the existing window: creates stays
  // at 1 while reparents goes to 1.
  ASSERT_TRUE(gui->Open(12));
  EXPECT_EQ(window->parent, 12u);
  EXPECT_EQ(window->reparents, 1);
  EXPECT_EQ(window->creates, 1);
  EXPECT_EQ(window->parsed.size(), 1u) << "re-parented, not reloaded";

  // Close destroys the native window but keeps the parsed skin, so the next Open creates a second
  // window (creates is 2) and parses nothing (parsed stays at 1).
  gui->Close();
  EXPECT_FALSE(window->IsCreated());
  EXPECT_EQ(window->openPath, Factory("default.xml")) << "the skin stays loaded";
  ASSERT_TRUE(gui->Open(13));
  EXPECT_EQ(window->creates, 2);
  EXPECT_EQ(window->parsed.size(), 1u) << "same path and zoom: no second parse";
  EXPECT_EQ(gui->GetHandle(), window->handle);
}

// The switch hears of the window being created or destroyed while a core is connected, not of each
// Open call. The log grows step by step: Open(11) adds true, Open(12) nothing, Close false, Open
// true, and the disconnection false.
TEST_F(AudioPluginSkinGUITest, TheEditorSwitchFollowsTheWindow) {
  struct CSwitch : IConnectNotify {
    void SetConnected(bool on) override { log.push_back(on); }
    std::vector<bool> log;
  } editorSwitch;
  // This opening and closing happens before the entry is set and before Connect, so there is no
  // one to notify and the calls must simply work.
  gui->Open(11);
  gui->Close();
  EXPECT_TRUE(editorSwitch.log.empty()) << "nothing to tell without a core";
  fixture->connections.Entries().connectNotify = &editorSwitch;
  Connect();
  gui->Open(11);
  gui->Open(12);
  EXPECT_EQ(editorSwitch.log, (std::vector<bool>{true})) << "a move to another parent keeps the window";
  gui->Close();
  gui->Open(11);
  EXPECT_EQ(editorSwitch.log, (std::vector<bool>{true, false, true}));
  // The switch is a local of this test, so the controller has to let go of it before the test
  // returns; TearDown would be too late.
  gui->SetConnections(nullptr);
  EXPECT_EQ(editorSwitch.log, (std::vector<bool>{true, false, true, false}))
      << "disconnecting closes the window";
}

TEST_F(AudioPluginSkinGUITest, ScaleFactorPostsOneReload) {
  Connect();
  ASSERT_TRUE(gui->Open(11));
  EXPECT_TRUE(gui->SetScaleFactor(1.0));
  EXPECT_TRUE(window->queue.queued.empty()) << "the same scale posts nothing";
  EXPECT_TRUE(gui->SetScaleFactor(1.5));
  EXPECT_TRUE(gui->SetScaleFactor(2.0));
  EXPECT_EQ(window->queue.queued.size(), 1u);
  window->queue.Run();
  EXPECT_EQ(window->openZoom, 2.0);
  EXPECT_EQ(window->parsed.size(), 2u);
  // Checks that running the reload also clears the note that one is pending. If it did not, every
  // scale change after the first reload would be lost.
  EXPECT_TRUE(gui->SetScaleFactor(1.0));
  EXPECT_EQ(window->queue.queued.size(), 1u) << "posted again once the first ran";
}

// Hosts may give the scale before they open the editor. It is only remembered then: running the
// queue creates no window and parses nothing, and the later Open parses once, already at 2.0,
// instead of loading at 1.0 and reloading.
TEST_F(AudioPluginSkinGUITest, AScaleGivenBeforeTheEditorOpensMakesNoWindowAndTheOpenLoadsAtIt) {
  Connect();
  EXPECT_TRUE(gui->SetScaleFactor(2.0));
  window->queue.Run();
  EXPECT_FALSE(window->IsCreated()) << "no window without a parent";
  EXPECT_TRUE(window->parsed.empty());
  ASSERT_TRUE(gui->Open(11));
  EXPECT_EQ(window->parent, 11u);
  EXPECT_EQ(window->openZoom, 2.0);
  EXPECT_EQ(window->parsed.size(), 1u);
}

// State read on a host thread while the window is open is posted as a whole, values and skin
// choice together. Once the window is closed there is nothing to protect on the editor thread, and
// the same read takes effect before it returns.
TEST_F(AudioPluginSkinGUITest, StateFromAHostThreadIsAppliedOnTheEditorThreadWithItsSkin) {
  Connect();
  ASSERT_TRUE(gui->Open(11));
  gui->GetSkinChoice().SetSkinFilePath(Factory("dark.xml"));
  window->values.value = 7;
  const std::string state = Write(true);
  // The skin is stored relative to a named folder and not by its full path, so the state does not
  // depend on where the factory folder lies.
  EXPECT_NE(state.find("%FACTORY_SKINS_PATH%/dark.xml"), std::string::npos) << state;

  // The choice and the live value are both moved away from what was saved. Only then do the value
  // 7 and dark.xml, seen after the queue runs, prove that they came from the state.
  gui->GetSkinChoice().UseGlobalSkin();
  window->values.value = 0;
  Read(state, false);
  EXPECT_EQ(window->values.value, 0) << "nothing touched on the host's thread";
  EXPECT_EQ(window->openPath, Factory("default.xml"));
  window->queue.Run();
  EXPECT_EQ(window->values.value, 7);
  EXPECT_EQ(window->openPath, Factory("dark.xml")) << "the skin change reloads on the editor thread";

  // With the window closed the read still claims to come from a host thread, yet the value is 7
  // without a queue.Run().
  gui->Close();
  window->values.value = 0;
  Read(state, false);
  EXPECT_EQ(window->values.value, 7) << "without a window the state is read at once";
}

// A host may ask for the state while the editor thread is changing it. The host's thread gets the
// copy taken at the last change notice, here 3, although the live value is already 4. The editor
// thread, the one that changes the values, writes them directly and gets 4.
TEST_F(AudioPluginSkinGUITest, HostThreadWritesTheSnapshotKeptByTheEditorThread) {
  Connect();
  ASSERT_TRUE(gui->Open(11));
  window->values.value = 3;
  window->stateModified.Notify();  // the editor thread takes the snapshot
  window->values.value = 4;        // the editor thread is changing the live values
  EXPECT_NE(Write(false).find("v=\"3\""), std::string::npos);
  EXPECT_NE(Write(true).find("v=\"4\""), std::string::npos) << "the editor thread writes the live values";
  // Closing ends the use of the snapshot: a write from a host thread now gives the live 5, not the
  // 3 that was kept.
  gui->Close();
  window->values.value = 5;
  EXPECT_NE(Write(false).find("v=\"5\""), std::string::npos) << "closed: the values are nobody's but ours";
}

// BeginStateLoad switches the skin's model off and EndStateLoad switches it on again, the latter
// only when there is a window. Calls from a host thread with the window open are queued, so their
// order in the queue decides the model's final state.
TEST_F(AudioPluginSkinGUITest, StateLoadBracketsPostedFromHostThreads) {
  Connect();
  gui->BeginStateLoad();
  EXPECT_FALSE(window->modelEnabled) << "no window: at once";
  gui->EndStateLoad();
  EXPECT_FALSE(window->modelEnabled) << "enabled only with a window";

  ASSERT_TRUE(gui->Open(11));
  // Set by hand, so that a begin acting directly on the host's thread would show as false in the
  // check that follows it.
  window->modelEnabled = true;
  window->queue.onEditorThread = false;
  gui->BeginStateLoad();
  EXPECT_TRUE(window->modelEnabled);
  gui->EndStateLoad();
  window->queue.onEditorThread = true;
  // Begin and end are separate entries and are not merged as reloads are. Run in order they leave
  // the model enabled; the reverse order would leave it disabled.
  EXPECT_EQ(window->queue.queued.size(), 2u);
  window->queue.Run();
  EXPECT_TRUE(window->modelEnabled);
}

// Connects twice with different entries to show what depends on them: Undo and Redo exist only
// with a history, while User Manual is registered either way and merely disabled until its file
// exists.
TEST_F(AudioPluginSkinGUITest, ConnectingRegistersAndDisconnectingWithdraws) {
  WexelTest::FnCommand refresh;
  fixture->connections.Entries().presetsManager = &presets;
  fixture->connections.Entries().mainThreadTick = &refresh;
  Connect();
  EXPECT_EQ(window->actions.count("LoadPresetFile"), 1u);
  EXPECT_EQ(Timers(100), 1) << "the core's GUI refresh";
  EXPECT_EQ(gui->FindAction("Undo"), nullptr) << "no history manager";
  EXPECT_EQ(gui->FindAction("Redo"), nullptr);
  ASSERT_NE(gui->FindAction("Save"), nullptr);
  EXPECT_FALSE(gui->FindAction("User Manual")->IsEnabled()) << "no manual file";

  // Disconnecting must take back the preset action and the 100 ms timer as well, since that timer
  // would otherwise go on running a command that belongs to the core.
  gui->SetConnections(nullptr);
  EXPECT_EQ(window->actions.count("LoadPresetFile"), 0u);
  EXPECT_EQ(Timers(100), 0);

  // Entries are filled while disconnected and take effect with the next Connect. The presets
  // manager and the refresh command from the first half are still set.
  fixture->connections.Entries().history = &history;
  struct CTarget : DataModel::ICustomPropertyFactory {
    DataModel::ICustomPropertyHook* CreateCustomPropertyHook() override { return nullptr; }
  } target;
  fixture->connections.Entries().modelStateTarget = &target;
  // The manual is looked for in the factory folder. The content is a stub: only the file's
  // presence matters here.
  WriteFile(tree.root + "/factory/manual.pdf", "%PDF");
  Connect();
  ASSERT_NE(gui->FindAction("Undo"), nullptr);
  EXPECT_NE(gui->FindAction("Redo"), nullptr);
  EXPECT_TRUE(gui->FindAction("User Manual")->IsEnabled());
  EXPECT_EQ(window->stateTarget, &target) << "the skin's kept state prepares values as the core does";
  EXPECT_EQ(window->scriptFolders.factoryData, tree.root + "/factory/");
  EXPECT_EQ(window->scriptFolders.user,
            (std::vector<std::string>{tree.root + "/user/Skins/", tree.root + "/user/Presets/"}))
      << "the user's skins and presets; no data folder in these paths";
  // Besides proving the withdrawal, this releases refresh and target, which are locals of the test
  // and end before the controller does.
  gui->SetConnections(nullptr);
  EXPECT_EQ(gui->FindAction("Undo"), nullptr);
  EXPECT_EQ(window->stateTarget, nullptr);
  EXPECT_TRUE(window->scriptFolders.factoryData.empty() && window->scriptFolders.user.empty());
}

// The first notice comes before any history is connected and must do no harm. With a history, each
// notice from the skin's state adds one record, unless the history says it is restoring; recording
// then would turn an undo into a new step.
TEST_F(AudioPluginSkinGUITest, TheSkinsOwnStateChangesAreHistoryStepsExceptWhileRestoring) {
  window->stateModified.Notify();
  fixture->connections.Entries().history = &history;
  Connect();
  ASSERT_TRUE(gui->Open(11));
  // Counted from here and not from zero, because connecting and opening may record steps of their
  // own.
  const int before = history.records;
  window->stateModified.Notify();
  EXPECT_EQ(history.records, before + 1);
  history.restoring = true;
  window->stateModified.Notify();
  EXPECT_EQ(history.records, before + 1) << "an undo putting the skin's values back records nothing";
}

// Each gesture on the skin and each preset load ends the skin's outermost edit: one history
// step each (the history keeps none identical to the one before), none while an undo or redo
// puts values back.
TEST_F(AudioPluginSkinGUITest, EachEndedEditAndPresetLoadIsOneHistoryStepExceptWhileRestoring) {
  fixture->connections.Entries().history = &history;
  fixture->connections.Entries().presetsManager = &presets;
  Connect();
  ASSERT_TRUE(gui->Open(11));
  // Runs whatever the opening posted, so that no late record falls into the counts below.
  window->queue.Run();
  int records = history.records;
  window->capture.BeginCapture();
  window->capture.BeginCapture();  // a gesture inside another is one step
  // Two captures are open and this closes the inner one, so the count must not move yet. The step
  // is recorded when the outer one closes.
  window->capture.EndCapture();
  EXPECT_EQ(history.records, records);
  window->capture.EndCapture();
  EXPECT_EQ(history.records, records + 1);
  records = history.records;
  EXPECT_TRUE(gui->GetCurrentPreset().LoadPresetFile(tree.root + "/Dark Whisper.preset", nullptr));
  EXPECT_EQ(history.records, records + 1) << "after the preset load";
  // The same begin and end that recorded a step above now record none; the restoring flag is the
  // only difference.
  history.restoring = true;
  window->capture.BeginCapture();
  window->capture.EndCapture();
  EXPECT_EQ(history.records, records + 1) << "an undo's own values record nothing";
  history.restoring = false;
  gui->SetConnections(nullptr);
}

// A factory the hosting maker hands out; it makes no actions.
class CNoActionFactory : public AppEngine::ICustomActionFactory {
 public:
  ICustomActionFactory* Clone() const override { return new CNoActionFactory(); }
  Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override { return log; }
  AppEngine::ICustomAction* CreateAction(const Containers::IConstNamedAttributes&) override {
    return nullptr;
  }
};

// The controller asks the maker once for each hosted action type, in a fixed order, while
// connecting. A null answer means the host does not offer that action: the type is asked for but
// nothing is registered under its name.
TEST_F(AudioPluginSkinGUITest, HostingFactoriesComeFromTheMakerAtConnectionAndGoAtDisconnection) {
  Connect();
  EXPECT_EQ(window->actions.count("load_plugin_action"), 0u) << "no maker: nothing offered";
  gui->SetConnections(nullptr);

  std::vector<std::string> asked;
  std::vector<Core::ILock*> locks;
  std::vector<Core::ICommand*> refreshes;
  // The lock and the refresh command are kept by address, to show below that every factory
  // received the same two objects. They belong to the controller and are not copied.
  gui->SetHostingActionFactoryMaker([&](const char* type, Core::ILock& lock, Core::ICommand& refresh) {
    asked.emplace_back(type);
    locks.push_back(&lock);
    refreshes.push_back(&refresh);
    // One type is refused on purpose, to cover the path where the maker returns null.
    const bool offered = std::string(type) != "PluginHost::LoadPluginPreset";
    return offered ? static_cast<AppEngine::ICustomActionFactory*>(new CNoActionFactory()) : nullptr;
  });
  Connect();
  const std::vector<std::string> names = {"load_plugin_action",
                                          "PluginHost::ShowPluginMenu",
                                          "PluginHost::LoadPluginPreset",
                                          "PluginHost::ListPluginParameters",
                                          "PluginHost::PluginParameterPositionToString",
                                          "PluginHost::PluginParameterStringToPosition",
                                          "PluginHost::TogglePluginParamLearn",
                                          "PluginHost::TogglePluginParamsAssign"};
  EXPECT_EQ(asked, names);
  for (const std::string& name : names)
    EXPECT_EQ(window->actions.count(name), name == "PluginHost::LoadPluginPreset" ? 0u : 1u) << name;
  // Each count compares all eight entries with the first, so 8 means one shared object. Separate
  // locks would let actions of different factories run against each other.
  EXPECT_EQ(std::count(locks.begin(), locks.end(), locks[0]), 8) << "one controller lock";
  EXPECT_EQ(std::count(refreshes.begin(), refreshes.end(), refreshes[0]), 8);

  // The refresh command runs the plug-in change handlers: the editor hears a value change.
  int valueChanges = 0;
  WexelTest::FnCommand counted([&] { ++valueChanges; });
  gui->GetValueChangeEvents().AddListener(&counted);
  // One run of the command notifies the value listeners twice, hence the 2 below. Code that
  // listens must therefore cope with repeated notices for one plug-in change.
  refreshes[0]->Execute();
  EXPECT_EQ(valueChanges, 2);
  // The counter is a local, so it leaves the event list before the test ends.
  gui->GetValueChangeEvents().RemoveListener(&counted);

  gui->SetConnections(nullptr);
  for (const std::string& name : names) EXPECT_EQ(window->actions.count(name), 0u) << name;
}

// Variables and widget factories are given before there is a connection or a window, and must
// still be in the window after the opening.
TEST_F(AudioPluginSkinGUITest, DefinesArePluginVariablesThenTheProductsAndWidgetFactoriesReachTheHost) {
  gui->SetVariable("OS_WIN", "0");
  gui->SetVariable("UPGRADE_URL", "");
  gui->AddCustomWidgetFactory("CUSTOM_VIEW", nullptr, false);
  gui->SetVariable("PLUGIN_FLAVOR", "");
  // Names the variable that receives the format of the connected module. Its own value, set one
  // line earlier, is replaced by AAX at the connection.
  gui->SetFormatVariable("PLUGIN_FLAVOR");
  fixture->connections.SetFormatName("AAX");
  Connect();
  ASSERT_TRUE(gui->Open(11));
  EXPECT_EQ(window->variables["OS_WIN"], "0");
  EXPECT_EQ(window->variables["PLUGIN_FLAVOR"], "AAX") << "the connected module's format";
  // Only presence is checked, and with count, because indexing the map would itself add the entry.
  EXPECT_EQ(window->variables.count("UPGRADE_URL"), 1u);
  EXPECT_EQ(window->widgets, std::vector<std::string>{"CUSTOM_VIEW"});
}

// Actions started on another thread are posted, not run: the presets hear nothing until the queue
// runs, and then get the calls in the order they were made.
TEST_F(AudioPluginSkinGUITest, AsyncActionsRunOnTheEditorThread) {
  fixture->connections.Entries().presetsManager = &presets;
  Connect();
  window->queue.onEditorThread = false;
  gui->FindAction("Next Preset")->Execute();
  gui->FindAction("Previous Preset")->Execute();
  EXPECT_TRUE(presets.calls.empty());
  window->queue.Run();
  EXPECT_EQ(presets.calls, (std::vector<std::string>{"next", "previous"}));
}

// The loops of its boxes and file dialogs serve the host's calls: during() runs inside them.
class CReentrantDialogs : public CScriptedDialogs {
 public:
  // The box is recorded before the host's calls are served, so a test can count it even when those
  // calls release the editor.
  void ShowError(GUI::NativeHandle owner, const char* text, const char* title) override {
    CScriptedDialogs::ShowError(owner, text, title);
    Serve();
  }
  // Served before the answer is given: the host's calls arrive while the dialog is still open, and
  // the choice reaches the controller after them.
  bool ChooseFile(GUI::NativeHandle owner, const CFileChoice& choice, std::string& path) override {
    Serve();
    return CScriptedDialogs::ChooseFile(owner, choice, path);
  }
  void Serve() {
    // The function is taken out before it runs, so it runs once, and a dialog opened from inside
    // it does not start it again.
    if (auto run = std::exchange(during, nullptr)) run();
  }
  std::function<void()> during;
};

// While a dialog's loop runs, frames of the controller are still on the stack below it. Close and
// the disconnection therefore only ask the dialog to close and are carried out after it returns,
// so in the loop the window and the registered actions are still there.
TEST_F(AudioPluginSkinGUITest, HostCallsDuringADialogLoopWaitUntilItReturns) {
  bool windowDuringLoop = false;
  bool connectedDuringLoop = false;
  CReentrantDialogs dialogs;
  auto owned = std::make_unique<CFakeSkinWindow>();
  CFakeSkinWindow* second = owned.get();
  // A controller of its own, because the fixture's was built with dialogs that serve no calls. It
  // is declared after the dialogs and the window pointer, and so is destroyed before the dialogs.
  auto editor = std::make_unique<CAudioPluginSkinGUI>(std::move(owned), &dialogs, clipboard.get(),
                                                      tree.root + "/factory/");
  fixture->connections.Entries().presetsManager = &presets;
  editor->SetConnections(&fixture->connections);
  ASSERT_TRUE(editor->Open(11));
  // A real choice, not a cancelled dialog: the empty list of preset calls at the end then shows
  // that the controller dropped the choice.
  dialogs.answers = {tree.root + "/factory/Presets/a.preset"};
  dialogs.during = [&] {
    editor->Close();
    editor->SetConnections(nullptr);
    windowDuringLoop = second->IsCreated();
    connectedDuringLoop = second->actions.count("LoadPresetFile") == 1;
  };
  editor->FindAction("Load...")->Execute();
  // The dialog and the calls made in its loop have all finished when this returns, so the deferred
  // closing and disconnection are visible right after it.
  second->queue.Run();
  EXPECT_TRUE(windowDuringLoop) << "Close waits for the loop";
  EXPECT_TRUE(connectedDuringLoop) << "so does the disconnection";
  EXPECT_FALSE(second->IsCreated());
  EXPECT_EQ(second->actions.count("LoadPresetFile"), 0u);
  EXPECT_TRUE(presets.calls.empty()) << "the choice made while closing is not loaded";
  EXPECT_EQ(dialogs.closed, (std::vector<GUI::NativeHandle>{101, 101}))
      << "Close and the disconnection close the dialog";
}

// The core shuts down and destroys the editor from inside a dialog's loop, then frees its own
// objects before the loop returns: the controller lets go of them at once, opens nothing more
// and is deleted once the loop and every frame of its own have returned.
TEST_F(AudioPluginSkinGUITest, ReleasedInsideADialogLoopItLeavesTheCoreAndGoesAfterTheLoop) {
  // Both kinds of loop are covered: a file dialog, which returns a choice to act on, and an error
  // box, which returns nothing.
  struct Case {
    const char* name;
    const char* action;
  };
  const Case cases[] = {{"file dialog", "Load..."}, {"error box", "Paste"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CReentrantDialogs dialogs;
    int windowsGone = 0;
    auto owned = std::make_unique<CFakeSkinWindow>();
    CFakeSkinWindow* window = owned.get();
    // The controller owns this window, so the counter going up is the sign that the controller has
    // been deleted.
    window->gone = &windowsGone;
    // Held by a bare pointer because Release makes the controller delete itself later; a smart
    // pointer would delete it a second time.
    auto* editor =
        new CAudioPluginSkinGUI(std::move(owned), &dialogs, clipboard.get(), tree.root + "/factory/");
    // The core's objects are held so that they can be freed in the middle of the loop, as a core
    // shutting down would do. Any later use of them by the controller would be a use of freed
    // memory.
    auto corePresets = std::make_unique<CFakePresets>();
    auto coreHistory = std::make_unique<CFakeHistory>();
    auto coreMIDI = std::make_unique<CMIDIController>(1, 1);
    CSkinFixture core(tree.root);
    core.connections.Entries().presetsManager = corePresets.get();
    core.connections.Entries().history = coreHistory.get();
    core.connections.Entries().midiController = coreMIDI.get();
    WexelTest::FnCommand tick([] {});
    core.connections.Entries().mainThreadTick = &tick;
    CSkinValues state;
    core.connections.Entries().pluginState = &state;
    editor->SetConnections(&core.connections);
    ASSERT_TRUE(editor->Open(11));
    dialogs.answers = {tree.root + "/factory/Presets/a.preset"};
    bool aliveAfterRelease = false;
    // The order is that of a shutdown: close, disconnect, release, then free the core. The flag is
    // read directly after Release, while the dialog's loop is still on the stack.
    dialogs.during = [&] {
      editor->Close();
      editor->SetConnections(nullptr);
      editor->Release();
      aliveAfterRelease = windowsGone == 0;
      corePresets.reset();
      coreHistory.reset();
      coreMIDI.reset();
    };
    GUI::IMenuAction* action = editor->FindAction(c.action);
    ASSERT_NE(action, nullptr);
    action->Execute();
    window->queue.Run();
    EXPECT_TRUE(aliveAfterRelease) << "not deleted inside the loop";
    // The loop has returned, but deletion waits for one more step, the thread's own message queue,
    // since frames of the controller may still be unwinding.
    EXPECT_EQ(windowsGone, 0) << "nor when the loop returned";
    // One request each from Close, the disconnection and Release, all for the skin window's
    // handle.
    EXPECT_EQ(dialogs.closed, (std::vector<GUI::NativeHandle>{101, 101, 101}));
    // The right side is made a std::string so that the texts are compared; two const char pointers
    // would be compared by address.
    EXPECT_EQ(dialogs.messages.size(), c.action == std::string("Paste") ? 1u : 0u) << "no box opens after";
    EXPECT_FALSE(window->modelEnabled);
    const auto& timers = window->timers.timers;
    EXPECT_TRUE(
        std::none_of(timers.begin(), timers.end(), [&](const auto& t) { return t.command == &tick; }));
    // Nothing left on the editor's timers reaches the freed core.
    window->timers.TickAll();
    // Must come before the pump: the window, with its timers and queue, still exists here and is
    // gone after it.
    window->queue.Run();
    System::CThreadMessageQueue::ForCurrentThread()->Pump();
    EXPECT_EQ(windowsGone, 1) << "deleted from the thread's queue";
  }
}

// During a load the size may change before the skin is complete, so the host is told once at the
// end. Later changes are reported one by one.
TEST_F(AudioPluginSkinGUITest, SizeChangesReachTheHostOnceTheSkinIsLoaded) {
  int notified = 0;
  WexelTest::FnCommand count([&] { ++notified; });
  gui->GetSizeChangedEvents().AddListener(&count);
  Connect();
  ASSERT_TRUE(gui->Open(11));
  EXPECT_EQ(notified, 1) << "the skin's size, set during the load, is reported once after it";
  // Bounds are left, top, right, bottom: 305 - 5 gives the width of 300 checked below, and the
  // left edge becomes the window's x.
  gui->SetBounds({5, 6, 305, 206});
  EXPECT_EQ(notified, 2);
  Core::C2DSize size;
  EXPECT_EQ(gui->GetSize(&size)->width, 300);
  EXPECT_EQ(window->position.x, 5);
  gui->GetSizeChangedEvents().RemoveListener(&count);
}

// Checks that the commands are found as actions, and that one of them copies the global controller
// settings and the two default flags into the connected objects.
TEST_F(AudioPluginSkinGUITest, TheSettingsCommandsAreActionsOverTheConnections) {
  struct COneInfo : Containers::IConstVector<DataModel::IConstParamInfo> {
    std::int32_t GetCount() const override { return 1; }
    const DataModel::IConstParamInfo& GetAt(int) const override { return info; }
    DataModel::Objects::CParamInfo info;
  } infos;
  // The same single description serves for inputs and outputs; it gives the settings room for the
  // one entry stored next.
  fixture->settings.InitParameterDescriptions(infos, infos);
  CInputMIDICCSettings global(1);
  global.GetAt(0).SetNumber(70);
  fixture->settings.SetInputCCSettings(global);
  CMIDIController midi(1, 1);
  // Both start as false, so the true values below can only come from the action.
  Core::TValue<bool, Core::CEventProvider> inputDefault(false), outputDefault(false);
  fixture->connections.Entries().midiController = &midi;
  fixture->connections.Entries().midiInputDefault = &inputDefault;
  fixture->connections.Entries().midiOutputDefault = &outputDefault;
  Connect();
  for (const char* name :
       {"Preset Settings...", "Global Settings...", "Save As Global Control Settings", "About"})
    EXPECT_NE(gui->FindAction(name), nullptr) << name;
  // Takes effect without a queue.Run(): number 70 goes from the global settings to the connected
  // controller's entry, and both defaults become true.
  gui->FindAction("Use Global Control Settings")->Execute();
  EXPECT_EQ(midi.GetInputCCSettings().GetAt(0).GetNumber(), 70);
  EXPECT_TRUE(inputDefault.GetValue());
  EXPECT_TRUE(outputDefault.GetValue());
  gui->SetConnections(nullptr);  // before the controller and values here go
}

TEST_F(AudioPluginSkinGUITest, TheWebSiteAndAllControlsSetupActionsAreRegisteredWithTheirNames) {
  CMIDIController midi(2, 1);
  AppEngine::CSkinModel model(&window->timers, &window->queue, nullptr, nullptr);
  window->model = &model;
  // The exposure stands for what the loaded skin refers to. The controller registers an object in
  // the model only if its identifier is exposed, so a name has to be exposed before the skin is
  // opened.
  for (const char* used : {"OpenWebsite", "Show_AllControls_Setup"}) window->exposure.Expose(used);
  fixture->connections.Entries().midiController = &midi;
  Connect();
  ASSERT_TRUE(gui->Open(11));
  // Gives null both for an identifier that is not registered and for an object without the action
  // interface. The cast must name the same interface as the identifier asked for.
  auto action = [&](const char* identifier) {
    auto* object = model.GetObjectsDictionary().GetObject(identifier);
    return object ? static_cast<DataModel::Objects::IConstAction*>(object->GetInterface(
                        Runtime::TInterfaceIdentifier<DataModel::Objects::IConstAction>::Get()))
                  : nullptr;
  };
  ASSERT_NE(action("OpenWebsite"), nullptr);
  DataModel::Objects::IConstAction* all = action("Show_AllControls_Setup");
  ASSERT_NE(all, nullptr);
  // The identifier is what skins refer to; this name is the text shown to the user.
  EXPECT_STREQ(all->GetInfo().GetName(), "Control Settings Window...");
  gui->SetConnections(nullptr);
}

TEST_F(AudioPluginSkinGUITest, OnlyTheIdentifiersTheSkinUsesAreRegisteredAndTheZoomIsKeptInItsRange) {
  CMIDIController midi(2, 1);
  AppEngine::CSkinModel model(&window->timers, &window->queue, nullptr, nullptr);
  window->model = &model;
  // Four identifiers are used but three get registered: Undo.enabled has no history behind it.
  // Being used by the skin is not enough; the connected part has to exist too.
  for (const char* used : {"OpenMenu", "Undo.enabled", "gui.zoom", "Show_dsp.input0_ControlSetup"})
    window->exposure.Expose(used);
  fixture->connections.Entries().midiController = &midi;
  Connect();
  ASSERT_TRUE(gui->Open(11));
  std::vector<std::string> names;
  std::unique_ptr<Containers::IConstValueIterator<const char*>> it(
      model.GetObjectsDictionary().CreateNamesIterator());
  // The plug-in's own MIDI values come from its exposure, not from the controller.
  for (it->First(); !it->IsDone(); it->Next())
    if (std::string(it->Current()).rfind("midi.", 0) != 0) names.emplace_back(it->Current());
  // The iterator's order is not relied on. Sorting goes by character code, which puts the capital
  // letters before gui.zoom.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"OpenMenu", "Show_dsp.input0_ControlSetup", "gui.zoom"}))
      << "no history: no Undo.enabled; no other identifier";

  auto* zoom = static_cast<DataModel::ICaptureParam*>(
      model.GetObjectsDictionary()
          .GetObject("gui.zoom")
          ->GetInterface(Runtime::TInterfaceIdentifier<DataModel::ICaptureParam>::Get()));
  ASSERT_NE(zoom, nullptr);
  // The skin works in percent and the skin choice in factors, so 100 here is a zoom of 1.0.
  EXPECT_EQ(zoom->GetValue(), 100);
  struct Case {
    // The cases run on one controller, each starting from the zoom the one before left. 150
    // becomes 1.5 and stays so when written again, 0 is raised to 0.7, not-a-number ends at 0.7
    // too, and 10000 is cut to 2.0.
    double written, zoom;
  } cases[] = {{150, 1.5}, {150, 1.5}, {0, 0.7}, {std::nan(""), 0.7}, {10000, 2.0}};
  for (const Case& c : cases) {
    zoom->SetValue(c.written);
    EXPECT_DOUBLE_EQ(gui->GetSkinChoice().GetSkinZoom(), c.zoom) << c.written;
  }
  // The zoom changes posted work that this test does not need; it is dropped rather than run
  // against objects about to go.
  window->queue.Discard();
  gui->SetConnections(nullptr);
  // The model is a local of this test while the window lives until TearDown, so the window must
  // not keep the pointer.
  window->model = nullptr;
}

TEST_F(AudioPluginSkinGUITest, TheSkinsPresetNameFollowsThePresetsWhileTheEditorIsOpen) {
  // Hides the fixture's presets and, unlike them, ends with this test, so the controller has to be
  // disconnected before the test returns.
  PluginGUITest::CFakePresets presets;
  presets.currentName = "Default Settings";
  fixture->connections.Entries().presetsManager = &presets;
  AppEngine::CSkinModel model(&window->timers, &window->queue, nullptr, nullptr);
  window->model = &model;
  window->exposure.Expose("current_preset.name");
  Connect();
  ASSERT_TRUE(gui->Open(11));
  Runtime::IDynamicObject* object = model.GetObjectsDictionary().GetObject("current_preset.name");
  ASSERT_NE(object, nullptr);
  auto* name = static_cast<DataModel::IConstCaptureString*>(
      object->GetInterface(Runtime::TInterfaceIdentifier<DataModel::IConstCaptureString>::Get()));
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name->GetValue(), "Default Settings");
  presets.currentName = "Robot Choir";
  presets.events.Notify();
  // The change is followed on a timer: the notice is given first, then a tick brings the new name
  // to the object the skin already holds.
  window->timers.TickAll();
  EXPECT_STREQ(name->GetValue(), "Robot Choir") << "a preset change from the host reaches the skin";
  window->queue.Discard();
  gui->SetConnections(nullptr);
  window->model = nullptr;
}

// A skin may set the current preset's path, so the controller accepts only paths that end up
// inside the presets folders. A refused path changes neither the current preset nor the modified
// flag.
TEST_F(AudioPluginSkinGUITest, TheCurrentPresetPathFromTheSkinStaysInsideThePresetsFolders) {
  PluginGUITest::CFakePresets presets;
  fixture->connections.Entries().presetsManager = &presets;
  WriteFile(tree.root + "/user/Presets/Mine.preset", "<P/>");
  // This file exists, so the refusal below is due to its place and not to a failed lookup: two
  // steps up from user/Presets is the root of the tree.
  WriteFile(tree.root + "/outside.preset", "<P/>");
  CMIDIController midi(1, 1);
  fixture->connections.Entries().midiController = &midi;
  AppEngine::CSkinModel model(&window->timers, &window->queue, nullptr, nullptr);
  window->model = &model;
  window->exposure.Expose("current_preset.path");
  Connect();
  ASSERT_TRUE(gui->Open(11));
  EXPECT_EQ(model.GetObjectsDictionary().GetObject("current_preset.name"), nullptr) << "not used by the skin";
  auto* path = static_cast<DataModel::ICaptureString*>(
      model.GetObjectsDictionary()
          .GetObject("current_preset.path")
          ->GetInterface(Runtime::TInterfaceIdentifier<DataModel::ICaptureString>::Get()));
  ASSERT_NE(path, nullptr);
  path->SetValue("../../outside.preset");
  EXPECT_EQ(presets.currentPath, "") << "outside the roots: refused";
  EXPECT_FALSE(gui->GetModifiedFlag().IsSet());
  // A bare name is resolved against the user's presets folder, and the presets manager receives
  // the full path.
  path->SetValue("Mine.preset");
  EXPECT_EQ(presets.currentPath, tree.root + "/user/Presets/Mine.preset");
  EXPECT_TRUE(gui->GetModifiedFlag().IsSet());
  window->queue.Discard();
  gui->SetConnections(nullptr);
  window->model = nullptr;
}

// Records the addresses handed to the desktop; shows nothing.
class COpenedAddresses : public AppEngine::GUIActions::IGuiActionServices {
 public:
  // Installs itself for as long as it lives and keeps the services it replaced, which the
  // destructor puts back. Nested instances must therefore end in reverse order, as locals do.
  COpenedAddresses() : m_previous(AppEngine::GUIActions::SetGuiActionServices(this)) {}
  ~COpenedAddresses() override { AppEngine::GUIActions::SetGuiActionServices(m_previous); }
  bool RunFileDialog(const AppEngine::GUIActions::CFileDialogRequest&, std::string&) override {
    return false;
  }
  bool RunFolderDialog(const std::string&, std::string&) override { return false; }
  int ShowMessageBox(const GUI::MessageBoxRequest&) override { return -1; }
  // Reports success so that the caller takes the page as opened. The dialogs above answer as if
  // the user had cancelled.
  bool OpenWithDefaultProgram(const std::string& target) override {
    opened.push_back(target);
    return true;
  }
  bool StartProgram(const std::string&, const std::string&) override { return false; }
  System::IClipboard& GetClipboard() override { return clipboard; }
  std::vector<std::string> opened;

 private:
  AppEngine::GUIActions::IGuiActionServices* m_previous;
  // Declared before the clipboard, which is built on a reference to it.
  System::CInProcessClipboardBackend backend;
  System::CClipboard clipboard{backend};
};

TEST_F(AudioPluginSkinGUITest, TheWebSiteAndItsSkinsPageOpenThroughTheDesktopServices) {
  COpenedAddresses desktop;
  Connect();
  gui->OpenWebsite();
  gui->OpenSkinsWebPage();
  // The update check opens the same page as the web site command, so the first and the third entry
  // are equal. No queue has to run for any of them.
  gui->FindAction("Check for Updates")->Execute();
  EXPECT_EQ(desktop.opened, (std::vector<std::string>{"https://www.qoravel.com/?plugin",
                                                      "https://www.qoravel.com/Skins/?plugin",
                                                      "https://www.qoravel.com/?plugin"}));
}

TEST_F(AudioPluginSkinGUITest, TheAboutBoxTellsTheProductTheSkinTheCopyrightAndTheWebSite) {
  Audio::DSP::CFilterProductInfo product("Solvara", "Lito", "4.0.2", "(c) 2026 Solvara");
  window->information.name = "Dusk";
  window->information.author = "R. Okafor";
  window->information.comment = "Night colours";
  window->information.version = "2.7.2";
  struct Case {
    bool product, skinSelection;
    const char* skinName;
    std::string box;
  } cases[] = {
      {true, true, "Dusk",
       "About Lito: Lito (v4.0.2), by Solvara\nSkin: Dusk\nSkin design: R. Okafor\nSkin comment: Night "
       "colours\nWEXML engine version: 2.7.2\n(c) 2026 Solvara\nhttps://www.qoravel.com"},
      {true, false, "Dusk",
       "About Lito: Lito (v4.0.2), by Solvara\n(c) 2026 Solvara\nhttps://www.qoravel.com"},
      // A skin without a name of its own goes by its file's.
      {false, true, "",
       "About This Plug-in: This Plug-in\nSkin: Default\nSkin design: R. Okafor\nSkin "
       "comment: Night colours\nWEXML engine version: 2.7.2\n\nhttps://www.qoravel.com"},
  };
  for (const Case& c : cases) {
    // Changed only while disconnected, since each round ends with a disconnection. That also
    // closes the window, so every round opens afresh.
    fixture->connections.Entries().productInfo = c.product ? &product : nullptr;
    fixture->connections.Entries().options.skinSelectionShown = c.skinSelection;
    window->information.name = c.skinName;
    Connect();
    ASSERT_TRUE(gui->Open(11));
    // Keeps each comparison to the box of this round.
    fixture->dialogs.infos.clear();
    gui->DisplayAbout();
    EXPECT_EQ(fixture->dialogs.infos, std::vector<std::string>{c.box});
    EXPECT_EQ(fixture->dialogs.owners.back(), window->handle) << "owned by the skin's window";
    gui->SetConnections(nullptr);
  }
}

// Looks up an object the skin can use and gives null if it is not registered or lacks the
// interface. The result is good only until the next reload, after which it has to be looked up
// again.
template <class T>
T* Registered(AppEngine::CSkinModel& model, const char* identifier) {
  Runtime::IDynamicObject* object = model.GetObjectsDictionary().GetObject(identifier);
  return object ? static_cast<T*>(object->GetInterface(Runtime::TInterfaceIdentifier<T>::Get())) : nullptr;
}

// Undo.enabled changes on the history's own events, without a timer tick. A zoom written by the
// skin goes through the queue, and its effect is counted as one parse and one record.
TEST_F(AudioPluginSkinGUITest, UndoEnabledFollowsTheHistoryAndAZoomIsOneReloadAndOneHistoryStep) {
  fixture->connections.Entries().history = &history;
  AppEngine::CSkinModel model(&window->timers, &window->queue, nullptr, nullptr);
  window->model = &model;
  for (const char* used : {"gui.zoom", "Undo.enabled"}) window->exposure.Expose(used);
  Connect();
  ASSERT_TRUE(gui->Open(11));
  window->queue.Run();

  auto* undoEnabled = Registered<DataModel::IConstCaptureParam>(model, "Undo.enabled");
  ASSERT_NE(undoEnabled, nullptr);
  EXPECT_EQ(undoEnabled->GetValue(), 0);
  // The flag belongs to the fake; the notice after it is what a real history sends when its steps
  // change.
  history.canUndo = true;
  history.events.Notify();
  EXPECT_EQ(undoEnabled->GetValue(), 1) << "a recorded step can be undone";
  gui->FindAction("Undo")->Execute();
  window->queue.Run();
  EXPECT_EQ(history.undos, 1);
  EXPECT_EQ(undoEnabled->GetValue(), 0) << "undone: nothing left";

  // Both counts are taken after the undo has run, so its effects are not mistaken for those of the
  // zoom.
  const std::size_t parses = window->parsed.size();
  const int records = history.records;
  auto* zoom = Registered<DataModel::ICaptureParam>(model, "gui.zoom");
  ASSERT_NE(zoom, nullptr);
  zoom->SetValue(150);
  window->queue.Run();
  EXPECT_EQ(window->openZoom, 1.5);
  EXPECT_EQ(window->parsed.size(), parses + 1) << "one reload";
  EXPECT_EQ(history.records, records + 1) << "one history step";
  // The reload registered the skin's objects again.
  Registered<DataModel::ICaptureParam>(model, "gui.zoom")->SetValue(150);
  EXPECT_TRUE(window->queue.queued.empty()) << "the zoom it has: nothing";
  EXPECT_EQ(history.records, records + 1);
  gui->SetConnections(nullptr);
  window->model = nullptr;
}

// The counterpart of the tests that expose those names: a presets manager is connected, but the
// skin uses only two actions, so neither preset values nor the zoom may appear. No controller is
// connected either, so no midi. names have to be filtered out.
TEST_F(AudioPluginSkinGUITest, ASkinUsingNeitherTheZoomNorThePresetValuesGetsNoneOfThem) {
  fixture->connections.Entries().presetsManager = &presets;
  AppEngine::CSkinModel model(&window->timers, &window->queue, nullptr, nullptr);
  window->model = &model;
  for (const char* used : {"LoadPreset", "OpenMenu"}) window->exposure.Expose(used);
  Connect();
  ASSERT_TRUE(gui->Open(11));
  std::vector<std::string> names;
  std::unique_ptr<Containers::IConstValueIterator<const char*>> it(
      model.GetObjectsDictionary().CreateNamesIterator());
  for (it->First(); !it->IsDone(); it->Next()) names.emplace_back(it->Current());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"LoadPreset", "OpenMenu"}));
  window->queue.Discard();
  gui->SetConnections(nullptr);
  window->model = nullptr;
}

// ---- The editor of a hosted plug-in without one

// Only counted by the skin variables; never read here.
class CCountedParams : public Audio::Plugin::IParamList {
 public:
  // The count is all that is real here. Reading a parameter aborts the whole test program, so code
  // that starts to do so is noticed at once.
  explicit CCountedParams(int count) : m_count(count) {}
  std::int32_t GetCount() const override { return m_count; }
  const DataModel::ICaptureParam& GetAt(int) const override { std::abort(); }
  DataModel::ICaptureParam& GetAt(int) override { std::abort(); }

 private:
  int m_count;
};

class CCountedParamsProcessor : public TestKit::CIdentityProcessor {
 public:
  // The channels go to the identity processor and the parameter count to the list, which both
  // accessors below return.
  CCountedParamsProcessor(int channels, int params) : CIdentityProcessor(channels), m_params(params) {}
  Audio::Plugin::IParamList& GetParams() override { return m_params; }
  const Audio::Plugin::IConstParamList& GetConstParams() const override { return m_params; }

 private:
  CCountedParams m_params;
};

// A hosted plug-in that offers no editor, which is the case the generic editor is for. It also has
// no presets manager, and asking for its presets aborts.
class CEditorlessPlugin : public Audio::Plugin::IAudioPlugin {
 public:
  CEditorlessPlugin(const char* name, int channels, int params)
      : info("Maker", name, "1.0", "Maker", name, 0), processor(channels, params) {}
  const Audio::DSP::IConstFilterProductInfo& GetProductInfo() const override { return info; }
  Audio::Plugin::IAudioProcessor& GetAudioProcessor() override { return processor; }
  Audio::Plugin::IPluginEditor* GetEditor() override { return nullptr; }
  Audio::Plugin::IPresets& GetPresets() override { std::abort(); }
  Audio::Plugin::IPresetsManager* GetPresetsManager() override { return nullptr; }

  Audio::DSP::CFilterProductInfo info;
  CCountedParamsProcessor processor;
};

// The fake window is owned by the editor, as in the fixture above. The editor is declared last and
// so is destroyed before the plug-in and the dialogs it points to; no TearDown is needed.
class GenericPluginEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(Skin("generic.xml"));
    WriteFile(Skin("other.xml"));
    auto owned = std::make_unique<CFakeSkinWindow>();
    window = owned.get();
    editor = std::make_unique<CGenericPluginEditor>(&plugin, std::move(owned), &dialogs);
  }
  std::string Skin(const std::string& name) { return tree.root + "/skins/" + name; }

  CTempTree tree;
  CScriptedDialogs dialogs;
  CEditorlessPlugin plugin{"Hosted EQ", 2, 3};
  CFakeSkinWindow* window = nullptr;
  std::unique_ptr<CGenericPluginEditor> editor;
};

// The skin sees the hosted plug-in's name, channels and parameters, and nothing of a core.
TEST_F(GenericPluginEditorTest, TheSkinIsConnectedToTheHostedPlugin) {
  // The skin path is set before the opening, and the view is the interface a host would use. It
  // belongs to the editor, so the reference lasts only as long as the editor.
  editor->SetSkinFilePath(Skin("generic.xml"));
  Audio::Plugin::IPluginEditor& view = editor->GetPluginEditor();
  EXPECT_FALSE(view.Open(nullptr));
  // Hosts pass the parent as an untyped pointer, so the number is cast to one; it is compared but
  // not followed.
  ASSERT_TRUE(view.Open(reinterpret_cast<void*>(std::uintptr_t{21})));
  EXPECT_EQ(window->parent, 21u);
  EXPECT_TRUE(window->shown);
  EXPECT_EQ(window->openPath, Skin("generic.xml"));
  EXPECT_EQ(window->variables["PLUGIN_NAME"], "Hosted EQ");
  EXPECT_EQ(window->variables["PLUGIN_AUDIO_INPUTS_COUNT"], "2");
  // Comes from the count of 3 given to the plug-in in the fixture; the 2 above is its channel
  // count.
  EXPECT_EQ(window->variables["PLUGIN_INPUT_PARAMS_COUNT"], "3");
  EXPECT_EQ(window->variables["PLUGIN_OUTPUT_PARAMS_COUNT"], "0");
  EXPECT_EQ(editor->GetEditedPlugin(), &plugin);

  const Core::C2DSize size = view.GetSize();
  EXPECT_EQ(size.width, 400);
  EXPECT_EQ(size.height, 300);
  // Both accessors must give the same object, or a listener added through one would miss changes
  // announced through the other.
  EXPECT_EQ(&view.GetSizeEvents(), &editor->GetSizeChangedEvents());
  const int parses = static_cast<int>(window->parsed.size());
  view.Idle();
  EXPECT_TRUE(window->queue.queued.empty()) << "idle does nothing";
  // Only a different scale posts a reload: 1.0 leaves the queue empty, while 2.0 leads to exactly
  // one more parse.
  EXPECT_TRUE(view.SetScaleFactor(1.0));
  EXPECT_TRUE(window->queue.queued.empty()) << "the same scale";
  EXPECT_TRUE(view.SetScaleFactor(2.0));
  window->queue.Run();
  EXPECT_EQ(window->openZoom, 2.0);
  EXPECT_EQ(static_cast<int>(window->parsed.size()), parses + 1);
  view.Close();
  EXPECT_FALSE(window->IsCreated());
  view.Close();
  EXPECT_FALSE(window->IsCreated()) << "closing twice is harmless";
}

// The path is compared with the current one before anything is posted. With the editor open a new
// path posts a reload; with it closed the path is only stored, and the next Open loads it.
TEST_F(GenericPluginEditorTest, TheSamePathDoesNotReloadANewOneReloadsTheOpenEditor) {
  editor->SetSkinFilePath(Skin("generic.xml"));
  ASSERT_TRUE(editor->GetPluginEditor().Open(reinterpret_cast<void*>(std::uintptr_t{21})));
  ASSERT_EQ(window->parsed.size(), 1u);
  editor->SetSkinFilePath(Skin("generic.xml"));
  EXPECT_TRUE(window->queue.queued.empty());
  editor->SetSkinFilePath(Skin("other.xml"));
  window->queue.Run();
  EXPECT_EQ(window->openPath, Skin("other.xml"));
  EXPECT_EQ(window->parsed.size(), 2u);

  editor->GetPluginEditor().Close();
  editor->SetSkinFilePath(Skin("generic.xml"));
  EXPECT_TRUE(window->queue.queued.empty()) << "closed: taken at the next opening";
  ASSERT_TRUE(editor->GetPluginEditor().Open(reinterpret_cast<void*>(std::uintptr_t{22})));
  EXPECT_EQ(window->openPath, Skin("generic.xml"));
}

// Setting the plug-in already connected leaves the window open, so hosts may repeat the call. A
// null plug-in disconnects and closes, and after another one is set the next opening fills the
// variables from it.
TEST_F(GenericPluginEditorTest, AnotherPluginReconnectsTheSameOneChangesNothing) {
  editor->SetSkinFilePath(Skin("generic.xml"));
  ASSERT_TRUE(editor->GetPluginEditor().Open(reinterpret_cast<void*>(std::uintptr_t{21})));
  editor->SetEditedPlugin(&plugin);
  EXPECT_TRUE(window->IsCreated()) << "the same plug-in: still open";

  editor->SetEditedPlugin(nullptr);
  EXPECT_FALSE(window->IsCreated()) << "disconnected";
  EXPECT_EQ(editor->GetEditedPlugin(), nullptr);

  CEditorlessPlugin other("Hosted Delay", 1, 5);
  editor->SetEditedPlugin(&other);
  ASSERT_TRUE(editor->GetPluginEditor().Open(reinterpret_cast<void*>(std::uintptr_t{23})));
  EXPECT_EQ(window->variables["PLUGIN_NAME"], "Hosted Delay");
  EXPECT_EQ(window->variables["PLUGIN_INPUT_PARAMS_COUNT"], "5");
  // The second plug-in is a local and would end before the fixture's editor, so the editor is
  // destroyed here while it still exists.
  editor.reset();
}

}  // namespace

// The editor controller's own boxes and menus with real windows: a host that closes or ends
// the editor while one of them runs its loop closes it, and the controller goes only once the
// loop has returned.
#include <functional>
#include <memory>
#include <string>

#include "core/Clipboard.h"
#include "gui/dialogs/MessageBox.h"
#include "gui/windowing/GuiLoop.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "plugin/gui/AudioPluginSkinGUI.h"
#include "testing/ThreadFakes.h"
#include "tests/gui/windowing/x11/X11Fixture.h"
#include "tests/plugin/gui/FakeSkinWindow.h"
#include "tests/plugin/gui/GUITestSupport.h"
#include "tests/plugin/gui/PresetFakes.h"

namespace {

using namespace PluginGUITest;
using Wexel::GUI::NativeHandle;

// A real message box or menu runs its own loop, so the call that opened it does not return until
// that loop ends. A timer set beforehand plays the host: it waits until the box or menu is on
// screen and then closes or releases the editor from inside that loop. The skin window is a fake
// over a real owner window.
class ClosingInsideALoopX11 : public GUI::Testing::X11Test {
 protected:
  void SetUp() override {
    X11Test::SetUp();
    // Without a usable display the rest is left out. TearDown still runs, which is why the timer
    // and the editor start out as null.
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(Open(owner, {300, 200}));
    WriteFile(tree.root + "/factory/Skins/default.xml");
    fixture = std::make_unique<CSkinFixture>(tree.root);
    fixture->connections.Entries().presetsManager = &presets;
    fixture->connections.Entries().pluginState = &state;
    clipboard = std::make_unique<System::CClipboard>(backend);
  }
  void TearDown() override {
    // The loop holds a plain pointer to the command, so the timer goes before the command is
    // freed.
    if (watch) GUI::CGuiLoop::ForCurrentThread().RemoveTimer(watch.get());
    delete editor;
    owner.Destroy();
    X11Test::TearDown();
  }
  // An editor over the system's boxes and menus, in the test's window.
  void MakeEditor() {
    auto owned = std::make_unique<CFakeSkinWindow>();
    // The editor takes over the window. This plain pointer is good only while the editor lives, so
    // deletion is followed through the counter set below.
    window = owned.get();
    window->realWindow = owner.GetHandle();
    window->gone = &gone;
    editor = new CAudioPluginSkinGUI(std::move(owned), nullptr, clipboard.get(), tree.root + "/factory/");
    editor->SetConnections(&fixture->connections);
    ASSERT_TRUE(editor->Open(owner.GetHandle()));
  }
  // Runs the host's calls from the loop of whatever opened once it is on screen.
  void WhenShown(std::function<bool()> shown, std::function<void()> host) {
    // Storing a new command frees the old one, so its timer must be removed first.
    if (watch) GUI::CGuiLoop::ForCurrentThread().RemoveTimer(watch.get());
    watch = std::make_unique<WexelTest::FnCommand>([this, shown = std::move(shown), host = std::move(host)] {
      if (!shown()) return;
      // Removed before the host's calls, so that they run once even though they may keep the loop
      // turning.
      GUI::CGuiLoop::ForCurrentThread().RemoveTimer(watch.get());
      host();
    });
    GUI::CGuiLoop::ForCurrentThread().AddTimer(watch.get(), 10);
  }
  static bool BoxShown() {
    const NativeHandle box = GUI::GetOpenMessageBox();
    return box != 0 && GUI::IsNativeWindowVisible(box);
  }
  // An open menu holds the pointer capture, so any capture counts as a menu on screen.
  static bool MenuShown() { return GUI::GetNativeCapture() != 0; }

  GUI::CFrameWindow owner;
  CTempTree tree;
  std::unique_ptr<CSkinFixture> fixture;
  CFakePresets presets;
  CSkinValues state;
  System::CInProcessClipboardBackend backend;
  std::unique_ptr<System::CClipboard> clipboard;
  CFakeSkinWindow* window = nullptr;
  CAudioPluginSkinGUI* editor = nullptr;
  int gone = 0;
  std::unique_ptr<WexelTest::FnCommand> watch;
};

TEST_F(ClosingInsideALoopX11, CloseEndsTheBoxOrMenuAndTheWindowGoesOnceItsLoopReturned) {
  struct Case {
    const char* name;
    const char* action;
    bool (*shown)();
  };
  // Nothing was put on the clipboard, so Paste ends in the error box.
  const Case cases[] = {{"error box", "Paste", &BoxShown}, {"presets menu", "Presets", &MenuShown}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeEditor();
    bool windowDuringLoop = false;
    WhenShown(c.shown, [&] {
      editor->Close();
      // Read straight after Close while the loop is still running: the window must still exist
      // here and be gone only after the queue has run.
      windowDuringLoop = window->IsCreated();
    });
    editor->FindAction(c.action)->Execute();
    window->queue.Run();
    EXPECT_TRUE(windowDuringLoop);
    EXPECT_EQ(GUI::GetOpenMessageBox(), 0u);
    EXPECT_EQ(GUI::GetNativeCapture(), 0u) << "no menu holds the pointer";
    window->queue.Run();
    EXPECT_FALSE(window->IsCreated()) << "closed after the loop";
    delete editor;
    editor = nullptr;
  }
}

TEST_F(ClosingInsideALoopX11, EndedInsideTheBoxItIsDeletedByTheNextRoundOfTheLoop) {
  MakeEditor();
  WhenShown(&BoxShown, [&] {
    // The whole farewell of a host, Close, disconnect and Release, while the box's loop is still
    // on the stack below.
    editor->Close();
    editor->SetConnections(nullptr);
    editor->Release();
  });
  CAudioPluginSkinGUI* ended = editor;
  ended->FindAction("Paste")->Execute();
  // Release has given the object away, so TearDown must not delete it again.
  editor = nullptr;
  EXPECT_EQ(GUI::GetOpenMessageBox(), 0u);
  EXPECT_EQ(gone, 0) << "still there when the box's loop returned";
  // The deletion waits for the outer loop, which Pump turns until the counter shows it.
  EXPECT_TRUE(Pump([&] { return gone == 1; }));
}

}  // namespace

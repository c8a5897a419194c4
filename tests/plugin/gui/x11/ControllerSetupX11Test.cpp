// The editor controller's per-control commands with real windows: the menu is answered by the
// test, the setup dialog it opens is a window on the display.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "appengine/document/SkinModel.h"
#include "core/Clipboard.h"
#include "datamodel/Action.h"
#include "datamodel/CaptureParam.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "plugin/MIDIController.h"
#include "plugin/gui/AudioPluginSkinGUI.h"
#include "tests/gui/windowing/x11/X11Fixture.h"
#include "tests/plugin/gui/FakeSkinWindow.h"
#include "tests/plugin/gui/GUITestSupport.h"

// After the test framework: X's macros clash with its names.
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
// Xlib's event name hides the skin exposure's method.
#undef Expose

namespace {

using namespace PluginGUITest;
using Wexel::GUI::NativeHandle;

// Answers every index with the same parameter, so the controller sees an input list of exactly one
// entry whatever index it asks for.
struct COneParam : Containers::IVector<DataModel::ICaptureParam> {
  std::int32_t GetCount() const override { return 1; }
  const DataModel::ICaptureParam& GetAt(int) const override { return param; }
  DataModel::ICaptureParam& GetAt(int) override { return param; }
  DataModel::Objects::CCaptureParam param;
};

// Stands a fake skin window on a real frame window: the fake reports the frame's handle, so
// dialogs opened by the GUI get a real owner on the display.
class ControllerSetupX11 : public GUI::Testing::X11Test {
 protected:
  void SetUp() override {
    X11Test::SetUp();
    // A skip or a fatal failure in the base only returns from the base, so without this check the
    // rest would run with no usable display.
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(Open(owner, {900, 500}));
    WriteFile(tree.root + "/factory/Skins/default.xml");
    fixture = std::make_unique<CSkinFixture>(tree.root);
    auto owned = std::make_unique<CFakeSkinWindow>();
    // The GUI takes ownership of the fake window below; this raw pointer stays valid only while
    // the GUI lives.
    window = owned.get();
    window->realWindow = owner.GetHandle();
    // The model keeps working on the fake window's timers and queue, so it has to be destroyed
    // before the GUI that owns that window.
    model = std::make_unique<AppEngine::CSkinModel>(&window->timers, &window->queue, nullptr, nullptr);
    window->model = model.get();
    clipboard = std::make_unique<System::CClipboard>(backend);
    gui = std::make_unique<CAudioPluginSkinGUI>(std::move(owned), &fixture->dialogs, clipboard.get(),
                                                tree.root + "/factory/");
    // This name comes back in the dialog title the test expects, "Gain" in quotes before the fixed
    // text.
    params.param.GetInfoObject().SetName("Gain");
    fixture->connections.Entries().midiController = &midi;
    fixture->connections.Entries().inputParams = &params;
  }
  // Also runs when SetUp returned early, hence the null check. Connections are detached and queued
  // work is dropped while everything they refer to still exists; then the model goes, then the GUI
  // with the fake window, and the real window last.
  void TearDown() override {
    if (gui) {
      gui->SetConnections(nullptr);
      window->queue.Discard();
      window->model = nullptr;
    }
    model.reset();
    gui.reset();
    owner.Destroy();
    X11Test::TearDown();
  }
  // Looks the action up in the model's dictionary, and gives null when nothing is stored under the
  // identifier.
  DataModel::Objects::IConstAction* Action(const char* identifier) {
    Runtime::IDynamicObject* object = model->GetObjectsDictionary().GetObject(identifier);
    return object ? static_cast<DataModel::Objects::IConstAction*>(object->GetInterface(
                        Runtime::TInterfaceIdentifier<DataModel::Objects::IConstAction>::Get()))
                  : nullptr;
  }
  void MovePointer(int x, int y) {
    // Screen -1 means the screen the pointer is on, and x and y are root coordinates. The sync
    // makes the server handle the move before anything asks where the pointer is.
    XTestFakeMotionEvent(user, -1, x, y, CurrentTime);
    XSync(user, False);
    Settle();
  }
  // Top-level windows that name the skin's window as the one they stand over.
  std::vector<Window> DialogsOverOwner() {
    std::vector<Window> found;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(user, DefaultRootWindow(user), &root, &parent, &children, &count)) return found;
    for (unsigned i = 0; i < count; ++i) {
      Window over = 0;
      XWindowAttributes a;
      // A hidden dialog keeps its transient hint, so the map state is checked too and only windows
      // really on the display count.
      if (XGetTransientForHint(user, children[i], &over) && over == owner.GetHandle() &&
          XGetWindowAttributes(user, children[i], &a) && a.map_state == IsViewable)
        found.push_back(children[i]);
    }
    // Xlib allocates the child list and leaves it to the caller to free; it is null when the root
    // has no children.
    if (children) XFree(children);
    return found;
  }

  GUI::CFrameWindow owner;
  CTempTree tree;
  std::unique_ptr<CSkinFixture> fixture;
  CFakeSkinWindow* window = nullptr;
  std::unique_ptr<AppEngine::CSkinModel> model;
  System::CInProcessClipboardBackend backend;
  std::unique_ptr<System::CClipboard> clipboard;
  CMIDIController midi{1, 1};
  COneParam params;
  // Declared last so that it is destroyed first, before the clipboard, parameters and controller
  // it was given pointers to.
  std::unique_ptr<CAudioPluginSkinGUI> gui;
};

// The dialog opens at the mouse as far as it fits over the editor: the part that would run past
// the editor's edge (or lie outside it) is moved in.
TEST_F(ControllerSetupX11, ControlSettingsShowsOneDialogAtTheMouseMovedOverTheEditor) {
  window->exposure.Expose("Show_dsp.input0_ControlSetup");
  std::vector<std::string> chosen;
  std::vector<NativeHandle> menuOwners;
  // Replaces the user at the menu: it notes the owner and the label of item 3, then returns 3 as
  // the choice. The labels are compared at the end, so a reordered menu fails the test instead of
  // silently running another command.
  gui->SetMenuRunner([&](GUI::CPopupMenu& menu, NativeHandle menuOwner, Core::C2DPoint) {
    menuOwners.push_back(menuOwner);
    chosen.push_back(menu.GetItem(3).label);
    return 3;
  });
  gui->SetConnections(&fixture->connections);
  ASSERT_TRUE(gui->Open(owner.GetHandle()));
  DataModel::Objects::IConstAction* setup = Action("Show_dsp.input0_ControlSetup");
  ASSERT_NE(setup, nullptr);

  const Core::C2DPoint editor = GUI::GetNativeClientOrigin(owner.GetHandle());
  const Core::C2DSize editorSize = GUI::GetNativeClientSize(owner.GetHandle());
  // Both edges are in root coordinates, like the mouse and dialog positions they are compared
  // with.
  const int right = editor.x + editorSize.width, bottom = editor.y + editorSize.height;
  struct Case {
    Core::C2DPoint mouse;
    bool keepsX, keepsY;
  };
  Window first = 0;
  // With the editor's origin at 0,0, right is 900: the second mouse position is x 860, where only
  // 40 pixels remain, so x must move and y may stay. The third lies outside both edges, so both
  // must move.
  for (const Case& c : {Case{{100, 80}, true, true}, Case{{right - 40, 120}, false, true},
                        Case{{right + 80, bottom + 100}, false, false}}) {
    SCOPED_TRACE(c.mouse.x);
    MovePointer(c.mouse.x, c.mouse.y);
    setup->Execute();
    Settle();
    std::vector<Window> dialogs;
    // The list is refilled on each try, so the failure message shows the last count. It has to be
    // an assertion, because the first element is read right after.
    ASSERT_TRUE(Pump([&] {
      dialogs = DialogsOverOwner();
      return dialogs.size() == 1;
    })) << "one dialog; dialogs: "
        << dialogs.size();
    // The first round stores the handle; later rounds must find that same window again, with no
    // second one beside it.
    if (!first) first = dialogs[0];
    EXPECT_EQ(dialogs[0], first) << "the same window, moved";
    const Core::C2DPoint at = GUI::GetNativeWindowPosition(dialogs[0]);
    const Core::C2DSize size = GUI::GetNativeOuterSize(dialogs[0]);
    // Compares two truths, so it fails both when a fitting dialog was moved and when one that
    // cannot fit was left at the mouse.
    EXPECT_EQ(at.x == c.mouse.x, c.keepsX) << at.x;
    EXPECT_EQ(at.y == c.mouse.y, c.keepsY) << at.y;
    EXPECT_GE(at.x, editor.x);
    EXPECT_GE(at.y, editor.y);
    EXPECT_LE(at.x + size.width, right) << "not past the editor's right edge";
    EXPECT_LE(at.y + size.height, bottom) << "not past the editor's bottom edge";
    EXPECT_EQ(ReadText(dialogs[0], "_NET_WM_NAME"), "\"Gain\" - MIDI & Automation Input Settings");
  }
  // One entry for each of the three mouse positions: the menu ran exactly once per command.
  EXPECT_EQ(chosen, std::vector<std::string>(3, "Control Settings..."));
  EXPECT_EQ(menuOwners, std::vector<NativeHandle>(3, owner.GetHandle()));
  EXPECT_EQ(window->capture.depth, 0) << "the menu's edit ended";
}

}  // namespace

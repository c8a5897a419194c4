// A skin's pop-up menu and a drag between two of its widgets on a real X server: the
// menu's Popup action shows it over the skin and choosing an item runs the item's
// action; a model object dragged from one widget to the other is copied with Ctrl
// held and moved (the source back at its default) without; files dragged from another
// program's window load into the target and are published relative to their root.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "appengine/model/ObjectLookup.h"
#include "appengine/skinui/actions/ObjectActions.h"
#include "appengine/skinui/load/SkinWidget.h"
#include "datamodel/Action.h"
#include "gui/dialogs/Menu.h"
#include "gui/windowing/FunctionCommand.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "testing/SkinUIHostDoubles.h"
#include "tests/appengine/skinui/GuiActionsFixture.h"
#include "tests/gui/windowing/x11/GtkPeer.h"
#include "tests/gui/windowing/x11/X11Fixture.h"

// After the test framework: X's macros clash with its names.
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace SkinUITest {
namespace {

using namespace Wexel;
using namespace Wexel::AppEngine;

// Opens one skin, a red drag source beside a blue drop target plus a pop-up menu, in a plain X
// window and drives it with faked pointer and key events. Results are read from the skin's model:
// "gain" and "level" show what a drag did, "from.dragging" and "to.dropping" tell when a drag is
// under way, and a recording service catches the opened address. While a menu is open the test's
// own code is held inside Execute, so a timer set beforehand does the looking and the key presses.
// The word ROOTS is a placeholder that SetUp replaces with real folders before the file is
// written.
const char kSkin[] = R"(<SKIN width="200" height="80">
  <MODEL>
    <PARAM id="gain" max="10" default="1"/>
    <PARAM id="level" max="10" default="1"/>
    <STRING id="path"/>
    <STRING id="name"/>
    <ACTION id="help" type="OpenUrl" url="https://example.org/help" name="Help"/>
  </MODEL>
  <ROW>
    <COLOR_WIDGET id="from" color="#c03030" width="100" height="80" drag_source_ids="gain"/>
    <COLOR_WIDGET id="to" color="#3050c0" width="100" height="80" drop_target_ids="level" drop_file_types="*.wav"
      dropped_file_path_string_ids="path" dropped_file_name_string_ids="name" dropped_file_root_paths="ROOTS"/>
  </ROW>
  <POPUP_MENU id="menu" name="Menu">
    <MENU_ITEM name="Help" action_id="help"/>
    <MENU_SEPARATOR/>
    <MENU_ITEM name="About"/>
  </POPUP_MENU>
  <REQUIRED_OBJECTS object_ids="menu.Popup;from.dragging;to.dropping"/>
</SKIN>
)";

class SkinMenusDragX11 : public GUI::Testing::X11Test {
 protected:
  void SetUp() override {
    X11Test::SetUp();
    if (user == nullptr) return;
    folder = std::filesystem::path(testing::TempDir()) / ("skinmenus_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The recording services are in place before the widget exists, and TearDown puts the previous
    // ones back only after the widget is gone, so no action of this skin reaches the real ones.
    previous = GUIActions::SetGuiActionServices(&services);
    widget = std::make_unique<CGUISkinWidget>();
    widget->SetShowMessages(false);
    widget->GetFactory().GetHandler().AddCustomElement("COLOR_WIDGET", &color);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = 0x404040;
    host = XCreateWindow(user, DefaultRootWindow(user), 0, 0, 260, 120, 0, CopyFromParent, InputOutput,
                         CopyFromParent, CWBackPixel, &attributes);
    XMapWindow(user, host);
    XSync(user, False);
    path = (folder / "menus.wexml").string();
    std::string text = kSkin;
    // Replaces the five letters of ROOTS with two folders joined by a comma. The file drop test
    // puts its files under the second one, "sets".
    text.replace(text.find("ROOTS"), 5, (folder / "samples").string() + "," + (folder / "sets").string());
    std::ofstream(path) << text;
    ASSERT_TRUE(widget->LoadSkin(path.c_str()));
    ASSERT_TRUE(widget->OpenSkin(path.c_str(), 1.0, true));
    ASSERT_TRUE(widget->CreateInParent(host));
    // The target spans x 100 to 200 and y 0 to 80, so its middle turning blue shows that the skin
    // is drawn and the tests can start.
    ASSERT_TRUE(Pump([&] { return PixelAt(host, 150, 40) == 0x3050c0; }));
  }
  // The widget lives inside the host window, so it goes first, while its parent still exists.
  void TearDown() override {
    widget.reset();
    if (host) XDestroyWindow(user, host);
    GUIActions::SetGuiActionServices(previous);
    std::filesystem::remove_all(folder);
    X11Test::TearDown();
  }
  // Gives null when the id is absent or the object does not have the interface asked for.
  template <class I>
  I* Find(const char* id) {
    return FindObjectOrReport<I>(widget->GetSkinData().GetModel().GetObjectsDictionary(), id, false);
  }
  void Shot(const char* name) {
    if (const char* dir = std::getenv("WEXEL_SCREENSHOT_DIR"))
      SaveScreenshot((std::string(dir) + "/" + name + ".png").c_str());
  }
  // Press in the source at height y, move across to the target in steps, release there.
  // Two drags start at different heights: a second press where the first was would be
  // a double click.
  void DragAcross(bool copy, int y) {
    const Core::C2DPoint from = GUI::NativeClientToScreen(widget->GetHandle(), {50, y});
    const Core::C2DPoint to = GUI::NativeClientToScreen(widget->GetHandle(), {150, 40});
    const KeyCode control = XKeysymToKeycode(user, XK_Control_L);
    XTestFakeMotionEvent(user, -1, from.x, from.y, CurrentTime);
    XTestFakeButtonEvent(user, 1, True, CurrentTime);
    XSync(user, False);
    // Lets the press be handled by itself before the first motion arrives.
    Settle();
    if (copy) XTestFakeKeyEvent(user, control, True, CurrentTime);
    for (int step = 1; step <= 10; ++step) {
      // Multiplying before dividing makes the last step land exactly on the target: from x 50 to
      // 150 the steps are 60, 70 and so on to 150. The height stays that of the press.
      XTestFakeMotionEvent(user, -1, from.x + (to.x - from.x) * step / 10, from.y, CurrentTime);
      XSync(user, False);
      Settle();
    }
    // The button is released only once the model says a drag is running; otherwise the release
    // could end a plain click.
    EXPECT_TRUE(Pump([&] { return Find<DataModel::IConstCaptureParam>("from.dragging")->GetValue() == 1; }));
    Shot(copy ? "skin_drag_copy" : "skin_drag_move");
    XTestFakeButtonEvent(user, 1, False, CurrentTime);
    XSync(user, False);
    // Ctrl stays down until the drop has read the keys.
    EXPECT_TRUE(Pump([&] { return Find<DataModel::IConstCaptureParam>("from.dragging")->GetValue() == 0; }));
    if (copy) XTestFakeKeyEvent(user, control, False, CurrentTime);
    XSync(user, False);
    Settle();
  }

  // Opens the skin's menu and gives its window's size as the menu shows it.
  Core::C2DSize MenuSize() {
    Core::C2DSize size;
    GUI::CFunctionCommand driver([&] {
      const std::vector<GUI::NativeHandle> open = GUI::GetOpenMenuWindows();
      if (open.empty() || !GUI::IsNativeWindowVisible(open[0])) return;
      // Taken off before Settle and the key press, so that a further tick cannot enter the handler
      // while it is still working.
      loop.RemoveTimer(&driver);
      Settle();
      size = GUI::GetNativeClientSize(open[0]);
      // Escape closes the menu without choosing an item, which lets Execute below return.
      PressKey(XK_Escape);
    });
    loop.AddTimer(&driver, 5);
    // The driver is already armed here, and it fills in the size before Execute comes back. If no
    // menu was seen the size is returned as it was first made.
    Find<DataModel::Objects::IConstAction>("menu.Popup")->Execute();
    loop.RemoveTimer(&driver);
    return size;
  }

  std::filesystem::path folder;
  std::string path;
  CColorElement color;
  GuiActionsTest::CRecordingServices services;
  GUIActions::IGuiActionServices* previous = nullptr;
  std::unique_ptr<CGUISkinWidget> widget;
  Window host = 0;
};

TEST_F(SkinMenusDragX11, PopupShowsTheMenuAndTheChosenItemRunsItsAction) {
  auto* popup = Find<DataModel::Objects::IConstAction>("menu.Popup");
  ASSERT_NE(popup, nullptr);
  const Core::C2DPoint over = GUI::NativeClientToScreen(widget->GetHandle(), {20, 20});
  XTestFakeMotionEvent(user, -1, over.x, over.y, CurrentTime);
  XSync(user, False);
  Settle();
  bool done = false;
  GUI::CFunctionCommand driver([&] {
    const std::vector<GUI::NativeHandle> open = GUI::GetOpenMenuWindows();
    // The timer keeps ticking until a menu window is really visible, and the flag keeps the steps
    // below to a single run.
    if (done || open.empty() || !GUI::IsNativeWindowVisible(open[0])) return;
    done = true;
    loop.RemoveTimer(&driver);
    Settle();
    Shot("skin_popup_menu");
    // Down walks 0, 2, 0 over the separator, whatever the pointer highlighted first.
    for (int i = 0; i < 3 && GUI::GetMenuHighlight() != 0; ++i) {
      PressKey(XK_Down);
      Pump([] { return GUI::GetMenuHighlight() >= 0; });
    }
    // Items count from 0 with the separator included: Help is 0, the separator 1, About 2. Help is
    // the one with an action, so Return must be pressed there.
    EXPECT_EQ(GUI::GetMenuHighlight(), 0);
    PressKey(XK_Return);
  });
  loop.AddTimer(&driver, 5);
  popup->Execute();
  loop.RemoveTimer(&driver);
  EXPECT_TRUE(done);
  // Comparing the whole list also checks that the action ran exactly once.
  EXPECT_EQ(services.opened, std::vector<std::string>{"https://example.org/help"});
}

// A skin drawn at twice the scale (a zoom of 200 %) shows its menu at that scale too.
TEST_F(SkinMenusDragX11, TheMenuOfAZoomedSkinIsDrawnAtTheSkinsScale) {
  const Core::C2DSize one = MenuSize();
  // A height of 0 would mean the driver never measured a menu, and the comparison with the doubled
  // size would prove nothing.
  ASSERT_GT(one.height, 0);
  widget->CloseSkin();
  ASSERT_TRUE(widget->LoadSkin(path.c_str()));
  ASSERT_TRUE(widget->OpenSkin(path.c_str(), 2.0, true));
  // At twice the scale the target starts at x 200, so 250 lies in it and still inside the host,
  // which is 260 wide. At scale 1 the skin ended at 200, so blue here can only come from the new
  // scale.
  ASSERT_TRUE(Pump([&] { return PixelAt(host, 250, 80) == 0x3050c0; }));
  const Core::C2DSize two = MenuSize();
  // The 8 pixels of slack allow for parts of the menu that do not come out at exactly double.
  EXPECT_NEAR(two.width, 2 * one.width, 8);
  EXPECT_NEAR(two.height, 2 * one.height, 8);
}

TEST_F(SkinMenusDragX11, AnObjectDraggedBetweenWidgetsIsCopiedOrMoved) {
  auto* gain = Find<DataModel::ICaptureParam>("gain");
  auto* level = Find<DataModel::ICaptureParam>("level");
  ASSERT_TRUE(gain && level);
  ASSERT_NE(Find<DataModel::IConstCaptureParam>("from.dragging"), nullptr);
  // 7 differs from the default of 1 that both parameters start with, so a drag that did nothing
  // would show.
  gain->SetValue(7);
  DragAcross(true, 20);
  EXPECT_EQ(level->GetValue(), 7);
  EXPECT_EQ(gain->GetValue(), 7) << "a copy leaves the source";
  // A new value, as "level" still holds 7 from the copy.
  gain->SetValue(4);
  DragAcross(false, 60);
  EXPECT_EQ(level->GetValue(), 4);
  EXPECT_EQ(gain->GetValue(), 1) << "a move resets the source to its default";
}

TEST_F(SkinMenusDragX11, FilesDroppedByAnotherProgramLoadAndArePublished) {
  if (!GUI::Testing::CGtkPeer::Available()) GTEST_SKIP() << "no GTK 3 bindings";
  auto* level = Find<DataModel::ICaptureParam>("level");
  Runtime::IDynamicObject* object =
      widget->GetSkinData().GetModel().GetObjectsDictionary().GetObject("level");
  ASSERT_TRUE(level && object);
  std::filesystem::create_directories(folder / "sets" / "pad");
  const std::string first = (folder / "sets" / "pad" / "f.wav").string();
  const std::string second = (folder / "sets" / "g.wav").string();
  // Each file holds its own value, 3 and 8, and the parameter is then set to 1. The value after
  // the drop thus tells what was loaded: 3 the first file, 8 the second, 1 none.
  level->SetValue(3);
  ASSERT_TRUE(GUIActions::SaveObjectToFile(*object, first, "", ""));
  level->SetValue(8);
  ASSERT_TRUE(GUIActions::SaveObjectToFile(*object, second, "", ""));
  level->SetValue(1);
  // Set only around the peer's construction, so that it does not stay in this process's
  // environment for later tests.
  setenv("PEER_URIS", ("file://" + first + " file://" + second).c_str(), 1);
  GUI::Testing::CGtkPeer peer("source-uris", 400, 0);
  unsetenv("PEER_URIS");
  ASSERT_TRUE(Pump([&] { return peer.Said("ready"); })) << peer.Output();
  auto move = [&](int x, int y) {
    XTestFakeMotionEvent(user, -1, x, y, CurrentTime);
    XFlush(user);
    // The condition never holds, so each move runs the loop for the full time given, in which the
    // widget can answer the other program's drag messages.
    loop.RunUntil([] { return false; }, 20'000'000);
  };
  move(450, 50);
  XTestFakeButtonEvent(user, 1, True, CurrentTime);
  // Nine small moves, from x 445 down to 405, with the button held, so that the press becomes a
  // drag before the pointer jumps to the target.
  for (int x = 445; x > 400; x -= 5) move(x, 50);
  const Core::C2DPoint target = GUI::NativeClientToScreen(widget->GetHandle(), {150, 40});
  auto* dropping = Find<DataModel::IConstCaptureParam>("to.dropping");
  // The x shifts by 0 to 3 pixels each round, because a pointer that stays in place sends no
  // motion. It stops once the target reports a drop over it, or after 100 rounds.
  for (int i = 0; i < 100 && !(dropping && dropping->GetValue() == 1); ++i) move(target.x + i % 4, target.y);
  XTestFakeButtonEvent(user, 1, False, CurrentTime);
  XFlush(user);
  EXPECT_TRUE(Pump([&] { return peer.Said("end"); })) << peer.Output();
  EXPECT_TRUE(Pump([&] { return level->GetValue() == 3; })) << "the first file of the list loads";
  auto* path = Find<DataModel::ICaptureString>("path");
  auto* name = Find<DataModel::ICaptureString>("name");
  ASSERT_TRUE(path && name);
  // The file lies in the root "sets", so that part is cut off and "pad/f.wav" remains. The name
  // below loses both folder and extension.
  EXPECT_STREQ(path->GetValue(), "pad/f.wav");
  EXPECT_STREQ(name->GetValue(), "f");
}

}  // namespace
}  // namespace SkinUITest

// Menus taller than the screen (a folder of 300 files): the menu window stays inside the
// work area and scrolls between its arrow strips, the wheel and the pointer resting on a
// strip move it, and the keyboard keeps the highlighted item on screen, at one and two
// times the scale. Input is real X input through the test extension.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gui/dialogs/Menu.h"
#include "gui/windowing/FunctionCommand.h"
#include "gui/windowing/GuiLoop.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "gui/windowing/NativeWindowRegistry.h"
#include "gui/windowing/PopupGrab.h"
#include "tests/gui/controls/x11/ControlsFixture.h"

// After the test framework: X's macros clash with its names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace Wexel::GUI::Testing {
namespace {

constexpr int kItems = 300;
constexpr std::uint32_t kSelection = 0x0078D7, kGreyedArrow = 0x838383;

class LongMenuX11 : public ControlsX11, public ::testing::WithParamInterface<double> {
 protected:
  void SetUp() override {
    ControlsX11::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (int i = 0; i < kItems; ++i) menu.AddItem(("Preset file " + std::to_string(i + 1)).c_str(), nullptr);
    SetNativeWindowScale(WindowHandle(), GetParam());
  }
  void TearDown() override {
    XDeleteProperty(user, DefaultRootWindow(user), XInternAtom(user, "_NET_WORKAREA", False));
    XSync(user, False);
    ControlsX11::TearDown();
  }
  int Px(double units) const { return static_cast<int>(units * GetParam() + 0.5); }

  // Pops the menu up at the window point; act runs once it is on screen, with its window.
  int PopUp(Core::C2DPoint at, const std::function<void(NativeHandle)>& act) {
    bool done = false;
    int rounds = 0;
    CFunctionCommand driver([&] {
      if (done || GetOpenMenuWindows().empty() || !IsNativeWindowVisible(GetOpenMenuWindows()[0])) return;
      // A few rounds for it to paint.
      if (++rounds < 5) return;
      done = true;
      loop.RemoveTimer(&driver);
      act(GetOpenMenuWindows()[0]);
      // A failed step leaves the menu open: it ends after what the step sent.
      Settle();
      if (HasFailure() && !GetOpenMenuWindows().empty()) PressKey(XK_Escape);
    });
    loop.AddTimer(&driver, 5);
    const int answer = menu.Popup(WindowHandle(), NativeClientToScreen(WindowHandle(), at));
    loop.RemoveTimer(&driver);
    EXPECT_TRUE(done);
    EXPECT_EQ(GetPopupGrabTop(), 0u);
    return answer;
  }
  // The menu window's pixel, read back from the server (0xRRGGBB).
  std::uint32_t MenuPixel(NativeHandle menuWindow, int x, int y) {
    Settle();
    XImage* image = XGetImage(user, menuWindow, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return 0xFFFFFFFF;
    const std::uint32_t p = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return p;
  }
  // Heights in the menu window: the middle of the first and of the last row it can show.
  int FirstRow() const { return Px(16) + Px(2) + Px(11); }
  int LastRow(Core::C2DSize size) const { return size.height - Px(16) - Px(2) - Px(11); }
  void Wheel(unsigned button, int notches) {
    for (int i = 0; i < notches; ++i) {
      XTestFakeButtonEvent(user, button, True, CurrentTime);
      XTestFakeButtonEvent(user, button, False, CurrentTime);
    }
    XSync(user, False);
    Settle();
  }
  void PointAt(NativeHandle menuWindow, int y) {
    const Core::C2DPoint origin = GetNativeClientOrigin(menuWindow);
    XTestFakeMotionEvent(user, -1, origin.x + Px(40), origin.y + y, CurrentTime);
    XSync(user, False);
  }
  std::string Name(const char* what) const { return std::string(what) + (GetParam() == 1 ? "-1x" : "-2x"); }

  CPopupMenu menu;
};

TEST_P(LongMenuX11, TheLastItemIsReachedByTheWheelAndByTheStripInsideTheScreen) {
  const Core::C2DRectangle screen = GetVirtualScreen();
  const int answer = PopUp({100, 100}, [&](NativeHandle top) {
    const Core::C2DPoint origin = GetNativeClientOrigin(top);
    const Core::C2DSize size = GetNativeClientSize(top);
    // 300 rows would be thousands of pixels high: the window is the screen's height at most.
    EXPECT_GE(origin.y, screen.y);
    EXPECT_LE(origin.y + size.height, screen.y + screen.height);
    EXPECT_GT(size.height, screen.height / 2);
    ScreenShot(Name("long-menu-top").c_str());
    PointAt(top, LastRow(size));
    ASSERT_TRUE(Pump([&] { return GetMenuHighlight() >= 0; }));
    EXPECT_LT(GetMenuHighlight(), kItems / 2);
    // Down to the end by the wheel: the last row now holds the last item.
    Wheel(Button5, kItems);
    PointAt(top, LastRow(size) - 1);
    PointAt(top, LastRow(size));
    ASSERT_TRUE(Pump([&] { return GetMenuHighlight() == kItems - 1; }));
    EXPECT_EQ(MenuPixel(top, size.width / 2, size.height - Px(8)), kGreyedArrow) << "nothing more below";
    ScreenShot(Name("long-menu-wheel-end").c_str());
    // Back up by the wheel, then down a little by resting on the lower strip.
    Wheel(Button4, kItems);
    PointAt(top, FirstRow());
    ASSERT_TRUE(Pump([&] { return GetMenuHighlight() == 0; }));
    EXPECT_EQ(MenuPixel(top, size.width / 2, Px(8)), kGreyedArrow) << "nothing more above";
    PointAt(top, size.height - Px(8));
    ASSERT_TRUE(Pump([&] { return MenuPixel(top, size.width / 2, Px(8)) == 0; }));
    PointAt(top, FirstRow());
    ASSERT_TRUE(Pump([&] { return GetMenuHighlight() > 0; }));
    // And the wheel to the end again, for a click on the last item.
    Wheel(Button5, kItems);
    ClickAt(origin.x + Px(40), origin.y + LastRow(size));
  });
  EXPECT_EQ(answer, kItems - 1);
}

TEST_P(LongMenuX11, TheKeyboardKeepsTheHighlightedItemOnScreen) {
  // The pointer off the menu: it would highlight the row it is over.
  XTestFakeMotionEvent(user, -1, 1010, 5, CurrentTime);
  XSync(user, False);
  const int answer = PopUp({100, 100}, [&](NativeHandle top) {
    const Core::C2DSize size = GetNativeClientSize(top);
    // Up from no highlight goes to the last item, at the bottom of the window.
    PressKey(XK_Up);
    ASSERT_TRUE(Pump([&] { return GetMenuHighlight() == kItems - 1; }));
    EXPECT_EQ(MenuPixel(top, Px(10), LastRow(size)), kSelection);
    ScreenShot(Name("long-menu-keys-end").c_str());
    // Down wraps to the first, at the top again.
    PressKey(XK_Down);
    ASSERT_TRUE(Pump([&] { return GetMenuHighlight() == 0; }));
    EXPECT_EQ(MenuPixel(top, Px(10), FirstRow()), kSelection);
    // Walking down past the window's last row scrolls the highlight along.
    for (int i = 0; i < 150; ++i) PressKey(XK_Down);
    ASSERT_TRUE(Pump([&] { return GetMenuHighlight() == 150; }));
    EXPECT_EQ(MenuPixel(top, Px(10), LastRow(size)), kSelection);
    PressKey(XK_Return);
  });
  EXPECT_EQ(answer, 150);
}

// A sub-menu at the end of a scrolled menu opens level with its row where that row shows now.
TEST_P(LongMenuX11, ASubMenuOpensBesideItsRowInTheScrolledMenu) {
  auto* sub = new CMenu("More presets");
  sub->AddItem("Preset file 301", nullptr);
  menu.AddSubMenu(sub, 1);
  const int answer = PopUp({100, 100}, [&](NativeHandle top) {
    const Core::C2DSize size = GetNativeClientSize(top);
    // The wheel over the menu: a press outside every pop-up ends it.
    PointAt(top, size.height / 2);
    Wheel(Button5, kItems + 10);
    PointAt(top, LastRow(size) - 1);
    PointAt(top, LastRow(size));
    ASSERT_TRUE(Pump([&] { return GetOpenMenuWindows().size() == 2; }));
    const NativeHandle second = GetOpenMenuWindows()[1];
    ASSERT_TRUE(Pump([&] { return IsNativeWindowVisible(second); }));
    const int rowTop = GetNativeClientOrigin(top).y + LastRow(size) - Px(11);
    // Level with the row, a margin above, unless the work area's bottom moves it up.
    const int wanted =
        std::min(rowTop - Px(2), GetWorkArea().y + GetWorkArea().height - GetNativeClientSize(second).height);
    EXPECT_NEAR(GetNativeClientOrigin(second).y, wanted, 1);
    ScreenShot(Name("long-menu-sub").c_str());
    const Core::C2DPoint at = GetNativeClientOrigin(second);
    ClickAt(at.x + Px(40), at.y + Px(2) + Px(11));
  });
  EXPECT_EQ(answer, 0) << "the sub-menu's first item";
}

TEST_P(LongMenuX11, MenusStayInsideTheWorkAreaAWindowManagerPublishes) {
  // A panel of 50 pixels above and one of 68 below, as a desktop's window manager says.
  const long area[4] = {0, 50, 1024, 650};
  const long desktop = 0;
  XChangeProperty(user, DefaultRootWindow(user), XInternAtom(user, "_NET_WORKAREA", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(area), 4);
  XChangeProperty(user, DefaultRootWindow(user), XInternAtom(user, "_NET_CURRENT_DESKTOP", False),
                  XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&desktop), 1);
  XSync(user, False);
  EXPECT_EQ(PopUp({100, 100},
                  [&](NativeHandle top) {
                    const Core::C2DPoint origin = GetNativeClientOrigin(top);
                    EXPECT_GE(origin.y, 50);
                    EXPECT_LE(origin.y + GetNativeClientSize(top).height, 700);
                    PressKey(XK_Escape);
                  }),
            -1);
  // A short menu asked for low on the screen opens above the lower panel.
  menu.Clear(false);
  menu.AddItem("One", nullptr);
  menu.AddItem("Two", nullptr);
  const int below = 695 - GetNativeClientOrigin(WindowHandle()).y;
  EXPECT_EQ(PopUp({100, below},
                  [&](NativeHandle top) {
                    EXPECT_LE(GetNativeClientOrigin(top).y + GetNativeClientSize(top).height, 700);
                    PressKey(XK_Escape);
                  }),
            -1);
}

INSTANTIATE_TEST_SUITE_P(Scales, LongMenuX11, ::testing::Values(1.0, 2.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                           return info.param == 1 ? std::string("OneX") : std::string("TwoX");
                         });

}  // namespace
}  // namespace Wexel::GUI::Testing

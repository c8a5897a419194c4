// Pop-up windows on a real server: undecorated top-levels that hold the pointer
// and the keyboard until Escape, a press outside, their owner going, or Close.
#include <algorithm>
#include <memory>

#include "gui/windowing/FrameWindow.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "gui/windowing/PopupWindow.h"
#include "tests/gui/windowing/LambdaCommands.h"
#include "tests/gui/windowing/WidgetTestSupport.h"
#include "tests/gui/windowing/x11/X11Fixture.h"

// After the test framework: X's macros clash with its names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace Wexel::GUI::Testing {
namespace {

// Opens pop-ups over owner windows, feeds them keys and clicks, and checks why they ended and who
// holds the pointer afterwards. Popup ties a window to its content and to a counter of its end
// events. Input and the end of a foreign owner arrive through the server, so those checks pump the
// event loop until the state is reached; Close and the end of an owner from this library act at
// once and are checked directly. The pointer grab is judged from outside, by whether another
// client could take it.
class PopupX11 : public X11Test {
 protected:
  // A pop-up with a plain colour as content, counting how often it ended.
  struct Popup {
    explicit Popup(PopupKind kind = PopupKind::Menu) : window(kind) {
      window.GetDismissEvents().AddListener(&counter);
    }
    // The counter is declared last and so is destroyed before the window; left registered, it
    // would be a dead listener during the window's own destruction.
    ~Popup() { window.GetDismissEvents().RemoveListener(&counter); }
    // The window has to be open before the content can be created in it. Each successful opening
    // makes new content, so a pop-up that is opened again starts with an empty mouse log, while
    // its count of ends carries on.
    bool Open(NativeHandle owner, Core::C2DRectangle rect, bool grab, double r, double g, double b) {
      if (!window.Open(owner, rect, grab)) return false;
      content = std::make_unique<CTestWidget>();
      content->SetSize({rect.width, rect.height});
      content->SetColour(r, g, b);
      content->recordMouse = true;
      return content->CreateInWindow(&window);
    }
    CPopupWindow window;
    std::unique_ptr<CTestWidget> content;
    int dismissed = 0;
    CLambdaCommand counter{[this] { ++dismissed; }};
  };

  bool Pressed(const CTestWidget& w) {
    return std::find(w.mouseLog.begin(), w.mouseLog.end(), "down") != w.mouseLog.end();
  }
  Atom UserAtom(const char* name) { return XInternAtom(user, name, False); }
};

TEST_F(PopupX11, APopupIsAnUnmanagedTypedWindowThatGrabsUntilEscape) {
  CFrameWindow owner;
  ASSERT_TRUE(Open(owner, {300, 200}));
  Popup menu;
  ASSERT_TRUE(menu.Open(owner.GetHandle(), {60, 40, 120, 90}, true, 0, 0.5, 0));
  const NativeHandle h = menu.window.GetHandle();
  // The point is the middle of the 120 x 90 window. Half green is 0.5 * 255 = 127.5, which shows
  // as 128, or 0x80.
  ASSERT_TRUE(Pump([&] { return PixelAt(h, 60, 45) == 0x008000; }));
  SaveScreenshot("/tmp/wexel_popup_menu.png");
  XWindowAttributes attributes;
  ASSERT_NE(XGetWindowAttributes(user, h, &attributes), 0);
  // A window manager leaves an override-redirect window alone, so the position asked for is also
  // the one the server reports.
  EXPECT_TRUE(attributes.override_redirect);
  EXPECT_EQ(Core::C2DPoint(attributes.x, attributes.y), Core::C2DPoint(60, 40));
  // The whole list is compared, so a second, fallback type in the property would fail here too.
  EXPECT_EQ(ReadCardinals(h, "_NET_WM_WINDOW_TYPE", "ATOM"),
            std::vector<long>{static_cast<long>(UserAtom("_NET_WM_WINDOW_TYPE_POPUP_MENU"))});
  EXPECT_EQ(ReadCardinals(h, "WM_TRANSIENT_FOR", "WINDOW"),
            std::vector<long>{static_cast<long>(owner.GetHandle())});
  EXPECT_EQ(GetPopupGrabTop(), h);
  EXPECT_FALSE(OtherClientCanGrabPointer());

  PressKey(XK_Escape);
  ASSERT_TRUE(Pump([&] { return !menu.window.IsOpen(); }));
  EXPECT_EQ(menu.window.GetEndReason(), PopupEnd::Escape);
  EXPECT_EQ(menu.dismissed, 1);
  // Zero stands for no pop-up holding the grab.
  EXPECT_EQ(GetPopupGrabTop(), 0u);
  EXPECT_TRUE(OtherClientCanGrabPointer());
  // The content went with the window.
  EXPECT_FALSE(menu.content->IsCreated());
}

TEST_F(PopupX11, APressOutsideEndsThePopupAndReachesNobody) {
  CFrameWindow owner;
  ASSERT_TRUE(Open(owner, {300, 200}));
  CTestWidget below;
  below.SetSize({300, 200});
  below.recordMouse = true;
  ASSERT_TRUE(below.CreateInWindow(&owner));
  Popup list(PopupKind::DropDown);
  ASSERT_TRUE(list.Open(owner.GetHandle(), {20, 20, 80, 60}, true, 1, 0, 0));
  // The point counts from the pop-up's corner, while clicks are given in screen coordinates: (10,
  // 10) here is (30, 30) on the screen.
  ASSERT_TRUE(Pump([&] { return PixelAt(list.window.GetHandle(), 10, 10) == 0xFF0000; }));
  // A press inside goes to the pop-up's content.
  ClickAt(40, 40);
  ASSERT_TRUE(Pump([&] { return Pressed(*list.content); }));
  EXPECT_TRUE(list.window.IsOpen());

  // The pop-up spans 20 to 100 across and 20 to 80 down, so this point misses it but lies over the
  // widget below, where the same click arrives once the pop-up is gone.
  ClickAt(250, 150);
  ASSERT_TRUE(Pump([&] { return !list.window.IsOpen(); }));
  EXPECT_EQ(list.window.GetEndReason(), PopupEnd::ClickOutside);
  // Gives a press that was wrongly passed on the time to arrive; checked at once, the missing
  // press would prove nothing.
  Settle();
  EXPECT_FALSE(Pressed(below));
  EXPECT_TRUE(OtherClientCanGrabPointer());
  // Afterwards presses reach the window below again.
  ClickAt(250, 150);
  EXPECT_TRUE(Pump([&] { return Pressed(below); }));
}

TEST_F(PopupX11, APopupEndsWithItsOwnerOursOrAForeignOne) {
  // The owner belongs to the fixture's own connection, so no window object of the library stands
  // behind it and its end is known only from the server.
  const Window foreign = XCreateSimpleWindow(user, DefaultRootWindow(user), 0, 0, 200, 200, 0, 0, 0);
  XMapWindow(user, foreign);
  // The server must have the window before the library names it as an owner over a different
  // connection.
  XSync(user, False);
  Popup tip(PopupKind::Tooltip);
  // The tooltip opens without a grab and the menu with one, so both sorts are shown to follow
  // their owner.
  ASSERT_TRUE(tip.Open(foreign, {10, 10, 50, 20}, false, 1, 1, 0));
  Popup menu;
  ASSERT_TRUE(menu.Open(foreign, {30, 30, 50, 50}, true, 0, 0, 1));
  EXPECT_EQ(ReadCardinals(tip.window.GetHandle(), "_NET_WM_WINDOW_TYPE", "ATOM"),
            std::vector<long>{static_cast<long>(UserAtom("_NET_WM_WINDOW_TYPE_TOOLTIP"))});
  XDestroyWindow(user, foreign);
  XSync(user, False);
  ASSERT_TRUE(Pump([&] { return !menu.window.IsOpen() && !tip.window.IsOpen(); }));
  EXPECT_EQ(menu.window.GetEndReason(), PopupEnd::OwnerGone);
  EXPECT_EQ(tip.window.GetEndReason(), PopupEnd::OwnerGone);
  EXPECT_TRUE(OtherClientCanGrabPointer());

  auto owner = std::make_unique<CFrameWindow>();
  ASSERT_TRUE(Open(*owner, {200, 200}));
  ASSERT_TRUE(menu.Open(owner->GetHandle(), {30, 30, 50, 50}, true, 0, 0, 1));
  // No pumping follows: destroying the frame window must end the pop-up before reset returns.
  owner.reset();
  EXPECT_FALSE(menu.window.IsOpen());
  EXPECT_EQ(menu.window.GetEndReason(), PopupEnd::OwnerGone);
  // The same Popup was opened twice and ended once each time, first with the foreign owner and now
  // with this one.
  EXPECT_EQ(menu.dismissed, 2);
  EXPECT_TRUE(OtherClientCanGrabPointer());
}

TEST_F(PopupX11, NestedPopupsEndFromTheTopAndHandTheGrabBack) {
  CFrameWindow owner;
  ASSERT_TRUE(Open(owner, {400, 300}));
  Popup menu, sub;
  ASSERT_TRUE(menu.Open(owner.GetHandle(), {20, 20, 150, 150}, true, 0, 0, 1));
  // The menu's window is the owner here, which nests the two. The menu ends at x = 170 (20 + 150),
  // just where this one begins, so they touch without overlapping and a point belongs to one of
  // them at most.
  ASSERT_TRUE(sub.Open(menu.window.GetHandle(), {170, 40, 100, 100}, true, 0, 1, 0));
  ASSERT_TRUE(Pump([&] { return PixelAt(sub.window.GetHandle(), 50, 50) == 0x00FF00; }));
  SaveScreenshot("/tmp/wexel_popup_nested.png");
  EXPECT_EQ(GetPopupGrabTop(), sub.window.GetHandle());

  // Escape ends the newest only; the grab goes back to the one below.
  PressKey(XK_Escape);
  ASSERT_TRUE(Pump([&] { return !sub.window.IsOpen(); }));
  EXPECT_TRUE(menu.window.IsOpen());
  EXPECT_EQ(GetPopupGrabTop(), menu.window.GetHandle());
  EXPECT_FALSE(OtherClientCanGrabPointer());

  // A press on the lower pop-up ends the ones above it and reaches it.
  ASSERT_TRUE(sub.Open(menu.window.GetHandle(), {170, 40, 100, 100}, true, 0, 1, 0));
  // The point (50, 50) is inside the menu and left of the upper pop-up, which starts at x = 170.
  ClickAt(50, 50);
  ASSERT_TRUE(Pump([&] { return Pressed(*menu.content); }));
  EXPECT_FALSE(sub.window.IsOpen());
  EXPECT_EQ(sub.window.GetEndReason(), PopupEnd::ClickOutside);
  EXPECT_TRUE(menu.window.IsOpen());

  // Closing the lower one takes the newer ones along; a press outside ends them all.
  ASSERT_TRUE(sub.Open(menu.window.GetHandle(), {170, 40, 100, 100}, true, 0, 1, 0));
  // The upper pop-up reports Closed and not OwnerGone, although the window that goes is its owner.
  menu.window.Close();
  EXPECT_FALSE(sub.window.IsOpen());
  EXPECT_EQ(sub.window.GetEndReason(), PopupEnd::Closed);
  EXPECT_TRUE(OtherClientCanGrabPointer());
  ASSERT_TRUE(menu.Open(owner.GetHandle(), {20, 20, 150, 150}, true, 0, 0, 1));
  ASSERT_TRUE(sub.Open(menu.window.GetHandle(), {170, 40, 100, 100}, true, 0, 1, 0));
  // This lies beyond both pop-ups, which reach no further than x = 270 and y = 170, but still
  // within the owner's 400 x 300 size.
  ClickAt(350, 250);
  ASSERT_TRUE(Pump([&] { return !menu.window.IsOpen() && !sub.window.IsOpen(); }));
  EXPECT_EQ(menu.window.GetEndReason(), PopupEnd::ClickOutside);
  EXPECT_TRUE(OtherClientCanGrabPointer());
}

}  // namespace
}  // namespace Wexel::GUI::Testing

// Menus: labels and positions, action items, and pop-up menus with a sub-menu chosen
// by mouse and keyboard or dismissed.
#include <functional>

#include "gui/dialogs/Menu.h"
#include "gui/windowing/FunctionCommand.h"
#include "gui/windowing/GuiLoop.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "gui/windowing/PopupGrab.h"
#include "tests/gui/controls/x11/ControlsFixture.h"

// After the test framework: X's macros clash with its names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace Wexel::GUI::Testing {
namespace {

class CTestAction : public IMenuAction {
 public:
  explicit CTestAction(const char* name) : m_name(name) {}
  const char* GetMenuName() override { return m_name.c_str(); }
  bool IsEnabled() override { return enabled; }
  Core::IEventProvider& GetEnableEvents() override { return events; }
  void Execute() override { ++runs; }
  void SetEnabled(bool on) {
    enabled = on;
    events.Notify();
  }
  // A renamed action tells its menus through its enable events.
  void Rename(const char* name) {
    m_name = name;
    events.Notify();
  }
  bool enabled = true;
  int runs = 0;
  Core::CEventProvider events;

 private:
  std::string m_name;
};

TEST(Menus, LabelsPositionsAndActionItems) {
  CPopupMenu menu;
  EXPECT_EQ(menu.AddItem("Save", "S"), 0);
  EXPECT_EQ(menu.AddSeparator(), 1);
  EXPECT_EQ(menu.AddItem("R&D", nullptr), 2);
  EXPECT_EQ(menu.GetItem(0).label, "Save\tCtrl+S");
  EXPECT_EQ(menu.GetItem(2).label, "R&&D");
  CTestAction load("Load preset");
  EXPECT_EQ(menu.AddActionItem(&load, 0, "L"), 3);
  EXPECT_EQ(menu.GetItem(3).label, "Load preset");
  load.SetEnabled(false);
  EXPECT_FALSE(menu.GetItem(3).enabled);
  EXPECT_EQ(menu.Choose(3), -1);
  load.SetEnabled(true);
  EXPECT_EQ(menu.Choose(3), 3);
  EXPECT_EQ(load.runs, 1);
  menu.DisconnectItems(true);
  load.SetEnabled(false);
  EXPECT_TRUE(menu.GetItem(3).enabled);
  EXPECT_EQ(menu.Choose(1), -1);  // a separator has no data
  EXPECT_EQ(menu.GetItemCount(), 4);

  // Data the menu did not make (another component's item) is refused by its magic.
  struct {
    std::uint32_t magic = 0x466F7265;
    char rest[256] = {};
  } foreign;
  auto& item = const_cast<CMenuBase::Item&>(menu.GetItem(0));
  auto* own = item.data;
  item.data = reinterpret_cast<decltype(item.data)>(&foreign);
  EXPECT_EQ(menu.Choose(0), -1);
  item.data = own;
  EXPECT_EQ(menu.Choose(0), 0);

  // Clear goes down into sub-menus.
  auto* sub = new CMenu("More");
  sub->AddItem("a", nullptr);
  menu.AddSubMenu(sub, 1);
  menu.Clear(true);
  EXPECT_EQ(menu.GetItemCount(), 0);
}

class MenuX11 : public ControlsX11 {
 protected:
  // Pops the menu up at (100, 100) of the window; act runs once it is open.
  int PopUp(CPopupMenu& menu, std::function<void()> act) {
    bool done = false;
    CFunctionCommand driver([&] {
      if (done || GetOpenMenuWindows().empty() || !IsNativeWindowVisible(GetOpenMenuWindows()[0])) return;
      done = true;
      loop.RemoveTimer(&driver);
      act();
    });
    loop.AddTimer(&driver, 5);
    const Core::C2DPoint at = NativeClientToScreen(WindowHandle(), {100, 100});
    const int answer = menu.Popup(WindowHandle(), at);
    loop.RemoveTimer(&driver);
    EXPECT_TRUE(done);
    EXPECT_EQ(GetPopupGrabTop(), 0u);
    return answer;
  }
  // The middle of item i of an open menu window (items of the default height).
  Core::C2DPoint ItemPoint(NativeHandle menuWindow, int y) {
    const Core::C2DPoint origin = GetNativeClientOrigin(menuWindow);
    return {origin.x + 30, origin.y + y};
  }
  void Build() {
    menu.AddItem("Copy", "C");
    menu.AddSeparator();
    sub = new CMenu("More");
    sub->AddItem("First", nullptr);
    sub->AddActionItem(&action, 0, nullptr);
    menu.AddSubMenu(sub, 1);
    menu.CheckItem(0, true);
    menu.GetEvents().AddListener(&menuEvents);
    sub->GetEvents().AddListener(&subEvents);
  }
  void TearDown() override {
    menu.GetEvents().RemoveListener(&menuEvents);
    if (sub != nullptr) sub->GetEvents().RemoveListener(&subEvents);
    ControlsX11::TearDown();
  }

  CTestAction action{"Reset"};
  CPopupMenu menu;
  CMenu* sub = nullptr;
  int menuNotified = 0, subNotified = 0;
  CFunctionCommand menuEvents{[this] { ++menuNotified; }};
  CFunctionCommand subEvents{[this] { ++subNotified; }};
};

TEST_F(MenuX11, ASubMenuItemChosenByMouseGivesItsPositionThere) {
  Build();
  const int answer = PopUp(menu, [&] {
    const NativeHandle top = GetOpenMenuWindows()[0];
    XWindowAttributes a;
    ASSERT_NE(XGetWindowAttributes(user, top, &a), 0);
    EXPECT_TRUE(a.override_redirect);
    // Items: Copy (22 high from y 2), separator (7), More.
    const Core::C2DPoint more = ItemPoint(top, 2 + 22 + 7 + 11);
    XTestFakeMotionEvent(user, -1, more.x, more.y, CurrentTime);
    XSync(user, False);
    ASSERT_TRUE(Pump([&] { return GetOpenMenuWindows().size() == 2; }));
    const NativeHandle second = GetOpenMenuWindows()[1];
    ASSERT_TRUE(Pump([&] { return IsNativeWindowVisible(second); }));
    ScreenShot("menu-open");
    const Core::C2DPoint reset = ItemPoint(second, 2 + 22 + 11);
    ClickAt(reset.x, reset.y);
  });
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(action.runs, 1);
  EXPECT_EQ(subNotified, 1);
  EXPECT_EQ(menuNotified, 1);
}

TEST_F(MenuX11, EscapeAndAClickOutsideGiveMinusOneAndRunNothing) {
  Build();
  EXPECT_EQ(PopUp(menu, [&] { PressKey(XK_Escape); }), -1);
  EXPECT_EQ(PopUp(menu,
                  [&] {
                    const Core::C2DPoint far = NativeClientToScreen(WindowHandle(), {20, 280});
                    ClickAt(far.x, far.y);
                  }),
            -1);
  EXPECT_EQ(action.runs, 0);
  EXPECT_EQ(menuNotified, 0);
  EXPECT_TRUE(OtherClientCanGrabPointer());
}

TEST_F(MenuX11, TheKeyboardWalksTheItemsAndOpensTheSubMenu) {
  Build();
  // The pointer away from where the menu opens: it would highlight what it is over.
  MoveTo(380, 290);
  // Down twice skips the separator; Right opens the sub-menu on its first item.
  EXPECT_EQ(PopUp(menu,
                  [&] {
                    PressKey(XK_Down);
                    PressKey(XK_Down);
                    ASSERT_TRUE(Pump([&] { return GetMenuHighlight() == 2; }));
                    PressKey(XK_Right);
                    ASSERT_TRUE(Pump([&] { return GetOpenMenuWindows().size() == 2; }));
                    PressKey(XK_Down);
                    PressKey(XK_Return);
                  }),
            1);
  EXPECT_EQ(action.runs, 1);
  // Up wraps to the last item; Left closes the sub-menu only; Enter then chooses in
  // the first menu.
  EXPECT_EQ(PopUp(menu,
                  [&] {
                    PressKey(XK_Down);
                    PressKey(XK_Up);
                    ASSERT_TRUE(Pump([&] { return GetMenuHighlight() == 2; }));
                    PressKey(XK_Right);
                    ASSERT_TRUE(Pump([&] { return GetOpenMenuWindows().size() == 2; }));
                    PressKey(XK_Left);
                    ASSERT_TRUE(Pump([&] { return GetOpenMenuWindows().size() == 1; }));
                    PressKey(XK_Up);
                    ASSERT_TRUE(Pump([&] { return GetMenuHighlight() == 0; }));
                    PressKey(XK_Return);
                  }),
            0);
}

TEST_F(MenuX11, AnActionItemFollowsItsActionWhileTheMenuIsOpen) {
  CTestAction rename("Rename");
  menu.AddItem("Copy", nullptr);
  menu.AddActionItem(&rename, 0, nullptr);
  MoveTo(380, 290);
  // Items: Copy (22 high from y 2), the action item below it.
  const auto actionPoint = [&] { return ItemPoint(GetOpenMenuWindows()[0], 2 + 22 + 11); };
  EXPECT_EQ(PopUp(menu,
                  [&] {
                    const int narrow = GetNativeClientSize(GetOpenMenuWindows()[0]).width;
                    rename.Rename("Rename & Move");
                    rename.SetEnabled(false);
                    EXPECT_EQ(menu.GetItem(1).label, "Rename && Move");
                    EXPECT_FALSE(menu.GetItem(1).enabled);
                    Settle();
                    // The longer name widens the open menu.
                    EXPECT_GT(GetNativeClientSize(GetOpenMenuWindows()[0]).width, narrow);
                    ScreenShot("menu-action-greyed");
                    // A greyed item takes no click: the menu stays open until Escape.
                    const Core::C2DPoint at = actionPoint();
                    ClickAt(at.x, at.y);
                    Settle();
                    EXPECT_EQ(GetOpenMenuWindows().size(), 1u);
                    PressKey(XK_Escape);
                  }),
            -1);
  EXPECT_EQ(rename.runs, 0);
  EXPECT_EQ(PopUp(menu,
                  [&] {
                    rename.SetEnabled(true);
                    Settle();
                    const Core::C2DPoint at = actionPoint();
                    ClickAt(at.x, at.y);
                  }),
            1);
  EXPECT_EQ(rename.runs, 1);
  // The action goes before the fixture's menu: its item goes first.
  menu.Clear(false);
}

}  // namespace
}  // namespace Wexel::GUI::Testing

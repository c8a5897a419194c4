// The drop-down list: items, the open list in its pop-up window, choices confirmed
// and cancelled with their notifications in order, and the keys of the field.
#include "gui/controls/DropDownList.h"
#include "gui/graphics/surface/DisplayScale.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "gui/windowing/PopupGrab.h"
#include "tests/gui/controls/x11/ControlsFixture.h"

// After the test framework: X's macros clash with its names.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace Wexel::GUI::Testing {
namespace {

using Widgets::CDropDownList;
using Widgets::CDropDownListWidgetBase;

// Serves as its own events handler and puts all three notifications into one log, so a test can
// compare both what arrived and in which order.
class CLoggedList : public CDropDownListWidgetBase, public IDropDownListEventsHandler {
 public:
  IDropDownListEventsHandler* GetEventsHandler() override { return this; }
  void OnSelectionEndOk() override { log.push_back("ok"); }
  void OnSelectionChanged(int index) override { log.push_back("changed " + std::to_string(index)); }
  void OnSelectionEndCancel() override { log.push_back("cancel"); }
  // Destroy runs here, while the log and the overrides still exist; in the base destructor both
  // would already be gone.
  ~CLoggedList() override { Destroy(); }
  std::vector<std::string> log;
};

class DropDownX11 : public ControlsX11 {
 protected:
  // Puts the field at x 20 .. 139 and y 20 .. 42 with three items, the first one selected. An item
  // added before creation is refused with -1 and not kept, so the real items follow the creation.
  // The empty log at the end shows that SetSelection sends no notification.
  void Make() {
    list = std::make_unique<CLoggedList>();
    list->SetPosition({20, 20});
    list->SetSize({120, 23});
    EXPECT_EQ(list->AddItem("lost"), -1);
    ASSERT_TRUE(list->CreateOwnedByWidget(Host()));
    EXPECT_EQ(list->GetCount(), 0);
    for (const char* item : {"Low", "Mid", "High"}) list->AddItem(item);
    EXPECT_EQ(list->GetCount(), 3);
    list->SetSelection(0);
    EXPECT_TRUE(list->log.empty());
  }
  void TearDown() override {
    // The list goes while the widget it was created on still exists.
    list.reset();
    ControlsX11::TearDown();
  }
  // The open list's item i, in window coordinates.
  Core::C2DPoint ItemPoint(int i) {
    // The middle of row i, counted from the field's lower edge at y 43. With rows of 16 pixels,
    // item 2 gives 43 + 32 + 8 = 83.
    return {40, 20 + 23 + i * list->GetItemHeight() + list->GetItemHeight() / 2};
  }

  std::unique_ptr<CLoggedList> list;
};

TEST_F(DropDownX11, AClickOpensTheListAndAChoiceIsConfirmedThenChanged) {
  Make();
  Click(60, 30);
  ASSERT_TRUE(Pump([&] { return list->IsListOpen(); }));
  const NativeHandle popup = list->GetListWindow();
  EXPECT_EQ(GetPopupGrabTop(), popup);
  // An unmanaged window right below the field, as wide as it.
  XWindowAttributes a;
  // The x and y read here are relative to the parent window. A window manager does not reparent an
  // override-redirect window, so they can be compared with the field's corner in screen
  // coordinates.
  ASSERT_NE(XGetWindowAttributes(user, popup, &a), 0);
  EXPECT_TRUE(a.override_redirect);
  const Core::C2DPoint field = NativeClientToScreen(list->GetHandle(), {0, 23});
  EXPECT_EQ(Core::C2DPoint(a.x, a.y), field);
  EXPECT_EQ(a.width, 120);
  EXPECT_EQ(a.height, 3 * list->GetItemHeight() + 2);

  const Core::C2DPoint high = ItemPoint(2);
  MoveTo(high.x, high.y);
  ASSERT_TRUE(Pump([&] { return list->GetHighlight() == 2; }));
  ASSERT_TRUE(Pump([&] { return PixelAt(popup, 100, 2 * list->GetItemHeight() + 2) == 0x0078D7; }));
  ScreenShot("dropdown-open");
  Button(1, true);
  Button(1, false);
  ASSERT_TRUE(Pump([&] { return !list->IsListOpen(); }));
  EXPECT_EQ(list->log, (std::vector<std::string>{"ok", "changed 2"}));
  EXPECT_EQ(list->GetSelection(), 2);
  EXPECT_EQ(GetPopupGrabTop(), 0u);
  EXPECT_TRUE(OtherClientCanGrabPointer());
  Shot("dropdown-closed");
}

TEST_F(DropDownX11, TheKeyboardOpensMovesAndConfirmsAndEscapeOrAClickOutsideCancels) {
  Make();
  list->SetFocus(true);
  ASSERT_TRUE(Pump([&] { return list->HasFocus(); }));
  // Arrows on the closed field change the selection alone.
  Key(XK_Down);
  EXPECT_EQ(list->log, (std::vector<std::string>{"changed 1"}));
  list->log.clear();

  Key(XK_Down, XK_Alt_L);
  ASSERT_TRUE(Pump([&] { return list->IsListOpen(); }));
  // The focus stays with the field while the pop-up is open, so the keys below still go through
  // the field.
  EXPECT_TRUE(list->HasFocus());
  Key(XK_Down);
  // The highlight started at the selected item 1, so one step down reaches 2; the selection itself
  // waits for Enter.
  EXPECT_EQ(list->GetHighlight(), 2);
  Key(XK_Return);
  ASSERT_TRUE(Pump([&] { return !list->IsListOpen(); }));
  EXPECT_EQ(list->log, (std::vector<std::string>{"ok", "changed 2"}));
  list->log.clear();

  Key(XK_F4);
  ASSERT_TRUE(Pump([&] { return list->IsListOpen(); }));
  Key(XK_Up);
  Key(XK_Escape);
  ASSERT_TRUE(Pump([&] { return !list->IsListOpen(); }));
  EXPECT_EQ(list->log, (std::vector<std::string>{"cancel"}));
  // Up had moved the highlight away from item 2, and Escape drops that move.
  EXPECT_EQ(list->GetSelection(), 2);
  list->log.clear();

  Click(60, 30);
  ASSERT_TRUE(Pump([&] { return list->IsListOpen(); }));
  // Still inside the 400 x 300 window, but away from both the field and the list below it.
  Click(300, 250);
  ASSERT_TRUE(Pump([&] { return !list->IsListOpen(); }));
  EXPECT_EQ(list->log, (std::vector<std::string>{"cancel"}));
  EXPECT_TRUE(OtherClientCanGrabPointer());
  EXPECT_EQ(list->GetSelection(), 2);
}

TEST_F(DropDownX11, ThePlainListNotifiesOncePerChangeAndNeverForSetSelection) {
  CDropDownList plain;
  int changes = 0;
  CLambdaCommand counter{[&] { ++changes; }};
  plain.GetSelectionChangedEvents().AddListener(&counter);
  plain.Show(false);
  plain.SetPosition({20, 20});
  ASSERT_TRUE(plain.CreateOwnedByWidget(Host()));
  // Hidden: redraw is off until it is shown.
  EXPECT_FALSE(plain.IsRedrawEnabled());
  plain.Show(true);
  EXPECT_TRUE(plain.IsRedrawEnabled());
  for (const char* item : {"a", "b", "c"}) plain.AddItem(item);
  plain.SetSelection(1);
  EXPECT_EQ(changes, 0);
  plain.SetFocus(true);
  ASSERT_TRUE(Pump([&] { return plain.HasFocus(); }));
  Key(XK_Down);
  EXPECT_EQ(changes, 1);
  Key(XK_Down);  // already the last
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(plain.GetSelection(), 2);
  // The counter is declared after the list and so is destroyed before it; without this the list
  // would be left with a pointer to a dead listener.
  plain.GetSelectionChangedEvents().RemoveListener(&counter);
}

TEST_F(DropDownX11, DestroyedWithItsListOpenItLeavesNoGrab) {
  Make();
  Click(60, 30);
  ASSERT_TRUE(Pump([&] { return list->IsListOpen(); }));
  // No choice and no cancel comes first: the destruction alone has to close the pop-up and give up
  // the grab.
  list.reset();
  Settle();
  EXPECT_EQ(GetPopupGrabTop(), 0u);
  EXPECT_TRUE(OtherClientCanGrabPointer());
  // Clicks where the field was, which must reach nothing of the destroyed list.
  Click(60, 30);
}

TEST_F(DropDownX11, AtScaleTwoTheRowsAndTheFocusDotsDoubleAndTheRowUnderThePointerIsHit) {
  // Runs the whole check at one scale and returns the row height in pixels. It uses EXPECT
  // throughout, since a failing ASSERT returns without a value and does not compile in a function
  // that returns one.
  const auto rowHeight = [&](double scale, const char* shot) {
    Graphics::SetHostContentScale(scale);
    Make();
    // Make uses unscaled sizes, so the field is enlarged here, to 240 x 46 at scale two; its
    // position stays at 20, 20.
    list->SetSize({static_cast<int>(120 * scale), static_cast<int>(23 * scale)});
    Click(60, 30);
    EXPECT_TRUE(Pump([&] { return list->IsListOpen(); }));
    const int row = list->GetItemHeight();
    // The third row under the pointer: highlighted where the scale puts it.
    MoveTo(40, 20 + static_cast<int>(23 * scale) + 2 * row + row / 2);
    EXPECT_TRUE(Pump([&] { return list->GetHighlight() == 2; }));
    EXPECT_TRUE(Pump([&] { return PixelAt(list->GetListWindow(), 60, 2 * row + 2) == 0x0078D7; }));
    ScreenShot(shot);
    // The field's focus mark: dots of one pixel per unit of the scale, as far apart.
    const int dot = static_cast<int>(scale), corner = 20 + 2;
    // At scale one this reads black at x 22, not black at 23 and black at 24. At scale two the
    // first dot covers 22 and 23, the gap starts at 24 and the next dot at 26.
    EXPECT_EQ(Pixel(corner + dot - 1, corner + dot - 1), 0x000000u) << scale;
    EXPECT_NE(Pixel(corner + dot, corner), 0x000000u) << scale;
    EXPECT_EQ(Pixel(corner + 2 * dot, corner), 0x000000u) << scale;
    Key(XK_Escape);
    // The list is destroyed under the scale it was built with, and only then is the scale set
    // back, as it would outlast this call.
    list.reset();
    Graphics::SetHostContentScale(0);
    return row;
  };
  const int one = rowHeight(1, "dropdown-open-1x"), two = rowHeight(2, "dropdown-open-2x");
  // Leaves room for rounding: a row of 17 pixels may become 32 to 36.
  EXPECT_NEAR(two, 2 * one, 2);
}

}  // namespace
}  // namespace Wexel::GUI::Testing

// Input routing through a host without a window: the host's targets are called as
// the native widget calls them, and each light widget's handler logs what it gets.
#include <gtest/gtest.h>

#include <memory>

#include "gui/windowing/GuiLoop.h"
#include "gui/windowing/VirtualChildren.h"
#include "gui/windowing/WidgetAdapter.h"
#include "tests/gui/lightwidgets/LightTestSupport.h"

namespace Wexel::GUI::Testing {
namespace {

using Strings = std::vector<std::string>;
// Masks for the buttons held once an event has happened: a press includes its own button, a
// release no longer does.
constexpr std::uintptr_t kLeft = MouseKey::Left, kRight = MouseKey::Right;

// A root that takes no mouse itself, with A at (10, 10) and B at (50, 10), both 30 x 30.
class LightInput : public ::testing::Test {
 protected:
  // The host is a member, so the root is already attached when this body runs and the children
  // join a live tree.
  LightInput() {
    root.content.opaque = false;
    root.AddChild(&a, 0, nullptr);
    root.AddChild(&b, 0, nullptr);
    a.SetPosition({10, 10});
    b.SetPosition({50, 10});
    logA.Attach(a);
    logB.Attach(b);
  }
  IMouseTarget& Host() { return *host.GetMouseTarget(); }
  // Takes the target's method as a member pointer and passes host coordinates. The message and the
  // method must agree, since nothing here derives one from the other.
  void Send(void (IMouseTarget::*call)(const IMouseEvent&), std::uint32_t message, int x, int y,
            std::uintptr_t buttons = 0) {
    CMouse m(message, x, y, buttons);
    (Host().*call)(m.event);
  }

  // The order of members matters: they are destroyed from the last to the first. The host goes
  // while the widgets it borrows still exist, and the log outlives the handlers that write to it.
  std::vector<std::string> log;
  CTestWidget root{{100, 100}}, a{{30, 30}}, b{{30, 30}};
  CLogHandler logA{"A", log}, logB{"B", log};
  CTestHost host{&root, 0};
};

// The capture taken by the press sends the release to A although the pointer is over B. Positions
// are local to A even outside it: (60, 20) less A's origin (10, 10) gives 50,10. The click follows
// the release without a check that the pointer is still inside.
TEST_F(LightInput, PressOnOneWidgetAndReleaseOnAnotherClicksTheFirstOnly) {
  Send(&IMouseTarget::OnLeftButtonDown, Message::LButtonDown, 20, 20, kLeft);
  EXPECT_TRUE(a.HasMouseCapture());
  Send(&IMouseTarget::OnLeftButtonUp, Message::LButtonUp, 60, 20);
  EXPECT_EQ(log, (Strings{"A ldown 10,10", "A lup 50,10", "A lclick 50,10"}));
  EXPECT_EQ(host.GetInputManager().GetCapturedWidget(), nullptr);
}

TEST_F(LightInput, TheCaptureLastsUntilTheLastButtonIsReleased) {
  Send(&IMouseTarget::OnLeftButtonDown, Message::LButtonDown, 20, 20, kLeft);
  Send(&IMouseTarget::OnRightButtonDown, Message::RButtonDown, 20, 20, kLeft | kRight);
  // The left button is up, but the mask still holds the right one, and this is what keeps the
  // capture alive.
  Send(&IMouseTarget::OnLeftButtonUp, Message::LButtonUp, 20, 20, kRight);
  EXPECT_TRUE(a.HasMouseCapture()) << "the right button is still down";
  Send(&IMouseTarget::OnRightButtonUp, Message::RButtonUp, 60, 20);
  EXPECT_EQ(log, (Strings{"A ldown 10,10", "A rdown 10,10", "A lup 10,10", "A lclick 10,10", "A rup 50,10",
                          "A rclick 50,10"}));
  EXPECT_FALSE(a.HasMouseCapture());
}

// Kept as intended: a child contains a point only strictly inside, so its left
// column and top row belong to its parent.
TEST_F(LightInput, TheLeftAndTopEdgesOfAChildGoToItsParent) {
  // The root now takes the mouse itself, so a point that misses A has somewhere to go.
  root.content.opaque = true;
  struct Case {
    Core::C2DPoint at;
    ILightWidget* expected;
  };
  // A starts at 10 and is 30 wide, so its last column and row are 39. Points at 10 miss it, 11 and
  // 39 hit it, and 40 is past its end.
  const Case cases[] = {
      {{10, 20}, &root}, {{20, 10}, &root}, {{11, 20}, &a}, {{20, 11}, &a}, {{39, 39}, &a}, {{40, 20}, &root},
  };
  for (const Case& c : cases) EXPECT_EQ(FindMouseWidget(&root, c.at), c.expected) << c.at.x << "," << c.at.y;
  Send(&IMouseTarget::OnLeftButtonDown, Message::LButtonDown, 10, 20, kLeft);
  // The root has no log handler. An empty log therefore means A did not get the press, and the
  // capture shows that the root did.
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(root.HasMouseCapture());
}

// A window in a host's window answers whether it is visible through a round trip to the X
// server: a move over the editor asks it once, not once for each widget it passes.
TEST_F(LightInput, AMoveAsksTheWindowsVisibilityOnceWhateverTheWidgetsItPasses) {
  CTestWidget inner{{10, 10}}, hidden{{30, 30}};
  a.AddChild(&inner, 0, nullptr);
  inner.SetPosition({5, 5});
  root.AddChild(&hidden, 0, nullptr);
  // This widget lies exactly over A and was added after it. Being hidden, it must be passed over,
  // so the search still reaches the inner widget.
  hidden.SetPosition({10, 10});
  hidden.Show(false);
  // Building the tree may have asked already, so counting starts again just before the search.
  host.visibilityAsked = 0;
  EXPECT_EQ(FindMouseWidget(&root, {20, 20}), &inner);
  EXPECT_EQ(host.visibilityAsked, 1);
  host.visibilityAsked = 0;
  Send(&IMouseTarget::OnMouseEnter, Message::MouseMove, 20, 20);
  Send(&IMouseTarget::OnMouseMove, Message::MouseMove, 60, 20);
  EXPECT_EQ(host.GetHoveredWidget(), &b);
  EXPECT_LE(host.visibilityAsked, 3) << "once for each search of the tree, not once for each widget";
  root.Show(false);
  EXPECT_EQ(FindMouseWidget(&root, {20, 20}), nullptr);
  // Both widgets are locals of this test and die before the fixture's tree, so they are taken out
  // of it first.
  a.RemoveChild(&inner);
  root.RemoveChild(&hidden);
}

// Crossing into another widget gives a leave and an enter but no move; a move is reported once the
// pointer moves on within the same widget. The pointer coming to (60, 20) is thus "B enter 10,10",
// and 61 is the first "B move".
TEST_F(LightInput, MovingBetweenSiblingsLeavesTheFirstBeforeEnteringTheSecond) {
  Send(&IMouseTarget::OnMouseEnter, Message::MouseMove, 20, 20);
  Send(&IMouseTarget::OnMouseMove, Message::MouseMove, 21, 20);
  Send(&IMouseTarget::OnMouseMove, Message::MouseMove, 60, 20);
  Send(&IMouseTarget::OnMouseMove, Message::MouseMove, 61, 20);
  EXPECT_EQ(log, (Strings{"A enter 10,10", "A move 11,10", "A leave", "B enter 10,10", "B move 11,10"}));
  EXPECT_EQ(host.GetHoveredWidget(), &b);
  EXPECT_TRUE(b.IsMouseOver());
  // The whole state value is compared, so no other state bit may be set along with the hover.
  EXPECT_EQ(b.GetStateValue().GetValue(), IWidgetBase::kMouseOver);
  Send(&IMouseTarget::OnMouseLeave, Message::MouseLeave, 61, 20);
  EXPECT_EQ(log.back(), "B leave");
  EXPECT_EQ(host.GetHoveredWidget(), nullptr);
}

// A spans 10 to 39. At 45 the pointer is outside, so A gets one leave and then the move, as 35,10.
// At 60 there is just the move. At 30 it is back inside and gets an enter in place of a move; 31
// is a plain move again.
TEST_F(LightInput, TheCapturedWidgetIsLeftOnceThenKeepsItsMovesAndIsEnteredAgain) {
  Send(&IMouseTarget::OnMouseEnter, Message::MouseMove, 20, 20);
  Send(&IMouseTarget::OnLeftButtonDown, Message::LButtonDown, 20, 20, kLeft);
  log.clear();
  Send(&IMouseTarget::OnMouseMove, Message::MouseMove, 45, 20, kLeft);
  Send(&IMouseTarget::OnMouseMove, Message::MouseMove, 60, 20, kLeft);
  Send(&IMouseTarget::OnMouseMove, Message::MouseMove, 30, 20, kLeft);
  Send(&IMouseTarget::OnMouseMove, Message::MouseMove, 31, 20, kLeft);
  EXPECT_EQ(log, (Strings{"A leave", "A move 35,10", "A move 50,10", "A enter 20,10", "A move 21,10"}))
      << "B hears nothing while A holds the capture";
}

// The pointer is already over B when the flag is set, so no further enter will come. The setter
// itself has to take the focus.
TEST_F(LightInput, SwitchingAutoFocusOnUnderThePointerTakesTheFocusAtOnce) {
  Send(&IMouseTarget::OnMouseEnter, Message::MouseMove, 60, 20);
  a.SetAutoFocus(true);
  EXPECT_FALSE(a.HasFocus()) << "the pointer is not over it";
  b.SetAutoFocus(true);
  EXPECT_TRUE(b.HasFocus());
}

// This host has no window that could hold a native capture, so after the leave no release may
// arrive. Keeping the light capture would leave A captured for good, hence it goes even though the
// left button is still reported down.
TEST_F(LightInput, LeavingTheHostDropsHoverAndCaptureWithoutANativeCapture) {
  Send(&IMouseTarget::OnMouseEnter, Message::MouseMove, 20, 20);
  Send(&IMouseTarget::OnLeftButtonDown, Message::LButtonDown, 20, 20, kLeft);
  ASSERT_TRUE(a.HasMouseCapture());
  Send(&IMouseTarget::OnMouseLeave, Message::MouseLeave, 20, 20, kLeft);
  EXPECT_FALSE(a.HasMouseCapture());
  EXPECT_FALSE(a.IsMouseOver());
  EXPECT_EQ(log.back(), "A leave");
}

// The position is shifted by the offset, (15, 25) to (5, 5), while buttons, modifiers and the
// native event come from the wrapped event. Checking a copy shows that copying keeps both the
// offset and the link to the same native event.
TEST(TranslatedMouseEvent, MovesOnlyThePosition) {
  CMouse m(Message::MouseMove, 15, 25, MouseKey::Left | MouseKey::Shift);
  const Private::CTranslatedMouseEvent moved(m.event, {-10, -20});
  const Private::CTranslatedMouseEvent copy(moved);
  EXPECT_EQ(copy.GetPosition(), (Core::C2DPoint{5, 5}));
  EXPECT_TRUE(copy.IsButtonDown(0));
  EXPECT_TRUE(copy.IsAnyButtonDown());
  EXPECT_EQ(copy.IsModifierDown(Modifier::Shift), m.event.IsModifierDown(Modifier::Shift));
  EXPECT_EQ(&copy.GetNativeEvent(), &m.native);
}

TEST_F(LightInput, TheWheelGoesToTheFocusedWidgetNotTheOneUnderThePointer) {
  a.SetFocus(true);
  EXPECT_TRUE(a.HasFocus());
  Send(&IMouseTarget::OnMouseEnter, Message::MouseMove, 60, 20);
  log.clear();
  // The wheel message carries its delta in the high word of the first parameter, hence the shift
  // by 16. The position is over B, yet A has the focus and gets the wheel.
  CNativeEvent native(0, Message::MouseWheel, std::uintptr_t(kWheelDelta) << 16, PackPoint(60, 20));
  CMouseWheelEvent wheel(native);
  Host().OnMouseWheel(wheel);
  EXPECT_EQ(log, (Strings{"A wheel"}));
}

TEST_F(LightInput, KeysGoToTheFocusedWidgetOnlyWhenSomethingThereTakesThem) {
  CNativeEvent native(0, Message::KeyDown, 0xFF0D, 0);
  CKeyEvent key(native);
  IKeyboardTarget& keys = *host.GetKeyboardTarget();
  EXPECT_FALSE(keys.HandlesKey(key)) << "nobody has the focus";
  a.SetFocus(true);
  EXPECT_FALSE(keys.HandlesKey(key)) << "no handler and no key listener";
  // A listener alone is enough to make the host claim the key. The log then shows the order on
  // delivery: the widget's handler first, the listener after it.
  CLambdaArgCommand<const IKeyEvent&> onKey([&](const IKeyEvent&) { log.push_back("listener"); });
  a.GetKeyPressedEvents(nullptr).AddListener(&onKey);
  EXPECT_TRUE(keys.HandlesKey(key));
  keys.OnKeyDown(key);
  EXPECT_EQ(log, (Strings{"A keydown", "listener"}));
  // The command is a local while A belongs to the fixture, so it must be unregistered before it
  // goes out of scope.
  a.GetKeyPressedEvents(nullptr).RemoveListener(&onKey);
  b.SetAcceptFocus(false);
  b.SetFocus(true);
  EXPECT_TRUE(a.HasFocus()) << "a widget that does not take the focus leaves it where it is";
}

// No pointer to a destroyed widget survives in focus, capture or hover, whichever
// widget of the subtree held them.
TEST_F(LightInput, DestroyingASubtreeMakesTheHostForgetEveryWidgetInIt) {
  auto* branch = new CTestWidget({40, 40});
  auto* leaf = new CTestWidget({20, 20});
  root.AddChild(branch, 1, nullptr);
  branch->SetPosition({0, 50});
  branch->AddChild(leaf, 1, nullptr);
  leaf->SetPosition({5, 5});
  CLogHandler logLeaf("L", log);
  logLeaf.Attach(*leaf);
  // The leaf starts at (0, 50) + (5, 5) = (5, 55), so (10, 60) falls inside it. Hover, capture and
  // focus all land on the leaf, not on the branch that is deleted next.
  Send(&IMouseTarget::OnMouseEnter, Message::MouseMove, 10, 60);
  Send(&IMouseTarget::OnLeftButtonDown, Message::LButtonDown, 10, 60, kLeft);
  ASSERT_EQ(host.GetHoveredWidget(), leaf);
  ASSERT_TRUE(leaf->HasMouseCapture());
  ASSERT_TRUE(leaf->HasFocus());
  delete branch;
  IInputManager& manager = host.GetInputManager();
  EXPECT_EQ(manager.GetFocusedWidget(), nullptr);
  EXPECT_EQ(manager.GetCapturedWidget(), nullptr);
  EXPECT_EQ(host.GetHoveredWidget(), nullptr);
  // A and B remain; the branch has removed itself from the root's children.
  EXPECT_EQ(root.GetChildCount(), 2u);
  // No result is checked for these two events. They would reach the destroyed leaf if the host had
  // kept a pointer to it.
  Send(&IMouseTarget::OnMouseMove, Message::MouseMove, 10, 60, kLeft);
  Send(&IMouseTarget::OnLeftButtonUp, Message::LButtonUp, 10, 60);
}

// Its own keyboard handler, as concrete widgets often are: gone before the base's
// destructor runs.
class CSelfHandlingWidget : public CTestWidget, public CKeyboardTarget {
 public:
  explicit CSelfHandlingWidget(std::vector<std::string>& log) : m_log(log) {
    m_keyboardHandler.SetInner(this);
  }
  void OnFocusLost(const IEvent&) override { m_log.push_back("lost"); }

 private:
  std::vector<std::string>& m_log;
};

TEST_F(LightInput, AFocusedWidgetThatIsItsOwnHandlerIsNotCalledWhileDestroyed) {
  auto* w = new CSelfHandlingWidget(log);
  root.AddChild(w, 1, nullptr);
  w->SetFocus(true);
  delete w;
  // Losing the focus through destruction must not be reported: by then the call would go to the
  // keyboard target already gone.
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(host.GetInputManager().GetFocusedWidget(), nullptr);
}

class CSelfDeletingHandler : public CMouseTarget {
 public:
  // Holds a reference to the caller's pointer, so the handler can both delete the widget and let
  // the test see that it did.
  explicit CSelfDeletingHandler(CLightWidget*& widget) : m_widget(widget) {}
  void OnLeftButtonDown(const IMouseEvent&) override {
    delete m_widget;
    m_widget = nullptr;
  }

 private:
  CLightWidget*& m_widget;
};

TEST_F(LightInput, AWidgetMayDeleteItselfFromItsOwnHandler) {
  // Declared as the base type because the handler's reference has to bind to a pointer of exactly
  // that type.
  CLightWidget* doomed = new CTestWidget({20, 20});
  root.AddChild(doomed, 1, nullptr);
  doomed->SetPosition({0, 60});
  // The handler lives on the test's stack, apart from the widget, so it can still clear the
  // pointer after the delete. The host, on returning from the call, must not touch the widget
  // again.
  CSelfDeletingHandler handler(doomed);
  static_cast<CMouseTarget*>(doomed->GetMouseHandler())->SetDelegate(&handler);
  Send(&IMouseTarget::OnMouseEnter, Message::MouseMove, 5, 65);
  Send(&IMouseTarget::OnLeftButtonDown, Message::LButtonDown, 5, 65, kLeft);
  EXPECT_EQ(doomed, nullptr);
  // The press was in progress when the widget vanished. A capture left behind would send the
  // release below to freed memory.
  EXPECT_EQ(host.GetInputManager().GetCapturedWidget(), nullptr);
  Send(&IMouseTarget::OnLeftButtonUp, Message::LButtonUp, 5, 65);
}

TEST(LightWidgetAdapter, AnOwnedRootDiesWithTheHostAndABorrowedOneIsLeftDetached) {
  bool deleted = false;
  {
    // With 1 the host owns the root and deletes it, which runs the callback. With 0, as below, the
    // root outlives the host and must lose its links to the host and its input manager.
    CLightWidgetAdapter owner(new CTestWidget({10, 10}, [&] { deleted = true; }), 1);
  }
  EXPECT_TRUE(deleted);
  CTestWidget borrowed({10, 10});
  {
    CLightWidgetAdapter host(&borrowed, 0);
    EXPECT_EQ(borrowed.GetInputManager(), &host.GetInputManager());
    EXPECT_EQ(borrowed.GetParentWidget(), &host);
  }
  EXPECT_EQ(borrowed.GetInputManager(), nullptr);
  EXPECT_EQ(borrowed.GetParentWidget(), nullptr);
}

TEST(LightWidgetAdapter, SizeEnableCursorAndSensitivityFollowTheTree) {
  CTestWidget root({40, 30});
  CTestWidget child({10, 10});
  root.AddChild(&child, 0, nullptr);
  CTestHost host(&root, 0);
  EXPECT_EQ(host.GetSize(), (Core::C2DSize{40, 30}));
  // The size travels from the root up to the host, and so does the enabled state below.
  root.SetSize({50, 20});
  EXPECT_EQ(host.GetSize(), (Core::C2DSize{50, 20}));
  root.Enable(false);
  EXPECT_FALSE(host.IsEnabled());
  root.Enable(true);

  // The cursor shown is the hovered widget's; none when nothing is hovered.
  EXPECT_EQ(host.GetCursor(), nullptr);
  CMouse enter(Message::MouseMove, 5, 5);
  host.GetMouseTarget()->OnMouseEnter(enter.event);
  ASSERT_EQ(host.GetHoveredWidget(), &child);
  EXPECT_EQ(host.GetCursor(), child.GetCursor());
  CSystemCursor beam(12);
  // Setting goes to the root, while asking returns the cursor of the hovered widget, here the
  // child. The value set is therefore looked up on the root.
  host.SetCursor(&beam);
  ASSERT_NE(root.GetCursor(), nullptr);
  // The root's cursor is read only after the null check above. The clone means the root does not
  // depend on the local cursor staying alive.
  EXPECT_EQ(static_cast<CSystemCursor*>(root.GetCursor())->GetIndex(), 12) << "the root keeps a clone";

  // This switches off the root alone. The host's answer covers the whole tree, so it stays
  // sensitive until the child is hidden too.
  host.SetMouseSensitive(false);
  EXPECT_FALSE(root.IsMouseSensitive());
  EXPECT_TRUE(host.IsMouseSensitive()) << "the child still takes the mouse";
  child.Show(false);
  EXPECT_FALSE(host.IsMouseSensitive());
  EXPECT_FALSE(host.HitTestPoint({5, 5})) << "the mouse falls through";
}

// The host in a window tree without an X server (a free-standing virtual root).
TEST(LightCapture, TheLightCaptureGoesWhenTheHostsWindowLosesTheCapture) {
  CGuiLoop loop;
  NativeWindowParams params;
  params.virtualChild = true;
  params.style = Style::Visible;
  params.rect = {0, 0, 200, 100};
  const NativeHandle window = CreateNativeWindow(params, nullptr);
  ASSERT_NE(window, 0u);
  // The widgets are declared outside the inner block and so outlive the host that borrows the
  // root.
  CTestWidget root({100, 100}), a({30, 30});
  root.content.opaque = false;
  root.AddChild(&a, 0, nullptr);
  a.SetPosition({10, 10});
  {
    CLightWidgetAdapter host(&root, 0);
    ASSERT_TRUE(host.CreateOwnedByWidget(GetWidgetForWindow(window)));
    // Presses far apart, so that none makes a double click.
    auto press = [&](int x) {
      RouteInputToVirtualChild(window, Message::MouseMove, 0, PackPoint(x, 20));
      RouteInputToVirtualChild(window, Message::LButtonDown, MouseKey::Left, PackPoint(x, 20));
      return a.HasMouseCapture() && host.HasMouseCapture();
    };
    ASSERT_TRUE(press(15));
    // Hiding makes the window give up its capture, with no release event. The light capture has to
    // follow, or the widget would still count as pressed when shown again.
    host.Show(false);
    EXPECT_FALSE(a.HasMouseCapture()) << "hidden while pressed";

    host.Show(true);
    // The release ends the first press before another begins. The second is at x = 30, 15 pixels
    // from the first and still inside the widget, which spans 10 to 39.
    RouteInputToVirtualChild(window, Message::LButtonUp, 0, PackPoint(20, 20));
    ASSERT_TRUE(press(30));
    // Destroying the window is the second way to lose the capture. The host object lives on until
    // the end of the block, so the check still runs against a live tree.
    host.Destroy();
    EXPECT_FALSE(a.HasMouseCapture()) << "its window destroyed while pressed";
  }
  DestroyNativeWindow(window);
}

}  // namespace
}  // namespace Wexel::GUI::Testing

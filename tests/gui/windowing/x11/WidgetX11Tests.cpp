// Widgets in real windows: pixels read back from the server, input from the test
// extension, foreign windows made by a second client.
#include <cstdlib>

#include "core/PreciseCPUWatch.h"
#include "gui/windowing/FrameWindow.h"
#include "gui/windowing/GuiLoop.h"
#include "gui/windowing/GuiSystemFunctions.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "gui/windowing/VirtualChildren.h"
#include "gui/windowing/WidgetAdapter.h"
#include "gui/windowing/x11/X11Display.h"
#include "tests/gui/windowing/WidgetTestSupport.h"
#include "tests/gui/windowing/x11/X11Fixture.h"

// After the test framework: X's macros clash with its names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace Wexel::GUI::Testing {
namespace {

class WidgetX11 : public X11Test {
 protected:
  void MoveTo(int x, int y) {
    XTestFakeMotionEvent(user, -1, x, y, CurrentTime);
    XSync(user, False);
  }
  void Button(unsigned button, bool press) {
    XTestFakeButtonEvent(user, button, press ? True : False, CurrentTime);
    XSync(user, False);
  }
  static int Channel(unsigned long pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }
};

TEST_F(WidgetX11, OnlyTheDamagedAreaIsRenderedAgain) {
  std::unique_ptr<CTestWidget> w;
  CFrameWindow window;
  ASSERT_TRUE(Open(window, {300, 200}));
  w = std::make_unique<CTestWidget>();
  w->SetSize({300, 200});
  w->SetColour(1, 0, 0);
  ASSERT_TRUE(w->CreateInWindow(&window));
  const NativeHandle h = window.GetHandle();
  ASSERT_TRUE(Pump([&] { return PixelAt(h, 150, 100) == 0xFF0000; }));
  const int paints = w->graphics.paints;

  // The content changes, but only a small area is declared damaged.
  w->SetColour(0, 0, 1);
  w->Invalidate({10, 10, 20, 20});
  ASSERT_TRUE(Pump([&] { return PixelAt(h, 15, 15) == 0x0000FF; }));
  EXPECT_EQ(PixelAt(h, 29, 29), 0x0000FFu);
  EXPECT_EQ(PixelAt(h, 31, 31), 0xFF0000u);
  EXPECT_EQ(PixelAt(h, 150, 100), 0xFF0000u);
  EXPECT_EQ(GetLastRenderedArea(h), Core::C2DRectangle(10, 10, 20, 20));
  EXPECT_EQ(w->graphics.paints, paints + 1);

  // Uncovering the window is served from the back buffer without rendering.
  XClearArea(user, h, 0, 0, 300, 200, True);
  XSync(user, False);
  EXPECT_TRUE(Pump([&] { return PixelAt(h, 15, 15) == 0x0000FF; }));
  EXPECT_EQ(PixelAt(h, 150, 100), 0xFF0000u);
  EXPECT_EQ(w->graphics.paints, paints + 1);

  // Damage inside what already waits changes nothing of it: the whole area is painted once.
  w->SetColour(0, 1, 0);
  w->Invalidate({10, 10, 20, 20});
  w->Invalidate({12, 12, 5, 5});
  ASSERT_TRUE(Pump([&] { return PixelAt(h, 29, 29) == 0x00FF00; }));
  EXPECT_EQ(PixelAt(h, 10, 10), 0x00FF00u);
  EXPECT_EQ(PixelAt(h, 31, 31), 0xFF0000u);
  EXPECT_EQ(GetLastRenderedArea(h), Core::C2DRectangle(10, 10, 20, 20));
  EXPECT_EQ(w->graphics.paints, paints + 2);
}

// The window's colour goes under a damaged area only where no opaque painting covers all of
// it: panels that say they are opaque but paint nothing show whether it went there.
TEST_F(WidgetX11, TheDamageIsClearedFirstOnlyWhereNoOpaquePaintingCoversItAll) {
  CFrameWindow window;
  ASSERT_TRUE(Open(window, {300, 200}));
  IWidget* host = GetWidgetForWindow(window.GetHandle());
  auto panel = MakeColouredChild({0, 0, 200, 200}, host, 1, 0, 0);
  auto inner = MakeColouredChild({20, 20, 60, 60}, panel.get(), 0, 1, 0);
  auto glass = MakeColouredChild({180, 20, 60, 60}, host, 0, 0, 1);
  glass->SetOpacity(0.5f);
  const NativeHandle h = window.GetHandle();
  ASSERT_TRUE(Pump([&] { return PixelAt(h, 50, 50) == 0x00FF00 && PixelAt(h, 230, 50) != 0xFFFFFF; }));
  const unsigned long glassOverWhite = PixelAt(h, 230, 50), glassOverPanel = PixelAt(h, 190, 50);
  EXPECT_NEAR(Channel(glassOverWhite, 16), 128, 2);
  EXPECT_NEAR(Channel(glassOverWhite, 0), 255, 2);
  EXPECT_NEAR(Channel(glassOverPanel, 16), 128, 2);
  EXPECT_NEAR(Channel(glassOverPanel, 8), 0, 2);

  panel->graphics.blank = inner->graphics.blank = true;
  const auto paintOf = [&](IWidget& widget, const Core::C2DRectangle& area) {
    const int paints = panel->graphics.paints;
    widget.Invalidate(area);
    return Pump([&] { return panel->graphics.paints > paints; });
  };
  // Wholly covered, by the panel, by the nested panel over it: the old pixels stay.
  ASSERT_TRUE(paintOf(*panel, {100, 100, 50, 50}));
  EXPECT_EQ(PixelAt(h, 120, 120), 0xFF0000u);
  ASSERT_TRUE(paintOf(*inner, {10, 10, 20, 20}));
  EXPECT_EQ(PixelAt(h, 35, 35), 0x00FF00u);
  // Reaching past the panel: the whole area is cleared.
  ASSERT_TRUE(paintOf(*host, {150, 150, 100, 20}));
  EXPECT_EQ(PixelAt(h, 160, 160), 0xFFFFFFu);
  EXPECT_EQ(PixelAt(h, 240, 160), 0xFFFFFFu);
  // The translucent glass over nothing still shows the window's colour through it.
  panel->graphics.blank = false;
  ASSERT_TRUE(paintOf(*glass, {0, 0, 60, 60}));
  EXPECT_EQ(PixelAt(h, 230, 50), glassOverWhite);
  EXPECT_EQ(PixelAt(h, 190, 50), glassOverPanel);
}

TEST_F(WidgetX11, ATranslucentChildShowsItsParentAndTheSiblingBelow) {
  std::unique_ptr<CTestWidget> parent, sibling, glass;
  CFrameWindow window;
  ASSERT_TRUE(Open(window, {300, 200}));
  parent = std::make_unique<CTestWidget>();
  parent->SetSize({300, 200});
  parent->SetColour(0, 0, 1);
  ASSERT_TRUE(parent->CreateInWindow(&window));
  sibling = MakeColouredChild({0, 0, 100, 100}, parent.get(), 0, 1, 0);
  glass = MakeColouredChild({50, 50, 100, 100}, parent.get(), 1, 0, 0);
  glass->SetOpacity(0.5f);
  const NativeHandle h = window.GetHandle();
  ASSERT_TRUE(Pump([&] { return PixelAt(h, 25, 25) == 0x00FF00 && PixelAt(h, 140, 140) != 0x0000FF; }));
  const unsigned long overSibling = PixelAt(h, 75, 75), overParent = PixelAt(h, 125, 125);
  EXPECT_NEAR(Channel(overSibling, 16), 128, 2);
  EXPECT_NEAR(Channel(overSibling, 8), 128, 2);
  EXPECT_EQ(Channel(overSibling, 0), 0);
  EXPECT_NEAR(Channel(overParent, 16), 128, 2);
  EXPECT_EQ(Channel(overParent, 8), 0);
  EXPECT_NEAR(Channel(overParent, 0), 128, 2);
  EXPECT_EQ(PixelAt(h, 200, 180), 0x0000FFu);
  EXPECT_TRUE(IsOpaqueWindow(parent->GetHandle()));
  EXPECT_FALSE(IsOpaqueWindow(glass->GetHandle()));
  if (const char* shot = std::getenv("WEXEL_SCREENSHOT"))
    cairo_surface_write_to_png(GetVirtualBackBuffer(h), shot);
}

TEST_F(WidgetX11, ClicksDoubleClicksAndDragsWithCaptureAfterLeaving) {
  std::unique_ptr<CTestWidget> a, b;
  CFrameWindow window;
  ASSERT_TRUE(Open(window, {300, 200}));
  IWidget* host = GetWidgetForWindow(window.GetHandle());
  a = MakeColouredChild({0, 0, 100, 100}, host, 1, 0, 0);
  b = MakeColouredChild({150, 0, 100, 100}, host, 0, 1, 0);
  a->recordMouse = true;
  b->recordMouse = true;
  auto has = [](const std::vector<std::string>& log, const char* what) {
    return std::find(log.begin(), log.end(), what) != log.end();
  };

  MoveTo(20, 20);
  Button(1, true);
  Button(1, false);
  ASSERT_TRUE(Pump([&] { return has(a->mouseLog, "click"); }));
  Button(1, true);
  Button(1, false);
  ASSERT_TRUE(Pump([&] { return a->mouseLog.size() >= 6; }));
  EXPECT_EQ(std::vector<std::string>(a->mouseLog.begin(), a->mouseLog.begin() + 6),
            (std::vector<std::string>{"enter", "down", "up", "click", "double", "up"}));

  // A drag leaves the widget and the window; the moves stay with the widget.
  a->mouseLog.clear();
  MoveTo(30, 30);
  Button(1, true);
  MoveTo(200, 50);
  MoveTo(400, 300);
  ASSERT_TRUE(Pump([&] { return a->Mouse().lastMove == Core::C2DPoint(400, 300); }));
  EXPECT_TRUE(a->HasMouseCapture());
  EXPECT_FALSE(has(b->mouseLog, "enter"));
  Button(1, false);
  ASSERT_TRUE(Pump([&] { return has(a->mouseLog, "up"); }));
  EXPECT_FALSE(a->HasMouseCapture());
  MoveTo(200, 50);
  ASSERT_TRUE(Pump([&] { return has(b->mouseLog, "enter"); }));
  EXPECT_TRUE(Pump([&] { return has(a->mouseLog, "leave"); }));
  // Wheel buttons are notches of 120.
  Button(4, true);
  Button(4, false);
  ASSERT_TRUE(Pump([&] { return has(b->mouseLog, "wheel1"); }));
}

// A drag moves the pointer faster than frames are painted: within a frame of the last paint
// only the latest motion is handed on, at the frame's time (the next motion after it, or the
// loop's timer half a frame later), and any other event first hands on the one waiting.
TEST_F(WidgetX11, ADragsMotionsWithinAFrameOfThePaintReachTheWidgetAsTheLatestOneAtTheFramesTime) {
  struct CManualClock : System::IMonotonicClock {
    std::int64_t GetTicks() override { return now; }
    std::int64_t GetFrequency() override { return 1'000'000'000; }
    std::int64_t now = 1'000'000'000;
  } clock;
  CFrameWindow window;
  ASSERT_TRUE(Open(window, {300, 200}));
  auto w = MakeColouredChild({0, 0, 300, 200}, GetWidgetForWindow(window.GetHandle()), 1, 0, 0);
  w->recordMouse = true;
  const NativeHandle h = window.GetHandle();
  ASSERT_TRUE(Pump([&] { return PixelAt(h, 150, 100) == 0xFF0000; }));
  MoveTo(20, 20);
  Button(1, true);
  Settle();
  CGuiLoop timed(&clock);
  const auto runRounds = [&] {
    XSync(CX11Display::Get().GetDisplay(), False);
    while (timed.RunOnce(0)) {
    }
  };
  // A paint on this loop's clock, a while after the last one, starts a frame.
  std::int64_t painted = 0;
  const auto paint = [&](double green) {
    clock.now += 2 * kFrameNs;
    w->SetColour(1, green, 0);
    w->InvalidateAll();
    runRounds();
    ASSERT_FALSE(IsVirtualPaintPending());
    painted = clock.now;
  };
  paint(1);
  const int before = w->Mouse().moves;
  struct Step {
    const char* name;
    std::int64_t at;  // on the loop's clock, after the paint
    int x;
    int handed;  // moves handed on so far
    int lastX;   // the last one's x
  };
  for (const Step& step :
       {Step{"within the frame", 1'000'000, 40, 0, 20}, Step{"still within", 5'000'000, 50, 0, 20},
        Step{"after the frame's time", kFrameNs + 1, 60, 1, 60}}) {
    SCOPED_TRACE(step.name);
    clock.now = painted + step.at;
    MoveTo(step.x, 30);
    runRounds();
    EXPECT_EQ(w->Mouse().moves - before, step.handed);
    EXPECT_EQ(w->Mouse().lastMove.x, step.lastX);
    EXPECT_EQ(IsPointerMotionPending(), step.handed == 0);
  }
  // No motion after it: the loop's timer hands the waiting one on half a frame after the frame.
  paint(0);
  MoveTo(70, 30);
  runRounds();
  ASSERT_TRUE(IsPointerMotionPending());
  clock.now += kFrameNs;
  runRounds();
  EXPECT_TRUE(IsPointerMotionPending());
  clock.now += kFrameNs / 2;
  runRounds();
  EXPECT_FALSE(IsPointerMotionPending());
  EXPECT_EQ(w->Mouse().lastMove.x, 70);
  // A release within the frame: the widget hears the last motion before it.
  paint(1);
  MoveTo(80, 30);
  w->mouseLog.clear();
  w->Mouse().logMoves = true;
  Button(1, false);
  runRounds();
  EXPECT_FALSE(IsPointerMotionPending());
  EXPECT_EQ(w->mouseLog, (std::vector<std::string>{"move80", "up", "click"}));
  // Without a button held a motion is handed on at once.
  paint(0);
  MoveTo(90, 30);
  runRounds();
  EXPECT_FALSE(IsPointerMotionPending());
  EXPECT_EQ(w->Mouse().lastMove.x, 90);
}

TEST_F(WidgetX11, TabMovesTheFocusOverTheTabStops) {
  std::unique_ptr<CTestWidget> a, b, c, plain;
  CFrameWindow window;
  ASSERT_TRUE(Open(window, {300, 200}));
  IWidget* host = GetWidgetForWindow(window.GetHandle());
  a = MakeColouredChild({0, 0, 50, 50}, host, 1, 0, 0);
  plain = MakeColouredChild({60, 0, 50, 50}, host, 1, 1, 0);
  b = MakeColouredChild({120, 0, 50, 50}, host, 0, 1, 0);
  c = MakeColouredChild({180, 0, 50, 50}, host, 0, 0, 1);
  for (CTestWidget* w : {a.get(), b.get(), c.get()}) w->SetTabStop(true);
  Focus(window.GetHandle());
  std::vector<IWidget*> seen;
  for (int i = 0; i < 4; ++i) {
    PressKey(XK_Tab);
    IWidget* before = seen.empty() ? nullptr : seen.back();
    ASSERT_TRUE(Pump([&] {
      for (CTestWidget* w : {a.get(), b.get(), c.get()})
        if (w->HasFocus() && w != before) return true;
      return false;
    }));
    for (CTestWidget* w : {a.get(), b.get(), c.get()})
      if (w->HasFocus()) seen.push_back(w);
  }
  EXPECT_EQ(seen, (std::vector<IWidget*>{a.get(), b.get(), c.get(), a.get()}));
  PressKey(XK_Tab, XK_Shift_L);
  ASSERT_TRUE(Pump([&] { return c->HasFocus(); }));
  EXPECT_FALSE(plain->HasFocus());
}

TEST_F(WidgetX11, AnAdapterOfAForeignWindowGoesAfterTheWindow) {
  const Window foreign = XCreateSimpleWindow(user, DefaultRootWindow(user), 0, 0, 50, 50, 0, 0, 0);
  XSync(user, False);
  IWidget* adapter = GetWidgetForWindow(foreign);
  ASSERT_NE(adapter, nullptr);
  EXPECT_EQ(GetWidgetForWindow(foreign), adapter);
  EXPECT_EQ(GetWidgetForWindow(0), nullptr);
  bool deleted = false;
  CLambdaCommand onDelete([&] { deleted = true; });
  dynamic_cast<CWidgetBase*>(adapter)->GetDeleteEvents().AddListener(&onDelete);
  XDestroyWindow(user, foreign);
  XSync(user, False);
  EXPECT_TRUE(Pump([&] { return deleted; }));
  EXPECT_EQ(GetWidgetForWindow(foreign), nullptr);
}

TEST_F(WidgetX11, AnAdapterDestroyedWhileItHandlesAMessageLastsUntilTheMessageEnds) {
  const Window foreign = XCreateSimpleWindow(user, DefaultRootWindow(user), 0, 0, 50, 50, 0, 0, 0);
  XSync(user, False);
  IWidget* adapter = GetWidgetForWindow(foreign);
  ASSERT_NE(adapter, nullptr);
  bool deleted = false, destroyed = false, deletedInHandler = true;
  CLambdaCommand onDelete([&] { deleted = true; }), onDestroyed([&] { destroyed = true; });
  dynamic_cast<CWidgetBase*>(adapter)->GetDeleteEvents().AddListener(&onDelete);
  adapter->GetDestroyedEvents().AddListener(&onDestroyed);
  CLambdaArgCommand<const IEvent&> handler([&](const IEvent& e) {
    if (e.GetNativeEvent().GetMessage() != Message::HotKey) return;
    XDestroyWindow(user, foreign);
    XSync(user, False);
    Pump([&] { return destroyed; });
    deletedInHandler = deleted;
  });
  adapter->GetEvents().AddListener(&handler);
  CNativeEvent message(foreign, Message::HotKey, 0, 0);
  adapter->SendNativeMessage(message);
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(deletedInHandler);
  EXPECT_TRUE(deleted);
}

TEST_F(WidgetX11, AWindowIsCentredOnItsOwnerAndKeptOnTheScreen) {
  CFrameWindow owner, window, huge;
  owner.SetPosition({100, 100});
  ASSERT_TRUE(Open(owner, {600, 400}));
  ASSERT_TRUE(Pump([&] { return GetNativeWindowPosition(owner.GetHandle()) == Core::C2DPoint(100, 100); }));
  ASSERT_TRUE(Open(window, {200, 100}));
  window.SetOwner(owner.GetHandle());
  CenterWindowOnOwner(window);
  EXPECT_TRUE(Pump([&] { return GetNativeWindowPosition(window.GetHandle()) == Core::C2DPoint(300, 250); }));
  ASSERT_TRUE(Open(huge, {2000, 1500}));
  CenterWindowOnOwner(huge);
  EXPECT_TRUE(Pump([&] { return GetNativeWindowPosition(huge.GetHandle()) == Core::C2DPoint(0, 0); }));
  EXPECT_EQ(GetTopLevelWindow(window), window.GetHandle());
}

TEST_F(WidgetX11, AWidgetEmbedsInAForeignWindowWithItsOwnBackBuffer) {
  const Window foreign = XCreateSimpleWindow(user, DefaultRootWindow(user), 0, 0, 300, 200, 0, 0, 0);
  XSelectInput(user, foreign, KeyPressMask);
  XMapWindow(user, foreign);
  XSync(user, False);
  auto root = std::make_unique<CTestWidget>();
  root->SetSize({300, 200});
  root->SetColour(0, 0, 1);
  ASSERT_TRUE(root->CreateChildWindow(foreign, true, true, 0));
  // Inside another program's window the widget is an X window of its own.
  EXPECT_FALSE(IsVirtualHandle(root->GetHandle()));
  auto child = MakeColouredChild({10, 10, 50, 50}, root.get(), 1, 0, 0);
  child->recordMouse = true;
  const NativeHandle h = root->GetHandle();
  ASSERT_TRUE(Pump([&] { return PixelAt(h, 20, 20) == 0xFF0000 && PixelAt(h, 100, 100) == 0x0000FF; }));
  MoveTo(30, 30);
  Button(1, true);
  Button(1, false);
  ASSERT_TRUE(Pump([&] {
    return std::find(child->mouseLog.begin(), child->mouseLog.end(), "click") != child->mouseLog.end();
  }));
  // Keys nobody in the editor takes are offered to the host's window.
  Focus(h);
  PressKey(XK_a);
  XEvent event;
  bool offered = false;
  ASSERT_TRUE(Pump([&] {
    XSync(user, False);
    offered = offered || XCheckTypedWindowEvent(user, foreign, KeyPress, &event);
    return offered;
  }));
  EXPECT_EQ(XLookupKeysym(&event.xkey, 0), static_cast<KeySym>(XK_a));
  // The host closes its window: the editor's window goes with it, without an
  // X call on a window that no longer exists.
  XDestroyWindow(user, foreign);
  XSync(user, False);
  ASSERT_TRUE(Pump([&] { return !root->IsCreated(); }));
  EXPECT_FALSE(child->IsCreated());
  child.reset();
  root.reset();
}

}  // namespace
}  // namespace Wexel::GUI::Testing

// The widget tree without an X server: a free-standing virtual root stands for
// the real window, input is handed to the tree as the X translators would.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "core/ThreadRole.h"
#include "gui/graphics/surface/CairoDrawSurface.h"
#include "gui/windowing/FrameWindow.h"
#include "gui/windowing/GuiLoop.h"
#include "gui/windowing/GuiSystemFunctions.h"
#include "gui/windowing/KeyEventsManager.h"
#include "gui/windowing/VirtualChildren.h"
#include "gui/windowing/WidgetAdapter.h"
#include "gui/windowing/WidgetIterator.h"
#include "tests/gui/windowing/WidgetTestSupport.h"

namespace Wexel::GUI::Testing {
namespace {

// ---------------------------------------------------------------- key events manager

class CKeyNameFilter : public IKeyEventFilter {
 public:
  explicit CKeyNameFilter(int key) : m_key(key) {}
  // Compares the translated key and not the keysym, so the tests below send a keysym while their
  // filters name a Key value.
  bool Accepts(const IKeyEvent& e) const override { return e.GetKey() == m_key; }

 private:
  int m_key;
};

// Only the message and the keysym matter to these tests; the other two arguments stay zero.
CNativeEvent KeyMessage(unsigned long keysym) { return CNativeEvent(0, Message::KeyDown, keysym, 0); }

// Two filters and the null filter share one manager. Accepts tells whether some provider with
// listeners takes the key, and Notify then reaches just those providers.
TEST(KeyEventsManager, EachKeyGoesOnlyToTheProvidersWhoseFilterTakesIt) {
  CKeyEventsManager manager;
  CKeyNameFilter enter(Key::Enter), esc(Key::Esc);
  std::vector<std::string> log;
  CLambdaArgCommand<const IKeyEvent&> onEnter([&](const IKeyEvent&) { log.push_back("enter"); });
  CLambdaArgCommand<const IKeyEvent&> onAll([&](const IKeyEvent&) { log.push_back("all"); });
  manager.GetEvents(&enter).AddListener(&onEnter);

  CNativeEvent returnKey = KeyMessage(0xFF0D), escapeKey = KeyMessage(0xFF1B);
  CKeyEvent returnEvent(returnKey), escapeEvent(escapeKey);
  EXPECT_TRUE(manager.Accepts(returnEvent));
  EXPECT_FALSE(manager.Accepts(escapeEvent));
  // A filter without listeners takes nothing.
  manager.GetEvents(&esc);
  EXPECT_FALSE(manager.Accepts(escapeEvent));
  // A null filter takes every key.
  manager.GetEvents(nullptr).AddListener(&onAll);
  EXPECT_TRUE(manager.Accepts(escapeEvent));

  manager.Notify(returnEvent);
  manager.Notify(escapeEvent);
  // The first event reaches two providers, and the test does not fix which comes first. Sorting
  // those two entries gives "all", "enter"; the third entry, from the second event, has to be
  // "all" alone.
  std::sort(log.begin(), log.begin() + 2);
  EXPECT_EQ(log, (std::vector<std::string>{"all", "enter", "all"}));
  // The listeners are destroyed before the manager, being declared after it, so they are taken off
  // while both exist.
  manager.GetEvents(&enter).RemoveListener(&onEnter);
  manager.GetEvents(nullptr).RemoveListener(&onAll);
}

// Follows the provider count through a walk that changes the set: two right after it, one once the
// next walk has pruned, none when the last listener has gone and another walk has run.
TEST(KeyEventsManager, ProvidersThatLostTheirListenersArePrunedOutsideAWalk) {
  CKeyEventsManager manager;
  CKeyNameFilter enter(Key::Enter), space(Key::Space);
  CNativeEvent returnKey = KeyMessage(0xFF0D);
  CKeyEvent returnEvent(returnKey);
  int late = 0, self = 0;
  CLambdaArgCommand<const IKeyEvent&> lateListener([&](const IKeyEvent&) { ++late; });
  // Leaves during the walk and subscribes another filter: neither provider may go
  // while the walk runs.
  CLambdaArgCommand<const IKeyEvent&>* selfPointer = nullptr;
  CLambdaArgCommand<const IKeyEvent&> selfRemoving([&](const IKeyEvent&) {
    ++self;
    // Empties the provider that is being notified at this moment; removing it at once would pull
    // it from under the running walk.
    manager.GetEvents(&enter).RemoveListener(selfPointer);
    // Makes a new provider during the walk. Its filter takes another key, so the event under way
    // must not reach lateListener.
    manager.GetEvents(&space).AddListener(&lateListener);
  });
  selfPointer = &selfRemoving;
  manager.GetEvents(&enter).AddListener(&selfRemoving);

  manager.Notify(returnEvent);
  EXPECT_EQ(self, 1);
  EXPECT_EQ(late, 0);
  // The emptied provider and the new one: the end of the walk itself prunes nothing.
  EXPECT_EQ(manager.GetProviderCount(), 2u);
  // The next walk prunes the empty provider first and then answers from the rest.
  EXPECT_FALSE(manager.Accepts(returnEvent));
  EXPECT_EQ(manager.GetProviderCount(), 1u);
  manager.Notify(returnEvent);
  // Still one, since the listener left during the first walk.
  EXPECT_EQ(self, 1);
  manager.GetEvents(&space).RemoveListener(&lateListener);
  EXPECT_FALSE(manager.Accepts(returnEvent));
  // Asking Accepts was enough to prune: no Notify came in between.
  EXPECT_EQ(manager.GetProviderCount(), 0u);
}

// ---------------------------------------------------------------- the tree

class CManualClock : public System::IMonotonicClock {
 public:
  std::int64_t GetTicks() override { return now; }
  // A thousand million ticks a second make one tick a nanosecond, the unit of all the clock steps
  // in these tests.
  std::int64_t GetFrequency() override { return 1'000'000'000; }
  // Stands still unless a test moves it, so a wait can be checked to the nanosecond.
  std::int64_t now = 1'000'000'000;
};

// A frame after the last paint: what was damaged since is painted at this round (the loop's
// timers due 1 ms on run too).
void PaintRound(CManualClock& clock, CGuiLoop& loop) {
  // Must come before the rounds: damage made within a frame of the last paint would otherwise keep
  // waiting.
  clock.now += kFrameNs;
  // RunOnce answers true while it found something to do, so this goes on until the loop has
  // nothing left at this time.
  while (loop.RunOnce(0)) {
  }
}

class WidgetTree : public ::testing::Test {
 protected:
  // Builds the root that the tests hang their widgets on. It is made without a widget, and
  // GetWidgetForWindow then supplies the one that serves as their parent.
  void SetUp() override {
    NativeWindowParams params;
    // A virtual child with no parent set becomes the root of a tree of its own.
    params.virtualChild = true;
    params.style = Style::Visible;
    params.rect = {0, 0, 300, 200};
    rootHandle = CreateNativeWindow(params, nullptr);
    ASSERT_NE(rootHandle, 0u);
    root = GetWidgetForWindow(rootHandle);
    ASSERT_NE(root, nullptr);
  }
  void TearDown() override {
    // The widgets of a test are locals of its body and already gone here; windows left under the
    // root go with it.
    DestroyNativeWindow(rootHandle);
    // Also catches windows outside this root: a test that makes a second free-standing one has to
    // destroy it itself.
    EXPECT_EQ(GetNativeWindowCount(), 0u);
  }

  // Makes a widget that logs into the fixture's list, under the given parent or else under the
  // root. Its window lives no longer than the returned pointer, so a test has to keep it.
  std::unique_ptr<CTestWidget> Make(const std::string& name, Core::C2DRectangle rect,
                                    IWidget* parent = nullptr) {
    auto w = std::make_unique<CTestWidget>(name, &log);
    w->SetPosition({rect.x, rect.y});
    w->SetSize({rect.width, rect.height});
    IWidget* owner = parent != nullptr ? parent : root;
    EXPECT_NE(owner, nullptr);
    EXPECT_TRUE(w->CreateOwnedByWidget(owner));
    return w;
  }
  // The handles come in stacking order, the lowest window first.
  std::vector<NativeHandle> Children(IWidget* parent) { return GetVirtualChildren(parent->GetHandle()); }
  // Coordinates are those of the root, whichever widget ends up with the message.
  void Route(std::uint32_t message, std::uintptr_t keys, int x, int y) {
    RouteInputToVirtualChild(rootHandle, message, keys, PackPoint(x, y));
  }

  // A member, so it exists before SetUp makes the first window and until after TearDown has
  // destroyed the root. Tests that control time build a second loop on a manual clock.
  CGuiLoop loop;
  NativeHandle rootHandle = 0;
  IWidget* root = nullptr;
  std::vector<std::string> log;
};

TEST_F(WidgetTree, ChildrenAreMadeOnTopAndRestackedInTheirParentsList) {
  auto a = Make("a", {0, 0, 10, 10}), b = Make("b", {5, 5, 10, 10}), c = Make("c", {8, 8, 10, 10});
  EXPECT_EQ(Children(root), (std::vector<NativeHandle>{a->GetHandle(), b->GetHandle(), c->GetHandle()}));
  EXPECT_EQ(a->GetParentWidget(), root);
  EXPECT_TRUE(IsChildWindow(a->GetHandle()));
  EXPECT_EQ(a->GetSize(), Core::C2DSize(10, 10));
  EXPECT_EQ(b->GetPosition(), Core::C2DPoint(5, 5));

  // The cases build on each other: each starts from the order that the previous one left.
  // PlaceBefore puts a window directly above the other, which is the next place in the list, and
  // PlaceAfter directly below it: from b, c, a the call a->PlaceAfter(c) gives b, a, c.
  struct Case {
    std::function<void()> op;
    std::vector<CTestWidget*> order;
  } cases[] = {
      {[&] { a->BringToFront(); }, {b.get(), c.get(), a.get()}},
      {[&] { a->SendToBack(); }, {a.get(), b.get(), c.get()}},
      {[&] { a->PlaceBefore(c.get()); }, {b.get(), c.get(), a.get()}},
      {[&] { a->PlaceAfter(c.get()); }, {b.get(), a.get(), c.get()}},
      {[&] { c->PlaceAfter(b.get()); }, {c.get(), b.get(), a.get()}},
  };
  for (auto& k : cases) {
    k.op();
    std::vector<NativeHandle> expected;
    // Handles are collected after the operation, to be compared with the parent's list as a whole,
    // so a window lost or listed twice shows as well.
    for (CTestWidget* w : k.order) expected.push_back(w->GetHandle());
    EXPECT_EQ(Children(root), expected);
  }
  // The hit test finds the top-most window under a point, deepest first.
  EXPECT_EQ(HitTestVirtual(rootHandle, {9, 9}), a->GetHandle());
  // The last case left c, b, a from bottom to top. The point lies in both b, which spans 5 to 15,
  // and c, which spans 8 to 18, and b is the higher one.
  EXPECT_EQ(HitTestVirtual(rootHandle, {12, 12}), b->GetHandle());
  EXPECT_EQ(HitTestVirtual(rootHandle, {16, 16}), c->GetHandle());
  // The root covers this point, yet the answer is zero: the test finds children, not the root
  // itself.
  EXPECT_EQ(HitTestVirtual(rootHandle, {100, 100}), 0u);
}

TEST_F(WidgetTree, ReparentingMovesTheSubtreeAndItsOffsets) {
  auto a = Make("a", {10, 10, 100, 100}), b = Make("b", {150, 20, 100, 100});
  auto inner = Make("inner", {5, 6, 20, 20}, a.get());
  auto deeper = Make("deeper", {1, 1, 5, 5}, inner.get());
  // The offsets add up along the parents: 10 + 5 + 1 = 16 across and 10 + 6 + 1 = 17 down.
  EXPECT_EQ(GetOffsetInHost(deeper->GetHandle()), Core::C2DPoint(16, 17));
  // The widget keeps its position relative to its parent, so the whole subtree moves by the
  // distance between a and b: the offset becomes 150 + 5 + 1 = 156 and 20 + 6 + 1 = 27.
  inner->SetParentWidget(b.get());
  EXPECT_TRUE(Children(a.get()).empty());
  EXPECT_EQ(Children(b.get()), std::vector<NativeHandle>{inner->GetHandle()});
  EXPECT_EQ(inner->GetParentWidget(), b.get());
  EXPECT_EQ(GetOffsetInHost(deeper->GetHandle()), Core::C2DPoint(156, 27));
  // Input has to follow the move too: the old parent's corner no longer leads to the subtree.
  EXPECT_EQ(HitTestVirtual(rootHandle, {156, 27}), deeper->GetHandle());
  // A window cannot move under its own subtree.
  EXPECT_FALSE(SetVirtualParent(b->GetHandle(), deeper->GetHandle()));
}

// Places bare windows around two widgets, so that skipping is tried at both ends of the list and
// not only between widgets.
TEST_F(WidgetTree, TheIteratorWalksBottomToTopAndSkipsWindowsWithoutWidgets) {
  // Bare windows at the bottom and on top of the list belong to no widget.
  NativeWindowParams bare;
  bare.parent = rootHandle;
  bare.virtualChild = true;
  bare.style = Style::Visible;
  const NativeHandle bottom = CreateNativeWindow(bare, nullptr);
  auto a = Make("a", {0, 0, 10, 10}), b = Make("b", {0, 0, 10, 10});
  const NativeHandle top = CreateNativeWindow(bare, nullptr);

  // False asks only for windows that already have a widget. The caller owns the iterator, hence
  // the unique_ptr.
  std::unique_ptr<IWidgetIterator> widgets(root->GetChildren(false));
  EXPECT_EQ(widgets->Next(), a.get());
  EXPECT_EQ(widgets->Next(), b.get());
  EXPECT_EQ(widgets->Next(), nullptr);

  CWidgetIterator down(root, false);
  // Starts from the top, where the bare window is, and has to settle on b, the first widget below
  // it.
  down.SeekTop();
  EXPECT_EQ(down.Current(), b.get());
  down.StepDown();
  EXPECT_EQ(down.Current(), a.get());
  down.End();
  EXPECT_TRUE(down.IsDone());
  // A finished iterator answers null instead of keeping its last widget.
  EXPECT_EQ(down.Current(), nullptr);
  // Every window: the bare ones get adapters, the same on a second walk.
  std::vector<IWidget*> first, second;
  // Walked twice to compare the pointers: an adapter made on the first walk must be found again,
  // not made anew.
  for (auto* list : {&first, &second}) {
    std::unique_ptr<IWidgetIterator> all(root->GetChildren(true));
    while (IWidget* w = all->Next()) list->push_back(w);
  }
  // The two bare windows and the two widgets, without gaps at either end.
  ASSERT_EQ(first.size(), 4u);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first[0]->GetHandle(), bottom);
  EXPECT_EQ(first[3]->GetHandle(), top);

  // The adapters go with their windows.
  DestroyNativeWindow(bottom);
  DestroyNativeWindow(top);
}

TEST_F(WidgetTree, TheIteratorForgetsAChildDestroyedUnderIt) {
  auto a = Make("a", {0, 0, 10, 10}), b = Make("b", {0, 0, 10, 10});
  std::unique_ptr<IWidgetIterator> it(root->GetChildren(false));
  EXPECT_EQ(it->Next(), a.get());
  // The iterator stands on this child when it goes. The walk then ends: b is still in the tree,
  // but it is not reached from a place that no longer exists.
  a->Destroy();
  EXPECT_EQ(it->Next(), nullptr);
}

TEST_F(WidgetTree, DestructionRunsParentFirstAndFinishesChildrenFirst) {
  auto a = Make("a", {0, 0, 100, 100});
  auto b = Make("b", {0, 0, 10, 10}, a.get()), c = Make("c", {0, 0, 10, 10}, a.get());
  auto d = Make("d", {0, 0, 5, 5}, b.get());
  // Drops the entries from creation, so the comparison starts with the destruction.
  log.clear();
  a->Destroy();
  // Destroy reaches a parent before its children, NcDestroy after them. Among siblings the
  // top-most goes first, and its subtree is finished before the next begins: c is done entirely
  // before b hears anything, and d ends inside b.
  EXPECT_EQ(log, (std::vector<std::string>{"a:Destroy", "c:Destroy", "c:NcDestroy", "b:Destroy", "d:Destroy",
                                           "d:NcDestroy", "b:NcDestroy", "a:NcDestroy"}));
  for (CTestWidget* w : {a.get(), b.get(), c.get(), d.get()}) EXPECT_FALSE(w->IsCreated());
  EXPECT_TRUE(Children(root).empty());
  // The widget outlives its window and can make a new one.
  EXPECT_TRUE(a->CreateOwnedByWidget(root));
  // The size comes from the widget, which kept it while it had no window.
  EXPECT_EQ(a->GetSize(), Core::C2DSize(100, 100));
}

// Calls each setter with a value that changes something and with one that does not, and expects
// one notification from each provider.
TEST_F(WidgetTree, ProvidersFireOnceForEachChange) {
  auto a = Make("a", {0, 0, 10, 10});
  int shows = 0, opacities = 0, sizes = 0, enables = 0;
  CLambdaCommand onShow([&] { ++shows; }), onOpacity([&] { ++opacities; }), onSize([&] { ++sizes; }),
      onEnable([&] { ++enables; });
  a->GetShowEvents().AddListener(&onShow);
  a->GetOpacityEvents().AddListener(&onOpacity);
  a->GetSizeEvents().AddListener(&onSize);
  a->GetEnableEvents().AddListener(&onEnable);
  // The widget was created shown, so this changes nothing. Only the first of the two calls with
  // false counts.
  a->Show(true);
  a->Show(false);
  a->Show(false);
  // Above full opacity, which the widget already has, so it counts as no change. The step to 0.5
  // is the one event.
  a->SetOpacity(1.5f);
  a->SetOpacity(0.5f);
  a->SetOpacity(0.5f);
  a->SetSize({20, 20});
  a->SetSize({20, 20});
  a->Enable(false);
  a->Enable(false);
  EXPECT_EQ(shows, 1);
  EXPECT_EQ(opacities, 1);
  EXPECT_EQ(sizes, 1);
  EXPECT_EQ(enables, 1);
  EXPECT_FALSE(a->IsVisible());
  EXPECT_TRUE(a->IsTransparent());
  // The commands are declared after the widget and die before it, so they are taken off before its
  // destruction can notify anyone.
  a->GetShowEvents().RemoveListener(&onShow);
  a->GetOpacityEvents().RemoveListener(&onOpacity);
  a->GetSizeEvents().RemoveListener(&onSize);
  a->GetEnableEvents().RemoveListener(&onEnable);
}

TEST_F(WidgetTree, ClicksCaptureAndDoubleClicksFollowThePress) {
  auto a = Make("a", {0, 0, 50, 50}), b = Make("b", {100, 0, 50, 50});
  a->recordMouse = true;
  // Gives the widget the pointer first, which is the "enter" that the log begins with.
  Route(Message::MouseMove, 0, 10, 10);
  Route(Message::RButtonDown, MouseKey::Right, 10, 10);
  EXPECT_TRUE(a->HasMouseCapture());
  EXPECT_TRUE(a->HasFocus());
  // Moves outside the widget still reach it while the button is down.
  Route(Message::MouseMove, MouseKey::Right, 120, 10);
  // The widget lies at the root's origin, so its own coordinates equal those of the root.
  EXPECT_EQ(a->Mouse().lastMove, Core::C2DPoint(120, 10));
  Route(Message::RButtonUp, 0, 120, 10);
  EXPECT_FALSE(a->HasMouseCapture());
  // Letting go of the capture does not move the hover, although the pointer is over b by now. The
  // next move does, and brings the "leave".
  EXPECT_EQ(GetVirtualHover(rootHandle), a->GetHandle());
  Route(Message::MouseMove, 0, 120, 10);
  EXPECT_EQ(GetVirtualHover(rootHandle), b->GetHandle());
  // A second press within the time and distance is a double click.
  Route(Message::LButtonDown, MouseKey::Left, 10, 10);
  Route(Message::LButtonUp, 0, 10, 10);
  // Two pixels across and one down from the first press, close enough to belong to it.
  Route(Message::LButtonDown, MouseKey::Left, 12, 11);
  Route(Message::LButtonUp, 0, 12, 11);
  // The right button makes its click though it was released outside the widget. The second left
  // press is logged as "double" in place of "down", and its release makes no further click.
  EXPECT_EQ(a->mouseLog, (std::vector<std::string>{"enter", "rdown", "rup", "rclick", "leave", "enter",
                                                   "down", "up", "click", "double", "up"}));
}

// Hears when the capture is taken away, in the fixture's log.
class CCaptureWidget : public CTestWidget {
 public:
  // Passes the same list to the base class, so the loss of the capture and the window messages
  // stand in one log and their order can be compared.
  CCaptureWidget(const std::string& name, std::vector<std::string>& log)
      : CTestWidget(name, &log), m_trace(log), m_name(name) {}
  void OnCaptureLost() override { m_trace.push_back(m_name + ":CaptureLost"); }

 private:
  std::vector<std::string>& m_trace;
  std::string m_name;
};

TEST_F(WidgetTree, TheHolderHearsWhenItsCaptureIsTakenAwayButNotWhenItGivesItUp) {
  // Bundles the widgets of one round, so that each action can be a plain function without
  // captures.
  struct Parts {
    CTestWidget& group;
    CCaptureWidget& a;
    CTestWidget& b;
  };
  struct Case {
    const char* what;
    void (*action)(Parts&);
    // Whether the holder is to be told. It is false only where the button's own release ends the
    // capture.
    bool lost;
  };
  const Case cases[] = {
      {"the last button released", [](Parts&) {}, false},
      {"hidden", [](Parts& p) { p.a.Show(false); }, true},
      {"its parent hidden", [](Parts& p) { p.group.Show(false); }, true},
      {"taken by another window", [](Parts& p) { SetVirtualCapture(p.b.GetHandle()); }, true},
      {"released by someone else", [](Parts& p) { ReleaseVirtualCapture(p.a.GetHandle()); }, true},
      {"moved to a tree of its own", [](Parts& p) { SetVirtualParent(p.a.GetHandle(), 0); }, true},
      {"destroyed", [](Parts& p) { p.a.Destroy(); }, true},
  };
  for (const Case& c : cases) {
    // Made anew for each case, since an action may hide, move or destroy them. The holder sits
    // inside the group so that hiding its parent is a case of its own.
    auto group = Make("g", {0, 0, 100, 100}), b = Make("b", {150, 0, 50, 50});
    auto a = std::make_unique<CCaptureWidget>("a", log);
    a->SetSize({50, 50});
    ASSERT_TRUE(a->CreateOwnedByWidget(group.get()));
    a->recordMouse = true;
    Route(Message::MouseMove, 0, 10, 10);
    Route(Message::LButtonDown, MouseKey::Left, 10, 10);
    ASSERT_TRUE(a->HasMouseCapture()) << c.what;
    // Only what follows the press counts.
    log.clear();
    Parts parts{*group, *a, *b};
    c.action(parts);
    // Sent in each case. In the first it ends the capture in the normal way; in the others the
    // capture is already gone.
    Route(Message::LButtonUp, 0, 10, 10);
    const auto lost = std::find(log.begin(), log.end(), "a:CaptureLost");
    EXPECT_EQ(lost != log.end(), c.lost) << c.what;
    if (c.lost) {
      // Both sides are positions in the log. Where no "a:Destroy" was logged the right one is the
      // end, so any loss comes before it; only the destroyed case really tests the order.
      EXPECT_LT(lost, std::find(log.begin(), log.end(), "a:Destroy"))
          << c.what << ": heard before its window goes";
      // A button-up that still reaches it makes no click: the press was cut short.
      EXPECT_EQ(std::count(a->mouseLog.begin(), a->mouseLog.end(), "click"), 0) << c.what;
    } else {
      // The undisturbed press completes, with the click as its last entry.
      EXPECT_EQ(a->mouseLog.back(), "click");
    }
  }
}

TEST_F(WidgetTree, AWidgetDestroyedInItsOwnHandlerIsForgottenEverywhere) {
  auto a = Make("a", {0, 0, 50, 50});
  a->SetTabStop(true);
  a->SetFocus(true);
  ASSERT_TRUE(a->HasFocus());
  auto* raw = a.get();
  // Destroys the window only. The widget object lives on, so the listener can still be taken off
  // at the end.
  CLambdaArgCommand<const IMouseEvent&> destroyer([raw](const IMouseEvent&) { raw->Destroy(); });
  a->GetMouseButtonEvents().AddListener(&destroyer);
  Route(Message::MouseMove, 0, 10, 10);
  Route(Message::LButtonDown, MouseKey::Left, 10, 10);
  EXPECT_FALSE(a->IsCreated());
  // Focus, capture and hover all have to fall back to zero, although the press under way had just
  // given this widget the capture.
  EXPECT_EQ(GetVirtualFocus(rootHandle), 0u);
  EXPECT_EQ(GetVirtualCapture(rootHandle), 0u);
  EXPECT_EQ(GetVirtualHover(rootHandle), 0u);
  // The rest of the press finds nobody.
  Route(Message::MouseMove, MouseKey::Left, 20, 20);
  Route(Message::LButtonUp, 0, 20, 20);
  a->GetMouseButtonEvents().RemoveListener(&destroyer);
}

TEST_F(WidgetTree, AWidgetDeletedFromAnotherHandlerLeavesNoPointerBehind) {
  auto a = Make("a", {0, 0, 50, 50}), b = Make("b", {100, 0, 50, 50});
  // The victim holds the focus and the hover when it is deleted, so both have to be cleared or
  // handed on.
  a->SetFocus(true);
  Route(Message::MouseMove, 0, 10, 10);
  ASSERT_EQ(GetVirtualHover(rootHandle), a->GetHandle());
  // Deletes the object itself, not only its window, during a message that was meant for another
  // widget.
  CLambdaArgCommand<const IMouseEvent&> deleter([&](const IMouseEvent&) { a.reset(); });
  b->GetMouseButtonEvents().AddListener(&deleter);
  Route(Message::LButtonDown, MouseKey::Left, 110, 10);
  EXPECT_EQ(a, nullptr);
  // The press on b completes in spite of the deletion: it ends with both the focus and the capture
  // there.
  EXPECT_EQ(GetVirtualFocus(rootHandle), b->GetHandle());
  EXPECT_EQ(GetVirtualCapture(rootHandle), b->GetHandle());
  Route(Message::LButtonUp, 0, 110, 10);
  // The pointer moving back over the place finds no window there.
  Route(Message::MouseMove, 0, 10, 10);
  EXPECT_EQ(GetVirtualHover(rootHandle), 0u);
  b->GetMouseButtonEvents().RemoveListener(&deleter);
}

TEST_F(WidgetTree, PaintingSurvivesAWidgetDestroyedDuringIt) {
  auto a = Make("a", {0, 0, 50, 50}), b = Make("b", {10, 10, 50, 50});
  a->SetColour(1, 0, 0);
  b->SetColour(0, 0, 1);
  CTestWidget* victim = b.get();
  // The lower widget is painted first, so the one above it, still waiting for its turn in the same
  // paint, goes before it is reached.
  a->graphics.onDraw = [&] {
    victim->Destroy();
    a->graphics.onDraw = nullptr;
  };
  UpdateVirtualHost(rootHandle);
  EXPECT_FALSE(b->IsCreated());
  EXPECT_EQ(a->graphics.paints, 1);
  // Gone before its turn, so it must not be painted any more.
  EXPECT_EQ(b->graphics.paints, 0);
  // Its area is painted again without it at the next paint.
  UpdateVirtualHost(rootHandle);
  cairo_surface_t* buffer = GetVirtualBackBuffer(rootHandle);
  ASSERT_NE(buffer, nullptr);
  const auto* pixels = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(buffer));
  // Cairo gives the stride in bytes; divided by four it counts whole 32-bit pixels.
  const int stride = cairo_image_surface_get_stride(buffer) / 4;
  // Both widgets covered this point. It shows the red of the lower one now that the blue one is
  // gone.
  EXPECT_EQ(pixels[40 * stride + 40] & 0xFFFFFF, 0xFF0000u);
  // Only the destroyed widget reached here, from 10 to 60, so the window's own white comes back.
  EXPECT_EQ(pixels[55 * stride + 55] & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(WidgetTree, TabWalksTheEnabledShownTabStopsInTreeOrder) {
  auto a = Make("a", {0, 0, 10, 10}), b = Make("b", {0, 0, 10, 10}), c = Make("c", {0, 0, 10, 10});
  auto inner = Make("inner", {0, 0, 5, 5}, b.get()), off = Make("off", {0, 0, 10, 10});
  // The parent b is left out: it is no stop itself, but the walk still goes through it to its
  // child.
  for (CTestWidget* w : {a.get(), inner.get(), c.get(), off.get()}) w->SetTabStop(true);
  off->Enable(false);
  std::vector<NativeHandle> seen;
  // Four presses for three usable stops, since the disabled one is skipped: the fourth shows the
  // wrap to the first.
  for (int i = 0; i < 4; ++i) {
    RouteInputToVirtualChild(rootHandle, Message::KeyDown, 0xFF09, PackKeyParam(1, 0));
    seen.push_back(GetVirtualFocus(rootHandle));
  }
  EXPECT_EQ(seen,
            (std::vector<NativeHandle>{a->GetHandle(), inner->GetHandle(), c->GetHandle(), a->GetHandle()}));
  RouteInputToVirtualChild(rootHandle, Message::KeyDown, 0xFF09, PackKeyParam(1, 1 /* Shift */));
  // Going back from the first stop wraps to the last usable one. This is the second time a loses
  // the focus, after the second Tab.
  EXPECT_EQ(GetVirtualFocus(rootHandle), c->GetHandle());
  // Focus messages: the old window loses it before the new one gains it.
  EXPECT_EQ(std::count(log.begin(), log.end(), "a:KillFocus"), 2);
}

TEST_F(WidgetTree, AnAdapterDestroyedFromInsideItsOwnMessageIsDeletedAfterIt) {
  NativeWindowParams params;
  params.virtualChild = true;
  params.parent = rootHandle;
  params.style = Style::Visible;
  const NativeHandle bare = CreateNativeWindow(params, nullptr);
  // The window was made without a widget, so this call makes the adapter; the next one has to find
  // the same object.
  IWidget* adapter = GetWidgetForWindow(bare);
  ASSERT_NE(adapter, nullptr);
  EXPECT_EQ(GetWidgetForWindow(bare), adapter);
  auto* base = dynamic_cast<CWidgetBase*>(adapter);
  bool deleted = false, aliveInHandler = false;
  CLambdaCommand onDelete([&] { deleted = true; });
  base->GetDeleteEvents().AddListener(&onDelete);
  CLambdaArgCommand<const IEvent&> destroyer([&](const IEvent& e) {
    // Destroying the window sends further messages through this same listener. Without the check
    // they would destroy it again from inside.
    if (e.GetNativeEvent().GetMessage() != Message::ShowWindow) return;
    DestroyNativeWindow(bare);
    // Taken after the destruction has returned but while the adapter's own message is still
    // running: the object must not be deleted yet.
    aliveInHandler = !deleted;
  });
  adapter->GetEvents().AddListener(&destroyer);
  ShowVirtualWindow(bare, false);
  EXPECT_TRUE(aliveInHandler);
  // By now the message has returned and the deletion that was put off has happened.
  EXPECT_TRUE(deleted);
  EXPECT_EQ(GetWidgetForWindow(bare), nullptr);
}

// A widget that counts the Timer messages its own handling (and the default's after it) gets.
class CTimerCountingWidget : public CTestWidget {
 public:
  using CTestWidget::CTestWidget;
  // Counts before passing the message on. A timer message that the widget ends earlier never
  // arrives here, which is what the test measures.
  void HandleNativeEvent(INativeEvent& event) override {
    if (event.GetMessage() == Message::Timer) ++handledTimers;
    CTestWidget::HandleNativeEvent(event);
  }
  int handledTimers = 0;
};

// A tick of one of the widget's timers (meters, value proxies: many a second) ends where it
// runs; a Timer message that is not one of its timers goes on as before. A timer whose command
// destroys the widget leaves nothing to run on it.
TEST_F(WidgetTree, AWidgetsOwnTimerMessageEndsWhereItRunsAlsoWhenItDestroysTheWidget) {
  auto w = std::make_unique<CTimerCountingWidget>("w", &log);
  w->SetSize({20, 20});
  int runs = 0;
  CLambdaCommand tick([&] { ++runs; });
  // Added while there is no window yet, so the provider has to accept timers before creation.
  w->GetTimerProvider()->AddTimer(50, &tick);
  ASSERT_TRUE(w->CreateOwnedByWidget(root));
  const auto message = [&](Core::ICommand* command) {
    // The command's address travels in the message and is how the widget tells which timer is
    // meant.
    SendToNativeWindow(w->GetHandle(), Message::Timer, reinterpret_cast<std::uintptr_t>(command), 0);
  };
  message(&tick);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(w->handledTimers, 0);
  // Never added as a timer, so its address is unknown to the widget: the command must not run, and
  // the message goes to the normal handling.
  CLambdaCommand stranger([&] { ADD_FAILURE() << "not the widget's timer"; });
  message(&stranger);
  EXPECT_EQ(w->handledTimers, 1);
  w->GetTimerProvider()->RemoveTimer(&tick, false);

  // Deletes the widget from inside its own message, so nothing may touch the object once the
  // command returns.
  CLambdaCommand destroyer([&] { w.reset(); });
  w->GetTimerProvider()->AddTimer(50, &destroyer);
  message(&destroyer);
  EXPECT_EQ(w, nullptr);
}

// Reads one pixel of an image surface with 32 bits a pixel and drops the top byte, so results
// compare as plain RGB. The point has to lie inside the surface; it is not checked.
std::uint32_t PixelOf(cairo_surface_t* surface, int x, int y) {
  // Cairo wants pending drawing finished before the pixels are read directly.
  cairo_surface_flush(surface);
  const auto* data = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface));
  return data[y * (cairo_image_surface_get_stride(surface) / 4) + x] & 0xFFFFFF;
}

// Draws a subtree without the host's paint, first through the recursive drawer and then through
// the widget's own drawer at several opacities.
TEST_F(WidgetTree, DrawersPaintTheSubtreeAndKeepACacheOnlyWhileTranslucent) {
  auto a = Make("a", {0, 0, 40, 40});
  auto b = Make("b", {10, 10, 10, 10}, a.get());
  auto hidden = Make("hidden", {30, 30, 10, 10}, a.get());
  a->SetColour(1, 0, 0);
  b->SetColour(0, 1, 0);
  hidden->SetColour(0, 0, 1);
  hidden->Show(false);
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 40);
  cairo_t* cr = cairo_create(image);
  {
    // Wraps the context for the recursive drawer only; the calls further down take the cairo
    // context itself.
    Graphics::CairoDrawSurface surface(cr);
    a->GetRecursiveDrawer()->Draw(surface);
  }
  EXPECT_EQ(PixelOf(image, 5, 5), 0xFF0000u);
  EXPECT_EQ(PixelOf(image, 15, 15), 0x00FF00u);
  // Inside the hidden child's area, so the parent's red proves that the child was skipped.
  EXPECT_EQ(PixelOf(image, 35, 35), 0xFF0000u);

  struct Case {
    float opacity;
    // The cases run on one widget, so the last also shows that a cache already made is dropped
    // again. The limit lies between 0.998, which needs a cache, and 0.999, which passes for
    // opaque.
    bool cache;
  } cases[] = {{0.999f, false}, {0.998f, true}, {0.5f, true}, {1.0f, false}};
  for (const Case& c : cases) {
    a->SetOpacity(c.opacity);
    a->GetDrawer()->Draw(cr);
    EXPECT_EQ(a->GetDrawer()->HasCache(), c.cache) << c.opacity;
  }
  a->Show(false);
  // Taken after the cases above have painted, so only a draw of the hidden widget could change it.
  const int paints = a->graphics.paints;
  a->GetDrawer()->Draw(cr);
  EXPECT_EQ(a->graphics.paints, paints);
  cairo_destroy(cr);
  cairo_surface_destroy(image);
}

// Drawing may leave its path on the context (the *_preserve operations do): a window painted
// after it is still clipped to its own bounds, not to them joined with that path.
TEST_F(WidgetTree, APathLeftByAWindowsDrawingWidensNoLaterClip) {
  auto a = Make("a", {0, 0, 50, 50}), b = Make("b", {100, 0, 50, 50});
  auto inner = Make("inner", {10, 10, 20, 20}, b.get());
  a->SetColour(1, 0, 0);
  b->SetColour(0, 0, 1);
  inner->SetColour(0, 1, 0);
  // Both leave a rectangle reaching from -1000 to 2000 each way. Joined to a later clip it would
  // let the next colour run over the whole buffer.
  a->graphics.leavesPath = b->graphics.leavesPath = true;
  UpdateVirtualHost(rootHandle);
  cairo_surface_t* buffer = GetVirtualBackBuffer(rootHandle);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(PixelOf(buffer, 10, 10), 0xFF0000u);
  EXPECT_EQ(PixelOf(buffer, 105, 5), 0x0000FFu);
  EXPECT_EQ(PixelOf(buffer, 115, 15), 0x00FF00u);
  // Inside b but to the right of its child, which ends at 100 + 10 + 20 = 130: green here would
  // mean that the child's clip had grown.
  EXPECT_EQ(PixelOf(buffer, 135, 15), 0x0000FFu);
  // Between and below them the window colour stays.
  EXPECT_EQ(PixelOf(buffer, 75, 10), 0xFFFFFFu);
  EXPECT_EQ(PixelOf(buffer, 120, 100), 0xFFFFFFu);
}

// Takes a snapshot, because the back buffer is painted over by later updates. The caller destroys
// the copy.
cairo_surface_t* CopyOf(cairo_surface_t* surface) {
  cairo_surface_t* copy =
      cairo_surface_create_similar_image(surface, CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(surface),
                                         cairo_image_surface_get_height(surface));
  cairo_t* cr = cairo_create(copy);
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  return copy;
}

// Damage in places far apart is painted place by place: each damaged pixel as a whole repaint
// paints it, every other pixel left as it was.
TEST_F(WidgetTree, DamageInSeveralPlacesPaintsThemAsAWholeRepaintWould) {
  auto back = Make("back", {0, 0, 300, 200}), a = Make("a", {10, 10, 40, 40});
  auto b = Make("b", {200, 120, 60, 60}), across = Make("across", {30, 30, 220, 120});
  back->SetColour(0.5, 0.5, 0.5);
  a->SetColour(1, 0, 0);
  b->SetColour(0, 0, 1);
  across->SetColour(0, 1, 0);
  // Half transparent over parts of both others, so a place painted twice, or without what lies
  // below it, would show a different mix.
  across->SetOpacity(0.5f);
  UpdateVirtualHost(rootHandle);
  cairo_surface_t* buffer = GetVirtualBackBuffer(rootHandle);
  ASSERT_NE(buffer, nullptr);
  // The picture before the change, which the pixels outside the damage have to keep.
  cairo_surface_t* old = CopyOf(buffer);
  // New colours everywhere; three places damaged, two of them touching in an L.
  back->graphics.red = a->graphics.green = b->graphics.red = across->graphics.blue = 1;
  // The first two meet at x = 35 and the third lies apart. None overlap, so together they cover
  // 900 + 300 + 6400 = 7600 pixels.
  const Core::C2DRectangle damaged[] = {{5, 5, 30, 30}, {35, 12, 10, 30}, {190, 110, 80, 80}};
  for (const Core::C2DRectangle& rect : damaged) InvalidateVirtualArea(rootHandle, rect);
  UpdateVirtualHost(rootHandle);
  // Saved before the whole repaint below turns the same buffer into the reference.
  cairo_surface_t* partial = CopyOf(buffer);
  InvalidateVirtualArea(rootHandle, {0, 0, 300, 200});
  UpdateVirtualHost(rootHandle);
  int wrong = 0, changed = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) {
      const bool inDamage = std::any_of(std::begin(damaged), std::end(damaged), [&](const auto& r) {
        return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
      });
      // Inside the damage the whole repaint is right, elsewhere the old picture.
      const std::uint32_t expected = inDamage ? PixelOf(buffer, x, y) : PixelOf(old, x, y);
      if (PixelOf(partial, x, y) != expected) ++wrong;
      // Counts the damaged pixels whose colour really changed. Without it the comparison could
      // pass on pictures that all look the same.
      if (inDamage && PixelOf(old, x, y) != expected) ++changed;
    }
  EXPECT_EQ(wrong, 0);
  // Nearly all of the 7600 damaged pixels.
  EXPECT_GT(changed, 7000);
  cairo_surface_destroy(partial);
  cairo_surface_destroy(old);
}

TEST_F(WidgetTree, HoverComesOnceAfterThePointerRests) {
  CManualClock clock;
  // Built on the manual clock, so the pointer's rest is measured in steps the test sets.
  CGuiLoop timed(&clock);
  auto a = Make("a", {20, 20, 50, 50});
  std::vector<Core::C2DPoint> hovers;
  CLambdaArgCommand<const Core::C2DPoint&> onHover([&](const Core::C2DPoint& p) { hovers.push_back(p); });
  a->GetMouseHoverEvents().AddListener(&onHover);
  Route(Message::MouseMove, 0, 30, 30);
  clock.now += 300'000'000;
  // The second move starts the wait again. 399 ms after it nothing may have come, though 699 ms
  // have passed since the first.
  Route(Message::MouseMove, 0, 32, 31);
  clock.now += 399'000'000;
  while (timed.RunOnce(0)) {
  }
  EXPECT_TRUE(hovers.empty());
  // Now 401 ms since the last move, so the hover is due.
  clock.now += 2'000'000;
  while (timed.RunOnce(0)) {
  }
  // Two more seconds at rest must not bring a second one.
  clock.now += 2'000'000'000;
  while (timed.RunOnce(0)) {
  }
  // In the widget's own coordinates and from the last move: 32 - 20 = 12 and 31 - 20 = 11.
  EXPECT_EQ(hovers, std::vector<Core::C2DPoint>{Core::C2DPoint(12, 11)});
  a->GetMouseHoverEvents().RemoveListener(&onHover);
}

TEST_F(WidgetTree, ManyInvalidationsBeforeARoundGiveOnePaint) {
  CManualClock clock;
  CGuiLoop timed(&clock);
  auto a = Make("a", {0, 0, 50, 50});
  // Gets the first paint of the new widget out of the way, so the count below starts from a
  // settled tree.
  PaintRound(clock, timed);
  const int paints = a->graphics.paints;
  a->Invalidate({0, 0, 10, 10});
  // Passing true brings no extra paint here: the three requests still end in one.
  a->Redraw({20, 20, 10, 10}, true);
  a->InvalidateAll();
  PaintRound(clock, timed);
  EXPECT_EQ(a->graphics.paints, paints + 1);
  // The paint covers the three requests together, and the last one asked for the whole widget.
  EXPECT_EQ(GetLastRenderedArea(rootHandle), Core::C2DRectangle(0, 0, 50, 50));
}

std::uint32_t PixelOf(cairo_surface_t* surface, int x, int y);

// A drag's motions and a meter's steps come faster than frames: what comes within a frame of
// the last paint waits and is painted once, as it last is, by the first round with damage after
// the frame's time, or by the loop's timer half a frame later when no such round comes.
TEST_F(WidgetTree, ABurstOfDamageWithinAFrameIsPaintedOnceAfterTheFramesTimeAsItLastIs) {
  CManualClock clock;
  CGuiLoop timed(&clock);
  auto a = Make("a", {0, 0, 50, 50});
  // One and a half frames after the paint, when the loop's own timer steps in.
  const std::int64_t latest = kFrameNs + kFrameNs / 2;
  for (const bool damageAfterTheFrame : {true, false}) {
    SCOPED_TRACE(damageAfterTheFrame ? "a round with damage after the frame" : "no round comes");
    a->InvalidateAll();
    PaintRound(clock, timed);
    const std::int64_t painted = clock.now;
    const int paints = a->graphics.paints;
    // Each time is counted from the last paint, with the blue part of the colour then set. The
    // three lie within one frame, and only the last colour may be seen.
    const std::pair<std::int64_t, double> burst[] = {{1'000'000, 0.0}, {6'000'000, 0.5}, {12'000'000, 1.0}};
    for (const auto& [at, blue] : burst) {
      clock.now = painted + at;
      a->SetColour(1, 0, blue);
      a->InvalidateAll();
      while (timed.RunOnce(0)) {
      }
      EXPECT_EQ(a->graphics.paints, paints) << "damage " << at / 1'000'000 << " ms after the paint";
      // The loop's timer wakes a host that watches the descriptors, in case no round comes.
      EXPECT_EQ(timed.TimeToNextTimer(), painted + latest - clock.now);
    }
    // One nanosecond before the frame's time, so even new damage still has to wait.
    clock.now = painted + kFrameNs - 1;
    a->Invalidate({0, 0, 5, 5});
    timed.RunOnce(0);
    EXPECT_EQ(a->graphics.paints, paints);
    if (damageAfterTheFrame) {
      // Exactly at the frame's time, which is already late enough.
      clock.now = painted + kFrameNs;
      a->SetColour(0, 1, 0);
      // A small corner only, yet the whole widget turns green: the earlier damage is still waiting
      // and is painted along with it.
      a->Invalidate({40, 40, 5, 5});
    } else {
      // The last moment before the timer is due: a round without new damage does not paint early.
      clock.now = painted + latest - 1;
      timed.RunOnce(0);
      EXPECT_EQ(a->graphics.paints, paints);
      clock.now = painted + latest;
    }
    timed.RunOnce(0);
    EXPECT_EQ(a->graphics.paints, paints + 1);
    // The point lies outside the small corner damaged last. Green is the colour set after the
    // frame; without that damage it is red plus the last blue of the burst.
    EXPECT_EQ(PixelOf(GetVirtualBackBuffer(rootHandle), 20, 20), damageAfterTheFrame ? 0x00FF00u : 0xFF00FFu);
    EXPECT_EQ(timed.TimeToNextTimer(), -1) << "nothing waits after the paint";
    while (timed.RunOnce(0)) {
    }
    EXPECT_EQ(a->graphics.paints, paints + 1);
  }
}

// A change after a quiet spell shows at once: painted at the end of the round it came in,
// also when a paint came shortly before the spell began.
TEST_F(WidgetTree, DamageAfterAQuietSpellIsPaintedInTheSameRound) {
  CManualClock clock;
  CGuiLoop timed(&clock);
  auto a = Make("a", {0, 0, 50, 50});
  PaintRound(clock, timed);
  // Begins with a spell of exactly one frame, the shortest that counts as quiet.
  for (const std::int64_t quiet : {kFrameNs, 3 * kFrameNs, std::int64_t(2'000'000'000)}) {
    clock.now += quiet;
    const int paints = a->graphics.paints;
    // The colour changes for the first spell and again for the second, so the pixel check there
    // cannot pass on an older picture.
    a->SetColour(0, quiet == kFrameNs ? 1 : 0, 1);
    a->Invalidate({0, 0, 10, 10});
    // One round only: the paint has to come at its end and not in the next.
    timed.RunOnce(0);
    EXPECT_EQ(a->graphics.paints, paints + 1) << "after " << quiet / 1'000'000 << " ms";
    EXPECT_EQ(PixelOf(GetVirtualBackBuffer(rootHandle), 5, 5), quiet == kFrameNs ? 0x00FFFFu : 0x0000FFu);
  }
  // Damage made while no round runs (a host's timer called us) is painted by the next round.
  clock.now += kFrameNs;
  const int paints = a->graphics.paints;
  a->InvalidateAll();
  timed.RunOnce(0);
  EXPECT_EQ(a->graphics.paints, paints + 1);
}

// What the screen lost shows the server's background until painted: an area exposed (a menu
// closed over the window) or a window never painted yet does not wait for the frame.
TEST_F(WidgetTree, WhatTheScreenLostIsPaintedInTheSameRoundWithinAFrame) {
  CManualClock clock;
  CGuiLoop timed(&clock);
  auto a = Make("a", {0, 0, 50, 50});
  PaintRound(clock, timed);
  // Far inside the frame after the last paint, where ordinary damage would wait.
  clock.now += 1'000'000;
  ExposeVirtualHost(rootHandle, {10, 10, 40, 20});
  timed.RunOnce(0);
  EXPECT_FALSE(IsVirtualPaintPending()) << "the exposed area";

  NativeWindowParams params;
  params.virtualChild = true;
  params.style = Style::Visible;
  params.rect = {0, 0, 60, 40};
  const NativeHandle second = CreateNativeWindow(params, nullptr);
  // Another free-standing root that has no back buffer content yet, unlike the fixture's.
  ASSERT_NE(second, 0u);
  clock.now += 1'000'000;
  timed.RunOnce(0);
  EXPECT_FALSE(IsVirtualPaintPending()) << "the new window";
  EXPECT_NE(GetVirtualBackBuffer(second), nullptr);
  // Damage of windows already shown still waits for the frame.
  clock.now += 1'000'000;
  // The same short distance in time, but this area is still on the screen, so the frame's limit
  // holds again.
  a->InvalidateAll();
  timed.RunOnce(0);
  EXPECT_TRUE(IsVirtualPaintPending());
  // It does not hang under the fixture's root, so TearDown would not remove it and would count it
  // as left over.
  DestroyNativeWindow(second);
}

TEST_F(WidgetTree, SystemFunctionsWorkThroughTheWidgetOfAHandle) {
  CManualClock clock;
  CGuiLoop timed(&clock);
  auto a = Make("a", {10, 10, 100, 100}), b = Make("b", {150, 10, 40, 40});
  auto nested = Make("nested", {5, 5, 20, 20}, a.get());
  NativeWindowParams bare;
  bare.parent = rootHandle;
  bare.virtualChild = true;
  bare.rect = {0, 0, 7, 8};
  // Has a size but no widget, to check that the functions also answer for a window the framework
  // does not know.
  const NativeHandle plain = CreateNativeWindow(bare, nullptr);

  EXPECT_EQ(GetTopLevelWindow(*nested), rootHandle);
  EXPECT_TRUE(IsFrameworkWindow(nested->GetHandle()));
  EXPECT_FALSE(IsFrameworkWindow(plain));
  EXPECT_EQ(GetWindowSize(nested->GetHandle()), Core::C2DSize(20, 20));
  EXPECT_EQ(GetWindowSize(plain), Core::C2DSize(7, 8));
  // The free-standing root lies at the origin, so screen points equal root points: 10 + 5 + 1 = 16
  // and 10 + 5 + 2 = 17.
  EXPECT_EQ(ConvertClientToScreen(*nested, {1, 2}), Core::C2DPoint(16, 17));
  EXPECT_EQ(ConvertScreenToClient(*nested, {16, 17}), Core::C2DPoint(1, 2));
  // A framework widget with opacity 0.5 is not opaque, through its own state.
  SetWindowOpacity(b->GetHandle(), 0.5f);
  // Set through the handle and read from the widget, so there is one opacity and not a second one
  // kept for the window.
  EXPECT_FLOAT_EQ(b->GetOpacity(), 0.5f);
  EXPECT_FALSE(IsOpaqueWindow(b->GetHandle()));
  EXPECT_TRUE(IsOpaqueWindow(a->GetHandle()));
  SetParentWindow(nested->GetHandle(), b->GetHandle());
  EXPECT_EQ(nested->GetParentWidget(), b.get());
  // The transparent widget above gets the overlapping part redrawn.
  PaintRound(clock, timed);
  const int paints = b->graphics.paints;
  // b was made later and so stands above a, and it is half transparent: what changes below it
  // shows through, so it has to be painted again.
  RedrawTransparentWindowsAbove(*a, {0, 0, 200, 50});
  PaintRound(clock, timed);
  EXPECT_EQ(b->graphics.paints, paints + 1);
  DestroyNativeWindow(plain);
}

TEST(WidgetContent, AWindowNeverKeepsItsDeletedContentWidget) {
  {
    CFrameWindow window;
    auto content = std::make_unique<CTestWidget>();
    content->CreateInWindow(&window);
    EXPECT_EQ(window.GetContent(), content.get());
    // The content goes while the window stays, and must take itself out of the window.
    content.reset();
    EXPECT_EQ(window.GetContent(), nullptr);
  }
  // The other order: the window goes first.
  auto content = std::make_unique<CTestWidget>();
  {
    CFrameWindow window;
    content->CreateInWindow(&window);
  }
  // Its window no longer exists, so the destructor may not reach for it.
  content.reset();
}

TEST_F(WidgetTree, ADetachedAdapterLetsTheWindowGoAndStays) {
  NativeWindowParams bare;
  bare.parent = rootHandle;
  bare.virtualChild = true;
  const NativeHandle plain = CreateNativeWindow(bare, nullptr);
  auto* adapter = dynamic_cast<CWidgetAdapter*>(GetWidgetForWindow(plain));
  ASSERT_NE(adapter, nullptr);
  // Cuts the tie on both sides: the window forgets the adapter, and the adapter no longer counts
  // as created.
  adapter->Detach();
  // This lookup only finds a widget, whereas GetWidgetForWindow would make a new adapter for the
  // bare window.
  EXPECT_EQ(GetWidgetFromWindow(plain), nullptr);
  EXPECT_FALSE(adapter->IsCreated());
  DestroyNativeWindow(plain);
  // After the detach the window's end does not delete the adapter, so the test has to.
  delete adapter;
}

}  // namespace
// Window calls from a thread that is not the window's are refused and reported:
// fatal with the thread checks on, counted otherwise; no loop is made for that
// thread either way.
TEST_F(WidgetTree, WindowCallsFromAnotherThreadTripTheThreadCheck) {
  auto a = Make("a", {0, 0, 10, 10});
  const NativeHandle handle = a->GetHandle();
  const auto invalidate = [&] {
    std::thread worker([&] {
      InvalidateVirtualArea(handle, {0, 0, 5, 5});
      // The refused call must not have made a loop for the worker in passing.
      EXPECT_EQ(CGuiLoop::Current(), nullptr);
    });
    // Joined before the lambda returns, since the worker uses the handle by reference and the
    // counter is read right afterwards.
    worker.join();
  };
#if WEXEL_THREAD_CHECKS
  // Runs the death test in a freshly started process, which is the dependable way once threads are
  // involved.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(invalidate(), "an invalidate on window .* not the window's");
#else
  // Compared as a difference, because the counter may already hold reports from earlier tests.
  const std::size_t before = GetWindowThreadFaultCount();
  invalidate();
  std::thread creator([&] {
    NativeWindowParams params;
    params.virtualChild = true;
    params.parent = handle;
    // A refused creation answers with the zero handle, and a refused send with zero.
    EXPECT_EQ(CreateNativeWindow(params, nullptr), 0u);
    EXPECT_EQ(SendToNativeWindow(handle, Message::Paint, 0, 0), 0);
  });
  creator.join();
  // One report for each refused call: the invalidation, the creation and the send.
  EXPECT_EQ(GetWindowThreadFaultCount(), before + 3);
  EXPECT_EQ(GetVirtualChildren(handle).size(), 0u);
#endif
}

}  // namespace Wexel::GUI::Testing

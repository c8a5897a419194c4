// The host's drag source and drop target bridges, driven as the platform's drag
// and drop would drive them, over fake sources and targets that log their calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "core/Clipboard.h"
#include "tests/gui/lightwidgets/LightTestSupport.h"

namespace Wexel::GUI::Testing {
namespace {

using Strings = std::vector<std::string>;
using TypeList = std::vector<const char*>;
using TypeIterator = Containers::TStdConstValueIterator<const char*, TypeList>;

// The fakes log positions in this form. They are relative to the light widget, not the host, so
// (60, 25) on the host reads as 10,15 in B.
std::string At(const IMouseEvent& e) {
  return std::to_string(e.GetPosition().x) + "," + std::to_string(e.GetPosition().y);
}

// Takes over the iterator and deletes it. A null iterator gives an empty list, so a test that
// cares about the difference has to compare the pointer itself.
Strings Names(Containers::IConstValueIterator<const char*>* iterator) {
  std::unique_ptr<Containers::IConstValueIterator<const char*>> owned(iterator);
  Strings names;
  if (owned)
    for (owned->First(); !owned->IsDone(); owned->Next()) names.emplace_back(owned->Current());
  return names;
}

// The left and top edges belong to the rectangle, the right and bottom ones do not: {0, 0, 15, 30}
// holds x 0 to 14.
bool Inside(const Core::C2DRectangle& r, const Core::C2DPoint& p) {
  return p.x >= r.x && p.y >= r.y && p.x < r.x + r.width && p.y < r.y + r.height;
}

// Nothing is read or written: the bridges only pass the clipboard on.
class CNullClipboard : public System::IClipboard {
 public:
  bool Clear() override { return false; }
  bool SetData(const void*, std::int32_t, const char*) override { return false; }
  bool HasFormat(const char*) override { return false; }
  std::uint32_t GetSequenceNumber() override { return 0; }
  Core::IConstBuffer* GetData(const char*) override { return nullptr; }
  Containers::IConstValueIterator<const char*>* CreateFormatsIterator() override { return nullptr; }
};

// Logs the drag calls it gets under its name. Several fakes write to one log, so a test can check
// the order of calls between widgets as well as within one. The log is held by reference and has
// to outlive the source.
class CFakeSource : public IDragDropSource {
 public:
  CFakeSource(std::string name, Strings& log, Core::C2DRectangle area = {0, 0, 1000, 1000})
      : m_name(std::move(name)), m_log(log), m_area(area) {}
  Containers::IConstValueIterator<const char*>* BuildSupportedTypesIterator() const override {
    return new TypeIterator(types);
  }
  // Logging from a const method compiles because m_log is a reference: const protects the binding,
  // not the strings behind it.
  bool SaveDataForType(System::IClipboard&, const char* type) const override {
    m_log.push_back(m_name + " save " + type);
    return true;
  }
  bool HitTest(const Core::C2DPoint& p) override { return Inside(m_area, p); }
  // Hands out the address of a member, so a test can recognise exactly whose image came through
  // the bridge.
  Graphics::I2DGraphics* GetDragImage() override { return &image; }
  Core::C2DPoint GetDragImageOrigin() override { return {2, 3}; }
  // Compares the text, not the pointer, and looks at the first type alone, so the list of types
  // must not be empty.
  bool HasDataType(const char* type) override { return std::string(type) == types[0]; }
  int BeginDrag(const IMouseEvent& e) override {
    m_log.push_back(m_name + " begin " + At(e));
    return kDragDropCopy | kDragDropMove;
  }
  bool GiveFeedback(DragDropOperation op) override {
    m_log.push_back(m_name + " feedback " + std::to_string(op));
    return true;
  }
  void EndDrag(DragDropOperation op) override { m_log.push_back(m_name + " end " + std::to_string(op)); }

  TypeList types{"text"};
  CTestContent image;

 private:
  std::string m_name;
  Strings& m_log;
  Core::C2DRectangle m_area;
};

// Answers a drag step with a fixed operation and logs it. A test can change the types before
// registering, choose the answer, and hang code on the leave and drop calls to disturb the bridge
// in the middle of a step.
class CFakeTarget : public IDragDropTarget {
 public:
  CFakeTarget(std::string name, Strings& log, TypeList types)
      : types(std::move(types)), m_name(std::move(name)), m_log(log) {}
  bool HitTest(const Core::C2DPoint&) override { return true; }
  Containers::IConstValueIterator<const char*>* BuildSupportedTypesIterator() const override {
    return new TypeIterator(types);
  }
  DragDropOperation DragEnter(System::IClipboard& c, const IMouseEvent& e, int allowed) override {
    return Step("enter", c, e, allowed);
  }
  DragDropOperation DragOver(System::IClipboard& c, const IMouseEvent& e, int allowed) override {
    return Step("over", c, e, allowed);
  }
  void DragLeave() override {
    m_log.push_back(m_name + " leave");
    // The hook runs after the call is logged, so the leave is on record even when the hook
    // unregisters targets.
    if (onLeave) onLeave();
  }
  DragDropOperation CanDrop(System::IClipboard& c, const IMouseEvent& e, int allowed) override {
    return Step("candrop", c, e, allowed);
  }
  DragDropOperation Drop(System::IClipboard& c, const IMouseEvent& e, int allowed) override {
    // The result is held in a local before the hook runs, so what the hook takes away cannot
    // change the answer.
    const DragDropOperation done = Step("drop", c, e, allowed);
    if (onDrop) onDrop();
    return done;
  }

  TypeList types;
  DragDropOperation answer = kDragDropCopy;
  // The fixture sets this for A and B. A target that is to receive a step needs it set, because
  // the comparison in Step fails against null.
  System::IClipboard* expected = nullptr;
  std::function<void()> onLeave, onDrop;

 private:
  // The common part of the four steps that carry a clipboard. A line reads "A over 11,10 1": name,
  // step, local position, allowed operations. The answer is returned as it is, without being
  // checked against what is allowed.
  DragDropOperation Step(const char* what, System::IClipboard& c, const IMouseEvent& e, int allowed) {
    EXPECT_EQ(&c, expected) << "the clipboard is passed on";
    m_log.push_back(m_name + " " + what + " " + At(e) + " " + std::to_string(allowed));
    return answer;
  }
  std::string m_name;
  Strings& m_log;
};

// A light widget whose source and target die with it, as a skin element's do.
class CDragWidget : public CTestWidget {
 public:
  CDragWidget(const std::string& name, Strings& log, TypeList types = {"text"})
      : CTestWidget({30, 30}), source(name, log), target(name, log, std::move(types)) {}
  CFakeSource source;
  CFakeTarget target;
};

// Logs what the host hears of its bridges.
class CRecordingHost : public CTestHost {
 public:
  // The overrides log and do not call the base class, so the log shows exactly when a bridge is
  // put on the host or taken off.
  CRecordingHost(ILightWidget* root, Strings& log) : CTestHost(root, 0), m_log(log) {}
  void AddDragSource(IDragDropSource*) override { m_log.push_back("host +source"); }
  void RemoveDragSource(IDragDropSource*) override { m_log.push_back("host -source"); }
  void AddDropTarget(IDragDropTarget*) override { m_log.push_back("host +target"); }
  void RemoveDropTarget(IDragDropTarget*) override { m_log.push_back("host -target"); }

 private:
  Strings& m_log;
};

// A root that takes no drag itself, with A at (10, 10) and B at (50, 10), both 30 x 30.
class LightDragDrop : public ::testing::Test {
 protected:
  // A covers x 10 to 39 and B x 50 to 79, both y 10 to 39. The gap at x 40 to 49 gives the tests a
  // place that neither widget covers.
  LightDragDrop() {
    root.content.opaque = false;
    root.AddChild(a.get(), 0, nullptr);
    root.AddChild(b.get(), 0, nullptr);
    a->SetPosition({10, 10});
    b->SetPosition({50, 10});
    a->target.expected = &clipboard;
    b->target.expected = &clipboard;
  }
  // The host hands out its input manager as an interface. The cast gives access to the bridges and
  // their counts.
  CLightWidgetAdapter::CInputManager& Manager() {
    return static_cast<CLightWidgetAdapter::CInputManager&>(host.GetInputManager());
  }
  CLightWidgetAdapterDragSource* SourceBridge() { return Manager().GetDragSourceBridge(); }
  // Fetched anew for each step, because the bridge exists just as long as a target is registered:
  // removing the last one makes this null, and a later registration creates a bridge again.
  CLightWidgetAdapterDropTarget* TargetBridge() { return Manager().GetDropTargetBridge(); }
  // Each bridge step with an event at (x, y) of the host.
  DragDropOperation Enter(int x, int y, int allowed = 3) {
    return Step(&IDragDropTarget::DragEnter, x, y, allowed);
  }
  DragDropOperation Over(int x, int y, int allowed = 3) {
    return Step(&IDragDropTarget::DragOver, x, y, allowed);
  }
  DragDropOperation CanDrop(int x, int y) { return Step(&IDragDropTarget::CanDrop, x, y, 3); }
  DragDropOperation Drop(int x, int y) { return Step(&IDragDropTarget::Drop, x, y, 3); }
  // Takes the step as a pointer to an interface method, and calling through it still dispatches to
  // the bridge's override. At least one target has to be registered, or there is no bridge to
  // call. The coordinates are the host's.
  DragDropOperation Step(DragDropOperation (IDragDropTarget::*step)(System::IClipboard&, const IMouseEvent&,
                                                                    int),
                         int x, int y, int allowed) {
    CMouse m(Message::MouseMove, x, y, MouseKey::Left);
    return (TargetBridge()->*step)(clipboard, m.event, allowed);
  }
  // The order of declaration matters. Members are destroyed in reverse, so the host goes first
  // while the widgets still live, then B, A and the root, and last the clipboard and the logs they
  // refer to.
  Strings log, hostLog;
  CNullClipboard clipboard;
  CTestWidget root{{100, 100}};
  std::unique_ptr<CDragWidget> a = std::make_unique<CDragWidget>("A", log),
                               b = std::make_unique<CDragWidget>("B", log);
  CRecordingHost host{&root, hostLog};
};

TEST_F(LightDragDrop, ADragStartsAtTheLightSourceUnderThePointerAndEndsThere) {
  a->AddDragSource(&a->source);
  b->AddDragSource(&b->source);
  // The second source finds the bridge already in place, so the host hears nothing more.
  EXPECT_EQ(hostLog, (Strings{"host +source"})) << "one bridge for the whole tree";
  CLightWidgetAdapterDragSource* bridge = SourceBridge();
  ASSERT_NE(bridge, nullptr);
  EXPECT_TRUE(bridge->HitTest({20, 20}));
  EXPECT_FALSE(bridge->HitTest({45, 20})) << "between A and B";

  CMouse press(Message::MouseMove, 60, 25, MouseKey::Left);
  // The operations offered by B's source come back through the bridge, and from here on B is the
  // current widget that the following calls are passed to.
  EXPECT_EQ(bridge->BeginDrag(press.event), kDragDropCopy | kDragDropMove);
  EXPECT_EQ(bridge->GetCurrentWidget(), b.get());
  EXPECT_EQ(bridge->GetDragImage(), &b->source.image);
  // B stands at (50, 10) and its source's image origin is (2, 3).
  EXPECT_EQ(bridge->GetDragImageOrigin(), Core::C2DPoint(52, 13)) << "B's place plus its source's origin";
  EXPECT_TRUE(bridge->HasDataType("text"));
  EXPECT_EQ(Names(bridge->BuildSupportedTypesIterator()), (Strings{"text"}));
  EXPECT_TRUE(bridge->SaveDataForType(clipboard, "text"));
  EXPECT_TRUE(bridge->GiveFeedback(kDragDropMove));
  bridge->EndDrag(kDragDropMove);
  // The press at (60, 25) reaches B as (10, 15). A is registered too, but does not appear in the
  // log.
  EXPECT_EQ(log, (Strings{"B begin 10,15", "B save text", "B feedback 2", "B end 2"}));

  // Without a current source every answer is empty.
  EXPECT_EQ(bridge->GetDragImage(), nullptr);
  EXPECT_FALSE(bridge->HasDataType("text"));
  EXPECT_EQ(bridge->BuildSupportedTypesIterator(), nullptr);
  EXPECT_FALSE(bridge->GiveFeedback(kDragDropCopy));
  CMouse nowhere(Message::MouseMove, 45, 20, MouseKey::Left);
  // A drag that starts in the gap finds no source and leaves the bridge without a current one,
  // hence the zero origin below.
  EXPECT_EQ(bridge->BeginDrag(nowhere.event), kDragDropNone);
  EXPECT_EQ(bridge->GetDragImageOrigin(), Core::C2DPoint(0, 0));
}

// Which light widget and source a drag starts from, over the fixture's A and B.
TEST_F(LightDragDrop, TheDeepestEnabledShownWidgetAndItsNewestHittingSourceAreFound) {
  Strings unused;
  // Covers x 0 to 14 of A, which is 10 to 24 on the host. It is added after A's own source and is
  // asked before it.
  CFakeSource leftHalf("L", unused, {0, 0, 15, 30});
  a->AddDragSource(&a->source);
  a->AddDragSource(&leftHalf);
  CDragWidget inner("I", log);
  a->AddChild(&inner, 0, nullptr);
  inner.content.SetSize({10, 10});
  // The position is relative to A, so on the host the child starts at (10 + 20, 10 + 20) = (30,
  // 30).
  inner.SetPosition({20, 20});
  inner.AddDragSource(&inner.source);

  struct Case {
    const char* what;
    Core::C2DPoint at;
    ILightWidget* widget;
    IDragDropSource* source;
  };
  // Traced in A's coordinates, (15, 15) is (5, 5), inside both sources, and the newer one wins.
  // (35, 15) is (25, 5), which the left half misses. (35, 35) lies in A's source as well, but the
  // child is deeper. At x 30, exactly on the child's left edge, the child is not hit, and A's
  // source answers.
  const Case cases[] = {
      {"newest source that hits", {15, 15}, a.get(), &leftHalf},
      {"older source where the newest misses", {35, 15}, a.get(), &a->source},
      {"child above its parent", {35, 35}, &inner, &inner.source},
      {"child's left column goes to the parent", {30, 35}, a.get(), &a->source},
      {"no source on B", {60, 20}, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    // The search is called directly on the tree, without a bridge or a running drag.
    const auto [widget, source] = FindDragSource(&root, c.at);
    EXPECT_EQ(widget, c.widget) << c.what;
    EXPECT_EQ(source, c.source) << c.what;
  }
  inner.Enable(false);
  // The search falls back to the parent below the disabled child and does not end there with
  // nothing.
  EXPECT_EQ(FindDragSource(&root, {35, 35}).first, a.get()) << "a disabled widget offers no drag";
  a->Show(false);
  // A's own sources are still registered, but hiding A takes it and its children out of the
  // search.
  EXPECT_EQ(FindDragSource(&root, {15, 15}).first, nullptr) << "a hidden subtree is skipped";
}

TEST_F(LightDragDrop, DropTypesAreCountedAcrossWidgetsAndTheBridgeGoesWithTheLast) {
  // The types have to be in place before the target is registered, because that is when they are
  // counted.
  a->target.types = {"text", "file"};
  a->AddDropTarget(&a->target);
  b->AddDropTarget(&b->target);
  ASSERT_NE(TargetBridge(), nullptr);
  EXPECT_EQ(Names(TargetBridge()->BuildSupportedTypesIterator()), (Strings{"file", "text"}))
      << "in string order";
  // The count is by target and type: two for A and one for B. The iterator above merges them, so
  // "text" is listed once although two targets take it.
  EXPECT_EQ(Manager().GetDropTypeCount(), 3);
  // Every registration takes the bridge off the host and puts it back, so the host reads the types again.
  EXPECT_EQ(hostLog, (Strings{"host -target", "host +target", "host -target", "host +target", "host -target",
                              "host +target"}));

  a->RemoveDropTarget(&a->target);
  // A's removal lowers the count of "text" from 2 to 1 and that of "file" to 0, and a type at 0 is
  // no longer offered.
  EXPECT_EQ(Names(TargetBridge()->BuildSupportedTypesIterator()), (Strings{"text"})) << "B still takes text";
  hostLog.clear();
  b->RemoveDropTarget(&b->target);
  EXPECT_EQ(TargetBridge(), nullptr);
  EXPECT_EQ(hostLog, (Strings{"host -target"}));
  // The target is not registered any more, so this must not push the count below zero.
  b->RemoveDropTarget(&b->target);
  EXPECT_EQ(Manager().GetDropTypeCount(), 0) << "removing twice counts once";
}

TEST_F(LightDragDrop, EachDragStepReachesTheLightTargetUnderThePointer) {
  a->AddDropTarget(&a->target);
  b->AddDropTarget(&b->target);
  // A different answer from A's, so the returned operation shows which target was asked.
  b->target.answer = kDragDropMove;
  EXPECT_TRUE(TargetBridge()->HitTest({20, 20}));
  EXPECT_FALSE(TargetBridge()->HitTest({45, 20}));

  EXPECT_EQ(Enter(20, 20), kDragDropCopy);
  EXPECT_EQ(Over(21, 20, 1), kDragDropCopy);
  // Crossing from A to B makes the bridge call A's leave and then B's enter. The result is that of
  // the enter, and no separate over reaches B for this step.
  EXPECT_EQ(Over(60, 20), kDragDropMove) << "B entered";
  EXPECT_EQ(Over(45, 20), kDragDropNone) << "nothing between them";
  // The pointer was last over the gap, so no target is current. The bridge enters A before asking,
  // so that a target sees an enter ahead of the drop.
  EXPECT_EQ(CanDrop(20, 20), kDragDropCopy) << "A entered again right before the drop";
  EXPECT_EQ(Drop(20, 20), kDragDropCopy);
  // The drop has already ended the drag for A, so this adds no leave to the log.
  TargetBridge()->DragLeave();
  EXPECT_EQ(log, (Strings{"A enter 10,10 3", "A over 11,10 1", "A leave", "B enter 10,10 3", "B leave",
                          "A enter 10,10 3", "A candrop 10,10 3", "A drop 10,10 3"}));

  log.clear();
  Enter(60, 20);
  TargetBridge()->DragLeave();
  // The first leave has cleared the current target, so the second has nobody to tell.
  TargetBridge()->DragLeave();
  // Unlike CanDrop, a drop does not enter a target by itself. B is under the pointer, but without
  // an enter it is not called.
  EXPECT_EQ(Drop(60, 20), kDragDropNone) << "the drag has left";
  EXPECT_EQ(log, (Strings{"B enter 10,10 3", "B leave"}));
}

TEST_F(LightDragDrop, MovingWidgetsMovesTheirSourcesAndTypesWithThem) {
  // Registered while detached: nothing is counted until the subtree joins a tree.
  CTestWidget group({40, 40});
  CDragWidget inside("I", log, {"file"});
  group.AddChild(&inside, 0, nullptr);
  inside.AddDragSource(&inside.source);
  inside.AddDropTarget(&inside.target);
  // The registrations are kept by the widget itself. There is no host in reach yet that could
  // count them.
  EXPECT_TRUE(hostLog.empty());

  root.AddChild(&group, 0, nullptr);
  // Joining the tree counts the whole subtree: the source sits on the child of the widget that was
  // added.
  EXPECT_EQ(Manager().GetDragSourceCount(), 1);
  EXPECT_EQ(Names(TargetBridge()->BuildSupportedTypesIterator()), (Strings{"file"}));
  // Within the same tree nothing changes, however often it moves.
  a->AddChild(&group, 0, nullptr);
  group.BringToFront();
  // Moves the widget out of its group and up to the root. Doing the moves as a removal and an
  // addition is fine as long as the counts end at 1, neither lost nor doubled.
  inside.SetParent(&root, 0, nullptr);
  EXPECT_EQ(Manager().GetDragSourceCount(), 1);
  EXPECT_EQ(Manager().GetDropTypeCount(), 1);

  // Into another host: counted there and no longer here.
  CTestWidget otherRoot({100, 100});
  Strings otherLog;
  CRecordingHost other(&otherRoot, otherLog);
  // Adding the widget here takes it out of its old tree without a separate removal. It carried the
  // last source and target there, so both old bridges disappear.
  otherRoot.AddChild(&inside, 0, nullptr);
  EXPECT_EQ(SourceBridge(), nullptr);
  EXPECT_EQ(TargetBridge(), nullptr);
  auto& otherManager = static_cast<CLightWidgetAdapter::CInputManager&>(other.GetInputManager());
  EXPECT_EQ(otherManager.GetDragSourceCount(), 1);
  EXPECT_EQ(otherManager.GetDropTypeCount(), 1);
  // Detaching without a new parent also has to reach the host that was left, or its bridges would
  // stay behind for an empty tree.
  inside.SetParent(nullptr, 0, nullptr);
  EXPECT_EQ(otherManager.GetDragSourceBridge(), nullptr);
  EXPECT_EQ(otherManager.GetDropTargetBridge(), nullptr);
}

TEST(LightDragDropHost, ARootWithSourcesMakesItsBridgesWhenHostedAndLosesThemWithTheHost) {
  Strings log;
  CDragWidget root("R", log);
  // Both are registered before a host exists, so the host has to collect them from the tree when
  // it is built.
  root.AddDragSource(&root.source);
  root.AddDropTarget(&root.target);
  {
    // The inner scope ends the host while the root lives on with its source and target still
    // registered.
    CTestHost host(&root, 0);
    auto& manager = static_cast<CLightWidgetAdapter::CInputManager&>(host.GetInputManager());
    EXPECT_NE(manager.GetDragSourceBridge(), nullptr);
    EXPECT_NE(manager.GetDropTargetBridge(), nullptr);
  }
  // Hosted again: the counts did not stay with the old host.
  CTestHost again(&root, 0);
  auto& manager = static_cast<CLightWidgetAdapter::CInputManager&>(again.GetInputManager());
  // A count left over from the first host would make this 2.
  EXPECT_EQ(manager.GetDragSourceCount(), 1);
  EXPECT_EQ(manager.GetDropTypeCount(), 1);
}

// Under asan: a bridge that kept a destroyed widget, or its source or target, would reach freed memory.
TEST_F(LightDragDrop, ADestroyedLightWidgetIsForgottenByBothBridges) {
  a->AddDragSource(&a->source);
  a->AddDropTarget(&a->target);
  b->AddDropTarget(&b->target);
  CMouse press(Message::MouseMove, 20, 20, MouseKey::Left);
  SourceBridge()->BeginDrag(press.event);
  // Both bridges now hold A as their current widget, which is the state its destruction has to
  // clear.
  Enter(20, 20);
  // A is not told that the drag leaves it: its target is already going, and the log below has no
  // "A leave". The target bridge itself survives, because B is still registered.
  a.reset();
  EXPECT_EQ(SourceBridge(), nullptr) << "the last source went with A";
  EXPECT_EQ(TargetBridge()->GetCurrentWidget(), nullptr);
  EXPECT_EQ(Over(20, 20), kDragDropNone) << "nobody left there";
  EXPECT_EQ(Over(60, 20), kDragDropCopy) << "entered B without leaving A";
  EXPECT_EQ(log, (Strings{"A begin 10,10", "A enter 10,10 3", "B enter 10,10 3"}));

  // A source of a widget that stays is dropped when the widget goes, mid-drag too.
  CDragWidget c("C", log);
  root.AddChild(&c, 0, nullptr);
  c.SetPosition({10, 50});
  c.AddDragSource(&c.source);
  auto* d = new CDragWidget("D", log);
  root.AddChild(d, 1, nullptr);
  // A place apart from the other widgets, so the press at (60, 60) can start a drag from D and
  // nothing else.
  d->SetPosition({50, 50});
  d->AddDragSource(&d->source);
  CMouse onD(Message::MouseMove, 60, 60, MouseKey::Left);
  SourceBridge()->BeginDrag(onD.event);
  // Takes B out together with C and D while D is the current source of the drag. The last two
  // sources go with them, and so does the bridge.
  root.RemoveAllChildren();
  EXPECT_EQ(SourceBridge(), nullptr);
}

// Under asan: a target that unregisters the last type while it is being called deletes the bridge.
TEST_F(LightDragDrop, ATargetThatTakesTheBridgeAwayDuringItsCallEndsTheStepCleanly) {
  a->AddDropTarget(&a->target);
  // A has the sole registered target, so this deletes the bridge while its own Drop is still
  // running. The step has to return A's answer without touching the bridge's members again.
  a->target.onDrop = [this] { a->RemoveDropTarget(&a->target); };
  Enter(20, 20);
  EXPECT_EQ(Drop(20, 20), kDragDropCopy);
  EXPECT_EQ(TargetBridge(), nullptr);

  a->target.onDrop = nullptr;
  // Registering the same target again creates a new bridge for the second half.
  a->AddDropTarget(&a->target);
  b->AddDropTarget(&b->target);
  // Removes both targets during A's leave, so the bridge goes between leaving A and entering B, in
  // the middle of one DragOver.
  a->target.onLeave = [this] {
    a->RemoveDropTarget(&a->target);
    b->RemoveDropTarget(&b->target);
  };
  Enter(20, 20);
  EXPECT_EQ(Over(60, 20), kDragDropNone) << "B is not entered through a deleted bridge";
  EXPECT_EQ(TargetBridge(), nullptr);
  // The result alone does not prove it: the log confirms that B's target was not called.
  EXPECT_EQ(std::count(log.begin(), log.end(), "B enter 10,10 3"), 0);
}

}  // namespace
}  // namespace Wexel::GUI::Testing

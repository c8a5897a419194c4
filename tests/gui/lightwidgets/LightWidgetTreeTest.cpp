// The light widget tree: ownership, order, state, invalidation and lifetimes.
#include <gtest/gtest.h>

#include <memory>

#include "tests/gui/lightwidgets/LightTestSupport.h"

namespace Wexel::GUI::Testing {
namespace {

// Returns the children in iterator order, which these tests read as bottom to top: the last entry
// is the one drawn on top. The caller owns the iterator that GetChildren hands out, so the
// unique_ptr frees it; the widget pointers themselves are only borrowed.
std::vector<ILightWidget*> Children(ILightWidget& parent) {
  std::vector<ILightWidget*> out;
  std::unique_ptr<ILightWidgetIterator> it(parent.GetChildren());
  for (it->First(); !it->IsDone(); it->Next()) out.push_back(it->Current());
  return out;
}

TEST(LightWidgetTree, ChildrenKeepTheirPlaceAndOwnershipAsTheTableSays) {
  struct Case {
    const char* what;
    int sibling;             // index of the existing child named as sibling; -1 none, 9 a stranger
    std::vector<int> order;  // resulting order; 3 is the new child
  };
  // A new child lands directly above its sibling. With 0, 1, 2 present and sibling 0, child 3 goes
  // between 0 and 1, giving 0, 3, 1, 2. Sibling 2 is already the topmost, so that case looks the
  // same as having no sibling.
  const Case cases[] = {
      {"no sibling: on top", -1, {0, 1, 2, 3}},
      {"first child as sibling: second", 0, {0, 3, 1, 2}},
      {"last child as sibling: on top", 2, {0, 1, 2, 3}},
      {"a sibling that is no child: on top", 9, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    CTestWidget parent, stranger;
    CTestWidget kids[4];
    // The second argument is the ownership flag. It is 0 here because the children live on the
    // stack and the parent must not delete them.
    for (int i = 0; i < 3; ++i) parent.AddChild(&kids[i], 0, nullptr);
    // The stranger's index is tested first, since 9 would read past the end of the four kids.
    parent.AddChild(&kids[3], 0, c.sibling == 9 ? &stranger : c.sibling >= 0 ? &kids[c.sibling] : nullptr);
    std::vector<ILightWidget*> expected;
    for (int i : c.order) expected.push_back(&kids[i]);
    EXPECT_EQ(Children(parent), expected) << c.what;
    EXPECT_EQ(kids[3].GetParent(), &parent) << c.what;
    // Detaches the children while all the widgets still exist, so the end of the case does not
    // depend on the order in which they are destroyed.
    parent.RemoveAllChildren();
  }
}

TEST(LightWidgetTree, AddingAChildAgainChangesOnlyItsOwnershipAndRemovingHandsItBack) {
  CTestWidget parent;
  auto* a = new CTestWidget;
  CTestWidget b;
  parent.AddChild(a, 0, nullptr);
  parent.AddChild(&b, 0, nullptr);
  // The null sibling would put a new child on top, so a result of b, a would show that the second
  // add had moved it. Only the flag goes from 0 to 1.
  parent.AddChild(a, 1, nullptr);
  EXPECT_EQ(Children(parent), (std::vector<ILightWidget*>{a, &b})) << "its place stays";
  // The result tells whether the parent owned the child, not whether it was found: the owned a
  // gives 1, while the unowned b and a widget that is no child both give 0.
  EXPECT_EQ(parent.RemoveChild(a), 1) << "the caller owns it now";
  EXPECT_EQ(a->GetParent(), nullptr);
  EXPECT_EQ(parent.RemoveChild(a), 0) << "no longer a child";
  delete a;  // not deleted by the parent: asan would see a double free otherwise
  EXPECT_EQ(parent.RemoveChild(&b), 0);
}

TEST(LightWidgetTree, BringToFrontMovesOnTopWithItsOwnershipAndDoesNothingForARoot) {
  CTestWidget parent;
  bool deleted = false;
  // The callback runs in the widget's destructor and writes through a reference, so the flag is
  // declared before the widget.
  auto* a = new CTestWidget({10, 10}, [&] { deleted = true; });
  CTestWidget b;
  parent.AddChild(a, 1, nullptr);
  parent.AddChild(&b, 0, nullptr);
  a->BringToFront();
  EXPECT_EQ(Children(parent), (std::vector<ILightWidget*>{&b, a}));
  parent.BringToFront();
  EXPECT_EQ(parent.GetParent(), nullptr);
  // Removal deletes owned children and merely detaches the rest, which makes the ownership flag
  // visible from outside.
  parent.RemoveAllChildren();
  EXPECT_TRUE(deleted) << "still owned after moving to the front";
}

TEST(LightWidgetTree, RemoveAllChildrenDeletesOwnedChildrenAndDetachesTheOthers) {
  // On the heap so that the parent can be destroyed before the child it did not own.
  auto parent = std::make_unique<CTestWidget>();
  bool deleted = false;
  parent->AddChild(new CTestWidget({10, 10}, [&] { deleted = true; }), 1, nullptr);
  CTestWidget kept;
  parent->AddChild(&kept, 0, nullptr);
  parent->RemoveAllChildren();
  EXPECT_TRUE(deleted);
  EXPECT_EQ(kept.GetParent(), nullptr) << "no link to a parent that may go away";
  EXPECT_EQ(parent->GetChildCount(), 0u);
  parent.reset();
  kept.Invalidate({0, 0, 5, 5});  // would reach the deleted parent under asan
}

TEST(LightWidgetTree, ADestroyedChildLeavesItsParent) {
  CTestWidget parent;
  auto* child = new CTestWidget;
  parent.AddChild(child, 1, nullptr);
  // Deleted directly although the parent owns it. If the child stayed in the list, the parent's
  // destructor would delete it a second time.
  delete child;
  EXPECT_EQ(parent.GetChildCount(), 0u);
}

TEST(LightWidgetState, ShowAndHideInvalidateAndBroadcastOnce) {
  CTestWidget parent({50, 50});
  CTestWidget child({10, 10});
  CTestWidget grandChild({5, 5});
  parent.AddChild(&child, 0, nullptr);
  child.AddChild(&grandChild, 0, nullptr);
  // Placed before the listeners are attached, so the repaint caused by the move is not recorded.
  child.SetPosition({20, 20});
  std::vector<Core::C2DRectangle> repaints;
  CLambdaArgCommand<const Core::C2DRectangle&> onRedraw(
      [&](const Core::C2DRectangle& r) { repaints.push_back(r); });
  parent.GetRedrawEvents().AddListener(&onRedraw);
  int shows = 0, broadcasts = 0;
  CLambdaCommand onShow([&] { ++shows; }), onBroadcast([&] { ++broadcasts; });
  child.GetShowEvents().AddListener(&onShow);
  // Listens on the grandchild while the child is switched, so a count here means that the change
  // travelled down the tree.
  grandChild.GetBroadcastEventsA().AddListener(&onBroadcast);

  child.Show(true);
  EXPECT_EQ(shows + broadcasts + int(repaints.size()), 0) << "already shown";
  child.Show(false);
  // Hiding twice counts once. Of the four Show calls two change the state, hence two of each
  // event.
  child.Show(false);
  EXPECT_FALSE(grandChild.IsVisible()) << "under a hidden parent";
  child.Show(true);
  EXPECT_EQ(shows, 2);
  EXPECT_EQ(broadcasts, 2);
  ASSERT_EQ(repaints.size(), 2u);
  // The second repaint comes from showing again: the child's 10x10 area, moved by its position
  // into the parent's coordinates.
  EXPECT_EQ(repaints[1], (Core::C2DRectangle{20, 20, 10, 10}));
  parent.GetRedrawEvents().RemoveListener(&onRedraw);
  child.GetShowEvents().RemoveListener(&onShow);
  grandChild.GetBroadcastEventsA().RemoveListener(&onBroadcast);
}

TEST(LightWidgetState, OpacityTransparencyAndHitsFollowTheRules) {
  CTestWidget w({20, 10});
  // Values are clamped to 0..1, so 1.5 reads back as 1 and -1 as 0.
  w.SetOpacity(1.5f);
  EXPECT_EQ(w.GetOpacity(), 1.0f);
  w.SetOpacity(-1.0f);
  EXPECT_EQ(w.GetOpacity(), 0.0f);
  w.SetOpacity(0.99f);
  EXPECT_TRUE(w.IsTransparent()) << "opaque content below full opacity";
  w.SetOpacity(1.0f);
  EXPECT_FALSE(w.IsTransparent());
  w.SetDrawMode(3);
  EXPECT_TRUE(w.IsTransparent()) << "any mode but over";
  w.SetDrawMode(2);

  // The area is half open: a 20x10 widget is hit at x 0..19 and y 0..9, so 20 and 10 already lie
  // outside.
  EXPECT_TRUE(w.HitTest({0, 0}));
  EXPECT_TRUE(w.HitTest({19, 9}));
  EXPECT_FALSE(w.HitTest({20, 5}));
  EXPECT_FALSE(w.HitTest({5, 10}));
  EXPECT_FALSE(w.HitTest({-1, 0}));
  w.content.opaque = false;
  EXPECT_FALSE(w.HitTest({0, 0})) << "where the content draws nothing";
}

// Each ancestor clips the rectangle to its own area on the way up; a hidden widget
// repaints nothing above it but still tells its own listeners.
TEST(LightWidgetInvalidation, RectanglesAreClippedByEveryAncestor) {
  CTestWidget root({100, 100}), a({100, 100}), b({30, 30});
  root.AddChild(&a, 0, nullptr);
  a.AddChild(&b, 0, nullptr);
  a.SetPosition({50, 50});
  b.SetPosition({40, 40});
  std::vector<std::string> log;
  auto record = [&log](const char* who) {
    return [&log, who](const Core::C2DRectangle& r) {
      log.push_back(std::string(who) + " " + std::to_string(r.x) + "," + std::to_string(r.y) + " " +
                    std::to_string(r.width) + "x" + std::to_string(r.height));
    };
  };
  CLambdaArgCommand<const Core::C2DRectangle&> onRoot(record("root")), onA(record("a")), onB(record("b"));
  root.GetRedrawEvents().AddListener(&onRoot);
  a.GetRedrawEvents().AddListener(&onA);
  b.GetRedrawEvents().AddListener(&onB);

  // In a, the rectangle is 40,40 30x30 and fits. In the root it starts at 90,90 and would end at
  // 120, so the root's edge at 100 cuts it to 10x10.
  b.Invalidate({0, 0, 30, 30});
  // Passed up before each widget tells its own listeners.
  EXPECT_EQ(log, (std::vector<std::string>{"root 90,90 10x10", "a 40,40 30x30", "b 0,0 30x30"}));
  log.clear();
  b.Invalidate({0, 0, 0, 30});
  EXPECT_TRUE(log.empty()) << "an empty rectangle does nothing, not even notify";
  a.Show(false);
  // Hiding a may notify listeners itself, so the log is emptied before the call under test.
  log.clear();
  b.Invalidate({0, 0, 5, 5});
  EXPECT_EQ(log, (std::vector<std::string>{"a 40,40 5x5", "b 0,0 5x5"})) << "nothing reaches the root";
  root.GetRedrawEvents().RemoveListener(&onRoot);
  a.GetRedrawEvents().RemoveListener(&onA);
  b.GetRedrawEvents().RemoveListener(&onB);
}

TEST(LightWidgetInvalidation, AContentResizeRepaintsTheOldAndNewAreaAndTellsSizeListenersOnce) {
  CTestWidget parent({100, 100}), child({10, 10});
  parent.AddChild(&child, 0, nullptr);
  std::vector<Core::C2DRectangle> repaints;
  CLambdaArgCommand<const Core::C2DRectangle&> onRedraw(
      [&](const Core::C2DRectangle& r) { repaints.push_back(r); });
  parent.GetRedrawEvents().AddListener(&onRedraw);
  int sizes = 0;
  CLambdaCommand onSize([&] { ++sizes; });
  child.GetSizeEvents().AddListener(&onSize);
  // Neither area contains the other: the old one is needed for the strip y 5..10 that is given up,
  // the new one for x 10..20 that is gained.
  child.SetSize({20, 5});
  EXPECT_EQ(child.GetSize(), (Core::C2DSize{20, 5}));
  EXPECT_EQ(sizes, 1);
  EXPECT_EQ(repaints, (std::vector<Core::C2DRectangle>{{0, 0, 10, 10}, {0, 0, 20, 5}}));
  parent.GetRedrawEvents().RemoveListener(&onRedraw);
  child.GetSizeEvents().RemoveListener(&onSize);
}

}  // namespace
}  // namespace Wexel::GUI::Testing

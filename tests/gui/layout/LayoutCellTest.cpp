// The state every cell shares: constrained sizes, display, scaling, when a change
// re-runs the layout, and how events are batched.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "tests/gui/layout/LayoutTestSupport.h"

namespace Wexel::Layout {
namespace {

using namespace Testing;

TEST(LayoutCell, ANewCellIsEmptyUnscaledDisplayedUnlimitedAndNotLaidOut) {
  CGroupLayoutCell cell(C2DSize{}, 0, 0, 0, kLayoutHorizontal);
  EXPECT_EQ(cell.GetSize(), C2DSize(0, 0));
  EXPECT_EQ(cell.GetScaling(), 1.0);
  EXPECT_TRUE(cell.IsDisplayed());
  // -1 means no limit, separately for each dimension.
  EXPECT_EQ(cell.GetMinSize(), C2DSize(-1, -1));
  EXPECT_EQ(cell.GetMaxSize(), C2DSize(-1, -1));
  EXPECT_FALSE(cell.IsLayoutDone());
}

// NaN becomes 0, and values beyond the limit stop at it. A plain conversion of such a double to
// int would be undefined.
TEST(LayoutCell, RoundingGoesHalfAwayFromZeroAndSaturates) {
  struct Case {
    double in;
    int out;
  } cases[] = {{0.5, 1},
               {1.49, 1},
               {-0.5, -1},
               {-1.5, -2},
               {2.5, 3},
               {std::nan(""), 0},
               {1e300, kMaxLayoutExtent},
               {-1e300, -kMaxLayoutExtent},
               {std::numeric_limits<double>::infinity(), kMaxLayoutExtent}};
  for (const Case& c : cases) EXPECT_EQ(RoundToInt(c.in), c.out) << c.in;
  // Truncation goes toward zero on both sides, so -0.9 gives 0 and not -1 as rounding down would.
  EXPECT_EQ(TruncToInt(59.94), 59);
  EXPECT_EQ(TruncToInt(-0.9), 0);
}

// The maximum is applied first and the minimum last, so the minimum wins where they conflict: a
// width of 80 passes the maximum 100 and is then raised to 150. Afterwards a negative result
// becomes 0 and an excessive one stops at kMaxLayoutExtent.
TEST(LayoutCell, LayoutSizeKeepsExplicitDimensionsAndAppliesMaximumThenMinimum) {
  struct Case {
    C2DSize minimum, maximum, computed, expected;
  } cases[] = {
      {{150, 20}, {100, -1}, {80, 10}, {150, 20}},  // the minimum wins over the maximum
      {{-1, -1}, {100, 50}, {180, 90}, {100, 50}},
      {{-1, -1}, {-1, -1}, {-30, 7}, {0, 7}},  // never negative
      {{std::numeric_limits<int>::max(), -1}, {-1, -1}, {1, 1}, {kMaxLayoutExtent, 1}},
  };
  for (const Case& c : cases) {
    CGroupLayoutCell cell(C2DSize{}, 0, 0, 0, kLayoutHorizontal);
    cell.SetMinSize(c.minimum);
    cell.SetMaxSize(c.maximum);
    cell.SetSize(c.computed);
    EXPECT_EQ(cell.GetSize(), c.expected);
  }
  // Setting the current width still fixes it: later sizes change only the height.
  CGroupLayoutCell cell(C2DSize{}, 0, 0, 0, kLayoutHorizontal);
  cell.SetSize({40, 10});
  // SetWidth takes a whole size but uses its width alone; the 999 is ignored.
  cell.SetWidth({40, 999});
  EXPECT_TRUE(cell.IsWidthFixed());
  cell.SetSize({70, 30});
  EXPECT_EQ(cell.GetSize(), C2DSize(40, 30));
}

// Scalings multiply from the root down, 1.5 * 2.0 = 3.0. Display works the same way: a cell keeps
// its own flag, and its effective state also needs each ancestor to be displayed. The layout is
// never turned on here, so neither result depends on it.
TEST(LayoutCell, ScalingAndDisplayCombineDownTheTree) {
  CGroupLayoutCell root(C2DSize{}, 0, 0, 0, kLayoutVertical);
  auto* mid = new CGroupLayoutCell(C2DSize{}, 0, 0, 0, kLayoutVertical);
  auto* leaf = MakeLeaf(10, 10);
  root.AddCell(mid, Opt(), 1);
  mid->AddCell(leaf, Opt(), 1);
  mid->SetScaling(1.5);
  leaf->SetScaling(2.0);
  EXPECT_DOUBLE_EQ(leaf->GetEffectiveScaling(), 3.0);
  mid->SetDisplay(false);
  EXPECT_TRUE(leaf->IsDisplayed());
  EXPECT_FALSE(leaf->IsEffectivelyDisplayed());
  mid->SetDisplay(true);
  EXPECT_TRUE(leaf->IsEffectivelyDisplayed());
}

// The parent has a fixed size, so hiding the child changes nothing the root could notice. The
// parent must still be placed again to rearrange its content.
TEST(LayoutCell, HidingAChildLaysTheParentOutAgainEvenWhenTheSizeIsUnchanged) {
  auto* parent = new CCountingCell(100, 100);
  parent->SetFitToContent(false);
  CGroupLayoutCell root(C2DSize{}, 0, 0, 0, kLayoutVertical);
  root.AddCell(parent, Opt(), 1);
  auto* child = MakeLeaf(10, 10);
  parent->AddCell(child, Opt(), 1);
  root.SetLayoutDone(true, true);
  const int before = parent->places;
  child->SetDisplay(false);
  // Asks for at least one more placement, since the number of passes is not part of the rule.
  EXPECT_GT(parent->places, before);
  EXPECT_EQ(parent->GetSize(), C2DSize(100, 100));
}

// SetLayoutDone takes two flags: the first turns the layout on, and the second also runs it at
// once. Changes made before that are kept and measured together: 5 + 30 + 5 = 40.
TEST(LayoutCell, ChangesWhileLayoutIsOffWaitForTheLayoutToBeApplied) {
  CCountingCell root(0, 0);
  root.AddCell(MakeLeaf(30, 10), Opt(), 1);
  root.SetHMargin(5);
  EXPECT_EQ(root.places, 0);
  EXPECT_EQ(root.measures, 0);
  root.SetLayoutDone(true, false);
  EXPECT_TRUE(root.IsLayoutDone());
  EXPECT_EQ(root.places, 0);
  // Runs the layout although it is already on.
  root.SetLayoutDone(true, true);
  EXPECT_EQ(root.places, 1);
  EXPECT_EQ(root.measures, 1);
  EXPECT_EQ(root.GetSize(), C2DSize(40, 10));
}

// Batches nest, and just the outermost EndLayoutChange runs the layout. Three changes then cost
// one placement and one size event: 5 + 30 + 20 + 5 = 60 wide and 2 + 10 + 2 = 14 high.
TEST(LayoutCell, NestedLayoutChangesRunTheLayoutOnceWithOneSizeEvent) {
  CCountingCell root(0, 0);
  root.AddCell(MakeLeaf(30, 10), Opt(), 1);
  root.SetLayoutDone(true, true);
  // Created after the first layout so that its size event is not counted, and declared after root
  // so that it unregisters while root still exists.
  CEventCounter sizeEvents(root.GetSizeEvents());
  const int places = root.places;
  root.BeginLayoutChange();
  root.BeginLayoutChange();
  // An open batch makes the layout count as not done, which is what holds back the changes below.
  EXPECT_FALSE(root.IsLayoutDone());
  root.SetHMargin(5);
  root.SetVMargin(2);
  root.AddCell(MakeLeaf(20, 10), Opt(), 1);
  root.EndLayoutChange();
  EXPECT_EQ(root.places, places);
  EXPECT_FALSE(root.IsLayoutDone());
  root.EndLayoutChange();
  EXPECT_TRUE(root.IsLayoutDone());
  EXPECT_EQ(root.places, places + 1);
  EXPECT_EQ(root.GetSize(), C2DSize(60, 14));
  EXPECT_EQ(sizeEvents.count, 1);
}

// Closing a batch restores the state from before it and does not turn the layout on.
TEST(LayoutCell, ACellNotLaidOutBeforeABatchStaysSoAfterIt) {
  CCountingCell root(0, 0);
  root.BeginLayoutChange();
  root.SetHMargin(5);
  root.EndLayoutChange();
  EXPECT_FALSE(root.IsLayoutDone());
  EXPECT_EQ(root.places, 0);
  root.EndLayoutChange();  // unmatched: ignored
  EXPECT_FALSE(root.IsLayoutDone());
}

// The batch is opened on the leaf, yet it also holds back the root and the sibling. The
// intermediate width of 20 is never announced, and b goes straight from 10 to 25.
TEST(LayoutCell, AResizeOfASubtreeGivesEachCellAtMostOneSizeAndOnePositionEvent) {
  CGroupLayoutCell root(C2DSize{}, 0, 0, 0, kLayoutHorizontal);
  auto* a = MakeLeaf(10, 10);
  auto* b = MakeLeaf(10, 10);
  root.AddCell(a, Opt(), 1);
  root.AddCell(b, Opt(), 1);
  root.SetLayoutDone(true, true);
  CEventCounter aSize(a->GetSizeEvents()), bMoved(b->GetLayoutEvents()), rootSize(root.GetSizeEvents());
  // Grows a by several steps inside one batch: b moves once, a is resized once.
  a->BeginLayoutChange();
  a->SetIntrinsicSize({20, 10});
  a->SetIntrinsicSize({25, 10});
  a->EndLayoutChange();
  EXPECT_EQ(b->GetPosition(), C2DPoint(25, 0));
  EXPECT_EQ(aSize.count, 1);
  EXPECT_EQ(bMoved.count, 1);
  EXPECT_EQ(rootSize.count, 1);
  // The same value again fires nothing.
  a->SetIntrinsicSize({25, 10});
  EXPECT_EQ(aSize.count, 1);
}

// The new size is passed upward: the row becomes 40 + 10 wide and 12 high, and b is centred at (12
// - 10) / 2 = 1.
TEST(LayoutCell, AnExplicitSizeOnAChildClimbsToTheParent) {
  CGroupLayoutCell root(C2DSize{}, 0, 0, 0, kLayoutHorizontal);
  auto* a = MakeLeaf(10, 10);
  auto* b = MakeLeaf(10, 10);
  root.AddCell(a, Opt(), 1);
  root.AddCell(b, Opt(), 1);
  root.SetLayoutDone(true, true);
  a->SetExplicitSize({40, 12});
  EXPECT_EQ(root.GetSize(), C2DSize(50, 12));
  EXPECT_EQ(b->GetPosition(), C2DPoint(40, 1));  // centred in the taller row
  // An offset moves the cell's content only: nothing else is laid out again.
  a->SetOffset({3, 4});
  EXPECT_EQ(b->GetPosition(), C2DPoint(40, 1));
  EXPECT_EQ(root.GetSize(), C2DSize(50, 12));
}

// Both directions round half up: 33 * 2 = 66, while 67 / 2 = 33.5 gives 34 and 21 / 2 = 10.5 gives
// 11. A scaling of 0 gives an empty size in place of a division by zero.
TEST(LayoutCell, ChildSizesConvertBetweenTheChildsUnitsAndTheParents) {
  auto* child = MakeLeaf(33, 10);
  child->SetScaling(2.0);
  child->ComputeSize();
  EXPECT_EQ(CBaseGroupLayoutCell::GetChildScaledSize(child), C2DSize(66, 20));
  CBaseGroupLayoutCell::SetChildSizeUnscaled(child, {67, 21});
  EXPECT_EQ(child->GetSize(), C2DSize(34, 11));
  child->SetScaling(0.0);
  CBaseGroupLayoutCell::SetChildSizeUnscaled(child, {67, 21});
  EXPECT_EQ(child->GetSize(), C2DSize(0, 0));
  EXPECT_EQ(CBaseGroupLayoutCell::GetChildScaledSize(nullptr), C2DSize(0, 0));
  // The leaf was never added to a group, so the test has to delete it.
  delete child;
}

// A share of a width that is still being measured is not known yet, so the child counts with its
// minimum times its scaling, here 15 * 2 = 30, or with 0 if it has none. Its own 80 plays no part.
TEST(LayoutCell, ARelativelySizedChildMeasuresWithItsScaledMinimum) {
  struct Case {
    C2DSize minimum;
    double scaling;
    int expectedWidth;
  } cases[] = {{{-1, -1}, 1.0, 0}, {{15, -1}, 1.0, 15}, {{15, -1}, 2.0, 30}};
  for (const Case& c : cases) {
    CGroupLayoutCell row(C2DSize{}, 0, 0, 0, kLayoutHorizontal);
    auto* child = MakeLeaf(80, 10);
    child->SetMinSize(c.minimum);
    child->SetScaling(c.scaling);
    row.AddCell(child, Opt().RelW(0.5f), 1);
    row.ComputeSize();
    EXPECT_EQ(row.GetContentSize().width, c.expectedWidth);
  }
}

// The margin and position lie inside the group and use the full scaling 2 * 1.5 = 3. The offset
// belongs to the parent's units and uses 2. So x is 100 + 18 + 20 = 138 and y is 50 + 27 + 40 =
// 117.
TEST(LayoutCell, ChildOriginsAddMarginsScaledAndTheGroupOffset) {
  CGroupLayoutCell root(C2DSize{}, 0, 0, 0, kLayoutVertical);
  auto* group = new CGroupLayoutCell(C2DSize{}, 4, 6, 0, kLayoutHorizontal);
  root.AddCell(group, Opt(), 1);
  root.SetScaling(2.0);
  group->SetScaling(1.5);
  group->SetOffset({10, 20});
  const COrigin o = group->ComputeChildOrigin({100.0, 50.0}, {2, 3}, group->GetEffectiveScaling());
  // scale 3; offset in parent units times the parent's scaling (2).
  EXPECT_DOUBLE_EQ(o.x, 100.0 + (4 + 2) * 3.0 + 10 * 2.0);
  EXPECT_DOUBLE_EQ(o.y, 50.0 + (6 + 3) * 3.0 + 20 * 2.0);
}

TEST(LayoutCell, DetachingLeavesTheParentAndDropsTheOptions) {
  CGroupLayoutCell root(C2DSize{}, 0, 0, 0, kLayoutHorizontal);
  // The unique_ptr keeps ownership, which matches the 0 passed to AddCell. With 1 both sides would
  // delete the leaf.
  std::unique_ptr<CGroupLayoutCell> child(MakeLeaf(10, 10));
  root.AddCell(child.get(), Opt(), 0);
  EXPECT_EQ(child->GetParentCell(), static_cast<ILayoutCell*>(&root));
  child->DetachFromParent();
  EXPECT_EQ(child->GetParentCell(), nullptr);
  root.ComputeSize();
  EXPECT_EQ(root.GetSize(), C2DSize(0, 0));
}

}  // namespace
}  // namespace Wexel::Layout

// Rows, columns and stacks: content sizes, flexible shares, relative sizes,
// explicit positions, alignment, reflow and flip.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/gui/layout/LayoutTestSupport.h"

namespace Wexel::Layout {
namespace {

using namespace Testing;

// The flag defaults to true, so a case can write {30, 8} and spell out the third value just for a
// hidden child.
struct Child {
  int w, h;
  bool displayed = true;
};

// A group holding leaves; the leaves stay reachable for checks.
struct Fixture {
  // Each leaf goes in at the group's insertion point, which then moves to the new leaf, so
  // leaves[i] is the i-th child in list order.
  Fixture(ELayoutType type, int hm, int vm, int spacing, const std::vector<Child>& children)
      : group(C2DSize{}, hm, vm, spacing, type) {
    for (const Child& c : children) {
      leaves.push_back(MakeLeaf(c.w, c.h));
      // The last argument 1 hands the leaf over to the group, which deletes it. The pointers in
      // leaves are borrowed and last as long as group does.
      group.AddCell(leaves.back(), Opt(), 1);
      leaves.back()->SetDisplay(c.displayed);
    }
  }
  CGroupLayoutCell group;
  std::vector<CGroupLayoutCell*> leaves;
};

// Along the axis the content is both margins, the children and the gaps between them; across it is
// the largest child plus margins. The row gives 10 + 30 + 5 + 40 + 10 = 95 by 2 + 12 + 2 = 16. A
// stack takes the maximum both ways and ignores the spacing: 30 + 2 * 1 = 32. An empty row or
// column keeps the margins of its own axis, an empty stack keeps none, and an empty reflow group
// keeps both. A hidden child drops its gap too: 30 + 5 + 40 = 75.
TEST(GroupLayoutCell, ContentSizeOfRowsColumnsStacksAndReflow) {
  struct Case {
    const char* name;
    ELayoutType type;
    bool reflow;
    int hm, vm, spacing;
    std::vector<Child> children;
    C2DSize expected;
  } cases[] = {
      {"empty row", kLayoutHorizontal, false, 3, 4, 5, {}, {6, 0}},
      {"empty column", kLayoutVertical, false, 3, 4, 5, {}, {0, 8}},
      {"empty stack", kLayoutStack, false, 3, 4, 5, {}, {0, 0}},
      {"empty reflow", kLayoutHorizontal, true, 3, 4, 5, {}, {6, 8}},
      {"row", kLayoutHorizontal, false, 10, 2, 5, {{30, 8}, {40, 12}}, {95, 16}},
      {"column", kLayoutVertical, false, 2, 10, 5, {{30, 8}, {40, 12}}, {44, 45}},
      {"stack", kLayoutStack, false, 1, 2, 5, {{30, 8}, {20, 12}}, {32, 16}},
      {"hidden child takes no space",
       kLayoutHorizontal,
       false,
       0,
       0,
       5,
       {{30, 8}, {99, 99, false}, {40, 8}},
       {75, 8}},
  };
  for (const Case& c : cases) {
    Fixture f(c.type, c.hm, c.vm, c.spacing, c.children);
    f.group.SetReflow(c.reflow);
    f.group.ComputeSize();
    EXPECT_EQ(f.group.GetContentSize(), c.expected) << c.name;
    // The group still fits its content and has no limits or fixed size, so its own size must equal
    // the content size.
    EXPECT_EQ(f.group.GetSize(), c.expected) << c.name;
  }
}

TEST(GroupLayoutCell, FractionalSpacingAccumulatesWithoutDrift) {
  Fixture f(kLayoutHorizontal, 0, 0, 0, {{10, 10}, {10, 10}, {10, 10}, {10, 10}});
  // With a base spacing of 0, the gaps get their width from this weight alone. The children have
  // no flex, so all of the spare space goes to the gaps.
  f.group.SetSpacingFlex(1.0);
  f.group.SetExplicitSize({43, 10});
  f.group.LayoutAt({0, 0});
  // 3 units of spare space over 3 gaps.
  std::vector<int> xs;
  for (auto* leaf : f.leaves) xs.push_back(leaf->GetPosition().x);
  // Each gap receives 3 / 3 = 1, so every start lies 10 + 1 after the one before.
  EXPECT_EQ(xs, (std::vector<int>{0, 11, 22, 33}));
}

TEST(GroupLayoutCell, FlexSharesTheSpareSpaceWithARunningRemainder) {
  struct Case {
    ELayoutType type;
    // Extent of the group along its layout axis; the other extent stays 10, the same as the
    // leaves.
    int ownMain;
    std::vector<float> flex;
    std::vector<int> sizes;
  } cases[] = {
      {kLayoutHorizontal, 40, {1, 1, 1}, {13, 14, 13}}, {kLayoutVertical, 40, {1, 1, 1}, {13, 14, 13}},
      {kLayoutHorizontal, 40, {0, 1, 0}, {10, 20, 10}}, {kLayoutHorizontal, 45, {1, 2, 0}, {15, 20, 10}},
      {kLayoutHorizontal, 27, {1, 1, 0}, {8, 9, 10}},  // negative spare space shrinks
  };
  for (const Case& c : cases) {
    const bool vertical = c.type == kLayoutVertical;
    CGroupLayoutCell group(C2DSize{}, 0, 0, 0, c.type);
    std::vector<CGroupLayoutCell*> leaves;
    for (float fl : c.flex) {
      leaves.push_back(MakeLeaf(10, 10));
      group.AddCell(leaves.back(), Opt().Flex(fl), 1);
    }
    // The explicit size has to be set before the layout runs. A group that fits its content would
    // have no spare space to share.
    group.SetExplicitSize(vertical ? C2DSize(10, c.ownMain) : C2DSize(c.ownMain, 10));
    group.LayoutAt({0, 0});
    std::vector<int> sizes;
    // Running end of the previous leaf. Comparing each position with it proves that the leaves
    // touch, without a gap or overlap caused by rounding.
    int next = 0;
    for (auto* leaf : leaves) {
      const C2DSize s = leaf->GetSize();
      const C2DPoint p = leaf->GetPosition();
      sizes.push_back(vertical ? s.height : s.width);
      EXPECT_EQ(vertical ? p.y : p.x, next);
      next += vertical ? s.height : s.width;
    }
    EXPECT_EQ(sizes, c.sizes);
  }
}

// The inner box is 200 - 2 * 10 = 180 by 50 - 2 * 5 = 40, so half the height is 20. Fractions are
// truncated, not rounded: 0.333 * 180 = 59.94 gives 59.
TEST(GroupLayoutCell, RelativeSizesAreFractionsOfTheInnerBox) {
  struct Case {
    float relative;
    int expected;
  } cases[] = {{0.5f, 90}, {0.333f, 59}, {0.0f, 0}, {1.0f, 180}};
  for (const Case& c : cases) {
    CGroupLayoutCell group(C2DSize{200, 50}, 10, 5, 0, kLayoutHorizontal);
    // Keeps the 200 x 50 passed to the constructor. Otherwise the group would take its size from
    // the child whose size depends on it.
    group.SetFitToContent(false);
    auto* leaf = MakeLeaf(7, 7);
    // The relative sizes replace the leaf's own 7 x 7 in both directions.
    group.AddCell(leaf, Opt().RelW(c.relative).RelH(0.5f), 1);
    group.LayoutAt({0, 0});
    EXPECT_EQ(leaf->GetSize(), C2DSize(c.expected, 20)) << c.relative;
  }
  // A group narrower than its margins gives a relative child 0, never a negative size.
  CGroupLayoutCell narrow(C2DSize{10, 10}, 20, 20, 0, kLayoutHorizontal);
  narrow.SetFitToContent(false);
  auto* leaf = MakeLeaf(7, 7);
  // The inner extent is 10 - 2 * 20 = -30 both ways, and half of that would be -15 without the
  // clamp.
  narrow.AddCell(leaf, Opt().RelW(0.5f).RelH(0.5f), 1);
  narrow.LayoutAt({0, 0});
  EXPECT_EQ(leaf->GetSize(), C2DSize(0, 0));
}

// An explicit position moves the child and everything after it in the row, while an explicit
// position across the axis affects that one child. GetPosition counts from the inner box, so the
// margins are taken off explicit positions.
TEST(GroupLayoutCell, ExplicitPositionsRestartTheRunAndAlignmentPlacesAcross) {
  CGroupLayoutCell row(C2DSize{}, 4, 2, 5, kLayoutHorizontal);
  auto* a = MakeLeaf(10, 10);
  auto* b = MakeLeaf(10, 20);
  auto* c = MakeLeaf(10, 10);
  auto* d = MakeLeaf(10, 4);
  row.AddCell(a, Opt().V(0), 1);
  // Without HPos, b would start at 10 + 5 = 15.
  row.AddCell(b, Opt().HPos(50), 1);
  row.AddCell(c, Opt().V(2), 1);
  row.AddCell(d, Opt().VPos(9), 1);
  row.LayoutAt({100.0, 200.0});
  // Height: b's 20 plus margins; width runs on from b's explicit position,
  // counted from the outer edge: 50 + 10 + 5 + 10 + 5 + 10 + margin 4.
  EXPECT_EQ(row.GetSize(), C2DSize(94, 24));
  EXPECT_EQ(a->GetPosition(), C2DPoint(0, 0));
  // 50 from the outer edge less the margin 4. The row then continues from here: 46 + 10 + 5 = 61
  // for c and 61 + 10 + 5 = 76 for d.
  EXPECT_EQ(b->GetPosition(), C2DPoint(46, 0));
  EXPECT_EQ(c->GetPosition(), C2DPoint(61, 10));  // bottom: 24 - 10 - 4
  // VPos 9 less the vertical margin 2. It overrides the alignment that would otherwise place d
  // across the row.
  EXPECT_EQ(d->GetPosition(), C2DPoint(76, 7));
  auto* cc = static_cast<CGroupLayoutCell*>(c);
  // Unlike the position, the origin is absolute: the row's origin, plus the margin, plus the
  // position inside the row.
  EXPECT_DOUBLE_EQ(cc->GetOrigin().x, 100.0 + 4 + 61);
  EXPECT_DOUBLE_EQ(cc->GetOrigin().y, 200.0 + 2 + 10);
}

// The group's alignment shifts the whole run along the axis; across it, each child's own alignment
// decides, which is centred by default. Two leaves of 20 in a row of 100 leave 60, so alignments
// 0, 1 and 2 start at 0, 30 and 60. The column holds 10 + 0 of 40 and leaves 30, which gives 15
// and 30. Across, centring gives (40 - 10) / 2 = 15 and (100 - 20) / 2 = 40.
TEST(GroupLayoutCell, InternalAlignmentPlacesTheContentInALargerGroup) {
  struct Case {
    ELayoutType type;
    CAlignmentPair align;
    C2DPoint first;
  } cases[] = {
      {kLayoutHorizontal, {0, 0}, {0, 15}},  {kLayoutHorizontal, {1, 0}, {30, 15}},
      {kLayoutHorizontal, {2, 0}, {60, 15}}, {kLayoutVertical, {0, 1}, {40, 15}},
      {kLayoutVertical, {0, 2}, {40, 30}},
  };
  for (const Case& c : cases) {
    CGroupLayoutCell group(C2DSize{100, 40}, 0, 0, 0, c.type);
    group.SetFitToContent(false);
    group.SetInternalAlignment(c.align);
    auto* leaf = MakeLeaf(20, 10);
    group.AddCell(leaf, Opt(), 1);
    // A second leaf with width but no height: it lengthens the content of the row to 40 and leaves
    // the column's content at 10.
    group.AddCell(MakeLeaf(20, 0), Opt(), 1);
    group.LayoutAt({0, 0});
    EXPECT_EQ(leaf->GetPosition(), c.first) << c.type << " " << c.align.h << c.align.v;
  }
}

// A row places a hidden child at the absolute origin (0, 0), not at its own origin (5, 5). A stack
// aligns it like the other children, but with an empty size.
TEST(GroupLayoutCell, HiddenChildrenAreParkedInRowsButAlignedInStacks) {
  for (ELayoutType type : {kLayoutHorizontal, kLayoutStack}) {
    CGroupLayoutCell group(C2DSize{100, 100}, 0, 0, 0, type);
    group.SetFitToContent(false);
    // A counting cell records the origin handed to Place, which is what differs between the two
    // layouts; GetPosition is (0, 0) in both.
    auto* hidden = new CCountingCell(20, 20);
    hidden->SetFitToContent(false);
    group.AddCell(MakeLeaf(10, 10), Opt(), 1);
    group.AddCell(hidden, Opt().H(2).V(2), 1);
    hidden->SetDisplay(false);
    group.LayoutAt({5.0, 5.0});
    // A hidden child is never measured: 0 x 0, aligned to the far corner.
    const double expected = type == kLayoutStack ? 105.0 : 0.0;
    // For the stack this is 5 + 100 - 0. If the 20 x 20 still counted, the far corner would be 5 +
    // 100 - 20 = 85.
    EXPECT_EQ(hidden->lastOrigin.x, expected);
    EXPECT_EQ(hidden->lastOrigin.y, expected);
    EXPECT_EQ(hidden->GetPosition(), C2DPoint(0, 0));
  }
}

// Flip reverses the positions and the child iterator. The list itself stays a, b, so adding cells
// and moving the insertion point work the same with or without it.
TEST(GroupLayoutCell, FlipReversesTheLayoutButNotTheListOperations) {
  CGroupLayoutCell row(C2DSize{}, 0, 0, 0, kLayoutHorizontal);
  auto* a = MakeLeaf(10, 10);
  auto* b = MakeLeaf(20, 10);
  row.AddCell(a, Opt(), 1);
  row.AddCell(b, Opt(), 1);
  row.SetFlip(true);
  row.LayoutAt({0, 0});
  EXPECT_EQ(b->GetPosition().x, 0);
  EXPECT_EQ(a->GetPosition().x, 20);
  // The last cell added, although it now stands first on screen.
  EXPECT_EQ(row.GetInsertionPoint(), b);
  auto it = row.CreateChildIterator();
  EXPECT_EQ(it->Current(), b);
  // The insertion point works in list order: c goes between a and b.
  row.SetInsertionPoint(a);
  auto* c = MakeLeaf(5, 10);
  row.AddCell(c, Opt(), 1);
  // Adding moves the insertion point to the new cell, so a series of AddCell calls keeps its
  // order.
  EXPECT_EQ(row.GetInsertionPoint(), c);
  row.SetFlip(false);
  row.LayoutAt({0, 0});
  // The list is now a, c, b: c starts after a's 10, and b after 10 + 5.
  EXPECT_EQ(c->GetPosition().x, 10);
  EXPECT_EQ(b->GetPosition().x, 15);
  row.SetInsertionPoint(nullptr);
  EXPECT_EQ(row.GetInsertionPoint(), nullptr);
  CGroupLayoutCell stray(C2DSize{1, 1}, 0, 0, 0, kLayoutHorizontal);
  // The insertion point was null and falls back to the last cell of the list. Because stray is a
  // local object, the call must not delete a cell that is not its child.
  row.RemoveCell(&stray, true);  // not a child: only the insertion point moves
  EXPECT_EQ(row.GetInsertionPoint(), b);
}

// The inner extent along the axis is 104 - 2 * 2 = 100, or 108 - 2 * 4 = 100 for the column. 60 +
// 60 does not fit, so the second leaf starts a new line, and 60 + 30 = 90 shares it with the
// third. Lines lie apart by the margin across the axis: the second starts at 10 + 4 = 14 in a row
// and at 10 + 2 = 12 in a column.
TEST(GroupLayoutCell, ReflowWrapsIntoLinesSeparatedByTheMargin) {
  struct Case {
    ELayoutType type;
    std::vector<C2DPoint> positions;
    C2DSize content;
  } cases[] = {
      // Lines 60 and 60 + 30 of the inner 100; content 90 wide.
      {kLayoutHorizontal, {{0, 0}, {0, 14}, {60, 14}}, {90 + 2 * 2, 10 + 4 + 10 + 2 * 4}},
      {kLayoutVertical, {{0, 0}, {12, 0}, {12, 60}}, {10 + 2 + 10 + 2 * 2, 90 + 2 * 4}},
  };
  for (const Case& c : cases) {
    const bool vertical = c.type == kLayoutVertical;
    CGroupLayoutCell group(vertical ? C2DSize(0, 108) : C2DSize(104, 0), 2, 4, 0, c.type);
    // Just the extent along the axis is fixed, because lines wrap against it. The extent across
    // stays free to grow with the number of lines.
    if (vertical)
      group.SetFitContentHeight(false);
    else
      group.SetFitContentWidth(false);
    group.SetReflow(true);
    std::vector<CGroupLayoutCell*> leaves;
    for (int main : {60, 60, 30}) {
      leaves.push_back(vertical ? MakeLeaf(10, main) : MakeLeaf(main, 10));
      // Aligns each leaf to the start, since the default would centre it.
      group.AddCell(leaves.back(), Opt().H(0).V(0), 1);
    }
    group.LayoutAt({0, 0});
    std::vector<C2DPoint> positions;
    for (auto* leaf : leaves) positions.push_back(leaf->GetPosition());
    EXPECT_EQ(positions, c.positions) << c.type;
    EXPECT_EQ(group.GetContentSize(), c.content) << c.type;
  }
}

// Place shares out the spare space left by the previous layout. A row adds the new share to the
// gap it already has, while a column starts again from the base spacing.
TEST(GroupLayoutCell, PlacingAgainGrowsRowGapsButRestartsColumnGaps) {
  for (ELayoutType type : {kLayoutHorizontal, kLayoutVertical}) {
    // The flexible child is capped, so the content stays smaller than the group.
    CGroupLayoutCell group(C2DSize{}, 0, 0, 2, type);
    auto* capped = MakeLeaf(10, 10);
    capped->SetMaxSize({10, 10});
    group.AddCell(capped, Opt().Flex(1), 1);
    group.AddCell(MakeLeaf(10, 10), Opt(), 1);
    group.SetSpacingFlex(1.0);
    group.SetExplicitSize({32, 32});
    group.LayoutAt({0, 0});
    // Spare 10 over total flex 2: the gap gets 5 on top of the spacing 2.
    EXPECT_DOUBLE_EQ(group.GetEffectiveSpacing(), 7.0);
    // Spare 5: the capped child's rounded share 3 leaves the remainder -0.5.
    group.Place({0, 0}, {0, 0});
    // The content is now 10 + 7 + 10 = 27 of 32, and each flex unit is worth 2.5. With the
    // remainder the gap gets 2.5 - 0.5 = 2, which makes 7 + 2 = 9 in the row and 2 + 2 = 4 in the
    // column.
    EXPECT_DOUBLE_EQ(group.GetEffectiveSpacing(), type == kLayoutHorizontal ? 9.0 : 4.0);
  }
}

// Options stay connected to their group: changing one after the layout is on moves the child
// without any further layout call.
TEST(GroupLayoutCell, ChangingAReturnedOptionLaysTheGroupOutAgain) {
  CGroupLayoutCell row(C2DSize{}, 0, 0, 0, kLayoutHorizontal);
  auto* a = MakeLeaf(10, 10);
  auto* b = MakeLeaf(10, 30);
  // The Opt passed in is a temporary that dies with this statement, so later changes must go
  // through the returned pointer.
  ILayoutOptions* options = row.AddCell(a, Opt(), 1);
  row.AddCell(b, Opt(), 1);
  ASSERT_NE(options, nullptr);
  // A null cell is refused with a null result, and the layout below is that of the two real
  // children.
  EXPECT_EQ(row.AddCell(nullptr, Opt(), 1), nullptr);
  row.SetLayoutDone(true, true);
  // Centred by default in the row's height of 30: (30 - 10) / 2. Alignment 2 then moves it to 30 -
  // 10 = 20.
  EXPECT_EQ(a->GetPosition(), C2DPoint(0, 10));
  options->SetVAlign(2);
  EXPECT_EQ(a->GetPosition(), C2DPoint(0, 20));
}

// Clearing reaches down the tree: a child added with 0 survives but loses its own children as
// well.
TEST(GroupLayoutCell, ClearingDeletesOwnedChildrenAndKeepsOthers) {
  CGroupLayoutCell row(C2DSize{}, 0, 0, 0, kLayoutHorizontal);
  CGroupLayoutCell kept(C2DSize{}, 0, 0, 0, kLayoutHorizontal);
  kept.AddCell(MakeLeaf(10, 10), Opt(), 1);
  // The 0 leaves ownership with the caller. kept is a local object, so deleting it from row would
  // destroy it twice.
  row.AddCell(&kept, Opt(), 0);
  row.AddCell(MakeLeaf(10, 10), Opt(), 1);
  row.SetLayoutDone(true, true);
  EXPECT_EQ(row.GetSize(), C2DSize(20, 10));
  row.RemoveAllCells();
  EXPECT_EQ(row.GetSize(), C2DSize(0, 0));
  EXPECT_EQ(row.GetInsertionPoint(), nullptr);
  // kept no longer has a parent to measure it, so it is measured here to show that its own leaf is
  // gone.
  kept.ComputeSize();
  EXPECT_EQ(kept.GetSize(), C2DSize(0, 0));  // cleared, still alive
}

TEST(GroupLayoutCell, DegenerateInputsGiveTheNearestSensibleLayout) {
  // Flex weights that are zero, negative or not numbers take no share.
  CGroupLayoutCell row(C2DSize{}, 0, 0, 0, kLayoutHorizontal);
  auto* a = MakeLeaf(10, 10);
  auto* b = MakeLeaf(10, 10);
  row.AddCell(a, Opt().Flex(-1.0f), 1);
  row.AddCell(b, Opt().Flex(std::numeric_limits<float>::quiet_NaN()), 1);
  // A negative weight for the gaps counts as none, too. With no taker for the spare 90, the leaves
  // keep their 10 and stand side by side.
  row.SetSpacingFlex(-3.0);
  row.SetExplicitSize({100, 10});
  row.LayoutAt({0, 0});
  EXPECT_EQ(a->GetSize(), C2DSize(10, 10));
  EXPECT_EQ(b->GetPosition(), C2DPoint(10, 0));
  // Huge minimum sizes saturate instead of overflowing the sums.
  CGroupLayoutCell big(C2DSize{}, 1000, 0, 1000, kLayoutHorizontal);
  for (int i = 0; i < 3; ++i) {
    auto* leaf = MakeLeaf(1, 1);
    leaf->SetMinSize({std::numeric_limits<int>::max(), std::numeric_limits<int>::max()});
    // The scaling multiplies a minimum that is already the largest int, so the product and the sum
    // of three both leave the range of int unless they are held at the limit.
    leaf->SetScaling(4.0);
    big.AddCell(leaf, Opt().Flex(1), 1);
  }
  big.LayoutAt({0, 0});
  EXPECT_EQ(big.GetSize(), C2DSize(kMaxLayoutExtent, kMaxLayoutExtent));
  // Zero and negative scalings give empty children, not NaN positions.
  CGroupLayoutCell scaled(C2DSize{}, 0, 0, 0, kLayoutHorizontal);
  auto* z = MakeLeaf(10, 10);
  auto* after = MakeLeaf(10, 10);
  scaled.AddCell(z, Opt(), 1);
  scaled.AddCell(after, Opt(), 1);
  // Turning a parent's size into the child's units divides by the scaling, so zero has to be
  // handled apart. z takes no width, and the next leaf starts at 0.
  z->SetScaling(0.0);
  scaled.SetScaling(-2.0);
  scaled.LayoutAt({0, 0});
  EXPECT_EQ(after->GetPosition().x, 0);
  EXPECT_FALSE(std::isnan(static_cast<CGroupLayoutCell*>(after)->GetOrigin().x));
}

}  // namespace
}  // namespace Wexel::Layout

namespace Wexel::Layout {
namespace {

using namespace Testing;

// A child's scaling changes the room it takes in the row, whereas the row's own scaling changes
// neither its size nor its children's positions, but just their origins.
TEST(GroupLayoutCell, ScaledChildrenTakeTheirRoundedScaledSizeAndScaledOrigins) {
  CGroupLayoutCell row(C2DSize{}, 2, 0, 0, kLayoutHorizontal);
  auto* a = MakeLeaf(11, 10);
  auto* b = MakeLeaf(10, 10);
  row.AddCell(a, Opt().V(0), 1);
  row.AddCell(b, Opt().V(0), 1);
  a->SetScaling(1.5);
  row.SetScaling(2.0);
  row.LayoutAt({1.0, 0.0});
  // a is 16.5 -> 17 by 15 in the row's units; the row is drawn twice as large.
  EXPECT_EQ(row.GetSize(), C2DSize(2 + 17 + 10 + 2, 15));
  EXPECT_EQ(b->GetPosition(), C2DPoint(17, 0));
  // The distance from the row's origin, margin included, is multiplied by the row's scaling: 1 +
  // 19 * 2 = 39.
  EXPECT_DOUBLE_EQ(b->GetOrigin().x, 1.0 + (2 + 17) * 2.0);
  EXPECT_DOUBLE_EQ(a->GetEffectiveScaling(), 3.0);
}

}  // namespace
}  // namespace Wexel::Layout

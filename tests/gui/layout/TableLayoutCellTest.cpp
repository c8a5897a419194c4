// Tables: column widths, row kinds, flex of rows and columns, placement and the
// row and cell cursors.
#include <gtest/gtest.h>

#include <vector>

#include "gui/layout/TableLayoutCell.h"
#include "tests/gui/layout/LayoutTestSupport.h"

namespace Wexel::Layout {
namespace {

using namespace Testing;

// The defaults describe a displayed leaf without flex that keeps its own height when its row is
// stretched, so a test names just the values it is about.
struct Entry {
  int w, h;
  bool displayed = true;
  float flex = 0;
  float relativeHeight = -1;
};

struct TableFixture {
  // A negative width or height makes the table fit its content in that direction. With a value of
  // zero or more the table is not fitted there, which is how the flex tests get spare space to
  // share out.
  TableFixture(C2DSize size, int hm, int vm, int hs, int vs)
      : table(size.width, size.height, hm, vm, hs, vs) {
    table.SetFitContentWidth(size.width < 0);
    table.SetFitContentHeight(size.height < 0);
  }
  // AddRow has to come first, because AddCell puts the leaf into the current row. A row and its
  // leaves are pushed together, so leaves[r][c] belongs to rows[r]; a hidden leaf keeps its place
  // in that numbering.
  void Row(const std::vector<Entry>& cells, CTableLayoutCell::CRowOptions options = {}) {
    rows.push_back(table.AddRow(options));
    leaves.emplace_back();
    for (const Entry& c : cells) {
      auto* leaf = MakeLeaf(c.w, c.h);
      table.AddCell(leaf, Opt().H(0).V(0).Flex(c.flex).RelH(c.relativeHeight), 1);
      leaf->SetDisplay(c.displayed);
      leaves.back().push_back(leaf);
    }
  }
  CTableLayoutCell table;
  std::vector<ITableLayoutRow*> rows;
  std::vector<std::vector<CGroupLayoutCell*>> leaves;
};

TEST(TableLayoutCell, ColumnsFollowTheWidestCellAndRowsTheTallest) {
  TableFixture f({-1, -1}, 0, 0, 5, 2);
  f.Row({{30, 10}, {20, 10}});
  f.Row({{40, 15}});
  f.table.LayoutAt({0, 0});
  // The second row has one cell, so it affects column 0 alone: max(30, 40) = 40, while column 1
  // keeps 20. With the spacings the table is 40 + 5 + 20 = 65 wide and 10 + 2 + 15 = 27 high.
  EXPECT_EQ(f.table.GetColumnWidths(), (std::vector<int>{40, 20}));
  EXPECT_EQ(f.table.GetRowHeights(), (std::vector<int>{10, 15}));
  EXPECT_EQ(f.table.GetSize(), C2DSize(65, 27));
  EXPECT_EQ(f.leaves[0][1]->GetPosition(), C2DPoint(45, 0));
  // Positions count vertically from the top of the row; origins are absolute.
  EXPECT_EQ(f.leaves[1][0]->GetPosition(), C2DPoint(0, 0));
  EXPECT_DOUBLE_EQ(f.leaves[1][0]->GetOrigin().y, 12.0);
}

TEST(TableLayoutCell, AHiddenCellGivesUpItsColumnButStillCountsInTheRow) {
  TableFixture f({-1, -1}, 0, 0, 5, 0);
  f.Row({{30, 10, false}, {20, 10}});
  f.table.LayoutAt({0, 0});
  EXPECT_EQ(f.table.GetColumnCount(), 2);
  // The 20 wide leaf moves up into column 0. The emptied column stays in the count with width 0
  // and still costs its spacing, so the width is 20 + 5 + 0 = 25.
  EXPECT_EQ(f.table.GetColumnWidths(), (std::vector<int>{20, 0}));
  EXPECT_EQ(f.table.GetSize().width, 25);
  EXPECT_EQ(f.leaves[0][1]->GetPosition(), C2DPoint(0, 0));
}

TEST(TableLayoutCell, FixedAutomaticAndRelativeRows) {
  TableFixture f({-1, 100}, 0, 0, 0, 0);
  f.Row({{10, 20}}, {-1.0, 50, 0.0});  // fixed
  f.Row({{10, 20}, {10, 35}});         // automatic
  f.Row({{10, 5}}, {0.5, -1, 0.0});    // relative
  // Measuring and placing are called separately here so that the content height can be read in
  // between.
  f.table.ComputeSize();
  EXPECT_EQ(f.table.GetContentSize().height, 50 + 35);  // the relative row adds nothing
  f.table.Place({0, 0}, {0, 0});
  // The relative row gets 0.5 of the table's height of 100, not the 5 of its leaf. It starts at 50
  // + 35 = 85, so the rows run on to 135, past the table's own height.
  EXPECT_EQ(f.table.GetRowHeights(), (std::vector<int>{50, 35, 50}));
  EXPECT_DOUBLE_EQ(f.leaves[2][0]->GetOrigin().y, 85.0);
}

TEST(TableLayoutCell, RowFlexStretchesCellsOfRelativeHeight) {
  TableFixture f({-1, 60}, 0, 0, 0, 0);
  // The rows need 10 + 20 of the 60 available. The spare 30 goes to this row because it is the one
  // with a row flex of 1.
  f.Row({{10, 10, true, 0, 1.0f}, {10, 10}}, {-1.0, -1, 1.0});
  f.Row({{10, 20}});
  f.table.LayoutAt({0, 0});
  // The first row takes the whole spare 30 and its relative cell grows with it.
  EXPECT_EQ(f.leaves[0][0]->GetSize(), C2DSize(10, 40));
  // The neighbour has no relative height, so it stays 10 high inside a row that is now 40.
  EXPECT_EQ(f.leaves[0][1]->GetSize(), C2DSize(10, 10));
  EXPECT_EQ(f.table.GetRowHeights(), (std::vector<int>{40, 20}));
  EXPECT_DOUBLE_EQ(f.leaves[1][0]->GetOrigin().y, 40.0);
}

TEST(TableLayoutCell, ColumnFlexGivesEachCellItsShareOfColumnAndSpareWidth) {
  TableFixture f({70, -1}, 0, 0, 0, 0);
  // The columns need 10 + 20 of 70. Column 1 grows to 20 + 40 = 60, and a cell's share of that is
  // its flex over the largest flex in the column: 2/2 gives 60, 1/2 gives 30.
  f.Row({{10, 10}, {20, 10, true, 2}});
  f.Row({{10, 10}, {20, 10, true, 1}});
  f.table.LayoutAt({0, 0});
  // Spare 40: the flex-2 cell takes all of it, the flex-1 cell half of column and spare.
  EXPECT_EQ(f.leaves[0][1]->GetSize().width, 60);
  EXPECT_EQ(f.leaves[1][1]->GetSize().width, 30);
  EXPECT_EQ(f.table.GetColumnWidths(), (std::vector<int>{10, 60}));
}

TEST(TableLayoutCell, CellsAlignInTheirBoxAndTheGridInTheTable) {
  CTableLayoutCell table(100, 50, 2, 3, 4, 0);
  // The table has to keep its 100 x 50. Fitted to its content it would have no space left in which
  // to align the grid.
  table.SetFitToContent(false);
  table.SetInternalAlignment({1, 2});
  table.AddRow({});
  auto* a = MakeLeaf(10, 10);
  auto* b = MakeLeaf(20, 20);
  table.AddCell(a, Opt().H(2).V(1), 1);
  table.AddCell(b, Opt(), 1);
  table.LayoutAt({0, 0});
  // Content 10 + 4 + 20 + margins 4 = 38 wide, 26 high.
  const int x0 = (100 - 38) / 2, y0 = 50 - 26;
  // The row is 20 high and this leaf 10, so centring puts it at (20 - 10) / 2 = 5. Its position
  // leaves out the margin and the grid's vertical shift of 24, while the origin below includes
  // both: 3 + 24 + 5 = 32.
  EXPECT_EQ(a->GetPosition(), C2DPoint(x0, 5));
  EXPECT_EQ(b->GetPosition(), C2DPoint(x0 + 14, 0));
  EXPECT_DOUBLE_EQ(a->GetOrigin().y, 3.0 + y0 + 5);
}

TEST(TableLayoutCell, RowsAndCursors) {
  CTableLayoutCell table(0, 0, 0, 0, 0, 0);
  CGroupLayoutCell stray(C2DSize{1, 1}, 0, 0, 0, kLayoutHorizontal);
  // A refused cell gives a null result and does not join the table, so the leaf on the stack can
  // be offered again further down.
  EXPECT_EQ(table.AddCell(&stray, Opt(), 0), nullptr);  // no row yet
  ITableLayoutRow* wide = table.AddRow({});
  auto* a = MakeLeaf(10, 10);
  auto* b = MakeLeaf(10, 10);
  auto* c = MakeLeaf(10, 10);
  table.AddCell(a, Opt(), 1);
  table.AddCell(c, Opt(), 1);
  ITableLayoutRow* narrow = table.AddRow({});
  table.AddCell(MakeLeaf(10, 10), Opt(), 1);
  EXPECT_EQ(table.GetCurrentRow(), narrow);
  EXPECT_EQ(table.GetColumnCount(), 2);
  // Inserting after a puts b between a and c in the first row.
  table.SetInsertionPoint(a);
  // Choosing an insertion point also makes that cell's row current, although the other row was
  // added later.
  EXPECT_EQ(table.GetCurrentRow(), wide);
  table.AddCell(b, Opt(), 1);
  // The insertion point moves on to the cell just added.
  EXPECT_EQ(table.GetInsertionPoint(), b);
  EXPECT_EQ(table.GetColumnCount(), 3);
  table.LayoutAt({0, 0});
  EXPECT_EQ(c->GetPosition().x, 20);
  // The row being removed is the current one and also the longest. The column count drops from 3
  // to 1, and the remaining row becomes current.
  wide->Remove();
  EXPECT_EQ(table.GetColumnCount(), 1);
  EXPECT_EQ(table.GetRowCount(), 1);
  EXPECT_EQ(table.GetCurrentRow(), narrow);
  table.SetCurrentRow(nullptr);
  EXPECT_EQ(table.GetCurrentRow(), nullptr);
  // One row still exists, but without a current row there is nowhere to add to.
  EXPECT_EQ(table.AddCell(&stray, Opt(), 0), nullptr);
  table.SetLayoutDone(true, true);
  table.RemoveAllCells();
  EXPECT_EQ(table.GetRowCount(), 0);
  EXPECT_EQ(table.GetSize(), C2DSize(0, 0));
  EXPECT_EQ(table.GetCurrentRow(), nullptr);
}

TEST(TableLayoutCell, AnOptionChangeOfACellRelaysTheTableOut) {
  CTableLayoutCell table(0, 0, 0, 0, 0, 0);
  table.AddRow({});
  auto* a = MakeLeaf(10, 10);
  ILayoutOptions* options = table.AddCell(a, Opt().V(0), 1);
  table.AddCell(MakeLeaf(10, 30), Opt(), 1);
  ASSERT_NE(options, nullptr);
  // This lays the table out at once and keeps it up to date afterwards, which is why no LayoutAt
  // call follows.
  table.SetLayoutDone(true, true);
  EXPECT_EQ(a->GetPosition(), C2DPoint(0, 0));
  options->SetVAlign(2);
  // The 30 high neighbour sets the row height, so bottom alignment puts the leaf at 30 - 10 = 20.
  EXPECT_EQ(a->GetPosition(), C2DPoint(0, 20));
}

}  // namespace
}  // namespace Wexel::Layout

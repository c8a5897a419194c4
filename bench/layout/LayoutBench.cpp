// Layout of a tree the size of a large skin (about 2,000 cells): a full layout with
// every cell dirty, a relayout after one leaf changes size with the layout on, and
// a table of the same size.
#include <functional>
#include <vector>

#include "gui/layout/GroupLayoutCell.h"
#include "gui/layout/TableLayoutCell.h"
#include "testing/Bench.h"

using namespace Wexel::Layout;
using Wexel::Core::C2DSize;

namespace {

CGroupLayoutCell* Leaf(int w, int h) {
  auto* cell = new CGroupLayoutCell(C2DSize{w, h}, 0, 0, 0, kLayoutHorizontal);
  cell->SetFitToContent(false);
  return cell;
}

// A column of 20 rows of 10 panels of 9 controls: 2,020 cells below the root.
struct SkinTree {
  SkinTree() : root(C2DSize{}, 4, 4, 2, kLayoutVertical) {
    int n = 0;
    for (int r = 0; r < 20; ++r) {
      auto* row = new CGroupLayoutCell(C2DSize{}, 2, 2, 3, kLayoutHorizontal);
      CLayoutOptions rowOptions;
      rowOptions.SetFlex(1);
      root.AddCell(row, rowOptions, 1);
      all.push_back(row);
      for (int p = 0; p < 10; ++p) {
        auto* panel = new CGroupLayoutCell(C2DSize{}, 1, 1, 1, p % 3 == 0 ? kLayoutStack : kLayoutVertical);
        CLayoutOptions panelOptions;
        panelOptions.SetFlex(static_cast<float>(p % 2));
        row->AddCell(panel, panelOptions, 1);
        all.push_back(panel);
        for (int c = 0; c < 9; ++c) {
          auto* leaf = Leaf(10 + (n * 7) % 30, 8 + (n * 5) % 20);
          CLayoutOptions leafOptions;
          leafOptions.SetHAlign(n % 3);
          if (c == 0) leafOptions.SetRelativeWidth(0.5f);
          panel->AddCell(leaf, leafOptions, 1);
          all.push_back(leaf);
          ++n;
        }
      }
    }
    all.push_back(&root);
    root.SetExplicitSize({2400, 1600});
  }
  void MarkAllDirty() {
    for (CGroupLayoutCell* cell : all) cell->Resize();  // layout is off: only marks
  }
  CGroupLayoutCell root;
  std::vector<CGroupLayoutCell*> all;
};

void Report(const char* name, int cells, int runs, double seconds) {
  Bench::Line(name)
      .Add("cells", cells)
      .Add("layouts_per_s", runs / seconds)
      .Add("cells_per_s", static_cast<double>(cells) * runs / seconds);
}

}  // namespace

int main(int argc, char** argv) {
  Bench::Start(argc, argv);
  SkinTree tree;
  const int cells = static_cast<int>(tree.all.size());
  constexpr int kRuns = 50;
  const double full = Bench::TimeBest(5, [&] {
    for (int i = 0; i < kRuns; ++i) {
      tree.MarkAllDirty();
      tree.root.LayoutAt({0.0, 0.0});
    }
  });
  Report("tree_full_layout", cells, kRuns, full);

  // A leaf deep in the tree grows and shrinks: the change climbs to the root.
  tree.root.SetLayoutDone(true, true);
  CGroupLayoutCell* leaf = tree.all[tree.all.size() / 2];
  int toggle = 0;
  const double relayout = Bench::TimeBest(5, [&] {
    for (int i = 0; i < kRuns; ++i) leaf->SetIntrinsicSize({20 + (++toggle % 2) * 15, 12});
  });
  Report("tree_leaf_relayout", cells, kRuns, relayout);

  CTableLayoutCell table(-1, -1, 2, 2, 3, 3);
  table.SetFitToContent(true);
  std::vector<CGroupLayoutCell*> tableCells;
  for (int r = 0; r < 40; ++r) {
    table.AddRow({-1.0, -1, static_cast<double>(r % 2)});
    for (int c = 0; c < 50; ++c) {
      CLayoutOptions options;
      options.SetFlex(static_cast<float>(c % 3));
      tableCells.push_back(Leaf(10 + (r * c) % 25, 8 + (r + c) % 12));
      table.AddCell(tableCells.back(), options, 1);
    }
  }
  const double grid = Bench::TimeBest(5, [&] {
    for (int i = 0; i < kRuns; ++i) {
      for (CGroupLayoutCell* cell : tableCells) cell->Resize();
      table.Resize();
      table.LayoutAt({0.0, 0.0});
    }
  });
  Report("table_2000_layout", 2000, kRuns, grid);
  return 0;
}

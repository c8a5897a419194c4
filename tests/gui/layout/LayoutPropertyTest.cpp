// Random rows and columns (seeded): children never overlap, stay inside their
// parent's inner box, and flexible shares fill the spare space within a pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "tests/gui/layout/LayoutTestSupport.h"

namespace Wexel::Layout {
namespace {

using namespace Testing;

struct Node {
  CGroupLayoutCell* cell = nullptr;
  bool group = false;
  bool flexible = false;
  std::vector<Node> kids;
};

struct Box {
  double x, y;
  int w, h;
};

Box BoxOf(CGroupLayoutCell* cell) {
  return {cell->GetOrigin().x, cell->GetOrigin().y, cell->GetSize().width, cell->GetSize().height};
}

class TreeBuilder {
 public:
  explicit TreeBuilder(unsigned seed) : m_rng(seed) {}

  Node Group(int depth) {
    Node node;
    node.group = true;
    const auto type = Pick(2) ? kLayoutVertical : kLayoutHorizontal;
    node.cell = new CGroupLayoutCell(C2DSize{}, Pick(6), Pick(6), Pick(6), type);
    const int children = 1 + Pick(6);
    for (int i = 0; i < children; ++i) {
      Node kid = depth > 0 && Pick(3) == 0 ? Group(depth - 1) : Leaf();
      Opt options;
      options.H(Pick(3)).V(Pick(3));
      if (Pick(3) == 0) {
        options.Flex(static_cast<float>(1 + Pick(3)));
        kid.flexible = true;
      }
      // Relative size of a leaf across the layout axis only: it always fits. (A
      // group made narrower than its content lets its children spill out.)
      if (!kid.group && Pick(5) == 0) {
        if (type == kLayoutVertical)
          options.RelW(0.1f * Pick(11));
        else
          options.RelH(0.1f * Pick(11));
      }
      node.cell->AddCell(kid.cell, options, 1);
      if (Pick(8) == 0) kid.cell->SetDisplay(false);
      node.kids.push_back(std::move(kid));
    }
    return node;
  }

  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }

 private:
  Node Leaf() {
    Node node;
    node.cell = MakeLeaf(Pick(50), Pick(50));
    return node;
  }
  std::mt19937 m_rng;
};

void CheckGroup(const Node& node, int& checked) {
  CGroupLayoutCell& g = *node.cell;
  const Box own = BoxOf(&g);
  const bool vertical = g.GetLayoutType() == kLayoutVertical;
  const int hm = g.GetHMargin(), vm = g.GetVMargin();
  std::vector<Box> boxes;
  bool anyFlex = false;
  for (const Node& kid : node.kids) {
    if (!kid.cell->IsDisplayed()) continue;
    const Box b = BoxOf(kid.cell);
    ASSERT_GE(b.w, 0);
    ASSERT_GE(b.h, 0);
    EXPECT_GE(b.x, own.x + hm - 1e-9);
    EXPECT_GE(b.y, own.y + vm - 1e-9);
    EXPECT_LE(b.x + b.w, own.x + own.w - hm + 1e-9);
    EXPECT_LE(b.y + b.h, own.y + own.h - vm + 1e-9);
    for (const Box& o : boxes) {
      const bool apart =
          vertical ? (b.y >= o.y + o.h || o.y >= b.y + b.h) : (b.x >= o.x + o.w || o.x >= b.x + b.w);
      EXPECT_TRUE(apart || b.w == 0 || b.h == 0 || o.w == 0 || o.h == 0);
    }
    boxes.push_back(b);
    anyFlex = anyFlex || kid.flexible;
    if (kid.group) CheckGroup(kid, checked);
  }
  if (anyFlex) {
    // The flexible children took the whole spare space along the axis.
    const C2DSize content = g.GetContentSize();
    EXPECT_NEAR(vertical ? content.height : content.width, vertical ? own.h : own.w, 1.0);
  }
  ++checked;
}

TEST(LayoutProperties, RandomTreesNeverOverlapAndStayInsideTheirParents) {
  int checked = 0;
  for (unsigned seed = 1; seed <= 300; ++seed) {
    TreeBuilder builder(seed);
    Node root = builder.Group(3);
    root.cell->ComputeSize();
    const C2DSize content = root.cell->GetSize();
    root.cell->SetExplicitSize({content.width + builder.Pick(100), content.height + builder.Pick(100)});
    root.cell->LayoutAt({0.0, 0.0});
    SCOPED_TRACE(seed);
    CheckGroup(root, checked);
    // Turning the layout on and changing a margin lays the same tree out again.
    root.cell->SetLayoutDone(true, false);
    root.cell->SetHMargin(root.cell->GetHMargin() + 1);
    root.cell->SetExplicitSize({root.cell->GetSize().width + 2, root.cell->GetSize().height});
    CheckGroup(root, checked);
    delete root.cell;
  }
  EXPECT_GT(checked, 600);
}

}  // namespace
}  // namespace Wexel::Layout

// The cell that places a native widget: visibility, position, size in device
// units, following the widget's own size, and the frame allowance.
#include <gtest/gtest.h>

#include "gui/layout/WidgetLayoutCell.h"
#include "tests/gui/layout/LayoutTestSupport.h"
#include "tests/gui/windowing/StubWidget.h"

namespace Wexel::GUI {
namespace {

using Layout::kLayoutHorizontal;
using Layout::kLayoutVertical;
using namespace Layout::Testing;

// Records what the cell does to it; the client area may be inset by a frame.
class CFakeWidget : public Testing::CStubWidget {
 public:
  explicit CFakeWidget(C2DSize size, bool shown = true) : m_shown(shown) { CStubWidget::SetSize(size); }
  void Show(bool show) override { m_shown = show; }
  bool IsShown() override { return m_shown; }
  // A call is counted even when the position stays the same, so a count of zero proves that the
  // widget was not touched.
  void SetPosition(const C2DPoint& p) override {
    m_position = p;
    ++moves;
  }
  C2DPoint GetPosition() override { return m_position; }
  // The point in frame holds the left and top insets. A 104 x 56 widget with insets 4, 20, 4 and 6
  // has the client area {4, 20, 96, 30}. Nothing is clamped, so a widget smaller than its frame
  // reports a negative width or height.
  Core::C2DRectangle GetClientArea() override {
    const C2DSize s = GetSize();
    return {frame.x, frame.y, s.width - frame.x - frameRight, s.height - frame.y - frameBottom};
  }
  C2DPoint frame;
  int frameRight = 0, frameBottom = 0;
  int moves = 0;

 private:
  bool m_shown;
  C2DPoint m_position;
};

TEST(WidgetLayoutCell, TheWidgetIsShownOnlyWhenTheCellIsDisplayedAndShown) {
  CFakeWidget parentWidget({100, 100}), widget({20, 20});
  CWidgetLayoutCell root(&parentWidget, 0, 0, 0, kLayoutVertical);
  auto* cell = new CWidgetLayoutCell(&widget, 0, 0, 0, kLayoutVertical);
  root.AddCell(cell, Opt(), 1);
  root.SetLayoutDone(true, true);
  EXPECT_TRUE(widget.IsShown());
  root.SetDisplay(false);  // an ancestor hidden
  EXPECT_FALSE(widget.IsShown());
  // The cell's own flag changes while its ancestor is hidden. Showing the ancestor again must
  // respect that flag and not simply show the whole subtree.
  cell->SetWidgetShown(false);
  root.SetDisplay(true);
  EXPECT_FALSE(widget.IsShown());
  cell->SetWidgetShown(true);
  EXPECT_TRUE(widget.IsShown());
  cell->SetVisibilityManaged(false);
  // With visibility unmanaged the flag no longer reaches the widget, which stays as it was last:
  // shown.
  cell->SetWidgetShown(false);
  EXPECT_TRUE(widget.IsShown());
}

TEST(WidgetLayoutCell, AnUnmanagedPositionIsNeverMovedButStillSizedAndLaidOut) {
  CFakeWidget window({300, 200});
  CWidgetLayoutCell root(&window, 5, 5, 0, kLayoutHorizontal);
  root.SetPositionManaged(false);
  root.SetFitToContent(true);
  auto* leaf = MakeLeaf(40, 30);
  root.AddCell(leaf, Opt(), 1);
  // The origin given here neither moves the window nor carries over to the leaf. The leaf sits at
  // the margin of 5, not at 15, since the window is the frame of reference for what is inside it.
  root.LayoutAt({10.0, 10.0});
  EXPECT_EQ(window.moves, 0);
  // The leaf's 40 x 30 plus a margin of 5 on both sides.
  EXPECT_EQ(window.GetSize(), C2DSize(50, 40));
  EXPECT_DOUBLE_EQ(leaf->GetOrigin().x, 5.0);  // relative to the window's corner
}

TEST(WidgetLayoutCell, TheCellFollowsItsWidgetsSizeUntilAFixedSizeIsSet) {
  CFakeWidget widget({200, 100});
  CWidgetLayoutCell root(&widget, 0, 0, 0, kLayoutHorizontal);
  // Widget sizes are in device units and cell sizes in layout units. At a scaling of 2 the
  // widget's 200 x 100 is 100 x 50 for the cell.
  root.SetScaling(2.0);
  root.ComputeSize();
  EXPECT_EQ(root.GetSize(), C2DSize(100, 50));
  root.SetLayoutDone(true, true);
  // Resized from outside: the cell takes the new size and lays out again.
  widget.SetSize({240, 100});
  EXPECT_EQ(root.GetIntrinsicSize(), C2DSize(120, 50));
  EXPECT_EQ(root.GetSize(), C2DSize(120, 50));
  widget.SetSize({300, 100});
  EXPECT_EQ(root.GetSize(), C2DSize(150, 50));
  // A fixed size given explicitly wins over later outside changes.
  root.SetIntrinsicSize({80, 40});
  // Setting the size on the cell works in the other direction, so 80 x 40 is multiplied by 2 on
  // its way to the widget.
  EXPECT_EQ(widget.GetSize(), C2DSize(160, 80));
  widget.SetSize({500, 500});
  // Had the cell still followed its widget, it would be 250 x 250 now.
  EXPECT_EQ(root.GetSize(), C2DSize(80, 40));
}

TEST(WidgetLayoutCell, WithResizeEnabledAnOutsideResizeBecomesTheExplicitSize) {
  CFakeWidget window({0, 0}), content({50, 20});
  CWidgetLayoutCell root(&window, 0, 0, 0, kLayoutHorizontal);
  root.SetFitToContent(true);
  root.SetPositionManaged(false);
  auto* cell = new CWidgetLayoutCell(&content, 0, 0, 0, kLayoutHorizontal);
  // This makes the cell keep an outside resize as a fixed size of its own, as if it had been set
  // explicitly, and not just follow the widget.
  cell->SetEnableResize(true);
  root.AddCell(cell, Opt(), 1);
  root.SetLayoutDone(true, true);
  EXPECT_EQ(window.GetSize(), C2DSize(50, 20));
  content.SetSize({70, 25});
  EXPECT_TRUE(cell->IsWidthFixed());
  EXPECT_EQ(cell->GetSize(), C2DSize(70, 25));
  // The root fits its content, so the new size of the inner widget travels up through both cells
  // to the window.
  EXPECT_EQ(window.GetSize(), C2DSize(70, 25));
}

TEST(WidgetLayoutCell, AnOffsetMovesTheWidgetButNotItsChildren) {
  CFakeWidget window({100, 100}), widget({40, 40});
  CWidgetLayoutCell root(&window, 0, 0, 0, kLayoutHorizontal);
  root.SetPositionManaged(false);
  auto* cell = new CWidgetLayoutCell(&widget, 0, 0, 0, kLayoutHorizontal);
  root.AddCell(cell, Opt().H(0).V(0), 1);
  auto* child = MakeLeaf(10, 10);
  cell->AddCell(child, Opt().H(0).V(0), 1);
  // The offset is applied when the widget itself is positioned. The child's origin is measured
  // from that widget's corner, so it moves along with the widget and the 5 must not appear in it a
  // second time.
  cell->SetOffset({5, 5});
  root.LayoutAt({0.0, 0.0});
  EXPECT_EQ(widget.GetPosition(), C2DPoint(5, 5));
  EXPECT_DOUBLE_EQ(child->GetOrigin().x, 0.0);
  EXPECT_DOUBLE_EQ(child->GetOrigin().y, 0.0);
}

TEST(WidgetLayoutCell, AFramedWindowThatFitsItsContentGrowsByTheFrame) {
  CFakeWidget window({0, 0});
  window.frame = {4, 20};
  window.frameRight = 4;
  window.frameBottom = 6;
  CWidgetLayoutCell root(&window, 0, 0, 0, kLayoutHorizontal);
  root.SetPositionManaged(false);
  root.SetFitToContent(true);
  root.AddCell(MakeLeaf(100, 50), Opt(), 1);
  root.LayoutAt({0.0, 0.0});
  // The right and bottom insets are what is added: 100 + 4 = 104 and 50 + 6 = 56. The left 4 and
  // the top 20 do not enter into the size.
  EXPECT_EQ(root.GetSize(), C2DSize(104, 56));
  EXPECT_EQ(window.GetSize(), C2DSize(104, 56));
  // Measuring again does not add the frame twice.
  root.ComputeSize();
  // The window already has its grown size here. Adding the frame to that, and not to the content,
  // would give 108 x 62.
  EXPECT_EQ(root.GetSize(), C2DSize(104, 56));
}

}  // namespace
}  // namespace Wexel::GUI

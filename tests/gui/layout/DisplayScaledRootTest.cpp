// A layout root at the display scale: the tree takes device pixels at the scale,
// follows its changes, and tells its owner when the pictures' scale changed.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "gui/graphics/surface/DisplayScale.h"
#include "gui/layout/DisplayScaledRoot.h"
#include "gui/layout/WidgetLayoutCell.h"
#include "gui/windowing/FunctionCommand.h"
#include "tests/gui/layout/LayoutTestSupport.h"
#include "tests/gui/windowing/StubWidget.h"

namespace Wexel::Layout {
namespace {

using namespace Testing;

class CPlacedWidget : public GUI::Testing::CStubWidget {
 public:
  explicit CPlacedWidget(C2DSize size) { CStubWidget::SetSize(size); }
  void SetPosition(const C2DPoint& p) override { m_position = p; }
  C2DPoint GetPosition() override { return m_position; }

 private:
  C2DPoint m_position;
};

class DisplayScaledRoot : public ::testing::Test {
 protected:
  void TearDown() override {
    Graphics::SetHostContentScale(0);
    Graphics::SetSystemDisplayScale(0);
  }
};

TEST_F(DisplayScaledRoot, TheTreeTakesDevicePixelsAtTheScaleAndFollowsItsChanges) {
  CPlacedWidget window({10, 10}), knob({20, 20});
  GUI::CWidgetLayoutCell root(&window, 5, 5, 0, kLayoutHorizontal);
  root.SetFitToContent(true);
  root.AddCell(MakeLeaf(40, 30), Opt(), 1);
  auto* knobCell = new GUI::CWidgetLayoutCell(&knob, 0, 0, 0, kLayoutHorizontal);
  knobCell->SetFitToContent(false);
  knobCell->SetExplicitSize({20, 20});
  root.AddCell(knobCell, Opt(), 1);
  CDisplayScaledRoot scaled(&root);
  int changes = 0;
  GUI::CFunctionCommand counted([&] { ++changes; });
  scaled.GetScaleEvents().AddListener(&counted);
  root.SetLayoutDone(true, false);
  root.LayoutAt({0.0, 0.0});
  const C2DSize at1 = window.GetSize();
  const C2DPoint knobAt1 = knob.GetPosition();
  EXPECT_EQ(knob.GetSize(), C2DSize(20, 20));

  Graphics::SetHostContentScale(2);
  EXPECT_EQ(scaled.GetScale(), 2.0);
  EXPECT_EQ(root.GetScaling(), 2.0);
  EXPECT_EQ(knob.GetSize(), C2DSize(40, 40));
  EXPECT_EQ(window.GetSize(), C2DSize(at1.width * 2, at1.height * 2));
  EXPECT_EQ(knob.GetPosition(), C2DPoint(2 * knobAt1.x, 2 * knobAt1.y));
  EXPECT_EQ(knobAt1.x, 5 + 40);
  EXPECT_EQ(changes, 1);

  // The host's scale gone: the system's, then none.
  Graphics::SetSystemDisplayScale(1.5);
  Graphics::SetHostContentScale(0);
  EXPECT_EQ(knob.GetSize(), C2DSize(30, 30));
  Graphics::SetSystemDisplayScale(0);
  EXPECT_EQ(knob.GetSize(), C2DSize(20, 20));
  EXPECT_EQ(window.GetSize(), at1);
  EXPECT_EQ(changes, 3);
  scaled.GetScaleEvents().RemoveListener(&counted);
}

TEST_F(DisplayScaledRoot, TheScaleIsTheZoomTimesTheDisplayScaleAndEachChangeIsHeardOnce) {
  Graphics::SetHostContentScale(2);
  auto* leaf = MakeLeaf(10, 10);
  CDisplayScaledRoot scaled(nullptr, 1.5);
  int changes = 0;
  GUI::CFunctionCommand counted([&] { ++changes; });
  scaled.GetScaleEvents().AddListener(&counted);
  EXPECT_EQ(scaled.GetScale(), 3.0);
  // A root given later takes the scale at once.
  scaled.SetRoot(leaf);
  EXPECT_EQ(leaf->GetScaling(), 3.0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double zoom, display, scale;
    int changes;
  } cases[] = {
      {1.5, 2, 3, 0},      // nothing changed
      {1, 2, 2, 1},        // the zoom
      {1, 1.25, 1.25, 1},  // the display
      {0, 1.25, 1.25, 0},  // a zoom of 0 counts as 1
      {nan, 1.25, 1.25, 0}, {-2, 1, 1, 1},
  };
  for (const auto& c : cases) {
    changes = 0;
    scaled.SetZoom(c.zoom);
    Graphics::SetHostContentScale(c.display);
    EXPECT_EQ(scaled.GetScale(), c.scale) << c.zoom << " x " << c.display;
    EXPECT_EQ(leaf->GetScaling(), c.scale) << c.zoom << " x " << c.display;
    EXPECT_EQ(changes, c.changes) << c.zoom << " x " << c.display;
  }
  scaled.GetScaleEvents().RemoveListener(&counted);
  scaled.SetRoot(nullptr);
  delete leaf;
  // Without a listener left, a change of the display scale reaches no root.
  Graphics::SetHostContentScale(3);
}

}  // namespace
}  // namespace Wexel::Layout

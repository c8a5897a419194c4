// The cell that places a light widget: it always moves, sizes, shows and hides it,
// and follows the widget's size (its content's) until it is given a fixed size.
#include <gtest/gtest.h>

#include "gui/layout/LightWidgetLayoutCell.h"
#include "gui/lightwidgets/LightWidget.h"
#include "tests/gui/layout/LayoutTestSupport.h"

namespace Wexel::GUI {
namespace {

using Layout::kLayoutHorizontal;
using namespace Layout::Testing;

// Draws nothing; it is there to give a widget content with a size.
class CBlank : public Graphics::C2DGraphicsBase {
 public:
  void Draw(Graphics::IDrawSurface&) override {}
  bool IsOpaque(const C2DPoint&) override { return false; }
  bool IsTransparent() override { return true; }
};

class CLight : public CLightWidget {
 public:
  // The size is set before connecting, so the widget finds it in place. Connecting belongs in this
  // constructor, because during the base constructor a virtual call would not reach
  // GetContentGraphics here.
  explicit CLight(C2DSize size) {
    content.SetSize(size);
    ConnectGraphics();
  }
  // Disconnects while content is still alive: members are destroyed before the base class
  // destructor runs.
  ~CLight() override { DisconnectGraphics(); }
  Graphics::I2DGraphics* GetContentGraphics() override { return &content; }
  CBlank content;
};

// Cells calculate in their own units and widgets in device units, which differ here by the root's
// scaling of 2. The label's 40 x 20 is divided for its cell, and the results are multiplied again
// when the widgets are placed.
TEST(LightWidgetLayoutCell, PlacesSizesAndShowsItsWidgetInDeviceUnits) {
  CLight panel({0, 0}), label({40, 20});
  // Makes the label's position relative to the panel, as the position checked below expects.
  panel.AddChild(&label, 0, nullptr);
  CLightWidgetLayoutCell root(&panel, 5, 3, 0, kLayoutHorizontal);
  root.SetFitToContent(true);
  root.SetScaling(2.0);
  auto* cell = new CLightWidgetLayoutCell(&label, 0, 0, 0, kLayoutHorizontal);
  root.AddCell(cell, Opt(), 1);
  root.LayoutAt({0.0, 0.0});
  EXPECT_EQ(cell->GetSize(), C2DSize(20, 10)) << "the widget's 40 x 20 at scaling 2";
  EXPECT_EQ(label.GetSize(), C2DSize(40, 20));
  EXPECT_EQ(label.GetPosition(), C2DPoint(10, 6)) << "the margins, scaled, inside the panel";
  EXPECT_EQ(panel.GetSize(), C2DSize(60, 32)) << "(5 + 20 + 5) x (3 + 10 + 3) cell units at scaling 2";
  EXPECT_EQ(panel.GetPosition(), C2DPoint(0, 0)) << "a light cell always moves its widget";

  root.SetLayoutDone(true, true);
  root.SetDisplay(false);
  EXPECT_FALSE(label.IsShown()) << "an ancestor hidden";
  // The widget's own flag is cleared while the ancestor is hidden. Showing the root again must not
  // bring the label back, since both conditions have to hold.
  cell->SetWidgetShown(false);
  root.SetDisplay(true);
  EXPECT_FALSE(label.IsShown());
  cell->SetWidgetShown(true);
  EXPECT_TRUE(label.IsShown());
}

// A widget that changes its size makes its cell follow, then the root and the panel, and the cell
// after it moves: 50 + 5 = 55 wide, with the leaf starting at 50.
TEST(LightWidgetLayoutCell, AContentThatGrowsRelaysOutTheCellsAbove) {
  CLight panel({0, 0}), label({30, 10});
  panel.AddChild(&label, 0, nullptr);
  CLightWidgetLayoutCell root(&panel, 0, 0, 0, kLayoutHorizontal);
  root.SetFitToContent(true);
  auto* cell = new CLightWidgetLayoutCell(&label, 0, 0, 0, kLayoutHorizontal);
  root.AddCell(cell, Opt(), 1);
  auto* after = MakeLeaf(5, 5);
  root.AddCell(after, Opt(), 1);
  // The layout must be on, because the resize below is not followed by any layout call.
  root.SetLayoutDone(true, true);
  EXPECT_EQ(panel.GetSize(), C2DSize(35, 10));
  label.SetSize({50, 12});  // as an auto-sized text would
  EXPECT_EQ(cell->GetSize(), C2DSize(50, 12));
  EXPECT_EQ(panel.GetSize(), C2DSize(55, 12));
  EXPECT_DOUBLE_EQ(after->GetOrigin().x, 50.0);
  // A fixed size given explicitly wins; the cell then sizes the widget.
  cell->SetIntrinsicSize({20, 8});
  EXPECT_EQ(label.GetSize(), C2DSize(20, 8));
  // The cell no longer follows its widget once its size is fixed.
  label.SetSize({70, 9});
  EXPECT_EQ(cell->GetSize(), C2DSize(20, 8));
}

}  // namespace
}  // namespace Wexel::GUI

// The small classes behind the element handler: the open list and its open commands,
// and the drawing size shared by the drawing objects.
#include <gtest/gtest.h>

#include <cairo.h>

#include "appengine/skinui/handler/DrawingAdapters.h"
#include "appengine/skinui/handler/WidgetOpenList.h"
#include "appengine/skinui/handler/WindowController.h"
#include "gui/graphics/surface/CairoDrawSurface.h"
#include "gui/graphics/surface/EmptyGraphics.h"
#include "gui/windowing/FrameWindow.h"
#include "gui/windowing/FunctionCommand.h"
#include "gui/windowing/Widget.h"

namespace SkinUITest {
namespace {

using namespace Wexel;
using namespace Wexel::AppEngine;

// Answers what the test sets; counts its runs.
class CStep : public Core::TIReturnCommand<bool> {
 public:
  // Keeps references, so a test can change the answer and read the count after the list has taken
  // the step.
  CStep(int& runs, const bool& result) : m_runs(runs), m_result(result) {}
  bool Execute() override {
    ++m_runs;
    return m_result;
  }

 private:
  int& m_runs;
  const bool& m_result;
};

// The list remembers for each entry whether it has succeeded. The first step succeeds at once and
// is skipped from then on, while the second fails, is tried again and then rests too. Execute
// answers true when nothing is left to open.
TEST(WidgetOpenList, RunsEachEntryUntilItSucceedsAndNestedListsAtOnceWhenOpen) {
  CWidgetOpenList list;
  EXPECT_TRUE(list.IsOpen()) << "a new list is open";
  int first = 0, second = 0;
  bool firstResult = true, secondResult = false;
  list.AddCommand(new CStep(first, firstResult));
  list.AddCommand(new CStep(second, secondResult));
  EXPECT_FALSE(list.Execute());
  EXPECT_TRUE((first == 1 && second == 1));
  secondResult = true;
  EXPECT_TRUE(list.Execute());
  EXPECT_EQ(first, 1) << "an opened entry never runs twice";
  EXPECT_EQ(second, 2) << "the failed entry is retried";
  EXPECT_TRUE(list.Execute());
  EXPECT_EQ(second, 2);

  // A nested list joins an open list by running at once; a closed one answers false.
  CWidgetOpenList window;
  window.SetOpen(false);
  int inside = 0;
  bool insideResult = true;
  window.AddCommand(new CStep(inside, insideResult));
  EXPECT_FALSE(window.Execute());
  EXPECT_EQ(inside, 0);
  // The outer list is open and runs what is added to it, but the nested list's own closed state
  // holds its entry back.
  list.AddList(&window);
  EXPECT_EQ(inside, 0) << "closed, it opens nothing";
  // The outer list was open already, yet the call must still reach the nested list, which was
  // closed on its own.
  list.SetOpen(true);
  EXPECT_TRUE(window.IsOpen()) << "opening passes down";
  EXPECT_TRUE(list.Execute());
  EXPECT_EQ(inside, 1);
  list.Reset();
  EXPECT_TRUE(list.Execute());
  EXPECT_EQ(first, 2) << "a reset runs every entry again";
  EXPECT_EQ(inside, 2) << "and every nested list";

  CWidgetOpenList late;
  int lateRuns = 0;
  late.AddCommand(new CStep(lateRuns, insideResult));
  list.AddList(&late);
  EXPECT_EQ(lateRuns, 1) << "added to an open list, it runs at once";
  list.RemoveList(&late);
  // Removing a list that is no longer there must be accepted without effect.
  list.RemoveList(&late);
  // Without the reset the entry would stay idle because it has already succeeded, and the count
  // would prove nothing about the removal.
  list.Reset();
  list.Execute();
  EXPECT_EQ(lateRuns, 1) << "removed, it runs no more";
}

// Clamping comes before the comparison with the current size: {-5, 7} is stored as {0, 7}, and
// {-1, 7} clamps to the same value, so it does not notify.
TEST(DrawingSize, NegativeDimensionsBecomeZeroAndOnlyChangesNotify) {
  Graphics::C2DEmptyGraphics graphics(true, false);
  int changes = 0;
  class CCount : public Core::ICommand {
   public:
    explicit CCount(int& n) : m_n(n) {}
    void Execute() override { ++m_n; }

   private:
    int& m_n;
  } counter(changes);
  graphics.GetSizeEvents().AddListener(&counter);
  graphics.SetSize({-5, 7});
  EXPECT_EQ(graphics.GetSize(), Core::C2DSize(0, 7));
  EXPECT_EQ(changes, 1);
  graphics.SetSize({-1, 7});
  EXPECT_EQ(changes, 1) << "the same size once clamped";
  // The opaque area ends at the width.
  graphics.SetSize({10, 4});
  // The area is half open: at width 10 the columns 0 to 9 belong to it and column 10 does not.
  EXPECT_TRUE(graphics.IsOpaque({9, 0}));
  EXPECT_FALSE(graphics.IsOpaque({10, 0}));
  // The graphics object outlives the counter, which was declared after it, so the listener must go
  // first.
  graphics.GetSizeEvents().RemoveListener(&counter);
}

}  // namespace
}  // namespace SkinUITest

namespace SkinUITest {
namespace {

// The controller stores positions and the modal wish itself, so they can be set and read back,
// with notifications, before there is a native window to apply them to.
TEST(WindowController, WithoutItsNativeWindowItOnlyKeepsAndReportsPositions) {
  GUI::CGenericWindow window;
  window.Show(false);
  CWindowController controller(&window);
  int hChanges = 0, vChanges = 0;
  GUI::CFunctionCommand h([&] { ++hChanges; }), v([&] { ++vChanges; });
  controller.GetHPositionEvents().AddListener(&h);
  controller.GetVPositionEvents().AddListener(&v);

  int runs = 0;
  bool result = true;
  controller.GetOpenList().AddCommand(new CStep(runs, result));
  EXPECT_FALSE(controller.Open()) << "no native window yet";
  EXPECT_EQ(runs, 0) << "a hidden window opens nothing";

  controller.SetVPosition(40.5);
  EXPECT_EQ(vChanges, 1);
  EXPECT_FALSE(window.IsShown()) << "a position change does not show the window";
  EXPECT_DOUBLE_EQ(controller.GetVPosition(), 40.5);
  EXPECT_DOUBLE_EQ(controller.GetHPosition(), CWindowController::kUnset);

  controller.SetResetPositionOnClose(true);
  controller.SetHPosition(-100.5);
  // The window is hidden already, yet this must still count as a close and reset both positions.
  // Each axis then has two changes: its own setting, 40.5 or -100.5, and the return to kUnset.
  controller.SetVisible(false);
  EXPECT_DOUBLE_EQ(controller.GetHPosition(), CWindowController::kUnset);
  EXPECT_DOUBLE_EQ(controller.GetVPosition(), CWindowController::kUnset);
  EXPECT_EQ(hChanges, 2);
  EXPECT_EQ(vChanges, 2);
  controller.SetModal(true);
  EXPECT_TRUE(controller.IsModal());
  EXPECT_FALSE(window.IsModal()) << "modal only once shown";
  // Both commands are destroyed before the controller, so they are unregistered first.
  controller.GetHPositionEvents().RemoveListener(&h);
  controller.GetVPositionEvents().RemoveListener(&v);
}

}  // namespace
}  // namespace SkinUITest

namespace SkinUITest {
namespace {

class CRecordingDrawer : public Graphics::I2DDrawer {
 public:
  void Draw(Graphics::IDrawSurface&) override { ++draws; }
  bool IsOpaque(const Core::C2DPoint&) override { return true; }
  // Records the value passed down and returns a preset answer, so a test can tell the drawer's
  // answer from that of the object calling it. The initial opacity of -1 is outside the valid
  // range and shows that no call has come yet.
  bool SetOpacity(double value) override {
    opacity = value;
    return answer;
  }
  int draws = 0;
  double opacity = -1;
  bool answer = true;
};

// Hands out the recording drawer in place of the widget's own, which makes visible what
// CRecursiveWidgetGraphics passes on.
class CDrawnWidget : public GUI::CWidget {
 public:
  Graphics::I2DDrawer* GetRecursiveDrawer() override { return &drawer; }
  CRecordingDrawer drawer;
};

// The widget's own 0.5 and the requested 0.5 multiply to 0.25 on their way to the drawer. The
// drawer answers true here, so the false comes from the graphics object itself.
TEST(DrawingAdapters, AWidgetsGraphicsDrawsItAndCombinesOpacities) {
  CDrawnWidget widget;
  widget.SetOpacity(0.5f);
  CRecursiveWidgetGraphics graphics(&widget);
  EXPECT_FALSE(graphics.SetOpacity(0.5)) << "without native children the caller applies it";
  EXPECT_DOUBLE_EQ(widget.drawer.opacity, 0.25);
  // Set after the graphics object was built: the size is taken from the widget and not frozen at
  // construction.
  widget.SetSize({30, 20});
  EXPECT_EQ(graphics.GetSize(), Core::C2DSize(30, 20));
}

// Paints the whole surface with the source the canvas set up.
class CPaint : public ICanvasDrawCallback {
 public:
  void DrawCanvas(Graphics::IDrawSurface& surface) override {
    ++calls;
    surface.Paint();
  }
  int calls = 0;
};

// Draws into a new 4 by 4 image, which cairo creates fully transparent, so a result of 0 means
// that nothing was painted. The inner block ends the surface wrapper before its context is
// destroyed, and the flush is required before the image data is read directly. ARGB32 pixels are
// native-endian 32-bit words, so the value reads as 0xAARRGGBB.
std::uint32_t PixelAfterDraw(CScriptCanvasGraphics& canvas) {
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
  cairo_t* context = cairo_create(image);
  {
    Graphics::CairoDrawSurface surface(context);
    canvas.Draw(surface);
  }
  cairo_surface_flush(image);
  const std::uint32_t pixel = *reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(image));
  cairo_destroy(context);
  cairo_surface_destroy(image);
  return pixel;
}

// The canvas sets the colour as the source and the script does the painting, so 0xff0000 comes out
// as the opaque pixel 0xffff0000.
TEST(DrawingAdapters, ACanvasDrawsThroughItsScriptInItsColourUntilDisconnected) {
  CPaint script;
  CScriptCanvasGraphics canvas(&script, false);
  canvas.SetSize({4, 4});
  int invalidated = 0;
  class CCount : public Core::TIArgCommand<const Core::C2DRectangle&> {
   public:
    explicit CCount(int& n) : m_n(n) {}
    void Execute(const Core::C2DRectangle&) override { ++m_n; }

   private:
    int& m_n;
  } counter(invalidated);
  canvas.GetInvalidateEvents().AddListener(&counter);
  canvas.SetColor(0xff0000);
  canvas.SetColor(0xff0000);
  EXPECT_EQ(invalidated, 1) << "only a new colour redraws";
  EXPECT_EQ(PixelAfterDraw(canvas), 0xffff0000u);
  EXPECT_EQ(script.calls, 1);
  // From here on the canvas must not call the script, so the image stays transparent and the call
  // count stays at 1.
  canvas.Disconnect();
  EXPECT_EQ(PixelAfterDraw(canvas), 0u) << "a disconnected script draws nothing";
  EXPECT_EQ(script.calls, 1);
  canvas.GetInvalidateEvents().RemoveListener(&counter);

  EXPECT_FALSE(canvas.IsOpaque({0, 0}));
  // Built without a script and without a size: the second constructor argument alone makes every
  // point count, even one outside any drawing area.
  EXPECT_TRUE(CScriptCanvasGraphics(nullptr, true).IsOpaque({1000, -5})) << "mouse-sensitive everywhere";
  // The answer tells the caller whether the opacity is taken care of. It is false until the script
  // is declared to handle opacity itself.
  EXPECT_FALSE(canvas.SetOpacity(0.5));
  canvas.SetScriptHandlesOpacity(true);
  EXPECT_TRUE(canvas.SetOpacity(0.5));
}

}  // namespace
}  // namespace SkinUITest

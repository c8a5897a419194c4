// The XY parameter pad, the zoom selector's selections, resets and clamps, and the XY
// curves viewer's figures, driven by synthetic mouse events and a recording surface.
#include <gtest/gtest.h>

#include <cmath>

#include "datamodel/CaptureParam.h"
#include "gui/windowing/Events.h"
#include "gui/windowing/NativeTypes.h"
#include "tests/widgets/display/PlotTestSupport.h"
#include "widgets/display/XYCurves.h"
#include "widgets/display/XYPads.h"

namespace Wexel::DataModel::GUIWidgets {
namespace {

// A mouse event at a widget position with one modifier code held (-1: none).
struct Mouse {
  // Answers the modifier query from a stored code, so a test chooses the held key without a
  // keyboard.
  class Event : public GUI::CMouseEvent {
   public:
    Event(GUI::INativeEvent& native, int modifier) : GUI::CMouseEvent(native), m_modifier(modifier) {}
    bool IsModifierDown(int modifier) const override { return modifier == m_modifier; }

   private:
    int m_modifier;
  };
  // The message is MouseMove for presses and releases too; which gesture is meant depends on the
  // handler method the test calls with the event.
  Mouse(int x, int y, int modifier = -1)
      : native(0, GUI::Message::MouseMove, 0, GUI::PackPoint(x, y)), event(native, modifier) {}
  // native stands before event because members are constructed in this order and event's
  // constructor takes native by reference.
  GUI::CNativeEvent native;
  Event event;
};

// A capture parameter with its range and default set, plus two counters that tell how many edits
// were begun and ended on it.
struct Param {
  explicit Param(double min = 0, double max = 1, double def = 0) {
    param.GetInfoObject().SetMax(max);
    param.GetInfoObject().SetMin(min);
    param.GetInfoObject().SetDefaultValue(def);
    param.SetValue(def);
    param.GetBeginCaptureEvents().AddListener(&begins);
    param.GetEndCaptureEvents().AddListener(&ends);
  }
  // begins and ends are declared after param and so are destroyed before it. Removing them here
  // first leaves the parameter's events without pointers to dead commands.
  ~Param() {
    param.GetBeginCaptureEvents().RemoveListener(&begins);
    param.GetEndCaptureEvents().RemoveListener(&ends);
  }
  Objects::CCaptureParam param;
  struct Count : Core::ICommand {
    int n = 0;
    void Execute() override { ++n; }
  } begins, ends;
};

TEST(XYParamPad, PointerPositionsBecomeControlPositions) {
  Param x, y;
  CGUIParamMouseCoordinates pad(&x.param, &y.param);
  // 101 by 11 pixels give 100 steps across and 10 up, so that the corner pixels stand for exactly
  // 0 and 1.
  pad.GetContentGraphics()->SetSize({101, 11});
  struct Case {
    int px, py;
    double x, y;
  };
  // y is turned over: row 10, the lowest, is 0 and row 0 is 1. The point (50, 5) gives 50 / 100 =
  // 0.5 and (10 - 5) / 10 = 0.5.
  const Case cases[] = {{0, 10, 0, 0}, {50, 5, 0.5, 0.5}, {100, 0, 1, 1}};
  for (const Case& c : cases) {
    Mouse m(c.px, c.py);
    pad.GetMouseHandler()->OnMouseMove(m.event);
    EXPECT_DOUBLE_EQ(x.param.GetValue(), c.x) << c.px;
    EXPECT_DOUBLE_EQ(y.param.GetValue(), c.y) << c.py;
  }
  // The last case left x at 1. The last column is 100 and the last row 10, so these points lie one
  // pixel past the right, left and lower edges.
  for (const Case& outside : {Case{101, 5, 0, 0}, Case{-1, 5, 0, 0}, Case{5, 11, 0, 0}}) {
    Mouse m(outside.px, outside.py);
    pad.GetMouseHandler()->OnMouseMove(m.event);
    EXPECT_DOUBLE_EQ(x.param.GetValue(), 1) << "outside the pad nothing changes";
  }
  EXPECT_TRUE(pad.GetContentGraphics()->IsOpaque({3, 3}));

  // The x parameter may be null. With a height of 1 there are 1 - 1 = 0 steps for y to be measured
  // in, so y has to keep its 0.3.
  CGUIParamMouseCoordinates flat(nullptr, &y.param);
  flat.GetContentGraphics()->SetSize({50, 1});
  y.param.SetValue(0.3);
  Mouse m(10, 0);
  flat.GetMouseHandler()->OnMouseMove(m.event);
  EXPECT_DOUBLE_EQ(y.param.GetValue(), 0.3) << "a pad one pixel high never sets y";
}

// A zoom selector bound to six parameters, with helpers that send it the parts of a gesture. Its
// 201 by 101 pixels make 200 steps across and 100 down.
struct Selector {
  Selector()
      : xZoom(1, 100, 1),
        yZoom(1, 100, 1),
        xOffset(-10, 10, 0),
        yOffset(-10, 10, 0),
        selector(&x.param, &y.param, &xZoom.param, &xOffset.param, &yZoom.param, &yOffset.param) {
    selector.GetDrawing().SetSize({201, 101});
  }
  void Press(int px, int py, int modifier = -1) {
    // The event lives for this call alone, so what Drag and Release need to know of the press must
    // be kept by the selector itself.
    Mouse m(px, py, modifier);
    selector.GetMouseHandler()->OnLeftButtonDown(m.event);
  }
  void Drag(int px, int py) {
    Mouse m(px, py);
    selector.GetMouseHandler()->OnMouseDrag(m.event);
  }
  void Release(int px, int py) {
    Mouse m(px, py);
    selector.GetMouseHandler()->OnLeftButtonUp(m.event);
  }
  // The parameters are declared before the selector, which is built from their addresses, and are
  // therefore destroyed after it.
  Param x, y, xZoom, yZoom, xOffset, yOffset;
  CGUIXYZoomSelector selector;
};

TEST(XYZoomSelector, ACentredSelectionZoomsAndStaysCentred) {
  Selector s;
  s.Press(50, 20);
  s.Drag(150, 80);
  EXPECT_EQ(s.selector.GetDrawing().GetSelection().width, 100);
  s.Release(150, 80);
  // The zoom is the width over the selected width, 201 / 100 = 2.01. The selection's centre is 100
  // / 200 = 0.5, and the offset (2.01 x 0.5 - 0.5) / 1.01 = 0.5 keeps it in the middle.
  EXPECT_DOUBLE_EQ(s.xZoom.param.GetValue(), 2.01);
  EXPECT_NEAR(s.xOffset.param.GetValue(), 0.5, 1e-12);
  EXPECT_EQ(s.xZoom.begins.n, 1);
  EXPECT_EQ(s.xZoom.ends.n, 1) << "one gesture";
  EXPECT_EQ(s.selector.GetDrawing().GetSelection().width, 0) << "the outline goes at the release";
}

TEST(XYZoomSelector, AClickRecentresOnlyWhenZoomed) {
  Selector s;
  // A press and release on the same point select nothing, so they count as a click. At zoom 1 the
  // offset's divisor, zoom - 1, would be 0.
  s.Press(30, 30);
  s.Release(30, 30);
  EXPECT_DOUBLE_EQ(s.xZoom.param.GetValue(), 1);
  EXPECT_DOUBLE_EQ(s.xOffset.param.GetValue(), 0) << "zoom 1: nothing to recentre";

  s.xZoom.param.SetValue(4);
  // The X control is given the same zoom as the parameter, so that the click's pixel is read as a
  // place within the zoomed view.
  s.selector.GetXControl().SetZoom(4);
  s.Press(150, 50);
  s.Release(150, 50);
  EXPECT_DOUBLE_EQ(s.xZoom.param.GetValue(), 4);
  // cx = 150 / 200 / 4 = 0.1875; offset (4 x 0.1875 - 0.5) / 3.
  EXPECT_NEAR(s.xOffset.param.GetValue(), (4 * 0.1875 - 0.5) / 3, 1e-12);
}

TEST(XYZoomSelector, ReleaseOutsideTheContentIsClamped) {
  Selector s;
  s.Press(100, 50);
  s.Release(400, 50);
  // The release x is clamped to 200: a selection 100 wide.
  EXPECT_DOUBLE_EQ(s.xZoom.param.GetValue(), 2.01);
  // The centre of 100 to 200 is 150 / 200 = 0.75, which gives an offset of about 0.9975.
  EXPECT_NEAR(s.xOffset.param.GetValue(), (2.01 * 0.75 - 0.5) / 1.01, 1e-12);
}

TEST(XYZoomSelector, ResetsWithTheRightButtonOrTheModifier) {
  Selector s;
  s.xZoom.param.SetValue(5);
  s.yOffset.param.SetValue(3);
  Mouse m(10, 10);
  s.selector.GetMouseHandler()->OnRightButtonDown(m.event);
  s.selector.GetMouseHandler()->OnRightButtonUp(m.event);
  EXPECT_DOUBLE_EQ(s.xZoom.param.GetValue(), 1);
  EXPECT_DOUBLE_EQ(s.yOffset.param.GetValue(), 0);
  for (Param* p : {&s.xZoom, &s.yZoom, &s.xOffset, &s.yOffset}) {
    // The values set above by SetValue begin no capture, so the single begin and end belong to the
    // reset. It captures yZoom and xOffset as well, though they already had their defaults.
    EXPECT_EQ(p->begins.n, 1);
    EXPECT_EQ(p->ends.n, 1);
  }

  s.xZoom.param.SetValue(5);
  // With the modifier held, the press alone resets: there is no release here, and no selection is
  // left open.
  s.Press(10, 10, GUI::Modifier::Alt);
  EXPECT_DOUBLE_EQ(s.xZoom.param.GetValue(), 1) << "Alt resets";
  EXPECT_FALSE(s.selector.GetMouseControl().IsSelecting());
  s.selector.GetMouseControl().SetResetModifier(GUI::Modifier::Control);
  s.xZoom.param.SetValue(5);
  s.Press(10, 10, GUI::Modifier::Alt);
  EXPECT_TRUE(s.selector.GetMouseControl().IsSelecting()) << "with ctrl as reset key, Alt selects";
  // This ends the selection that the Alt press opened, so that the Control press starts from a
  // fresh state.
  s.Release(10, 10);
  s.Press(10, 10, GUI::Modifier::Control);
  EXPECT_DOUBLE_EQ(s.xZoom.param.GetValue(), 1);
}

TEST(XYZoomSelector, UnboundOffsetsLeaveOnlyTheZooms) {
  Param zoom(1, 100, 1);
  // Any unbound parameter is passed as null: the x zoom is still set from the selected width, 201
  // / 100, and no offset or y zoom is written. The release follows the press with no drag between
  // them.
  CGUIXYZoomSelector selector(nullptr, nullptr, &zoom.param, nullptr, nullptr, nullptr);
  selector.GetDrawing().SetSize({201, 101});
  Mouse down(50, 20), up(150, 80);
  selector.GetMouseHandler()->OnLeftButtonDown(down.event);
  selector.GetMouseHandler()->OnLeftButtonUp(up.event);
  EXPECT_DOUBLE_EQ(zoom.param.GetValue(), 2.01);
}

TEST(XYCurves, ACircleOfSineAndCosineOnASquare) {
  // Both curves have the range -1 to 1, which 101 pixels map to 0 to 100. The circle therefore has
  // its centre at (50, 50) and a radius of 50.
  auto x = PlotTest::MakeCurve([](double t) { return std::sin(2 * M_PI * t); }, 1, 1);
  auto y = PlotTest::MakeCurve([](double t) { return std::cos(2 * M_PI * t); }, 1, 1);
  x->GetInfoObject().SetYInfo(Objects::CParamInfo(kReal, -1, 1, 0));
  y->GetInfoObject().SetYInfo(Objects::CParamInfo(kReal, -1, 1, 0));
  CXYCurvesViewer viewer(x.get(), y.get());
  viewer.GetDrawing().SetSize({101, 101});
  viewer.GetDrawing().SetGraphStyle(kXYCurve);
  viewer.GetDrawing().SetPositionsCount(64);
  PlotTest::CRecorder recorder;
  viewer.GetDrawing().Draw(recorder);
  const auto points = PlotTest::PathPoints(recorder.calls);
  // 64 positions make 63 segments. Each is a path of its own with two points, hence 126 points and
  // 63 strokes.
  ASSERT_EQ(points.size(), 126u) << "63 segments, each stroked alone";
  EXPECT_EQ(recorder.Count("StrokePath"), 63);
  for (const auto& p : points) EXPECT_NEAR(std::hypot(p.x - 50, p.y - 50), 50, 1e-3);
  EXPECT_EQ(recorder.Count("SetAntialias 1"), 1) << "anti-alias off by default";
}

TEST(XYCurves, DotsAndCountsThatDrawNothing) {
  auto line = PlotTest::MakeCurve([](double t) { return t; }, 1, 1);
  CXYCurvesViewer viewer(line.get(), line.get());
  viewer.GetDrawing().SetSize({11, 11});
  viewer.GetDrawing().SetPositionsCount(2);
  viewer.GetDrawing().SetLineWidth(3);
  PlotTest::CRecorder recorder;
  viewer.GetDrawing().Draw(recorder);
  // The same curve on both axes gives the points (0, 0) and (1, 1), at pixels (0, 10) and (10, 0).
  // A dot is a square of the line width around its point: 0 - 1.5 = -1.5 and 10 - 1.5 = 8.5. Both
  // are filled as one path.
  EXPECT_EQ(recorder.Count("Rectangle -1.5 8.5 3 3"), 1) << "the bottom-left corner";
  EXPECT_EQ(recorder.Count("Rectangle 8.5 -1.5 3 3"), 1) << "the top-right corner";
  EXPECT_EQ(recorder.Count("FillPath"), 1);
  // Fewer than two positions must leave the surface untouched, without even a saved state.
  for (int count : {1, 0, -4}) {
    viewer.GetDrawing().SetPositionsCount(count);
    recorder.calls.clear();
    viewer.GetDrawing().Draw(recorder);
    EXPECT_TRUE(recorder.calls.empty()) << count;
  }
  // The count is cut to the limit when it is set, so a huge request is never drawn.
  viewer.GetDrawing().SetPositionsCount(1 << 30);
  EXPECT_EQ(viewer.GetDrawing().GetPositionsCount(), kMaxPlotPositions);
}

}  // namespace
}  // namespace Wexel::DataModel::GUIWidgets

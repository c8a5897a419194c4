// The curve graph's samples, on a recording surface: how many, where, the edge point, the
// discrete axis, bars and areas about the Y default, NaN, partial repaints, and the state
// it leaves on the surface.
#include <gtest/gtest.h>

#include <limits>

#include "tests/widgets/display/PlotTestSupport.h"
#include "widgets/display/CurveGraph.h"

namespace Wexel::DataModel::GUIWidgets {
namespace {

using PlotTest::CPathPoint;
using PlotTest::CRecorder;
using PlotTest::MakeCurve;
using PlotTest::PathPoints;

// Draws curves onto a recorder and judges them by the logged calls and by how often the curve was
// evaluated. Graph ties a counting curve, the widget and the recorder together; its Draw empties
// the log and the counter, draws once and returns the path points, so the results belong to that
// draw alone. Xs keeps only the horizontal positions for tests about sample spacing. Settings made
// on the widget between draws persist, so later steps of a test build on earlier ones.
std::vector<double> Xs(const std::vector<CPathPoint>& points) {
  std::vector<double> xs;
  for (const CPathPoint& p : points) xs.push_back(p.x);
  return xs;
}

// The curve's function keeps the address of evaluations, so a Graph must stay where it was built.
// The curve is declared before the widget connected to it and therefore outlives it.
struct Graph {
  explicit Graph(
      int width, int height = 51, std::function<double(double)> f = [](double x) { return x; })
      : curve(MakeCurve(std::move(f), 1, 1, 0, &evaluations)) {
    widget.GetDrawing().SetSize({width, height});
    widget.GetViewer().Connect(curve.get());
    // The clip covers the whole widget, so by default no column is left out; the partial repaint
    // test narrows it.
    recorder.clipExtents = {{0, 0}, {double(width), double(height)}};
  }
  std::vector<CPathPoint> Draw() {
    recorder.calls.clear();
    evaluations = 0;
    widget.GetDrawing().Draw(recorder);
    return PathPoints(recorder.calls);
  }
  int evaluations = 0;
  std::unique_ptr<Objects::CCaptureCurve> curve;
  CGUICurveViewer widget;
  CRecorder recorder;
};

TEST(CurveGraph, SamplesAcrossTheWidget) {
  struct Case {
    const char* name;
    int width;
    float rate;
    int positions;
    std::vector<double> expected;  // the first samples, then the last two points
    std::size_t count;
  };
  // At rate 0.5 samples lie 2 pixels apart: 0 to 98 makes 50, and an extra point at 99 carries the
  // line to the edge, giving 51. Five discrete positions over 101 pixels lie 100 / 4 = 25 apart,
  // and the rate of 3 has no say.
  const Case cases[] = {
      {"one per pixel", 101, 1, -1, {0, 1, 2, 99, 100}, 101},
      {"rate 0.5 reaches the edge", 100, 0.5f, -1, {0, 2, 4, 98, 99}, 51},
      {"discrete axis", 101, 3, 5, {0, 25, 50, 75, 100}, 5},
  };
  for (const Case& c : cases) {
    Graph g(c.width);
    g.widget.GetDrawing().SetSampleRate(c.rate);
    // A count of -1 in the table means the axis keeps its default.
    if (c.positions > 0) g.widget.GetViewer().GetXConfig().SetPositionsCount(c.positions);
    const std::vector<double> xs = Xs(g.Draw());
    ASSERT_EQ(xs.size(), c.count) << c.name;
    EXPECT_EQ(xs[0], c.expected[0]) << c.name;
    EXPECT_EQ(xs[1], c.expected[1]) << c.name;
    EXPECT_EQ(xs[2], c.expected[2]) << c.name;
    EXPECT_EQ(xs[xs.size() - 2], c.expected[3]) << c.name;
    EXPECT_EQ(xs.back(), c.expected[4]) << c.name;
    EXPECT_EQ(g.recorder.Count("StrokePath"), 1) << c.name;
  }
}

TEST(CurveGraph, TransformAndStateStayInsideTheDrawing) {
  Graph g(101);
  g.widget.GetDrawing().SetLineWidth(2);
  g.Draw();
  const std::vector<std::string>& calls = g.recorder.calls;
  ASSERT_GE(calls.size(), 6u);
  EXPECT_EQ(calls.front(), "SaveState");
  EXPECT_EQ(calls.back(), "RestoreState");
  // Moving the origin down by the height and flipping the vertical scale makes y grow upward. Path
  // points are logged before that transform, so the value 1 appears as y = 50, the height less
  // one, rather than as a row counted from the top.
  EXPECT_EQ(g.recorder.Count("Translate 0 51"), 1);
  EXPECT_EQ(g.recorder.Count("Scale 1 -1"), 1);
  EXPECT_EQ(g.recorder.Count("SetLineWidth 2"), 1);
  // The curve y = x on a 51-row graph: the last point is at the top.
  const std::vector<CPathPoint> points = PathPoints(calls);
  EXPECT_DOUBLE_EQ(points.back().y, 50);

  g.widget.GetViewer().SetVertical(true);
  g.Draw();
  EXPECT_EQ(g.recorder.Count("Rotate 90"), 1);
}

TEST(CurveGraph, AntialiasModeOnlyWhenOn) {
  Graph g(20);
  // The mode alone has no effect; it reaches the surface only once antialiasing is switched on.
  g.widget.GetDrawing().SetAntiAliasMode(4);
  g.Draw();
  EXPECT_EQ(g.recorder.Count("SetAntialias 1"), 1) << "off by default";
  g.widget.GetDrawing().SetAntiAlias(true);
  g.Draw();
  EXPECT_EQ(g.recorder.Count("SetAntialias 4"), 1);
}

TEST(CurveGraph, BarsAndAreasStandOnTheYDefault) {
  Graph flat(50, 51, [](double) { return 0.5; });
  flat.curve->GetInfoObject().SetYInfo(Objects::CParamInfo(kReal, 0, 1, 0.5));
  flat.widget.GetDrawing().SetGraphStyle(kGraphBars);
  flat.Draw();
  EXPECT_EQ(flat.recorder.Count("StrokePath"), 0) << "a curve at the Y default draws no bar";

  // Eleven columns sample x at tenths, and a value v lands at y = 10 x v. Column 5 has the value
  // 0.5, equal to the Y default, so its bar has no height and is skipped.
  Graph g(11, 11, [](double x) { return x; });
  g.curve->GetInfoObject().SetYInfo(Objects::CParamInfo(kReal, 0, 1, 0.5));
  g.widget.GetDrawing().SetGraphStyle(kGraphBars);
  const std::vector<CPathPoint> bars = g.Draw();
  EXPECT_EQ(g.recorder.Count("StrokePath"), 10) << "every column but the middle one";
  EXPECT_DOUBLE_EQ(bars[0].y, 5) << "from the default";

  g.widget.GetDrawing().SetGraphStyle(kGraphFilled);
  const std::vector<CPathPoint> area = g.Draw();
  EXPECT_TRUE(area.front().move);
  EXPECT_DOUBLE_EQ(area.front().y, 5);
  EXPECT_DOUBLE_EQ(area.back().y, 5) << "closed along the default";
  EXPECT_EQ(g.recorder.Count("FillPath"), 1);
  // IsOpaque takes widget coordinates with row 0 at the top. At column 10 the curve reaches 1, so
  // the fill extends up to row 0; at column 0 the curve is at 0, the fill lies below the default,
  // and the top row is outside it.
  EXPECT_TRUE(g.widget.GetDrawing().IsOpaque({10, 0})) << "between the default and the curve";
  EXPECT_FALSE(g.widget.GetDrawing().IsOpaque({0, 0}));

  g.widget.GetDrawing().SetGraphStyle(7);
  g.Draw();
  EXPECT_EQ(PathPoints(g.recorder.calls).size(), 0u) << "an unknown style draws nothing";
}

TEST(CurveGraph, NaNDipsBelowTheBottomAndInfinityRisesAboveTheTop) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The exact comparisons work because samples fall on tenths: 0.5 is sample 5 and 0.8 is sample
  // 8.
  Graph g(11, 11, [&](double x) { return x == 0.5 ? nan : (x == 0.8 ? inf : 0.2); });
  const std::vector<CPathPoint> points = g.Draw();
  ASSERT_EQ(points.size(), 11u);
  // The graph is 10 units high, so NaN goes one full height below the bottom and infinity one
  // above the top, 10 + 10 = 20. Both points stay in the path, which keeps the count at 11, and
  // their neighbours are unaffected at 0.2 x 10 = 2.
  EXPECT_DOUBLE_EQ(points[5].y, -10);
  EXPECT_DOUBLE_EQ(points[8].y, 20);
  EXPECT_DOUBLE_EQ(points[4].y, 2);
  EXPECT_DOUBLE_EQ(points[6].y, 2);
}

TEST(CurveGraph, APartialRepaintEvaluatesOnlyItsColumns) {
  Graph g(1000);
  g.widget.GetDrawing().SetSampleRate(2);
  // Only 10 of 1000 columns need repainting. At rate 2 that is 20 samples plus a small margin,
  // against about 2000 for the full width.
  g.recorder.clipExtents = {{495, 0}, {10, 51}};
  g.Draw();
  EXPECT_GE(g.evaluations, 20);
  EXPECT_LE(g.evaluations, 24) << "about 10 x rate + 2";
}

TEST(CurveGraph, BadSizesAndRatesDrawNothing) {
  struct Case {
    int width, height;
    float rate;
  };
  // NaN is listed apart from 0 and -3 because a test such as rate <= 0 is false for it.
  const Case cases[] = {
      {0, 50, 1}, {50, 0, 1}, {50, 50, 0}, {50, 50, -3}, {50, 50, std::numeric_limits<float>::quiet_NaN()}};
  for (const Case& c : cases) {
    Graph g(c.width, c.height);
    g.widget.GetDrawing().SetSampleRate(c.rate);
    g.Draw();
    EXPECT_EQ(g.evaluations, 0) << c.width << "x" << c.height << " rate " << c.rate;
  }
  Graph huge(100);
  huge.widget.GetDrawing().SetSampleRate(1e9f);
  EXPECT_EQ(huge.widget.GetDrawing().GetSampleRate(), kMaxSampleRate);
  // A single position leaves no interval to draw a line across, so the curve is not even
  // evaluated.
  huge.widget.GetViewer().GetXConfig().SetPositionsCount(1);
  huge.Draw();
  EXPECT_EQ(huge.evaluations, 0) << "one shown position";
}

TEST(CurveGraph, ExtraPixelsFollowTheZoom) {
  Graph g(200, 100);
  int events = 0;
  struct Count : Core::ICommand {
    int* n;
    void Execute() override { ++*n; }
  } counter;
  counter.n = &events;
  g.widget.GetDrawing().GetExtraPixelsEvents().AddListener(&counter);
  // Zoom 2 makes the content 400 pixels wide in a 200 pixel widget, so 200 are extra; the Y axis
  // is not zoomed and has none.
  g.widget.GetViewer().GetXConfig().SetZoom(2);
  EXPECT_EQ(g.widget.GetDrawing().GetXExtraPixels(), 200);
  EXPECT_EQ(g.widget.GetDrawing().GetYExtraPixels(), 0);
  EXPECT_EQ(events, 1);
  g.widget.GetDrawing().SetSize({300, 100});
  EXPECT_EQ(events, 2);
  // The counter is declared after the graph and is destroyed first, so it has to be removed here
  // or the graph's event list would keep a dangling pointer.
  g.widget.GetDrawing().GetExtraPixelsEvents().RemoveListener(&counter);
}

}  // namespace
}  // namespace Wexel::DataModel::GUIWidgets

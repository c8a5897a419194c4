// The grid's lines on a recording surface: main columns and rows, subdivisions, the origin
// lines and their order, and origins far outside the widget.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "tests/widgets/display/PlotTestSupport.h"
#include "widgets/display/Grid.h"

namespace Wexel::DataModel::GUIWidgets {
namespace {

using PlotTest::CRecorder;

// Draws grids onto a recorder and turns the logged calls back into lines that can be compared.
// Each pen colour has a single channel set, so Lines can tell from a colour change which kind of
// line follows, and it tags each starting point with the pen last set. Columns picks the lines of
// one pen and sorts them, while checks of drawing order read the unsorted list. GridFixture
// supplies a grid with only its X axis bound and its horizontal lines hidden.
constexpr Graphics::CRGBColor kMain{255, 0, 0}, kSubdiv{0, 255, 0}, kOrigin{0, 0, 255};

// Each vertical (or horizontal) line drawn, with the pen it was drawn with, in order.
struct Line {
  char pen;  // 'm', 's' or 'o'
  double at;
};

std::vector<Line> Lines(const std::vector<std::string>& calls, bool vertical) {
  std::vector<Line> lines;
  char pen = '?';
  for (const std::string& c : calls) {
    double r, g, b, x, y;
    // sscanf returns how many numbers it read, so 3 means that the call really was SetRGB. The pen
    // stays in force until the next colour change; '?' would mark a line drawn before any.
    if (std::sscanf(c.c_str(), "SetRGB %lf %lf %lf", &r, &g, &b) == 3)
      pen = r > 0 ? 'm' : (g > 0 ? 's' : 'o');
    if (std::sscanf(c.c_str(), "MoveTo %lf %lf", &x, &y) == 2) {
      // Lines run through pixel centres, so a vertical line at column 10 starts at (10.5, 0.5) and
      // a horizontal one at row 10 starts at (0, 10.5). Testing x against 0 separates a horizontal
      // line at row 0, which starts at (0, 0.5), from a vertical one at column 0, which starts at
      // (0.5, 0.5). Subtracting the half gives back the column or row.
      const bool isVertical = y == 0.5 && x != 0;
      if (vertical && (isVertical || (x == 0.5 && y == 0.5))) lines.push_back({pen, x - 0.5});
      if (!vertical && x == 0) lines.push_back({pen, y - 0.5});
    }
  }
  return lines;
}

std::vector<double> Columns(const std::vector<Line>& lines, char pen) {
  std::vector<double> at;
  for (const Line& l : lines)
    if (l.pen == pen) at.push_back(l.at);
  // The grid draws outward from the origin, so the logged order is not left to right.
  std::sort(at.begin(), at.end());
  return at;
}

// The grid's X axis is bound to the address of x, so x is declared first and outlives the grid.
struct GridFixture {
  GridFixture(int width, int height, int xPositions, double xDefault, double xMax = 10)
      : x(kReal, 0, xMax, xDefault) {
    grid.GetXConfig().SetParamInfo(&x);
    grid.GetXConfig().SetPositionsCount(xPositions);
    grid.GetDrawing().SetSize({width, height});
    grid.GetDrawing().SetYLinesVisible(false);
    grid.GetDrawing().SetColor(kMain);
    grid.GetDrawing().SetSubdivColor(kSubdiv);
    grid.GetDrawing().SetOriginColor(kOrigin);
  }
  std::vector<Line> Draw(bool vertical = true) {
    recorder.calls.clear();
    grid.GetDrawing().Draw(recorder);
    return Lines(recorder.calls, vertical);
  }
  Objects::CParamInfo x;
  CGUIGrid grid;
  CRecorder recorder;
};

TEST(Grid, MainColumnsOutwardFromTheOriginDrawnLast) {
  // Eleven positions over 101 columns lie 100 / 10 = 10 apart. Column 0 is missing from the main
  // lines because the origin pen draws it, and drawing it last keeps it on top.
  GridFixture f(101, 20, 11, 0);
  const std::vector<Line> lines = f.Draw();
  EXPECT_EQ(Columns(lines, 'm'), (std::vector<double>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().pen, 'o');
  EXPECT_EQ(lines.back().at, 0);
  EXPECT_EQ(f.recorder.calls.front(), "SaveState");
  EXPECT_EQ(f.recorder.calls.back(), "RestoreState");

  f.grid.GetDrawing().SetXSubdivCount(1);
  EXPECT_EQ(Columns(f.Draw(), 's'), (std::vector<double>{5, 15, 25, 35, 45, 55, 65, 75, 85, 95}));

  // The description is changed directly and the next draw picks it up: the default 5 of 10 moves
  // the origin to column 50, which leaves the main list while column 0 joins it.
  f.x.SetDefaultValue(5);
  const std::vector<Line> centred = f.Draw();
  EXPECT_EQ(Columns(centred, 'm'), (std::vector<double>{0, 10, 20, 30, 40, 60, 70, 80, 90, 100}));
  EXPECT_EQ(centred.back().at, 50);
  EXPECT_EQ(centred.back().pen, 'o');
}

TEST(Grid, SubdivisionsOfTheIntervalPastTheEdge) {
  // Main lines 40 columns apart from an origin at column 10: 50, 90, then 130 outside.
  GridFixture f(101, 20, 6, 0);
  // Six positions make five intervals of 20 columns, doubled to 40 by the zoom. The negative
  // offset shifts the content right by a tenth of the width, which puts the origin at column 10.
  f.grid.GetXConfig().SetZoom(2);
  f.grid.GetXConfig().SetZoomOffset(-0.1);
  // Three subdivisions cut each 40 column interval into steps of 10, so 50 is followed by 60, 70
  // and 80 before the main line at 90.
  f.grid.GetDrawing().SetXSubdivCount(3);
  const std::vector<Line> lines = f.Draw();
  EXPECT_EQ(Columns(lines, 'm'), (std::vector<double>{50, 90}));
  // Of the 130 interval only 100 lies inside; left of the origin the first main position
  // -0.3 truncates toward zero to column -29, whose third subdivision is column 1.
  EXPECT_EQ(Columns(lines, 's'), (std::vector<double>{1, 20, 30, 40, 60, 70, 80, 100}));
  EXPECT_EQ(lines.back().at, 10);
}

TEST(Grid, OriginRowIsTheBottomRowAndRowsGoUp) {
  Objects::CParamInfo y(kReal, 0, 10, 0);
  // Built by hand because the fixture binds X and hides the horizontal lines. X has no description
  // here, and its lines are switched off below.
  CGUIGrid grid(nullptr, &y);
  grid.GetYConfig().SetPositionsCount(6);
  grid.GetDrawing().SetSize({20, 51});
  grid.GetDrawing().SetXLinesVisible(false);
  grid.GetDrawing().SetColor(kMain);
  grid.GetDrawing().SetOriginColor(kOrigin);
  CRecorder recorder;
  grid.GetDrawing().Draw(recorder);
  const std::vector<Line> lines = Lines(recorder.calls, false);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front().pen, 'o') << "the horizontal origin comes first";
  // Rows count downward, so the value 0 lies on row 50 of 51 and the other five positions climb
  // from there in steps of 10.
  EXPECT_EQ(lines.front().at, 50);
  EXPECT_EQ(Columns(lines, 'm'), (std::vector<double>{0, 10, 20, 30, 40}));
}

TEST(Grid, FarOriginsAndDenseAxesStayWithinTheWidget) {
  GridFixture far(101, 20, -1, 0, 1);
  far.grid.GetXConfig().SetZoom(1e6);
  far.grid.GetXConfig().SetZoomOffset(0.5);
  const std::vector<Line> lines = far.Draw();
  EXPECT_LE(lines.size(), 104u) << "one line per column at most, plus the walk's edges";
  for (const Line& l : lines) {
    EXPECT_GE(l.at, 0);
    EXPECT_LT(l.at, 101);
  }

  // Visiting each position and subdivision would take about 2^60 steps, a product that also
  // overflows 32 bits. The work has to be bounded by the 50 columns instead.
  GridFixture dense(50, 20, 1 << 30, 0);
  dense.x.SetType(kReal);
  dense.grid.GetXConfig().SetPositionsCount(1 << 30);
  dense.grid.GetDrawing().SetXSubdivCount(1 << 30);
  EXPECT_LE(dense.Draw().size(), 51u);

  // One position leaves no interval from which to derive a spacing, so no main lines can follow.
  GridFixture one(50, 20, 1, 0);
  const std::vector<Line> single = one.Draw();
  ASSERT_EQ(single.size(), 1u) << "one shown position: the origin only";
  EXPECT_EQ(single[0].pen, 'o');
  GridFixture empty(0, 20, 11, 0);
  EXPECT_TRUE(empty.Draw().empty());
}

TEST(Grid, ExtraPixelsAndTheCurveGrid) {
  GridFixture f(80, 40, 11, 0);
  f.grid.GetXConfig().SetZoom(2);
  // At zoom 2 the content is 160 columns wide in an 80 column widget, leaving 80 extra.
  EXPECT_EQ(f.grid.GetDrawing().GetXExtraPixels(), 80);
  auto curve = GUIWidgets::PlotTest::MakeCurve([](double x) { return x; }, 10, 10);
  CGUICurveGridViewer curveGrid(curve.get());
  curveGrid.GetViewer().GetXConfig().SetPositionsCount(11);
  curveGrid.GetViewer().SetVertical(true);
  curveGrid.GetDrawing().SetSize({101, 10});
  curveGrid.GetDrawing().SetYLinesVisible(false);
  CRecorder recorder;
  curveGrid.GetDrawing().Draw(recorder);
  // Eleven positions give ten main lines and the origin. They are still found as vertical lines
  // although the viewer was set to vertical.
  EXPECT_EQ(Lines(recorder.calls, true).size(), 11u) << "the X axis stays horizontal";
}

}  // namespace
}  // namespace Wexel::DataModel::GUIWidgets

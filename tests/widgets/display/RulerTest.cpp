// The ruler's labels on a recording surface: their texts, order and edges (uncentred, so
// that font metrics do not matter), margins, the vertical column, far origins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/widgets/display/PlotTestSupport.h"
#include "widgets/display/Ruler.h"

namespace Wexel::DataModel::GUIWidgets {
namespace {

struct Label {
  std::string text;
  double x, y;
};

// The ruler's own translations (outside the label drawer's saved states) accumulated up
// to each written text.
std::vector<Label> Labels(const std::vector<std::string>& calls) {
  // The position is a running sum, so a label's place is that of the Translate calls before it,
  // and labels keep the order in which they were written.
  std::vector<Label> labels;
  int depth = 0;
  double x = 0, y = 0;
  for (const std::string& c : calls) {
    double dx, dy;
    if (c == "SaveState") ++depth;
    if (c == "RestoreState") --depth;
    // Depth 1 lies inside the ruler's outer SaveState and outside the deeper ones, so a shift made
    // at depth 2 for a single text is not added. dx and dy have no initial value; they are read
    // only when sscanf has converted both numbers.
    if (depth == 1 && std::sscanf(c.c_str(), "Translate %lf %lf", &dx, &dy) == 2) x += dx, y += dy;
    if (c.rfind("WriteText ", 0) == 0) labels.push_back({c.substr(10), x, y});
  }
  return labels;
}

struct RulerFixture {
  // With the integer range 0 to 10 on 101 pixels, one unit takes 10 pixels and the value 10 falls
  // on the last pixel, 100. def is the value from which the labels start.
  explicit RulerFixture(double def = 0, int width = 101, int height = 20) : info(kInteger, 0, 10, def) {
    ruler.GetConfig().SetParamInfo(&info);
    ruler.GetDrawing().SetSize({width, height});
    ruler.GetDrawing().SetCentered(false);
  }
  std::vector<Label> Draw() {
    recorder.calls.clear();
    ruler.GetDrawing().Draw(recorder);
    return Labels(recorder.calls);
  }
  // info comes before ruler because the ruler is given its address: members are destroyed in
  // reverse order, so the ruler goes first.
  Objects::CParamInfo info;
  CGUIRuler ruler;
  PlotTest::CRecorder recorder;
};

TEST(Ruler, LabelsAtEveryShownPositionInOrder) {
  RulerFixture r;
  const std::vector<Label> labels = r.Draw();
  ASSERT_EQ(labels.size(), 11u);
  for (int i = 0; i <= 10; ++i) {
    EXPECT_EQ(labels[i].text, std::to_string(i));
    EXPECT_EQ(labels[i].x, 10 * i);
  }
  EXPECT_EQ(r.recorder.calls.front(), "SaveState");
  EXPECT_EQ(r.recorder.calls.back(), "RestoreState");

  // With the default 5 the walk starts at the origin, x = 50, goes up to 10, then returns to 4 and
  // goes down to 0.
  RulerFixture centred(5);
  const std::vector<Label> fromMiddle = centred.Draw();
  std::vector<std::string> order;
  for (const Label& l : fromMiddle) order.push_back(l.text);
  EXPECT_EQ(order, (std::vector<std::string>{"5", "6", "7", "8", "9", "10", "4", "3", "2", "1", "0"}));
  EXPECT_EQ(fromMiddle[0].x, 50);
}

TEST(Ruler, MarginsAndTheVerticalColumn) {
  RulerFixture r;
  // A margin of 5 on both sides leaves 91 pixels, which is 90 steps or 9 per unit: value 5 lands
  // at 5 + 45 = 50 and value 10 at 95.
  r.ruler.GetDrawing().SetMargin(5);
  const std::vector<Label> labels = r.Draw();
  ASSERT_EQ(labels.size(), 11u);
  EXPECT_EQ(labels[0].x, 5);
  EXPECT_EQ(labels[5].x, 5 + 45);
  EXPECT_EQ(labels[10].x, 95);

  Objects::CParamInfo y(kInteger, 0, 10, 0);
  auto curve = PlotTest::MakeCurve([](double x) { return x; }, 1, 1);
  curve->GetInfoObject().SetYInfo(y);
  CGUIYCurveRuler column(curve.get());
  column.GetDrawing().SetSize({30, 101});
  column.GetDrawing().SetCentered(false);
  PlotTest::CRecorder recorder;
  column.GetDrawing().Draw(recorder);
  const std::vector<Label> rows = Labels(recorder.calls);
  ASSERT_EQ(rows.size(), 11u);
  // Rows count downwards while values grow upwards: value 0 is written at 101 and value 10 at 1.
  for (int i = 0; i <= 10; ++i) EXPECT_EQ(rows[i].y, 101 - 10 * i) << i;
}

TEST(Ruler, NothingWithoutADescriptionOrPositionsAndFarOriginsStayBounded) {
  CGUIRuler unbound;
  unbound.GetDrawing().SetSize({100, 20});
  PlotTest::CRecorder recorder;
  unbound.GetDrawing().Draw(recorder);
  EXPECT_TRUE(recorder.calls.empty());

  RulerFixture one;
  one.ruler.GetConfig().SetPositionsCount(1);
  EXPECT_TRUE(one.Draw().empty());

  Objects::CParamInfo real(kReal, 0, 1, 0);
  CGUIRuler far(&real);
  far.GetDrawing().SetSize({100, 20});
  // At this zoom the shown part is about a millionth of the range, so the origin can lie far
  // outside the 100 pixels. The bounds below tie the number of labels to the width and not to the
  // distance from the origin.
  far.GetConfig().SetZoom(1e6);
  far.GetConfig().SetZoomOffset(0.5);
  recorder.calls.clear();
  far.GetDrawing().Draw(recorder);
  const std::vector<Label> labels = Labels(recorder.calls);
  EXPECT_GT(labels.size(), 90u) << "one label per pixel of a continuous axis";
  EXPECT_LE(labels.size(), 202u);
}

}  // namespace
}  // namespace Wexel::DataModel::GUIWidgets

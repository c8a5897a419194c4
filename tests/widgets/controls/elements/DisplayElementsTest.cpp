// The plot elements over the same model: what curve graphs, XY curves, colour maps, grids,
// rulers and XY pads read onto their drawings, the views they follow, and the sub-objects
// that plots and controls publish.
#include "tests/widgets/controls/elements/ControlElementsFixture.h"

namespace SkinUITest {
namespace {

// Loads is given a whole skin fragment each time, and First then looks the element up again, so a
// row's checks apply to the graph built from that row's text.
TEST_F(ControlElementsTest, CurveGraphsReadTheirStyleWidthAndZoom) {
  struct CCase {
    const char* attributes;
    int graphStyle, antiAliasMode;
    double lineWidth;
  };
  // The rows pin the fallbacks as well as the values. The style name is case-sensitive: "filled"
  // gives 2, while "Filled" is not recognised and gives 0. Leaving out anti_alias_mode gives 6,
  // the same as "best". The last row expects a width of 3, which is line_width 2 times scaling
  // 1.5.
  const std::vector<CCase> cases = {
      {R"(graph_style="filled")", 2, 6, 1},
      {R"(graph_style="Filled" anti_alias_mode="best")", 0, 6, 1},
      {R"(graph_style="bargraph" anti_alias_mode="fast" line_width="2" scaling="1.5")", 1, 4, 3},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.attributes);
    ASSERT_TRUE(Loads(std::string(R"(<CURVE_GRAPH curve_id="shape" width="100" height="50" )") +
                      c.attributes + "/>"));
    auto* graph = First<GW::CGUICurveViewer>();
    ASSERT_NE(graph, nullptr);
    EXPECT_FALSE(graph->IsMouseSensitive());
    EXPECT_EQ(graph->GetDrawing().GetGraphStyle(), c.graphStyle);
    EXPECT_EQ(graph->GetDrawing().GetAntiAliasMode(), c.antiAliasMode);
    EXPECT_DOUBLE_EQ(graph->GetDrawing().GetLineWidth(), c.lineWidth);
  }
  // The two links are what make g.x_extra_pixels and g.anti_alias exist for the lookups below,
  // since a sub-object is built when the skin refers to it.
  ASSERT_TRUE(
      Loads(R"(<CURVE_GRAPH id="g" curve_id="shape" width="200" height="50" x_zoom="3" anti_alias="false"
     orientation="vertical"/><PARAM_LINK from="g.x_extra_pixels" to="steps"/>
<PARAM_LINK from="g.anti_alias" to="mirror"/>)"));
  auto* graph = First<GW::CGUICurveViewer>();
  ASSERT_NE(graph, nullptr);
  EXPECT_TRUE(graph->GetViewer().IsVertical());
  EXPECT_EQ(graph->GetViewer().GetXConfig().GetZoom(), 3);
  EXPECT_EQ(graph->GetViewer().GetYConfig().GetZoom(), 1) << "x_zoom sets the x axis only";
  // The extra pixels are read-only, so they are fetched through the const lookup; Param finds only
  // writable objects.
  auto* extra =
      GetConstParamObjectById(widget.skin.Model().GetObjectsDictionary(), "g.x_extra_pixels", false);
  ASSERT_NE(extra, nullptr);
  // At zoom 3 the content is 3 x 200 = 600 pixels wide, 400 more than the element shows. The width
  // counts even though the graph is vertical; the height of 50 would have given 100.
  EXPECT_EQ(extra->GetValue(), 400);
  ASSERT_NE(Param("g.anti_alias"), nullptr);
  EXPECT_EQ(Param("g.anti_alias")->GetValue(), 0);
}

TEST_F(ControlElementsTest, XYCurvesColourMapsAndCurvesOverTimeTakeTheirSettings) {
  // The prefix in x_curve.x_zoom addresses one of the two curve viewers. That is why the x viewer
  // reads 2 below while the y viewer stays at 1.
  ASSERT_TRUE(Loads(R"(<XY_CURVES_GRAPH id="xy" x_curve_id="shape" y_curve_id="shape" width="80" height="80"
     x_curve.x_zoom="2"/><PARAM_LINK from="xy.graph_style" to="mirror"/>
<PARAM_LINK from="xy.positions_count" to="steps"/>)"));
  auto* xy = First<GW::CXYCurvesViewer>();
  ASSERT_NE(xy, nullptr);
  EXPECT_EQ(xy->GetDrawing().GetGraphStyle(), 0) << "dots without graph_style";
  EXPECT_EQ(Param("xy.graph_style")->GetValue(), 0);
  // No attribute sets the count here, so 1024 is the element's default.
  EXPECT_EQ(xy->GetDrawing().GetPositionsCount(), 1024);
  EXPECT_EQ(xy->GetXViewer().GetXConfig().GetZoom(), 2);
  EXPECT_EQ(xy->GetYViewer().GetXConfig().GetZoom(), 1);
  // Writing through the published parameter must reach the drawing, which shows that the
  // sub-object is a live view of the style and not a copy taken at load.
  Param("xy.graph_style")->SetValue(1);
  EXPECT_EQ(xy->GetDrawing().GetGraphStyle(), 1);

  ASSERT_TRUE(
      Loads(R"(<SURFACE_COLORMAP_2DPLOT surface_id="field" width="40" height="30" orientation="vertical"/>
<CURVE_OVER_TIME_COLOR_MAP id="t" curve_id="shape" width="50" height="20" paused="true" duration_ms="800"/>
<PARAM_LINK from="t.paused" to="mirror"/>)"));
  auto* surface = First<GW::CGUISurfaceColorMap>();
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->GetDrawing().GetOrientation(), 1);
  EXPECT_EQ(surface->GetSize(), (Core::C2DSize{40, 30}));
  EXPECT_FALSE(surface->IsMouseSensitive());
  auto* overTime = First<GW::CGUICurveOverTimeColorMap>();
  ASSERT_NE(overTime, nullptr);
  EXPECT_TRUE(overTime->GetDrawing().IsPaused());
  EXPECT_EQ(overTime->GetDrawing().GetDuration(), 800);
  EXPECT_EQ(Param("mirror")->GetValue(), 1) << "t.paused";
}

TEST_F(ControlElementsTest, GridsAndRulersScaleTheirLinesAndMarginsAndAlignTheirLabels) {
  // Searches every line in the log, so a single match anywhere is enough. The silent case
  // therefore has to be checked before the load that is expected to warn.
  auto warned = [this] {
    for (const std::string& line : log.lines)
      if (line.find(", not connected to any parameter information (x or y)") != std::string::npos)
        return true;
    return false;
  };
  // Only the y axis is given parameter information, and that is enough to keep the grid silent.
  // The x axis may stay unconnected.
  ASSERT_TRUE(
      Loads(R"(<GRID y_param_info_id="gain.info" line_width="2" scaling="1.5" width="50" height="40"/>)"));
  auto* grid = First<GW::CGUIGrid>();
  ASSERT_NE(grid, nullptr);
  EXPECT_FALSE(warned());
  // Both pens take the one line_width: 2 x 1.5 = 3.
  EXPECT_DOUBLE_EQ(grid->GetDrawing().GetSubdivPen().width, 3) << "the main width, scaled";
  EXPECT_DOUBLE_EQ(grid->GetDrawing().GetOriginPen().width, 3);
  ASSERT_NE(grid->GetYConfig().GetParamInfo(), nullptr);
  // The maximum of 10 is that of gain, so the grid's y axis takes its range from gain.info.
  EXPECT_EQ(grid->GetYConfig().GetParamInfo()->GetMax(), 10);
  ASSERT_TRUE(Loads(R"(<GRID width="50" height="40"/>)"));
  EXPECT_TRUE(warned());
  ASSERT_NE(First<GW::CGUIGrid>(), nullptr) << "created all the same";

  // One ruler per row. The alignments are numbers: 0, 1, 2 stand for left, centre, right across
  // and for top, middle, bottom down.
  struct CCase {
    const char* attributes;
    int margin, hAlign, vAlign;
    bool centred;
  };
  // Unset alignments depend on the orientation: a horizontal ruler gets 1 and 0, a vertical one 2
  // and 1. The first two rows share hAlign 1, yet only the one that asks for centring reports
  // IsCentered, so that flag cannot be derived from hAlign. The first margin is 10 x 2 = 20.
  const std::vector<CCase> cases = {
      {R"(h_margin="10" scaling="2")", 20, 1, 0, false},
      {R"(text_h_align="center" text_v_align="bottom")", 0, 1, 2, true},
      {R"(orientation="vertical" margin="3")", 3, 2, 1, false},
      {R"(orientation="vertical" text_h_align="left")", 0, 0, 1, false},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.attributes);
    ASSERT_TRUE(Loads(std::string(R"(<RULER param_info_id="gain.info" width="100" height="20" )") +
                      c.attributes + "/>"));
    auto* ruler = First<GW::CGUIRuler>();
    ASSERT_NE(ruler, nullptr);
    EXPECT_EQ(ruler->GetDrawing().GetMargin(), c.margin);
    EXPECT_EQ(ruler->GetDrawing().GetLabelDrawer().GetTextFormat().hAlign, c.hAlign);
    EXPECT_EQ(ruler->GetDrawing().GetLabelDrawer().GetTextFormat().vAlign, c.vAlign);
    EXPECT_EQ(ruler->GetDrawing().IsCentered(), c.centred);
  }
  // Without a height the ruler sizes itself from its label text, so the test accepts a range and
  // not one exact number.
  ASSERT_TRUE(Loads(R"(<RULER param_info_id="gain.info" width="100"/>)"));
  auto* line = First<GW::CGUIRuler>();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->GetSize().width, 100);
  EXPECT_GT(line->GetSize().height, 5) << "one label line high without a height";
  EXPECT_LT(line->GetSize().height, 40);
}

TEST_F(ControlElementsTest, XYPadsBindWhatTheyNameAndOnlyThePlainPadWarns) {
  // The rfind call at position 0 is a starts-with test, so only lines logged as warnings count.
  // The text searched for is shorter than the one in the grid test and would match the grid's
  // message too.
  auto warned = [this] {
    for (const std::string& line : log.lines)
      if (line.rfind("warning ", 0) == 0 &&
          line.find(", not connected to any parameter") != std::string::npos)
        return true;
    return false;
  };
  ASSERT_TRUE(Loads(R"(<XY_PARAM_PAD x_param_id="gain" width="40" height="40"/>)"));
  auto* pad = First<GW::CGUIParamMouseCoordinates>();
  ASSERT_NE(pad, nullptr);
  // Compares addresses: the pad must hold the model's own parameter object, not an equal one.
  EXPECT_EQ(pad->GetXControl().GetParam(), Param("gain"));
  EXPECT_EQ(pad->GetYControl().GetParam(), nullptr);
  EXPECT_FALSE(warned());
  ASSERT_TRUE(Loads(R"(<XY_PARAM_PAD width="40" height="40"/>)"));
  EXPECT_TRUE(warned());

  // The plain pad's warning was found just above, so this check relies on the log holding only the
  // lines of the latest load.
  ASSERT_TRUE(Loads(R"(<XY_ZOOM_SELECT_PAD width="40" height="40"/>)"));
  EXPECT_FALSE(warned()) << "the zoom pad is silent";
  // Zoom is bound on one axis and offset on the other, so mixing up the axes or the two roles
  // would show. The position control must stay empty, as x_param_id is not given.
  ASSERT_TRUE(Loads(
      R"(<XY_ZOOM_SELECT_PAD x_zoom_param_id="gain" y_offset_param_id="mirror" width="40" height="40"/>)"));
  auto* zoom = First<GW::CGUIXYZoomSelector>();
  ASSERT_NE(zoom, nullptr);
  EXPECT_EQ(zoom->GetXZoomControl().GetParam(), Param("gain"));
  EXPECT_EQ(zoom->GetYOffsetControl().GetParam(), Param("mirror"));
  EXPECT_EQ(zoom->GetXControl().GetParam(), nullptr);
}

TEST_F(ControlElementsTest, CurveGridsAndScalesFollowTheirCurvesView) {
  ASSERT_TRUE(
      Loads(R"(<CURVE_GRID curve_id="shape" color="#102030" x_subdiv_count="3" width="50" height="40"/>
<CURVE_XSCALE curve_id="shape" h_margin="10" text_h_align="center" scaling="2" width="50" height="10"/>
<CURVE_YSCALE curve_id="shape" v_margin="4" width="20" height="40"/>)"));
  auto* grid = First<GW::CGUICurveGridViewer>();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->GetDrawing().GetXSubdivCount(), 3);
  EXPECT_EQ(grid->GetDrawing().GetSubdivPen().color, (Graphics::CRGBColor{0x10, 0x20, 0x30}))
      << "the main colour";
  auto* xScale = First<GW::CGUIXCurveRuler>();
  ASSERT_NE(xScale, nullptr);
  // The margin stays at 10 under scaling 2, whereas a RULER turns the same attributes into 20. The
  // size does scale, from 50 x 10 to 100 x 20.
  EXPECT_EQ(xScale->GetDrawing().GetMargin(), 10) << "pixels, at any scale";
  EXPECT_TRUE(xScale->GetDrawing().IsCentered());
  EXPECT_EQ(xScale->GetSize(), (Core::C2DSize{100, 20}));
  auto* yScale = First<GW::CGUIYCurveRuler>();
  ASSERT_NE(yScale, nullptr);
  EXPECT_EQ(yScale->GetDrawing().GetMargin(), 4);
  EXPECT_FALSE(yScale->GetDrawing().IsCentered());
}

// The published sub-objects of plots and controls, one row each: built when the skin
// refers to it, with its name, kind, range and value texts; a writable one reads back
// what was written.
TEST_F(ControlElementsTest, PublishedPlotAndControlRowsHaveTheirNameRangeAndTexts) {
  // Equal min and max mean that the range is not checked, as for the extra pixels. Every element
  // has the id "e", so a row's full identifier is "e." followed by sub.
  struct CRow {
    const char* element;
    const char* sub;
    const char* name;  // null: the identifier
    bool writable;
    double min, max;
    const char* minText;  // null: not checked
    const char* maxText;
  };
  // Besides being the expected maximum, this value marks a row as a count, which changes the
  // values written to it further down. A double holds it exactly, so comparing with EXPECT_EQ is
  // sound.
  const double kIntMax = 2147483647;
  const std::vector<CRow> rows = {
      {R"(<CURVE_GRAPH id="e" curve_id="shape" width="20" height="10"/>)", "x_extra_pixels", nullptr, false,
       0, 0, nullptr, nullptr},
      {R"(<CURVE_GRAPH id="e" curve_id="shape" width="20" height="10"/>)", "y_extra_pixels", nullptr, false,
       0, 0, nullptr, nullptr},
      {R"(<CURVE_GRAPH id="e" curve_id="shape" width="20" height="10"/>)", "anti_alias", nullptr, true, 0, 1,
       "Off", "On"},
      {R"(<CURVE_GRAPH id="e" curve_id="shape" width="20" height="10"/>)", "orientation", nullptr, true, 0, 1,
       "horizontal", "vertical"},
      {R"(<CURVE_GRAPH id="e" curve_id="shape" width="20" height="10"/>)", "x_zoom", nullptr, true, 1, 10,
       nullptr, nullptr},
      {R"(<CURVE_GRAPH id="e" curve_id="shape" width="20" height="10"/>)", "x_offset", nullptr, true, 0, 1,
       nullptr, nullptr},
      {R"(<CURVE_GRAPH id="e" curve_id="shape" width="20" height="10"/>)", "x_positions_count", nullptr, true,
       0, kIntMax, nullptr, nullptr},
      {R"(<XY_CURVES_GRAPH id="e" x_curve_id="shape" y_curve_id="shape" width="20" height="10"/>)",
       "graph_style", nullptr, true, 0, 1, "Dots", "Curve"},
      {R"(<XY_CURVES_GRAPH id="e" x_curve_id="shape" y_curve_id="shape" width="20" height="10"/>)",
       "positions_count", nullptr, true, 0, kIntMax, nullptr, nullptr},
      {R"(<CURVE_OVER_TIME_COLOR_MAP id="e" curve_id="shape" width="20" height="10"/>)", "paused", nullptr,
       true, 0, 1, "running", "paused"},
      {R"(<SURFACE_COLORMAP_2DPLOT id="e" surface_id="field" width="20" height="10"/>)", "x_extra_pixels",
       nullptr, false, 0, 0, nullptr, nullptr},
      {R"(<GRID id="e" x_param_info_id="gain.info" width="20" height="10"/>)", "x_subdiv_count", nullptr,
       true, 0, kIntMax, nullptr, nullptr},
      {R"(<IMAGE_PARAM_METER id="e" param_id="gain"/>)", "value", nullptr, false, 0, 1, nullptr, nullptr},
      {R"(<INVISIBLE_PARAM_KNOB id="e" param_id="gain" width="5" height="5"/>)", "value", nullptr, true, 0, 1,
       nullptr, nullptr},
      {R"(<INVISIBLE_PARAM_KNOB id="e" param_id="gain" width="5" height="5"/>)", "reverse", nullptr, true, 0,
       1, "normal", "reverse"},
      {R"(<INVISIBLE_PARAM_KNOB id="e" param_id="gain" width="5" height="5"/>)", "zoom", nullptr, true, 1, 10,
       nullptr, nullptr},
      {R"(<INVISIBLE_PARAM_KNOB id="e" param_id="gain" width="5" height="5"/>)", "pushed", "Pushed", false, 0,
       1, nullptr, nullptr},
      {R"(<INVISIBLE_PARAM_BUTTON id="e" param_id="mirror" width="5" height="5"/>)", "loop", "Loop", true, 0,
       1, "false", "true"},
      {R"(<XYZ_PARAM_SCRATCH_PAD id="e" x_param_id="gain" width="5" height="5"/>)", "x_pixel_range", nullptr,
       true, 0, kIntMax, nullptr, nullptr},
  };
  for (const CRow& row : rows) {
    const std::string id = std::string("e.") + row.sub;
    SCOPED_TRACE(std::string(row.element) + " " + id);
    // The link names the sub-object so that it gets built. It is disabled so that it does not
    // carry values into gain, which the "value" rows set and watch.
    ASSERT_TRUE(
        Loads(std::string(row.element) + "<PARAM_LINK from=\"" + id + "\" to=\"gain\" enabled=\"false\"/>"));
    // Looked up through the const interface because read-only rows have no other; Param returns
    // null for them, and that is how writability is tested below.
    auto* object = Wexel::AppEngine::FindObjectOrReport<IConstCaptureParam>(
        widget.skin.Model().GetObjectsDictionary(), id.c_str(), false);
    ASSERT_NE(object, nullptr);
    const auto& info = object->GetInfo();
    EXPECT_STREQ(info.GetName(), row.name ? row.name : id.c_str());
    ICaptureParam* writable = Param(id.c_str());
    EXPECT_EQ(writable != nullptr, row.writable);
    if (std::string(row.sub) == "value") {
      // Its events are the control's: a change of the bound parameter notifies them.
      int notified = 0;
      Wexel::GUI::CFunctionCommand count([&] { ++notified; });
      // The listener is a local object, so it must be removed before this block ends, or the
      // events would keep a pointer to a dead object. The count is read straight after SetValue,
      // so the notification has to arrive within that call, and exactly once.
      object->GetValueChangedEvents().AddListener(&count);
      Param("gain")->SetValue(2);
      object->GetValueChangedEvents().RemoveListener(&count);
      EXPECT_EQ(notified, 1);
      EXPECT_LT(object->GetValue(), 0.5) << "the position of 2 in 0..10 (a meter's at its frames)";
    }
    if (row.max > row.min) {
      EXPECT_EQ(info.GetMin(), row.min);
      EXPECT_EQ(info.GetMax(), row.max);
    }
    // Read-only rows end here, so minText and maxText have an effect only in writable rows.
    if (!writable) continue;
    // A count of 0 is stored as 1: counts are probed inside their range.
    const bool count = row.max == kIntMax;
    // Two different values are written in turn, so an object that ignores writes cannot pass both
    // rounds. Count rows get 2 and 7 in place of 0 and 2147483647.
    for (const auto& [value, text] : {std::pair{row.min, row.minText}, std::pair{row.max, row.maxText}}) {
      const double probe = count ? (value == row.min ? 2 : 7) : value;
      writable->SetValue(probe);
      EXPECT_EQ(writable->GetValue(), probe) << "the target keeps what was written";
      if (!text) continue;
      // The caller owns the returned array and must free it with delete[]. EXPECT_STREQ does not
      // leave the function on failure, so the delete is still reached.
      char* shown = writable->GetValueAsText();
      EXPECT_STREQ(shown, text);
      delete[] shown;
    }
  }
}

}  // namespace
}  // namespace SkinUITest

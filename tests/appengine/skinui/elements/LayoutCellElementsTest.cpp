// COLUMN, ROW, CELL, LAYER_STACK, TABLE and TABLE_ROW: the cells they build, the tables
// and rows the cells land in, and the rectangles of the laid-out tree at three scales.
#include <cairo.h>

#include <cstdlib>

#include "datamodel/CaptureParam.h"
#include "gui/graphics/surface/CairoDrawSurface.h"
#include "tests/appengine/skinui/SkinUITestHost.h"

namespace SkinUITest {
namespace {

// TABLE_PROBE: records the table its content lands in.
class CTableProbe : public ISkinCustomElement {
 public:
  bool PreParse(CSkinUIElementsHandler&, const IConstNamedAttributes&) override { return true; }
  bool Begin(CSkinUIElementsHandler& handler, const IConstNamedAttributes&) override {
    // Read while the probe's own element is open, so a probe placed in a TABLE_ROW sees the table
    // around that row. With several probes in one skin the last one read would win.
    table = handler.GetCurrentTable();
    return true;
  }
  bool End(CSkinUIElementsHandler&) override { return true; }
  // Borrowed from the loaded skin. It is null until a probe element has been read in the current
  // load, so the tests assert it before they use it.
  Layout::CTableLayoutCell* table = nullptr;
};

// Turns two positions into a step, so that one comparison checks both coordinates: {17, 5} - {3,
// 5} gives {14, 0}.
Core::C2DPoint operator-(const Core::C2DPoint& a, const Core::C2DPoint& b) { return {a.x - b.x, a.y - b.y}; }

class LayoutCellElementsTest : public CSkinFixture {
 protected:
  // The handler is given the address of a fixture member, so the probe has to stay alive for every
  // parse that meets a TABLE_PROBE.
  LayoutCellElementsTest() { Handler().AddCustomElement("TABLE_PROBE", &probe); }
  // Replaces the skin of an earlier call, parses the new body and lays the result out, which lets
  // one test load many skins in a loop. The body goes inside the wrapper that Skin() adds.
  bool Load(const std::string& body, double scaling = 1.0, int rootSize = 200) {
    widget.CloseSkin();
    // Taken after the old skin is closed and before the new one is parsed, so that Light(0) is
    // this load's first widget even if the list still holds earlier entries.
    first = widget.skin.lightWidgets.size();
    factory->ResetState();
    log.lines.clear();
    probe.table = nullptr;
    // In place before the parse, so that whatever the elements take from the scale while they are
    // built belongs to this load.
    widget.skin.SetScaling(scaling);
    // The result is kept rather than returned at once: the root is sized and laid out after a
    // failed parse too.
    const bool ok = factory->ParseSkinString(Skin(body).c_str(), nullptr);
    widget.root.GetContentGraphics()->SetSize({rootSize, rootSize});
    // Positions and sizes are read as this pass leaves them. A test that changes a size or removes
    // a widget afterwards has to lay out the root cell again before it looks.
    RootCell()->LayoutAt({0.0, 0.0});
    return ok;
  }
  // Reads a parameter by its "element.attribute" id through the read-only interface. An id that is
  // missing or is no parameter gives -12345, which no test expects, so the comparison fails
  // instead of a null pointer being followed.
  double Value(const std::string& id) {
    Runtime::IDynamicObject* object = widget.skin.Model().GetObjectsDictionary().GetObject(id.c_str());
    auto* param = object ? static_cast<DataModel::IConstCaptureParam*>(object->GetInterface(
                               Runtime::TInterfaceIdentifier<DataModel::IConstCaptureParam>::Get()))
                         : nullptr;
    return param ? param->GetValue() : -12345.0;
  }
  // The writable counterpart of Value(). It returns null for an unknown id or an object without
  // this interface, so a caller that uses the result directly depends on the skin having referred
  // to that id.
  DataModel::ICaptureParam* Param(const std::string& id) {
    Runtime::IDynamicObject* object = widget.skin.Model().GetObjectsDictionary().GetObject(id.c_str());
    return object ? static_cast<DataModel::ICaptureParam*>(
                        object->GetInterface(Runtime::TInterfaceIdentifier<DataModel::ICaptureParam>::Get()))
                  : nullptr;
  }
  // The light widgets of the last load, in document order.
  GUI::ILightWidget& Light(std::size_t index) { return *widget.skin.lightWidgets.at(first + index); }
  Core::C2DPoint At(std::size_t index) { return Light(index).GetPosition(); }
  CTableProbe probe;
  std::size_t first = 0;
};

TEST_F(LayoutCellElementsTest, CellLayoutTypes) {
  // The numbers are 0 for a row, 1 for a column and 2 for a layer stack. "stack" is not a known
  // word, and like the empty text it falls back to column.
  const std::vector<std::pair<const char*, double>> cases = {
      {"row", 0}, {"layer_stack", 2}, {"column", 1}, {"stack", 1}, {"", 1}};
  for (const auto& [type, expected] : cases) {
    SCOPED_TRACE(type);
    // The colour widget is there for its "refers" attribute: a parameter such as c.layout_type is
    // built when something in the skin refers to it, and Value() could not find it otherwise.
    ASSERT_TRUE(Load(std::string(R"(<COLOR_WIDGET refers="c.layout_type"/><CELL id="c" layout_type=")") +
                     type + R"("/>)"));
    EXPECT_EQ(Value("c.layout_type"), expected);
  }
  ASSERT_TRUE(Load(R"(<COLOR_WIDGET refers="a.layout_type;b.layout_type;s.layout_type"/>
      <ROW id="a"/><COLUMN id="b"/><LAYER_STACK id="s"/>)"));
  EXPECT_EQ(Value("a.layout_type"), 0);
  EXPECT_EQ(Value("b.layout_type"), 1);
  EXPECT_EQ(Value("s.layout_type"), 2);
}

TEST_F(LayoutCellElementsTest, GroupWidthsAreAutomaticFixedOrZero) {
  // Two children of width 10 make the automatic width 20, used when the attribute is absent or
  // empty. Other text has to be a whole number: "30" gives 30, while "abc" and "30.5" give 0 and
  // not the automatic width.
  const std::vector<std::pair<const char*, double>> cases = {
      {R"(width="")", 20}, {"", 20}, {R"(width="abc")", 0}, {R"(width="30")", 30}, {R"(width="30.5")", 0}};
  for (const auto& [attribute, expected] : cases) {
    SCOPED_TRACE(attribute);
    ASSERT_TRUE(
        Load(std::string(R"(<COLOR_WIDGET refers="r.width"/><ROW id="r" )") + attribute +
             R"(><COLOR_WIDGET width="10" height="10"/><COLOR_WIDGET width="10" height="10"/></ROW>)"));
    EXPECT_EQ(Value("r.width"), expected);
  }
}

TEST_F(LayoutCellElementsTest, MarginsAndSpacingPlaceTheChildren) {
  ASSERT_TRUE(Load(R"(<ROW margin="3" v_margin="5" spacing="4" h_align="left" v_align="top">
      <COLOR_WIDGET width="10" height="10"/><COLOR_WIDGET width="10" height="10"/></ROW>)"));
  EXPECT_EQ(At(0).x, 3);
  // The second child starts one width and one spacing after the first, 10 + 4 = 14, and both share
  // the same top. In x they stand at 3 and 17.
  EXPECT_EQ(At(1) - At(0), Core::C2DPoint(14, 0));
}

TEST_F(LayoutCellElementsTest, AWidgetsOwnCellTakesMargins) {
  ASSERT_TRUE(Load(R"(<COLUMN h_align="left"><COLOR_WIDGET refers="w.h_margin" id="w" width="10" height="10"
      margin="2" h_margin="5"/></COLUMN>)"));
  EXPECT_EQ(Value("w.h_margin"), 5) << "h_margin over margin";
}

TEST_F(LayoutCellElementsTest, AWidgetsOwnCellLaysOutItsChildrenByLayoutType) {
  struct CCase {
    const char* type;
    double value;
    Core::C2DPoint step;  // from the first child to the second
  };
  // Without spacing, a 10x10 child moves the next one by its width in a row, by its height in a
  // column and not at all in a layer stack. "Row" with a capital gives the column default, so the
  // words are matched with regard to case.
  const CCase cases[] = {{"row", 0, {10, 0}},
                         {"layer_stack", 2, {0, 0}},
                         {"column", 1, {0, 10}},
                         {"Row", 1, {0, 10}},
                         {"", 1, {0, 10}}};
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.type);
    ASSERT_TRUE(Load(std::string(R"(<COLOR_WIDGET id="p" refers="p.layout_type" layout_type=")") + c.type +
                     R"(" h_align="left" v_align="top"><COLOR_WIDGET width="10" height="10" h_align="left"
        v_align="top"/><COLOR_WIDGET width="10" height="10" h_align="left" v_align="top"/></COLOR_WIDGET>)"));
    EXPECT_EQ(Value("p.layout_type"), c.value);
    // Index 0 is the parent widget itself, so its two children are 1 and 2.
    EXPECT_EQ(At(2) - At(1), c.step);
  }
}

TEST_F(LayoutCellElementsTest, AResizableWidgetsCellTakesTheWidgetsNewSize) {
  for (const bool resizable : {true, false}) {
    SCOPED_TRACE(resizable);
    ASSERT_TRUE(
        Load(std::string(R"(<COLOR_WIDGET id="w" refers="w.width" width="10" height="10" enable_resize=")") +
             (resizable ? "true" : "false") + R"("/>)"));
    // A width given to the cell fixes it; only a resizable cell then follows the widget.
    Param("w.width")->SetValue(15);
    RootCell()->LayoutAt({0.0, 0.0});
    // The layout hands the cell's new width to the widget, while the height stays at the 10 it was
    // declared with.
    ASSERT_EQ(Light(0).GetSize(), Core::C2DSize(15, 10));
    // The size is now changed from the widget's side, past the cell. The next layout shows which
    // of the two gives way: a resizable cell takes over 30, any other cell puts the widget back to
    // 15.
    Light(0).SetSize({30, 20});
    RootCell()->LayoutAt({0.0, 0.0});
    EXPECT_EQ(Value("w.width"), resizable ? 30 : 15);
    EXPECT_EQ(Light(0).GetSize().width, resizable ? 30 : 15);
  }
}

TEST_F(LayoutCellElementsTest, ItemRowsOfATableGoInOrderAndLeaveWithTheirItems) {
  // The collection repeats its TABLE_ROW for each item, with $item_id$ replaced by ids such as
  // list[0]. Together with the head and tail rows that makes 1 + 3 + 1 = 5 rows.
  ASSERT_TRUE(Load(R"(<TABLE h_align="left" v_align="top">
      <TABLE_ROW><COLOR_WIDGET id="head" width="10" height="10"/></TABLE_ROW>
      <COLLECTION id="list" count="3"><TABLE_ROW><COLOR_WIDGET id="$item_id$" width="10" height="10"/>
      </TABLE_ROW></COLLECTION>
      <TABLE_ROW><COLOR_WIDGET id="tail" width="10" height="10"/><TABLE_PROBE/></TABLE_ROW></TABLE>)"));
  ASSERT_NE(probe.table, nullptr);
  EXPECT_EQ(probe.table->GetRowCount(), 5);
  // Finds a widget by id among the root's children, so the result does not depend on where the
  // collection's items come in load order. It gives the top edge, or -1 if no child has the id.
  // The cast relies on the children being CColorLight, as they are in this skin.
  auto top = [this](const std::string& id) {
    std::unique_ptr<GUI::ILightWidgetIterator> it(widget.root.GetChildren());
    for (it->First(); !it->IsDone(); it->Next()) {
      if (dynamic_cast<CColorLight*>(it->Current())->id == id) return it->Current()->GetPosition().y;
    }
    return -1;
  };
  const int head = top("head");
  // Rows are 10 high and the table has no spacing, so item n lies 10 * (n + 1) below the head and
  // the tail lies 40 below it.
  EXPECT_EQ(top("list[0]") - head, 10);
  EXPECT_EQ(top("list[1]") - head, 20);
  EXPECT_EQ(top("list[2]") - head, 30);
  EXPECT_EQ(top("tail") - head, 40);

  Runtime::IDynamicObject* object = widget.skin.Model().GetObjectsDictionary().GetObject("list");
  auto* list = static_cast<DataModel::ICollection*>(
      object->GetInterface(Runtime::TInterfaceIdentifier<DataModel::ICollection>::Get()));
  // Going from three items to one removes two rows, so the five rows become three.
  list->SetCount(1);
  EXPECT_EQ(probe.table->GetRowCount(), 3) << "a removed item takes its row out of the table";
  // The row count changes at once, but the widgets move with the next layout. The tail then
  // follows the head and one item, at 10 + 10 = 20.
  RootCell()->LayoutAt({0.0, 0.0});
  EXPECT_EQ(top("tail") - top("head"), 20);
}

TEST_F(LayoutCellElementsTest, TableSpacingsAndRows) {
  ASSERT_TRUE(Load(R"(<TABLE spacing="4" v_spacing="10" h_align="left" v_align="top">
      <TABLE_ROW><COLOR_WIDGET width="10" height="10"/><COLOR_WIDGET width="10" height="10"/></TABLE_ROW>
      <TABLE_ROW><COLOR_WIDGET width="10" height="10"/><COLOR_WIDGET width="10" height="10"/><TABLE_PROBE/>
      </TABLE_ROW></TABLE>)"));
  ASSERT_NE(probe.table, nullptr);
  EXPECT_EQ(probe.table->GetRowCount(), 2) << "the second row receives its own cells";
  EXPECT_EQ(probe.table->GetColumnCount(), 2);
  EXPECT_EQ(At(1).x - At(0).x, 14) << "h_spacing falls back to spacing";
  // The row height of 10 plus the v_spacing of 10. Had the general spacing of 4 been used between
  // rows as well, the step would be 14.
  EXPECT_EQ(At(2).y - At(0).y, 20);
  // The fourth widget shares its x with the second and its y with the third, so the columns line
  // up across rows.
  EXPECT_EQ(At(3), Core::C2DPoint(At(1).x, At(2).y));
}

TEST_F(LayoutCellElementsTest, TableRowHeights) {
  ASSERT_TRUE(Load(R"(<TABLE height="200" v_align="top">
      <TABLE_ROW height="50%"><COLOR_WIDGET width="10" height="10"/></TABLE_ROW>
      <TABLE_ROW height="40px"><COLOR_WIDGET width="10" height="10"/></TABLE_ROW>
      <TABLE_ROW height="abc%"><COLOR_WIDGET width="10" height="10"/><TABLE_PROBE/></TABLE_ROW></TABLE>)"));
  ASSERT_NE(probe.table, nullptr);
  const std::vector<int>& heights = probe.table->GetRowHeights();
  ASSERT_EQ(heights.size(), 3u);
  // Half of the table's fixed height of 200. A percentage needs such a height to refer to.
  EXPECT_EQ(heights[0], 100);
  EXPECT_EQ(heights[1], 40);
  EXPECT_EQ(heights[2], 10) << "an unreadable height is automatic";
}

TEST_F(LayoutCellElementsTest, ATableRowOutsideATableFailsWithItsPlace) {
  EXPECT_FALSE(Load(R"(<ROW>
      <TABLE_ROW/></ROW>)"));
  bool found = false;
  for (const std::string& line : log.lines) {
    if (line.find("Cannot TABLE_ROW element outside a TABLE element.") != std::string::npos)
      found = line.find("line 3") != std::string::npos;
  }
  EXPECT_TRUE(found);
  // The end handlers leave nothing behind, so the next element lands in the root.
  ASSERT_TRUE(Load(R"(<TABLE><TABLE_ROW><COLUMN><COLOR_WIDGET width="4"/></COLUMN></TABLE_ROW></TABLE>
      <COLOR_WIDGET width="4"/>)"));
  // Zero means that TABLE, TABLE_ROW and COLUMN each took off again what they had put on the
  // handler's stack.
  EXPECT_EQ(Handler().GetStackDepth(), 0u);
}

TEST_F(LayoutCellElementsTest, CellRectanglesAtThreeScales) {
  struct CCase {
    double scale;
    Core::C2DPoint second;  // from the first widget
    Core::C2DPoint third;   // from the second
  };
  // Skin units: a column with margin 3 and spacing 4 holds a 10x10 widget (centred
  // across) over a row, spacing 2, of a 5x6 and a 7x6 widget. The layout works in skin
  // units and rounds each device position half away from zero.
  const std::vector<CCase> cases = {
      {1.0, {-2, 14}, {7, 0}}, {1.5, {-3, 21}, {10, 0}}, {2.0, {-4, 28}, {14, 0}}};
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.scale);
    ASSERT_TRUE(Load(R"(<COLUMN margin="3" spacing="4" h_align="left">
        <COLOR_WIDGET width="10" height="10"/>
        <ROW spacing="2"><COLOR_WIDGET width="5" height="6"/><COLOR_WIDGET width="7" height="6"/></ROW>
        </COLUMN>)",
                     c.scale));
    // Widget 1 marks the left edge, not widget 0: the row is 5 + 2 + 7 = 14 wide and fills the
    // column, while the 10 wide widget is centred over it at 3 + 2 = 5.
    EXPECT_EQ(At(1).x, CSkinUIElementsHandler::ToDevicePixels(3, c.scale)) << "the margin at the left";
    EXPECT_EQ(At(1) - At(0), c.second);
    // Shows that positions are rounded, not steps. At 1.5 the two widgets lie at 3 * 1.5 = 4.5,
    // rounded to 5, and 10 * 1.5 = 15, so the step is 10, although 7 * 1.5 = 10.5 would round to
    // 11.
    EXPECT_EQ(At(2) - At(1), c.third);
    // Sizes are rounded on their own, apart from positions: at 1.5 the 7x6 widget becomes 11x9.
    EXPECT_EQ(Light(2).GetSize(), Core::C2DSize(CSkinUIElementsHandler::ToDevicePixels(7, c.scale),
                                                CSkinUIElementsHandler::ToDevicePixels(6, c.scale)));
  }
}

TEST_F(LayoutCellElementsTest, ALayoutSkinRendersIntoABackBuffer) {
  ASSERT_TRUE(Load(R"(<TABLE spacing="2" margin="2" h_align="left" v_align="top">
      <TABLE_ROW><COLOR_WIDGET color="#ff0000" width="10" height="10"/><COLOR_WIDGET color="#00ff00" width="10" height="10"/></TABLE_ROW>
      <TABLE_ROW><LAYER_STACK><COLOR_WIDGET color="#0000ff" width="10" height="10"/>
        <COLOR_WIDGET color="#ffffff" width="4" height="4"/></LAYER_STACK></TABLE_ROW></TABLE>)",
                   2.0, 52));
  // The table fills this image exactly: 2 + 10 + 2 + 10 + 2 = 26 skin units in both directions, at
  // scale 2.
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 52, 52);
  cairo_t* context = cairo_create(image);
  {
    // The block ends the drawing surface's life while the context it was given still exists, and
    // before the pixels are read.
    Graphics::CairoDrawSurface surface(context);
    widget.root.GetGraphics()->Draw(surface);
  }
  // Cairo may hold back drawing, so the image has to be flushed before its memory is read
  // directly.
  cairo_surface_flush(image);
  // The variable's text is put straight in front of the file name, so a folder needs its trailing
  // slash: "out/" gives "out/layout.png".
  if (const char* keep = std::getenv("SKINUI_KEEP_PNG"))
    cairo_surface_write_to_png(image, (std::string(keep) + "layout.png").c_str());
  const auto* pixels = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(image));
  // Cairo gives the stride in bytes. Rows may be padded, so pixels are addressed with the stride
  // in 4-byte units and not with the width.
  const int stride = cairo_image_surface_get_stride(image) / 4;
  // The mask drops the alpha byte, leaving the colour as 0xRRGGBB.
  auto at = [&](int x, int y) { return pixels[y * stride + x] & 0xffffffu; };
  // Device pixels: margin 4, cells 20, spacing 4.
  EXPECT_EQ(at(10, 10), 0xff0000u);
  // The second column covers x 28 to 47, since 4 + 20 + 4 = 28. The second row covers the same
  // range in y.
  EXPECT_EQ(at(34, 10), 0x00ff00u);
  EXPECT_EQ(at(6, 34), 0x0000ffu);
  // The white 4x4 widget is 8 device pixels wide and centred in a 20 pixel cell, so it covers x 10
  // to 17 and y 34 to 41. The blue sample at x 6 lies outside it.
  EXPECT_EQ(at(14, 38), 0xffffffu) << "the stack draws its second layer over the first, centred";
  EXPECT_EQ(at(26, 10), 0u) << "the spacing stays empty";
  cairo_destroy(context);
  cairo_surface_destroy(image);
}

}  // namespace
}  // namespace SkinUITest

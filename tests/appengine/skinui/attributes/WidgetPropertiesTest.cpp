// The published properties of cells, groups, layout options and widget cells, walked
// from the one table of rows, and the layout cell elements that build the tree.
#include <cmath>

#include "appengine/skinui/attributes/WidgetProperties.h"
#include "core/Clipboard.h"
#include "datamodel/CaptureParam.h"
#include "gui/windowing/FunctionCommand.h"
#include "tests/appengine/skinui/PropertyRowsWalk.h"
#include "tests/appengine/skinui/SkinUITestHost.h"

namespace SkinUITest {
namespace {

using namespace Wexel::AppEngine::SkinUI;

// The fixture can load several skins within one test. Pointers got from Param, ConstParam or Light
// belong to the skin loaded at that moment, so look them up again after a further Load.
class WidgetPropertiesTest : public CSkinFixture {
 protected:
  // Returns what the parse returns, and a failed load can still leave objects in the model for a
  // test to look at. The old skin is closed and the factory state reset first, so identifiers and
  // references of an earlier body do not count in this one. The log is cleared as well, so an
  // error found afterwards comes from this load. The scaling has to be set before the parse that
  // uses it.
  bool Load(const std::string& body, double scaling = 1.0) {
    widget.CloseSkin();
    factory->ResetState();
    log.lines.clear();
    widget.skin.SetScaling(scaling);
    return factory->ParseSkinString(Skin(body).c_str(), nullptr);
  }
  // Finds an object by its full identifier, such as "panel.h_margin", and asks it for interface I.
  // An unknown identifier gives null, which the tests check with ASSERT before they use the
  // pointer. The cast itself checks nothing, so the interface identifier and the cast must name
  // the same I.
  template <class I>
  I* As(const std::string& id) {
    Runtime::IDynamicObject* object = widget.skin.Model().GetObjectsDictionary().GetObject(id.c_str());
    return object ? static_cast<I*>(object->GetInterface(Runtime::TInterfaceIdentifier<I>::Get())) : nullptr;
  }
  DataModel::ICaptureParam* Param(const std::string& id) { return As<DataModel::ICaptureParam>(id); }
  // Read-only view of a parameter, used for states that a test reads but does not set, such as
  // "w.mouse_down" or "d.dragging".
  DataModel::IConstCaptureParam* ConstParam(const std::string& id) {
    return As<DataModel::IConstCaptureParam>(id);
  }
  // Indexes the skin's light widgets in the order they are stored. With a referring COLOR_WIDGET
  // first and a row after it, index 0 is the referring widget and index 1 the one inside the row.
  // A wrong index throws from at() instead of reading past the end.
  GUI::ILightWidget& Light(std::size_t index) { return *widget.skin.lightWidgets.at(index); }
  // Runs a layout by hand from the root cell: first the size, then the placement at the origin.
  // Tests that read widget positions call it after the load, and again after they change a margin.
  void LayOut(int width, int height) {
    RootCell()->SetSize({width, height});
    RootCell()->LayoutAt({0.0, 0.0});
  }
};

// The lambdas lend this fixture's loader and lookups to the shared walk. Cells, groups and layout
// options are all published under the id of a ROW, so the first three tables share one body. The
// widget cell rows need the id on the widget itself, hence the second body.
TEST_F(WidgetPropertiesTest, EveryRowBuildsExactlyItsObjectWhenReferred) {
  auto load = [this](const std::string& body) { return Load(body); };
  auto read = [this](const std::string& id) { return ConstParam(id); };
  auto write = [this](const std::string& id) { return Param(id); };
  auto has = [this](const std::string& id) { return Has(id.c_str()); };
  const std::string row = R"(<ROW id="panel"><COLOR_WIDGET width="10" height="10"/></ROW>)";
  WalkRows(CellPropertyRows(), row, load, read, write, has);
  WalkRows(GroupPropertyRows(), row, load, read, write, has);
  WalkRows(LayoutOptionRows(), row, load, read, write, has);
  WalkRows(WidgetCellRows(), R"(<COLOR_WIDGET id="panel" width="10" height="10"/>)", load, read, write, has);
}

// The body has no "refers" attribute, so nothing asks for these identifiers. Giving h_margin a
// value on the element is not enough to have "panel.h_margin" built.
TEST_F(WidgetPropertiesTest, AnIdWithoutReferencesBuildsNothing) {
  ASSERT_TRUE(Load(R"(<ROW id="panel" h_margin="3"><COLOR_WIDGET id="w" width="10"/></ROW>)"));
  for (const char* id : {"panel.h_margin", "panel.display", "panel.layout_type", "panel.flex", "w.visible"})
    EXPECT_FALSE(Has(id)) << id;
}

// Follows one margin from its attribute through the parameter's range and text to the position of
// a laid out widget, then compares number writes with text writes.
TEST_F(WidgetPropertiesTest, MarginsRangesAndTextWrites) {
  // The two margins get their limits in different ways. For h_margin both ends are given by
  // min_h_margin and max_h_margin, so its range is -10 to 10. For v_margin only ".max" is given,
  // so the maximum becomes 20 and the minimum stays at the table's -100.
  ASSERT_TRUE(Load(R"(<COLOR_WIDGET refers="panel.h_margin;panel.v_margin;panel.display"/>
      <ROW id="panel" width="100" h_align="left" internal_h_align="left" h_margin="2" min_h_margin="-10"
           max_h_margin="10" v_margin.max="20">
        <COLOR_WIDGET width="10" height="10"/></ROW>)"));
  DataModel::ICaptureParam* h = Param("panel.h_margin");
  DataModel::ICaptureParam* v = Param("panel.v_margin");
  ASSERT_TRUE(h && v);
  EXPECT_EQ(h->GetInfo().GetMin(), -10);
  EXPECT_EQ(h->GetInfo().GetMax(), 10);
  EXPECT_EQ(v->GetInfo().GetMin(), -100);
  EXPECT_EQ(v->GetInfo().GetMax(), 20) << "the .max attribute overrides the table";
  // The text is an array handed to the caller, who must release it with delete[]; the other tests
  // that read a value as text do the same.
  char* text = h->GetValueAsText();
  EXPECT_STREQ(text, "2");
  delete[] text;

  // The left alignments matter here: with the content at the left edge, its x is the margin
  // itself, 2 before the write and 7 after it. Centred content would mix the free width into the
  // number.
  LayOut(100, 100);
  const int before = Light(1).GetPosition().x;
  h->SetValue(7);
  LayOut(100, 100);
  EXPECT_EQ(before, 2);
  EXPECT_EQ(Light(1).GetPosition().x, 7) << "the margin moves the content";

  // The maximum of v is 20, yet 150 is read back unchanged. Code that writes numbers must
  // therefore keep the range itself if it needs it.
  v->SetValue(150);
  EXPECT_EQ(v->GetValue(), 150) << "SetValue does not clamp";
  // This body gives no limits, so the default range applies and the text "150" ends at 100. The
  // parameter is looked up anew because h and v came from the skin that this load closed.
  ASSERT_TRUE(Load(R"(<COLOR_WIDGET refers="panel.h_margin"/><ROW id="panel"/>)"));
  Param("panel.h_margin")->SetValueFromText("150");
  EXPECT_EQ(Param("panel.h_margin")->GetValue(), 100) << "text writes clamp to the default range";
}

// Both parameters start at 1 because neither element asks to be hidden. The widget is hidden
// before its row is, so the 0 read from "w.visible" comes from its own write and not from the
// row's.
TEST_F(WidgetPropertiesTest, DisplayAndVisibleFollowTheCell) {
  ASSERT_TRUE(Load(R"(<COLOR_WIDGET refers="panel.display;w.visible"/>
      <ROW id="panel"><COLOR_WIDGET id="w" width="10" height="10"/></ROW>)"));
  DataModel::ICaptureParam* display = Param("panel.display");
  DataModel::ICaptureParam* visible = Param("w.visible");
  ASSERT_TRUE(display && visible);
  EXPECT_EQ(display->GetValue(), 1.0);
  EXPECT_EQ(display->GetInfo().GetDefaultValue(), 1.0);
  char* text = visible->GetValueAsText();
  EXPECT_STREQ(text, "Show");
  delete[] text;
  visible->SetValue(0);
  EXPECT_EQ(visible->GetValue(), 0.0);
  display->SetValue(0);
  EXPECT_EQ(display->GetValue(), 0.0);
}

// "visible" is the widget's own wish to be shown, which its attribute sets and the
// cell keeps: a widget laid out hidden appears where the layout put it once shown.
TEST_F(WidgetPropertiesTest, VisibleShowsAWidgetItsAttributeHidAndKeepsItsPlace) {
  // The referring widget is light widget 0, so "w" is light widget 1. Its visible="false" also
  // becomes the default value of "w.visible", which is therefore 0 here.
  ASSERT_TRUE(Load(R"(<COLOR_WIDGET refers="w.visible;panel.display"/>
      <ROW id="panel" width="100" h_align="left" internal_h_align="left" h_margin="3">
        <COLOR_WIDGET id="w" visible="false" width="10" height="10"/></ROW>)"));
  // The layout runs while the widget is hidden and is not run again. The x of 3, taken from
  // h_margin, and the size of 10 by 10 read after showing it must therefore date from this pass.
  LayOut(100, 100);
  DataModel::ICaptureParam* visible = Param("w.visible");
  ASSERT_NE(visible, nullptr);
  GUI::ILightWidget& w = Light(1);
  EXPECT_EQ(visible->GetValue(), 0.0);
  EXPECT_EQ(visible->GetInfo().GetDefaultValue(), 0.0);
  EXPECT_FALSE(w.IsShown());
  visible->SetValue(1);
  EXPECT_TRUE(w.IsShown());
  EXPECT_EQ(visible->GetValue(), 1.0);
  EXPECT_EQ(w.GetPosition().x, 3) << "placed by the layout while hidden";
  EXPECT_EQ(w.GetSize(), Core::C2DSize(10, 10));
  // Hiding the widget again must leave "panel.display" at 1, since the row's display and the
  // widget's visibility are two separate states.
  visible->SetValue(0);
  EXPECT_FALSE(w.IsShown());
  EXPECT_EQ(Param("panel.display")->GetValue(), 1.0) << "the cell stays displayed";
}

// Both rows would publish "panel.h_margin". The second is refused and the load returns false, but
// what was built before the clash remains: the parameter can still be found and holds the first
// row's 3, not 9.
TEST_F(WidgetPropertiesTest, ASecondElementWithTheSameIdIsRefused) {
  EXPECT_FALSE(Load(R"(<COLOR_WIDGET refers="panel.h_margin"/>
      <ROW id="panel" h_margin="3"/><ROW id="panel" h_margin="9"/>)"));
  EXPECT_TRUE(log.HasErrorContaining(
      "'panel.h_margin' : this object identifier already exists, use another identifier."));
  ASSERT_NE(Param("panel.h_margin"), nullptr);
  EXPECT_EQ(Param("panel.h_margin")->GetValue(), 3) << "the first wrapper stays";
}

// Numbers that are too large, overflow or are not numbers do not fail the load. The offset
// 99999999999 is cut to kMaxDevicePixels, the minimum width -5e400, which is beyond the range of a
// double, reads as -1, and the two "nan" texts read as 0.
TEST_F(WidgetPropertiesTest, HostileNumbersGiveDefaultsOrBoundedValues) {
  ASSERT_TRUE(Load(R"(<COLOR_WIDGET refers="panel.h_offset;panel.min_width;panel.h_margin;panel.flex"/>
      <ROW id="panel" h_offset="99999999999" min_width="-5e400" h_margin="nan" flex="nan"/>)"));
  EXPECT_EQ(Param("panel.h_offset")->GetValue(), CSkinUIElementsHandler::kMaxDevicePixels);
  EXPECT_EQ(Param("panel.min_width")->GetValue(), -1);
  EXPECT_EQ(Param("panel.h_margin")->GetValue(), 0);
  EXPECT_EQ(Param("panel.flex")->GetValue(), 0);
  // A NaN can also arrive through the parameter after the load. Ordered comparisons with NaN are
  // false, so a plain range check may let it pass; the value has to read 0 afterwards.
  Param("panel.flex")->SetValue(std::nan(""));
  EXPECT_EQ(Param("panel.flex")->GetValue(), 0) << "a NaN never reaches the layout";
}

}  // namespace
}  // namespace SkinUITest

namespace SkinUITest {
namespace {

// Percentages are divided by 100 and the result is held between 0 and 1: "150%" would be 1.5 and
// becomes 1, and "-1" becomes 0. Text that is not a number gives 1, with or without a percent
// sign, while "true" and "false" count as 1 and 0.
TEST(WidgetOpacityText, PercentagesNumbersAndJunk) {
  const std::vector<std::pair<const char*, double>> cases = {{"50%", 0.5},   {"150%", 1.0}, {"-1", 0.0},
                                                             {"0.25", 0.25}, {"abc", 1.0},  {"abc%", 1.0},
                                                             {"nan", 1.0},   {"true", 1.0}, {"false", 0.0}};
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_DOUBLE_EQ(Wexel::AppEngine::SkinUI::ReadOpacity(text, 0.7), expected);
  }
  // The fallback of 0.7 is returned for an empty text. Junk does not use it, as the cases above
  // expect 1 for "abc" with the same fallback.
  EXPECT_DOUBLE_EQ(Wexel::AppEngine::SkinUI::ReadOpacity("", 0.7), 0.7);
}

// Four widgets take different mixes of the common attributes. The opacity texts go through
// percentages and clamping: "50%" gives 0.5, "150%" gives 1 and "-1" gives 0.
TEST_F(WidgetPropertiesTest, WidgetsReadVisibilityOpacityAndMouseSensitivity) {
  ASSERT_TRUE(Load(R"(<COLOR_WIDGET opacity="50%"/><COLOR_WIDGET visible="false" opacity="150%"/>
      <COLOR_WIDGET mouse_sensitive="false" opacity="-1"/><COLOR_WIDGET enabled="false"/>)"));
  // Counts back from the end of the list, so the four widgets are found whatever light widgets
  // precede them. With a size of 5, for example, first is 1.
  const std::size_t first = widget.skin.lightWidgets.size() - 4;
  auto& a = Light(first);
  auto& b = Light(first + 1);
  auto& c = Light(first + 2);
  EXPECT_FLOAT_EQ(a.GetOpacity(), 0.5f);
  EXPECT_TRUE(a.IsShown());
  EXPECT_FALSE(b.IsShown());
  EXPECT_FLOAT_EQ(b.GetOpacity(), 1.0f);
  EXPECT_FLOAT_EQ(c.GetOpacity(), 0.0f);
  EXPECT_FALSE(c.IsMouseSensitive());
  EXPECT_FALSE(Light(first + 3).IsEnabled());
}

// Buffering and draw mode are read independently. The first widget has neither buffering attribute
// and is unbuffered, the second becomes buffered through anti_flicker alone, and the third shows
// which attribute decides when the two disagree.
TEST_F(WidgetPropertiesTest, LightWidgetsReadBufferingAndBlendMode) {
  ASSERT_TRUE(
      Load(R"(<COLOR_WIDGET blend_mode="saturate"/><COLOR_WIDGET blend_mode="multiply" anti_flicker="true"/>
      <COLOR_WIDGET buffered="false" anti_flicker="true" blend_mode="src"/>)"));
  const std::size_t first = widget.skin.lightWidgets.size() - 3;
  EXPECT_EQ(Light(first).GetDrawMode(), 2) << "an unknown name is src_over";
  EXPECT_FALSE(Light(first).IsOffscreenBuffering());
  // "multiply" maps to draw mode 14 and "src" to 1. Both differ from the fallback of 2 that the
  // unknown name gives, so these checks also show that the names were recognised.
  EXPECT_EQ(Light(first + 1).GetDrawMode(), 14);
  EXPECT_TRUE(Light(first + 1).IsOffscreenBuffering());
  EXPECT_EQ(Light(first + 2).GetDrawMode(), 1);
  EXPECT_FALSE(Light(first + 2).IsOffscreenBuffering()) << "buffered wins over anti_flicker";
}

// Loads a fresh skin for each of the 14 names and then looks for the other 13. An object built
// without being asked for, or built along with a neighbour such as x with y, fails the test under
// the name that caused it.
TEST_F(WidgetPropertiesTest, EachWidgetObjectIsBuiltOnlyWhenReferred) {
  const std::vector<std::string> names = {"w.mouse_over",
                                          "w.mouse_position.x",
                                          "w.mouse_position.y",
                                          "w.mouse_screen_position.x",
                                          "w.mouse_screen_position.y",
                                          "w.mouse_down",
                                          "w.mouse_wheel_up",
                                          "w.mouse_wheel_down",
                                          "w.mouse_double_clicked",
                                          "w.key_pressed",
                                          "w.key_released",
                                          "w.focus",
                                          "w.opacity",
                                          "w.enabled"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(Load("<COLOR_WIDGET refers=\"" + name + "\"/><COLOR_WIDGET id=\"w\"/>"));
    EXPECT_TRUE(Has(name.c_str()));
    for (const std::string& other : names) {
      if (other != name) {
        EXPECT_FALSE(Has(other.c_str())) << other;
      }
    }
  }
  // A reference to a part of a key event also builds the object it belongs to: "w.key_pressed.key"
  // brings "w.key_pressed" with it. Its sibling "characters" stays out, although the same part was
  // asked for on "w.key_released".
  ASSERT_TRUE(Load(R"(<COLOR_WIDGET refers="w.key_pressed.key;w.key_released.characters"/>
      <COLOR_WIDGET id="w" handled_keys="all"/>)"));
  EXPECT_TRUE(Has("w.key_pressed"));
  EXPECT_TRUE(Has("w.key_pressed.key"));
  EXPECT_FALSE(Has("w.key_pressed.characters"));
  EXPECT_TRUE(Has("w.key_released.characters"));
  ASSERT_NE(ConstParam("w.key_pressed.key"), nullptr);
  // No key has been pressed yet, so this is the starting value, and its text is "unknown".
  EXPECT_EQ(ConstParam("w.key_pressed.key")->GetValue(), 38);
  char* text = ConstParam("w.key_pressed.key")->GetValueAsText();
  EXPECT_STREQ(text, "unknown");
  delete[] text;
}

// The attribute's 0.4 becomes the default of "w.opacity", and writes reach the widget at once. A
// write of 3 leaves the widget at 1, so the opacity stays in its range even when the number
// written does not.
TEST_F(WidgetPropertiesTest, OpacityAndMouseDownObjects) {
  ASSERT_TRUE(Load(R"(<COLOR_WIDGET refers="w.opacity;w.mouse_down"/><COLOR_WIDGET id="w" opacity="0.4"/>)"));
  GUI::ILightWidget& w = Light(widget.skin.lightWidgets.size() - 1);
  DataModel::ICaptureParam* opacity = Param("w.opacity");
  ASSERT_NE(opacity, nullptr);
  // 0.4 has no exact binary form, so it is compared as a float with a small tolerance. An exact
  // comparison of a double with a value once held as a float would fail.
  EXPECT_FLOAT_EQ(static_cast<float>(opacity->GetInfo().GetDefaultValue()), 0.4f);
  opacity->SetValue(0.75);
  EXPECT_FLOAT_EQ(w.GetOpacity(), 0.75f);
  opacity->SetValue(3);
  EXPECT_FLOAT_EQ(w.GetOpacity(), 1.0f);
  DataModel::IConstCaptureParam* down = ConstParam("w.mouse_down");
  ASSERT_NE(down, nullptr);
  EXPECT_EQ(down->GetInfo().GetMax(), 4);
  EXPECT_EQ(down->GetValue(), 0);
}

}  // namespace
}  // namespace SkinUITest

namespace SkinUITest {
namespace {

// DND: a drag source and a drop target publishing their state under the element's id,
// as a widget's drag and drop reader does.
class CDragDropElement : public ISkinCustomElement {
 public:
  // Registers the identifiers in "refers" before the element is built. The element has to do this
  // itself, and a body such as <DND id="d" refers="d.dragging"/> can then refer to its own
  // objects.
  bool PreParse(CSkinUIElementsHandler& handler, const IConstNamedAttributes& a) override {
    handler.GetModelFactory().AddIdentifierList(a.GetAttribute("refers"));
    return true;
  }
  // Publishes both tables under the same id. The && stops at the first failure, so if the source
  // rows cannot be exposed the target rows are not tried, and the element reports false.
  bool Begin(CSkinUIElementsHandler& handler, const IConstNamedAttributes& a) override {
    CSkinModelFactory& f = handler.GetModelFactory();
    return ExposeProperties(f, source, a, DragSourceRows()) &&
           ExposeProperties(f, target, a, DropTargetRows());
  }
  bool End(CSkinUIElementsHandler&) override { return true; }
  // The source and the target are members of the element, so a test can drive them directly and
  // watch the published objects. They are shared by successive loads and do not belong to one
  // skin.
  GUI::CDragDropSourceBase source;
  GUI::CDragDropTargetBase target;
};

// Takes whatever is offered.
class CAnyData : public GUI::IClipboardDataReceiver {
 public:
  // Builds a new iterator for each call over the single type name held in m_types.
  Containers::IConstValueIterator<const char*>* BuildSupportedTypesIterator() const override {
    return new Containers::TStdConstValueIterator<const char*, std::vector<const char*>>(m_types);
  }
  // Accepts the clipboard without looking at it, so in the hover test the outcome depends on the
  // operations offered and accepted, not on the data.
  bool CanLoadData(System::IClipboard&) override { return true; }
  bool LoadData(System::IClipboard&) override { return true; }

 private:
  std::vector<const char*> m_types{"any"};
};

class DragDropPropertiesTest : public WidgetPropertiesTest {
 protected:
  // The body runs once dnd has been constructed, and one registration serves the several loads of
  // a test.
  DragDropPropertiesTest() { Handler().AddCustomElement("DND", &dnd); }
  CDragDropElement dnd;
};

// One DND element exposes the rows of both tables, so the same short body serves for the two
// walks.
TEST_F(DragDropPropertiesTest, EveryRowBuildsExactlyItsObjectWhenReferred) {
  auto load = [this](const std::string& body) { return Load(body); };
  auto read = [this](const std::string& id) { return ConstParam(id); };
  auto write = [this](const std::string& id) { return Param(id); };
  auto has = [this](const std::string& id) { return Has(id.c_str()); };
  WalkRows(DragSourceRows(), R"(<DND id="panel"/>)", load, read, write, has);
  WalkRows(DropTargetRows(), R"(<DND id="panel"/>)", load, read, write, has);
}

// Plays a drag and then a hover on the element's own source and target, without a window, and
// reads the four published states after each step.
TEST_F(DragDropPropertiesTest, StatesFollowADragAndAHover) {
  ASSERT_TRUE(Load(R"(<DND id="d" refers="d.dragging;d.drag_operation;d.dropping;d.drop_operation"
      dragging.name="Dragging"/>)"));
  DataModel::IConstCaptureParam* dragging = ConstParam("d.dragging");
  DataModel::IConstCaptureParam* dragOperation = ConstParam("d.drag_operation");
  DataModel::IConstCaptureParam* dropping = ConstParam("d.dropping");
  DataModel::IConstCaptureParam* dropOperation = ConstParam("d.drop_operation");
  ASSERT_TRUE(dragging && dragOperation && dropping && dropOperation);
  EXPECT_STREQ(dragging->GetInfo().GetName(), "Dragging") << "the element's description attributes apply";
  EXPECT_EQ(dropOperation->GetInfo().GetMax(), 4);

  // Counts the change events of "d.dragging" to show that a listener is told, and not just that a
  // later read gives the new value. One BeginDrag must count as one change.
  int changes = 0;
  GUI::CFunctionCommand counter([&changes] { ++changes; });
  dragging->GetValueChangedEvents().AddListener(&counter);
  GUI::CDragDropMouseEvent step(0, {});
  dnd.source.BeginDrag(step);
  EXPECT_EQ(dragging->GetValue(), 1.0);
  EXPECT_EQ(changes, 1) << "the source's own events reach the object";
  dnd.source.GiveFeedback(GUI::kDragDropMove);
  EXPECT_EQ(dragOperation->GetValue(), 2.0);
  // Ending the drag clears both states, so the operation goes back from 2 to 0 even though the
  // drag ended with a move.
  dnd.source.EndDrag(GUI::kDragDropMove);
  EXPECT_EQ(dragging->GetValue(), 0.0);
  EXPECT_EQ(dragOperation->GetValue(), 0.0);
  // The counter is a local object and the parameter lives on with the skin, so the listener has to
  // be taken off before the test returns.
  dragging->GetValueChangedEvents().RemoveListener(&counter);

  CAnyData data;
  // The receiver accepts a copy, and the drag below offers copy and move. Copy is the one they
  // have in common, so the drop operation reads 1 and not the 2 that stands for a move.
  dnd.target.AddDataReceiver(&data, GUI::kDragDropCopy);
  System::CInProcessClipboardBackend backend;
  System::CClipboard clipboard(backend);
  dnd.target.DragEnter(clipboard, step, GUI::kDragDropCopy | GUI::kDragDropMove);
  EXPECT_EQ(dropping->GetValue(), 1.0);
  EXPECT_EQ(dropOperation->GetValue(), 1.0);
  // Leaving without a drop must clear the operation along with the hover state, or the target
  // would still announce a copy.
  dnd.target.DragLeave();
  EXPECT_EQ(dropping->GetValue(), 0.0);
  EXPECT_EQ(dropOperation->GetValue(), 0.0);
}

}  // namespace
}  // namespace SkinUITest

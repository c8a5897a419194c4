// The published properties of cells, groups, layout options and widget cells, walked
// from the one table of rows, and the layout cell elements that build the tree.
#include <cmath>

#include "appengine/skinui/WidgetProperties.h"
#include "datamodel/CaptureParam.h"
#include "tests/appengine/skinui/SkinUITestHost.h"

namespace SkinUITest {
namespace {

using namespace Wexel::AppEngine::SkinUI;

// Loads small skins and checks that ids such as panel.h_margin turn into model objects that read
// and write the cell or widget behind them. A COLOR_WIDGET with a refers attribute makes a name
// wanted, and the skins here put it ahead of the element it names. WalkRows goes through whole
// property tables with one fresh load per row, while the other tests each pin down a few rules
// with fixed numbers. Load discards the previous skin, so objects must be looked up again after
// each call.
class WidgetPropertiesTest : public CSkinFixture {
 protected:
  bool Load(const std::string& body, double scaling = 1.0) {
    // One test may load many skins, so the old skin, the factory's state and the log are cleared
    // first. Otherwise ids from an earlier load could be refused as duplicates, and old messages
    // could satisfy a log check.
    widget.CloseSkin();
    factory->ResetState();
    log.lines.clear();
    widget.skin.SetScaling(scaling);
    return factory->ParseSkinString(Skin(body).c_str(), nullptr);
  }
  template <class I>
  I* As(const std::string& id) {
    // Null means either that the id is unknown or that the object lacks the interface. WalkRows
    // relies on the second case to tell read-only rows from writable ones.
    Runtime::IDynamicObject* object = widget.skin.Model().GetObjectsDictionary().GetObject(id.c_str());
    return object ? static_cast<I*>(object->GetInterface(Runtime::TInterfaceIdentifier<I>::Get())) : nullptr;
  }
  DataModel::ICaptureParam* Param(const std::string& id) { return As<DataModel::ICaptureParam>(id); }
  DataModel::IConstCaptureParam* ConstParam(const std::string& id) {
    return As<DataModel::IConstCaptureParam>(id);
  }
  // Widgets count in the order they were placed, so a referring COLOR_WIDGET at the top of a skin
  // is index 0. An index past the end throws instead of reading beyond the list.
  GUI::ILightWidget& Light(std::size_t index) { return *widget.skin.lightWidgets.at(index); }
  // Sizes are settled before positions are assigned. Call it again after changing a property, as
  // the tests do before they read a widget's new position.
  void LayOut(int width, int height) {
    RootCell()->SetSize({width, height});
    RootCell()->LayoutAt({0.0, 0.0});
  }
};

// A value inside the row's range that differs from most defaults.
double Probe(double min, double max) { return max <= 100 ? max : min + 7; }

// Reloads the skin for each row with only that row's id referred to, checks that no other row of
// the table was built, and then tests the object according to its kind. The element passed in must
// carry the id "panel". A failed ASSERT leaves this function and skips the table's remaining rows,
// but the calling test carries on with its next table.
template <class T>
void WalkRows(WidgetPropertiesTest& test, const std::vector<TPropertyRow<T>>& rows,
              const std::string& element, const std::function<bool(const std::string&)>& load,
              const std::function<DataModel::IConstCaptureParam*(const std::string&)>& read,
              const std::function<DataModel::ICaptureParam*(const std::string&)>& write,
              const std::function<bool(const std::string&)>& has) {
  for (const auto& row : rows) {
    const std::string name = std::string("panel.") + row.name;
    SCOPED_TRACE(name);
    ASSERT_TRUE(load("<COLOR_WIDGET refers=\"" + name + "\"/>" + element));
    for (const auto& other : rows) {
      if (&other != &row) EXPECT_FALSE(has(std::string("panel.") + other.name)) << other.name;
    }
    // An action has no value or description, so its presence is all there is to check.
    if (row.kind == EPropertyKind::kAction) {
      EXPECT_TRUE(has(name));
      continue;
    }
    DataModel::IConstCaptureParam* param = read(name);
    ASSERT_NE(param, nullptr);
    const DataModel::IConstParamInfo& info = param->GetInfo();
    // A row without a display name shows its full id, for example "panel." followed by the row's
    // name.
    EXPECT_STREQ(info.GetName(), row.displayName ? row.displayName : name.c_str());
    EXPECT_EQ(info.GetType(), row.type);
    // Rows that follow the layout have moved on since the load built them.
    if (!row.events)
      EXPECT_EQ(info.GetDefaultValue(), param->GetValue()) << "the current value is the default";
    if (row.kind == EPropertyKind::kReadOnlyParam) {
      // A read-only object does not offer the writable interface at all, so the lookup gives null.
      EXPECT_EQ(write(name), nullptr);
      continue;
    }
    DataModel::ICaptureParam* writable = write(name);
    ASSERT_NE(writable, nullptr);
    // A range of -100 to 100 probes with 100, while one of 0 to 5000 probes with 7, avoiding a
    // huge size.
    const double probe = Probe(info.GetMin(), info.GetMax());
    writable->SetValue(probe);
    EXPECT_EQ(writable->GetValue(), probe) << "reading follows what was written to the target";
  }
}

TEST_F(WidgetPropertiesTest, EveryRowBuildsExactlyItsObjectWhenReferred) {
  // WalkRows is a free function and cannot call the fixture's protected members; these lambdas,
  // created inside the test, can.
  auto load = [this](const std::string& body) { return Load(body); };
  auto read = [this](const std::string& id) { return ConstParam(id); };
  auto write = [this](const std::string& id) { return Param(id); };
  auto has = [this](const std::string& id) { return Has(id.c_str()); };
  const std::string row = R"(<ROW id="panel"><COLOR_WIDGET width="10" height="10"/></ROW>)";
  WalkRows(*this, CellPropertyRows(), row, load, read, write, has);
  WalkRows(*this, GroupPropertyRows(), row, load, read, write, has);
  WalkRows(*this, LayoutOptionRows(), row, load, read, write, has);
  // This table describes a single widget's cell, so the id sits on the widget here and not on a
  // surrounding row.
  WalkRows(*this, WidgetCellRows(), R"(<COLOR_WIDGET id="panel" width="10" height="10"/>)", load, read, write,
           has);
}

TEST_F(WidgetPropertiesTest, AnIdWithoutReferencesBuildsNothing) {
  // Giving h_margin a value is not a reference to it: the row uses the attribute, but no object is
  // published.
  ASSERT_TRUE(Load(R"(<ROW id="panel" h_margin="3"><COLOR_WIDGET id="w" width="10"/></ROW>)"));
  for (const char* id : {"panel.h_margin", "panel.display", "panel.layout_type", "panel.flex", "w.visible"})
    EXPECT_FALSE(Has(id)) << id;
}

TEST_F(WidgetPropertiesTest, MarginsRangesAndTextWrites) {
  ASSERT_TRUE(Load(R"(<COLOR_WIDGET refers="panel.h_margin;panel.v_margin;panel.display"/>
      <ROW id="panel" width="100" h_align="left" internal_h_align="left" h_margin="2" min_h_margin="-10"
           max_h_margin="10" v_margin.max="20">
        <COLOR_WIDGET width="10" height="10"/></ROW>)"));
  // The horizontal range comes from min_h_margin and max_h_margin. The vertical one has only its
  // maximum overridden, so its minimum stays at the table's -100.
  DataModel::ICaptureParam* h = Param("panel.h_margin");
  DataModel::ICaptureParam* v = Param("panel.v_margin");
  ASSERT_TRUE(h && v);
  EXPECT_EQ(h->GetInfo().GetMin(), -10);
  EXPECT_EQ(h->GetInfo().GetMax(), 10);
  EXPECT_EQ(v->GetInfo().GetMin(), -100);
  EXPECT_EQ(v->GetInfo().GetMax(), 20) << "the .max attribute overrides the table";
  char* text = h->GetValueAsText();
  EXPECT_STREQ(text, "2");
  delete[] text;

  LayOut(100, 100);
  // Index 1 is the widget inside the row, index 0 being the referring one. Everything is aligned
  // left, so its x equals the margin: 2 at first, and 7 after the write and a second layout.
  const int before = Light(1).GetPosition().x;
  h->SetValue(7);
  LayOut(100, 100);
  EXPECT_EQ(before, 2);
  EXPECT_EQ(Light(1).GetPosition().x, 7) << "the margin moves the content";

  // 150 lies above this parameter's maximum of 20 and is still kept, so staying in range is up to
  // the caller of SetValue. The text route below differs: with the default range, "150" is stored
  // as 100.
  v->SetValue(150);
  EXPECT_EQ(v->GetValue(), 150) << "SetValue does not clamp";
  ASSERT_TRUE(Load(R"(<COLOR_WIDGET refers="panel.h_margin"/><ROW id="panel"/>)"));
  Param("panel.h_margin")->SetValueFromText("150");
  EXPECT_EQ(Param("panel.h_margin")->GetValue(), 100) << "text writes clamp to the default range";
}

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
  // The widget and its row have separate cells, so each is hidden through its own parameter and
  // read back on its own.
  visible->SetValue(0);
  EXPECT_EQ(visible->GetValue(), 0.0);
  display->SetValue(0);
  EXPECT_EQ(display->GetValue(), 0.0);
}

TEST_F(WidgetPropertiesTest, ASecondElementWithTheSameIdIsRefused) {
  // The second row fails the load as a whole, yet what was built before it can still be looked up:
  // the margin reads 3, not 9.
  EXPECT_FALSE(Load(R"(<COLOR_WIDGET refers="panel.h_margin"/>
      <ROW id="panel" h_margin="3"/><ROW id="panel" h_margin="9"/>)"));
  EXPECT_TRUE(log.HasErrorContaining(
      "'panel.h_margin' : this object identifier already exists, use another identifier."));
  ASSERT_NE(Param("panel.h_margin"), nullptr);
  EXPECT_EQ(Param("panel.h_margin")->GetValue(), 3) << "the first wrapper stays";
}

TEST_F(WidgetPropertiesTest, HostileNumbersGiveDefaultsOrBoundedValues) {
  ASSERT_TRUE(Load(R"(<COLOR_WIDGET refers="panel.h_offset;panel.min_width;panel.h_margin;panel.flex"/>
      <ROW id="panel" h_offset="99999999999" min_width="-5e400" h_margin="nan" flex="nan"/>)"));
  // Too large a number is cut to the limit, while -5e400, beyond the range of a double, comes back
  // as -1. The two "nan" texts read as 0.
  EXPECT_EQ(Param("panel.h_offset")->GetValue(), CSkinUIElementsHandler::kMaxDevicePixels);
  EXPECT_EQ(Param("panel.min_width")->GetValue(), -1);
  EXPECT_EQ(Param("panel.h_margin")->GetValue(), 0);
  EXPECT_EQ(Param("panel.flex")->GetValue(), 0);
  // Writing at run time takes another path than parsing, so it is tested separately. NaN compares
  // false with everything, so a plain range check written as two comparisons would let it through.
  Param("panel.flex")->SetValue(std::nan(""));
  EXPECT_EQ(Param("panel.flex")->GetValue(), 0) << "a NaN never reaches the layout";
}

}  // namespace
}  // namespace SkinUITest

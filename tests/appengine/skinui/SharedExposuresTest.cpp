// The value, pushed state and description link that widget creators share, driven by
// a test element over a widget double.
#include "appengine/model/ObjectLookup.h"
#include "appengine/skinui/SharedExposures.h"
#include "gui/windowing/FunctionCommand.h"
#include "tests/appengine/skinui/SkinUITestHost.h"

namespace SkinUITest {
namespace {

// Exercises the helpers that publish a widget's value, pushed state and parameter description in a
// skin's model. CValueElement handles the VALUE_WIDGET tag: it places a plain colour light and
// exposes its single target, so no real control is needed. Load pre-parses the skin before parsing
// it, which lets PreParse list the wanted ids before Begin offers the exposures. The tests then go
// through the model's dictionary, or look at the target directly, and compare the two sides.
struct CValueTarget {
  double value = 1;
  bool pushed = false;
  Core::CEventProvider pushedChanged;
  // A parameter viewer configuration's setter.
  void SetParamInfo(const DataModel::IConstParamInfo* info) { this->info = info; }
  const DataModel::IConstParamInfo* info = nullptr;
};

// VALUE_WIDGET: a colour light widget with the shared exposures over one target.
class CValueElement : public ISkinCustomElement {
 public:
  bool PreParse(CSkinUIElementsHandler& handler, const IConstNamedAttributes& a) override {
    // Exposures are built only for ids that something refers to, so the names have to be listed
    // before Begin runs.
    handler.GetModelFactory().AddIdentifierList(a.GetAttribute("refers"));
    handler.GetModelFactory().AddIdentifierList(a.GetAttribute("param_info_id"));
    return true;
  }
  bool Begin(CSkinUIElementsHandler& handler, const IConstNamedAttributes& a) override {
    handler.OpenElementScope(a, false);
    bool ok = handler.PlaceLightWidget(new CColorLight("", 0), a, {10, 10}, false, false);
    CSkinModelFactory& f = handler.GetModelFactory();
    // The helper stands to the left of "&& ok", so it runs even when an earlier step failed, and
    // that failure is still returned.
    ok = SkinUI::ExposeWidgetValue<CValueTarget>(
             f, target, a, "", [](CValueTarget& t) { return t.value; },
             [](CValueTarget& t, double v) { t.value = v; }) &&
         ok;
    // The target's own event provider is handed over, so a Notify on it reaches listeners of the
    // published object.
    ok = SkinUI::ExposePushedState<CValueTarget>(
             f, target, a, [](CValueTarget& t) { return t.pushed; }, &target.pushedChanged) &&
         ok;
    SkinUI::LinkParamInfo(f, target, a, "");
    return ok;
  }
  bool End(CSkinUIElementsHandler& handler) override {
    handler.PopPlacement();
    handler.PopStyleAndCell();
    return true;
  }
  CValueTarget target;
};

class SharedExposuresTest : public CSkinFixture {
 protected:
  SharedExposuresTest() { Handler().AddCustomElement("VALUE_WIDGET", &element); }
  bool Load(const std::string& body) {
    const std::string text = Skin(body);
    // A failed pre-parse skips the real parse, and both passes must see the same text.
    return factory->PreParseModelString(text.c_str()) && factory->ParseSkinString(text.c_str(), nullptr);
  }
  CValueElement element;
};

TEST_F(SharedExposuresTest, ValueIsAWritableIntegerFromZeroToOneStartingAtTheWidgetsValue) {
  // The attributes ask for a maximum of 9 and a float on purpose: the integer type and the maximum
  // of 1 checked below show that they are overruled. The default is 1 because the target holds 1
  // during the load.
  ASSERT_TRUE(Load(R"(<VALUE_WIDGET id="v" refers="v.value" value.max="9" value.type="float"/>)"));
  auto* value = GetParamObjectById(widget.skin.Model().GetObjectsDictionary(), "v.value", false);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->GetInfo().GetType(), DataModel::kInteger) << "forced over the element's attributes";
  EXPECT_EQ(value->GetInfo().GetMin(), 0);
  EXPECT_EQ(value->GetInfo().GetMax(), 1);
  EXPECT_EQ(value->GetInfo().GetDefaultValue(), 1);
  value->SetValue(0);
  EXPECT_EQ(element.target.value, 0);
  EXPECT_FALSE(Has("v.pushed")) << "not referred to";
}

TEST_F(SharedExposuresTest, PushedIsReadOnlyAndFollowsTheWidgetsEvents) {
  // Set before the load, because the state at that moment becomes the default value checked below.
  element.target.pushed = true;
  ASSERT_TRUE(Load(R"(<VALUE_WIDGET id="b" refers="b.pushed"/>)"));
  const auto& dictionary = widget.skin.Model().GetObjectsDictionary();
  EXPECT_EQ(GetParamObjectById(dictionary, "b.pushed", false), nullptr);
  auto* pushed = GetConstParamObjectById(dictionary, "b.pushed", false);
  ASSERT_NE(pushed, nullptr);
  EXPECT_STREQ(pushed->GetInfo().GetName(), "Pushed");
  EXPECT_EQ(pushed->GetInfo().GetType(), DataModel::kBoolean);
  EXPECT_EQ(pushed->GetInfo().GetDefaultValue(), 1);
  // The text is an array that the caller owns and must release with delete[].
  char* text = pushed->GetValueAsText();
  EXPECT_STREQ(text, "down");
  delete[] text;
  int heard = 0;
  GUI::CFunctionCommand listener([&] { ++heard; });
  pushed->GetValueChangedEvents().AddListener(&listener);
  element.target.pushed = false;
  // Changing the field alone tells nobody; the reading is live, but listeners hear of it only
  // through this event.
  element.target.pushedChanged.Notify();
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(pushed->GetValue(), 0);
  // The listener is a local, while the published object belongs to the fixture's model and
  // outlives it.
  pushed->GetValueChangedEvents().RemoveListener(&listener);
  EXPECT_FALSE(Has("b.value"));
}

TEST_F(SharedExposuresTest, WithoutAnIdNothingIsExposedAndTheLoadSucceeds) {
  // The references name exactly what an empty id plus the suffixes would give, so the checks would
  // catch objects built under a nameless prefix.
  ASSERT_TRUE(Load(R"(<VALUE_WIDGET refers=".value;.pushed"/>)"));
  EXPECT_FALSE(Has(".value"));
  EXPECT_FALSE(Has(".pushed"));
}

TEST_F(SharedExposuresTest, TheNamedDescriptionReachesTheConfigurationWhenTheModelLinks) {
  ASSERT_TRUE(Load(R"(<MODEL><PARAM id="gain" min="-24" max="6"/></MODEL>
                      <VALUE_WIDGET param_info_id="gain.info"/>)"));
  // The description is referred to as the parameter's id plus ".info", and it has arrived through
  // SetParamInfo by the time Load returns.
  ASSERT_NE(element.target.info, nullptr);
  EXPECT_EQ(element.target.info->GetMin(), -24);
  EXPECT_EQ(element.target.info->GetMax(), 6);
}

}  // namespace
}  // namespace SkinUITest

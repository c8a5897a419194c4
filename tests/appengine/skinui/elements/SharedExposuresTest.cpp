// The value, pushed state and description link that widget creators share, driven by
// a test element over a widget double.
#include "appengine/model/ObjectLookup.h"
#include "appengine/skinui/elements/SharedExposures.h"
#include "gui/windowing/FunctionCommand.h"
#include "tests/appengine/skinui/SkinUITestHost.h"

namespace SkinUITest {
namespace {

// Stands for the state of a real widget. The exposures work on it through the functions that
// CValueElement passes in, and its initial value of 1 is what the tests expect as the parameter's
// default.
struct CValueTarget {
  double value = 1;
  bool pushed = false;
  // Changing "pushed" does not announce itself: the field is set first and this is notified
  // afterwards, so that listeners read the new state.
  Core::CEventProvider pushedChanged;
  // A parameter viewer configuration's setter.
  void SetParamInfo(const DataModel::IConstParamInfo* info) { this->info = info; }
  // A borrowed description, null until the model links and SetParamInfo is called.
  const DataModel::IConstParamInfo* info = nullptr;
};

// VALUE_WIDGET: a colour light widget with the shared exposures over one target.
class CValueElement : public ISkinCustomElement {
 public:
  // The first pass records the names the element refers to. The exposures in Begin depend on it,
  // because a parameter that nobody refers to is not built.
  bool PreParse(CSkinUIElementsHandler& handler, const IConstNamedAttributes& a) override {
    handler.GetModelFactory().AddIdentifierList(a.GetAttribute("refers"));
    handler.GetModelFactory().AddIdentifierList(a.GetAttribute("param_info_id"));
    return true;
  }
  bool Begin(CSkinUIElementsHandler& handler, const IConstNamedAttributes& a) override {
    // Opens the scope that End closes. The widget is placed inside it before anything is exposed.
    handler.OpenElementScope(a, false);
    bool ok = handler.PlaceLightWidget(new CColorLight("", 0), a, {10, 10}, false, false);
    CSkinModelFactory& f = handler.GetModelFactory();
    // "ok" stands last in the condition, so the exposure runs even if an earlier step failed, and
    // that failure is still kept. The call below for the pushed state follows the same rule.
    ok = SkinUI::ExposeWidgetValue<CValueTarget>(
             f, target, a, "", [](CValueTarget& t) { return t.value; },
             [](CValueTarget& t, double v) { t.value = v; }) &&
         ok;
    ok = SkinUI::ExposePushedState<CValueTarget>(
             f, target, a, [](CValueTarget& t) { return t.pushed; }, &target.pushedChanged) &&
         ok;
    // The link adds nothing to "ok". The description arrives later, when the model links, through
    // the target's SetParamInfo.
    SkinUI::LinkParamInfo(f, target, a, "");
    return ok;
  }
  bool End(CSkinUIElementsHandler& handler) override {
    // Closing goes against the order of Begin: the widget's placement comes off first, then the
    // style and cell of the scope.
    handler.PopPlacement();
    handler.PopStyleAndCell();
    return true;
  }
  // One target serves every VALUE_WIDGET, so the skins in these tests hold one such element at a
  // time.
  CValueTarget target;
};

class SharedExposuresTest : public CSkinFixture {
 protected:
  SharedExposuresTest() { Handler().AddCustomElement("VALUE_WIDGET", &element); }
  // Runs both passes over the same text, the second only if the first succeeds. The first pass is
  // what calls PreParse, so names are known before any element is built.
  bool Load(const std::string& body) {
    const std::string text = Skin(body);
    return factory->PreParseModelString(text.c_str()) && factory->ParseSkinString(text.c_str(), nullptr);
  }
  CValueElement element;
};

TEST_F(SharedExposuresTest, ValueIsAWritableRealFromZeroToOneStartingAtTheWidgetsValue) {
  // The attributes ask for a maximum of 9 and another type, and neither may win over what the
  // shared exposure sets.
  ASSERT_TRUE(Load(R"(<VALUE_WIDGET id="v" refers="v.value" value.max="9" value.type="float"/>)"));
  auto* value = GetParamObjectById(widget.skin.Model().GetObjectsDictionary(), "v.value", false);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->GetInfo().GetType(), DataModel::kReal) << "forced over the element's attributes";
  EXPECT_EQ(value->GetInfo().GetMin(), 0);
  EXPECT_EQ(value->GetInfo().GetMax(), 1);
  EXPECT_EQ(value->GetInfo().GetDefaultValue(), 1);
  value->SetValue(0.3);
  EXPECT_DOUBLE_EQ(element.target.value, 0.3) << "not quantised to the ends";
  value->SetValue(0);
  EXPECT_EQ(element.target.value, 0);
  EXPECT_FALSE(Has("v.pushed")) << "not referred to";
}

// Value texts that the skin can change follow the value's own description, not a copy
// that is gone once the element is built (checked under the address sanitizer too).
TEST_F(SharedExposuresTest, TheValuesTextsFollowTheirStringOnTheValueItself) {
  ASSERT_TRUE(Load(R"(<VALUE_WIDGET id="v" refers="v.value;v.value.enum_values" value.type="enumeration"
                                    value.enum_values="off;on"/>)"));
  const auto& dictionary = widget.skin.Model().GetObjectsDictionary();
  auto* value = GetParamObjectById(dictionary, "v.value", false);
  auto* texts = GetStringObjectById(dictionary, "v.value.enum_values", false);
  ASSERT_TRUE(value && texts);
  // Changed after the load, when the element's Begin has long returned, so the description must
  // still be reading from this string.
  texts->SetValue("low;high");
  ASSERT_NE(value->GetInfo().GetValueToText(), nullptr);
  char* text = nullptr;
  // The text is allocated for the caller, who releases it with delete[]. Value 1 selects the
  // second entry of "low;high".
  value->GetInfo().GetValueToText()->ValueToText(1, &text);
  EXPECT_STREQ(text, "high");
  delete[] text;
  widget.CloseSkin();
}

TEST_F(SharedExposuresTest, PushedIsReadOnlyAndFollowsTheWidgetsEvents) {
  // Set before the load, because the state at building time becomes the parameter's default,
  // checked below as 1 with the text "down".
  element.target.pushed = true;
  ASSERT_TRUE(Load(R"(<VALUE_WIDGET id="b" refers="b.pushed"/>)"));
  const auto& dictionary = widget.skin.Model().GetObjectsDictionary();
  // Read-only shows in the lookup: asking for a writable parameter gives null, while asking for a
  // constant one finds the same id.
  EXPECT_EQ(GetParamObjectById(dictionary, "b.pushed", false), nullptr);
  auto* pushed = GetConstParamObjectById(dictionary, "b.pushed", false);
  ASSERT_NE(pushed, nullptr);
  EXPECT_STREQ(pushed->GetInfo().GetName(), "Pushed");
  EXPECT_EQ(pushed->GetInfo().GetType(), DataModel::kBoolean);
  EXPECT_EQ(pushed->GetInfo().GetDefaultValue(), 1);
  char* text = pushed->GetValueAsText();
  EXPECT_STREQ(text, "down");
  delete[] text;
  int heard = 0;
  GUI::CFunctionCommand listener([&] { ++heard; });
  pushed->GetValueChangedEvents().AddListener(&listener);
  element.target.pushed = false;
  // The notification is what reaches the listener. Setting the field alone would leave "heard" at
  // 0.
  element.target.pushedChanged.Notify();
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(pushed->GetValue(), 0);
  // The listener is a local object and must be off the list before it goes out of scope.
  pushed->GetValueChangedEvents().RemoveListener(&listener);
  EXPECT_FALSE(Has("b.value"));
}

TEST_F(SharedExposuresTest, WithoutAnIdNothingIsExposedAndTheLoadSucceeds) {
  // With no id the names would be just ".value" and ".pushed". Referring to them builds nothing
  // and is not an error.
  ASSERT_TRUE(Load(R"(<VALUE_WIDGET refers=".value;.pushed"/>)"));
  EXPECT_FALSE(Has(".value"));
  EXPECT_FALSE(Has(".pushed"));
}

TEST_F(SharedExposuresTest, TheNamedDescriptionReachesTheConfigurationWhenTheModelLinks) {
  // "gain.info" names the description of the parameter gain and not its value, so the target
  // receives the range from -24 to 6.
  ASSERT_TRUE(Load(R"(<MODEL><PARAM id="gain" min="-24" max="6"/></MODEL>
                      <VALUE_WIDGET param_info_id="gain.info"/>)"));
  ASSERT_NE(element.target.info, nullptr);
  EXPECT_EQ(element.target.info->GetMin(), -24);
  EXPECT_EQ(element.target.info->GetMax(), 6);
}

}  // namespace
}  // namespace SkinUITest

namespace SkinUITest {
namespace {

// A control that binds to a model string.
class CStringControlDouble : public Core::IDisconnect {
 public:
  void Connect(ICaptureString& string) { connected = &string; }
  // Clears the borrowed pointer and counts the call, so that a test can tell one release from two.
  void Disconnect() override {
    connected = nullptr;
    ++disconnects;
  }
  ICaptureString* connected = nullptr;
  int disconnects = 0;
};

// CONTROL: connects one control double to the string named by "action_id" (or "action"),
// or by prefix + "string_id" with "prefix".
class CControlElement : public ISkinCustomElement {
 public:
  // What the control names is required, as pass 1 of the real elements records it.
  bool PreParse(CSkinUIElementsHandler& handler, const IConstNamedAttributes& a) override {
    // "x_string_id" is listed for the one prefix the tests use, "x_". Another prefix would need
    // its own name here.
    for (const char* name : {"action", "action_id", "string_id", "x_string_id"})
      handler.GetModelFactory().AddIdentifierList(a.GetAttribute(name));
    return true;
  }
  bool Begin(CSkinUIElementsHandler& handler, const IConstNamedAttributes& a) override {
    // Each element gets a control on the heap, so its address stays the same for the connection
    // when the vector grows.
    controls.emplace_back(std::make_unique<CStringControlDouble>());
    const char* prefix = a.GetAttribute("prefix");
    // With a prefix the attribute read is the prefix followed by "string_id", otherwise
    // "action_id" or "action". Begin returns true whatever the name turns out to be, since the
    // string may be declared further down; a bad name fails the load instead.
    SkinUI::ConnectControl<ICaptureString>(handler.GetModelFactory(), handler.GetHost(),
                                           prefix ? "string_id" : "action_id", *controls.back(),
                                           &CStringControlDouble::Connect, a, prefix);
    return true;
  }
  bool End(CSkinUIElementsHandler&) override { return true; }
  std::vector<std::unique_ptr<CStringControlDouble>> controls;
};

class ConnectControlTest : public SharedExposuresTest {
 protected:
  ConnectControlTest() { Handler().AddCustomElement("CONTROL", &control); }
  // The skin lets the controls go before they go, as its widgets go after it.
  ~ConnectControlTest() override { widget.CloseSkin(); }
  ICaptureString* String(const char* id) {
    return GetStringObjectById(widget.skin.Model().GetObjectsDictionary(), id, false);
  }
  CControlElement control;
};

TEST_F(ConnectControlTest, TheControlFollowsTheNamedObjectAndLetsGoWithTheSkin) {
  // The fourth control names a string declared after it, so it cannot be connected at the moment
  // its element is read.
  const bool loaded = Load(R"(<STRING id="a" default="A"/><STRING id="b" default="B"/>
      <CONTROL action="a" action_id="b"/><CONTROL action_id="b"/><CONTROL prefix="x_" x_string_id="a"
      string_id="b"/><CONTROL action_id="later"/><STRING id="later"/>)");
  ASSERT_TRUE(loaded);
  ASSERT_EQ(control.controls.size(), 4u);
  EXPECT_EQ(control.controls[0]->connected, String("a")) << "\"action\" before \"action_id\"";
  EXPECT_EQ(control.controls[1]->connected, String("b"));
  EXPECT_EQ(control.controls[2]->connected, String("a")) << "the prefixed attribute";
  EXPECT_EQ(control.controls[3]->connected, String("later")) << "connected once the whole skin is read";
  // Closing must release every control exactly once. The fixture's destructor closes the skin
  // again afterwards.
  widget.skin.Close();
  for (const auto& c : control.controls) {
    EXPECT_EQ(c->connected, nullptr);
    EXPECT_EQ(c->disconnects, 1);
  }
}

TEST_F(ConnectControlTest, UnknownAndWrongObjectsAreReportedAndFailTheLoad) {
  // Two different failures in one skin: "p" exists but is a parameter, and "missing" does not
  // exist. Both are reported, so the first does not end the checking.
  EXPECT_FALSE(Load(R"(<PARAM id="p"/><CONTROL action_id="p"/><CONTROL action_id="missing"/>)"));
  EXPECT_TRUE(log.HasErrorContaining("p: Unknown string identifier (wrong object type)."));
  EXPECT_TRUE(log.HasErrorContaining("missing: Unknown identifier (object does not exist)."));
  ASSERT_EQ(control.controls.size(), 2u);
  // An object of the wrong type is not handed to the control.
  EXPECT_EQ(control.controls[0]->connected, nullptr);
}

}  // namespace
}  // namespace SkinUITest

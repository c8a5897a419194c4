// The window style flags of a window element.
#include <gtest/gtest.h>

#include "appengine/skinui/elements/WindowAttributes.h"
#include "gui/windowing/Window.h"

namespace {

using namespace Wexel;

TEST(WindowFlags, DefaultsAndEachAttribute) {
  using W = GUI::CWindow;
  // What a window gets when its element says nothing. Resizable, borderless and floating are
  // absent and have to be asked for.
  const std::uint32_t defaults =
      W::kCloseBox | W::kMinimizeBox | W::kMaximizeBox | W::kSysMenu | W::kTitleBar;
  struct CCase {
    const char* name;
    const char* value;
    std::uint32_t flags;
  };
  // "true", "false", "1" and "0" are understood, while "yes" and "no" are not and leave the
  // default: enable_maximize="no" keeps the box, and enable_resize="yes" does not make the window
  // resizable.
  const std::vector<CCase> cases = {
      {"enable_close", "false", defaults & ~W::kCloseBox},
      {"enable_minimize", "0", defaults & ~W::kMinimizeBox},
      {"enable_maximize", "no", defaults},
      {"enable_titlebar", "false", defaults & ~W::kTitleBar},
      {"enable_sys_menu", "false", defaults & ~W::kSysMenu},
      {"borderless", "true", defaults | W::kBorderless},
      {"floating", "1", defaults | W::kFloating},
      {"enable_resize", "yes", defaults},
      {"enable_resize", "true", defaults | W::kResizable},
  };
  EXPECT_EQ(AppEngine::SkinUI::ReadWindowFlags(Containers::CNamedAttributes()), defaults);
  for (const CCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.value);
    // A fresh set for each case, so that the flags differ from the defaults by one attribute at
    // most.
    Containers::CNamedAttributes a;
    a.SetAttribute(c.name, c.value);
    EXPECT_EQ(AppEngine::SkinUI::ReadWindowFlags(a), c.flags);
  }
}

}  // namespace

#include "appengine/skinui/handler/SkinUIElementsHandler.h"
#include "datamodel/CaptureParam.h"
#include "gui/windowing/FrameWindow.h"
#include "tests/appengine/skinui/SkinUITestHost.h"

namespace SkinUITest {
namespace {

// READ_WINDOW: a window not yet created whose element reads the window attributes.
class CReadWindowElement : public ISkinCustomElement {
 public:
  bool PreParse(CSkinUIElementsHandler&, const IConstNamedAttributes&) override { return true; }
  bool Begin(CSkinUIElementsHandler& handler, const IConstNamedAttributes& a) override {
    // Held by pointer, so that the window keeps its address for its controller when further
    // windows are added.
    windows.push_back(std::make_unique<GUI::CGenericWindow>());
    bool ok = true;
    // The controller comes back as the result, while failures come back through "ok", which Begin
    // then returns to the parser.
    controllers.push_back(SkinUI::ReadWindowAttributes(handler, *windows.back(), a, ok));
    return ok;
  }
  bool End(CSkinUIElementsHandler&) override { return true; }
  std::vector<std::unique_ptr<GUI::CGenericWindow>> windows;
  // Borrowed pointers, at the same index as the window each one controls.
  std::vector<CWindowController*> controllers;
};

class WindowAttributesTest : public CSkinFixture {
 protected:
  WindowAttributesTest() { Handler().AddCustomElement("READ_WINDOW", &element); }
  // Runs before the element and its windows are destroyed, so the skin lets go of them while they
  // still exist.
  ~WindowAttributesTest() override { widget.CloseSkin(); }
  bool Load(const std::string& body) { return factory->ParseSkinString(Skin(body).c_str(), nullptr); }
  // Finds an object by id and asks it for one interface. The result is null if the id is unknown,
  // which is also how a row that was not built shows up.
  template <class I>
  I* As(const std::string& id) {
    Runtime::IDynamicObject* object = widget.skin.Model().GetObjectsDictionary().GetObject(id.c_str());
    return object ? static_cast<I*>(object->GetInterface(Runtime::TInterfaceIdentifier<I>::Get())) : nullptr;
  }
  CReadWindowElement element;
};

TEST_F(WindowAttributesTest, AttributesReachTheWindowAndItsController) {
  ASSERT_TRUE(Load(R"(<READ_WINDOW id="a" title="Prefs" opacity="50%" h_position="10.5"
                         reset_position_on_close="true" enabled="false"/>
                      <READ_WINDOW id="b" visible="false" v_position="abc"/>
                      <READ_WINDOW id="c" modal="true"/>)"));
  ASSERT_EQ(element.controllers.size(), 3u);
  GUI::CGenericWindow& a = *element.windows[0];
  EXPECT_STREQ(a.GetTitle(), "Prefs");
  EXPECT_FLOAT_EQ(a.GetOpacity(), 0.5f);
  EXPECT_FALSE(a.IsEnabled());
  EXPECT_DOUBLE_EQ(element.controllers[0]->GetHPosition(), 10.5);
  // Window a gives a horizontal position but no vertical one, and the missing coordinate stays
  // unset by itself.
  EXPECT_EQ(element.controllers[0]->GetVPosition(), CWindowController::kUnset);
  EXPECT_TRUE(element.controllers[0]->IsResetPositionOnClose());
  EXPECT_TRUE(a.IsShown()) << "shown unless the skin says otherwise";
  EXPECT_FALSE(element.windows[1]->IsShown());
  EXPECT_EQ(element.controllers[1]->GetVPosition(), CWindowController::kUnset) << "not a number: not set";
  EXPECT_TRUE(element.controllers[2]->IsModal());
  EXPECT_FALSE(element.windows[2]->IsShown()) << "a modal window waits to be asked for";
  EXPECT_EQ(widget.skin.openList.GetEntryCount(), 3u) << "each controller opens with the skin";
}

// A position beyond what a window's integer coordinates hold is kept at their end, from
// the attribute and from the model alike, so that placing the window converts no
// out-of-range value.
TEST_F(WindowAttributesTest, HugePositionsStopAtTheCoordinatesRange) {
  ASSERT_TRUE(Load(R"(<COLOR_WIDGET refers="w.h_position"/>
                      <READ_WINDOW id="w" h_position="1e12" v_position="-1e12"/>)"));
  CWindowController& controller = *element.controllers.back();
  // 1e12 stops at 2^31 - 1, the largest 32-bit coordinate, and -1e12 stops at -2^31.
  EXPECT_EQ(controller.GetHPosition(), 2147483647.0);
  EXPECT_EQ(controller.GetVPosition(), -2147483648.0);
  auto* h = As<DataModel::ICaptureParam>("w.h_position");
  ASSERT_NE(h, nullptr);
  // Moves the value away from the upper end first, so that the next call is a real change and has
  // to go through the controller's limit.
  h->SetValue(0);
  h->SetValue(1e300);
  EXPECT_LE(controller.GetHPosition(), 2147483647.0);
}

TEST_F(WindowAttributesTest, EveryRowIsBuiltOnlyWhenReferredAndDrivesTheWindow) {
  // These rows are numeric parameters. The title is a string and is checked apart from them.
  const std::vector<std::string> names = {"focus", "opacity", "visible", "modal", "h_position", "v_position"};
  for (const std::string& row : names) {
    SCOPED_TRACE(row);
    // Each round starts from a closed skin and a reset factory, so a row found in it cannot be
    // left over from the round before. The element's own lists keep growing, which is why back()
    // is used further down.
    widget.CloseSkin();
    factory->ResetState();
    const std::string name = "prefs." + row;
    ASSERT_TRUE(Load("<COLOR_WIDGET refers=\"" + name + "\"/><READ_WINDOW id=\"prefs\" h_position=\"20\"/>"));
    for (const std::string& other : names) {
      if (other != row) {
        EXPECT_FALSE(Has(("prefs." + other).c_str())) << other;
      }
    }
    EXPECT_FALSE(Has("prefs.title"));
    ASSERT_NE(As<DataModel::ICaptureParam>(name), nullptr);
  }
  widget.CloseSkin();
  factory->ResetState();
  ASSERT_TRUE(
      Load(R"(<COLOR_WIDGET refers="prefs.visible;prefs.h_position;prefs.modal;prefs.title;prefs.opacity"/>
                      <READ_WINDOW id="prefs" h_position="20" title="T"/>)"));
  CWindowController& controller = *element.controllers.back();
  GUI::CGenericWindow& window = *element.windows.back();
  auto* h = As<DataModel::ICaptureParam>("prefs.h_position");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->GetInfo().GetDefaultValue(), 20) << "the stored position is the default";
  EXPECT_STREQ(h->GetInfo().GetName(), "H Position");
  h->SetValue(33);
  EXPECT_EQ(controller.GetHPosition(), 33);
  As<DataModel::ICaptureParam>("prefs.visible")->SetValue(0);
  EXPECT_FALSE(window.IsShown());
  As<DataModel::ICaptureParam>("prefs.modal")->SetValue(1);
  EXPECT_TRUE(controller.IsModal());
  // Opacity has a lower end of 0, so -3 makes the window fully transparent and is not passed on as
  // it stands.
  As<DataModel::ICaptureParam>("prefs.opacity")->SetValue(-3);
  EXPECT_FLOAT_EQ(window.GetOpacity(), 0.0f);
  auto* title = As<DataModel::ICaptureString>("prefs.title");
  ASSERT_NE(title, nullptr);
  EXPECT_STREQ(title->GetValue(), "T");
  // The string starts with the attribute's text, and writing to it must change the window's title
  // as well.
  title->SetValue("Settings");
  EXPECT_STREQ(window.GetTitle(), "Settings");
}

}  // namespace
}  // namespace SkinUITest

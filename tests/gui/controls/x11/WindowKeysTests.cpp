// The window's own keys reach it past a focused control: Escape, which no control
// takes, closes a window that closes on Escape whichever control has the focus.
#include <functional>
#include <memory>

#include "core/CaptureText.h"
#include "gui/controls/Button.h"
#include "gui/controls/CheckBox.h"
#include "gui/controls/DropDownList.h"
#include "gui/controls/TabWidget.h"
#include "gui/controls/TextEditBox.h"
#include "tests/gui/controls/x11/ControlsFixture.h"
#include "tests/gui/windowing/WidgetTestSupport.h"
#include "tests/gui/windowing/x11/X11Fixture.h"

// After the test framework: X's macros clash with its names.
#include <X11/keysym.h>

namespace Wexel::GUI::Testing {
namespace {

using WindowKeysX11 = X11Test;

TEST_F(WindowKeysX11, EscapeOnAFocusedControlClosesAWindowThatClosesOnEscape) {
  DataModel::CCaptureText text("Gain");
  const struct {
    const char* control;
    std::function<std::unique_ptr<CWidget>()> make;
  } controls[] = {
      {"button", [] { return std::make_unique<Widgets::CButton>(); }},
      {"check box", [] { return std::make_unique<CPlainCheckBox>(); }},
      {"drop-down list", [] { return std::make_unique<Widgets::CDropDownList>(); }},
      {"edit box", [&] { return std::make_unique<Widgets::CTextEditBoxBase>(&text); }},
      {"tab widget", [] { return std::make_unique<Widgets::CTabWidget>(); }},
  };
  for (const auto& c : controls) {
    CFrameWindow window;
    window.SetEscapeCloses(true);
    ASSERT_TRUE(Open(window, {300, 200}));
    CTestWidget back("back");
    back.SetSize({300, 200});
    ASSERT_TRUE(back.CreateInWindow(&window));
    std::unique_ptr<CWidget> control = c.make();
    control->SetPosition({20, 20});
    control->SetSize({100, 23});
    ASSERT_TRUE(control->CreateOwnedByWidget(&back)) << c.control;
    Focus(window.GetHandle());
    control->SetFocus(true);
    ASSERT_TRUE(control->HasFocus()) << c.control;
    PressKey(XK_Escape);
    EXPECT_TRUE(Pump([&] { return !window.IsCreated(); })) << c.control;
    control.reset();
  }
}

}  // namespace
}  // namespace Wexel::GUI::Testing

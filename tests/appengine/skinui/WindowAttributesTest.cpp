// The window style flags of a window element.
#include <gtest/gtest.h>

#include "appengine/skinui/WindowAttributes.h"
#include "gui/windowing/Window.h"

namespace {

using namespace Wexel;

// Every expected value is written out as a change to the default set, so a case fails both when
// its own bit is wrong and when another bit moves with it.
TEST(WindowFlags, DefaultsAndEachAttribute) {
  using W = GUI::CWindow;
  const std::uint32_t defaults =
      W::kCloseBox | W::kMinimizeBox | W::kMaximizeBox | W::kSysMenu | W::kTitleBar;
  struct CCase {
    const char* name;
    const char* value;
    std::uint32_t flags;
  };
  // The words "no" and "yes" change nothing: "enable_maximize" stays on with "no" and
  // "enable_resize" stays off with "yes". "borderless" adds its bit and leaves kTitleBar set.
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
    Containers::CNamedAttributes a;
    a.SetAttribute(c.name, c.value);
    EXPECT_EQ(AppEngine::SkinUI::ReadWindowFlags(a), c.flags);
  }
}

}  // namespace

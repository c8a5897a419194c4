/*
 * Builds a window's style bit mask from its attributes, driven by one table that pairs each
 * attribute name with a bit and a default.
 */
#include "appengine/skinui/WindowAttributes.h"

#include "appengine/skinui/SkinUIAttributes.h"
#include "gui/windowing/Window.h"

namespace Wexel::AppEngine::SkinUI {

std::uint32_t ReadWindowFlags(const Containers::IConstNamedAttributes& a) {
  using W = GUI::CWindow;
  struct CFlag {
    const char* name;
    std::uint32_t flag;
    bool onUnlessFalse;
  };
  static const CFlag kFlags[] = {
      {"enable_close", W::kCloseBox, true},       {"enable_minimize", W::kMinimizeBox, true},
      {"enable_maximize", W::kMaximizeBox, true}, {"enable_sys_menu", W::kSysMenu, true},
      {"enable_titlebar", W::kTitleBar, true},    {"borderless", W::kBorderless, false},
      {"floating", W::kFloating, false},          {"enable_resize", W::kResizable, false},
  };
  std::uint32_t flags = 0;
  for (const CFlag& f : kFlags) {
    const char* text = a.GetAttribute(f.name);
    // Text that neither IsFalse nor IsTrue accepts leaves the row at its default: enable_close
    // stays on, floating stays off.
    if (f.onUnlessFalse ? !IsFalse(text) : IsTrue(text)) flags |= f.flag;
  }
  return flags;
}

}  // namespace Wexel::AppEngine::SkinUI

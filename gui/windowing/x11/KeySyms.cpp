#include <X11/keysym.h>

#include "gui/windowing/Events.h"

namespace Wexel::GUI {

int TranslateKeySym(unsigned long keysym) noexcept {
  if (keysym >= XK_F1 && keysym <= XK_F20) return Key::F1 + static_cast<int>(keysym - XK_F1);
  switch (keysym) {
    case XK_Return:
    case XK_KP_Enter:
      return Key::Enter;
    case XK_space:
    case XK_KP_Space:
      return Key::Space;
    case XK_Tab:
    case XK_ISO_Left_Tab:
    case XK_KP_Tab:
      return Key::Tab;
    case XK_Escape:
      return Key::Esc;
    case XK_Shift_L:
    case XK_Shift_R:
      return Key::Shift;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
      return Key::Alt;
    case XK_Super_L:
    case XK_Super_R:
      return Key::Cmd;
    case XK_Control_L:
    case XK_Control_R:
      return Key::Ctrl;
    case XK_Up:
    case XK_KP_Up:
      return Key::ArrowUp;
    case XK_Down:
    case XK_KP_Down:
      return Key::ArrowDown;
    case XK_Left:
    case XK_KP_Left:
      return Key::ArrowLeft;
    case XK_Right:
    case XK_KP_Right:
      return Key::ArrowRight;
    case XK_Prior:
    case XK_KP_Prior:
      return Key::PgUp;
    case XK_Next:
    case XK_KP_Next:
      return Key::PgDn;
    case XK_Insert:
    case XK_KP_Insert:
      return Key::Insert;
    case XK_Delete:
    case XK_KP_Delete:
      return Key::Delete;
    case XK_BackSpace:
      return Key::Backspace;
    default:
      return Key::Unknown;
  }
}

std::uint32_t KeySymToCharacter(unsigned long keysym) noexcept {
  if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF))
    return static_cast<std::uint32_t>(keysym);
  if ((keysym & 0xFF000000UL) == 0x01000000UL) return static_cast<std::uint32_t>(keysym & 0x00FFFFFF);
  return 0;
}

}  // namespace Wexel::GUI

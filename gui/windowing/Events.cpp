/*
 * Decodes the packed parameters of a native message into the answers of the key, mouse and wheel
 * events. Key events first look at the message number, since wParam is a code point for Char and a
 * keysym otherwise. Modifiers come from the state packed into the message where there is one, and
 * from the current keyboard state where there is none.
 */
#include "gui/windowing/Events.h"

#include <X11/X.h>

#include "gui/windowing/NativeWindowFunctions.h"

namespace Wexel::GUI {

const char* GetKeyName(int key) noexcept {
  static const char* const kNames[] = {
      "character", "Enter",     "Space",     "Tab",       "Esc",        "Shift", "Alt",    "Cmd",
      "Ctrl",      "ArrowUp",   "ArrowDown", "ArrowLeft", "ArrowRight", "PgUp",  "PgDn",   "Insert",
      "Delete",    "Backspace", "F1",        "F2",        "F3",         "F4",    "F5",     "F6",
      "F7",        "F8",        "F9",        "F10",       "F11",        "F12",   "F13",    "F14",
      "F15",       "F16",       "F17",       "F18",       "F19",        "F20",   "unknown"};
  // The table is indexed by the Key constants, so both must keep the same order: F1 is 18, F20 is
  // 37 and Unknown, 38, is the last entry.
  if (key < 0 || key > Key::Unknown) return "unknown";
  return kNames[key];
}

int EncodeUtf8(std::uint32_t c, char out[5]) noexcept {
  int n = 0;
  if (c < 0x80) {
    out[n++] = static_cast<char>(c);
  } else if (c < 0x800) {
    out[n++] = static_cast<char>(0xC0 | (c >> 6));
    out[n++] = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // Surrogate halves are not characters and give an empty string. As an example of this branch,
    // 0x20AC becomes E2 82 AC.
    if (c >= 0xD800 && c < 0xE000) {
      out[0] = 0;
      return 0;
    }
    out[n++] = static_cast<char>(0xE0 | (c >> 12));
    out[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[n++] = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x110000) {
    out[n++] = static_cast<char>(0xF0 | (c >> 18));
    out[n++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[n++] = static_cast<char>(0x80 | (c & 0x3F));
  }
  // Values from 0x110000 up match no branch and arrive here with n still 0.
  out[n] = 0;
  return n;
}

namespace {

bool IsCharMessage(std::uint32_t message) noexcept { return message == Message::Char; }

// The modifier from the state an input message carries, else the current state.
bool ModifierFromState(std::intptr_t lParam, int modifier) {
  // Bit 48 tells a packed state of zero, no modifiers held, from a message that carries no state.
  if ((lParam & kKeyStateValid) == 0) return IsModifierKeyDown(modifier);
  const unsigned state = static_cast<unsigned>((lParam >> 32) & 0xFFFF);
  switch (modifier) {
    case Modifier::Alt:
      return (state & Mod1Mask) != 0;
    case Modifier::Shift:
      return (state & ShiftMask) != 0;
    case Modifier::Control:
      return (state & ControlMask) != 0;
    default:
      return false;
  }
}

}  // namespace

int CKeyEvent::GetKey() const {
  if (IsCharMessage(m_event.GetMessage())) return Key::Character;
  return TranslateKeySym(m_event.GetWParam());
}

unsigned CKeyEvent::GetChar() const {
  if (!IsCharMessage(m_event.GetMessage())) return 0xFF;
  return static_cast<unsigned>(m_event.GetWParam() & 0xFF);
}

const char* CKeyEvent::GetText() const {
  if (!IsCharMessage(m_event.GetMessage())) return nullptr;
  // Each call rewrites the event's own buffer, so the pointer lasts no longer than the event.
  EncodeUtf8(static_cast<std::uint32_t>(m_event.GetWParam()), m_text);
  return m_text;
}

bool CKeyEvent::IsModifierDown(int modifier) const {
  return ModifierFromState(m_event.GetLParam(), modifier);
}

bool CMouseEvent::IsModifierDown(int modifier) const {
  const std::uintptr_t w = m_event.GetWParam();
  switch (modifier) {
    case Modifier::Shift:
      return (w & MouseKey::Shift) != 0;
    case Modifier::Control:
      return (w & MouseKey::Control) != 0;
    default:
      // wParam has flags for Shift and Control only; Alt and Cmd need the current state.
      return IsModifierKeyDown(modifier);
  }
}

bool CMouseEvent::IsButtonDown(int button) const {
  const std::uintptr_t w = m_event.GetWParam();
  switch (button) {
    case 0:
      return (w & MouseKey::Left) != 0;
    case 1:
      return (w & MouseKey::Right) != 0;
    case 2:
      return (w & MouseKey::Middle) != 0;
    case 3:
      // Both extra buttons share index 3.
      return (w & (MouseKey::X1 | MouseKey::X2)) != 0;
    default:
      return false;
  }
}

bool CMouseWheelEvent::IsModifierDown(int modifier) const { return IsModifierKeyDown(modifier); }

}  // namespace Wexel::GUI

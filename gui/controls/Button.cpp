/*
 * A push button that turns mouse, Space and Enter input into a ButtonClicked command and answers
 * that command, once reflected, with OnClicked and then its push observers. ControlProc handles
 * the mouse and Space, while HandleNativeEvent handles focus, Enter and the reflected command. The
 * default state follows the focus, and Paint draws it together with the pressed, hover and enabled
 * states.
 */
#include "gui/controls/Button.h"

#include "gui/controls/ControlDrawing.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "gui/windowing/VirtualChildren.h"

namespace Wexel::GUI::Widgets {

namespace {
// The default-button bit of the window's style.
constexpr std::uint32_t kDefaultButtonStyle = 0x0001;
}  // namespace

CButton::CButton() { SetSize({75, 23}); }

CButton::~CButton() = default;

void CButton::SetText(const char* label) {
  m_label = label != nullptr ? label : "";
  Repaint();
}

void CButton::SetFont(const Graphics::IFont& font) { StoreFont(&font); }

void CButton::SetDefault(bool on) {
  if (m_handle != 0) SetStyleBits(m_handle, kDefaultButtonStyle, on);
  InvalidateAll();
  m_default = on;
}

void CButton::Click() { SendCommandNotification(m_handle, Notification::ButtonClicked); }

bool CButton::CreateOwnedByWidget(IObject* parent) {
  CreateControlWindow(parent);
  // A default state chosen before the window existed is only in m_default; setting it again now
  // puts the style bit on the new window.
  if (m_default) SetDefault(true);
  return m_handle != 0;
}

void CButton::HandleNativeEvent(INativeEvent& event) {
  switch (event.GetMessage()) {
    case Message::SetFocus:
      SetDefault(true);
      break;
    case Message::KillFocus:
      SetDefault(false);
      break;
    case Message::KeyDown:
      if (TranslateKeySym(event.GetWParam()) == Key::Enter) {
        // A click handler may destroy this button. The local copy of the flag outlives it, so no
        // member or base method is touched afterwards unless the flag still holds true.
        const std::shared_ptr<bool> alive = m_alive;
        Click();
        if (!*alive) return;
      }
      break;
    case kReflectedCommand:
      switch (CommandCode(event.GetWParam())) {
        case Notification::ButtonClicked: {
          const std::shared_ptr<bool> alive = m_alive;
          OnClicked();
          // The same guard: OnClicked may have destroyed the button, and m_pushEvents with it.
          if (*alive) m_pushEvents.Notify();
          return;
        }
        case Notification::ButtonDoubleClicked:
          return;
        default:
          break;
      }
      break;
    default:
      break;
  }
  CControlWidget::HandleNativeEvent(event);
}

bool CButton::ControlProc(INativeEvent& event) {
  switch (event.GetMessage()) {
    case Message::GetDlgCode:
      event.SetResult(DialogCode::Button |
                      (m_default ? DialogCode::DefPushButton : DialogCode::UndefPushButton));
      return true;
    case Message::LButtonDown:
      SetPressed(true);
      return true;
    case kLButtonDoubleClick:
      // The second press of a double click pushes nothing.
      SetPressed(false);
      SendCommandNotification(m_handle, Notification::ButtonDoubleClicked);
      return true;
    case Message::LButtonUp: {
      // Read before SetPressed clears the state. Releasing outside the button cancels the push,
      // and the release after a double click finds nothing pressed.
      const bool push = IsPressed() && Contains(PointOf(event));
      SetPressed(false);
      // Sent last, because its handlers may destroy the button.
      if (push) SendCommandNotification(m_handle, Notification::ButtonClicked);
      return true;
    }
    case Message::KeyDown:
      // Enter pushed the button already (HandleNativeEvent).
      if (TranslateKeySym(event.GetWParam()) == Key::Space) Click();
      return true;
    default:
      return false;
  }
}

void CButton::Paint(cairo_t* cr, Core::C2DSize size) {
  const Core::C2DRectangle all{0, 0, size.width, size.height};
  const bool enabled = IsEnabled();
  Graphics::CRGBColor face = Palette::Face;
  // Disabled wins over pressed, and pressed over hover.
  if (!enabled)
    face = Palette::DisabledFace;
  else if (IsPressed())
    face = Palette::FacePressed;
  else if (IsHot())
    face = Palette::FaceHover;
  FillRect(cr, all, face);
  const bool active = enabled && (m_default || IsHot() || IsPressed());
  FrameRect(cr, all, active ? Palette::BorderActive : Palette::Border, m_default && enabled ? 2 : 1);
  SelectControlFont(cr, GetControlFont());
  const double width = MeasureText(GetControlFont(), m_label);
  // A pressed label moves one unit right and down: 35 wide in a 75 wide button, it starts at 21
  // instead of 20.
  const double shift = IsPressed() ? 1 : 0;
  ShowText(cr, m_label, (size.width - width) / 2.0 + shift,
           CenteredBaseline(GetControlFont(), 0, size.height) + shift,
           enabled ? Palette::WindowText : Palette::DisabledText);
  if (HasFocus()) DrawFocusMark(cr, all, 3);
}

}  // namespace Wexel::GUI::Widgets

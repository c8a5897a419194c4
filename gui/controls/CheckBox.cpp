/*
 * A toggling control drawn in one of two looks, a small square with a mark or a button that stays
 * down. Input reaches ControlProc, and a completed click or Space goes through Toggle, which flips
 * m_checked and sends the control a reflected command. That command comes back in
 * HandleNativeEvent, which runs the base handling, then the events handler, then the push events.
 * SetChecked changes the same flag but sends no command, and it works only while the window
 * exists.
 */
#include "gui/controls/CheckBox.h"

#include <cmath>

#include "gui/controls/ControlDrawing.h"
#include "gui/graphics/surface/DisplayScale.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "gui/windowing/VirtualChildren.h"

namespace Wexel::GUI::Widgets {

namespace {
constexpr std::uint32_t kPushLikeStyle = 0x1000;
constexpr int kBoxSize = 13;
}  // namespace

CCheckBoxBase::CCheckBoxBase() { SetSize({kBoxSize, kBoxSize}); }

CCheckBoxBase::~CCheckBoxBase() = default;

void CCheckBoxBase::SetText(const char* label) {
  m_label = label != nullptr ? label : "";
  Repaint();
}

// Before the window exists only the flag is kept; CreateOwnedByWidget applies it to the new
// window's style bits.
void CCheckBoxBase::SetButtonStyle(bool on) {
  m_buttonStyle = on;
  if (m_handle != 0) SetStyleBits(m_handle, kPushLikeStyle, on);
}

bool CCheckBoxBase::IsChecked() { return m_handle != 0 && m_checked; }

void CCheckBoxBase::SetChecked(bool checked) {
  if (m_handle == 0 || checked == m_checked) return;
  m_checked = checked;
  Repaint();
}

bool CCheckBoxBase::CreateOwnedByWidget(IObject* parent) {
  CreateControlWindow(parent);
  if (m_handle != 0) SetStyleBits(m_handle, kPushLikeStyle, m_buttonStyle);
  InvalidateAll();
  return m_handle != 0;
}

void CCheckBoxBase::HandleNativeEvent(INativeEvent& event) {
  if (event.GetMessage() == kReflectedCommand &&
      CommandCode(event.GetWParam()) == Notification::ButtonClicked) {
    // A listener may destroy the box, so this copy of the flag outlives it and is tested before
    // each further use of a member.
    const std::shared_ptr<bool> alive = m_alive;
    CControlWidget::HandleNativeEvent(event);
    if (*alive) GetButtonEventsHandler()->OnClicked();
    if (*alive) m_pushEvents.Notify();
    return;
  }
  CControlWidget::HandleNativeEvent(event);
}

// The mark changes before the command is sent, so a listener that calls IsChecked sees the new
// state. Listeners run inside the send and may destroy the box; touch no member after it.
void CCheckBoxBase::Toggle() {
  m_checked = !m_checked;
  Repaint();
  SendCommandNotification(m_handle, Notification::ButtonClicked);
}

bool CCheckBoxBase::ControlProc(INativeEvent& event) {
  switch (event.GetMessage()) {
    case Message::GetDlgCode:
      event.SetResult(DialogCode::Button);
      return true;
    case Message::LButtonDown:
    case kLButtonDoubleClick:
      SetPressed(true);
      return true;
    case Message::LButtonUp: {
      // Read before SetPressed(false) clears the state. A press dragged off the control and
      // released outside toggles nothing.
      const bool click = IsPressed() && Contains(PointOf(event));
      SetPressed(false);
      if (click) Toggle();
      return true;
    }
    case Message::KeyDown:
      if (TranslateKeySym(event.GetWParam()) == Key::Space) Toggle();
      return true;
    default:
      return false;
  }
}

void CCheckBoxBase::Paint(cairo_t* cr, Core::C2DSize size) {
  const bool enabled = IsEnabled();
  const Graphics::IFont* font = GetControlFont();
  const Graphics::CRGBColor ink = enabled ? Palette::WindowText : Palette::DisabledText;
  SelectControlFont(cr, font);
  const Core::C2DRectangle all{0, 0, size.width, size.height};
  if (m_buttonStyle) {
    Graphics::CRGBColor face = !enabled                     ? Palette::DisabledFace
                               : (m_checked || IsPressed()) ? Palette::FacePressed
                               : IsHot()                    ? Palette::FaceHover
                                                            : Palette::Face;
    FillRect(cr, all, face);
    FrameRect(cr, all, m_checked && enabled ? Palette::BorderActive : Palette::Border, m_checked ? 2 : 1);
    const double width = MeasureText(font, m_label);
    ShowText(cr, m_label, (size.width - width) / 2.0, CenteredBaseline(font, 0, size.height), ink);
    if (HasFocus()) DrawFocusMark(cr, all, 3);
    return;
  }
  // The square follows the display scale, as the layout that sized the box does.
  const double scale = Graphics::GetDisplayScale();
  // At scale 1.5 the box is lround(19.5) = 20 pixels, unless the control is smaller; in a height
  // of 30 it starts at y = 5.
  const int box = std::min({ScaledPixels(kBoxSize), size.width, size.height});
  const Core::C2DRectangle square{0, (size.height - box) / 2, box, box};
  FillRect(cr, square,
           !enabled      ? Palette::DisabledFace
           : IsPressed() ? Palette::FacePressed
                         : Palette::Window);
  FrameRect(cr, square, enabled && IsHot() ? Palette::BorderActive : Palette::WindowText);
  if (m_checked) {
    SetColor(cr, ink);
    cairo_set_line_width(cr, 2 * scale);
    cairo_move_to(cr, square.x + box * 0.22, square.y + box * 0.5);
    cairo_line_to(cr, square.x + box * 0.42, square.y + box * 0.72);
    cairo_line_to(cr, square.x + box * 0.8, square.y + box * 0.26);
    cairo_stroke(cr);
  }
  if (!m_label.empty()) {
    const double x = box + ScaledPixels(4);
    ShowText(cr, m_label, x, CenteredBaseline(font, 0, size.height), ink);
    if (HasFocus()) {
      const int width = static_cast<int>(MeasureText(font, m_label) + 0.5);
      const int gap = ScaledPixels(2);
      // At scale one a 40-pixel label starts at x = 17 and the mark covers x = 15 to 58, two
      // pixels beyond the text on either side; the control's right edge limits it.
      DrawFocusMark(cr, {box + gap, 0, std::min(width + 2 * gap, size.width - box - gap), size.height}, 0);
    }
  } else if (HasFocus()) {
    DrawFocusMark(cr, square, 2);
  }
}

}  // namespace Wexel::GUI::Widgets

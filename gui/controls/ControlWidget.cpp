/*
 * The shared input and paint frame of the own-drawn controls. WindowProc offers messages for the
 * control's own window to ControlProc first, and only what that refuses updates the hover state,
 * repaints on focus changes or goes on to CWidget. The hot and pressed flags kept here repaint the
 * control when they change, and derived Paint code reads them.
 */
#include "gui/controls/ControlWidget.h"

#include "gui/controls/ControlDrawing.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "gui/windowing/VirtualChildren.h"

namespace Wexel::GUI::Widgets {

CControlWidget::CControlWidget() { m_tabStop = true; }

CControlWidget::~CControlWidget() = default;

const Graphics::IFont* CControlWidget::GetControlFont() const {
  return m_font != nullptr ? m_font.get() : &GetScaledDefaultFont();
}

void CControlWidget::StoreFont(const Graphics::IFont* font) {
  m_font.reset(font != nullptr ? font->Clone() : nullptr);
  Repaint();
}

bool CControlWidget::CreateControlWindow(IObject* parent) {
  auto* widget = dynamic_cast<IWidget*>(parent);
  if (widget == nullptr) return false;
  return CreateChildWindow(widget->GetHandle(), true, true, 0);
}

void CControlWidget::SetPressed(bool pressed) {
  if (pressed == m_pressed) return;
  m_pressed = pressed;
  Repaint();
}

Core::C2DPoint CControlWidget::PointOf(const INativeEvent& event) const {
  return {LowWord(event.GetLParam()), HighWord(event.GetLParam())};
}

bool CControlWidget::Contains(const Core::C2DPoint& p) {
  const Core::C2DSize size = GetSize();
  return p.x >= 0 && p.y >= 0 && p.x < size.width && p.y < size.height;
}

bool CControlWidget::KeyModifier(const INativeEvent& event, int modifier) {
  // The event is const, so the key event is built over a copy.
  CNativeEvent copy(event);
  CKeyEvent key(copy);
  return key.IsModifierDown(modifier);
}

void CControlWidget::WindowProc(INativeEvent& event) {
  if (event.GetWindowHandle() != m_handle || m_handle == 0) {
    CWidget::WindowProc(event);
    return;
  }
  // Taking the focus or running ControlProc can end in listeners that destroy the control; this
  // copy tells afterwards whether members may still be touched.
  const std::shared_ptr<bool> alive = m_alive;
  // The system's controls take the focus on every press, the second of a double click too.
  if (event.GetMessage() == kLButtonDoubleClick && m_acceptsFocus && m_mouseSensitive && !HasFocus()) {
    SetFocus(true);
    if (!*alive) return;
  }
  if (ControlProc(event) || !*alive) return;
  switch (event.GetMessage()) {
    case Message::SetFocus:
    case Message::KillFocus:
      Repaint();
      break;
    case Message::MouseMove:
      // Moves repeat while the pointer stays inside; only the first one needs a repaint.
      if (!m_hot) {
        m_hot = true;
        Repaint();
      }
      break;
    case Message::MouseLeave:
      if (m_hot) {
        m_hot = false;
        Repaint();
      }
      break;
    default:
      CWidget::WindowProc(event);
      break;
  }
}

void CControlWidget::PrintTo(cairo_t* cr) {
  if (cr == nullptr || m_handle == 0) return;
  // Keeps the font, colour and clip that Paint sets from leaking into the caller's context.
  cairo_save(cr);
  Paint(cr, GetSize());
  cairo_restore(cr);
}

}  // namespace Wexel::GUI::Widgets

// The input targets of a light widget: state, handler, then the event providers.
#include "gui/lightwidgets/LightWidget.h"
#include "gui/windowing/GuiSystemFunctions.h"

namespace Wexel::GUI {

// Runs the widget's handler and then the listeners for all events, and tells the caller whether
// the widget outlived both. After false the caller must touch neither m_owner nor any member.
bool CLightWidget::CLightMouseTarget::HandlerThenAll(const IMouseEvent& e, Handler handler) {
  // The local copy keeps the flag readable after the widget is gone, when m_owner.m_alive could no
  // longer be read.
  const std::shared_ptr<bool> alive = m_owner.m_alive;
  (m_owner.GetMouseHandler()->*handler)(e);
  if (!*alive) return false;
  m_owner.m_allEvents.Notify(e);
  return *alive;
}

// A press reaches the listeners for all events before the handler, the reverse of HandlerThenAll.
// The focus moves in between, so the handler already runs after the focus request.
void CLightWidget::CLightMouseTarget::ButtonDown(const IMouseEvent& e, Handler handler) {
  const std::shared_ptr<bool> alive = m_owner.m_alive;
  m_mouseOver = true;
  m_owner.UpdateWidgetState();
  m_owner.m_allEvents.Notify(e);
  if (!*alive) return;
  m_owner.SetFocus(true);
  // Moving the focus runs focus handlers and listeners, which may delete the widget just as a
  // mouse listener may.
  if (!*alive) return;
  (m_owner.GetMouseHandler()->*handler)(e);
  if (*alive) m_owner.m_buttonEvents.Notify(e);
}

void CLightWidget::CLightMouseTarget::ButtonUp(const IMouseEvent& e, Handler handler) {
  // Nothing is read after this last notification, so no further check is needed.
  if (HandlerThenAll(e, handler)) m_owner.m_buttonEvents.Notify(e);
}

// A double click is a press under the pointer: after a pop-up's grab no motion may have told
// the widget the pointer is back over it.
void CLightWidget::CLightMouseTarget::OnLeftDoubleClick(const IMouseEvent& e) {
  const std::shared_ptr<bool> alive = m_owner.m_alive;
  // Set before the state update, as in ButtonDown, so that the update works with the new value.
  m_mouseOver = true;
  m_owner.UpdateWidgetState();
  if (!HandlerThenAll(e, &IMouseTarget::OnLeftDoubleClick)) return;
  m_owner.m_buttonEvents.Notify(e);
  if (*alive) m_owner.m_doubleClickEvents.Notify(e);
}

void CLightWidget::CLightMouseTarget::OnMouseMove(const IMouseEvent& e) {
  // Move listeners get only the position; listeners for all events get the whole event.
  if (HandlerThenAll(e, &IMouseTarget::OnMouseMove)) m_owner.m_moveEvents.Notify(e.GetPosition());
}

bool CLightWidget::CLightMouseTarget::OnMouseDrag(const IMouseEvent& e) {
  const std::shared_ptr<bool> alive = m_owner.m_alive;
  // Kept in a local so that the answer can still be returned when the handler or a listener
  // deletes the widget.
  const bool used = m_owner.GetMouseHandler()->OnMouseDrag(e);
  if (*alive) m_owner.m_allEvents.Notify(e);
  return used;
}

void CLightWidget::CLightMouseTarget::OnMouseWheel(const IMouseWheelEvent& e) {
  const std::shared_ptr<bool> alive = m_owner.m_alive;
  m_owner.GetMouseHandler()->OnMouseWheel(e);
  if (!*alive) return;
  m_owner.m_allEvents.Notify(e);
  if (*alive) m_owner.m_wheelEvents.Notify(e);
}

void CLightWidget::CLightMouseTarget::OnMouseHover(const IMouseEvent& e) {
  // A hover also proves that the pointer is over the widget, so the flag is set here as it is on
  // entering.
  m_mouseOver = true;
  m_owner.UpdateWidgetState();
  if (HandlerThenAll(e, &IMouseTarget::OnMouseHover)) m_owner.m_hoverEvents.Notify(e.GetPosition());
}

// The listeners come first and the handler last, so the handler runs after any automatic focus
// change. Leaving goes the other way round, through HandlerThenAll.
void CLightWidget::CLightMouseTarget::OnMouseEnter(const IMouseEvent& e) {
  const std::shared_ptr<bool> alive = m_owner.m_alive;
  m_mouseOver = true;
  m_owner.UpdateWidgetState();
  m_owner.m_allEvents.Notify(e);
  if (*alive) m_owner.m_mouseOverEvents.Notify();
  if (!*alive) return;
  // Entered again during its own drag it keeps the focus its press gave it: asking the window
  // server whether the window is active took round trips at each crossing of its edge.
  if (m_autoFocus && !(m_owner.HasFocus() && m_owner.HasMouseCapture())) {
    IWidget* host = m_owner.GetParentWidget();
    // A widget without a host, or one in an inactive window, does not take the focus merely
    // because the pointer crosses it.
    if (host != nullptr && IsInActiveWindow(*host)) m_owner.SetFocus(true);
  }
  if (*alive) m_owner.GetMouseHandler()->OnMouseEnter(e);
}

void CLightWidget::CLightMouseTarget::OnMouseLeave(const IMouseEvent& e) {
  m_mouseOver = false;
  m_owner.UpdateWidgetState();
  // Entering and leaving notify the same provider without an argument, so a listener must ask the
  // widget which of the two happened.
  if (HandlerThenAll(e, &IMouseTarget::OnMouseLeave)) m_owner.m_mouseOverEvents.Notify();
}

void CLightWidget::CLightKeyboardTarget::OnKeyDown(const IKeyEvent& e) {
  const std::shared_ptr<bool> alive = m_owner.m_alive;
  m_owner.GetKeyboardHandler()->OnKeyDown(e);
  if (*alive) m_owner.m_allEvents.Notify(e);
  // Checked again because the notification before it may have deleted the widget.
  if (*alive) m_owner.m_keyPressed.Notify(e);
}

void CLightWidget::CLightKeyboardTarget::OnKeyUp(const IKeyEvent& e) {
  const std::shared_ptr<bool> alive = m_owner.m_alive;
  m_owner.GetKeyboardHandler()->OnKeyUp(e);
  if (*alive) m_owner.m_allEvents.Notify(e);
  if (*alive) m_owner.m_keyReleased.Notify(e);
}

void CLightWidget::CLightKeyboardTarget::OnHotKey(const IHotKeyEvent& e) {
  const std::shared_ptr<bool> alive = m_owner.m_alive;
  m_owner.GetKeyboardHandler()->OnHotKey(e);
  if (*alive) m_owner.m_allEvents.Notify(e);
}

bool CLightWidget::CLightKeyboardTarget::HandlesKey(const IKeyEvent& e) {
  // The handler is asked first; the key listeners are asked only when it declines.
  const bool handles = m_owner.GetKeyboardHandler()->HandlesKey(e) || m_owner.m_keyPressed.Accepts(e) ||
                       m_owner.m_keyReleased.Accepts(e);
  m_owner.m_allEvents.Notify(e);
  return handles;
}

// Serves both focus directions, with the handler member passed in. The widget state is updated
// first, so handler and listeners see the new one.
void CLightWidget::CLightKeyboardTarget::FocusChanged(const IEvent& e,
                                                      void (IKeyboardTarget::*handler)(const IEvent&)) {
  // A widget being destroyed loses its focus without hearing it: its handler may be gone.
  if (m_owner.m_contentGone) return;
  const std::shared_ptr<bool> alive = m_owner.m_alive;
  m_owner.UpdateWidgetState();
  (m_owner.GetKeyboardHandler()->*handler)(e);
  if (*alive) m_owner.m_allEvents.Notify(e);
  if (*alive) m_owner.m_focusEvents.Notify();
}

}  // namespace Wexel::GUI

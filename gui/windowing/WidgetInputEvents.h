// The mouse and key event providers and the mouse sensitivity of a widget, the
// same whether it owns a native window or is a light widget; the widget notifies
// them as its input arrives.
#pragma once

#include "core/EventProvider.h"
#include "gui/windowing/KeyEventsManager.h"
#include "gui/windowing/WidgetInterfaces.h"

namespace Wexel::GUI {

class CWidgetInputEvents : public virtual IWidgetBase {
 public:
  Core::TIArgEventProvider<const Core::C2DPoint&>& GetMouseHoverEvents() override { return m_hoverEvents; }
  Core::IEventProvider& GetMouseOverEvents() override { return m_mouseOverEvents; }
  Core::TIArgEventProvider<const Core::C2DPoint&>& GetMouseMoveEvents() override { return m_moveEvents; }
  Core::TIArgEventProvider<const IMouseEvent&>& GetMouseButtonEvents() override { return m_buttonEvents; }
  Core::TIArgEventProvider<const IMouseEvent&>& GetMouseDoubleClickEvents() override {
    return m_doubleClickEvents;
  }
  Core::TIArgEventProvider<const IMouseWheelEvent&>& GetMouseWheelEvents() override { return m_wheelEvents; }
  void SetMouseSensitive(bool sensitive) override { m_mouseSensitive = sensitive; }
  bool IsMouseSensitive() override { return m_mouseSensitive; }
  Core::TIArgEventProvider<const IKeyEvent&>& GetKeyPressedEvents(const IKeyEventFilter* filter) override {
    return m_keyPressed.GetEvents(filter);
  }
  Core::TIArgEventProvider<const IKeyEvent&>& GetKeyReleasedEvents(const IKeyEventFilter* filter) override {
    return m_keyReleased.GetEvents(filter);
  }

 protected:
  Core::CEventProvider m_mouseOverEvents;
  Core::TArgEventProvider<const Core::C2DPoint&> m_hoverEvents, m_moveEvents;
  Core::TArgEventProvider<const IMouseEvent&> m_buttonEvents, m_doubleClickEvents;
  Core::TArgEventProvider<const IMouseWheelEvent&> m_wheelEvents;
  CKeyEventsManager m_keyPressed, m_keyReleased;
  bool m_mouseSensitive = true;
};

}  // namespace Wexel::GUI

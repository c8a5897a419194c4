// Input handlers that a natively written widget offers its host: each answers whether
// it used the event, so that the host's own handling runs only for what it left.
#pragma once

#include "gui/windowing/Widget.h"

namespace Wexel::GUI {

class IKeyboardEventsHandler {
 public:
  virtual bool HandlesKey(const IKeyEvent& event) = 0;
  virtual bool OnKeyDown(const IKeyEvent& event) = 0;
  virtual bool OnKeyUp(const IKeyEvent& event) = 0;
  virtual void OnFocusGained(const IEvent& event) = 0;
  virtual void OnFocusLost(const IEvent& event) = 0;
  virtual ~IKeyboardEventsHandler() = default;
};

// The operations of IMouseTarget, in its order; true: the event was used.
class IMouseEventsHandler {
 public:
  virtual bool OnMouseMove(const IMouseEvent& event) = 0;
  virtual bool OnMouseDrag(const IMouseEvent& event) = 0;
  virtual bool OnLeftButtonDown(const IMouseEvent& event) = 0;
  virtual bool OnLeftButtonUp(const IMouseEvent& event) = 0;
  virtual bool OnLeftClick(const IMouseEvent& event) = 0;
  virtual bool OnLeftDoubleClick(const IMouseEvent& event) = 0;
  virtual bool OnRightButtonDown(const IMouseEvent& event) = 0;
  virtual bool OnRightButtonUp(const IMouseEvent& event) = 0;
  virtual bool OnRightClick(const IMouseEvent& event) = 0;
  virtual bool OnRightDoubleClick(const IMouseEvent& event) = 0;
  virtual bool OnMouseWheel(const IMouseWheelEvent& event) = 0;
  virtual bool OnMouseHover(const IMouseEvent& event) = 0;
  virtual bool OnMouseEnter(const IMouseEvent& event) = 0;
  virtual bool OnMouseLeave(const IMouseEvent& event) = 0;
  virtual ~IMouseEventsHandler() = default;
};

}  // namespace Wexel::GUI

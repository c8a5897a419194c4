// A widget that does nothing but keep its focus events, size and handle: enough
// to stand for content widgets and buttons in window tests.
#pragma once

#include <vector>

#include "gui/windowing/WidgetInterfaces.h"

namespace Wexel::GUI::Testing {

// Answers the whole IWidget interface with fixed values, so that window code can hold a widget
// without a native window behind it. Of the setters only SetSize has an effect: it keeps the size,
// which the client size and client area repeat, and notifies the size listeners. Focus is
// simulated from outside, since FireFocus notifies the listeners while HasFocus goes on answering
// false. The button built on top adds a log that the test owns, in which the calls of several
// buttons can be read in one order.
class CStubWidget : public virtual IWidget {
 public:
  NativeHandle GetWindow() override { return 0; }
  // Ignored like the other empty setters here, so the matching getter keeps its constant: after
  // Show(false) IsShown still answers true.
  void Show(bool) override {}
  bool IsShown() override { return true; }
  bool IsVisible() override { return false; }
  Core::IEventProvider& GetShowEvents() override { return m_events; }
  void SetPosition(const Core::C2DPoint&) override {}
  void Move(const Core::C2DPoint&) override {}
  Core::C2DPoint GetPosition() override { return {}; }
  void BringToFront() override {}
  bool IsTransparent() override { return false; }
  void SetFocus(bool) override {}
  bool HasFocus() override { return false; }
  Core::IEventProvider& GetFocusEvents() override { return m_focusEvents; }
  void SetOpacity(float) override {}
  float GetOpacity() override { return 1.0f; }
  Core::IEventProvider& GetOpacityEvents() override { return m_events; }
  Core::TIArgEventProvider<const IEvent&>& GetEvents() override { return m_rawEvents; }
  bool IsEnabled() override { return true; }
  Core::IEventProvider& GetEnableEvents() override { return m_events; }
  void Enable(bool) override {}
  Core::C2DSize GetSize() override { return m_size; }
  Core::IEventProvider& GetSizeEvents() override { return m_sizeEvents; }
  // Notifies only on a real change: after SetSize({20, 20}) a second call with the same size
  // returns before the notification.
  void SetSize(const Core::C2DSize& size) override {
    if (size == m_size) return;
    // Stored before the listeners are told, so one that asks GetSize or GetClientArea from inside
    // the notification gets the new size.
    m_size = size;
    m_sizeEvents.Notify();
  }
  void SetAcceptFocus(bool) override {}
  bool AcceptsFocus() override { return true; }
  void SetAutoFocus(bool) override {}
  bool IsAutoFocus() override { return false; }
  bool IsMouseOver() override { return false; }
  bool HasMouseCapture() override { return false; }
  bool HitTest(const Core::C2DPoint&) override { return false; }
  Core::TIArgEventProvider<const Core::C2DPoint&>& GetMouseHoverEvents() override { return m_pointEvents; }
  Core::IEventProvider& GetMouseOverEvents() override { return m_events; }
  Core::TIArgEventProvider<const Core::C2DPoint&>& GetMouseMoveEvents() override { return m_pointEvents; }
  // Shares its provider with the double clicks, so a listener added to both would hear one
  // notification twice.
  Core::TIArgEventProvider<const IMouseEvent&>& GetMouseButtonEvents() override { return m_mouseEvents; }
  Core::TIArgEventProvider<const IMouseEvent&>& GetMouseDoubleClickEvents() override { return m_mouseEvents; }
  Core::TIArgEventProvider<const IMouseWheelEvent&>& GetMouseWheelEvents() override { return m_wheelEvents; }
  void SetMouseSensitive(bool) override {}
  bool IsMouseSensitive() override { return true; }
  // The filter is ignored, and presses and releases share one provider: a listener added for one
  // key hears whatever is sent through m_keyEvents.
  Core::TIArgEventProvider<const IKeyEvent&>& GetKeyPressedEvents(const IKeyEventFilter*) override {
    return m_keyEvents;
  }
  Core::TIArgEventProvider<const IKeyEvent&>& GetKeyReleasedEvents(const IKeyEventFilter*) override {
    return m_keyEvents;
  }
  void AddDragSource(IDragDropSource*) override {}
  void RemoveDragSource(IDragDropSource*) override {}
  void AddDropTarget(IDragDropTarget*) override {}
  void RemoveDropTarget(IDragDropTarget*) override {}
  void Invalidate(const Core::C2DRectangle&) override {}
  void InvalidateAll() override {}
  void SetCursor(Graphics::ICursor*) override {}
  Graphics::ICursor* GetCursor() override { return nullptr; }
  IWidget* GetParentWidget() override { return nullptr; }
  Core::C2DPoint GetPositionInWindow() override { return {}; }
  Core::IEventProvider& GetBroadcastEventsB() override { return m_events; }
  void Destroy() override {}
  Core::IEventProvider& GetCreatedEvents() override { return m_events; }
  Core::IEventProvider& GetDestroyedEvents() override { return m_events; }
  bool IsCreated() override { return false; }
  Core::C2DSize GetClientSize() override { return m_size; }
  // Starts at the origin and has the full size, as for a widget without borders.
  Core::C2DRectangle GetClientArea() override { return {{0, 0}, m_size}; }
  // Null, as are the thread invoker, the cursor, the parent and the recursive drawer: code under
  // test that needs one of them cannot run on this stub.
  System::ITimerProvider* GetTimerProvider() override { return nullptr; }
  System::IThreadInvoker* GetThreadInvoker() override { return nullptr; }
  void SendNativeMessage(INativeEvent&) override {}
  NativeHandle GetHandle() override { return 0; }
  void Redraw(const Core::C2DRectangle&, bool) override {}
  void SetParentWidget(IWidget*) override {}
  // Null rather than an empty iterator, so a caller has to check the result before it walks.
  IWidgetIterator* GetChildren(bool) override { return nullptr; }
  void PlaceBefore(IWidget*) override {}
  void SendToBack() override {}
  void PlaceAfter(IWidget*) override {}
  bool IsTabStop() override { return false; }
  void SetTabStop(bool) override {}
  Core::C2DPoint GetClientOrigin() override { return {}; }
  Core::IEventProvider& GetWindowChangedEvents() override { return m_events; }
  void SetPaintOnErase(bool) override {}
  void SetDoubleBuffering(int) override {}
  void SetAutoUpdate(bool) override {}
  Graphics::I2DDrawer* GetRecursiveDrawer() override { return nullptr; }

  // Fires the focus events as a gain or loss of the focus would.
  void FireFocus() { m_focusEvents.Notify(); }

 private:
  // m_events stands behind all the plain events that nothing here fires, such as show, opacity,
  // enable and destroyed. Focus and size have providers of their own so that notifying one does
  // not reach the listeners of the others.
  Core::CEventProvider m_events, m_focusEvents, m_sizeEvents;
  Core::TArgEventProvider<const IEvent&> m_rawEvents;
  Core::TArgEventProvider<const Core::C2DPoint&> m_pointEvents;
  Core::TArgEventProvider<const IMouseEvent&> m_mouseEvents;
  Core::TArgEventProvider<const IMouseWheelEvent&> m_wheelEvents;
  Core::TArgEventProvider<const IKeyEvent&> m_keyEvents;
  Core::C2DSize m_size;
};

// A button that logs SetDefault and Click into a shared list.
class CStubButton : public CStubWidget, public virtual IButton {
 public:
  // The name is copied, but the log is only pointed to: it must not be null and has to outlive the
  // button, because both logging methods write to it unchecked.
  CStubButton(const char* name, std::vector<std::string>* log) : m_name(name), m_log(log) {}
  void SetDefault(bool on) override {
    // The brackets let the condition pick the suffix before it is joined to the name: a button
    // called "ok" logs "ok.SetDefault(true)".
    m_log->push_back(m_name + (on ? ".SetDefault(true)" : ".SetDefault(false)"));
  }
  void Click() override { m_log->push_back(m_name + ".Click"); }

 private:
  std::string m_name;
  // Not owned. Buttons given the same list show the order of calls between them.
  std::vector<std::string>* m_log;
};

}  // namespace Wexel::GUI::Testing

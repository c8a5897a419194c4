// The interfaces every window, native widget and light widget is driven through.
// Interface bases are virtual, so that an object has one IObject whatever path
// leads to it. Setters (and Show, Enable) do nothing when the value is unchanged.
#pragma once

#include "core/Command.h"
#include "core/Enable.h"
#include "core/EventProvider.h"
#include "core/Geometry2D.h"
#include "core/Size2D.h"
#include "core/ThreadInvoker.h"
#include "core/TimerProvider.h"
#include "gui/windowing/Events.h"
#include "gui/windowing/NativeTypes.h"

namespace Wexel::Graphics {
class I2DDrawer;
class ICursor;
}  // namespace Wexel::Graphics

namespace Wexel::GUI {

class IWidget;
class IKeyEventFilter;
class IDragDropSource;
class IDragDropTarget;

class IObject : public virtual Core::IEnable, public virtual Graphics::I2DSize {
 public:
  // The top-level native window that holds the object (for a window: its owner).
  virtual NativeHandle GetWindow() = 0;
  virtual void Show(bool show) = 0;
  virtual bool IsShown() = 0;
  virtual bool IsVisible() = 0;
  virtual Core::IEventProvider& GetShowEvents() = 0;
  virtual void SetPosition(const Core::C2DPoint& position) = 0;
  virtual void Move(const Core::C2DPoint& offset) = 0;
  virtual Core::C2DPoint GetPosition() = 0;
  virtual void BringToFront() = 0;
  virtual bool IsTransparent() = 0;
  virtual void SetFocus(bool focus) = 0;
  virtual bool HasFocus() = 0;
  virtual Core::IEventProvider& GetFocusEvents() = 0;
  virtual void SetOpacity(float opacity) = 0;
  virtual float GetOpacity() = 0;
  virtual Core::IEventProvider& GetOpacityEvents() = 0;
  virtual Core::TIArgEventProvider<const IEvent&>& GetEvents() = 0;
};

class IWidgetBase : public virtual IObject {
 public:
  virtual void SetAcceptFocus(bool accept) = 0;
  virtual bool AcceptsFocus() = 0;
  virtual void SetAutoFocus(bool autoFocus) = 0;
  virtual bool IsAutoFocus() = 0;
  virtual bool IsMouseOver() = 0;
  virtual bool HasMouseCapture() = 0;
  virtual bool HitTest(const Core::C2DPoint& point) = 0;
  virtual Core::TIArgEventProvider<const Core::C2DPoint&>& GetMouseHoverEvents() = 0;
  virtual Core::IEventProvider& GetMouseOverEvents() = 0;
  virtual Core::TIArgEventProvider<const Core::C2DPoint&>& GetMouseMoveEvents() = 0;
  virtual Core::TIArgEventProvider<const IMouseEvent&>& GetMouseButtonEvents() = 0;
  virtual Core::TIArgEventProvider<const IMouseEvent&>& GetMouseDoubleClickEvents() = 0;
  virtual Core::TIArgEventProvider<const IMouseWheelEvent&>& GetMouseWheelEvents() = 0;
  virtual void SetMouseSensitive(bool sensitive) = 0;
  virtual bool IsMouseSensitive() = 0;
  virtual Core::TIArgEventProvider<const IKeyEvent&>& GetKeyPressedEvents(const IKeyEventFilter* filter) = 0;
  virtual Core::TIArgEventProvider<const IKeyEvent&>& GetKeyReleasedEvents(const IKeyEventFilter* filter) = 0;
  virtual void AddDragSource(IDragDropSource* source) = 0;
  virtual void RemoveDragSource(IDragDropSource* source) = 0;
  virtual void AddDropTarget(IDragDropTarget* target) = 0;
  virtual void RemoveDropTarget(IDragDropTarget* target) = 0;
  virtual void Invalidate(const Core::C2DRectangle& area) = 0;
  virtual void InvalidateAll() = 0;
  virtual void SetCursor(Graphics::ICursor* cursor) = 0;
  virtual Graphics::ICursor* GetCursor() = 0;
  virtual IWidget* GetParentWidget() = 0;
  virtual Core::C2DPoint GetPositionInWindow() = 0;
  virtual Core::IEventProvider& GetBroadcastEventsB() = 0;

  enum EWidgetState : int { kDisabled = 0, kNormal = 1, kFocused = 2, kMouseOver = 3 };
};

class ISystemObjectDestroy {
 public:
  // Destroys the native window.
  virtual void Destroy() = 0;
  virtual ~ISystemObjectDestroy() = default;
};

class ISystemObject : public virtual ISystemObjectDestroy {
 public:
  virtual Core::IEventProvider& GetCreatedEvents() = 0;
  virtual Core::IEventProvider& GetDestroyedEvents() = 0;
  virtual bool IsCreated() = 0;
  virtual Core::C2DSize GetClientSize() = 0;
  virtual Core::C2DRectangle GetClientArea() = 0;
  virtual System::ITimerProvider* GetTimerProvider() = 0;
  virtual System::IThreadInvoker* GetThreadInvoker() = 0;
  virtual void SendNativeMessage(INativeEvent& event) = 0;
};

// An iterator over child widgets; the caller owns it.
class IWidgetIterator {
 public:
  virtual IWidget* Next() = 0;
  virtual ~IWidgetIterator() = default;
};

class IWidget : public virtual IWidgetBase, public virtual ISystemObject {
 public:
  virtual NativeHandle GetHandle() = 0;
  virtual void Redraw(const Core::C2DRectangle& area, bool all) = 0;
  virtual void SetParentWidget(IWidget* parent) = 0;
  virtual IWidgetIterator* GetChildren(bool allWindows) = 0;
  virtual void PlaceBefore(IWidget* other) = 0;
  virtual void SendToBack() = 0;
  virtual void PlaceAfter(IWidget* other) = 0;
  virtual bool IsTabStop() = 0;
  virtual void SetTabStop(bool tabStop) = 0;
  virtual Core::C2DPoint GetClientOrigin() = 0;
  virtual Core::IEventProvider& GetWindowChangedEvents() = 0;
  virtual void SetPaintOnErase(bool on) = 0;
  virtual void SetDoubleBuffering(int mode) = 0;
  virtual void SetAutoUpdate(bool on) = 0;
  virtual Graphics::I2DDrawer* GetRecursiveDrawer() = 0;
};

// Implemented by every class that handles a native window's messages.
class IWindowProc {
 public:
  // Default handling of a message; the answer goes into the event.
  virtual void WindowProc(INativeEvent& event) = 0;
  virtual ~IWindowProc() = default;
};

// A push button as the default-button manager moves the default state.
class IButton : public virtual IWidget {
 public:
  virtual void SetDefault(bool on) = 0;
  // Pushes the button as if the user had clicked it.
  virtual void Click() = 0;
};

}  // namespace Wexel::GUI

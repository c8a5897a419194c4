// The root of every widget that owns a native window (a virtual child, an X child
// window, or an adopted window): the handle, the state the widget keeps before its
// window exists, the event providers through which it publishes its messages, and
// the operations that act directly on the window.
#pragma once

#include <memory>

#include "core/EventProvider.h"
#include "gui/windowing/WidgetInputEvents.h"
#include "gui/windowing/WidgetInterfaces.h"

namespace Wexel::GUI {

class CWidgetRoot : public virtual IWidget, public virtual IWindowProc, public CWidgetInputEvents {
 public:
  CWidgetRoot();
  CWidgetRoot(const CWidgetRoot&) = delete;
  CWidgetRoot& operator=(const CWidgetRoot&) = delete;
  // Notifies the delete events first; leaves the native window to Destroy.
  ~CWidgetRoot() override;

  virtual Core::IEventProvider& GetDeleteEvents() { return m_deleteEvents; }

  // IObject
  NativeHandle GetWindow() override;
  void Show(bool show) override;
  bool IsShown() override { return m_shown; }
  bool IsVisible() override;
  Core::IEventProvider& GetShowEvents() override { return m_showEvents; }
  void SetPosition(const Core::C2DPoint& position) override;
  void Move(const Core::C2DPoint& offset) override;
  Core::C2DPoint GetPosition() override;
  void BringToFront() override;
  bool IsTransparent() override { return false; }
  void SetFocus(bool focus) override;
  bool HasFocus() override;
  Core::IEventProvider& GetFocusEvents() override { return m_focusEvents; }
  void SetOpacity(float opacity) override;
  float GetOpacity() override { return m_opacity; }
  Core::IEventProvider& GetOpacityEvents() override { return m_opacityEvents; }
  Core::TIArgEventProvider<const IEvent&>& GetEvents() override { return m_nativeEvents; }
  // IEnable, I2DSize
  bool IsEnabled() override { return m_enabled; }
  Core::IEventProvider& GetEnableEvents() override { return m_enableEvents; }
  void Enable(bool enable) override;
  Core::C2DSize GetSize() override;
  Core::IEventProvider& GetSizeEvents() override { return m_sizeEvents; }
  void SetSize(const Core::C2DSize& size) override;
  // IWidgetBase
  void SetAcceptFocus(bool accept) override { m_acceptsFocus = accept; }
  bool AcceptsFocus() override { return m_acceptsFocus; }
  void SetAutoFocus(bool autoFocus) override { m_autoFocus = autoFocus; }
  bool IsAutoFocus() override { return m_autoFocus; }
  bool IsMouseOver() override { return m_mouseOver; }
  bool HitTest(const Core::C2DPoint& point) override;
  void InvalidateAll() override;
  // Not owned: cursors are made once per connection and live as long as it.
  // Keeps a clone: the caller's cursor may go before the widget does.
  void SetCursor(Graphics::ICursor* cursor) override;
  Graphics::ICursor* GetCursor() override { return m_cursor.get(); }
  IWidget* GetParentWidget() override;
  Core::C2DPoint GetPositionInWindow() override;
  Core::IEventProvider& GetBroadcastEventsB() override { return m_broadcastEvents; }
  // ISystemObject
  void Destroy() override;
  Core::IEventProvider& GetCreatedEvents() override { return m_createdEvents; }
  Core::IEventProvider& GetDestroyedEvents() override { return m_destroyedEvents; }
  bool IsCreated() override { return m_handle != 0; }
  Core::C2DSize GetClientSize() override;
  Core::C2DRectangle GetClientArea() override;
  void SendNativeMessage(INativeEvent& event) override;
  // IWidget
  NativeHandle GetHandle() override { return m_handle; }
  void SetParentWidget(IWidget* parent) override;
  IWidgetIterator* GetChildren(bool allWindows) override;
  void PlaceBefore(IWidget* other) override;
  void SendToBack() override;
  void PlaceAfter(IWidget* other) override;
  Core::C2DPoint GetClientOrigin() override;
  Core::IEventProvider& GetWindowChangedEvents() override { return m_windowChangedEvents; }

  // Positions are relative to this widget's place in the window (null: none).
  void SetReferenceWidget(IWidgetBase* reference) noexcept { m_reference = reference; }

 protected:
  Core::C2DPoint ReferenceOffset();

  NativeHandle m_handle = 0;
  std::unique_ptr<Graphics::ICursor> m_cursor;
  bool m_mouseOver = false;
  Core::CEventProvider m_createdEvents, m_destroyedEvents, m_deleteEvents, m_sizeEvents, m_focusEvents;
  Core::TArgEventProvider<const IEvent&> m_nativeEvents;
  Core::CEventProvider m_opacityEvents, m_enableEvents, m_showEvents, m_broadcastEvents,
      m_windowChangedEvents, m_spareEvents;
  bool m_enabled = true;
  Core::C2DSize m_size;
  bool m_shown = true;
  Core::C2DPoint m_position;
  float m_opacity = 1.0f;
  bool m_autoFocus = false;
  bool m_acceptsFocus = true;
  IWidgetBase* m_reference = nullptr;
  // False once the object is being destroyed; message handling that may outlive
  // the object (a handler deleting it) holds a copy.
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace Wexel::GUI

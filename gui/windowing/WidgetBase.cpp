/*
 * Binds a widget to a native window and carries each message through its stages. OnNativeMessage
 * attaches on Create and passes the window's messages to ProcessNativeEvent, which runs
 * PreProcess, HandleNativeEvent and PostProcess in turn. Listeners called on the way may delete
 * the widget, so a local copy of the shared m_alive flag is read before members are used again.
 * Attach and Detach keep the native window's record and the widget's handle in step.
 */
#include "gui/windowing/WidgetBase.h"

#include "gui/graphics/cursors/Cursor.h"
#include "gui/graphics/surface/CairoDrawSurface.h"
#include "gui/windowing/GuiLoop.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "gui/windowing/VirtualChildren.h"

namespace Wexel::GUI {

// ---------------------------------------------------------------- the widget

CWidgetBase::CWidgetBase() = default;

CWidgetBase::~CWidgetBase() {
  // Both values are copied because Detach clears them. Detaching comes first so that the messages
  // of DestroyNativeWindow no longer find this half-destroyed widget in the record.
  const NativeHandle old = m_handle;
  const bool owned = m_ownsWindow;
  Detach();
  if (owned && old != 0) DestroyNativeWindow(old);
  m_timers.Stop();
  m_invoker.DropPending();
}

void CWidgetBase::Attach(NativeHandle handle) {
  if (handle == 0) return;
  NativeWindowRecord& record = GetOrAddNativeWindow(handle);
  // A window made for this widget has the widget as its sink; any other window
  // keeps its sink as the default handling and the widget goes in front of it.
  if (record.sink != this) {
    record.hook = this;
    m_hasDefaultSink = true;
  } else {
    m_hasDefaultSink = false;
  }
  // Readers cast the stored pointer back to IWidget, so it must be stored as one: with virtual
  // bases its address can differ from that of this object.
  SetWidgetProperty(handle, static_cast<IWidget*>(this));
  m_handle = handle;
  // Remembered here so that the first message does not report a change of top-level window.
  m_topLevel = GetWindow();
  m_invoker.SetWindow(handle);
  m_dragDrop.SetWindow(handle);
}

void CWidgetBase::Detach() {
  if (m_handle != 0) {
    if (NativeWindowRecord* record = FindNativeWindow(m_handle)) {
      // Each entry is cleared only while it still names this widget; another widget that has since
      // taken the window over keeps its place.
      if (record->hook == this) record->hook = nullptr;
      if (record->sink == this) record->sink = nullptr;
      if (record->widget == static_cast<IWidget*>(this)) record->widget = nullptr;
    }
  }
  m_dragDrop.SetWindow(0);
  m_handle = 0;
  m_topLevel = 0;
  m_ownsWindow = false;
  m_hasDefaultSink = false;
  m_timers.Stop();
  m_invoker.SetWindow(0);
  m_invoker.DropPending();
}

void CWidgetBase::OnNativeMessage(INativeEvent& event) {
  // The first Create binds the widget to the window being made, and from then on the destructor
  // destroys that window. Messages that come before it find no matching handle and are answered
  // with 0.
  if (event.GetMessage() == Message::Create && m_handle == 0) {
    Attach(event.GetWindowHandle());
    m_ownsWindow = true;
  }
  if (event.GetWindowHandle() != m_handle) {
    event.SetResult(0);
    return;
  }
  ProcessNativeEvent(event);
}

void CWidgetBase::ProcessNativeEvent(INativeEvent& event) {
  const std::shared_ptr<bool> alive = m_alive;
  const NativeHandle top = GetWindow();
  if (top != m_topLevel) {
    // Stored before the listeners run, so a message nested in their work does not announce the
    // same change again.
    m_topLevel = top;
    m_windowChangedEvents.Notify();
    if (!*alive) return;
  }
  bool enable = false;
  // A false answer skips only the handling: a timer tick consumed by PreProcess still goes through
  // PostProcess to the native event listeners.
  if (PreProcess(event, enable)) HandleNativeEvent(event);
  if (*alive) PostProcess(event, enable);
}

bool CWidgetBase::PreProcess(INativeEvent& event, bool& enable) {
  switch (event.GetMessage()) {
    case Message::Destroy:
      m_invoker.DetachWindow();
      return true;
    case Message::Move:
      GetPosition();
      return true;
    case Message::Size:
      GetSize();
      return true;
    case Message::Enable:
      // Catches changes made from outside. Enable(false) sets m_enabled before it touches the
      // window, so a resulting message with parameter 0 finds no difference and the listeners are
      // not notified a second time.
      if ((event.GetWParam() == 1) != m_enabled) {
        m_enabled = event.GetWParam() == 1;
        enable = true;
      }
      return true;
    case Message::Timer:
      // One of ours ends here: the widget's own handling and the window's default have nothing
      // to add to a tick (a meter's or value proxy's, many a second).
      return !m_timers.Run(reinterpret_cast<Core::ICommand*>(event.GetWParam()));
    case Message::MouseMove:
      // The cursor over the widget is shown (the pointer's real window takes it).
      if (Graphics::ICursor* cursor = GetCursor()) SetCurrentCursor(cursor->GetHandle());
      // Focus follows the pointer only when the widget both asks for it and accepts it. A child
      // window must also sit in the active popup or under a virtual top-level window; other
      // windows need neither.
      if (m_autoFocus && m_acceptsFocus && !HasFocus() &&
          (!IsChildWindow(m_handle) || GetActivePopup() == GetWindow() || IsVirtualHandle(GetWindow())))
        SetFocus(true);
      return true;
    default:
      return true;
  }
}

void CWidgetBase::PostProcess(INativeEvent& event, bool enable) {
  const std::shared_ptr<bool> alive = m_alive;
  if (enable) {
    m_enableEvents.Notify();
    if (!*alive) return;
  }
  switch (event.GetMessage()) {
    case Message::Create:
      // A result of -1 means that creation was refused, so timers stay off and no created event
      // goes out.
      if (event.GetResult() != -1) {
        m_timers.Start();
        m_createdEvents.Notify();
      }
      break;
    case Message::Destroy:
      m_reference = nullptr;
      m_destroyedEvents.Notify();
      break;
    case Message::Size:
      m_sizeEvents.Notify();
      break;
    case Message::SetFocus:
    case Message::KillFocus:
      m_focusEvents.Notify();
      break;
    case Message::KeyDown:
    // Both messages feed the same provider, so a listener can be called twice for one typed key.
    case Message::Char: {
      CKeyEvent key(event);
      m_keyPressed.Notify(key);
      break;
    }
    case Message::KeyUp: {
      CKeyEvent key(event);
      m_keyReleased.Notify(key);
      break;
    }
    case Message::MouseMove: {
      CMouseEvent mouse(event);
      m_moveEvents.Notify(mouse.GetPosition());
      break;
    }
    case Message::LButtonDown:
    case Message::LButtonUp:
    case Message::RButtonDown:
    case Message::RButtonUp:
    case Message::MButtonDown:
    case Message::MButtonUp: {
      CMouseEvent mouse(event);
      m_buttonEvents.Notify(mouse);
      break;
    }
    case kLButtonDoubleClick: {
      CMouseEvent mouse(event);
      m_doubleClickEvents.Notify(mouse);
      break;
    }
    case Message::MouseWheel: {
      CMouseWheelEvent wheel(event);
      m_wheelEvents.Notify(wheel);
      break;
    }
    case Message::MouseHover: {
      CPositionEvent position(event);
      m_hoverEvents.Notify(position.GetPosition());
      break;
    }
    case Message::MouseLeave:
      m_mouseOverEvents.Notify();
      break;
    default:
      break;
  }
  if (!*alive) return;
  CNativeEvent copy(event);
  m_nativeEvents.Notify(copy);
  // Detaching comes last so that the listeners above still see the handle. The handle is compared
  // again because one of them may have moved the widget to another window.
  if (*alive && event.GetMessage() == Message::NcDestroy && event.GetWindowHandle() == m_handle) Detach();
}

void CWidgetBase::HandleNativeEvent(INativeEvent& event) { WindowProc(event); }

void CWidgetBase::WindowProc(INativeEvent& event) {
  if (m_handle == 0 || event.GetWindowHandle() != m_handle) {
    event.SetResult(0);
    return;
  }
  // Without a default sink nothing else can answer, so the result is 0. A parent that is also
  // without one and leaves the wheel unused passes it on in the same way, one level at a time.
  if (!m_hasDefaultSink) {
    event.SetResult(0);
    // As a system window's default handling does: a wheel nobody used goes to the
    // parent (a scrolling pane under its content).
    if (event.GetMessage() == Message::MouseWheel)
      if (const NativeHandle parent = GetParentIfChild(m_handle); parent != 0)
        if (NativeWindowRecord* r = FindNativeWindow(parent); r != nullptr && r->ours)
          SendToNativeWindow(parent, Message::MouseWheel, event.GetWParam(), event.GetLParam());
    return;
  }
  CallNativeWindowSink(event);
}

void CWidgetBase::PrintTo(cairo_t* cr) {
  if (m_handle == 0 || cr == nullptr) return;
  // The context travels as a pointer in the message's first parameter, so painting takes the same
  // path through the handling stages as other messages.
  SendToNativeWindow(m_handle, Message::PrintClient, reinterpret_cast<std::uintptr_t>(cr), 0);
}

void CWidgetBase::DrawTo(Graphics::IDrawSurface& surface) {
  auto* cr = static_cast<cairo_t*>(surface.GetInterface(Graphics::CairoContextInterfaceId));
  if (cr == nullptr) return;
  cairo_save(cr);
  m_drawer.Draw(cr);
  cairo_restore(cr);
}

void CWidgetBase::Show(bool show) {
  if (show == m_shown) return;
  // State and listeners come before the native window, so a widget without a window still records
  // and reports the change.
  m_shown = show;
  m_showEvents.Notify();
  if (m_handle != 0) ShowNativeWindow(m_handle, show);
}

void CWidgetBase::Enable(bool enable) {
  if (enable == m_enabled) return;
  m_enabled = enable;
  if (m_handle != 0) {
    EnableNativeWindow(m_handle, enable);
    InvalidateAll();
  }
  m_enableEvents.Notify();
}

bool CWidgetBase::HasMouseCapture() {
  if (m_handle == 0) return false;
  return GetVirtualCapture(m_handle) == m_handle;
}

void CWidgetBase::Invalidate(const Core::C2DRectangle& area) {
  if (m_handle == 0) return;
  Redraw(area, false);
}

void CWidgetBase::Redraw(const Core::C2DRectangle& area, bool) {
  if (m_handle == 0 || area.width <= 0 || area.height <= 0) return;
  // The back buffer repaints the area through every window above and below, so
  // transparent neighbours need no walk of their own.
  // The paint runs at the next round of the loop, however many areas come first.
  InvalidateVirtualArea(m_handle, area);
}

void CWidgetBase::UpdateNow() {
  if (m_handle != 0) UpdateVirtualHost(m_handle);
}

// While a window exists its style bit is the answer; the field serves only a widget without one.
bool CWidgetBase::IsTabStop() { return m_handle != 0 ? HasTabStop(m_handle) : m_tabStop; }

void CWidgetBase::SetTabStop(bool tabStop) {
  m_tabStop = tabStop;
  if (m_handle != 0) SetStyleBits(m_handle, Style::TabStop, tabStop);
}

}  // namespace Wexel::GUI

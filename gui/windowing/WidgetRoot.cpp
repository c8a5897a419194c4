/*
 * Keeps a widget's state usable with or without a native window, with m_handle deciding which
 * applies. At 0, position and size are read from and written to the fields; otherwise the window
 * is asked or changed, and the value read back is stored so that the last known one remains.
 * Positions are counted from the reference widget's place, so they are shifted on the way to the
 * window and shifted back on the way out. Virtual handles and real X windows part ways in a few
 * methods.
 */
#include "gui/windowing/WidgetRoot.h"

#include <algorithm>

#include "gui/graphics/cursors/Cursor.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "gui/windowing/VirtualChildren.h"
#include "gui/windowing/WidgetAdapter.h"
#include "gui/windowing/WidgetIterator.h"

namespace Wexel::GUI {

CWidgetRoot::CWidgetRoot() = default;

void CWidgetRoot::SetCursor(Graphics::ICursor* cursor) {
  if (cursor == m_cursor.get()) return;
  m_cursor.reset(cursor != nullptr ? cursor->Clone() : nullptr);
}

CWidgetRoot::~CWidgetRoot() {
  // The listeners run while m_handle and m_alive still hold their old values, so they can still
  // ask the widget for its handle. Only afterwards does the shared flag tell message handling that
  // the object is gone.
  m_deleteEvents.Notify();
  *m_alive = false;
  m_handle = 0;
}

NativeHandle CWidgetRoot::GetWindow() { return m_handle != 0 ? GetTopLevelAncestor(m_handle) : 0; }

void CWidgetRoot::Show(bool show) {
  if (show == m_shown) return;
  m_shown = show;
  if (m_handle != 0) ShowNativeWindow(m_handle, show);
  m_showEvents.Notify();
}

bool CWidgetRoot::IsVisible() { return m_handle != 0 && IsNativeWindowVisible(m_handle); }

Core::C2DPoint CWidgetRoot::ReferenceOffset() {
  return m_reference != nullptr ? m_reference->GetPositionInWindow() : Core::C2DPoint{};
}

void CWidgetRoot::SetPosition(const Core::C2DPoint& position) {
  if (position == GetPosition()) return;
  if (m_handle == 0) {
    m_position = position;
    return;
  }
  // The window is placed in its parent's coordinates: with the reference at {100, 20}, position
  // {10, 5} moves it to {110, 25}. A window that is not a child is not moved here; only m_position
  // changes.
  const Core::C2DPoint offset = ReferenceOffset();
  if (IsChildWindow(m_handle)) MoveNativeWindowTo(m_handle, {position.x + offset.x, position.y + offset.y});
  m_position = position;
}

void CWidgetRoot::Move(const Core::C2DPoint& offset) {
  if (m_handle == 0) {
    m_position.x += offset.x;
    m_position.y += offset.y;
    return;
  }
  MoveNativeWindowBy(m_handle, offset);
}

Core::C2DPoint CWidgetRoot::GetPosition() {
  if (m_handle == 0) return m_position;
  Core::C2DPoint p;
  if (IsVirtualHandle(m_handle)) {
    const Core::C2DRectangle b = GetVirtualBounds(m_handle);
    p = {b.x, b.y};
  } else {
    p = GetNativePositionInParentClient(m_handle);
  }
  // Undoes the shift made by SetPosition: a window at {110, 25} with its reference at {100, 20}
  // reports {10, 5}.
  const Core::C2DPoint offset = ReferenceOffset();
  m_position = {p.x - offset.x, p.y - offset.y};
  return m_position;
}

void CWidgetRoot::BringToFront() { RaiseNativeWindow(m_handle); }

void CWidgetRoot::SetFocus(bool focus) {
  if (m_handle == 0) return;
  if (focus) {
    SetNativeFocus(m_handle);
  } else if (HasNativeFocus(m_handle)) {
    if (IsVirtualHandle(m_handle))
      ClearVirtualFocus(m_handle);
    else
      SetNativeFocus(0);
  }
}

bool CWidgetRoot::HasFocus() { return m_handle != 0 && HasNativeFocus(m_handle); }

void CWidgetRoot::SetOpacity(float opacity) {
  // Clamping comes before the comparison, so 1.7 on a widget at the default 1.0 counts as no
  // change: no repaint and no event.
  opacity = std::clamp(opacity, 0.0f, 1.0f);
  if (opacity == m_opacity) return;
  m_opacity = opacity;
  // Virtual children are composed with the opacity in their window's back buffer;
  // a top-level window asks the compositor. X child windows cannot be translucent.
  if (m_handle != 0 && (IsVirtualHandle(m_handle) || !IsChildWindow(m_handle)))
    SetNativeOpacity(m_handle, opacity);
  InvalidateAll();
  m_opacityEvents.Notify();
}

void CWidgetRoot::Enable(bool enable) {
  if (enable == m_enabled) return;
  m_enabled = enable;
  if (m_handle != 0) EnableNativeWindow(m_handle, enable);
  m_enableEvents.Notify();
}

Core::C2DSize CWidgetRoot::GetSize() {
  if (m_handle == 0) return m_size;
  const Core::C2DSize size = GetNativeClientSize(m_handle);
  // An X window is never narrower than a pixel: none read back means the server no longer knows
  // ours (gone with a host's window before we heard), and it keeps the size it had.
  if (size.width > 0 || IsVirtualHandle(m_handle)) m_size = size;
  return m_size;
}

void CWidgetRoot::SetSize(const Core::C2DSize& size) {
  m_size = size;
  if (m_handle != 0 && !(GetNativeClientSize(m_handle) == size)) SetNativeClientSize(m_handle, size);
}

bool CWidgetRoot::HitTest(const Core::C2DPoint& point) {
  if (m_handle == 0) return false;
  // The window answers for itself through the message, so a handler for NcHitTest can shape the
  // hit area. A result of -1 is a miss, and anything else a hit.
  return SendToNativeWindow(m_handle, Message::NcHitTest, 0, PackPoint(point.x, point.y)) != -1;
}

void CWidgetRoot::InvalidateAll() {
  if (m_handle == 0) return;
  const Core::C2DSize size = GetSize();
  Invalidate({0, 0, size.width, size.height});
}

IWidget* CWidgetRoot::GetParentWidget() {
  const NativeHandle parent = m_handle != 0 ? GetParentIfChild(m_handle) : 0;
  return parent != 0 ? GetWidgetForWindow(parent) : nullptr;
}

Core::C2DPoint CWidgetRoot::GetPositionInWindow() {
  const Core::C2DPoint p = GetPosition(), offset = ReferenceOffset();
  return {p.x + offset.x, p.y + offset.y};
}

void CWidgetRoot::Destroy() {
  if (m_handle != 0) DestroyNativeWindow(m_handle);
}

Core::C2DSize CWidgetRoot::GetClientSize() { return m_handle != 0 ? GetNativeClientSize(m_handle) : m_size; }

Core::C2DRectangle CWidgetRoot::GetClientArea() { return {{0, 0}, GetClientSize()}; }

void CWidgetRoot::SendNativeMessage(INativeEvent& event) {
  if (m_handle != 0) GUI::SendNativeMessage(m_handle, event);
}

void CWidgetRoot::SetParentWidget(IWidget* parent) {
  if (m_handle == 0) return;
  if (!IsVirtualHandle(m_handle)) {
    // A null parent leaves an X window where it is, while a virtual child below is passed parent
    // 0.
    if (parent != nullptr) SetNativeParent(m_handle, parent->GetHandle());
    return;
  }
  SetVirtualParent(m_handle, parent != nullptr ? parent->GetHandle() : 0);
}

// The iterator keeps a plain pointer to this widget, so it must not be stepped after the widget is
// gone. The caller receives the new object; no reference to it is kept here.
IWidgetIterator* CWidgetRoot::GetChildren(bool allWindows) { return new CWidgetIterator(this, allWindows); }

void CWidgetRoot::PlaceBefore(IWidget* other) {
  if (other != nullptr) PlaceNativeWindowBefore(m_handle, other->GetHandle());
}

void CWidgetRoot::SendToBack() { LowerNativeWindow(m_handle); }

void CWidgetRoot::PlaceAfter(IWidget* other) {
  if (other != nullptr) PlaceNativeWindowAfter(m_handle, other->GetHandle());
}

Core::C2DPoint CWidgetRoot::GetClientOrigin() {
  return m_handle != 0 ? GetNativeClientOrigin(m_handle) : Core::C2DPoint{};
}

}  // namespace Wexel::GUI

/*
 * Puts a widget in front of a window that has none and ties the adapter's life to that window.
 * GetWidgetForWindow creates one on demand; for a foreign window a destruction watch feeds in the
 * closing messages, and ProcessNativeEvent then deletes the object.
 */
#include "gui/windowing/WidgetAdapter.h"

#include "gui/windowing/NativeWindowFunctions.h"

namespace Wexel::GUI {

CWidgetAdapter::CWidgetAdapter(NativeHandle handle) : m_threadInvoker(handle) {
  NativeWindowRecord* record = FindNativeWindow(handle);
  // Asked before Attach, which adds a record for the handle, so a missing record would no longer
  // show.
  const bool foreign = record == nullptr || !record->ours;
  Attach(handle);
  if (foreign) {
    m_watched = handle;
    m_watch = WatchNativeWindowDestruction(handle, [this] { OnForeignWindowDestroyed(); });
  }
  CWidgetAdapterRegistry::GetInstance().Add(this);
}

CWidgetAdapter::~CWidgetAdapter() {
  if (m_watch != 0) UnwatchNativeWindowDestruction(m_watched, m_watch);
  m_watch = 0;
  if (m_handle != 0) m_threadInvoker.SetParentWindow(0);
  CWidgetAdapterRegistry::GetInstance().Remove(this);
}

void CWidgetAdapter::Detach() {
  if (m_watch != 0) UnwatchNativeWindowDestruction(m_watched, m_watch);
  m_watch = 0;
  CWidgetBase::Detach();
  m_threadInvoker.SetParentWindow(0);
}

void CWidgetAdapter::OnForeignWindowDestroyed() {
  // Cleared first: the watch has fired, so the destructor must not cancel it.
  m_watch = 0;
  const NativeHandle handle = m_handle;
  if (handle == 0) return;
  // Messages of a window that X already took: they reach this adapter only.
  CNativeEvent destroy(handle, Message::Destroy, 0, 0);
  ProcessNativeEvent(destroy);
  CNativeEvent ncDestroy(handle, Message::NcDestroy, 0, 0);
  ProcessNativeEvent(ncDestroy);
}

void CWidgetAdapter::ProcessNativeEvent(INativeEvent& event) {
  ++m_depth;
  CWidgetBase::ProcessNativeEvent(event);
  if (event.GetMessage() == Message::NcDestroy) m_destroyed = true;
  --m_depth;
  // If NcDestroy arrives at depth 2, the count drops to 1 and the adapter stays; the outer call
  // reaches 0 and deletes it.
  if (m_destroyed && m_depth == 0) {
    CWidgetAdapterRegistry::GetInstance().Remove(this);
    delete this;
  }
}

IWidget* GetWidgetForWindow(NativeHandle handle) {
  if (handle == 0 || !IsNativeWindow(handle)) return nullptr;
  if (void* widget = GetWidgetFromWindow(handle)) return static_cast<IWidget*>(widget);
  return new CWidgetAdapter(handle);
}

}  // namespace Wexel::GUI

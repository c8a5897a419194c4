/*
 * Opens a pop-up over an owner and brings the ways it can end to one result: grabs given back,
 * owner no longer watched, dismiss listeners told. Close, a dismissal by the grab chain and the
 * owner's destruction go through End, while a destruction from outside arrives in OnDestroyed,
 * which does the same clean-up itself. m_ending tells the two apart.
 */
#include "gui/windowing/PopupWindow.h"

#include "gui/windowing/NativeWindowRegistry.h"

namespace Wexel::GUI {

CPopupWindow::CPopupWindow(PopupKind kind) : m_kind(kind == PopupKind::NotPopup ? PopupKind::Menu : kind) {
  GetDestroyedEvents().AddListener(&m_destroyed);
}

CPopupWindow::~CPopupWindow() {
  GetDestroyedEvents().RemoveListener(&m_destroyed);
  StopWatchingOwner();
  if (m_handle != 0) RemovePopupGrab(m_handle);
}

bool CPopupWindow::Create(NativeHandle owner) {
  if (m_handle != 0) Close();
  m_owner = owner;
  m_endReason = PopupEnd::Closed;
  if (!CreatePopupWindow(owner, m_kind)) return false;
  // The owner going ends the pop-up, whoever destroys it.
  if (owner != 0) {
    m_ownerWatch = WatchNativeWindowDestruction(owner, [this] {
      // The watch has been spent by this call, so its id is cleared and End finds nothing to
      // remove.
      m_ownerWatch = 0;
      End(PopupEnd::OwnerGone);
    });
  }
  return true;
}

bool CPopupWindow::Open(NativeHandle owner, const Core::C2DRectangle& screenRect, bool grab) {
  SetPosition({screenRect.x, screenRect.y});
  SetSize({screenRect.width, screenRect.height});
  Show(true);
  if (!Create(owner)) return false;
  if (grab && !PushPopupGrab(m_handle, this)) {
    // The window already exists here, so a refused grab has to undo what Create did.
    StopWatchingOwner();
    Destroy();
    return false;
  }
  return true;
}

void CPopupWindow::Close() { End(PopupEnd::Closed); }

void CPopupWindow::OnPopupDismissed(PopupEnd why) { End(why); }

void CPopupWindow::End(PopupEnd why) {
  // Taking the pop-up down can call back into this method; the flag turns the second call away, so
  // the first reason stands.
  if (m_handle == 0 || m_ending) return;
  m_ending = true;
  m_endReason = why;
  StopWatchingOwner();
  const NativeHandle handle = m_handle;
  // Pop-ups opened from this one end first; the grabs go back below.
  RemovePopupGrab(handle);
  Destroy();
  m_ending = false;
}

void CPopupWindow::OnDestroyed() {
  // Destroyed from outside End: by its owner window taking it along, or by Destroy.
  if (!m_ending) {
    const NativeWindowRecord* owner = FindNativeWindow(m_owner);
    m_endReason = owner != nullptr && owner->destroying ? PopupEnd::OwnerGone : PopupEnd::Closed;
    StopWatchingOwner();
    if (m_handle != 0) RemovePopupGrab(m_handle);
  }
  m_dismissEvents.Notify();
}

void CPopupWindow::StopWatchingOwner() {
  if (m_ownerWatch != 0) UnwatchNativeWindowDestruction(m_owner, m_ownerWatch);
  m_ownerWatch = 0;
}

}  // namespace Wexel::GUI

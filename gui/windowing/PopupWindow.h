// Pop-up windows: menus, drop-down lists, tooltips and the drag image. A pop-up
// is a top-level that no window manager touches, shown at a screen rectangle over
// an owner (a window or widget of ours, or a host's window). A grabbing pop-up
// takes the pointer and the keyboard until it ends: Escape, a press outside every
// open pop-up, its owner destroyed, or Close. A pop-up opened from a grabbing one
// nests inside its chain.
#pragma once

#include "core/EventProvider.h"
#include "gui/windowing/PopupGrab.h"
#include "gui/windowing/Window.h"

namespace Wexel::GUI {

class CPopupWindow : public CWindow, private IPopupGrabClient {
 public:
  explicit CPopupWindow(PopupKind kind = PopupKind::Menu);
  ~CPopupWindow() override;

  // Shows the pop-up at the rectangle; with grab, false when the grabs cannot be
  // had (the pop-up is not left open then).
  bool Open(NativeHandle owner, const Core::C2DRectangle& screenRect, bool grab);
  // Ends the pop-up (and the pop-ups opened from it); nothing when not open.
  void Close();
  bool IsOpen() const noexcept { return m_handle != 0; }
  // Why the last opening ended; the dismiss events are notified as its window goes.
  PopupEnd GetEndReason() const noexcept { return m_endReason; }
  Core::IEventProvider& GetDismissEvents() noexcept { return m_dismissEvents; }

  // Opens without a grab at the window's position and size.
  bool Create(NativeHandle owner) override;

 private:
  void OnPopupDismissed(PopupEnd why) override;
  void End(PopupEnd why);
  void StopWatchingOwner();

  PopupKind m_kind;
  NativeHandle m_owner = 0;
  std::uint64_t m_ownerWatch = 0;
  bool m_ending = false;
  PopupEnd m_endReason = PopupEnd::Closed;
  Core::CEventProvider m_dismissEvents;
  Core::TCommand<CPopupWindow> m_destroyed{this, &CPopupWindow::OnDestroyed};
  void OnDestroyed();
};

}  // namespace Wexel::GUI

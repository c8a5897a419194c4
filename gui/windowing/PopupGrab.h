// The chain of open pop-ups that hold the pointer and the keyboard (menus and
// their sub-menus, drop-down lists). The newest holds the grabs; a press outside
// every pop-up of the chain ends them all, Escape ends the newest, and the grabs
// go back to the one below when it ends.
#pragma once

#include "gui/windowing/NativeTypes.h"

namespace Wexel::GUI {

// Why a pop-up ended.
enum class PopupEnd { Closed, Escape, ClickOutside, OwnerGone };

class IPopupGrabClient {
 public:
  // The pop-up must end (close its window); it is already out of the chain.
  virtual void OnPopupDismissed(PopupEnd why) = 0;

 protected:
  ~IPopupGrabClient() = default;
};

// Puts the shown pop-up on top of the chain and grabs pointer and keyboard for it;
// false when the server refuses (another program holds a grab).
bool PushPopupGrab(NativeHandle popup, IPopupGrabClient* client);
// Takes the pop-up and every one above it out of the chain (those above are
// dismissed as Closed); the grabs go to the one below, or are released.
void RemovePopupGrab(NativeHandle popup);
// The pop-up holding the grabs, or 0.
NativeHandle GetPopupGrabTop();
bool IsInPopupChain(NativeHandle popup);

}  // namespace Wexel::GUI

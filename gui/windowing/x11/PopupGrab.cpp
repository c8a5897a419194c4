#include "gui/windowing/PopupGrab.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <vector>

#include "gui/windowing/NativeWindowFunctions.h"
#include "gui/windowing/x11/PopupGrabEvents.h"
#include "gui/windowing/x11/X11Display.h"

namespace Wexel::GUI {

namespace {

struct ChainEntry {
  NativeHandle popup;
  IPopupGrabClient* client;
};

std::vector<ChainEntry>& Chain() {
  static std::vector<ChainEntry> chain;
  return chain;
}

constexpr unsigned kPointerEvents =
    ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask;

// Our own windows keep their events (owner events); presses elsewhere arrive at
// the grab window. Keys all go to the newest pop-up.
bool Grab(Display* d, NativeHandle popup) {
  const int pointer =
      XGrabPointer(d, popup, True, kPointerEvents, GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
  if (pointer != GrabSuccess) return false;
  if (XGrabKeyboard(d, popup, False, GrabModeAsync, GrabModeAsync, CurrentTime) != GrabSuccess) {
    XUngrabPointer(d, CurrentTime);
    return false;
  }
  return true;
}

void Regrab() {
  CX11Display& x = CX11Display::Get();
  if (!x.IsOpen()) return;
  Display* d = x.GetDisplay();
  if (Chain().empty()) {
    XUngrabKeyboard(d, CurrentTime);
    XUngrabPointer(d, CurrentTime);
  } else {
    CX11ErrorTrap trap(d);
    Grab(d, Chain().back().popup);
  }
  XFlush(d);
}

// Dismisses the entries from the top down to (and with) index `from`.
void DismissFrom(std::size_t from, PopupEnd topReason, PopupEnd otherReason) {
  bool top = true;
  while (Chain().size() > from) {
    const ChainEntry entry = Chain().back();
    Chain().pop_back();
    entry.client->OnPopupDismissed(top ? topReason : otherReason);
    top = false;
  }
  Regrab();
}

bool Contains(NativeHandle popup, int rootX, int rootY) {
  const Core::C2DPoint origin = GetNativeClientOrigin(popup);
  const Core::C2DSize size = GetNativeClientSize(popup);
  return rootX >= origin.x && rootY >= origin.y && rootX < origin.x + size.width &&
         rootY < origin.y + size.height;
}

}  // namespace

bool PushPopupGrab(NativeHandle popup, IPopupGrabClient* client) {
  CX11Display& x = CX11Display::Get();
  if (popup == 0 || client == nullptr || !x.IsOpen() || IsInPopupChain(popup)) return false;
  Display* d = x.GetDisplay();
  bool grabbed = false;
  {
    CX11ErrorTrap trap(d);
    grabbed = Grab(d, popup) && !trap.HadError();
  }
  if (!grabbed) {
    Regrab();
    return false;
  }
  Chain().push_back({popup, client});
  return true;
}

void RemovePopupGrab(NativeHandle popup) {
  auto& chain = Chain();
  auto it =
      std::find_if(chain.begin(), chain.end(), [popup](const ChainEntry& e) { return e.popup == popup; });
  if (it == chain.end()) return;
  const auto index = static_cast<std::size_t>(it - chain.begin());
  // Those above it go first, told they were closed; the pop-up itself is leaving.
  while (chain.size() > index + 1) {
    const ChainEntry entry = chain.back();
    chain.pop_back();
    entry.client->OnPopupDismissed(PopupEnd::Closed);
  }
  if (chain.size() > index) chain.erase(chain.begin() + static_cast<std::ptrdiff_t>(index));
  Regrab();
}

NativeHandle GetPopupGrabTop() { return Chain().empty() ? 0 : Chain().back().popup; }

bool IsInPopupChain(NativeHandle popup) {
  const auto& chain = Chain();
  return std::any_of(chain.begin(), chain.end(), [popup](const ChainEntry& e) { return e.popup == popup; });
}

bool FilterPopupGrabEvent(XEvent& event) {
  auto& chain = Chain();
  if (chain.empty()) return false;
  if (event.type == KeyPress && XLookupKeysym(&event.xkey, 0) == XK_Escape) {
    DismissFrom(chain.size() - 1, PopupEnd::Escape, PopupEnd::Escape);
    return true;
  }
  if (event.type != ButtonPress) return false;
  // The newest pop-up under the pointer keeps the press; those above it end.
  for (std::size_t i = chain.size(); i-- > 0;) {
    if (!Contains(chain[i].popup, event.xbutton.x_root, event.xbutton.y_root)) continue;
    if (i + 1 < chain.size()) DismissFrom(i + 1, PopupEnd::ClickOutside, PopupEnd::ClickOutside);
    return false;
  }
  // A press outside every pop-up ends the chain and reaches nobody.
  DismissFrom(0, PopupEnd::ClickOutside, PopupEnd::ClickOutside);
  return true;
}

}  // namespace Wexel::GUI

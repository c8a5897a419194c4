// Drops from other programs (XDND, version 5): our top-level windows that hold drop
// sites are XDND aware, the steps of a drag go to the drop target under the pointer,
// and the dropped data is read from XdndSelection through a clipboard over it. The
// source is an unchecked peer: malformed messages are ignored and its data is read
// with the clipboard's caps and checks.
#pragma once

#include <X11/Xlib.h>

namespace Wexel::GUI {

// True when the message was an XDND step for one of our windows (taken here).
bool HandleXdndMessage(const XClientMessageEvent& message);

}  // namespace Wexel::GUI

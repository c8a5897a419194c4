// Drags from our sources onto other programs' windows (XDND, version 5): the drag's
// data is owned as XdndSelection and served by the clipboard's server code, and the
// steps go to the XDND-aware window under the pointer (or the proxy it names). The
// other program is an unchecked peer: answers from any other window are ignored, and
// a peer that does not answer in time ends the drop with nothing done.
#pragma once

#include <X11/Xlib.h>

namespace Wexel::GUI {

// True when the event belonged to a drag of ours (an answer, or a request for its data).
bool HandleXdndSourceEvent(XEvent& event);

// How long a drop waits for the other program's status, then for its finish (loop
// timers, on the loop's clock).
constexpr int kXdndStatusTimeoutMs = 2000;
constexpr int kXdndFinishTimeoutMs = 5000;

}  // namespace Wexel::GUI

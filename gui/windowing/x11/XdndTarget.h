// Drops from other programs (XDND, version 5): our top-level windows that hold drop
// sites are XDND aware, the steps of a drag go to the drop target under the pointer,
// and the dropped data is read from XdndSelection through a clipboard over it. The
// source is an unchecked peer: malformed messages are ignored and its data is read
// with the clipboard's caps and checks.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>

#include "gui/windowing/DragDrop.h"
#include "gui/windowing/NativeTypes.h"

namespace Wexel::GUI {

// The protocol version we speak, as source and as target.
inline constexpr long kXdndVersion = 5;

// Our operations and the XDND actions, both ways (actions we do not take apart copy).
int OperationOfXdndAction(Atom action);
Atom XdndActionOfOperation(DragDropOperation operation);

// After a window of ours changed parents: our outermost windows with drop sites are
// aware (and proxied from a host's top-level) again.
void RefreshXdndAwareness(NativeHandle moved);
// The largest drop taken from a source, and how long its data may take to come.
void SetXdndDropLimits(std::uint64_t maxBytes, int timeoutMs);

// True when the message was an XDND step for one of our windows (taken here).
bool HandleXdndMessage(const XClientMessageEvent& message);

}  // namespace Wexel::GUI

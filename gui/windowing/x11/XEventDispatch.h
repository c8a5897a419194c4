// X events turned into the messages of the window they are for.
#pragma once

#include <X11/Xlib.h>

namespace Wexel::GUI {

// Hands an X event to the window it is for, as messages.
void DispatchXEvent(XEvent& event);

}  // namespace Wexel::GUI

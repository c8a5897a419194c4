// The pop-up chain's look at X events before they are dispatched.
#pragma once

#include <X11/Xlib.h>

namespace Wexel::GUI {

// True when the event ended pop-ups and must reach nobody (Escape, a press
// outside every pop-up).
bool FilterPopupGrabEvent(XEvent& event);

}  // namespace Wexel::GUI

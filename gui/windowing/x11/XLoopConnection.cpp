/*
 * Flushes, syncs and drains the X connection for the loop; each free function checks IsOpen first,
 * because GetDisplay would open a connection on first use.
 */
#include "gui/windowing/x11/XLoopConnection.h"

#include <X11/Xlib.h>

#include "gui/windowing/x11/BackBufferBlit.h"
#include "gui/windowing/x11/X11Display.h"
#include "gui/windowing/x11/XEventDispatch.h"

namespace Wexel::GUI {

int GetXConnectionFd() {
  CX11Display& x = CX11Display::Get();
  return x.IsOpen() ? x.GetFd() : -1;
}

bool FlushXConnection() {
  CX11Display& x = CX11Display::Get();
  if (!x.IsOpen()) return false;
  Display* display = x.GetDisplay();
  XFlush(display);
  return XEventsQueued(display, QueuedAlready) > 0;
}

void SyncXConnection() {
  CX11Display& x = CX11Display::Get();
  if (x.IsOpen()) XSync(x.GetDisplay(), False);
}

bool HandleQueuedXEvents() {
  CX11Display& x = CX11Display::Get();
  if (!x.IsOpen()) return false;
  Display* display = x.GetDisplay();
  int count = XPending(display);
  const bool any = count > 0;
  // A handler may close the connection, which leaves display dangling, so IsOpen is asked again
  // before each read.
  while (count-- > 0 && x.IsOpen()) {
    XEvent event;
    XNextEvent(display, &event);
    // The input method sees each event first; a key press it consumes for composing must not be
    // dispatched too.
    if (XFilterEvent(&event, None) || IsBackBufferReadEvent(event)) continue;
    // Another client remapped keys (a test tool typing a character it had to map).
    if (event.type == MappingNotify) {
      XRefreshKeyboardMapping(&event.xmapping);
      continue;
    }
    DispatchXEvent(event);
  }
  return any;
}

CXRoundScope::CXRoundScope() : m_scope(new CX11ErrorScope) {}

// The header holds the scope as void* to stay free of Xlib; without the cast back, its destructor
// would not run.
CXRoundScope::~CXRoundScope() { delete static_cast<CX11ErrorScope*>(m_scope); }

}  // namespace Wexel::GUI

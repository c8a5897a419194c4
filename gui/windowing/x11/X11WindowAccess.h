// The X11 window functions' shared helpers: the connection for a handle, the root window, frame
// extents and attributes read with errors trapped, size limits kept in the hints.
#pragma once

#include <X11/Xlib.h>

#include <optional>

#include "core/Geometry2D.h"
#include "gui/windowing/NativeTypes.h"
#include "gui/windowing/x11/X11Display.h"

namespace Wexel::GUI::X11Window {

Display* Dpy();
// Null for no handle, a virtual child, or no connection: X calls on it are skipped.
Display* DpyFor(NativeHandle handle);
Window Root(Display* d);
Atom AtomOf(const char* name);
// The first count 32-bit values of a CARDINAL property; false unless it has that many.
bool ReadCardinals(NativeHandle handle, const char* property, long* out, unsigned long count);

struct FrameExtents {
  int left = 0, right = 0, top = 0, bottom = 0;
};
FrameExtents GetFrameExtents(NativeHandle handle);
bool GetAttributes(NativeHandle handle, XWindowAttributes& attributes);
void UpdateSizeLimits(NativeHandle handle, Core::C2DSize size);
bool IsOurs(NativeHandle handle);
// The pointer on the root window and the buttons and modifiers held.
bool QueryPointer(int& x, int& y, unsigned& mask);

// Calls on windows of other clients (a host's) may find them gone: their errors
// are trapped there instead of reaching the default handler, which ends the
// process. So may calls on ours inside a host's window, which die with it before we
// hear. Our other windows need no round trip.
bool MayBeGone(NativeHandle handle);
class CForeignTrap {
 public:
  // a == 0: nothing foreign to guard.
  CForeignTrap(Display* d, NativeHandle a, NativeHandle b = 0) {
    if ((a != 0 && MayBeGone(a)) || (b != 0 && MayBeGone(b))) m_trap.emplace(d);
  }
  bool HadError() { return m_trap && m_trap->HadError(); }

 private:
  std::optional<CX11ErrorTrap> m_trap;
};
// The same guard for calls that need no word of a failure at once (a request without a reply,
// or one whose reply tells): their errors are let go when they come, without a round trip.
class CForeignQuietTrap {
 public:
  CForeignQuietTrap(Display* d, NativeHandle a) {
    if (a != 0 && MayBeGone(a)) m_quiet.emplace(d);
  }

 private:
  std::optional<CX11QuietErrors> m_quiet;
};

}  // namespace Wexel::GUI::X11Window

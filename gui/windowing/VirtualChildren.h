// Child windows that X never sees. Each is an entry of the module's window table
// (parent, z-ordered children, bounds, style bits, opacity, sink and properties)
// and gets the same messages as a real window. One back buffer per real X window
// holds the picture: damaged areas are painted bottom to top (every window asked
// with PrintClient, wParam its cairo_t, already clipped and translated), then
// copied to the X window. Input reaching the real window is hit tested down the
// tree; capture, hover, focus and double clicks are kept per real window.
//
// Everything runs on the user-interface thread. Nothing keeps a pointer to an
// entry across a call into a sink: handles are looked up again, so that a window
// destroyed from inside its own handler is simply not found any more.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <vector>

#include "core/Geometry2D.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "gui/windowing/NativeWindowRegistry.h"

namespace Wexel::GUI {

// X resource ids stay below 2^32; virtual handles are far above them.
constexpr NativeHandle kVirtualHandleBase = NativeHandle{1} << 40;
constexpr bool IsVirtualHandle(NativeHandle handle) noexcept { return handle >= kVirtualHandleBase; }

// Class style of windows that want double clicks.
constexpr std::uint32_t kClassDoubleClicks = 0x0008;
// Double clicks: the second press within this time and distance of the first.
constexpr std::int64_t kDoubleClickNs = 500'000'000;
constexpr int kDoubleClickDistance = 4;
// MouseHover goes to the window the pointer rested on this long.
constexpr int kHoverMs = 400;
constexpr std::uint32_t kLButtonDoubleClick = 0x0203;
constexpr std::uint32_t kRButtonDoubleClick = 0x0206;
// GetDlgCode answer of a window that takes Tab itself.
constexpr std::intptr_t kWantTab = 2;

// Makes the entry on top of params.parent's children (a real window of ours,
// another virtual child, or 0 for a tree of its own), then sends Create (lParam:
// the rectangle), Size and Move. 0 when the parent is unusable or the sink
// answers Create with -1.
NativeHandle CreateVirtualWindow(const NativeWindowParams& params, INativeWindowSink* sink);
// Destroy to the window, then its subtree (top child first), then NcDestroy to
// the window; unlinked from its parent, forgotten by focus, capture and hover,
// and its area repainted.
void DestroyVirtualWindow(NativeHandle handle);

// Virtual children, bottom of the z-order first.
std::vector<NativeHandle> GetVirtualChildren(NativeHandle parent);
NativeHandle GetVirtualParent(NativeHandle handle);
// Moves the window on top of another parent's children (0: a tree of its own).
bool SetVirtualParent(NativeHandle handle, NativeHandle parent);
void RaiseVirtualWindow(NativeHandle handle);
void LowerVirtualWindow(NativeHandle handle);
// Directly above / below a sibling.
void PlaceVirtualWindowAbove(NativeHandle handle, NativeHandle sibling);
void PlaceVirtualWindowBelow(NativeHandle handle, NativeHandle sibling);

// Bounds in the parent's client area; a change sends Move and Size as they apply.
Core::C2DRectangle GetVirtualBounds(NativeHandle handle);
void SetVirtualBounds(NativeHandle handle, const Core::C2DRectangle& bounds);
void ShowVirtualWindow(NativeHandle handle, bool show);
// Shown up to its real window (or its tree's root), and that window is viewable.
bool IsVirtualWindowVisible(NativeHandle handle);
void SetVirtualOpacity(NativeHandle handle, float opacity);

// The first ancestor that is not virtual (0 for a tree of its own) and the
// window's offset in that ancestor's client area.
NativeHandle GetVirtualHost(NativeHandle handle);
Core::C2DPoint GetOffsetInHost(NativeHandle handle);
// The root of the tree holding the window: its real window or its top virtual entry.
NativeHandle GetVirtualRoot(NativeHandle handle);
// The deepest shown window under the point (client coordinates of the host or
// root) that does not answer NcHitTest with -1; 0 when none.
NativeHandle HitTestVirtual(NativeHandle root, Core::C2DPoint point);

// Real windows under virtual parents (OpenGL views) follow them: each one in the
// subtree is put at its place in the host's real window, shown while its parents
// are. Called after every move, show, hide and parent change in the tree.
void FollowVirtualParent(NativeHandle subtree);
// The X side of it: moves the real window (into another X parent when it changed)
// and maps or unmaps it.
void PlaceRealChildWindow(NativeHandle real, NativeHandle xParent, Core::C2DPoint at, bool shown);

// Damage is painted at most once a frame (60 a second, as displays show them).
constexpr std::int64_t kFrameNs = 1'000'000'000 / 60;
// Damage: the rectangle in the window's client coordinates is repainted at the end of the
// loop's round; within a frame of the last paint, at the end of the first round with damage
// after the frame's time, at the latest half a frame later (UpdateVirtualHost paints at once).
void InvalidateVirtualArea(NativeHandle handle, const Core::C2DRectangle& rect);
void UpdateVirtualHost(NativeHandle handle);
// When the next frame may be painted, on the clock of this thread's loop: at or after that time
// damage is painted at the end of its round.
std::int64_t NextVirtualFrameAt();
// Whether damage or an exposed area waits to be painted, at a round's end or a frame's time.
bool IsVirtualPaintPending();
bool HasVirtualHost(NativeHandle real);
// Gives a real window of ours a back buffer (its first virtual child does too).
void EnsureVirtualHost(NativeHandle real);
// An exposed part of the real window is copied again from the back buffer.
void ExposeVirtualHost(NativeHandle real, const Core::C2DRectangle& rect);
// The back buffer (not referenced for the caller); null before the first paint.
cairo_surface_t* GetVirtualBackBuffer(NativeHandle real);
// The area that the last paint rendered (not only copied), in host coordinates.
Core::C2DRectangle GetLastRenderedArea(NativeHandle real);
// How many painted areas got the window's colour under them (those no opaque painting covers).
unsigned long GetWindowColourClearCount();
void ForgetVirtualHost(NativeHandle real);

// Focus and capture per tree.
NativeHandle GetVirtualFocus(NativeHandle anyInTree);
// KillFocus to the old window (wParam: the new one), SetFocus to the new one.
void SetVirtualFocus(NativeHandle handle);
void ClearVirtualFocus(NativeHandle anyInTree);
// A focus inside the window's subtree goes to nothing (KillFocus to its holder); hiding,
// disabling and destroying a window do this.
void DropVirtualFocusFrom(NativeHandle subtree);
// The window losing the capture gets CaptureChanged: when another one takes it, when
// it is released, and when it is hidden, destroyed or moved to another tree while
// holding it (also when its real window is hidden or destroyed). The end of a press
// (the last button released) ends the capture it made without a message.
NativeHandle GetVirtualCapture(NativeHandle anyInTree);
void SetVirtualCapture(NativeHandle handle);
void ReleaseVirtualCapture(NativeHandle anyInTree);
// A live capture in any tree, or 0.
NativeHandle FindAnyVirtualCapture();
// The window the pointer is over, as the tree last saw it.
NativeHandle GetVirtualHover(NativeHandle anyInTree);
// The next (backwards: previous) enabled, shown tab stop in tree order, wrapping.
bool FocusNextVirtualTabStop(NativeHandle root, bool backwards);

// Called for input that reaches a real window: true when a virtual child took it.
bool RouteInputToVirtualChild(NativeHandle real, std::uint32_t message, std::uintptr_t wParam,
                              std::intptr_t lParam);

}  // namespace Wexel::GUI

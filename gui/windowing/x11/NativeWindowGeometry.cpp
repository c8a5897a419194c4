// Where windows are and how large: client and frame geometry, moves and sizes, the
// virtual screen and the pointer.
#include "gui/windowing/NativeWindowFunctions.h"

#include <X11/Xatom.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "core/ModuleFileName.h"
#include "gui/windowing/NativeWindowRegistry.h"
#include "gui/windowing/PopupGrab.h"
#include "gui/windowing/ResourcesManager.h"
#include "gui/windowing/VirtualChildren.h"
#include "gui/windowing/x11/X11Display.h"
#include "gui/windowing/x11/X11WindowAccess.h"
#include "gui/windowing/x11/XdndTarget.h"

namespace Wexel::GUI {

using namespace X11Window;

// ---------------------------------------------------------------- geometry

Core::C2DPoint GetNativeClientOrigin(NativeHandle handle) {
  if (IsVirtualHandle(handle)) {
    const NativeHandle host = GetVirtualHost(handle);
    const Core::C2DPoint origin = host != 0 ? GetNativeClientOrigin(host) : Core::C2DPoint{};
    const Core::C2DPoint offset = GetOffsetInHost(handle);
    return {origin.x + offset.x, origin.y + offset.y};
  }
  Display* d = DpyFor(handle);
  if (d == nullptr) return {};
  const CX11QuietErrors quiet(d);
  int x = 0, y = 0;
  Window child = None;
  if (!XTranslateCoordinates(d, handle, Root(d), 0, 0, &x, &y, &child)) return {};
  return {x, y};
}

Core::C2DPoint GetNativePositionInParent(NativeHandle handle) {
  const NativeHandle parent = GetParentIfChild(handle);
  if (parent == 0) return {};
  const Core::C2DPoint p = GetNativeWindowPosition(handle), q = GetNativeWindowPosition(parent);
  return {p.x - q.x, p.y - q.y};
}

Core::C2DPoint GetNativePositionInParentClient(NativeHandle handle) {
  const Core::C2DPoint screen = GetNativeWindowPosition(handle);
  const NativeHandle parent = GetParentIfChild(handle);
  if (parent == 0) return screen;
  const Core::C2DPoint origin = GetNativeClientOrigin(parent);
  return {screen.x - origin.x, screen.y - origin.y};
}

Core::C2DPoint GetNativeWindowPosition(NativeHandle handle) {
  if (handle == 0) return {};
  Core::C2DPoint origin = GetNativeClientOrigin(handle);
  if (IsChildWindow(handle)) return origin;
  const FrameExtents e = GetFrameExtents(handle);
  return {origin.x - e.left, origin.y - e.top};
}

Core::C2DSize GetNativeClientSize(NativeHandle handle) {
  if (IsVirtualHandle(handle)) {
    const Core::C2DRectangle b = GetVirtualBounds(handle);
    return {b.width, b.height};
  }
  XWindowAttributes attributes;
  if (!GetAttributes(handle, attributes)) return {};
  return {attributes.width, attributes.height};
}

Core::C2DSize GetNativeOuterSize(NativeHandle handle) {
  Core::C2DSize size = GetNativeClientSize(handle);
  if (handle == 0 || IsChildWindow(handle)) return size;
  const FrameExtents e = GetFrameExtents(handle);
  return {size.width + e.left + e.right, size.height + e.top + e.bottom};
}

Core::C2DSize GetNativeSize(NativeHandle handle) {
  return IsChildWindow(handle) ? GetNativeOuterSize(handle) : GetNativeClientSize(handle);
}

Core::C2DRectangle GetNativeClientArea(NativeHandle handle) {
  if (handle == 0) return {};
  const Core::C2DPoint client = GetNativeClientOrigin(handle);
  const Core::C2DPoint window = GetNativeWindowPosition(handle);
  return {{client.x - window.x, client.y - window.y}, GetNativeClientSize(handle)};
}

Core::C2DRectangle GetNativeClientBounds(NativeHandle handle) {
  if (handle == 0) return {};
  if (IsChildWindow(handle)) return GetNativeClientArea(handle);
  return {{0, 0}, GetNativeClientSize(handle)};
}

void MoveTopLevelWindowTo(NativeHandle handle, Core::C2DPoint position) {
  if (NativeWindowRecord* r = FindNativeWindow(handle); r != nullptr && r->xParent != 0) {
    r->bounds = {position.x, position.y, r->bounds.width, r->bounds.height};
    return FollowVirtualParent(handle);
  }
  if (IsVirtualHandle(handle)) {
    const Core::C2DRectangle b = GetVirtualBounds(handle);
    return SetVirtualBounds(handle, {position.x, position.y, b.width, b.height});
  }
  if (Display* d = DpyFor(handle)) {
    CForeignTrap trap(d, handle);
    XMoveWindow(d, handle, position.x, position.y);
    XFlush(d);
  }
}

void MoveTopLevelWindowBy(NativeHandle handle, Core::C2DPoint offset) {
  if (handle == 0 || (offset.x == 0 && offset.y == 0)) return;
  Core::C2DPoint p = GetNativeWindowPosition(handle);
  MoveTopLevelWindowTo(handle, {p.x + offset.x, p.y + offset.y});
}

void MoveNativeWindowTo(NativeHandle handle, Core::C2DPoint position) {
  if (!IsChildWindow(handle)) return;
  MoveTopLevelWindowTo(handle, position);
}

void MoveNativeWindowBy(NativeHandle handle, Core::C2DPoint offset) {
  if (!IsChildWindow(handle) || (offset.x == 0 && offset.y == 0)) return;
  if (IsVirtualHandle(handle)) {
    const Core::C2DRectangle b = GetVirtualBounds(handle);
    return SetVirtualBounds(handle, {b.x + offset.x, b.y + offset.y, b.width, b.height});
  }
  XWindowAttributes attributes;
  if (!GetAttributes(handle, attributes)) return;
  MoveTopLevelWindowTo(handle, {attributes.x + offset.x, attributes.y + offset.y});
}

void SetNativeClientSize(NativeHandle handle, Core::C2DSize size) {
  if (IsVirtualHandle(handle)) {
    const Core::C2DRectangle b = GetVirtualBounds(handle);
    return SetVirtualBounds(handle, {b.x, b.y, std::max(size.width, 0), std::max(size.height, 0)});
  }
  Display* d = DpyFor(handle);
  if (d == nullptr) return;
  CForeignTrap trap(d, handle);
  const unsigned w = static_cast<unsigned>(std::max(size.width, 1));
  const unsigned h = static_cast<unsigned>(std::max(size.height, 1));
  UpdateSizeLimits(handle, {static_cast<int>(w), static_cast<int>(h)});
  if (NativeWindowRecord* r = FindNativeWindow(handle)) {
    if (r->xParent != 0) r->bounds = {r->bounds.x, r->bounds.y, static_cast<int>(w), static_cast<int>(h)};
    // A window manager or an embedder may size it otherwise.
    r->serverSize = {-1, -1};
  }
  XResizeWindow(d, handle, w, h);
  XFlush(d);
}

void SetNativeOuterSize(NativeHandle handle, Core::C2DSize size) {
  if (handle == 0) return;
  if (IsChildWindow(handle)) {
    SetNativeClientSize(handle, size);
    return;
  }
  const FrameExtents e = GetFrameExtents(handle);
  SetNativeClientSize(handle, {size.width - e.left - e.right, size.height - e.top - e.bottom});
}

Core::C2DPoint NativeClientToScreen(NativeHandle handle, Core::C2DPoint point) {
  const Core::C2DPoint origin = GetNativeClientOrigin(handle);
  return {point.x + origin.x, point.y + origin.y};
}

Core::C2DRectangle GetVirtualScreen() {
  Display* d = Dpy();
  if (d == nullptr) return {};
  const int screen = DefaultScreen(d);
  return {0, 0, DisplayWidth(d, screen), DisplayHeight(d, screen)};
}

Core::C2DRectangle GetWorkArea() {
  const Core::C2DRectangle screen = GetVirtualScreen();
  Display* d = Dpy();
  if (d == nullptr) return screen;
  long desktop = 0;
  if (!ReadCardinals(Root(d), "_NET_CURRENT_DESKTOP", &desktop, 1) || desktop < 0) desktop = 0;
  // Four values per desktop: x, y, width, height.
  std::vector<long> areas(static_cast<std::size_t>(4 * (desktop + 1)));
  if (!ReadCardinals(Root(d), "_NET_WORKAREA", areas.data(), areas.size())) {
    areas.resize(4);
    if (!ReadCardinals(Root(d), "_NET_WORKAREA", areas.data(), 4)) return screen;
    desktop = 0;
  }
  const long* a = &areas[static_cast<std::size_t>(4 * desktop)];
  const long x1 = std::max<long>(a[0], screen.x), y1 = std::max<long>(a[1], screen.y);
  const long x2 = std::min<long>(a[0] + a[2], screen.x + screen.width);
  const long y2 = std::min<long>(a[1] + a[3], screen.y + screen.height);
  if (x2 <= x1 || y2 <= y1) return screen;
  return {static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2 - x1), static_cast<int>(y2 - y1)};
}

Core::C2DPoint ClampToScreen(const Core::C2DRectangle& rect, const Core::C2DRectangle& screen) {
  int x = std::min(rect.x, screen.x + screen.width - std::min(screen.width, rect.width));
  int y = std::min(rect.y, screen.y + screen.height - std::min(screen.height, rect.height));
  return {std::max(x, screen.x), std::max(y, screen.y)};
}

Core::C2DPoint ClampToVirtualScreen(const Core::C2DRectangle& rect) {
  return ClampToScreen(rect, GetVirtualScreen());
}

namespace X11Window {
bool QueryPointer(int& x, int& y, unsigned& mask) {
  Display* d = Dpy();
  if (d == nullptr) return false;
  Window root = None, child = None;
  int wx = 0, wy = 0;
  return XQueryPointer(d, Root(d), &root, &child, &x, &y, &wx, &wy, &mask) != 0;
}
}  // namespace X11Window

Core::C2DPoint GetNativeCursorPosition() {
  int x = 0, y = 0;
  unsigned mask = 0;
  return QueryPointer(x, y, mask) ? Core::C2DPoint{x, y} : Core::C2DPoint{};
}

}  // namespace Wexel::GUI

/*
 * Computes window placement, converts points between client and screen coordinates, and carries
 * out requests on a handle through its framework widget or, without one, through the native layer.
 * Two local helpers bridge the worlds: one finds the widget behind a handle, the other the handle
 * behind an object, 0 if it has none. The placement functions only calculate a position; centring
 * is the one that also moves a window.
 */
#include "gui/windowing/GuiSystemFunctions.h"

#include <algorithm>

#include "gui/windowing/VirtualChildren.h"

namespace Wexel::GUI {

namespace {
// The lookup returns a void pointer, so the cast holds only if exactly an IWidget pointer was
// stored for the handle.
IWidget* FrameworkWidget(NativeHandle handle) { return static_cast<IWidget*>(GetWidgetFromWindow(handle)); }

NativeHandle HandleOf(IObject& object) {
  if (auto* widget = dynamic_cast<IWidget*>(&object)) return widget->GetHandle();
  if (auto* window = dynamic_cast<IWindow*>(&object)) return window->GetHandle();
  return 0;
}
}  // namespace

Core::C2DPoint PlaceOverOwner(NativeHandle owner, Core::C2DSize size) {
  Core::C2DRectangle around;
  if (owner != 0)
    around = {GetNativeWindowPosition(owner), GetNativeOuterSize(owner)};
  else
    around = GetVirtualScreen();
  // Half the spare room goes on each side: 300 wide over an owner at x 100, 800 wide, gives 100 +
  // 250 = 350. A window wider than its owner sticks out evenly, as the difference turns negative.
  const Core::C2DRectangle placed{around.x + (around.width - size.width) / 2,
                                  around.y + (around.height - size.height) / 2, size.width, size.height};
  return ClampToVirtualScreen(placed);
}

Core::C2DPoint PlaceNearPointOverOwner(NativeHandle owner, Core::C2DPoint point, Core::C2DSize size) {
  Core::C2DPoint placed = point;
  if (owner != 0)
    placed = ClampToScreen({point, size}, {GetNativeClientOrigin(owner), GetNativeClientSize(owner)});
  // The work area comes last so that it wins over the owner's client area when the owner reaches
  // beyond it.
  return ClampToScreen({placed, size}, GetWorkArea());
}

void CenterWindowOnOwner(IWindow& window) {
  // A window not yet created has no owner to ask for and is centred on the screen.
  const NativeHandle owner = window.GetHandle() != 0 ? GetNativeOwner(window.GetHandle()) : 0;
  window.SetPosition(PlaceOverOwner(owner, window.GetSize()));
}

Core::C2DPoint ConvertClientToScreen(IObject& object, Core::C2DPoint point) {
  const Core::C2DPoint origin = GetNativeClientOrigin(HandleOf(object));
  return {point.x + origin.x, point.y + origin.y};
}

Core::C2DPoint ConvertScreenToClient(IObject& object, Core::C2DPoint point) {
  const Core::C2DPoint origin = GetNativeClientOrigin(HandleOf(object));
  return {point.x - origin.x, point.y - origin.y};
}

NativeHandle GetTopLevelWindow(IObject& object) { return GetTopLevelAncestor(HandleOf(object)); }

bool IsInActiveWindow(IObject& object) {
  const NativeHandle top = GetTopLevelWindow(object);
  // Without the test for 0, an object without a window would count as active whenever no window
  // is.
  return top != 0 && top == GetActivePopup();
}

void RedrawTransparentWindowsAbove(IWidget& widget, const Core::C2DRectangle& rect) {
  const NativeHandle handle = widget.GetHandle();
  if (handle == 0) return;
  const Core::C2DPoint origin = widget.GetClientOrigin();
  const Core::C2DRectangle screen{rect.x + origin.x, rect.y + origin.y, rect.width, rect.height};
  const std::vector<NativeHandle> siblings = GetVirtualChildren(GetParentIfChild(handle));
  auto it = std::find(siblings.begin(), siblings.end(), handle);
  if (it == siblings.end()) return;
  // Starts one past the widget itself; what follows it in the list is treated as lying above it.
  for (++it; it != siblings.end(); ++it) {
    IWidget* above = FrameworkWidget(*it);
    if (above == nullptr || !IsNativeWindowVisible(*it) || !above->IsTransparent()) continue;
    const Core::C2DPoint o = above->GetClientOrigin();
    const Core::C2DSize s = above->GetSize();
    const int x1 = std::max(screen.x, o.x), y1 = std::max(screen.y, o.y);
    const int x2 = std::min(screen.x + screen.width, o.x + s.width);
    const int y2 = std::min(screen.y + screen.height, o.y + s.height);
    // The overlap is handed over in the upper widget's own coordinates. With screen x 10 to 60 and
    // a widget at x 40, 100 wide, x1 is 40 and x2 is 60, so it redraws 20 pixels from its x 0.
    // Rectangles that merely touch give an empty overlap and no redraw.
    if (x2 > x1 && y2 > y1) above->Redraw({x1 - o.x, y1 - o.y, x2 - x1, y2 - y1}, false);
  }
}

bool IsFrameworkWindow(NativeHandle handle) { return FrameworkWidget(handle) != nullptr; }

Core::C2DSize GetWindowSize(NativeHandle handle) {
  if (IWidget* widget = FrameworkWidget(handle)) return widget->GetSize();
  return GetNativeSize(handle);
}

void SetParentWindow(NativeHandle child, NativeHandle parent) {
  IWidget* c = FrameworkWidget(child);
  IWidget* p = FrameworkWidget(parent);
  // One framework side is not enough: a native parent, or none, takes the native path.
  if (c != nullptr && p != nullptr) {
    c->SetParentWidget(p);
    return;
  }
  SetNativeParent(child, parent);
}

bool IsOpaqueWindow(NativeHandle handle) {
  if (IWidget* widget = FrameworkWidget(handle)) return !widget->IsTransparent();
  return IsOpaqueNativeWindow(handle);
}

void SetWindowOpacity(NativeHandle handle, float opacity) {
  if (IWidget* widget = FrameworkWidget(handle)) {
    widget->SetOpacity(opacity);
    return;
  }
  SetNativeOpacity(handle, opacity);
}

}  // namespace Wexel::GUI

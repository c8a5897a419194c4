// Window-level services on framework objects or native handles. Where a handle
// belongs to a framework widget the widget's own interface does the work, so its
// state stays consistent; otherwise the native function does.
#pragma once

#include "core/Geometry2D.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "gui/windowing/Window.h"

namespace Wexel::GUI {

// Centred on the owner's outer rectangle (without one: on the screen), kept inside
// the virtual screen, moved with the window's SetPosition.
void CenterWindowOnOwner(IWindow& window);
// Where a window of the size goes by that rule before it is created, over the owner
// window (0: the screen), so that it opens there even without a window manager.
Core::C2DPoint PlaceOverOwner(NativeHandle owner, Core::C2DSize size);
// Where a window of the size asked for at the point (its top-left corner, screen coordinates)
// goes: moved into the owner's client area as far as it fits there, then into the work area.
Core::C2DPoint PlaceNearPointOverOwner(NativeHandle owner, Core::C2DPoint point, Core::C2DSize size);
Core::C2DPoint ConvertClientToScreen(IObject& object, Core::C2DPoint point);
Core::C2DPoint ConvertScreenToClient(IObject& object, Core::C2DPoint point);
// The object's window followed up through its parents while they are children.
NativeHandle GetTopLevelWindow(IObject& object);
bool IsInActiveWindow(IObject& object);
// Redraws the overlapping part of every shown, transparent framework widget
// above the widget (rectangle in the widget's client coordinates).
void RedrawTransparentWindowsAbove(IWidget& widget, const Core::C2DRectangle& rect);

bool IsFrameworkWindow(NativeHandle handle);
Core::C2DSize GetWindowSize(NativeHandle handle);
void SetParentWindow(NativeHandle child, NativeHandle parent);
bool IsOpaqueWindow(NativeHandle handle);
void SetWindowOpacity(NativeHandle handle, float opacity);

}  // namespace Wexel::GUI

// Where a menu opened now pops up. A click's menu opens at the pointer; one opened by a key or
// by a script opens at the widget that opens it, wherever the pointer is.
#pragma once

#include "core/Geometry2D.h"
#include "gui/windowing/LightWidgetInterfaces.h"
#include "gui/windowing/WidgetInterfaces.h"

namespace Wexel::GUI {

// The widget's middle on the screen; a light widget outside a host gives its own middle.
Core::C2DPoint GetMiddleOnScreen(ILightWidget& widget);
Core::C2DPoint GetMiddleOnScreen(IWidget& widget);
// The menu's top-left corner (screen coordinates): the pointer while a pointer event is handled,
// else the middle of the widget that opens it.
Core::C2DPoint GetMenuPoint(ILightWidget& opener);
Core::C2DPoint GetMenuPoint(IWidget& opener);
// The same for a menu of a window's own (the editor's menus): a key opens it at the light
// widget that takes the key, a script at the window's middle; without a window, at the pointer.
Core::C2DPoint GetMenuPointIn(NativeHandle window);

}  // namespace Wexel::GUI

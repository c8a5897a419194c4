/*
 * Chooses the screen point for a menu from the kind of input being handled. The pointer position
 * is used during pointer input; otherwise the opener's middle is computed in client coordinates
 * and converted to the screen. The window variant works from native handles and prefers the light
 * widget taking the key.
 */
#include "gui/lightwidgets/MenuPlacement.h"

#include "gui/lightwidgets/LightWidgetAdapter.h"
#include "gui/windowing/GuiSystemFunctions.h"

namespace Wexel::GUI {

Core::C2DPoint GetMiddleOnScreen(ILightWidget& widget) {
  const Core::C2DPoint corner = widget.GetPositionInWindow();
  const Core::C2DSize size = widget.GetSize();
  const Core::C2DPoint middle{corner.x + size.width / 2, corner.y + size.height / 2};
  IWidget* host = widget.GetParentWidget();
  return host != nullptr ? ConvertClientToScreen(*host, middle) : middle;
}

Core::C2DPoint GetMiddleOnScreen(IWidget& widget) {
  const Core::C2DSize size = widget.GetSize();
  return ConvertClientToScreen(widget, {size.width / 2, size.height / 2});
}

Core::C2DPoint GetMenuPoint(ILightWidget& opener) {
  if (GetInputBeingHandled() == InputSource::kPointer) return GetNativeCursorPosition();
  return GetMiddleOnScreen(opener);
}

Core::C2DPoint GetMenuPoint(IWidget& opener) {
  if (GetInputBeingHandled() == InputSource::kPointer) return GetNativeCursorPosition();
  return GetMiddleOnScreen(opener);
}

Core::C2DPoint GetMenuPointIn(NativeHandle window) {
  const InputSource source = GetInputBeingHandled();
  // A null window has no client area to measure, so it falls back to the pointer for every input
  // source.
  if (source == InputSource::kPointer || window == 0) return GetNativeCursorPosition();
  if (ILightWidget* keys = GetLightWidgetTakingKey(); keys != nullptr && source == InputSource::kKeyboard)
    return GetMiddleOnScreen(*keys);
  const Core::C2DPoint origin = GetNativeClientOrigin(window);
  const Core::C2DSize size = GetNativeClientSize(window);
  // Integer halves round down: origin (100, 50) and size 801 by 600 give (500, 350).
  return {origin.x + size.width / 2, origin.y + size.height / 2};
}

}  // namespace Wexel::GUI

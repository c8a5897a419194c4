// What every widget and light widget reads of its element: visibility, focus, mouse
// sensitivity, enabled state and opacity, and, under the element's id, its state and
// input as model objects ("pad.mouse_position.x", "box.key_pressed").
#pragma once

#include "appengine/skinui/handler/SkinUIElementsHandler.h"

namespace Wexel::AppEngine::SkinUI {

// Visibility, focus, mouse sensitivity (mouseSensitiveDefault unless the attribute says
// otherwise), enabled state, opacity, the drag source and drop target and the state and
// input objects under the id. dragImage: what a drag of the widget shows (not owned;
// may be null).
bool ReadWidgetAttributes(CSkinUIElementsHandler& handler, GUI::IWidgetBase& widget,
                          const Containers::IConstNamedAttributes& attributes, bool mouseSensitiveDefault,
                          Graphics::I2DGraphics* dragImage = nullptr);
// The off-screen type ("offscreen_type", "anti_flicker", "buffered") and "redraw_priority"
// of a native widget.
void ReadNativeWidgetOptions(CSkinUIElementsHandler& handler, GUI::IWidget& widget,
                             const Containers::IConstNamedAttributes& attributes);
// The native options, the drag image of a drag source, then ReadWidgetAttributes.
bool ReadNativeWidgetAttributes(CSkinUIElementsHandler& handler, GUI::IWidget& widget,
                                const Containers::IConstNamedAttributes& attributes,
                                bool mouseSensitiveDefault);
// "buffered" or "anti_flicker" and "blend_mode", then ReadWidgetAttributes.
bool ReadLightWidgetAttributes(CSkinUIElementsHandler& handler, GUI::ILightWidget& widget,
                               const Containers::IConstNamedAttributes& attributes,
                               bool mouseSensitiveDefault);

}  // namespace Wexel::AppEngine::SkinUI

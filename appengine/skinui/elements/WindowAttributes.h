// The style flags a window element asks for, and what every window element reads: its
// controller, visibility, modal state, enabled state, opacity, title and position, and
// the window properties a skin drives as model objects ("prefs.visible").
#pragma once

#include <cstdint>
#include <vector>

#include "appengine/skinui/attributes/WidgetProperties.h"
#include "appengine/skinui/handler/WindowController.h"
#include "serialization/NamedAttributes.h"

namespace Wexel::AppEngine {
class CSkinUIElementsHandler;
}

namespace Wexel::AppEngine::SkinUI {

// The generic window's flags: the close and minimise boxes, the maximise box, the
// system menu and the title bar unless "false"; borderless, floating and resizable
// only when "true".
std::uint32_t ReadWindowFlags(const Containers::IConstNamedAttributes& attributes);

// The rows published under a window element's id; the controller gives the window.
const std::vector<TPropertyRow<CWindowController>>& WindowPropertyRows();

// Makes the window's controller (the skin model owns it and disconnects it before the
// window goes), applies the attributes, queues the controller's open command in the
// current open list and publishes the rows the skin refers to. ok is false when a
// published object was refused; the controller is never null.
CWindowController* ReadWindowAttributes(CSkinUIElementsHandler& handler, GUI::CWindow& window,
                                        const Containers::IConstNamedAttributes& attributes, bool& ok);

}  // namespace Wexel::AppEngine::SkinUI

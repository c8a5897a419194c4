// The skin elements that make the data-display widgets.
#pragma once

#include "appengine/skinui/handler/SkinUIElementsHandler.h"

namespace Wexel::DataModel::GUIWidgets {

// Adds them to the handler's vocabulary of both passes (as AddControlElements does).
void AddDisplayElements(AppEngine::CSkinUIElementsHandler& handler);

}  // namespace Wexel::DataModel::GUIWidgets

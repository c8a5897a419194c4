// WEXML_WIDGET and WEXML_WINDOW: a WIDGET (or a window's content) that shows a nested
// skin, and the objects that drive it ("panel.src", "panel.loaded").
#pragma once

#include "appengine/skinui/handler/SkinUIElementsHandler.h"

namespace Wexel::AppEngine::SkinUI {

// Pass 1: the identifiers the nested skin refers to are required of the parent.
void RegisterSubSkinPreParse(CSkinUIElementsHandler& handler);
void RegisterSubSkinElements(CSkinUIElementsHandler& handler);

}  // namespace Wexel::AppEngine::SkinUI

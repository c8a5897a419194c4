// The skin elements that bind one parameter of the skin's model to a knob, slider,
// button, toggle switch, menu button or meter drawn from images, or to their invisible
// mouse-area twins.
#pragma once

#include "appengine/skinui/SkinUIElementsHandler.h"

namespace Wexel::DataModel::GUIWidgets {

// Adds the elements to the handler's vocabulary of both passes; nested skins and
// collection items take them over from it.
void AddParamControlElements(AppEngine::CSkinUIElementsHandler& handler);

}  // namespace Wexel::DataModel::GUIWidgets

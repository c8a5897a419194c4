// The skin elements that make the parameter-control widgets: knobs, sliders, buttons,
// toggle switches, menu buttons and meters drawn from images with their invisible
// mouse-area twins, pads, texts, edit boxes, tooltips and the action buttons.
#pragma once

#include "appengine/skinui/handler/SkinUIElementsHandler.h"

namespace Wexel::DataModel::GUIWidgets {

// Adds all of them to the handler's vocabulary of both passes; nested skins and
// collection items take them over from it.
void AddControlElements(AppEngine::CSkinUIElementsHandler& handler);
// The parts of that vocabulary (TextElements.cpp, TooltipElements.cpp, PadElements.cpp,
// ActionButtonElements.cpp, SystemControlElements.cpp).
void AddTextElements(AppEngine::CSkinUIElementsHandler& handler);
void AddPadElements(AppEngine::CSkinUIElementsHandler& handler);
void AddTooltipElements(AppEngine::CSkinUIElementsHandler& handler);
void AddActionButtonElements(AppEngine::CSkinUIElementsHandler& handler);
void AddSystemControlElements(AppEngine::CSkinUIElementsHandler& handler);

}  // namespace Wexel::DataModel::GUIWidgets

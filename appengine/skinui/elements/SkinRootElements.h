// The root element's settings for the widget a skin fills, and the container elements
// that hold other elements: WIDGET, WINDOW and WEXML_WINDOW's window side.
#pragma once

#include "appengine/skinui/handler/SkinUIElementsHandler.h"

namespace Wexel::AppEngine::SkinUI {

// The report settings and information texts of the root element, which both passes give
// the widget, so that a report of either follows them.
CSkinInformation ReadSkinInformation(const Containers::IConstNamedAttributes& attributes);
// The report settings, information texts, refresh priority, right-click action and
// background the root element gives its widget.
bool ReadRootAttributes(CSkinUIElementsHandler& handler, ISkinWidget& widget,
                        const Containers::IConstNamedAttributes& attributes, bool topLevel);
// "window.opacity" and, for a skin in a window of its own, the objects "window.opacity"
// and "window.loaded" when the skin refers to them.
bool ReadRootOpacity(CSkinUIElementsHandler& handler, ISkinWidget& widget,
                     const Containers::IConstNamedAttributes& attributes);
// WIDGET and WINDOW.
void RegisterContainerElements(CSkinUIElementsHandler& handler);
// WIDGET's begin: a light widget with an empty or coloured background, placed.
bool BeginWidget(CSkinUIElementsHandler& handler, const Containers::IConstNamedAttributes& attributes);
// The end of WIDGET and of the widgets made like it.
bool EndWidget(CSkinUIElementsHandler& handler);
// A window element's begin: the window with its controller, then its content begun by
// `beginContent` from the attributes that belong to the content.
using FBeginContent = bool (*)(CSkinUIElementsHandler&, const Containers::IConstNamedAttributes&);
bool BeginWindowWith(CSkinUIElementsHandler& handler, const Containers::IConstNamedAttributes& attributes,
                     FBeginContent beginContent);

}  // namespace Wexel::AppEngine::SkinUI

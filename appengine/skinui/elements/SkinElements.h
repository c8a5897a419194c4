// The element families of the widget pass that the skin UI builds itself, each
// registered by the file that holds its creators; the element tables
// (SkinUIElementTables.h) register them in turn.
#pragma once

#include "appengine/skinui/handler/SkinUIElementsHandler.h"

namespace Wexel::AppEngine::SkinUI {

// COLUMN, ROW, CELL, LAYER_STACK, TABLE and TABLE_ROW (LayoutCellElements.cpp).
void RegisterLayoutCellElements(CSkinUIElementsHandler& handler);
// "svg" (InlineSvgElement.cpp).
void RegisterInlineSvgElement(CSkinUIElementsHandler& handler);
// IMAGE and CANVAS (ImageCanvasElements.cpp).
void RegisterImageAndCanvasElements(CSkinUIElementsHandler& handler);
// POPUP_MENU, MENU_ITEM, MENU_SEPARATOR and FILE_SELECT_MENU (SkinMenuElements.cpp).
void RegisterMenuElements(CSkinUIElementsHandler& handler);
// LOAD_FONT (FontElement.cpp).
void RegisterFontElement(CSkinUIElementsHandler& handler);

}  // namespace Wexel::AppEngine::SkinUI

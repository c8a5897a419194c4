// Where the element handler stands at one point of a skin: its open parents, layout
// cell, table, 3D parent, open list and text style. Nested skins and collection items
// start from the state of the point where they stand.
#pragma once

#include <cstdint>

#include "gui/graphics/text/Font.h"
#include "gui/layout/TableLayoutCell.h"
#include "gui/windowing/LightWidgetInterfaces.h"
#include "gui/windowing/Window.h"

namespace Wexel::AppEngine {

class ISkinWidgetOpenList;
// What the 3D view elements push as containers of the objects inside them; the objects
// themselves live above this layer, so the handler only keeps pointers.
class ISkin3DObject {
 public:
  virtual ~ISkin3DObject() = default;
};

// The parents of the element being built.
struct CPlacementRecord {
  GUI::IWindow* window = nullptr;
  GUI::IWidget* widget = nullptr;
  GUI::ILightWidget* lightWidget = nullptr;
  // The light widget a native host widget shows.
  GUI::ILightWidget* lightHost = nullptr;
  bool openGL = false;
};

// The last window, native widget and light widget created inside one open parent: the
// next sibling goes after them.
struct CLastCreatedRecord {
  GUI::IWindow* window = nullptr;
  GUI::IWidget* widget = nullptr;
  GUI::ILightWidget* lightWidget = nullptr;
};

// Copied by value; owns nothing but its font description.
struct CHandlerState {
  CHandlerState() = default;
  CHandlerState(const CHandlerState& other) : font(other.font) { CopyValues(other); }
  CHandlerState& operator=(const CHandlerState& other) {
    if (this != &other) {
      font.Assign(other.font);
      CopyValues(other);
    }
    return *this;
  }

  Layout::ILayoutCell* layoutCell = nullptr;
  // The cell's fit-to-content flags at the snapshot: bit 0 width, bit 1 height.
  int layoutCellFit = 0;
  Layout::CTableLayoutCell* table = nullptr;
  Layout::ITableLayoutRow* tableRow = nullptr;
  CPlacementRecord parents;
  CLastCreatedRecord lastCreated;
  ISkin3DObject* parent3D = nullptr;
  ISkin3DObject* closed3D = nullptr;
  // Null while a collection builds its prototype item.
  ISkinWidgetOpenList* openList = nullptr;
  Graphics::CFontDescription font;
  int fontSizeMode = Graphics::kFontSizeCharacter;
  double fontEscapement = 0.0;
  // 0xRRGGBB.
  std::uint32_t textColor = 0;
  bool lightWidgetsAllowed = true;

 private:
  void CopyValues(const CHandlerState& other) {
    layoutCell = other.layoutCell;
    layoutCellFit = other.layoutCellFit;
    table = other.table;
    tableRow = other.tableRow;
    parents = other.parents;
    lastCreated = other.lastCreated;
    parent3D = other.parent3D;
    closed3D = other.closed3D;
    openList = other.openList;
    fontSizeMode = other.fontSizeMode;
    fontEscapement = other.fontEscapement;
    textColor = other.textColor;
    lightWidgetsAllowed = other.lightWidgetsAllowed;
  }
};

}  // namespace Wexel::AppEngine

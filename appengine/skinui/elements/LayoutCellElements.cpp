// The elements that build the layout tree without a widget: COLUMN, ROW, CELL,
// LAYER_STACK, TABLE and TABLE_ROW.
#include <cmath>
#include <cstring>
#include <string>

#include "appengine/skinui/attributes/CellAttributes.h"
#include "appengine/skinui/attributes/SkinUIAttributes.h"
#include "appengine/skinui/elements/SkinElements.h"
#include "core/NumberText.h"
#include "gui/layout/GroupLayoutCell.h"

namespace Wexel::AppEngine::SkinUI {

using Containers::IConstNamedAttributes;

namespace {

bool IsAbsentOrEmpty(const char* text) { return !text || !*text; }

// The whole text a base-10 integer, else 0.
int StrictInt(const char* text) {
  // ParseInt's result is compared with the text's full length, so trailing characters void the
  // number: "12" gives 12, while "12px" has two of four characters read and gives 0.
  int value = 0;
  if (!text || !*text || Core::ParseInt(text, value, 10) != static_cast<int>(std::strlen(text))) return 0;
  return BoundedPixels(value);
}

// The common start of COLUMN, ROW, LAYER_STACK and CELL, which differ just in the layout type they
// pass.
bool BeginGroup(CSkinUIElementsHandler& h, const IConstNamedAttributes& a, Layout::ELayoutType type) {
  h.OpenElementScope(a, false);
  const char* widthText = a.GetAttribute("width");
  const char* heightText = a.GetAttribute("height");
  const int margin = ReadBoundedInt(a, "margin", 0);
  // margin is the fallback for the two directions: margin 4 with h_margin 10 gives 10 across and 4
  // down.
  auto* cell = new Layout::CGroupLayoutCell(
      StrictInt(widthText), StrictInt(heightText), ReadBoundedInt(a, "h_margin", margin),
      ReadBoundedInt(a, "v_margin", margin), ReadBoundedInt(a, "spacing", 0), type);
  const bool read = ReadGroupAttributes(h.GetModelFactory(), *cell, a);
  // Fitting depends on whether text is present, not on the parsed number. A missing or empty width
  // fits the content; "0" fixes it at zero, and so does "12px", which StrictInt reads as 0.
  cell->SetFitContentWidth(IsAbsentOrEmpty(widthText));
  cell->SetFitContentHeight(IsAbsentOrEmpty(heightText));
  // Registered whatever the attribute reading returned, so the cell joins the tree even when this
  // element reports failure.
  const bool added = h.RegisterLayoutCell(cell, a);
  return read && added;
}

bool BeginTable(CSkinUIElementsHandler& h, const IConstNamedAttributes& a) {
  h.OpenElementScope(a, false);
  const int margin = ReadBoundedInt(a, "margin", 0);
  const int spacing = ReadBoundedInt(a, "spacing", 0);
  // -1 means not given, so an explicit -1 also takes the common spacing. With spacing 6 and
  // h_spacing 2, the columns are 2 apart and the rows 6.
  int hSpacing = ReadBoundedInt(a, "h_spacing", -1);
  int vSpacing = ReadBoundedInt(a, "v_spacing", -1);
  if (hSpacing == -1) hSpacing = spacing;
  if (vSpacing == -1) vSpacing = spacing;
  // Built with a size of 0 by 0; the size from the attributes follows through SetIntrinsicSize.
  auto* table = new Layout::CTableLayoutCell(0, 0, ReadBoundedInt(a, "h_margin", margin),
                                             ReadBoundedInt(a, "v_margin", margin), hSpacing, vSpacing);
  h.PushTable(table);
  ReadCellAttributes(h.GetModelFactory(), *table, a);
  const int width = ReadBoundedInt(a, "width", -1);
  const int height = ReadBoundedInt(a, "height", -1);
  // -1 is the mark for an automatic size: it turns on fitting and is also passed on as the
  // intrinsic size. With width 200 and no height, the table is fixed across, fits its content down
  // and gets {200, -1}.
  table->SetFitContentWidth(width == -1);
  table->SetFitContentHeight(height == -1);
  table->SetIntrinsicSize({width, height});
  return h.RegisterLayoutCell(table, a);
}

// "50%" is half the table, "40px" 40 pixels (the leading integer); anything else -1.
Layout::CTableLayoutCell::CRowOptions ReadRowOptions(const IConstNamedAttributes& a) {
  // Values that don't parse or are out of range leave the defaults in place without an error.
  Layout::CTableLayoutCell::CRowOptions options;
  const char* height = a.GetAttribute("height");
  const std::size_t length = height ? std::strlen(height) : 0;
  if (length > 0 && height[length - 1] == '%') {
    double number = 0.0;
    // "50%" is stored as 0.5. The finite test keeps out infinity, which would pass the test for
    // negative numbers.
    if (Core::ParseDouble(height, number) > 0 && std::isfinite(number) && number >= 0.0)
      options.relativeHeight = static_cast<float>(number * 0.01);
  } else if (length > 0) {
    int pixels = 0;
    // Reading a leading integer is enough here, unlike in StrictInt: "12.5" gives 12. "-5" parses
    // but is ignored.
    if (Core::ParseInt(height, pixels, 10) > 0 && pixels >= 0) options.height = BoundedPixels(pixels);
  }
  double flex = 0.0;
  // The range test also drops NaN, for which both comparisons are false.
  if (ReadNumber(a.GetAttribute("flex"), flex) && flex >= 0.0 && flex <= 1e6) options.flex = flex;
  return options;
}

// Makes no layout cell of its own: it opens a scope and starts a row in the table around it.
bool BeginTableRow(CSkinUIElementsHandler& h, const IConstNamedAttributes& a) {
  h.OpenElementScope(a, false);
  // AddTableRow refuses when no table is open. The parser's current file and line go into the
  // message so that the skin's author can find the element.
  if (!h.AddTableRow(ReadRowOptions(a))) {
    const CSkinParser& parser = h.GetParser();
    h.Error(std::string(parser.GetCurrentFile()) + ", line " + std::to_string(parser.GetCurrentLine()) +
            ": Cannot TABLE_ROW element outside a TABLE element.");
    return false;
  }
  return true;
}

bool BeginColumn(CSkinUIElementsHandler& h, const IConstNamedAttributes& a) {
  return BeginGroup(h, a, Layout::kLayoutVertical);
}

bool BeginRow(CSkinUIElementsHandler& h, const IConstNamedAttributes& a) {
  return BeginGroup(h, a, Layout::kLayoutHorizontal);
}

bool BeginLayerStack(CSkinUIElementsHandler& h, const IConstNamedAttributes& a) {
  return BeginGroup(h, a, Layout::kLayoutStack);
}

// The one group element whose direction comes from an attribute instead of its tag.
bool BeginCell(CSkinUIElementsHandler& h, const IConstNamedAttributes& a) {
  return BeginGroup(h, a, ReadCellType(a.GetAttribute("layout_type")));
}

// The frame pops a table with its cell.
bool EndCell(CSkinUIElementsHandler& h) {
  // Closes the scope that the start function opened with OpenElementScope.
  h.PopStyleAndCell();
  return true;
}

// One end function serves all the rows because each start function opens exactly one element
// scope. A new row must do the same or bring its own end function.
constexpr CSkinElementRow kLayoutCellElements[] = {
    {"COLUMN", &BeginColumn, &EndCell},
    {"ROW", &BeginRow, &EndCell},
    {"LAYER_STACK", &BeginLayerStack, &EndCell},
    {"CELL", &BeginCell, &EndCell},
    {"TABLE", &BeginTable, &EndCell},
    {"TABLE_ROW", &BeginTableRow, &EndCell},
};

}  // namespace

void RegisterLayoutCellElements(CSkinUIElementsHandler& handler) {
  handler.RegisterFramedElements(kLayoutCellElements);
}

}  // namespace Wexel::AppEngine::SkinUI

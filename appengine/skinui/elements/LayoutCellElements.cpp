// The elements that build the layout tree without a widget (COLUMN, ROW, CELL,
// LAYER_STACK, TABLE, TABLE_ROW) and the attribute readers every cell shares.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "appengine/model/AttributeNumbers.h"
#include "appengine/skinui/attributes/SkinUIAttributes.h"
#include "appengine/skinui/attributes/WidgetProperties.h"
#include "appengine/skinui/load/SkinUIElementsHandler.h"
#include "core/NumberText.h"
#include "gui/layout/GroupLayoutCell.h"
#include "gui/layout/HostedWidgetLayoutCell.h"

namespace Wexel::AppEngine {

using Containers::IConstNamedAttributes;

namespace {

// Skin sizes, margins and offsets stop far beyond any screen so that the layout's sums
// stay in range.
int Bounded(int value) {
  constexpr int kLimit = CSkinUIElementsHandler::kMaxDevicePixels;
  return std::clamp(value, -kLimit, kLimit);
}

int IntAttribute(const IConstNamedAttributes& a, const char* name, int fallback) {
  return Bounded(IntOr(a.GetAttribute(name), fallback));
}

int AlignOf(const char* text, const char* first, const char* last) {
  if (text && std::strcmp(text, first) == 0) return 0;
  if (text && std::strcmp(text, last) == 0) return 2;
  return 1;
}

Layout::ELayoutType CellType(const char* text) {
  if (text && std::strcmp(text, "row") == 0) return Layout::kLayoutHorizontal;
  if (text && std::strcmp(text, "layer_stack") == 0) return Layout::kLayoutStack;
  return Layout::kLayoutVertical;
}

bool IsAbsentOrEmpty(const char* text) { return !text || !*text; }

// The whole text a base-10 integer, else 0.
int StrictInt(const char* text) {
  int value = 0;
  if (!text || !*text || Core::ParseInt(text, value, 10) != static_cast<int>(std::strlen(text))) return 0;
  return Bounded(value);
}

}  // namespace

bool CSkinUIElementsHandler::ReadCellAttributes(Layout::ILayoutCell& cell, const IConstNamedAttributes& a) {
  if (auto* group = dynamic_cast<Layout::IGroupLayoutCell*>(&cell)) {
    group->SetInternalAlignment({AlignOf(a.GetAttribute("internal_h_align"), "left", "right"),
                                 AlignOf(a.GetAttribute("internal_v_align"), "top", "bottom")});
  }
  cell.SetDisplay(!SkinUI::IsFalse(a.GetAttribute("display")));
  cell.SetOffset({IntAttribute(a, "h_offset", 0), IntAttribute(a, "v_offset", 0)});
  // The scaling was read with the element scope and reaches the cell as it is added.
  cell.SetMinSize({IntAttribute(a, "min_width", -1), IntAttribute(a, "min_height", -1)});
  cell.SetMaxSize({IntAttribute(a, "max_width", -1), IntAttribute(a, "max_height", -1)});
  return SkinUI::ExposeProperties(m_modelFactory, cell, a, SkinUI::CellPropertyRows());
}

bool CSkinUIElementsHandler::ReadGroupAttributes(Layout::CGroupLayoutCell& cell,
                                                 const IConstNamedAttributes& a) {
  const bool ok = ReadCellAttributes(cell, a);
  cell.SetReflow(SkinUI::IsTrue(a.GetAttribute("reflow")));
  cell.SetFlip(SkinUI::IsTrue(a.GetAttribute("flip")));
  double flex = 0.0;
  if (!SkinUI::ReadNumber(a.GetAttribute("spacing_flex"), flex) || !(flex >= 0.0) || flex > 1e6) flex = 0.0;
  cell.SetSpacingFlex(flex);
  if (!ok) return false;
  return SkinUI::ExposeProperties(m_modelFactory, cell, a, SkinUI::GroupPropertyRows());
}

bool CSkinUIElementsHandler::ReadWidgetCellAttributes(Layout::CGroupLayoutCell& cell,
                                                      const IConstNamedAttributes& a) {
  cell.SetLayoutType(CellType(a.GetAttribute("layout_type")));
  if (auto* hosted = dynamic_cast<GUI::CHostedWidgetLayoutCell*>(&cell))
    hosted->SetEnableResize(SkinUI::IsTrue(a.GetAttribute("enable_resize")));
  const int margin = IntAttribute(a, "margin", 0);
  cell.SetHMargin(IntAttribute(a, "h_margin", margin));
  cell.SetVMargin(IntAttribute(a, "v_margin", margin));
  cell.SetSpacing(IntAttribute(a, "spacing", 0));
  const bool ok = ReadGroupAttributes(cell, a);
  Layout::ILayoutCell& plain = cell;
  return SkinUI::ExposeProperties(m_modelFactory, plain, a, SkinUI::WidgetCellRows()) && ok;
}

Layout::CTableLayoutCell* CSkinUIElementsHandler::GetCurrentTable() const {
  return m_tables.empty() ? m_base.table : m_tables.back().table;
}

Layout::ITableLayoutRow* CSkinUIElementsHandler::AddTableRow(
    const Layout::CTableLayoutCell::CRowOptions& options) {
  Layout::CTableLayoutCell* table = GetCurrentTable();
  if (!table) return nullptr;
  // Against the row the handler last knew: an item's content that follows the snapshot
  // of an earlier one must add its rows after that one's.
  Layout::ITableLayoutRow*& current = m_tables.empty() ? m_base.tableRow : m_tables.back().row;
  table->SetCurrentRow(current);
  current = table->AddRow(options);
  if (m_tables.empty()) m_host->AddOwnedRow(current);
  return current;
}

namespace {

bool BeginGroup(CSkinUIElementsHandler& h, const IConstNamedAttributes& a, Layout::ELayoutType type) {
  h.OpenElementScope(a, false);
  const char* widthText = a.GetAttribute("width");
  const char* heightText = a.GetAttribute("height");
  const int margin = IntAttribute(a, "margin", 0);
  auto* cell = new Layout::CGroupLayoutCell(
      StrictInt(widthText), StrictInt(heightText), IntAttribute(a, "h_margin", margin),
      IntAttribute(a, "v_margin", margin), IntAttribute(a, "spacing", 0), type);
  const bool read = h.ReadGroupAttributes(*cell, a);
  cell->SetFitContentWidth(IsAbsentOrEmpty(widthText));
  cell->SetFitContentHeight(IsAbsentOrEmpty(heightText));
  const bool added = h.RegisterLayoutCell(cell, a);
  return read && added;
}

bool BeginTable(CSkinUIElementsHandler& h, const IConstNamedAttributes& a) {
  h.OpenElementScope(a, false);
  const int margin = IntAttribute(a, "margin", 0);
  const int spacing = IntAttribute(a, "spacing", 0);
  int hSpacing = IntAttribute(a, "h_spacing", -1);
  int vSpacing = IntAttribute(a, "v_spacing", -1);
  if (hSpacing == -1) hSpacing = spacing;
  if (vSpacing == -1) vSpacing = spacing;
  auto* table = new Layout::CTableLayoutCell(0, 0, IntAttribute(a, "h_margin", margin),
                                             IntAttribute(a, "v_margin", margin), hSpacing, vSpacing);
  h.PushTable(table);
  h.ReadCellAttributes(*table, a);
  const int width = IntAttribute(a, "width", -1);
  const int height = IntAttribute(a, "height", -1);
  table->SetFitContentWidth(width == -1);
  table->SetFitContentHeight(height == -1);
  table->SetIntrinsicSize({width, height});
  return h.RegisterLayoutCell(table, a);
}

// "50%" is half the table, "40px" 40 pixels (the leading integer); anything else -1.
Layout::CTableLayoutCell::CRowOptions ReadRowOptions(const IConstNamedAttributes& a) {
  Layout::CTableLayoutCell::CRowOptions options;
  const char* height = a.GetAttribute("height");
  const std::size_t length = height ? std::strlen(height) : 0;
  if (length > 0 && height[length - 1] == '%') {
    double number = 0.0;
    if (Core::ParseDouble(height, number) > 0 && std::isfinite(number) && number >= 0.0)
      options.relativeHeight = static_cast<float>(number * 0.01);
  } else if (length > 0) {
    int pixels = 0;
    if (Core::ParseInt(height, pixels, 10) > 0 && pixels >= 0) options.height = Bounded(pixels);
  }
  double flex = 0.0;
  if (SkinUI::ReadNumber(a.GetAttribute("flex"), flex) && flex >= 0.0 && flex <= 1e6) options.flex = flex;
  return options;
}

bool BeginTableRow(CSkinUIElementsHandler& h, const IConstNamedAttributes& a) {
  h.OpenElementScope(a, false);
  if (!h.AddTableRow(ReadRowOptions(a))) {
    const CSkinParser& parser = h.GetParser();
    h.Error(std::string(parser.GetCurrentFile()) + ", line " + std::to_string(parser.GetCurrentLine()) +
            ": Cannot TABLE_ROW element outside a TABLE element.");
    return false;
  }
  return true;
}

}  // namespace

void CSkinUIElementsHandler::RegisterLayoutCellElements() {
  using A = const IConstNamedAttributes&;
  auto end = [this] {
    PopStyleAndCell();
    return true;
  };
  struct CGroupElement {
    const char* name;
    Layout::ELayoutType type;
  };
  for (const CGroupElement& e :
       {CGroupElement{"COLUMN", Layout::kLayoutVertical}, CGroupElement{"ROW", Layout::kLayoutHorizontal},
        CGroupElement{"LAYER_STACK", Layout::kLayoutStack}}) {
    RegisterFramedElement(
        e.name, [this, type = e.type](A a) { return BeginGroup(*this, a, type); }, end);
  }
  RegisterFramedElement(
      "CELL", [this](A a) { return BeginGroup(*this, a, CellType(a.GetAttribute("layout_type"))); }, end);
  // The frame pops the table with the cell.
  RegisterFramedElement(
      "TABLE", [this](A a) { return BeginTable(*this, a); }, end);
  RegisterFramedElement(
      "TABLE_ROW", [this](A a) { return BeginTableRow(*this, a); }, end);
}

}  // namespace Wexel::AppEngine

/*
 * Turns the layout attributes of a skin element into calls on its layout cell. The readers nest:
 * the widget reader sets type, margins and spacing and calls the group reader, which calls the one
 * common to all cells. Each layer has its own table of properties to expose to the skin's model,
 * and a false result means that exposing failed, not that an attribute was malformed.
 */
#include "appengine/skinui/attributes/CellAttributes.h"

#include <algorithm>
#include <cstring>

#include "appengine/model/AttributeNumbers.h"
#include "appengine/skinui/attributes/SkinUIAttributes.h"
#include "appengine/skinui/attributes/WidgetProperties.h"
#include "gui/layout/HostedWidgetLayoutCell.h"

namespace Wexel::AppEngine::SkinUI {

using Containers::IConstNamedAttributes;

namespace {

// 0 for the first word, 2 for the last, and 1, the middle, for anything else, a missing attribute
// included.
int AlignOf(const char* text, const char* first, const char* last) {
  if (text && std::strcmp(text, first) == 0) return 0;
  if (text && std::strcmp(text, last) == 0) return 2;
  return 1;
}

}  // namespace

// Skin sizes, margins and offsets stop far beyond any screen so that the layout's sums
// stay in range.
int BoundedPixels(int value) {
  // The bound is symmetric, so negative offsets and the -1 used for absent size limits pass
  // unchanged.
  constexpr int kLimit = kMaxDevicePixels;
  return std::clamp(value, -kLimit, kLimit);
}

int ReadBoundedInt(const IConstNamedAttributes& a, const char* name, int fallback) {
  return BoundedPixels(IntOr(a.GetAttribute(name), fallback));
}

Layout::ELayoutType ReadCellType(const char* text) {
  if (text && std::strcmp(text, "row") == 0) return Layout::kLayoutHorizontal;
  if (text && std::strcmp(text, "layer_stack") == 0) return Layout::kLayoutStack;
  return Layout::kLayoutVertical;
}

bool ReadCellAttributes(CSkinModelFactory& f, Layout::ILayoutCell& cell, const IConstNamedAttributes& a) {
  if (auto* group = dynamic_cast<Layout::IGroupLayoutCell*>(&cell)) {
    group->SetInternalAlignment({AlignOf(a.GetAttribute("internal_h_align"), "left", "right"),
                                 AlignOf(a.GetAttribute("internal_v_align"), "top", "bottom")});
  }
  // Shown unless the attribute reads as false, so a cell without it is displayed.
  cell.SetDisplay(!IsFalse(a.GetAttribute("display")));
  cell.SetOffset({ReadBoundedInt(a, "h_offset", 0), ReadBoundedInt(a, "v_offset", 0)});
  // The scaling was read with the element scope and reaches the cell as it is added.
  cell.SetMinSize({ReadBoundedInt(a, "min_width", -1), ReadBoundedInt(a, "min_height", -1)});
  cell.SetMaxSize({ReadBoundedInt(a, "max_width", -1), ReadBoundedInt(a, "max_height", -1)});
  return ExposeProperties(f, cell, a, CellPropertyRows());
}

bool ReadGroupAttributes(CSkinModelFactory& f, Layout::CGroupLayoutCell& cell,
                         const IConstNamedAttributes& a) {
  // The result is kept rather than returned at once, so that reflow, flip and flex are applied
  // even when exposing failed.
  const bool ok = ReadCellAttributes(f, cell, a);
  cell.SetReflow(IsTrue(a.GetAttribute("reflow")));
  cell.SetFlip(IsTrue(a.GetAttribute("flip")));
  double flex = 0.0;
  // The negated comparison also catches NaN. Values out of range fall back to 0 and are not
  // clamped: 2e6 gives 0, not 1e6.
  if (!ReadNumber(a.GetAttribute("spacing_flex"), flex) || !(flex >= 0.0) || flex > 1e6) flex = 0.0;
  cell.SetSpacingFlex(flex);
  if (!ok) return false;
  return ExposeProperties(f, cell, a, GroupPropertyRows());
}

bool ReadWidgetCellAttributes(CSkinModelFactory& f, Layout::CGroupLayoutCell& cell,
                              const IConstNamedAttributes& a) {
  cell.SetLayoutType(ReadCellType(a.GetAttribute("layout_type")));
  if (auto* hosted = dynamic_cast<GUI::CHostedWidgetLayoutCell*>(&cell))
    hosted->SetEnableResize(IsTrue(a.GetAttribute("enable_resize")));
  // The common margin serves as the fallback of both directions: margin 8 with h_margin 2 gives 2
  // across and 8 down.
  const int margin = ReadBoundedInt(a, "margin", 0);
  cell.SetHMargin(ReadBoundedInt(a, "h_margin", margin));
  cell.SetVMargin(ReadBoundedInt(a, "v_margin", margin));
  cell.SetSpacing(ReadBoundedInt(a, "spacing", 0));
  const bool ok = ReadGroupAttributes(f, cell, a);
  Layout::ILayoutCell& plain = cell;
  // Exposing stands before ok in the condition, so it runs even when the group's part failed.
  return ExposeProperties(f, plain, a, WidgetCellRows()) && ok;
}

}  // namespace Wexel::AppEngine::SkinUI

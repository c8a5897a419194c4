// What every layout cell, group cell and widget cell reads of its element: display,
// offsets, size bounds, alignment, margins, spacing and flex, and the cell's options the
// skin's model exposes under the element's id.
#pragma once

#include "appengine/model/SkinModelFactory.h"
#include "gui/layout/GroupLayoutCell.h"
#include "serialization/NamedAttributes.h"

namespace Wexel::AppEngine::SkinUI {

// The integer attribute (fallback when absent), kept far inside what the layout's sums
// can hold.
int ReadBoundedInt(const Containers::IConstNamedAttributes& attributes, const char* name, int fallback);
// A value the layout's sums can hold.
int BoundedPixels(int value);
// "row", "layer_stack", else vertical.
Layout::ELayoutType ReadCellType(const char* text);

bool ReadCellAttributes(CSkinModelFactory& factory, Layout::ILayoutCell& cell,
                        const Containers::IConstNamedAttributes& attributes);
bool ReadGroupAttributes(CSkinModelFactory& factory, Layout::CGroupLayoutCell& cell,
                         const Containers::IConstNamedAttributes& attributes);
// A widget's own cell: the group options and id + ".visible".
bool ReadWidgetCellAttributes(CSkinModelFactory& factory, Layout::CGroupLayoutCell& cell,
                              const Containers::IConstNamedAttributes& attributes);

}  // namespace Wexel::AppEngine::SkinUI

// What the settings pages share to lay out controls and labels in code: sizes are given
// at scale one and the layout scales them to the display.
#pragma once

#include "core/Geometry2D.h"
#include "gui/graphics/text/Font.h"
#include "gui/layout/LayoutOptions.h"
#include "gui/windowing/LightWidgetInterfaces.h"
#include "gui/windowing/WidgetInterfaces.h"

namespace Wexel::Layout {
class ILayoutCell;
}

namespace Wexel::Audio::Plugin::SettingsLayout {

constexpr int kLeft = 0;
constexpr int kCentre = 1;
constexpr int kTop = 0;

Layout::CLayoutOptions Aligned(int h, int v);
// The cell gives the widget its size at the layout's scale.
Layout::ILayoutCell* SizedCell(GUI::IWidget* widget, Core::C2DSize size);
// A text label under the light root, sized to its text, in a cell of its own.
Layout::ILayoutCell* LabelCell(GUI::ILightWidget* root, const char* text, const Graphics::IFont& font);

}  // namespace Wexel::Audio::Plugin::SettingsLayout

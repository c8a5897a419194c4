/*
 * Builds the cell from the widget's current content size and visibility, so the widget and its
 * content graphics must exist by then.
 */
#include "gui/layout/LightWidgetLayoutCell.h"

namespace Wexel::GUI {

CLightWidgetLayoutCell::CLightWidgetLayoutCell(ILightWidget* widget, int hMargin, int vMargin, int spacing,
                                               Layout::ELayoutType type)
    : CHostedWidgetLayoutCell(widget->GetContentGraphics()->GetSize(), widget->IsShown(), hMargin, vMargin,
                              spacing, type),
      m_widget(widget) {}

}  // namespace Wexel::GUI

/*
 * Starts a hosted cell from a native widget and measures that widget's frame.
 */
#include "gui/layout/WidgetLayoutCell.h"

namespace Wexel::GUI {

CWidgetLayoutCell::CWidgetLayoutCell(IWidget* widget, int hMargin, int vMargin, int spacing,
                                     Layout::ELayoutType type)
    : CHostedWidgetLayoutCell(widget->GetSize(), widget->IsShown(), hMargin, vMargin, spacing, type),
      m_widget(widget) {}

Core::C2DSize CWidgetLayoutCell::GetFrameExtent() {
  const Core::C2DSize size = m_widget->GetSize();
  const Core::C2DRectangle client = m_widget->GetClientArea();
  // A window 200 wide whose client area starts at 8 and is 184 wide gives 200 - 192 = 8.
  return {size.width - (client.x + client.width), size.height - (client.y + client.height)};
}

}  // namespace Wexel::GUI

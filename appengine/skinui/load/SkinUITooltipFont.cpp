#include "appengine/skinui/load/SkinUIElementsHandler.h"
#include "gui/controls/Tooltip.h"

namespace Wexel::AppEngine {

const Graphics::IFont& CSkinUIElementsHandler::GetDefaultTooltipFont() {
  if (!m_tooltipFont) {
    // The tooltip control knows its font when it is made: no window has to open.
    GUI::Widgets::CTooltip tip(0);
    m_tooltipFont =
        std::make_unique<Graphics::CSharedFont>(&Graphics::GetFontManager(), tip.GetFont().GetDescription());
  }
  return *m_tooltipFont;
}

}  // namespace Wexel::AppEngine

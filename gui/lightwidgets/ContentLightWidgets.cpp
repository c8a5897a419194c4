/*
 * Each constructor connects the widget to its drawing object in its own body, when that object
 * exists, and each destructor disconnects it before the members are destroyed.
 */
#include "gui/lightwidgets/ContentLightWidgets.h"

#include "gui/windowing/NativeWindowFunctions.h"

namespace Wexel::GUI::LightWidgets {

namespace {
Graphics::CRGBColor ToColor(const SystemColor& c) { return {c.red, c.green, c.blue}; }
}  // namespace

CGraphicsLightWidget::CGraphicsLightWidget(Graphics::I2DGraphics* graphics, bool owned)
    : m_content(graphics, owned ? 1 : 0) {
  ConnectGraphics();
}

// The subscriptions go while the graphics still exist.
CGraphicsLightWidget::~CGraphicsLightWidget() { DisconnectGraphics(); }

// The drawer is given a pointer to m_text, so m_text must stay declared before it and be destroyed
// after it.
CTextLightWidget::CTextLightWidget(bool transparent, bool autoSize) : m_drawer(&m_text, autoSize) {
  m_drawer.SetTransparent(transparent);
  m_drawer.SetBackgroundColor(ToColor(GetSystemColor(3)));
  m_drawer.SetTextColor(ToColor(GetSystemColor(0)));
  ConnectGraphics();
}

CTextLightWidget::~CTextLightWidget() { DisconnectGraphics(); }

CBitmapLightWidget::CBitmapLightWidget() { ConnectGraphics(); }

CBitmapLightWidget::~CBitmapLightWidget() { DisconnectGraphics(); }

}  // namespace Wexel::GUI::LightWidgets

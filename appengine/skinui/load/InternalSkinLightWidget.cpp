#include "appengine/skinui/load/InternalSkinLightWidget.h"

namespace Wexel::AppEngine {

void CSkinWidgetMouseTarget::OnRightClick(const GUI::IMouseEvent&) {
  if (Core::ICommand* action = m_rightClick.Get()) {
    action->Execute();
  } else if (Core::ICommand* fallback = m_fallback.Get()) {
    fallback->Execute();
  }
}

void CSkinWidgetMouseTarget::OnLeftClick(const GUI::IMouseEvent& e) {
  if (e.IsModifierDown(GUI::Modifier::Control)) {
    OnRightClick(e);
  } else {
    CMouseTarget::OnLeftClick(e);
  }
}

CInternalSkinLightWidget::CInternalSkinLightWidget() { ConnectGraphics(); }

// The subscriptions go while the wrapper still exists.
CInternalSkinLightWidget::~CInternalSkinLightWidget() { DisconnectGraphics(); }

Graphics::I2DGraphics* CInternalSkinLightWidget::SetBackground(Graphics::I2DGraphics* background) {
  Graphics::I2DGraphics* previous = m_background.Wrap(background);
  // The same size sends no size event, yet the picture changed.
  InvalidateAll();
  return previous;
}

}  // namespace Wexel::AppEngine

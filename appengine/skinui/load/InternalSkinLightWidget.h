// What a skin widget and a nested skin's light widget share: the root light widget of
// the skin, whose background can be replaced in place, and its mouse target with the
// right-click actions.
#pragma once

#include "appengine/skinui/load/GraphicsWrapper.h"
#include "core/Ownership.h"
#include "gui/lightwidgets/LightWidget.h"

namespace Wexel::AppEngine {

// A right click runs the right-click action, else the fall-back action; a left click
// with Ctrl held counts as a right click (one-button mice). Every other event goes to
// the target it is built on.
class CSkinWidgetMouseTarget : public GUI::CMouseTarget {
 public:
  explicit CSkinWidgetMouseTarget(GUI::IMouseTarget* base = nullptr) : CMouseTarget(base) {}

  // owned: deleted when replaced by another object or with the target.
  void SetRightClickAction(Core::ICommand* action, bool owned) {
    m_rightClick.SetObject(action, owned ? 1 : 0);
  }
  void SetFallbackAction(Core::ICommand* action, bool owned) { m_fallback.SetObject(action, owned ? 1 : 0); }
  Core::ICommand* GetRightClickAction() const noexcept { return m_rightClick.Get(); }
  Core::ICommand* GetFallbackAction() const noexcept { return m_fallback.Get(); }

  void OnRightClick(const GUI::IMouseEvent& e) override;
  void OnLeftClick(const GUI::IMouseEvent& e) override;

 private:
  Core::TOwnership<Core::ICommand> m_rightClick;
  Core::TOwnership<Core::ICommand> m_fallback;
};

// Held by value by the widget that shows a skin; the skin's light widgets are its
// children.
class CInternalSkinLightWidget : public GUI::CLightWidget {
 public:
  CInternalSkinLightWidget();
  ~CInternalSkinLightWidget() override;

  Graphics::I2DGraphics* GetContentGraphics() override { return &m_background; }
  GUI::IMouseTarget* GetMouseHandler() override { return &m_mouse; }

  // The new background (not owned; may be null) takes the widget's size and is drawn at
  // once; the previous one goes back to the caller.
  Graphics::I2DGraphics* SetBackground(Graphics::I2DGraphics* background);
  Graphics::I2DGraphics* GetBackground() const noexcept { return m_background.GetWrapped(); }
  CSkinWidgetMouseTarget& GetSkinMouseTarget() noexcept { return m_mouse; }

 private:
  GraphicsWrapper m_background;
  CSkinWidgetMouseTarget m_mouse{&m_mouseHandler};
};

}  // namespace Wexel::AppEngine

// The image buttons: the stepping parameter button over a film strip, the momentary
// toggle switch and the action button over one image per pushable state.
#pragma once

#include "gui/lightwidgets/LightWidget.h"
#include "widgets/controls/bindings/ActionControl.h"
#include "widgets/controls/images/ImageParamKnob.h"
#include "widgets/controls/images/PushableImageGraphics.h"
#include "widgets/controls/input/ButtonUserControls.h"

namespace Wexel::DataModel::GUIWidgets {

// Each click moves the parameter one position on; the frame follows the value, the
// strip the pushable state.
class CGUIImageParamButton : public GUI::CLightWidget {
 public:
  explicit CGUIImageParamButton(ICaptureParam* param = nullptr);
  ~CGUIImageParamButton() override;

  GUI::IKeyboardTarget* GetKeyboardHandler() override { return &m_user; }
  GUI::IMouseTarget* GetMouseHandler() override { return &m_user; }
  Graphics::I2DGraphics* GetContentGraphics() override { return &m_graphics; }

  void SetLoop(bool loop) noexcept { m_user.SetLoop(loop); }
  bool GetLoop() const noexcept { return m_user.GetLoop(); }

  Controls::CParamControl& GetBinding() noexcept { return m_binding; }
  CPushableWidgetState& GetState() noexcept { return m_state; }
  CParamKnobGraphics& GetKnobGraphics() noexcept { return m_graphics; }
  CButtonUserControl& GetUserControl() noexcept { return m_user; }

 private:
  Controls::CParamControl m_binding;
  CPushableWidgetState m_state;
  CParamKnobGraphics m_graphics;
  CButtonUserControl m_user;
};

// The parameter at its maximum (position 1) exactly while the switch is held.
class CGUIImageParamToggleSwitch : public GUI::CLightWidget {
 public:
  explicit CGUIImageParamToggleSwitch(ICaptureParam* param = nullptr);
  ~CGUIImageParamToggleSwitch() override;

  GUI::IKeyboardTarget* GetKeyboardHandler() override { return &m_user; }
  GUI::IMouseTarget* GetMouseHandler() override { return &m_user; }
  Graphics::I2DGraphics* GetContentGraphics() override { return &m_graphics; }

  Controls::CParamControl& GetBinding() noexcept { return m_binding; }
  CPushableWidgetState& GetState() noexcept { return m_state; }
  CPushableImageWidgetGraphics& GetImageGraphics() noexcept { return m_graphics; }
  CToggleSwitchUserControl& GetUserControl() noexcept { return m_user; }

 private:
  Controls::CParamControl m_binding;
  CPushableWidgetState m_state;
  CPushableImageWidgetGraphics m_graphics;
  CToggleSwitchUserControl m_user;
};

// Runs its action on a click (and a second action on a right click); enabled exactly
// while its action is.
class CGUIImageActionButton : public GUI::CLightWidget {
 public:
  explicit CGUIImageActionButton(Objects::IConstAction* action = nullptr,
                                 Objects::IConstAction* rightClickAction = nullptr);
  ~CGUIImageActionButton() override;

  GUI::IKeyboardTarget* GetKeyboardHandler() override { return &m_user; }
  GUI::IMouseTarget* GetMouseHandler() override { return &m_user; }
  Graphics::I2DGraphics* GetContentGraphics() override { return &m_graphics; }

  Controls::CActionControl& GetActionBinding() noexcept { return m_action; }
  Controls::CActionControl& GetRightClickActionBinding() noexcept { return m_rightClickAction; }
  CPushableWidgetState& GetState() noexcept { return m_state; }
  CPushableImageWidgetGraphics& GetImageGraphics() noexcept { return m_graphics; }
  CActionButtonUserControl& GetUserControl() noexcept { return m_user; }

 private:
  void OnActionEnableChanged() { Enable(m_action.IsEnabled()); }

  Controls::CActionControl m_action;
  Controls::CActionControl m_rightClickAction;
  CPushableWidgetState m_state;
  CPushableImageWidgetGraphics m_graphics;
  CActionButtonUserControl m_user;
  Core::TCommand<CGUIImageActionButton> m_enableFollower{this, &CGUIImageActionButton::OnActionEnableChanged};
};

}  // namespace Wexel::DataModel::GUIWidgets

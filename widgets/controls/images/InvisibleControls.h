// The invisible controls: a rectangle of the editor that takes the mouse and the keys
// of a knob, a stepping button, a momentary switch, an action button or a menu button
// and draws nothing; the skin draws the look with images bound to the same value.
#pragma once

#include "gui/graphics/surface/EmptyGraphics.h"
#include "gui/lightwidgets/LightWidget.h"
#include "widgets/controls/images/ImageParamMenuButton.h"
#include "widgets/controls/input/ButtonUserControls.h"
#include "widgets/controls/input/KnobUserControls.h"

namespace Wexel::DataModel::GUIWidgets {

// Hit everywhere inside its size, drawing nothing.
class CInvisibleControlBase : public GUI::CLightWidget {
 public:
  CInvisibleControlBase();
  ~CInvisibleControlBase() override;
  Graphics::I2DGraphics* GetContentGraphics() override { return &m_graphics; }
  Graphics::C2DEmptyGraphics& GetEmptyGraphics() noexcept { return m_graphics; }

 private:
  Graphics::C2DEmptyGraphics m_graphics{true, true};
};

// One binding serves both the mouse and the keyboard handler, so a drag and a key press change the
// same parameter.
class CGUIInvisibleParamKnob : public CInvisibleControlBase {
 public:
  explicit CGUIInvisibleParamKnob(ICaptureParam* param = nullptr, System::ITimerProvider* timers = nullptr);
  GUI::IKeyboardTarget* GetKeyboardHandler() override { return &m_keyboard; }
  GUI::IMouseTarget* GetMouseHandler() override { return &m_mouse; }

  // Keeps both handlers on one range; nothing in this class derives it from the size, unlike the
  // invisible slider, so the owner sets it.
  void SetPixelRange(int pixels);
  // Only the drag has a direction; the keyboard handler is not told.
  void SetOrientation(bool horizontal) { m_mouse.SetHorizontal(horizontal); }
  Controls::CParamControl& GetBinding() noexcept { return m_binding; }
  CPushableWidgetState& GetState() noexcept { return m_state; }
  CParamKnobMouseControl& GetMouseControl() noexcept { return m_mouse; }
  CParamKnobKeyboardControl& GetKeyboardControl() noexcept { return m_keyboard; }

 private:
  // Members are built in this order: the handlers take the addresses of the binding and the state,
  // which must come first and, being destroyed in reverse, outlive them.
  Controls::CParamControl m_binding;
  CPushableWidgetState m_state;
  CParamKnobMouseControl m_mouse;
  CParamKnobKeyboardControl m_keyboard;
  // Given to the keyboard handler as its focus-lost command, so losing the focus also ends a drag
  // under way on the mouse handler.
  Core::TCommand<CParamKnobMouseControl> m_endGesture{&m_mouse, &CParamKnobMouseControl::EndGesture};
};

// A single user control is both the mouse and the keyboard target, so both inputs share its state
// and its loop setting.
class CGUIInvisibleParamButton : public CInvisibleControlBase {
 public:
  explicit CGUIInvisibleParamButton(ICaptureParam* param = nullptr);
  GUI::IKeyboardTarget* GetKeyboardHandler() override { return &m_user; }
  GUI::IMouseTarget* GetMouseHandler() override { return &m_user; }

  void SetLoop(bool loop) noexcept { m_user.SetLoop(loop); }
  bool IsLoop() const noexcept { return m_user.GetLoop(); }
  Controls::CParamControl& GetBinding() noexcept { return m_binding; }
  CPushableWidgetState& GetState() noexcept { return m_state; }
  CButtonUserControl& GetUserControl() noexcept { return m_user; }

 private:
  Controls::CParamControl m_binding;
  CPushableWidgetState m_state;
  CButtonUserControl m_user;
};

// Its constructor fixes the binding at two positions; one user control takes both mouse and keys.
class CGUIInvisibleParamToggleSwitch : public CInvisibleControlBase {
 public:
  explicit CGUIInvisibleParamToggleSwitch(ICaptureParam* param = nullptr);
  GUI::IKeyboardTarget* GetKeyboardHandler() override { return &m_user; }
  GUI::IMouseTarget* GetMouseHandler() override { return &m_user; }

  Controls::CParamControl& GetBinding() noexcept { return m_binding; }
  CPushableWidgetState& GetState() noexcept { return m_state; }
  CToggleSwitchUserControl& GetUserControl() noexcept { return m_user; }

 private:
  Controls::CParamControl m_binding;
  CPushableWidgetState m_state;
  CToggleSwitchUserControl m_user;
};

// Enabled exactly while its action is.
class CGUIInvisibleActionButton : public CInvisibleControlBase {
 public:
  explicit CGUIInvisibleActionButton(Objects::IConstAction* action = nullptr,
                                     Objects::IConstAction* rightClickAction = nullptr);
  ~CGUIInvisibleActionButton() override;
  GUI::IKeyboardTarget* GetKeyboardHandler() override { return &m_user; }
  GUI::IMouseTarget* GetMouseHandler() override { return &m_user; }

  Controls::CActionControl& GetActionBinding() noexcept { return m_action; }
  Controls::CActionControl& GetRightClickActionBinding() noexcept { return m_rightClickAction; }
  CPushableWidgetState& GetState() noexcept { return m_state; }
  CActionButtonUserControl& GetUserControl() noexcept { return m_user; }

 private:
  // Reads the main action only; the right-click action's enable state is not consulted here.
  void OnActionEnableChanged() { Enable(m_action.IsEnabled()); }

  Controls::CActionControl m_action;
  Controls::CActionControl m_rightClickAction;
  CPushableWidgetState m_state;
  CActionButtonUserControl m_user;
  // Declared after m_action and so destroyed before it; the destructor removes it from the enable
  // events first.
  Core::TCommand<CGUIInvisibleActionButton> m_enableFollower{
      this, &CGUIInvisibleActionButton::OnActionEnableChanged};
};

// The holder comes first among the bases because the button base receives the address of its
// action: it is built before the button and destroyed after it.
class CGUIInvisibleParamDropDownList : private Private::CDropDownActionHolder,
                                       public CGUIInvisibleActionButton {
 public:
  explicit CGUIInvisibleParamDropDownList(ICaptureParam* param = nullptr,
                                          System::ITimerProvider* timers = nullptr);
  // Replaces the button's target with the drop-down handler, which was given the button's own user
  // control at construction.
  GUI::IKeyboardTarget* GetKeyboardHandler() override { return &m_dropDownUser; }
  GUI::IMouseTarget* GetMouseHandler() override { return &m_dropDownUser; }

  CDropDownListButtonAction& GetDropDownAction() noexcept { return m_dropDownAction; }
  // The parameter is bound inside the drop-down action, so this class keeps no binding of its own.
  Controls::CParamControl& GetBinding() noexcept { return m_dropDownAction.GetBinding(); }
  CSkinParamDropDownUserControl& GetDropDownUserControl() noexcept { return m_dropDownUser; }

 private:
  // Built after the button base, whose user control it is given, and destroyed before it.
  CSkinParamDropDownUserControl m_dropDownUser;
};

}  // namespace Wexel::DataModel::GUIWidgets

// The mouse and keyboard handlers of the pushed controls: the stepping button, the
// momentary toggle switch and the action button. Each push is one capture on the
// binding; a push the pointer leaves, or the focus leaves, is released without a step or
// an action, so every begin meets its end.
#pragma once

#include "core/StateObjects.h"
#include "gui/lightwidgets/InputTargets.h"
#include "widgets/controls/bindings/ActionControl.h"
#include "widgets/controls/bindings/ParamBindings.h"
#include "widgets/controls/input/PushableWidgetState.h"

namespace Wexel::DataModel::GUIWidgets {

// Each click moves the parameter to its next position, looping to the first (or staying
// at the last). The keyboard part is enabled at construction ("default keys").
class CButtonUserControl : public GUI::CMouseTarget, public GUI::CKeyboardTarget, public Core::CEnable {
 public:
  // Nothing is owned; widget, binding and state outlive the handler.
  CButtonUserControl(GUI::IMouseTarget* nextMouse, GUI::IKeyboardTarget* nextKeys, GUI::ILightWidget* widget,
                     Controls::IParamControl* binding, CPushableWidgetState* state);

  void OnLeftButtonDown(const GUI::IMouseEvent& e) override;
  void OnLeftButtonUp(const GUI::IMouseEvent& e) override;
  void OnLeftDoubleClick(const GUI::IMouseEvent& e) override;
  void OnRightButtonDown(const GUI::IMouseEvent& e) override;
  void OnRightButtonUp(const GUI::IMouseEvent& e) override;
  void OnMouseEnter(const GUI::IMouseEvent& e) override;
  void OnMouseLeave(const GUI::IMouseEvent& e) override;

  void OnKeyDown(const GUI::IKeyEvent& e) override;
  void OnKeyUp(const GUI::IKeyEvent& e) override;
  bool HandlesKey(const GUI::IKeyEvent& e) override;
  // Releases a push without a step and ends the reset the right button holds.
  void OnFocusLost(const GUI::IEvent& e) override;

  void SetLoop(bool loop) noexcept { m_loop = loop; }
  bool GetLoop() const noexcept { return m_loop; }
  // A modifier code (EModifierKey).
  void SetResetModifierKey(int modifier) noexcept { m_resetModifier = modifier; }
  // The shared press and release; a release with apply steps once.
  void SetPushed(bool pushed, bool apply);

 private:
  void StepOnce();
  void Reset();

  GUI::ILightWidget* m_widget;
  bool m_pushedOnLeave = false;
  bool m_rightReset = false;
  Controls::IParamControl* m_binding;
  CPushableWidgetState* m_state;
  bool m_loop = true;
  int m_resetModifier = kModifierAlt;
};

// Holds the parameter at position 1 while pressed and at 0 otherwise.
class CToggleSwitchUserControl : public GUI::CMouseTarget, public GUI::CKeyboardTarget, public Core::CEnable {
 public:
  CToggleSwitchUserControl(GUI::IMouseTarget* nextMouse, GUI::IKeyboardTarget* nextKeys,
                           Controls::IParamControl* binding, CPushableWidgetState* state);

  void OnLeftButtonDown(const GUI::IMouseEvent& e) override;
  void OnLeftButtonUp(const GUI::IMouseEvent& e) override;
  void OnLeftDoubleClick(const GUI::IMouseEvent& e) override;
  void OnMouseEnter(const GUI::IMouseEvent& e) override;
  void OnMouseLeave(const GUI::IMouseEvent& e) override;

  void OnKeyDown(const GUI::IKeyEvent& e) override;
  void OnKeyUp(const GUI::IKeyEvent& e) override;
  bool HandlesKey(const GUI::IKeyEvent& e) override;
  void OnFocusLost(const GUI::IEvent& e) override;

  void SetPushed(bool pushed);
  bool IsHeld() const noexcept { return m_held; }

 private:
  bool m_held = false;
  bool m_pushedOnLeave = false;
  Controls::IParamControl* m_binding;
  CPushableWidgetState* m_state;
};

// Runs the action at the release over the widget (or at the press), the right-click
// action for the right button; both bindings are captured around every push.
class CActionButtonUserControl : public GUI::CMouseTarget, public GUI::CKeyboardTarget, public Core::CEnable {
 public:
  CActionButtonUserControl(GUI::IMouseTarget* nextMouse, GUI::IKeyboardTarget* nextKeys,
                           GUI::IWidgetBase* widget, Controls::CActionControl* action,
                           Controls::CActionControl* rightClickAction, CPushableWidgetState* state);

  void SetExecuteOnMouseDown(bool on) noexcept { m_executeOnDown = on; }

  void OnLeftButtonDown(const GUI::IMouseEvent& e) override;
  void OnLeftButtonUp(const GUI::IMouseEvent& e) override;
  void OnLeftDoubleClick(const GUI::IMouseEvent& e) override;
  void OnRightButtonDown(const GUI::IMouseEvent& e) override;
  void OnRightButtonUp(const GUI::IMouseEvent& e) override;
  void OnRightDoubleClick(const GUI::IMouseEvent& e) override;
  void OnMouseEnter(const GUI::IMouseEvent& e) override;
  void OnMouseLeave(const GUI::IMouseEvent& e) override;

  void OnKeyDown(const GUI::IKeyEvent& e) override;
  void OnKeyUp(const GUI::IKeyEvent& e) override;
  bool HandlesKey(const GUI::IKeyEvent& e) override;
  void OnFocusLost(const GUI::IEvent& e) override;

  // button 0: the action, 1: the right-click action; above 1 nothing.
  void SetPushed(bool pushed, bool run, int button);

 private:
  void Press(int button);
  void Release(int button);
  void Run(int button);
  void BeginCaptures();
  void EndCaptures();

  GUI::IWidgetBase* m_widget;
  bool m_pushedWhenLeft = false;
  bool m_executeOnDown = false;
  // While the action runs (a menu's loop), releases that reach the button belong to that push.
  bool m_running = false;
  Controls::CActionControl* m_action;
  Controls::CActionControl* m_rightClickAction;
  CPushableWidgetState* m_state;
};

}  // namespace Wexel::DataModel::GUIWidgets

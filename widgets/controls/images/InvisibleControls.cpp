/*
 * Wires the invisible controls to their input handlers: the binding and the state are built first,
 * then the handlers that receive their addresses. The constructor bodies add what needs finished
 * members, such as the focus-lost command, the two positions of the switch and the enable state of
 * the action button.
 */
#include "widgets/controls/images/InvisibleControls.h"

namespace Wexel::DataModel::GUIWidgets {

CInvisibleControlBase::CInvisibleControlBase() {
  ConnectGraphics();
  SetAutoFocus(true);
}

CInvisibleControlBase::~CInvisibleControlBase() { DisconnectGraphics(); }

CGUIInvisibleParamKnob::CGUIInvisibleParamKnob(ICaptureParam* param, System::ITimerProvider* timers)
    : m_binding(param),
      m_state(this),
      m_mouse(&m_mouseHandler, this, &m_state, &m_binding, timers),
      m_keyboard(&m_keyboardHandler, this, &m_binding) {
  m_keyboard.SetFocusLostCommand(&m_endGesture);
}

void CGUIInvisibleParamKnob::SetPixelRange(int pixels) {
  m_mouse.SetPixelRange(pixels);
  m_keyboard.SetPixelRange(pixels);
}

CGUIInvisibleParamButton::CGUIInvisibleParamButton(ICaptureParam* param)
    : m_binding(param),
      m_state(this),
      m_user(&m_mouseHandler, &m_keyboardHandler, this, &m_binding, &m_state) {}

CGUIInvisibleParamToggleSwitch::CGUIInvisibleParamToggleSwitch(ICaptureParam* param)
    : m_binding(param), m_state(this), m_user(&m_mouseHandler, &m_keyboardHandler, &m_binding, &m_state) {
  m_binding.SetPositionsCount(2);
}

CGUIInvisibleActionButton::CGUIInvisibleActionButton(Objects::IConstAction* action,
                                                     Objects::IConstAction* rightClickAction)
    : m_action(action),
      m_rightClickAction(rightClickAction),
      m_state(this),
      m_user(&m_mouseHandler, &m_keyboardHandler, this, &m_action, &m_rightClickAction, &m_state) {
  m_action.GetEnableEvents().AddListener(&m_enableFollower);
  // The listener hears later changes only, so the present state is fetched once here.
  OnActionEnableChanged();
}

CGUIInvisibleActionButton::~CGUIInvisibleActionButton() {
  m_action.GetEnableEvents().RemoveListener(&m_enableFollower);
}

// The inherited button gets the drop-down action as its click action and no right-click one; the
// drop-down handler is then given the button's own handler for both mouse and keys.
CGUIInvisibleParamDropDownList::CGUIInvisibleParamDropDownList(ICaptureParam* param,
                                                               System::ITimerProvider* timers)
    : CDropDownActionHolder(param),
      CGUIInvisibleActionButton(&m_dropDownAction, nullptr),
      m_dropDownUser(&GetUserControl(), &GetUserControl(), &m_dropDownAction.GetBinding(), timers) {
  m_dropDownAction.SetWidget(this);
}

}  // namespace Wexel::DataModel::GUIWidgets

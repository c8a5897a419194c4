/*
 * Wires up three image buttons, each joining a binding, a pushable state, graphics and a user
 * control that work on the same members. Each constructor connects the graphics and each
 * destructor disconnects them while the members still exist.
 */
#include "widgets/controls/images/ImageButtons.h"

namespace Wexel::DataModel::GUIWidgets {

CGUIImageParamButton::CGUIImageParamButton(ICaptureParam* param)
    : m_binding(param),
      m_state(this),
      m_graphics(&m_binding, &m_state),
      m_user(&m_mouseHandler, &m_keyboardHandler, this, &m_binding, &m_state) {
  ConnectGraphics();
  SetAutoFocus(true);
}

CGUIImageParamButton::~CGUIImageParamButton() { DisconnectGraphics(); }

CGUIImageParamToggleSwitch::CGUIImageParamToggleSwitch(ICaptureParam* param)
    : m_binding(param),
      m_state(this),
      m_graphics(&m_state),
      m_user(&m_mouseHandler, &m_keyboardHandler, &m_binding, &m_state) {
  SetAutoFocus(true);
  // Two positions, 0 and 1, stand for released and held.
  m_binding.SetPositionsCount(2);
  ConnectGraphics();
}

CGUIImageParamToggleSwitch::~CGUIImageParamToggleSwitch() { DisconnectGraphics(); }

CGUIImageActionButton::CGUIImageActionButton(Objects::IConstAction* action,
                                             Objects::IConstAction* rightClickAction)
    : m_action(action),
      m_rightClickAction(rightClickAction),
      m_state(this),
      m_graphics(&m_state),
      m_user(&m_mouseHandler, &m_keyboardHandler, this, &m_action, &m_rightClickAction, &m_state) {
  ConnectGraphics();
  SetAutoFocus(true);
  m_action.GetEnableEvents().AddListener(&m_enableFollower);
  // The listener only hears later changes, so the action's present state is taken over once here.
  OnActionEnableChanged();
}

CGUIImageActionButton::~CGUIImageActionButton() {
  // Members are destroyed after this body, the follower before m_action, so the listener must
  // leave here.
  m_action.GetEnableEvents().RemoveListener(&m_enableFollower);
  DisconnectGraphics();
}

}  // namespace Wexel::DataModel::GUIWidgets

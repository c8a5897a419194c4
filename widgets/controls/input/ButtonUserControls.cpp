/*
 * Turns presses of a button, by mouse or by key, into parameter edits or action runs. Three
 * handlers, each a mouse target and a keyboard target at once, share one pattern: a push opens a
 * capture and sets the pressed flag, and its end clears the flag and closes the capture. One steps
 * the parameter when the push ends, one holds it at 1 during the push, one runs an action at the
 * start or the end. A push ended by the pointer leaving is remembered, so that re-entering with a
 * button held resumes it; losing the focus ends it for good.
 */
#include "widgets/controls/input/ButtonUserControls.h"

#include <cmath>

namespace Wexel::DataModel::GUIWidgets {

namespace {

// Direction is ignored: for the button control ArrowDown and PgDn step forward just as ArrowUp
// does.
bool IsStepKey(const GUI::IKeyEvent& e) {
  switch (e.GetKey()) {
    case GUI::Key::Enter:
    case GUI::Key::ArrowUp:
    case GUI::Key::ArrowDown:
    case GUI::Key::ArrowLeft:
    case GUI::Key::ArrowRight:
    case GUI::Key::PgUp:
    case GUI::Key::PgDn:
      return true;
    default:
      return false;
  }
}

bool IsResetChar(const GUI::IKeyEvent& e) {
  return e.GetKey() == GUI::Key::Character && (e.GetChar() == 'd' || e.GetChar() == 'D');
}

// Re-entering re-pushes only while a button is really down: a release outside the
// window may never have reached the handler.
bool IsHoldingButton(const GUI::IMouseEvent& e) { return e.IsButtonDown(0) || e.IsButtonDown(1); }

}  // namespace

CButtonUserControl::CButtonUserControl(GUI::IMouseTarget* nextMouse, GUI::IKeyboardTarget* nextKeys,
                                       GUI::ILightWidget* widget, Controls::IParamControl* binding,
                                       CPushableWidgetState* state)
    : CMouseTarget(nextMouse),
      CKeyboardTarget(nextKeys),
      m_widget(widget),
      m_binding(binding),
      m_state(state) {}

// The pressed flag, not the state value (which reads 0 while disabled), tells a push,
// so that a disabled widget that still gets input closes what it opens.
void CButtonUserControl::SetPushed(bool pushed, bool apply) {
  // Asking for the present state does nothing, so a key that repeats while held opens one capture,
  // and a release without a push neither steps nor closes one.
  if (pushed == m_state->IsPressed()) return;
  if (pushed) {
    m_binding->BeginCapture();
    m_state->SetPressed(true);
    return;
  }
  if (apply) StepOnce();
  m_state->SetPressed(false);
  m_binding->EndCapture();
}

void CButtonUserControl::StepOnce() {
  // The n positions lie at 0, 1/m, 2/m and so on up to 1, with m = n - 1. With n = 5 a position of
  // 0.5 is index trunc(0.5 * 4 + 0.5) = 2, and the next is 3 / 4 = 0.75; at 1.0 the index is 4,
  // which wraps to 0 or stays at 1 depending on m_loop.
  const float n = float(std::trunc(m_binding->GetEffectivePositionsCount()));
  // A single position leaves nowhere to go, and the negated test turns away NaN too.
  if (!(n > 1)) return;
  const float m = n - 1;
  const double e = std::trunc(m_binding->GetControlPosition() * m + 0.5);
  if (e >= m)
    m_binding->SetControlPosition(m_loop ? 0.0 : 1.0);
  else
    m_binding->SetControlPosition(float(e + 1) / m);
}

void CButtonUserControl::Reset() {
  m_binding->BeginCapture();
  m_binding->ResetToDefault();
  m_binding->EndCapture();
}

void CButtonUserControl::OnLeftButtonDown(const GUI::IMouseEvent& e) {
  m_binding->SetFineMode(e.IsModifierDown(kModifierShift));
  if (e.IsModifierDown(m_resetModifier))
    Reset();
  else
    SetPushed(true, false);
  CMouseTarget::OnLeftButtonDown(e);
}

void CButtonUserControl::OnLeftButtonUp(const GUI::IMouseEvent& e) {
  // Ahead of the step, since fine mode changes the effective count that StepOnce reads.
  m_binding->SetFineMode(e.IsModifierDown(kModifierShift));
  SetPushed(false, m_widget->IsMouseOver());
  m_pushedOnLeave = false;
  CMouseTarget::OnLeftButtonUp(e);
}

// Handled as a full press and release, so the second of two quick clicks also steps; the real
// release that comes later finds nothing pushed.
void CButtonUserControl::OnLeftDoubleClick(const GUI::IMouseEvent& e) {
  OnLeftButtonDown(e);
  OnLeftButtonUp(e);
  CMouseTarget::OnLeftDoubleClick(e);
}

void CButtonUserControl::OnRightButtonDown(const GUI::IMouseEvent& e) {
  m_binding->BeginCapture();
  m_binding->ResetToDefault();
  m_rightReset = true;
  CMouseTarget::OnRightButtonDown(e);
}

void CButtonUserControl::OnRightButtonUp(const GUI::IMouseEvent& e) {
  m_rightReset = false;
  m_binding->EndCapture();
  CMouseTarget::OnRightButtonUp(e);
}

void CButtonUserControl::OnMouseLeave(const GUI::IMouseEvent& e) {
  m_pushedOnLeave = m_state->IsPressed();
  // Ends the push without a step; a return with the button still held opens a new capture through
  // SetPushed.
  if (m_pushedOnLeave) {
    m_state->SetPressed(false);
    m_binding->EndCapture();
  }
  CMouseTarget::OnMouseLeave(e);
}

void CButtonUserControl::OnMouseEnter(const GUI::IMouseEvent& e) {
  SetPushed(m_pushedOnLeave && IsHoldingButton(e), false);
  CMouseTarget::OnMouseEnter(e);
}

void CButtonUserControl::OnKeyDown(const GUI::IKeyEvent& e) {
  if (IsEnabled()) {
    // The second argument is not used for a push: the step waits for the key-up, so holding the
    // key gives one step.
    if (IsStepKey(e))
      SetPushed(true, true);
    else if (IsResetChar(e))
      Reset();
  }
  CKeyboardTarget::OnKeyDown(e);
}

void CButtonUserControl::OnKeyUp(const GUI::IKeyEvent& e) {
  if (IsEnabled() && IsStepKey(e)) SetPushed(false, true);
  CKeyboardTarget::OnKeyUp(e);
}

bool CButtonUserControl::HandlesKey(const GUI::IKeyEvent& e) {
  if (IsEnabled() && (IsStepKey(e) || IsResetChar(e))) return true;
  return CKeyboardTarget::HandlesKey(e);
}

void CButtonUserControl::OnFocusLost(const GUI::IEvent& e) {
  SetPushed(false, false);
  m_pushedOnLeave = false;
  if (m_rightReset) {
    m_rightReset = false;
    m_binding->EndCapture();
  }
  CKeyboardTarget::OnFocusLost(e);
}

CToggleSwitchUserControl::CToggleSwitchUserControl(GUI::IMouseTarget* nextMouse,
                                                   GUI::IKeyboardTarget* nextKeys,
                                                   Controls::IParamControl* binding,
                                                   CPushableWidgetState* state)
    : CMouseTarget(nextMouse), CKeyboardTarget(nextKeys), m_binding(binding), m_state(state) {}

void CToggleSwitchUserControl::SetPushed(bool pushed) {
  // Compares with its own m_held rather than the state's pressed flag, and updates it before the
  // binding is touched, so a repeated request made during those calls returns at once.
  if (pushed == m_held) return;
  m_held = pushed;
  if (pushed) {
    m_binding->BeginCapture();
    m_state->SetPressed(true);
    m_binding->SetControlPosition(1.0);
    return;
  }
  m_binding->SetControlPosition(0.0);
  m_state->SetPressed(false);
  m_binding->EndCapture();
}

void CToggleSwitchUserControl::OnLeftButtonDown(const GUI::IMouseEvent& e) {
  CMouseTarget::OnLeftButtonDown(e);
  SetPushed(true);
}

void CToggleSwitchUserControl::OnLeftButtonUp(const GUI::IMouseEvent& e) {
  CMouseTarget::OnLeftButtonUp(e);
  SetPushed(false);
  m_pushedOnLeave = false;
}

void CToggleSwitchUserControl::OnLeftDoubleClick(const GUI::IMouseEvent& e) {
  OnLeftButtonDown(e);
  OnLeftButtonUp(e);
  CMouseTarget::OnLeftDoubleClick(e);
}

void CToggleSwitchUserControl::OnMouseLeave(const GUI::IMouseEvent& e) {
  CMouseTarget::OnMouseLeave(e);
  // Read before SetPushed clears m_held. The value drops to 0 while the pointer is outside and
  // returns to 1 on re-entry with a button down.
  m_pushedOnLeave = m_held;
  SetPushed(false);
}

void CToggleSwitchUserControl::OnMouseEnter(const GUI::IMouseEvent& e) {
  CMouseTarget::OnMouseEnter(e);
  SetPushed(m_pushedOnLeave && IsHoldingButton(e));
}

void CToggleSwitchUserControl::OnKeyDown(const GUI::IKeyEvent& e) {
  if (IsEnabled() && IsStepKey(e)) SetPushed(true);
  CKeyboardTarget::OnKeyDown(e);
}

void CToggleSwitchUserControl::OnKeyUp(const GUI::IKeyEvent& e) {
  if (IsEnabled() && IsStepKey(e)) SetPushed(false);
  CKeyboardTarget::OnKeyUp(e);
}

bool CToggleSwitchUserControl::HandlesKey(const GUI::IKeyEvent& e) {
  if (IsEnabled() && IsStepKey(e)) return true;
  return CKeyboardTarget::HandlesKey(e);
}

void CToggleSwitchUserControl::OnFocusLost(const GUI::IEvent& e) {
  // Without this a release that goes elsewhere would leave the parameter at 1.
  SetPushed(false);
  m_pushedOnLeave = false;
  CKeyboardTarget::OnFocusLost(e);
}

CActionButtonUserControl::CActionButtonUserControl(GUI::IMouseTarget* nextMouse,
                                                   GUI::IKeyboardTarget* nextKeys, GUI::IWidgetBase* widget,
                                                   Controls::CActionControl* action,
                                                   Controls::CActionControl* rightClickAction,
                                                   CPushableWidgetState* state)
    : CMouseTarget(nextMouse),
      CKeyboardTarget(nextKeys),
      m_widget(widget),
      m_action(action),
      m_rightClickAction(rightClickAction),
      m_state(state) {}

void CActionButtonUserControl::Run(int button) {
  Controls::CActionControl* binding = button == 0 ? m_action : m_rightClickAction;
  Objects::IConstAction* action = binding->GetAction();
  // m_running keeps an action that handles input while it runs from starting itself, or the other
  // button's action, a second time.
  if (action == nullptr || m_running) return;
  m_running = true;
  action->Execute();
  m_running = false;
}

// Both bindings are captured whichever button is down, so the end of a push need not know which
// button began it.
void CActionButtonUserControl::BeginCaptures() {
  m_action->BeginCapture();
  m_rightClickAction->BeginCapture();
}

void CActionButtonUserControl::EndCaptures() {
  m_action->EndCapture();
  m_rightClickAction->EndCapture();
}

void CActionButtonUserControl::Press(int button) {
  if (m_state->IsPressed()) return;
  BeginCaptures();
  m_state->SetPressed(true);
  if (m_executeOnDown) Run(button);
}

// Actions run before the pressed flag clears, so a modal action sees the button pushed.
void CActionButtonUserControl::Release(int button) {
  // A double click ran the action at its press; its own release comes inside the action's loop.
  if (m_running) return;
  const bool over = m_widget->IsMouseOver();
  if (m_state->IsPressed()) {
    // With m_executeOnDown the action has already run at the press, so the release just closes the
    // push.
    if (over && !m_executeOnDown) Run(button);
    m_state->SetPressed(false);
    EndCaptures();
  }
  m_pushedWhenLeft = false;
}

void CActionButtonUserControl::OnLeftButtonDown(const GUI::IMouseEvent& e) {
  Press(0);
  CMouseTarget::OnLeftButtonDown(e);
}

void CActionButtonUserControl::OnLeftButtonUp(const GUI::IMouseEvent& e) {
  Release(0);
  CMouseTarget::OnLeftButtonUp(e);
}

void CActionButtonUserControl::OnRightButtonDown(const GUI::IMouseEvent& e) {
  Press(1);
  CMouseTarget::OnRightButtonDown(e);
}

void CActionButtonUserControl::OnRightButtonUp(const GUI::IMouseEvent& e) {
  Release(1);
  CMouseTarget::OnRightButtonUp(e);
}

void CActionButtonUserControl::OnLeftDoubleClick(const GUI::IMouseEvent& e) {
  OnLeftButtonDown(e);
  OnLeftButtonUp(e);
  CMouseTarget::OnLeftDoubleClick(e);
}

void CActionButtonUserControl::OnRightDoubleClick(const GUI::IMouseEvent& e) {
  OnRightButtonDown(e);
  OnRightButtonUp(e);
  CMouseTarget::OnRightDoubleClick(e);
}

void CActionButtonUserControl::OnMouseLeave(const GUI::IMouseEvent& e) {
  m_pushedWhenLeft = m_state->IsPressed();
  if (m_pushedWhenLeft) {
    m_state->SetPressed(false);
    EndCaptures();
  }
  CMouseTarget::OnMouseLeave(e);
}

void CActionButtonUserControl::OnMouseEnter(const GUI::IMouseEvent& e) {
  // The run argument is false, so an action that runs at the press does not run again when a held
  // button comes back.
  SetPushed(m_pushedWhenLeft && IsHoldingButton(e), false, 0);
  CMouseTarget::OnMouseEnter(e);
}

void CActionButtonUserControl::SetPushed(bool pushed, bool run, int button) {
  if (button > 1 || pushed == m_state->IsPressed()) return;
  if (pushed) {
    BeginCaptures();
    m_state->SetPressed(true);
    if (run && m_executeOnDown) Run(button);
    return;
  }
  if (run && !m_executeOnDown) Run(button);
  m_state->SetPressed(false);
  EndCaptures();
}

void CActionButtonUserControl::OnKeyDown(const GUI::IKeyEvent& e) {
  // The pressed test drops the repeats of a held key, which would otherwise open the captures
  // again.
  if (IsEnabled() && e.GetKey() == GUI::Key::Enter && !m_state->IsPressed()) {
    BeginCaptures();
    m_state->SetPressed(true);
    if (m_executeOnDown) Run(0);
  }
  CKeyboardTarget::OnKeyDown(e);
}

void CActionButtonUserControl::OnKeyUp(const GUI::IKeyEvent& e) {
  // A key-up that arrives while the action runs is ignored; when the action was started by an
  // earlier key-up, that outer call clears the flag and ends the captures afterwards.
  if (IsEnabled() && e.GetKey() == GUI::Key::Enter && m_state->IsPressed() && !m_running) {
    if (!m_executeOnDown) Run(0);
    m_state->SetPressed(false);
    EndCaptures();
  }
  CKeyboardTarget::OnKeyUp(e);
}

bool CActionButtonUserControl::HandlesKey(const GUI::IKeyEvent& e) {
  if (IsEnabled() && e.GetKey() == GUI::Key::Enter) return true;
  return CKeyboardTarget::HandlesKey(e);
}

// No action runs: the push ends as if the pointer had left.
void CActionButtonUserControl::OnFocusLost(const GUI::IEvent& e) {
  if (m_state->IsPressed()) {
    m_state->SetPressed(false);
    EndCaptures();
  }
  // Cleared so that a later re-entry with a button held does not resume the push.
  m_pushedWhenLeft = false;
  CKeyboardTarget::OnFocusLost(e);
}

}  // namespace Wexel::DataModel::GUIWidgets

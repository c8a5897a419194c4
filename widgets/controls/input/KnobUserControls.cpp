/*
 * Computes parameter positions from pixels, wheel notches or key repeats and hands them to the
 * binding, which holds the current position, the position count and the fine mode. Fine mode is
 * refreshed from Shift before a step is computed, because both the count and the scale depend on
 * it. The drag, right-button and stepping flags, with the wheel timer's pending state, record
 * which edits are open here, so EndGesture and OnFocusLost can leave alone an edit that the
 * fine-edit dialog has begun.
 */
#include "widgets/controls/input/KnobUserControls.h"

namespace Wexel::DataModel::GUIWidgets {

namespace {

bool IsShift(const GUI::IMouseEvent& e) { return e.IsModifierDown(kModifierShift); }

}  // namespace

// The binding is also the capture the wheel timer ends, even from its destructor, so it must still
// exist when this control is destroyed.
CParamKnobMouseControl::CParamKnobMouseControl(GUI::IMouseTarget* next, GUI::ILightWidget* widget,
                                               CPushableWidgetState* state, Controls::IParamControl* binding,
                                               System::ITimerProvider* timers)
    : CMouseTarget(next), m_widget(widget), m_binding(binding), m_state(state), m_wheel(timers, binding) {}

Core::C2DPoint CParamKnobMouseControl::InWindow(const GUI::IMouseEvent& e) const {
  const Core::C2DPoint p = e.GetPosition();
  const Core::C2DPoint origin = m_widget->GetPosition();
  return {p.x + origin.x, p.y + origin.y};
}

double CParamKnobMouseControl::StepDivisor() const { return FineScale(*m_binding); }

void CParamKnobMouseControl::OnLeftButtonDown(const GUI::IMouseEvent& e) {
  CMouseTarget::OnLeftButtonDown(e);
  m_binding->SetFineMode(IsShift(e));
  // The reset is a complete edit and starts no drag, so the release that follows finds m_dragging
  // false and ends nothing.
  if (e.IsModifierDown(m_resetModifier)) {
    m_binding->BeginCapture();
    m_binding->ResetToDefault();
    m_binding->EndCapture();
    return;
  }
  m_dragging = true;
  // Later moves are measured from this position and point, not from the previous event, so a
  // binding that rounds to its steps does not swallow a slow drag.
  m_positionAtPress = m_binding->GetControlPosition();
  m_pressPoint = InWindow(e);
  m_lastPoint = m_pressPoint;
  m_fineAtLastEvent = m_binding->IsFineMode();
  m_binding->BeginCapture();
  m_state->SetPressed(true);
}

bool CParamKnobMouseControl::OnMouseDrag(const GUI::IMouseEvent& e) {
  CMouseTarget::OnMouseDrag(e);
  if (!m_dragging) return true;
  m_binding->SetFineMode(IsShift(e));
  const bool fine = m_binding->IsFineMode();
  // For a binding that stores positions as given, with range 60 and fine factor 10: a press at y
  // 100 and position 0.2, dragged to y 70, gives 0.7. With Shift then down, y 64 adds 6 * 0.1 / 60
  // and gives 0.71; the old anchor would give 0.26.
  if (fine != m_fineAtLastEvent) {
    // Re-anchored where the rate changed, so the knob does not jump.
    m_pressPoint = m_lastPoint;
    m_positionAtPress = m_binding->GetControlPosition();
  }
  const Core::C2DPoint p = InWindow(e);
  const double d = StepDivisor();
  // A range of 0 turns dragging off instead of dividing by it. The vertical difference is taken
  // the other way round, so a smaller y raises the position.
  if (m_pixelRange != 0) {
    if (m_horizontal && p.x != m_pressPoint.x)
      m_binding->SetControlPosition((p.x - m_pressPoint.x) * d / m_pixelRange + m_positionAtPress);
    else if (!m_horizontal && p.y != m_pressPoint.y)
      m_binding->SetControlPosition((m_pressPoint.y - p.y) * d / m_pixelRange + m_positionAtPress);
  }
  m_fineAtLastEvent = fine;
  m_lastPoint = p;
  return true;
}

void CParamKnobMouseControl::OnLeftButtonUp(const GUI::IMouseEvent& e) {
  CMouseTarget::OnLeftButtonUp(e);
  m_binding->SetFineMode(IsShift(e));
  m_state->SetPressed(false);
  // Only the release of a drag ends its edit: the release of a double click leaves the edit
  // the fine-edit dialog it opened has begun.
  if (!m_dragging) return;
  m_dragging = false;
  m_binding->EndCapture();
}

void CParamKnobMouseControl::OnLeftDoubleClick(const GUI::IMouseEvent& e) {
  CMouseTarget::OnLeftDoubleClick(e);
  if (m_fineEditEnabled) ReopenFineEdit(m_dialog, m_binding, m_widget, e.GetPosition());
}

// Unlike the modifier click, this reset keeps its capture open until the button is released or
// EndGesture runs.
void CParamKnobMouseControl::OnRightButtonDown(const GUI::IMouseEvent& e) {
  CMouseTarget::OnRightButtonDown(e);
  m_rightHeld = true;
  m_binding->BeginCapture();
  m_binding->ResetToDefault();
}

void CParamKnobMouseControl::OnRightButtonUp(const GUI::IMouseEvent& e) {
  CMouseTarget::OnRightButtonUp(e);
  m_rightHeld = false;
  m_binding->EndCapture();
}

void CParamKnobMouseControl::OnMouseWheel(const GUI::IMouseWheelEvent& e) {
  CMouseTarget::OnMouseWheel(e);
  int delta = e.GetWheelDelta();
  // Below one notch: no step, and no begin without a change.
  if (delta == 0) return;
  if (m_reverseWheel) delta = -delta;
  m_binding->SetFineMode(e.IsModifierDown(kModifierShift));
  // Must be read after SetFineMode. Without a count the pixel range sets the step: by default a
  // delta of 1 moves 1 / 60, about 0.017.
  const double n = m_binding->GetEffectivePositionsCount();
  double step = 0.0;
  if (n > 0)
    step = delta * Controls::PositionStepOf(n);  // fine mode has multiplied n already
  else if (m_pixelRange != 0)
    step = delta / m_pixelRange * StepDivisor();
  m_binding->BeginCapture();
  const bool kept = m_wheel.Notch();
  m_binding->SetControlPosition(m_binding->GetControlPosition() + step);
  // A wheel event has no release that would read Shift again, so fine mode is dropped here.
  m_binding->SetFineMode(false);
  if (!kept) m_binding->EndCapture();
}

void CParamKnobMouseControl::EndGesture() {
  // Only an edit the mouse began ends here: the fine-edit dialog that took the focus (opened
  // by a double click or by the "E" key) owns its edit until it closes.
  const bool open = m_dragging || m_rightHeld || m_wheel.IsPending();
  m_dragging = m_rightHeld = false;
  m_state->SetPressed(false);
  // Stop rather than Finish: Finish would end the capture itself, and the EndCapture below would
  // then be a second end.
  m_wheel.Stop();
  if (open) m_binding->EndCapture();
}

CParamKnobKeyboardControl::CParamKnobKeyboardControl(GUI::IKeyboardTarget* next, GUI::ILightWidget* widget,
                                                     Controls::IParamControl* binding)
    : CKeyboardTarget(next), m_binding(binding), m_widget(widget) {}

// Without a count and with the default range, a step is 1 / 60, or 1 / 600 at fine factor 10. A
// counted step takes no fine scale, since the count already includes it.
double CParamKnobKeyboardControl::StepUnit() const {
  const double n = m_binding->GetEffectivePositionsCount();
  if (n > 0) return Controls::PositionStepOf(n);
  return m_pixelRange != 0 ? FineScale(*m_binding) / m_pixelRange : 0.0;
}

void CParamKnobKeyboardControl::Step(double steps) {
  m_stepping = true;
  m_binding->BeginCapture();
  m_binding->SetControlPosition(m_binding->GetControlPosition() + StepUnit() * steps);
}

void CParamKnobKeyboardControl::OnKeyDown(const GUI::IKeyEvent& e) {
  if (IsEnabled()) {
    m_binding->SetFineMode(e.IsModifierDown(kModifierShift));
    const double r = e.GetRepeatCount();
    // Applies to "+" and "-" only: on a reversed binding "+" lowers the position, while the arrow
    // and page keys keep their direction.
    const double sign = m_binding->IsReverse() ? -1.0 : 1.0;
    const double page = m_binding->GetPageStepFactor();
    switch (e.GetKey()) {
      case GUI::Key::Character:
        switch (e.GetChar()) {
          case '+':
            Step(r * sign);
            break;
          case '-':
            Step(-r * sign);
            break;
          case 'D':
          case 'd':
            m_binding->BeginCapture();
            m_binding->ResetToDefault();
            m_binding->EndCapture();
            break;
          case 'E':
          case 'e':
            // A key has no pointer position, so the dialog opens at the widget's origin.
            if (m_fineEditEnabled) ReopenFineEdit(m_dialog, m_binding, m_widget, {0, 0});
            break;
          default:
            break;
        }
        break;
      case GUI::Key::ArrowUp:
      case GUI::Key::ArrowRight:
        Step(r);
        break;
      case GUI::Key::ArrowDown:
      case GUI::Key::ArrowLeft:
        Step(-r);
        break;
      case GUI::Key::PgUp:
        Step(r * page);
        break;
      case GUI::Key::PgDn:
        Step(-r * page);
        break;
      default:
        break;
    }
  }
  CKeyboardTarget::OnKeyDown(e);
}

void CParamKnobKeyboardControl::OnKeyUp(const GUI::IKeyEvent& e) {
  if (IsEnabled()) {
    m_binding->SetFineMode(e.IsModifierDown(kModifierShift));
    // The release of "E" leaves the edit the fine-edit dialog it opened has begun.
    if (IsOwnKey(e) && m_stepping) {
      // Shift counts as an own key, so releasing it while an arrow is held also ends the edit; the
      // next repeat begins another.
      m_stepping = false;
      m_binding->EndCapture();
    }
  }
  CKeyboardTarget::OnKeyUp(e);
}

// Shift too: its release re-reads the fine mode.
bool CParamKnobKeyboardControl::IsOwnKey(const GUI::IKeyEvent& e) const {
  return e.GetKey() == GUI::Key::Shift || IsParamEditKey(e);
}

bool CParamKnobKeyboardControl::HandlesKey(const GUI::IKeyEvent& e) {
  if (IsEnabled() && IsOwnKey(e)) return true;
  return CKeyboardTarget::HandlesKey(e);
}

// Does not ask IsEnabled, so a control disabled in the middle of a step still closes its edit.
void CParamKnobKeyboardControl::OnFocusLost(const GUI::IEvent& e) {
  // A key step ends with the focus; an edit begun elsewhere (the fine-edit dialog that took the
  // focus) is not this control's to end.
  if (m_stepping) {
    m_stepping = false;
    m_binding->EndCapture();
  }
  if (m_focusLost) m_focusLost->Execute();
  CKeyboardTarget::OnFocusLost(e);
}

}  // namespace Wexel::DataModel::GUIWidgets

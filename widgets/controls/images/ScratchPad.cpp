/*
 * Turns mouse and key input into edits of three parameter axes, bracketed by captures. A left
 * press records an anchor point and the axis positions there, drags compute x and y from that
 * anchor, and the release or EndGesture closes the captures; the wheel and the keys instead add
 * steps to the present position. Both pads own the axes and a mouse and a keyboard handler that
 * share them, and losing the keyboard focus ends the open gestures of both handlers. The click pad
 * adds a jump to the pointer.
 */
#include "widgets/controls/images/ScratchPad.h"

namespace Wexel::DataModel::GUIWidgets {

namespace {

void Move(Controls::IParamControl* axis, double by) {
  axis->SetControlPosition(axis->GetControlPosition() + by);
}

int RoundedRange(double range) { return int(range + 0.5); }

}  // namespace

// Three passes, so that the captures of all three axes are open before the first value changes and
// stay open until the last has.
void ResetAxes(const CXYZControls& axes) {
  for (Controls::IParamControl* a : {axes.x, axes.y, axes.z}) a->BeginCapture();
  for (Controls::IParamControl* a : {axes.x, axes.y, axes.z}) a->ResetToDefault();
  for (Controls::IParamControl* a : {axes.x, axes.y, axes.z}) a->EndCapture();
}

CScratchPadMouseControl::CScratchPadMouseControl(GUI::IMouseTarget* next, GUI::ILightWidget* widget,
                                                 CXYZControls axes, CPushableWidgetState* state,
                                                 System::ITimerProvider* timers)
    : CMouseTarget(next), m_widget(widget), m_axes(axes), m_state(state), m_wheel(timers, axes.z) {}

// A pad at x 100 with the pointer at 10 inside it gives 110; if the pad moves to 105 under a still
// pointer, the event says 5 and the sum is still 110.
Core::C2DPoint CScratchPadMouseControl::PadPoint(const GUI::IMouseEvent& e) const {
  const Core::C2DPoint p = e.GetPosition();
  const Core::C2DPoint origin = m_widget->GetPosition();
  return {p.x + origin.x, p.y + origin.y};
}

void CScratchPadMouseControl::SetFine(bool fine) {
  m_axes.x->SetFineMode(fine);
  m_axes.y->SetFineMode(fine);
}

void CScratchPadMouseControl::SetPressed(bool pressed) {
  if (m_state != nullptr) m_state->SetPressed(pressed);
}

void CScratchPadMouseControl::OnLeftButtonDown(const GUI::IMouseEvent& e) {
  CMouseTarget::OnLeftButtonDown(e);
  PressOrReset(e);
}

void CScratchPadMouseControl::PressOrReset(const GUI::IMouseEvent& e) {
  if (e.IsModifierDown(m_resetModifier)) {
    ResetAxes(m_axes);
    return;
  }
  m_dragging = true;
  m_xOrigin = m_axes.x->GetControlPosition();
  m_yOrigin = m_axes.y->GetControlPosition();
  m_origin = m_last = PadPoint(e);
  SetFine(e.IsModifierDown(kModifierShift));
  // Taken after SetFine, so that a first drag event with Shift unchanged does not count as a
  // change of rate.
  m_lastFine = m_axes.x->IsFineMode() || m_axes.y->IsFineMode();
  m_axes.x->BeginCapture();
  m_axes.y->BeginCapture();
  SetPressed(true);
}

// Works from the anchor rather than adding up moves: with a range of 40, a start of 0.5 and a fine
// scale of 1, a point 10 pixels to the right gives 10 / 40 + 0.5 = 0.75.
bool CScratchPadMouseControl::OnMouseDrag(const GUI::IMouseEvent& e) {
  CMouseTarget::OnMouseDrag(e);
  if (!m_dragging) return true;
  SetFine(e.IsModifierDown(kModifierShift));
  const bool fine = m_axes.x->IsFineMode() || m_axes.y->IsFineMode();
  // The new anchor is the previous point, not this one, so the distance moved in this event still
  // counts, at the new rate.
  if (fine != m_lastFine) {
    // Continue from where the values are, at the new rate, without a jump.
    m_origin = m_last;
    m_xOrigin = m_axes.x->GetControlPosition();
    m_yOrigin = m_axes.y->GetControlPosition();
  }
  // Unclamped here: the binding clamps, so the way back retraces the way out.
  const Core::C2DPoint p = PadPoint(e);
  if (m_xRange != 0)
    m_axes.x->SetControlPosition((p.x - m_origin.x) * FineScale(*m_axes.x) / m_xRange + m_xOrigin);
  if (m_yRange != 0)
    m_axes.y->SetControlPosition((m_origin.y - p.y) * FineScale(*m_axes.y) / m_yRange + m_yOrigin);
  m_lastFine = fine;
  m_last = p;
  return true;
}

void CScratchPadMouseControl::OnLeftButtonUp(const GUI::IMouseEvent& e) {
  CMouseTarget::OnLeftButtonUp(e);
  // Captures end only if a drag is open, so the release after a reset press, or after EndGesture
  // has run, does not end them again.
  if (m_dragging) {
    m_dragging = false;
    SetPressed(false);
    m_axes.x->EndCapture();
    m_axes.y->EndCapture();
  }
  SetFine(e.IsModifierDown(kModifierShift));
}

void CScratchPadMouseControl::OnLeftDoubleClick(const GUI::IMouseEvent& e) {
  CMouseTarget::OnLeftDoubleClick(e);
  if (m_fineEditEnabled) ReopenFineEdit(m_dialog, m_axes.z, m_widget, e.GetPosition());
}

void CScratchPadMouseControl::OnRightButtonDown(const GUI::IMouseEvent& e) {
  CMouseTarget::OnRightButtonDown(e);
  for (Controls::IParamControl* a : {m_axes.x, m_axes.y, m_axes.z}) {
    a->BeginCapture();
    a->ResetToDefault();
  }
}

void CScratchPadMouseControl::OnRightButtonUp(const GUI::IMouseEvent& e) {
  CMouseTarget::OnRightButtonUp(e);
  for (Controls::IParamControl* a : {m_axes.x, m_axes.y, m_axes.z}) a->EndCapture();
}

void CScratchPadMouseControl::OnMouseWheel(const GUI::IMouseWheelEvent& e) {
  CMouseTarget::OnMouseWheel(e);
  Controls::IParamControl* z = m_axes.z;
  int delta = e.GetWheelDelta();
  // Below one notch: no step, and no edit without a change.
  if (delta == 0) return;
  if (m_reverseWheel) delta = -delta;
  // Set before the count is read, because fine mode changes the effective count.
  z->SetFineMode(e.IsModifierDown(kModifierShift));
  const double n = z->GetEffectivePositionsCount();
  // A stepped axis moves one position per unit of delta; a continuous one moves by delta / range,
  // so a delta of 2 over 40 adds 0.05 at a fine scale of 1.
  double step = 0.0;
  if (n > 0)
    step = delta * Controls::PositionStepOf(n);  // fine mode has multiplied n already
  else if (m_zRange != 0)
    step = delta * FineScale(*z) / m_zRange;
  z->BeginCapture();
  // Notch returns whether the wheel timer holds the edit open; if it does not, the capture begun
  // above ends right after the step.
  const bool kept = m_wheel.Notch();
  Move(z, step);
  z->SetFineMode(false);
  if (!kept) z->EndCapture();
}

void CScratchPadMouseControl::EndGesture() {
  if (m_dragging) {
    m_dragging = false;
    SetPressed(false);
    m_axes.x->EndCapture();
    m_axes.y->EndCapture();
  }
  m_wheel.Finish();
}

CScratchPadKeyboardControl::CScratchPadKeyboardControl(GUI::IKeyboardTarget* next, GUI::ILightWidget* widget,
                                                       CXYZControls axes)
    : CKeyboardTarget(next), m_widget(widget), m_axes(axes) {}

void CScratchPadKeyboardControl::SetFine(bool fine) {
  for (Controls::IParamControl* a : {m_axes.x, m_axes.y, m_axes.z}) a->SetFineMode(fine);
}

// m_stepping does not say which axis was stepped, so the captures of all three are ended.
void CScratchPadKeyboardControl::EndCaptures() {
  for (Controls::IParamControl* a : {m_axes.x, m_axes.y, m_axes.z}) a->EndCapture();
}

// One position of a stepped axis (0 with a single position), else 1 / range.
void CScratchPadKeyboardControl::Step(Controls::IParamControl* axis, double range, double steps) {
  // For a continuous axis one step equals a one-pixel drag: with a range of 40 and a fine scale of
  // 1, three steps add 3 / 40 = 0.075. A range of 0 gives a step of 0.
  const double n = axis->GetEffectivePositionsCount();
  double unit = 0.0;
  if (n > 0)
    unit = Controls::PositionStepOf(n);
  else if (range != 0)
    unit = FineScale(*axis) / range;
  // The capture outlives this call; OnKeyUp or OnFocusLost ends it on finding this flag set.
  m_stepping = true;
  axis->BeginCapture();
  Move(axis, unit * steps);
}

void CScratchPadKeyboardControl::OnKeyDown(const GUI::IKeyEvent& e) {
  if (IsEnabled()) {
    SetFine(e.IsModifierDown(kModifierShift));
    const double n = e.GetRepeatCount();
    // On a reversed z axis "+" lowers the control position and "-" raises it; the arrow keys have
    // no such swap.
    const double zSign = m_axes.z->IsReverse() ? -1.0 : 1.0;
    switch (e.GetKey()) {
      case GUI::Key::Character:
        switch (e.GetChar()) {
          case '+':
            Step(m_axes.z, m_zRange, n * zSign);
            break;
          case '-':
            Step(m_axes.z, m_zRange, -n * zSign);
            break;
          case 'D':
          case 'd':
            ResetAxes(m_axes);
            break;
          case 'E':
          case 'e':
            if (m_fineEditEnabled) {
              const Core::C2DSize size = m_widget->GetSize();
              ReopenFineEdit(m_dialog, m_axes.z, m_widget, {size.width / 2, size.height / 2});
            }
            break;
          default:
            break;
        }
        break;
      case GUI::Key::ArrowUp:
        Step(m_axes.y, m_yRange, n);
        break;
      case GUI::Key::ArrowDown:
        Step(m_axes.y, m_yRange, -n);
        break;
      case GUI::Key::ArrowLeft:
        Step(m_axes.x, m_xRange, -n);
        break;
      case GUI::Key::ArrowRight:
        Step(m_axes.x, m_xRange, n);
        break;
      case GUI::Key::PgUp:
        Step(m_axes.y, m_yRange, n * m_axes.y->GetPageStepFactor());
        break;
      case GUI::Key::PgDn:
        Step(m_axes.y, m_yRange, -n * m_axes.y->GetPageStepFactor());
        break;
      default:
        break;
    }
  }
  CKeyboardTarget::OnKeyDown(e);
}

void CScratchPadKeyboardControl::OnKeyUp(const GUI::IKeyEvent& e) {
  if (IsEnabled()) {
    // Only a key step ends here: the release of "E" leaves the edit its dialog has begun.
    if (IsParamEditKey(e) && m_stepping) {
      m_stepping = false;
      EndCaptures();
    }
    SetFine(e.IsModifierDown(kModifierShift));
  }
  CKeyboardTarget::OnKeyUp(e);
}

bool CScratchPadKeyboardControl::HandlesKey(const GUI::IKeyEvent& e) {
  if (IsEnabled() && IsParamEditKey(e)) return true;
  return CKeyboardTarget::HandlesKey(e);
}

void CScratchPadKeyboardControl::OnFocusLost(const GUI::IEvent& e) {
  // A key step ends with the focus; the edit of the fine-edit dialog that took it is the dialog's.
  if (m_stepping) {
    m_stepping = false;
    EndCaptures();
  }
  if (m_focusLost != nullptr) m_focusLost->Execute();
  CKeyboardTarget::OnFocusLost(e);
}

CParamScratchPad::CParamScratchPad(ICaptureParam* x, ICaptureParam* y, ICaptureParam* z,
                                   System::ITimerProvider* timers)
    : m_x(x),
      m_y(y),
      m_z(z),
      m_state(this),
      m_mouse(&m_mouseHandler, this, {&m_x, &m_y, &m_z}, &m_state, timers),
      m_keyboard(&m_keyboardHandler, this, {&m_x, &m_y, &m_z}) {
  m_keyboard.SetFocusLostCommand(&m_endGesture);
}

void CParamScratchPad::SetXPixelRange(int pixels) {
  m_mouse.SetXPixelRange(pixels);
  m_keyboard.SetXPixelRange(pixels);
}

void CParamScratchPad::SetYPixelRange(int pixels) {
  m_mouse.SetYPixelRange(pixels);
  m_keyboard.SetYPixelRange(pixels);
}

void CParamScratchPad::SetZPixelRange(int pixels) {
  m_mouse.SetZPixelRange(pixels);
  m_keyboard.SetZPixelRange(pixels);
}

int CParamScratchPad::GetXPixelRange() const { return RoundedRange(m_mouse.GetXPixelRange()); }
int CParamScratchPad::GetYPixelRange() const { return RoundedRange(m_mouse.GetYPixelRange()); }
int CParamScratchPad::GetZPixelRange() const { return RoundedRange(m_mouse.GetZPixelRange()); }

void CParamScratchPad::SetFineEditEnabled(bool on) {
  m_mouse.SetFineEditEnabled(on);
  m_keyboard.SetFineEditEnabled(on);
}

// On a pad 200 wide and 100 high, a press at (50, 25) sets x to 50 / 200 = 0.25 and y to 1 - 25 /
// 100 = 0.75; a side under one pixel gives 0. The jump precedes PressOrReset, which then takes the
// new positions as the start of the drag, and a reset press does not jump.
void CParamPadMouseTarget::OnLeftButtonDown(const GUI::IMouseEvent& e) {
  CMouseTarget::OnLeftButtonDown(e);
  if (!e.IsModifierDown(GetResetModifierKey())) {
    const Core::C2DPoint p = e.GetPosition();
    const Core::C2DSize size = Widget()->GetSize();
    Axes().x->BeginCapture();
    Axes().y->BeginCapture();
    Axes().x->SetControlPosition(size.width >= 1 ? double(p.x) / size.width : 0.0);
    Axes().y->SetControlPosition(size.height >= 1 ? 1.0 - double(p.y) / size.height : 0.0);
  }
  PressOrReset(e);
}

CGUIInvisibleParamPad::CGUIInvisibleParamPad(ICaptureParam* x, ICaptureParam* y, ICaptureParam* z,
                                             System::ITimerProvider* timers)
    : m_x(x),
      m_y(y),
      m_z(z),
      m_state(this),
      m_mouse(&m_mouseHandler, this, {&m_x, &m_y, &m_z}, &m_state, timers),
      m_keyboard(&m_keyboardHandler, this, {&m_x, &m_y, &m_z}) {
  m_keyboard.SetFocusLostCommand(&m_endGesture);
  GetEmptyGraphics().GetSizeEvents().AddListener(&m_sizeFollower);
}

CGUIInvisibleParamPad::~CGUIInvisibleParamPad() {
  GetEmptyGraphics().GetSizeEvents().RemoveListener(&m_sizeFollower);
}

// Switches just the dialog: the wheel, "+" and "-" still step z.
void CGUIInvisibleParamPad::SetZEnabled(bool on) {
  m_mouse.SetFineEditEnabled(on);
  m_keyboard.SetFineEditEnabled(on);
}

// A drag across the whole pad covers each whole range.
void CGUIInvisibleParamPad::OnSizeChanged() {
  // The jump divides by the same size, so at a fine scale of 1 the value stays under the pointer
  // during the drag. z keeps its own range.
  const Core::C2DSize size = GetEmptyGraphics().GetCurrentSize();
  m_mouse.SetXPixelRange(size.width);
  m_keyboard.SetXPixelRange(size.width);
  m_mouse.SetYPixelRange(size.height);
  m_keyboard.SetYPixelRange(size.height);
}

}  // namespace Wexel::DataModel::GUIWidgets

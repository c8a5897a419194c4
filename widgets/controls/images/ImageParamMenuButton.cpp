/*
 * Lets a button edit a stepped parameter through a pop-up menu, the wheel, a right click or keys.
 * The action builds the menu afresh on each execution and writes the chosen item's position to its
 * binding. The user control stands in front of the button's own handler, edits that same binding,
 * and passes the events on. Every path opens a capture before it writes; keys and delayed wheel
 * edits leave it open for a later event to close.
 */
#include "widgets/controls/images/ImageParamMenuButton.h"

#include <cmath>

#include "gui/lightwidgets/MenuPlacement.h"

namespace Wexel::DataModel::GUIWidgets {

namespace {

// The position of item i of n; a single item is position 0, not 0 x infinity.
double ItemPosition(int i, int n) { return n > 1 ? double(i) / (n - 1) : 0.0; }

}  // namespace

CDropDownListButtonAction::CDropDownListButtonAction(ICaptureParam* param) : m_binding(param) {}

void CDropDownListButtonAction::Execute() {
  // The count lets executions nest: listeners hear only the first start and the last end.
  if (++m_running == 1) m_runningEvents.Notify();
  GUI::IWidget* host = m_widget != nullptr ? m_widget->GetParentWidget() : nullptr;
  if (host != nullptr) RunMenu(*host);
  if (--m_running == 0) m_runningEvents.Notify();
}

void CDropDownListButtonAction::FillMenu(GUI::CPopupMenu& menu, int n) {
  // Item texts are made by writing each value to a scratch parameter that the text viewer reads,
  // so filling the menu never changes the real one. It needs the bound parameter's info first.
  if (const IConstParamInfo* info = m_binding.GetParamInfo()) m_scratch.GetInfoObject().CopyFrom(*info);
  for (int i = 0; i < n; ++i) {
    m_scratch.SetValue(m_binding.PositionToValue(ItemPosition(i, n)));
    menu.AddItem(m_textViewer.GetValue(), nullptr);
  }
  // The inverse of ItemPosition, rounded to the nearest item: with 5 items, position 0.5 gives
  // 2.5, so item 2 is checked. An out-of-range value checks nothing.
  const int k = static_cast<int>(std::trunc(m_binding.GetControlPosition() * (n - 1) + 0.5));
  if (!m_binding.IsOutOfRange()) menu.CheckItem(k, true);
}

void CDropDownListButtonAction::RunMenu(GUI::IWidget& host) {
  std::unique_ptr<GUI::CPopupMenu> menu =
      m_menuFactory ? m_menuFactory() : std::make_unique<GUI::CPopupMenu>();
  const int n = m_binding.GetZoomedPositionsCount();
  // A continuous parameter has no items to offer.
  if (n <= 0 || menu == nullptr) return;
  FillMenu(*menu, n);
  m_binding.BeginCapture();
  const int chosen = menu->PopupForWidget(&host, GUI::GetMiddleOnScreen(*m_widget));
  // A result outside 0 to n - 1 writes nothing, but the capture opened before the menu is still
  // closed.
  if (chosen >= 0 && chosen < n) m_binding.SetControlPosition(ItemPosition(chosen, n));
  m_binding.EndCapture();
}

CSkinParamDropDownUserControl::CSkinParamDropDownUserControl(GUI::IMouseTarget* nextMouse,
                                                             GUI::IKeyboardTarget* nextKeys,
                                                             Controls::IParamControl* binding,
                                                             System::ITimerProvider* timers)
    : CMouseTarget(nextMouse), CKeyboardTarget(nextKeys), m_binding(binding), m_wheel(timers, binding) {}

void CSkinParamDropDownUserControl::OnRightClick(const GUI::IMouseEvent& e) {
  CMouseTarget::OnRightClick(e);
  Reset();
}

void CSkinParamDropDownUserControl::OnMouseWheel(const GUI::IMouseWheelEvent& e) {
  CMouseTarget::OnMouseWheel(e);
  // Fine mode is set before the step size is read and cleared after the write, so Shift affects
  // this notch alone.
  m_binding->SetFineMode(e.IsModifierDown(kModifierShift));
  int delta = e.GetWheelDelta();
  if (m_reverseWheel) delta = -delta;
  const double step = delta * Controls::PositionStepOf(m_binding->GetEffectivePositionsCount());
  m_binding->BeginCapture();
  const bool kept = m_wheel.Notch();
  m_binding->SetControlPosition(m_binding->GetControlPosition() + step);
  // When the timer keeps the edit open, closing it is left to the timer or to the loss of focus;
  // otherwise this notch is a whole edit.
  if (!kept) m_binding->EndCapture();
  m_binding->SetFineMode(false);
}

void CSkinParamDropDownUserControl::Reset() {
  m_binding->BeginCapture();
  m_binding->ResetToDefault();
  m_binding->EndCapture();
}

// Moves k positions and leaves the capture open for OnKeyUp to end: with 5 positions, k = 1 adds
// 0.25. With one position or none there is no step, and the division by m - 1 is avoided.
void CSkinParamDropDownUserControl::Step(int k) {
  m_binding->BeginCapture();
  const double m = m_binding->GetPositionsCount();
  if (m > 1) m_binding->SetControlPosition(m_binding->GetControlPosition() + k / (m - 1));
}

void CSkinParamDropDownUserControl::OnKeyDown(const GUI::IKeyEvent& e) {
  if (IsEnabled()) {
    const int r = e.GetRepeatCount();
    // Reversal applies to plus and minus only; the arrows keep their direction. The repeat count r
    // makes one event with 3 repeats move 3 positions.
    const int sign = m_binding->IsReverse() ? -1 : 1;
    switch (e.GetKey()) {
      case GUI::Key::Character:
        if (e.GetChar() == '+') Step(sign * r);
        if (e.GetChar() == '-') Step(-sign * r);
        if (e.GetChar() == 'D' || e.GetChar() == 'd') Reset();
        break;
      case GUI::Key::ArrowUp:
      case GUI::Key::ArrowLeft:
        Step(-r);
        break;
      case GUI::Key::ArrowDown:
      case GUI::Key::ArrowRight:
        Step(r);
        break;
      default:
        break;
    }
  }
  CKeyboardTarget::OnKeyDown(e);
}

// Must list the same keys as OnKeyDown: a key missing here would start an edit that its release
// does not end.
bool CSkinParamDropDownUserControl::IsValueKey(const GUI::IKeyEvent& e) const {
  switch (e.GetKey()) {
    case GUI::Key::Character: {
      const unsigned c = e.GetChar();
      return c == '+' || c == '-' || c == 'D' || c == 'd';
    }
    case GUI::Key::ArrowUp:
    case GUI::Key::ArrowDown:
    case GUI::Key::ArrowLeft:
    case GUI::Key::ArrowRight:
      return true;
    default:
      return false;
  }
}

void CSkinParamDropDownUserControl::OnKeyUp(const GUI::IKeyEvent& e) {
  if (IsEnabled() && IsValueKey(e)) m_binding->EndCapture();
  CKeyboardTarget::OnKeyUp(e);
}

bool CSkinParamDropDownUserControl::HandlesKey(const GUI::IKeyEvent& e) {
  if (IsEnabled() && IsValueKey(e)) return true;
  return CKeyboardTarget::HandlesKey(e);
}

void CSkinParamDropDownUserControl::OnFocusLost(const GUI::IEvent& e) {
  // Stops the wheel timer first, so that it cannot end the edit a second time later.
  m_wheel.Stop();
  m_binding->EndCapture();
  CKeyboardTarget::OnFocusLost(e);
}

CGUIImageParamDropDownList::CGUIImageParamDropDownList(ICaptureParam* param, System::ITimerProvider* timers)
    : CDropDownActionHolder(param),
      CGUIImageActionButton(&m_dropDownAction, nullptr),
      m_dropDownUser(&GetUserControl(), &GetUserControl(), &m_dropDownAction.GetBinding(), timers) {
  // The action needs the widget to find its parent and the place of the menu; without one, Execute
  // shows nothing.
  m_dropDownAction.SetWidget(this);
}

}  // namespace Wexel::DataModel::GUIWidgets

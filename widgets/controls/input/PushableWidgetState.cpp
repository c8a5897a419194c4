/*
 * Derives one visual state from the widget's flags and the pressed flag, recomputing it whole
 * whenever either reports a change.
 */
#include "widgets/controls/input/PushableWidgetState.h"

namespace Wexel::DataModel::GUIWidgets {

CPushableWidgetState::CPushableWidgetState(GUI::ILightWidget* widget)
    : Core::TValue<PushableWidget::EStateValue, Core::CEventProvider>(PushableWidget::kNormal),
      m_widget(widget) {
  // The widget's own state follows enabling and mouse enter and leave; focus changes are
  // heard on their own events.
  if (m_widget != nullptr) {
    m_widget->GetStateValue().GetValueChangedEvents().AddListener(&m_updateCommand);
    m_widget->GetFocusEvents().AddListener(&m_updateCommand);
  }
  Update();
}

CPushableWidgetState::~CPushableWidgetState() {
  // The listeners point at a member of this object, so they must be gone before it is.
  if (m_widget != nullptr) {
    m_widget->GetStateValue().GetValueChangedEvents().RemoveListener(&m_updateCommand);
    m_widget->GetFocusEvents().RemoveListener(&m_updateCommand);
  }
}

// Leaves m_pressed alone, so a widget enabled again while still pressed goes back to kPushed.
void CPushableWidgetState::Update() {
  using namespace PushableWidget;
  EStateValue state = kNormal;
  if (m_widget == nullptr) {
    state = m_pressed ? kPushed : kNormal;
  } else if (!m_widget->IsEnabled()) {
    state = kDisabled;
  } else if (m_pressed) {
    state = kPushed;
  } else if (m_widget->IsMouseOver()) {
    state = kHover;
  } else if (m_widget->HasFocus()) {
    state = kFocused;
  }
  SetValue(state);
}

void CPushableWidgetState::SetPressed(bool pressed) {
  // Handlers may clear the flag on every release, even when no press was stored; repeats stay
  // silent.
  if (pressed == m_pressed) return;
  m_pressed = pressed;
  // Runs before Notify, so pressed-changed listeners already read the new state.
  Update();
  m_pressedChanged.Notify();
}

}  // namespace Wexel::DataModel::GUIWidgets

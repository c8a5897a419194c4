// The visual state of a pushable control, which is also the index of the image set its
// graphics shows: disabled, normal, focused, hover or pushed.
#pragma once

#include "core/StateObjects.h"
#include "core/Value.h"
#include "gui/windowing/LightWidgetInterfaces.h"

namespace Wexel::DataModel::GUIWidgets {

namespace PushableWidget {
enum EStateValue : int { kDisabled = 0, kNormal = 1, kFocused = 2, kHover = 3, kPushed = 4 };
// A pushable widget's picture holds one frame per state.
inline constexpr int kStateCount = 5;
}  // namespace PushableWidget

// Modifier codes of the mouse, wheel and key events; Shift selects fine mode.
enum EModifierKey : int { kModifierAlt = 0, kModifierShift = 1, kModifierCmd = 2, kModifierCtrl = 3 };

// Follows the widget's enabled state, mouse-over and focus, and the pressed flag that
// the control's user controls set; listeners hear only real changes of the state.
class CPushableWidgetState : public Core::TValue<PushableWidget::EStateValue, Core::CEventProvider>,
                             public virtual Core::IUpdate {
 public:
  // The widget (not owned) contains the state and outlives it.
  explicit CPushableWidgetState(GUI::ILightWidget* widget);
  CPushableWidgetState(const CPushableWidgetState&) = delete;
  CPushableWidgetState& operator=(const CPushableWidgetState&) = delete;
  ~CPushableWidgetState() override;

  // Disabled wins over pushed, pushed over hover, hover over focused.
  void Update() override;

  bool IsPressed() const noexcept { return m_pressed; }
  // Stores the flag, updates the state and, on a change, notifies the pressed-changed events.
  void SetPressed(bool pressed);
  Core::IEventProvider& GetPressedChangedEvents() noexcept { return m_pressedChanged; }
  GUI::ILightWidget* GetWidget() const noexcept { return m_widget; }

 private:
  Core::TCommand<CPushableWidgetState> m_updateCommand{this, &CPushableWidgetState::Update};
  GUI::ILightWidget* m_widget;
  bool m_pressed = false;
  Core::CEventProvider m_pressedChanged;
};

}  // namespace Wexel::DataModel::GUIWidgets

// The native push button that runs a model action: labelled with the action's name,
// enabled while a connected action is, each push one edit of its action control.
#pragma once

#include "core/Command.h"
#include "gui/controls/Button.h"
#include "widgets/controls/bindings/ActionControl.h"

namespace Wexel::DataModel::GUIWidgets {

class CGUISysActionButton : public GUI::Widgets::CButton {
 public:
  explicit CGUISysActionButton(Objects::IConstAction* action = nullptr);
  ~CGUISysActionButton() override;
  CGUISysActionButton(const CGUISysActionButton&) = delete;
  CGUISysActionButton& operator=(const CGUISysActionButton&) = delete;

  Controls::CActionControl& GetActionControl() noexcept { return m_control; }
  void UpdateEnable();
  void UpdateLabel();
  void OnClicked() override;

 private:
  Controls::CActionControl m_control;
  Core::TCommand<CGUISysActionButton> m_enableCommand{this, &CGUISysActionButton::UpdateEnable};
  Core::TCommand<CGUISysActionButton> m_labelCommand{this, &CGUISysActionButton::UpdateLabel};
};

}  // namespace Wexel::DataModel::GUIWidgets

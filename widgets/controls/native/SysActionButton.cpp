#include "widgets/controls/native/SysActionButton.h"

namespace Wexel::DataModel::GUIWidgets {

CGUISysActionButton::CGUISysActionButton(Objects::IConstAction* action) {
  m_control.GetEnableEvents().AddListener(&m_enableCommand);
  m_control.GetActionChangedEvents().AddListener(&m_labelCommand);
  m_control.Connect(action);
  UpdateLabel();
  UpdateEnable();
}

CGUISysActionButton::~CGUISysActionButton() {
  m_control.GetEnableEvents().RemoveListener(&m_enableCommand);
  m_control.GetActionChangedEvents().RemoveListener(&m_labelCommand);
}

void CGUISysActionButton::UpdateEnable() { Enable(m_control.IsEnabled()); }

void CGUISysActionButton::UpdateLabel() {
  if (Objects::IConstAction* action = m_control.GetAction()) SetText(action->GetInfo().GetName());
}

void CGUISysActionButton::OnClicked() {
  Objects::IConstAction* action = m_control.GetAction();
  if (!action) return;
  m_control.BeginCapture();
  action->Execute();
  m_control.EndCapture();
}

}  // namespace Wexel::DataModel::GUIWidgets

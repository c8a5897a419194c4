#include "widgets/controls/bindings/ActionControl.h"

namespace Wexel::DataModel::Controls {

CActionControl::CActionControl(Objects::IConstAction* action) { Connect(action); }

CActionControl::~CActionControl() { Detach(); }

void CActionControl::Detach() {
  if (m_action == nullptr) return;
  m_action->GetEnableEvents().RemoveListener(&m_enableListener);
  m_action->GetInfo().GetChangedEventProvider().RemoveListener(&m_infoListener);
  m_action = nullptr;
}

void CActionControl::Connect(Objects::IConstAction* action) {
  Detach();
  m_action = action;
  if (m_action == nullptr) return;
  m_action->GetEnableEvents().AddListener(&m_enableListener);
  m_action->GetInfo().GetChangedEventProvider().AddListener(&m_infoListener);
  m_actionChanged.Notify();
  // Always: a widget may have been enabled by other means while it had no action.
  m_enableChanged.Notify();
  m_infoChanged.Notify();
}

}  // namespace Wexel::DataModel::Controls

// The binding of a button to an action: enabled only while a connected action is, with
// a capture of its own (an action has no model counterpart of an edit).
#pragma once

#include "core/Connect.h"
#include "core/StateObjects.h"
#include "datamodel/Action.h"

namespace Wexel::DataModel::Controls {

class CActionControl : public Core::CCapture,
                       public virtual Core::TIConnect<Objects::IConstAction>,
                       public virtual Core::IConstEnable,
                       public virtual Core::IDisconnect {
 public:
  explicit CActionControl(Objects::IConstAction* action = nullptr);
  CActionControl(const CActionControl&) = delete;
  CActionControl& operator=(const CActionControl&) = delete;
  ~CActionControl() override;

  // Replaces the action; raises action-changed, enable-changed when the enabled state
  // differs, and info-changed. Disconnecting raises nothing.
  void Connect(Objects::IConstAction* action) override;
  void Disconnect() override { Connect(nullptr); }

  bool IsEnabled() override { return m_action != nullptr && m_action->IsEnabled(); }
  Core::IEventProvider& GetEnableEvents() override { return m_enableChanged; }
  Objects::IConstAction* GetAction() const noexcept { return m_action; }
  Core::IEventProvider& GetActionChangedEvents() noexcept { return m_actionChanged; }
  Core::IEventProvider& GetInfoChangedEvents() noexcept { return m_infoChanged; }

 private:
  void Detach();
  void OnActionEnable() { m_enableChanged.Notify(); }
  void OnActionInfo() { m_infoChanged.Notify(); }

  Core::TCommand<CActionControl> m_enableListener{this, &CActionControl::OnActionEnable};
  Core::TCommand<CActionControl> m_infoListener{this, &CActionControl::OnActionInfo};
  Objects::IConstAction* m_action = nullptr;
  Core::CEventProvider m_actionChanged;
  Core::CEventProvider m_enableChanged;
  Core::CEventProvider m_infoChanged;
};

}  // namespace Wexel::DataModel::Controls

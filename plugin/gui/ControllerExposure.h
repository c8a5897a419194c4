// What the editor controller registers in a skin's model for the identifiers the skin
// uses: its actions (each with its ".enabled" state when used), the zoom and the
// per-control MIDI setup commands.
#pragma once

#include <cmath>
#include <string>

#include "datamodel/Action.h"
#include "gui/dialogs/Menu.h"

namespace Wexel::Audio::Plugin {

// A controller command as a skin action: its name, enabled state and run.
class CMenuActionAdapter : public virtual DataModel::Objects::IConstAction {
 public:
  CMenuActionAdapter(const char* identifier, GUI::IMenuAction* action)
      : m_action(action), m_info(identifier) {}
  bool IsEnabled() override { return m_action->IsEnabled(); }
  Core::IEventProvider& GetEnableEvents() override { return m_action->GetEnableEvents(); }
  void Execute() override {
    if (m_action->IsEnabled()) m_action->Execute();
  }
  bool IsRunning() override { return false; }
  Core::IEventProvider& GetRunningStateEvent() override { return m_running; }
  const DataModel::Objects::IConstActionInfo& GetInfo() override { return m_info; }

 private:
  GUI::IMenuAction* m_action;
  DataModel::Objects::CActionInfo m_info;
  Core::CEventProvider m_running;
};

// The zoom a skin or script may write, in percent: only finite values, within 70..200.
inline bool ClampZoomPercent(double& percent) {
  if (!std::isfinite(percent)) return false;
  percent = percent < 70 ? 70 : (percent > 200 ? 200 : percent);
  return true;
}

}  // namespace Wexel::Audio::Plugin

// A command over a function with a menu name and an enabled state: a menu item's action.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "core/EventProvider.h"
#include "gui/dialogs/Menu.h"

namespace Wexel::GUI {

class CMenuCommand : public IMenuAction {
 public:
  CMenuCommand(std::string name, bool enabled, std::function<void()> run)
      : m_name(std::move(name)), m_run(std::move(run)), m_enabled(enabled) {}
  const char* GetMenuName() override { return m_name.c_str(); }
  bool IsEnabled() override { return m_enabled; }
  Core::IEventProvider& GetEnableEvents() override { return m_events; }
  // Menus showing the item follow the change.
  void SetEnabled(bool enabled) {
    if (enabled == m_enabled) return;
    m_enabled = enabled;
    m_events.Notify();
  }
  void Execute() override {
    if (m_enabled && m_run) m_run();
  }

 private:
  std::string m_name;
  std::function<void()> m_run;
  bool m_enabled;
  Core::CEventProvider m_events;
};

}  // namespace Wexel::GUI

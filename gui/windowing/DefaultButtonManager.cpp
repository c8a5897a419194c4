/*
 * Gives each registered button a focus command that calls back into SetDefaultButton, so focus
 * events move the default state. The entries pair button and command so that the listener can be
 * taken off and deleted later. Registered buttons must therefore stay alive until they are removed
 * or the manager is cleared or destroyed.
 */
#include "gui/windowing/DefaultButtonManager.h"

#include <algorithm>

#include "gui/windowing/WidgetInterfaces.h"

namespace Wexel::GUI {

CDefaultButtonManager::~CDefaultButtonManager() { Clear(); }

void CDefaultButtonManager::AddButton(IButton* button) {
  if (button == nullptr) return;
  auto* command = new CButtonFocusCommand(this, button);
  button->GetFocusEvents().AddListener(command);
  m_entries.push_back(Entry{button, command});
}

void CDefaultButtonManager::SetDefaultButton(IButton* button) {
  if (button != nullptr && std::none_of(m_entries.begin(), m_entries.end(),
                                        [button](const Entry& e) { return e.button == button; }))
    AddButton(button);
  if (button != nullptr) {
    // Cleared before the new one is set, so choosing the current default again still leaves it
    // set.
    if (m_default != nullptr) m_default->SetDefault(false);
    button->SetDefault(true);
  }
  m_default = button;
}

void CDefaultButtonManager::RemoveButton(IButton* button) {
  // Goes through the whole list, since AddButton does not refuse a button added twice.
  for (auto it = m_entries.begin(); it != m_entries.end();) {
    if (it->button == button) {
      it->button->GetFocusEvents().RemoveListenerAndDelete(it->command, true);
      it = m_entries.erase(it);
    } else {
      ++it;
    }
  }
  if (m_default == button) m_default = nullptr;
}

void CDefaultButtonManager::Clear() {
  for (Entry& e : m_entries) e.button->GetFocusEvents().RemoveListenerAndDelete(e.command, true);
  m_entries.clear();
  m_default = nullptr;
}

}  // namespace Wexel::GUI

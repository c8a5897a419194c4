/*
 * Runs queued open steps in order and remembers for each whether it has succeeded. An entry holds
 * either a command, which it owns, or a nested list, which it does not. A closed list runs
 * nothing, and Reset makes the entries due again, nested ones included.
 */
#include "appengine/skinui/handler/WidgetOpenList.h"

#include <algorithm>

namespace Wexel::AppEngine {

void CWidgetOpenList::AddCommand(Core::TIReturnCommand<bool>* command) {
  CEntry entry;
  entry.command.reset(command);
  m_entries.push_back(std::move(entry));
}

void CWidgetOpenList::AddList(ISkinWidgetOpenList* list) {
  CEntry entry;
  entry.list = list;
  // A list that joins an open one runs at once; if that fails, it stays pending for the next
  // Execute.
  if (m_open && list) entry.done = list->Execute();
  m_entries.push_back(std::move(entry));
}

void CWidgetOpenList::RemoveList(ISkinWidgetOpenList* list) {
  auto it = std::find_if(m_entries.begin(), m_entries.end(),
                         [list](const CEntry& entry) { return entry.list == list; });
  if (it != m_entries.end()) m_entries.erase(it);
}

void CWidgetOpenList::Reset() {
  for (CEntry& entry : m_entries) {
    entry.done = false;
    if (entry.list) entry.list->Reset();
  }
}

void CWidgetOpenList::SetOpen(bool open) {
  m_open = open;
  for (CEntry& entry : m_entries) {
    if (entry.list) entry.list->SetOpen(open);
  }
}

bool CWidgetOpenList::Execute() {
  if (!m_open) return false;
  bool all = true;
  // An entry may add entries (a window opening its content): run by index.
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    CEntry& entry = m_entries[i];
    if (entry.done) continue;
    bool done = false;
    if (entry.command) {
      done = entry.command->Execute();
    } else if (entry.list) {
      done = entry.list->Execute();
    }
    // Indexed afresh because entries added during the run may have moved the vector's storage,
    // leaving the reference above dangling.
    m_entries[i].done = done;
    all = all && done;
  }
  return all;
}

}  // namespace Wexel::AppEngine

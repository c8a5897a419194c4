/*
 * Searches and groups a slot's menu items and turns the finished tree into framework menu objects.
 * FillMenu calls itself for each nested submenu.
 */
#include "plugin-host/slot/SlotMenu.h"

#include "gui/dialogs/MenuCommand.h"

namespace Wexel::Audio::PluginHost {

std::vector<std::string> CSlotMenuItem::Labels() const {
  std::vector<std::string> labels;
  for (const CSlotMenuItem& item : items) labels.push_back(item.kind == kSeparator ? "-" : item.label);
  return labels;
}

// The first match wins, and the pointer is valid only while items is unchanged.
const CSlotMenuItem* CSlotMenuItem::Find(const std::string& text) const {
  for (const CSlotMenuItem& item : items)
    if (item.kind != kSeparator && item.label == text) return &item;
  return nullptr;
}

void CGroupedList::Append(CSlotMenuItem entry) {
  if (!m_grouped) {
    m_menu.items.push_back(std::move(entry));
    return;
  }
  // A full group starts the next one: 45 entries give groups of 20, 20 and 5.
  if (m_inGroup == 0 || m_inGroup == 20) {
    m_menu.items.push_back(CSlotMenuItem::Submenu(entry.label + " ..."));
    m_inGroup = 0;
  }
  // The last item is the open group only if nothing else is added to m_menu between calls.
  CSlotMenuItem& group = m_menu.items.back();
  // A ticked entry ticks its group too.
  if (entry.checked) group.checked = true;
  group.items.push_back(std::move(entry));
  ++m_inGroup;
}

void FillMenu(GUI::IMenu& menu, const CSlotMenuItem& items) {
  for (const CSlotMenuItem& item : items.items) {
    int position = -1;
    if (item.kind == CSlotMenuItem::kSeparator) {
      menu.AddSeparator();
      continue;
    }
    if (item.kind == CSlotMenuItem::kSharedMenu) {
      if (!item.menu) continue;
      // Passes 0 where an own submenu passes 1: the shared menu stays with its owner.
      position = menu.AddSubMenu(item.menu, 0);
      if (!item.enabled) menu.EnableItem(position, false);
    } else if (item.kind == CSlotMenuItem::kSubmenu) {
      auto* sub = new GUI::CMenu(item.label.c_str());
      FillMenu(*sub, item);
      position = menu.AddSubMenu(sub, 1);
      if (!item.enabled) menu.EnableItem(position, false);
    } else {
      auto* action = new GUI::CMenuCommand(item.label, item.enabled && item.command, item.command);
      position = menu.AddActionItem(action, 1, nullptr);
    }
    // Separators and null shared menus have already continued, so position is set here.
    if (item.checked) menu.CheckItem(position, true);
  }
}

}  // namespace Wexel::Audio::PluginHost

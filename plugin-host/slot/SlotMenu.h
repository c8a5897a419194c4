// A slot's menu as data: what the pop-up shows (labels, enabled and ticked states, separators,
// submenus and groups) and the command each item runs, built afresh from the slot's state.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/dialogs/Menu.h"

namespace Wexel::Audio::PluginHost {

struct CSlotMenuItem {
  // kSharedMenu: a framework menu owned elsewhere, shown as a submenu and never owned.
  enum Kind { kCommand, kSeparator, kSubmenu, kSharedMenu };
  CSlotMenuItem() = default;
  CSlotMenuItem(Kind kind_, std::string label_, bool enabled_, bool checked_, std::function<void()> command_,
                std::vector<CSlotMenuItem> items_)
      : kind(kind_),
        label(std::move(label_)),
        enabled(enabled_),
        checked(checked_),
        command(std::move(command_)),
        items(std::move(items_)) {}

  Kind kind = kCommand;
  std::string label;
  bool enabled = true;
  bool checked = false;
  // Empty for an item whose command this build does not offer yet.
  std::function<void()> command;
  std::vector<CSlotMenuItem> items;
  GUI::IMenu* menu = nullptr;
  // Kept while any copy of the item lives: undoes what showing the shared menu set up.
  std::shared_ptr<void> guard;

  static CSlotMenuItem Separator() { return {kSeparator, {}, true, false, {}, {}}; }
  static CSlotMenuItem Submenu(const std::string& title) { return {kSubmenu, title, true, false, {}, {}}; }
  // The labels of the direct items, separators as "-".
  std::vector<std::string> Labels() const;
  // The direct item labelled label, or null.
  const CSlotMenuItem* Find(const std::string& label) const;
};

// Appends entries to a list submenu, in groups of 20 titled by their first entry + " ..." when
// the list holds more than 20.
class CGroupedList {
 public:
  CGroupedList(CSlotMenuItem& menu, std::size_t count) : m_menu(menu), m_grouped(count > 20) {}
  void Append(CSlotMenuItem entry);

 private:
  CSlotMenuItem& m_menu;
  bool m_grouped;
  std::size_t m_inGroup = 0;
};

// Appends the items' entries to menu as the framework shows them: submenus titled and owned, an
// item without a command greyed, labels shown literally.
void FillMenu(GUI::IMenu& menu, const CSlotMenuItem& items);

}  // namespace Wexel::Audio::PluginHost

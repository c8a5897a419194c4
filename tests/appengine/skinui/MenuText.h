// A menu as one line of text, for comparing what menus show.
#pragma once

#include <string>

#include "gui/dialogs/Menu.h"

namespace SkinUITest {

// Items by label, sub-menus as name{...}, separators as '-', a '*' after checked items.
inline std::string MenuText(Wexel::GUI::IMenu& menu) {
  auto& base = dynamic_cast<Wexel::GUI::CMenuBase&>(menu);
  std::string text;
  for (int i = 0; i < base.GetItemCount(); ++i) {
    const auto& item = base.GetItem(i);
    if (!text.empty()) text += " ";
    if (item.kind == Wexel::GUI::CMenuBase::Item::SubMenu) {
      text += item.label + "{" + MenuText(*item.GetSubMenu()) + "}";
    } else {
      text += item.kind == Wexel::GUI::CMenuBase::Item::Separator ? "-" : item.label;
    }
    if (item.checked) text += "*";
  }
  return text;
}

}  // namespace SkinUITest

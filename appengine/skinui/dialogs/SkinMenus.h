// The skin menus: the pop-up menu a POPUP_MENU element holds and shows over its anchor,
// the link command that adds one menu item (an action, a separator, a sub-menu) once
// the model is linked, and the listener that keeps an item's check mark on a parameter.
#pragma once

#include <string>

#include "appengine/model/SkinModelFactory.h"
#include "core/Disconnect.h"
#include "gui/dialogs/Menu.h"
#include "gui/windowing/Window.h"

namespace Wexel::AppEngine {

// The open menu item a nested MENU_ITEM goes into.
struct CMenuItemRecord {
  // Created by the item's link command, owned by the menu it is added to.
  GUI::IMenu* subMenu = nullptr;
  bool hasChildren = false;
  // The sub-menu is in its menu already (or is never to be added).
  bool attached = false;
};

class CPopupMenuWidget : public virtual GUI::IChildCreate, public virtual Core::IDisconnect {
 public:
  // The anchor: the last parent the menu was created in.
  bool CreateOwnedByHandle(GUI::IWidget* widget) override;
  bool CreateOwnedByWidget(GUI::IObject* object) override;
  bool CreateOwnedByParentWidget(GUI::IWidgetBase* lightWidget) override;
  // Pops the menu up at the pointer over the anchor; false without one.
  bool Show();
  void Disconnect() override { m_menu.DisconnectItems(true); }
  GUI::CPopupMenu& GetMenu() noexcept { return m_menu; }
  bool IsCapturing() const noexcept { return m_capturing; }

 private:
  GUI::IWidget* Anchor() const;

  GUI::CPopupMenu m_menu;
  bool m_capturing = false;
  GUI::IWidgetBase* m_lightWidget = nullptr;
  GUI::IWidget* m_widget = nullptr;
  GUI::IWindow* m_window = nullptr;
};

// Queued by MENU_ITEM, MENU_SEPARATOR and FILE_SELECT_MENU; runs when the model links.
class CMenuItemConnect : public Core::TIReturnCommand<bool> {
 public:
  struct CItem {
    std::string name;
    std::string actionId;
    std::string checkedParamId;
    bool separator = false;
  };
  // popup and parent may be null; none is owned.
  CMenuItemConnect(CItem item, GUI::IMenu* popup, CMenuItemRecord* parent, CSkinModelFactory& factory,
                   CMenuItemRecord* own);
  bool Execute() override;

 private:
  CItem m_item;
  GUI::IMenu* m_popup;
  CMenuItemRecord* m_parent;
  CSkinModelFactory& m_factory;
  CMenuItemRecord* m_own;
};

// Checks the menu's item exactly while the parameter is not 0.
class CMenuItemCheckListener : public virtual Core::ICommand, public virtual Core::IDisconnect {
 public:
  CMenuItemCheckListener(DataModel::ICaptureParam* param, GUI::IMenu* menu, int item);
  ~CMenuItemCheckListener() override;
  void Execute() override;
  void Disconnect() override;

 private:
  DataModel::ICaptureParam* m_param;
  GUI::IMenu* m_menu;
  int m_item;
};

}  // namespace Wexel::AppEngine

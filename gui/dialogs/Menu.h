// Menus: items of text (with a shortcut shown right-aligned), separators, sub-menus
// and items bound to an action (its name, its enabled state, its command). A pop-up
// menu opens at a screen point in a grabbing pop-up window, with sub-menus nested
// on hover and on Right, and returns the position of the chosen item in the menu
// that holds it, or -1.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/Command.h"
#include "core/Enable.h"
#include "core/EventProvider.h"
#include "core/Geometry2D.h"
#include "core/Ownership.h"
#include "gui/windowing/NativeTypes.h"

namespace Wexel::GUI {

class IWidget;

// What a menu needs of an action: its name, its enabled state and its command. The
// skin layer's actions are given to menus through it.
class IMenuAction : public virtual Core::IConstEnable, public virtual Core::ICommand {
 public:
  virtual const char* GetMenuName() = 0;
};

class IMenu {
 public:
  virtual const char* GetTitle() = 0;
  virtual int AddItem(const char* text, const char* shortcut) = 0;
  virtual int AddActionItem(IMenuAction* action, int ownership, const char* shortcut) = 0;
  virtual int AddSeparator() = 0;
  virtual int AddSubMenu(IMenu* menu, int ownership) = 0;
  virtual void Clear(bool recursive) = 0;
  virtual void DisconnectItems(bool recursive) = 0;
  virtual int GetItemCount() = 0;
  virtual bool CheckItem(int position, bool checked) = 0;
  virtual bool EnableItem(int position, bool enabled) = 0;
  virtual Core::IEventProvider& GetEvents() = 0;
  virtual std::uintptr_t GetHandle() = 0;
  virtual ~IMenu() = default;
};

class CMenuBase : public virtual IMenu {
 public:
  explicit CMenuBase(const char* title);
  ~CMenuBase() override;
  CMenuBase(const CMenuBase&) = delete;
  CMenuBase& operator=(const CMenuBase&) = delete;

  const char* GetTitle() override { return m_title.c_str(); }
  int AddItem(const char* text, const char* shortcut) override;
  int AddActionItem(IMenuAction* action, int ownership, const char* shortcut) override;
  int AddSeparator() override;
  int AddSubMenu(IMenu* menu, int ownership) override;
  void Clear(bool recursive) override;
  void DisconnectItems(bool recursive) override;
  int GetItemCount() override { return static_cast<int>(m_items.size()); }
  bool CheckItem(int position, bool checked) override;
  bool EnableItem(int position, bool enabled) override;
  Core::IEventProvider& GetEvents() override { return m_events; }
  std::uintptr_t GetHandle() override { return m_handle; }

  // The item as the menu shows it.
  struct Item;
  const Item& GetItem(int position) const { return *m_items[static_cast<std::size_t>(position)]; }
  // A choice of the item: runs its action and notifies this menu's events (and, through
  // them, every enclosing menu's); -1 for separators, sub-menus, greyed items and data
  // that is not the menu's own.
  int Choose(int position);

 private:
  friend class CMenuSession;
  struct ItemData;
  int Insert(std::unique_ptr<Item> item);
  void Forward() { m_events.Notify(); }

  Core::CEventProvider m_events;
  std::uintptr_t m_handle;
  std::string m_title;
  Core::TCommand<CMenuBase> m_forward{this, &CMenuBase::Forward};
  std::vector<std::unique_ptr<Item>> m_items;
};

struct CMenuBase::Item {
  enum Kind { Text, Separator, SubMenu } kind = Text;
  // As built: "&" doubled, a shortcut after "\tCtrl+".
  std::string label;
  bool checked = false;
  bool enabled = true;
  // The item's data (null for separators); its magic tells the menu's own items.
  ItemData* data = nullptr;
  IMenu* GetSubMenu() const;
};

class CPopupMenu : public CMenuBase {
 public:
  CPopupMenu();
  // The chosen item's position in the menu holding it, or -1 (dismissed, no item).
  virtual int Popup(NativeHandle window, Core::C2DPoint screenPoint);
  virtual int PopupForWidget(IWidget* widget, Core::C2DPoint screenPoint);
};

class CMenu : public CMenuBase {
 public:
  explicit CMenu(const char* title) : CMenuBase(title) {}
};

// The menu windows open now, bottom first (tests and owners); empty while none is.
std::vector<NativeHandle> GetOpenMenuWindows();
// The highlighted item of the newest open menu, or -1.
int GetMenuHighlight();

}  // namespace Wexel::GUI

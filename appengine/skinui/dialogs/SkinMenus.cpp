/*
 * Keeps the anchor of a pop-up menu, fills menus while a skin model links, and ties menu items to
 * model objects. Each queued CMenuItemConnect picks its target menu, adds a sub-menu, an action, a
 * separator or a plain item, and keeps the index it gets back for a check mark listener. Nested
 * items reach their menu through the parent's record, so a parent's command has to run before its
 * children's. The listeners are handed to the model for disconnecting and ownership.
 */
#include "appengine/skinui/dialogs/SkinMenus.h"

#include "appengine/model/ObjectLookup.h"
#include "core/Ownership.h"
#include "gui/lightwidgets/MenuPlacement.h"
#include "gui/windowing/NativeWindowFunctions.h"

namespace Wexel::AppEngine {

namespace {

// A model action as a menu action.
class CActionMenuItem : public virtual GUI::IMenuAction {
 public:
  // The action is only borrowed and must outlive the item. The name is held by value, so the
  // pointer GetMenuName returns lasts as long as the item.
  CActionMenuItem(DataModel::Objects::IConstAction* action, std::string name)
      : m_action(action), m_name(std::move(name)) {}
  const char* GetMenuName() override { return m_name.c_str(); }
  bool IsEnabled() override { return m_action->IsEnabled(); }
  Core::IEventProvider& GetEnableEvents() override { return m_action->GetEnableEvents(); }
  void Execute() override { m_action->Execute(); }

 private:
  DataModel::Objects::IConstAction* m_action;
  std::string m_name;
};

}  // namespace

// The other two fields have to be cleared because Anchor tests them in a fixed order: a leftover
// m_widget would win over a newer light widget or window.
bool CPopupMenuWidget::CreateOwnedByHandle(GUI::IWidget* widget) {
  m_widget = widget;
  m_lightWidget = nullptr;
  m_window = nullptr;
  return true;
}

bool CPopupMenuWidget::CreateOwnedByWidget(GUI::IObject* object) {
  // An object that is not an IWindow gives null here, which leaves no anchor, and Show then
  // returns false.
  m_window = dynamic_cast<GUI::IWindow*>(object);
  m_widget = nullptr;
  m_lightWidget = nullptr;
  return true;
}

bool CPopupMenuWidget::CreateOwnedByParentWidget(GUI::IWidgetBase* lightWidget) {
  m_lightWidget = lightWidget;
  m_widget = nullptr;
  m_window = nullptr;
  return true;
}

GUI::IWidget* CPopupMenuWidget::Anchor() const {
  if (m_widget) return m_widget;
  if (m_lightWidget) return m_lightWidget->GetParentWidget();
  return m_window ? m_window->GetContent() : nullptr;
}

bool CPopupMenuWidget::Show() {
  // Raised only around the pop-up call, so IsCapturing answers true to code that asks while
  // PopupForWidget is running.
  m_capturing = true;
  GUI::IWidget* anchor = Anchor();
  // A click's menu opens at the pointer; a key's or a script's at the anchor.
  auto* light = dynamic_cast<GUI::ILightWidget*>(m_lightWidget);
  if (anchor) m_menu.PopupForWidget(anchor, light ? GUI::GetMenuPoint(*light) : GUI::GetMenuPoint(*anchor));
  m_capturing = false;
  return anchor != nullptr;
}

CMenuItemConnect::CMenuItemConnect(CItem item, GUI::IMenu* popup, CMenuItemRecord* parent,
                                   CSkinModelFactory& factory, CMenuItemRecord* own)
    : m_item(std::move(item)), m_popup(popup), m_parent(parent), m_factory(factory), m_own(own) {}

bool CMenuItemConnect::Execute() {
  // A parent record takes precedence over the popup even while its sub-menu is still null; the
  // item is then skipped and the command counts as successful.
  GUI::IMenu* target = m_parent ? m_parent->subMenu : m_popup;
  if (!target) return true;
  bool ok = true;
  int index = -1;
  if (m_own && m_own->hasChildren) {
    // Stored in the record so that the commands of the nested items, which run later, find it as
    // their target.
    if (!m_own->subMenu) m_own->subMenu = new GUI::CMenu(m_item.name.c_str());
    // A sub-menu made beforehand (a file menu's) is added the same way, once.
    if (!m_own->attached) {
      m_own->attached = true;
      index = target->AddSubMenu(m_own->subMenu, 1);
      target->EnableItem(index, true);
    }
  } else if (!m_item.actionId.empty()) {
    auto* action = FindObjectOrReport<DataModel::Objects::IConstAction>(m_factory.GetLookup(),
                                                                        m_item.actionId.c_str(), true);
    if (action) {
      index = target->AddActionItem(new CActionMenuItem(action, m_item.name), 1, nullptr);
    } else {
      // The placeholder keeps a visible entry with an index of its own, so a checked parameter can
      // still be connected to it, while the command reports failure.
      index = target->AddItem("Action Not Found", nullptr);
      ok = false;
    }
  } else {
    index = m_item.separator ? target->AddSeparator() : target->AddItem(m_item.name.c_str(), nullptr);
  }
  if (m_item.checkedParamId.empty()) return ok;
  auto* param = FindObjectOrReport<DataModel::ICaptureParam>(m_factory.GetLookup(),
                                                             m_item.checkedParamId.c_str(), true);
  if (!param || index < 0) return false;
  auto* listener = new CMenuItemCheckListener(param, target, index);
  ISkinModel* model = m_factory.GetSkinModel();
  // Registered for disconnecting as well as for ownership, so the listener can let go of the
  // parameter and the menu before it is deleted.
  model->AddDisconnectable(listener, 0);
  model->AddOwnedObject(new CoreUtilities::TDestroyAdapter<CMenuItemCheckListener>(listener));
  return ok;
}

CMenuItemCheckListener::CMenuItemCheckListener(DataModel::ICaptureParam* param, GUI::IMenu* menu, int item)
    : m_param(param), m_menu(menu), m_item(item) {
  m_param->GetValueChangedEvents().AddListener(this);
  // Sets the check mark from the current value; otherwise it would stay unset until the first
  // change.
  Execute();
}

CMenuItemCheckListener::~CMenuItemCheckListener() { Disconnect(); }

void CMenuItemCheckListener::Execute() {
  if (m_param && m_menu) m_menu->CheckItem(m_item, m_param->GetValue() != 0.0);
}

void CMenuItemCheckListener::Disconnect() {
  // Clearing both pointers afterwards lets the destructor call this again after the model already
  // has, and turns a late Execute into a no-op.
  if (m_param) m_param->GetValueChangedEvents().RemoveListener(this);
  m_param = nullptr;
  m_menu = nullptr;
}

}  // namespace Wexel::AppEngine

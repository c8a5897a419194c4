// POPUP_MENU, MENU_ITEM, MENU_SEPARATOR and FILE_SELECT_MENU: the menus are made while
// the skin is read, their items once the model links (what they name may come later).
#include <memory>

#include "appengine/model/ConnectCommands.h"
#include "appengine/skinui/dialogs/DirectoryMenu.h"
#include "appengine/skinui/dialogs/SkinMenus.h"
#include "appengine/skinui/load/SkinUIElementsHandler.h"
#include "core/Ownership.h"
#include "datamodel/Action.h"
#include "gui/windowing/FunctionCommand.h"

namespace Wexel::AppEngine {

using Containers::IConstNamedAttributes;

namespace {

std::string Text(const IConstNamedAttributes& a, const char* name) {
  const char* text = a.GetAttribute(name);
  return text ? text : "";
}

// A link step that runs a function.
class CLinkStep : public Core::TIReturnCommand<bool> {
 public:
  explicit CLinkStep(std::function<bool()> step) : m_step(std::move(step)) {}
  bool Execute() override { return m_step(); }

 private:
  std::function<bool()> m_step;
};

// id + suffix as an action shown with name, when the skin refers to it.
void ExposeAction(CSkinModelFactory& f, const std::string& id, const char* suffix, const std::string& name,
                  std::function<void()> run) {
  const std::string full = id + suffix;
  if (id.empty() || !f.IsRequired(full.c_str())) return;
  auto* action = new DataModel::Objects::CAction(new GUI::CFunctionCommand(std::move(run)), 1);
  action->GetActionInfo().SetName(name.c_str());
  f.GetSkinModel()->AddAction(full.c_str(), action, &f.GetRequiredObjects(), 1);
}

void ExposeItemSelected(CSkinModelFactory& f, const std::string& id, GUI::IMenu& menu) {
  const std::string full = id + ".item_selected";
  if (!id.empty() && f.IsRequired(full.c_str()))
    f.GetSkinModel()->AddEventProvider(full.c_str(), &menu.GetEvents(), nullptr, 0);
}

}  // namespace

CPopupMenuWidget* CSkinUIElementsHandler::NewPopupMenu(const IConstNamedAttributes& a) {
  ISkinModel& model = *m_modelFactory.GetSkinModel();
  auto* popup = OwnedByModel(model, new CPopupMenuWidget());
  model.AddDisconnectable(popup, 0);
  AddOpenWindowCommand(popup);
  m_popups.push_back(popup);
  const std::string id = Text(a, "id");
  ExposeAction(m_modelFactory, id, ".Popup", Text(a, "name"), [popup] { popup->Show(); });
  ExposeItemSelected(m_modelFactory, id, popup->GetMenu());
  return popup;
}

bool CSkinUIElementsHandler::StartMenuEntry(const IConstNamedAttributes& a, bool separator) {
  if (!m_popupMenu && m_menus.empty()) {
    Error("Cannot instantiate a menu item outside of a menu");
    return false;
  }
  CMenuItemRecord* parent = m_menus.empty() ? nullptr : m_menus.back();
  if (parent) parent->hasChildren = true;
  CMenuItemConnect::CItem item{Text(a, "name"), Text(a, "action_id"), Text(a, "checked_param_id"), separator};
  CMenuItemRecord* own =
      separator ? nullptr : OwnedByModel(*m_modelFactory.GetSkinModel(), new CMenuItemRecord());
  GUI::IMenu* popup = parent || !m_popupMenu ? nullptr : &m_popupMenu->GetMenu();
  m_modelFactory.AddLinkCommand(new CMenuItemConnect(std::move(item), popup, parent, m_modelFactory, own));
  if (own) m_menus.push_back(own);
  return true;
}

bool CSkinUIElementsHandler::StartFileSelectMenu(const IConstNamedAttributes& a) {
  ISkinModel& model = *m_modelFactory.GetSkinModel();
  const std::string id = Text(a, "id");
  GUI::IMenu* target = nullptr;
  if (!m_popupMenu && m_menus.empty()) {
    target = &NewPopupMenu(a)->GetMenu();
  } else {
    CMenuItemRecord* parent = m_menus.empty() ? nullptr : m_menus.back();
    if (parent) parent->hasChildren = true;
    auto* own = OwnedByModel(model, new CMenuItemRecord());
    own->subMenu = new GUI::CMenu(Text(a, "name").c_str());
    own->hasChildren = true;
    target = own->subMenu;
    GUI::IMenu* popup = parent || !m_popupMenu ? nullptr : &m_popupMenu->GetMenu();
    m_modelFactory.AddLinkCommand(new CMenuItemConnect(
        {Text(a, "name"), "", Text(a, "checked_param_id"), false}, popup, parent, m_modelFactory, own));
  }
  auto* builder = OwnedByModel(model, new CDirectoryMenuBuilder(target));
  model.AddDisconnectable(builder, 0);
  builder->ReadAttributes(a);
  builder->SetShowSubitemsBefore(Text(a, "show_subitems_before") == "true");
  using DataModel::ICaptureParam;
  using DataModel::ICaptureString;
  IAppObjectsDictionary& lookup = m_modelFactory.GetLookup();
  if (const char* path = a.GetAttribute("file_path_string_id"))
    m_modelFactory.AddLinkCommand(new TConnectCommand<CDirectoryMenuBuilder, ICaptureString>(
        lookup, builder, &CDirectoryMenuBuilder::SetFilePathString, path));
  if (const char* name = a.GetAttribute("file_name_string_id"))
    m_modelFactory.AddLinkCommand(new TConnectCommand<CDirectoryMenuBuilder, ICaptureString>(
        lookup, builder, &CDirectoryMenuBuilder::SetFileNameString, name));
  if (const char* root = a.GetAttribute("root_path_index_param_id"))
    m_modelFactory.AddLinkCommand(new TConnectCommand<CDirectoryMenuBuilder, ICaptureParam>(
        lookup, builder, &CDirectoryMenuBuilder::SetRootPathIndexParam, root));
  ExposeAction(m_modelFactory, id, ".Refresh", "Refresh", [builder] { builder->Refresh(); });
  const std::string selection = id + ".selected_file_index";
  if (!id.empty() && m_modelFactory.IsRequired(selection.c_str())) {
    auto* param = new DataModel::Objects::CCaptureParam();
    DataModel::Objects::CParamInfo& info = param->GetInfoObject();
    info.SetType(DataModel::kInteger);
    info.SetName("Selection");
    info.SetMin(-1);
    info.SetMax(-1);
    info.SetDefaultValue(-1);
    param->SetValue(-1);
    if (model.AddParam(selection.c_str(), param, &m_modelFactory.GetRequiredObjects(), 1))
      builder->SetSelectionParam(param);
  }
  ExposeItemSelected(m_modelFactory, id, *target);
  // Items nested in the element are the menu's fixed items.
  auto* fixed = OwnedByModel(model, new CMenuItemRecord());
  fixed->subMenu = &builder->GetFixedItems();
  fixed->hasChildren = true;
  fixed->attached = true;
  m_menus.push_back(fixed);
  const std::string scan = Text(a, "scan_on_load");
  m_fileMenuScans.push_back(scan == "false" || scan == "0" ? nullptr : builder);
  return true;
}

// The first scan runs after the links of the nested items, so it shows them.
bool CSkinUIElementsHandler::EndFileSelectMenu() {
  if (m_fileMenuScans.empty()) return true;
  CDirectoryMenuBuilder* builder = m_fileMenuScans.back();
  m_fileMenuScans.pop_back();
  if (builder)
    m_modelFactory.AddLinkCommand(new CLinkStep([builder] {
      builder->Refresh();
      return true;
    }));
  return true;
}

void CSkinUIElementsHandler::RegisterMenuElements() {
  auto popupsOpened = std::make_shared<std::vector<bool>>();
  RegisterFramedElement(
      "POPUP_MENU",
      [this, popupsOpened](const IConstNamedAttributes& a) {
        const bool nested = m_popupMenu != nullptr;
        popupsOpened->push_back(!nested);
        if (nested) {
          Error("Cannot instantiate a popup menu within another");
          return false;
        }
        m_popupMenu = NewPopupMenu(a);
        return true;
      },
      [this, popupsOpened] {
        if (!popupsOpened->empty() && popupsOpened->back()) m_popupMenu = nullptr;
        if (!popupsOpened->empty()) popupsOpened->pop_back();
        return true;
      });
  RegisterFramedElement(
      "MENU_ITEM", [this](const IConstNamedAttributes& a) { return StartMenuEntry(a, false); },
      [] { return true; });
  RegisterFramedElement(
      "MENU_SEPARATOR", [this](const IConstNamedAttributes& a) { return StartMenuEntry(a, true); },
      [] { return true; });
  RegisterFramedElement(
      "FILE_SELECT_MENU", [this](const IConstNamedAttributes& a) { return StartFileSelectMenu(a); },
      [this] { return EndFileSelectMenu(); });
}

}  // namespace Wexel::AppEngine

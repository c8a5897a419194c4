// POPUP_MENU, MENU_ITEM, MENU_SEPARATOR and FILE_SELECT_MENU: the menus are made while
// the skin is read, their items once the model links (what they name may come later).
#include <memory>

#include "appengine/model/ConnectCommands.h"
#include "appengine/skinui/dialogs/DirectoryMenu.h"
#include "appengine/skinui/dialogs/SkinMenus.h"
#include "appengine/skinui/elements/SkinElements.h"
#include "core/Ownership.h"
#include "datamodel/Action.h"
#include "gui/windowing/FunctionCommand.h"

namespace Wexel::AppEngine {

using Containers::IConstNamedAttributes;

namespace {

// A missing attribute and an empty one both come back as "", so callers that must tell them apart
// call GetAttribute themselves.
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
  // With id "menu1" and suffix ".Popup" the action is "menu1.Popup". Without an id nothing is
  // made, since the suffix alone would be shared by every such element.
  const std::string full = id + suffix;
  if (id.empty() || !f.IsRequired(full.c_str())) return;
  auto* action = new DataModel::Objects::CAction(new GUI::CFunctionCommand(std::move(run)), 1);
  action->GetActionInfo().SetName(name.c_str());
  f.GetSkinModel()->AddAction(full.c_str(), action, &f.GetRequiredObjects(), 1);
}

// The model is given a pointer to the menu's own events, so the menu has to live as long as the
// model uses them.
void ExposeItemSelected(CSkinModelFactory& f, const std::string& id, GUI::IMenu& menu) {
  const std::string full = id + ".item_selected";
  if (!id.empty() && f.IsRequired(full.c_str()))
    f.GetSkinModel()->AddEventProvider(full.c_str(), &menu.GetEvents(), nullptr, 0);
}

// Makes a pop-up menu for POPUP_MENU and for a FILE_SELECT_MENU that stands alone. Ownership goes
// to the model first, because the Popup action and the event provider keep plain pointers to the
// menu.
CPopupMenuWidget* NewPopupMenu(CSkinUIElementsHandler& h, const IConstNamedAttributes& a) {
  CSkinModelFactory& f = h.GetModelFactory();
  ISkinModel& model = *f.GetSkinModel();
  auto* popup = OwnedByModel(model, new CPopupMenuWidget());
  model.AddDisconnectable(popup, 0);
  h.AddOpenWindowCommand(popup);
  h.AddPopupMenu(popup);
  const std::string id = Text(a, "id");
  ExposeAction(f, id, ".Popup", Text(a, "name"), [popup] { popup->Show(); });
  ExposeItemSelected(f, id, popup->GetMenu());
  return popup;
}

// Shared by items and separators. The visible entry is not made here: a link command is queued for
// it, and the record pushed at the end lets nested elements find their parent.
bool StartMenuEntry(CSkinUIElementsHandler& h, const IConstNamedAttributes& a, bool separator) {
  CPopupMenuWidget* menu = h.GetCurrentPopupMenu();
  CMenuItemRecord* parent = h.GetCurrentMenuEntry();
  if (!menu && !parent) {
    h.Error("Cannot instantiate a menu item outside of a menu");
    return false;
  }
  // Set while the skin is read, so the parent's own link command, queued earlier but run later,
  // already finds it set.
  if (parent) parent->hasChildren = true;
  CSkinModelFactory& f = h.GetModelFactory();
  CMenuItemConnect::CItem item{Text(a, "name"), Text(a, "action_id"), Text(a, "checked_param_id"), separator};
  // A separator gets no record and is not pushed, so nothing can be nested under it.
  CMenuItemRecord* own = separator ? nullptr : OwnedByModel(*f.GetSkinModel(), new CMenuItemRecord());
  // An open entry takes precedence over the pop-up menu. An item inside a MENU_ITEM is passed the
  // parent record and a null menu; one directly inside POPUP_MENU gets the menu and no parent.
  GUI::IMenu* popup = parent || !menu ? nullptr : &menu->GetMenu();
  f.AddLinkCommand(new CMenuItemConnect(std::move(item), popup, parent, f, own));
  if (own) h.PushMenuEntry(own);
  return true;
}

bool StartMenuItem(CSkinUIElementsHandler& h, const IConstNamedAttributes& a) {
  return StartMenuEntry(h, a, false);
}

bool StartMenuSeparator(CSkinUIElementsHandler& h, const IConstNamedAttributes& a) {
  return StartMenuEntry(h, a, true);
}

// The table needs an end function for each row. The work of these elements is done at the start
// and in their link commands.
bool EndMenuEntry(CSkinUIElementsHandler&) { return true; }

// The menu FILE_SELECT_MENU fills: a pop-up menu of its own outside any menu, else a
// submenu of the open entry.
GUI::IMenu* FileSelectMenuTarget(CSkinUIElementsHandler& h, const IConstNamedAttributes& a) {
  // Returns a menu that exists already, since the builder needs its target while the skin is read
  // and not just at linking.
  CPopupMenuWidget* menu = h.GetCurrentPopupMenu();
  CMenuItemRecord* parent = h.GetCurrentMenuEntry();
  if (!menu && !parent) return &NewPopupMenu(h, a)->GetMenu();
  if (parent) parent->hasChildren = true;
  CSkinModelFactory& f = h.GetModelFactory();
  auto* own = OwnedByModel(*f.GetSkinModel(), new CMenuItemRecord());
  // Created at once and not at linking, so that the caller can fill it. The entry that will open
  // it is still made by the link command below, which has an empty action id because the entry
  // leads to a submenu.
  own->subMenu = new GUI::CMenu(Text(a, "name").c_str());
  own->hasChildren = true;
  GUI::IMenu* popup = parent || !menu ? nullptr : &menu->GetMenu();
  f.AddLinkCommand(
      new CMenuItemConnect({Text(a, "name"), "", Text(a, "checked_param_id"), false}, popup, parent, f, own));
  return own->subMenu;
}

bool StartFileSelectMenu(CSkinUIElementsHandler& h, const IConstNamedAttributes& a) {
  CSkinModelFactory& f = h.GetModelFactory();
  ISkinModel& model = *f.GetSkinModel();
  const std::string id = Text(a, "id");
  GUI::IMenu* target = FileSelectMenuTarget(h, a);
  // The builder fills the target menu and is owned by the model, as the link commands and the
  // Refresh action below hold plain pointers to it.
  auto* builder = OwnedByModel(model, new CDirectoryMenuBuilder(target));
  model.AddDisconnectable(builder, 0);
  builder->ReadAttributes(a);
  // Just the exact word "true" turns this on; "1" does not.
  builder->SetShowSubitemsBefore(Text(a, "show_subitems_before") == "true");
  using DataModel::ICaptureParam;
  using DataModel::ICaptureString;
  // The strings and the parameter are looked up at linking, so the skin may define them after this
  // element. A missing attribute queues no command.
  IAppObjectsDictionary& lookup = f.GetLookup();
  if (const char* path = a.GetAttribute("file_path_string_id"))
    f.AddLinkCommand(new TConnectCommand<CDirectoryMenuBuilder, ICaptureString>(
        lookup, builder, &CDirectoryMenuBuilder::SetFilePathString, path));
  if (const char* name = a.GetAttribute("file_name_string_id"))
    f.AddLinkCommand(new TConnectCommand<CDirectoryMenuBuilder, ICaptureString>(
        lookup, builder, &CDirectoryMenuBuilder::SetFileNameString, name));
  if (const char* root = a.GetAttribute("root_path_index_param_id"))
    f.AddLinkCommand(new TConnectCommand<CDirectoryMenuBuilder, ICaptureParam>(
        lookup, builder, &CDirectoryMenuBuilder::SetRootPathIndexParam, root));
  ExposeAction(f, id, ".Refresh", "Refresh", [builder] { builder->Refresh(); });
  const std::string selection = id + ".selected_file_index";
  if (!id.empty() && f.IsRequired(selection.c_str())) {
    auto* param = new DataModel::Objects::CCaptureParam();
    DataModel::Objects::CParamInfo& info = param->GetInfoObject();
    info.SetType(DataModel::kInteger);
    info.SetName("Selection");
    // Minimum, maximum, default and value all start at -1, so until the range is changed -1 is the
    // one value it holds.
    info.SetMin(-1);
    info.SetMax(-1);
    info.SetDefaultValue(-1);
    param->SetValue(-1);
    // The builder is given the parameter just when the model accepted it.
    if (model.AddParam(selection.c_str(), param, &f.GetRequiredObjects(), 1))
      builder->SetSelectionParam(param);
  }
  ExposeItemSelected(f, id, *target);
  // Items nested in the element are the menu's fixed items.
  auto* fixed = OwnedByModel(model, new CMenuItemRecord());
  // This record stands for the builder's fixed items as though it were an open entry, so nested
  // MENU_ITEM elements take it as their parent. It is marked attached by hand because no link
  // command is queued for it.
  fixed->subMenu = &builder->GetFixedItems();
  fixed->hasChildren = true;
  fixed->attached = true;
  h.PushMenuEntry(fixed);
  const std::string scan = Text(a, "scan_on_load");
  // A null is pushed when scanning is off, so that the end function still has one entry to pop for
  // this element. Without the attribute the menu is scanned.
  h.PushFileMenuScan(scan == "false" || scan == "0" ? nullptr : builder);
  return true;
}

// The first scan runs after the links of the nested items, so it shows them.
bool EndFileSelectMenu(CSkinUIElementsHandler& h) {
  // Stays null when scan_on_load turned the scan off; no link step is queued then.
  CDirectoryMenuBuilder* builder = nullptr;
  if (!h.PopFileMenuScan(builder)) return true;
  if (builder)
    h.GetModelFactory().AddLinkCommand(new CLinkStep([builder] {
      builder->Refresh();
      return true;
    }));
  return true;
}

constexpr CSkinElementRow kMenuEntryElements[] = {
    {"MENU_ITEM", &StartMenuItem, &EndMenuEntry},
    {"MENU_SEPARATOR", &StartMenuSeparator, &EndMenuEntry},
    {"FILE_SELECT_MENU", &StartFileSelectMenu, &EndFileSelectMenu},
};

}  // namespace

void SkinUI::RegisterMenuElements(CSkinUIElementsHandler& h) {
  // Whether each open POPUP_MENU opened the menu (a nested one is refused).
  auto popupsOpened = std::make_shared<std::vector<bool>>();
  h.RegisterFramedElement(
      "POPUP_MENU",
      [&h, popupsOpened](const IConstNamedAttributes& a) {
        const bool nested = h.GetCurrentPopupMenu() != nullptr;
        // Refused elements are recorded too, so their end does not close the outer menu. The outer
        // one pushes true and the nested one false; the nested end sees false and leaves the menu
        // open, then the outer end sees true and clears it.
        popupsOpened->push_back(!nested);
        if (nested) {
          h.Error("Cannot instantiate a popup menu within another");
          return false;
        }
        h.SetCurrentPopupMenu(NewPopupMenu(h, a));
        return true;
      },
      [&h, popupsOpened] {
        // The empty tests are needed because back() and pop_back() on an empty vector are
        // undefined.
        if (!popupsOpened->empty() && popupsOpened->back()) h.SetCurrentPopupMenu(nullptr);
        if (!popupsOpened->empty()) popupsOpened->pop_back();
        return true;
      });
  h.RegisterFramedElements(kMenuEntryElements);
}

}  // namespace Wexel::AppEngine

/*
 * Connects a slot to object files on disk. The constructor strips the prefix from the slot's
 * attributes and builds from them a save action, a load action and a hold on a directory menu
 * shared across the process. SelectMenu lends that menu to this slot for the life of one item; a
 * choice then arrives as a path in m_selectedPath followed by a call of OnFileSelected, which
 * loads the file.
 */
#include "plugin-host/slot/SlotObjectFiles.h"

#include <cstring>
#include <memory>

#include "appengine/skinui/actions/GuiActionFactories.h"
#include "plugin-host/PluginActionSupport.h"
#include "plugin-host/slot/LoadAudioPluginAction.h"

namespace Wexel::Audio::PluginHost {

namespace {

using AppEngine::GUIActions::CLaunchObjectSaveDialogAction;
using AppEngine::GUIActions::CLoadObjectAction;

constexpr char kPrefix[] = "load_save_";

// Every attribute whose name has the prefix, under its name without it.
Containers::CNamedAttributes Unprefixed(const Containers::IConstNamedAttributes& attributes) {
  Containers::CNamedAttributes set;
  const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(attributes.CreateNamesIterator());
  if (!names) return set;
  // The array's size counts the terminating null, so 11 - 1 = 10 characters are compared and cut:
  // "load_save_object_id" becomes "object_id".
  const std::size_t length = sizeof kPrefix - 1;
  for (names->First(); !names->IsDone(); names->Next()) {
    const char* name = names->Current();
    if (name && std::strncmp(name, kPrefix, length) == 0)
      set.SetAttribute(name + length, attributes.GetAttribute(name));
  }
  return set;
}

// Ownership moves only if the cast succeeds. An object of another type stays with made, which
// deletes it, and the caller gets null.
template <class TAction, class TFactory>
std::unique_ptr<TAction> MakeAction(const Containers::IConstNamedAttributes& attributes) {
  TFactory factory;
  std::unique_ptr<AppEngine::ICustomAction> made(factory.CreateAction(attributes));
  auto* action = dynamic_cast<TAction*>(made.get());
  if (action) made.release();
  return std::unique_ptr<TAction>(action);
}

}  // namespace

CSlotObjectFiles::CSlotObjectFiles(CSlotObjects& slot, CLoadAudioPluginAction& action,
                                   const Containers::IConstNamedAttributes& attributes)
    : m_slot(slot), m_action(action) {
  // Returning here leaves both actions and the menu null and the key empty, which the other
  // methods test for.
  if (!attributes.GetAttribute("load_save_object_id")) return;
  const Containers::CNamedAttributes set = Unprefixed(attributes);
  m_objectSave =
      MakeAction<CLaunchObjectSaveDialogAction, AppEngine::GUIActions::CLaunchObjectSaveDialogActionFactory>(
          set);
  m_objectLoad = MakeAction<CLoadObjectAction, AppEngine::GUIActions::CLoadObjectActionFactory>(set);
  m_directoryKey = AppEngine::CDirectoryMenuBuilder::GetCacheKey(set);
  m_directoryMenu =
      SharedDirectoryMenus::Process().Acquire(m_directoryKey, [&] { return new CSharedDirectoryMenu(set); });
}

// Gives back what the constructor acquired, under the same key, so m_directoryKey must not change
// in between.
CSlotObjectFiles::~CSlotObjectFiles() {
  SharedDirectoryMenus::Process().Release(m_directoryKey, m_directoryMenu);
}

void CSlotObjectFiles::SetMessageLog(Core::IMessageLog* log) {
  if (m_objectSave) m_objectSave->SetMessageLog(log);
  if (m_objectLoad) m_objectLoad->SetMessageLog(log);
}

bool CSlotObjectFiles::Link(AppEngine::IAppModelConnect& connect) {
  // Link stands left of the && so that the load action is linked even when the save action failed.
  bool ok = true;
  if (m_objectSave) ok = m_objectSave->Link(connect) && ok;
  if (m_objectLoad) ok = m_objectLoad->Link(connect) && ok;
  return ok;
}

void CSlotObjectFiles::Unlink() {
  if (m_objectSave) m_objectSave->Unlink();
  if (m_objectLoad) m_objectLoad->Unlink();
}

CSlotMenuItem CSlotObjectFiles::SelectMenu() const {
  auto* self = const_cast<CSlotObjectFiles*>(this);
  CSharedDirectoryMenu& shared = m_directoryMenu->GetValue();
  AppEngine::CDirectoryMenuBuilder& builder = shared.builder;
  // The rescan comes before the entries are read below, as an empty list disables the item.
  builder.Refresh();
  builder.SetFilePathString(&self->m_selectedPath);
  builder.GetSelectionEvents().AddListener(&self->m_fileSelected);
  CSlotMenuItem item(CSlotMenuItem::kSharedMenu, shared.menu.GetTitle(), !builder.GetEntries().empty(), false,
                     {}, {});
  item.menu = &shared.menu;
  // Other slots share the menu: it must not keep this slot's string or command once shown.
  item.guard = std::shared_ptr<void>(static_cast<void*>(self), [self, &builder](void*) {
    // Runs when the last copy of the guard goes; it undoes the binding and does not delete the
    // slot's files object.
    builder.GetSelectionEvents().RemoveListener(&self->m_fileSelected);
    builder.SetFilePathString(nullptr);
  });
  return item;
}

void CSlotObjectFiles::OnFileSelected() {
  if (!m_directoryMenu || !m_objectLoad) return;
  const char* path = m_selectedPath.GetValue();
  m_objectLoad->filePath = path ? path : "";
  bool loaded = false;
  // The load and the reset of the assignment share one hold of the lock. The failure message and
  // the editor come after it is released.
  Locked(m_slot.guiLock, [&] {
    loaded = m_objectLoad->TryLoad();
    // A file that did not load leaves the slot and its mapping as they were.
    if (loaded) m_action.ApplyParameterAssignment(-1);
  });
  if (!loaded) {
    CLoadObjectAction::ShowLoadFailure();
    return;
  }
  m_action.ShowNewEditor();
}

}  // namespace Wexel::Audio::PluginHost

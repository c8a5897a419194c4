// The slot's object files, made from its "load_save_" attributes: "Save As..." through the
// object-save dialog, and the "Select" menu of the files in the configured folders, shared by
// every slot that lists the same files, whose choice is loaded into the slot.
#pragma once

#include <memory>
#include <string>

#include "appengine/skinui/actions/ObjectActions.h"
#include "appengine/skinui/dialogs/DirectoryMenu.h"
#include "core/Command.h"
#include "core/SharedItems.h"
#include "datamodel/CaptureString.h"
#include "plugin-host/slot/SlotMenu.h"
#include "plugin-host/slot/SlotObjects.h"

namespace Wexel::Audio::PluginHost {

class CLoadAudioPluginAction;

// The directory menu of the slots' object files, one per configuration in the process.
struct CSharedDirectoryMenu {
  explicit CSharedDirectoryMenu(const Containers::IConstNamedAttributes& attributes) : builder(&menu) {
    builder.ReadAttributes(attributes);
  }
  GUI::CMenu menu{"Select"};
  AppEngine::CDirectoryMenuBuilder builder;
};
using SharedDirectoryMenus = Core::TSharedItems<CSharedDirectoryMenu>;

class CSlotObjectFiles {
 public:
  // Without "load_save_object_id" there are no object files. action: what shows the editor of
  // the loaded value.
  CSlotObjectFiles(CSlotObjects& slot, CLoadAudioPluginAction& action,
                   const Containers::IConstNamedAttributes& attributes);
  ~CSlotObjectFiles();
  CSlotObjectFiles(const CSlotObjectFiles&) = delete;
  CSlotObjectFiles& operator=(const CSlotObjectFiles&) = delete;

  void SetMessageLog(Core::IMessageLog* log);
  bool Link(AppEngine::IAppModelConnect& connect);
  void Unlink();
  // The shared menu rescanned and bound to this slot while the item lives.
  CSlotMenuItem SelectMenu() const;
  // Loads the file the shared directory menu reported into the object, then shows its editor.
  void OnFileSelected();

  // The object save and load pair of "load_save_object_id"; null without it.
  AppEngine::GUIActions::CLaunchObjectSaveDialogAction* GetObjectSaveAction() const noexcept {
    return m_objectSave.get();
  }
  AppEngine::GUIActions::CLoadObjectAction* GetObjectLoadAction() const noexcept {
    return m_objectLoad.get();
  }
  CSharedDirectoryMenu* GetDirectoryMenu() const noexcept {
    return m_directoryMenu ? &m_directoryMenu->GetValue() : nullptr;
  }
  const std::string& GetDirectoryMenuKey() const noexcept { return m_directoryKey; }

 private:
  CSlotObjects& m_slot;
  CLoadAudioPluginAction& m_action;
  std::unique_ptr<AppEngine::GUIActions::CLaunchObjectSaveDialogAction> m_objectSave;
  std::unique_ptr<AppEngine::GUIActions::CLoadObjectAction> m_objectLoad;
  SharedDirectoryMenus::Item* m_directoryMenu = nullptr;
  std::string m_directoryKey;
  // What the shared menu writes the chosen file into.
  DataModel::Objects::CCaptureString m_selectedPath;
  Core::TCommand<CSlotObjectFiles> m_fileSelected{this, &CSlotObjectFiles::OnFileSelected};
};

}  // namespace Wexel::Audio::PluginHost

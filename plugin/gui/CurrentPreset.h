// The editor's picture of the current preset (name, file, whether it changed since it was
// loaded), the preset commands, the presets menu and the "LoadPresetFile" skin action.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "appengine/document/CustomAction.h"
#include "appengine/model/RootPathsList.h"
#include "core/Clipboard.h"
#include "core/CriticalSection.h"
#include "core/EventProvider.h"
#include "core/TimerCommandAdapter.h"
#include "datamodel/CaptureObject.h"
#include "gui/dialogs/Menu.h"
#include "plugin/GUIConnections.h"
#include "plugin/gui/ControllerDialogs.h"
#include "plugin/gui/MenuCommand.h"
#include "plugin/gui/ModifiedFlag.h"

namespace Wexel::Audio::Plugin {

// What the preset commands need of the editor.
class IPresetEditorHost {
 public:
  // 0 while there is no window.
  virtual GUI::NativeHandle GetWindow() = 0;
  // Runs the skin host's plug-in change handlers at once.
  virtual void RefreshPluginValues() = 0;
  // The skin data's interactive edit.
  virtual void BeginCapture() = 0;
  virtual void EndCapture() = 0;
  virtual bool IsCapturing() = 0;
  // The skin host's count of plug-in changes.
  virtual std::int32_t GetChangeCount() = 0;
  // Runs the function later on the editor thread; false when it was not posted.
  virtual bool PostToEditor(std::function<void()> function) = 0;
  virtual ~IPresetEditorHost() = default;
};

// "Preset_" and the plug-in's identity, so that only presets of the same plug-in are pasted.
std::string PresetClipboardType(const IPluginGUIConnections& connections);

class CCurrentPreset {
 public:
  // timers: the editor's, for the refresh after preset changes; lock: the controller's (recursive).
  CCurrentPreset(IPresetEditorHost& host, IControllerDialogs& dialogs, CModifiedFlag& modified,
                 System::IClipboard& clipboard, System::ITimerProvider* timers,
                 System::CCriticalSection& lock);
  ~CCurrentPreset();
  CCurrentPreset(const CCurrentPreset&) = delete;
  CCurrentPreset& operator=(const CCurrentPreset&) = delete;

  // Borrowed while connected; null disconnects.
  void SetConnections(const IPluginGUIConnections* connections);
  void RefreshPresetInfo();
  bool LoadPresetFile(const std::string& path, const char* context);
  // A preset file named by the skin: taken only when it lies inside the factory or user
  // presets folders, so that a later "Save" never writes elsewhere; marks the preset
  // modified. False when refused.
  bool SetPresetFilePath(const std::string& path);
  // The same for a path relative to the presets folders (factory first).
  bool SetPresetRelativePath(const std::string& path);
  // The roots a "LoadPresetFile" skin action may load from: the factory and user presets folders.
  AppEngine::CRootPathsList GetPresetRoots() const;

  // The skin host's events.
  void OnPluginValuesChanged();
  void OnStateModified();

  // The preset commands.
  void LoadFromFile();
  void NextPreset();
  void PreviousPreset();
  void Revert();
  void Save();
  void SaveAs();
  void SaveAsUserDefault();
  void ClearUserDefault();
  void Copy();
  void Paste();
  void RecordHistoryStep();
  void RecordHistoryStepAsync();
  // Before an edit of the musician's (a gesture, a preset load, an undo): what changed since
  // the last step came from elsewhere (the host's automation), and undo and redo leave it.
  void TakeOutsideChanges();

  void AddPresetsMenuItems(GUI::IMenu& menu);

  const std::string& GetPresetName() const noexcept { return m_name; }
  const std::string& GetPresetFilePath() const noexcept { return m_filePath; }
  const std::string& GetSaveablePresetPath() const noexcept { return m_saveablePath; }
  const std::string& GetRelativePresetPath() const noexcept { return m_relativePath; }
  Core::IEventProvider& GetPresetNameEvents() noexcept { return m_nameEvents; }
  Core::IEventProvider& GetPresetPathEvents() noexcept { return m_pathEvents; }
  // The commands as menu items and skin actions: enabled state and enable events.
  CMenuCommand& GetSaveCommand() noexcept { return m_save; }
  CMenuCommand& GetRevertCommand() noexcept { return m_revert; }
  CMenuCommand& GetSaveAsCommand() noexcept { return m_saveAs; }
  CMenuCommand& GetSaveAsUserDefaultCommand() noexcept { return m_saveUserDefault; }
  CMenuCommand& GetPasteCommand() noexcept { return m_paste; }
  // Whether the clipboard holds a preset of this plug-in (the paste command follows it).
  bool UpdatePasteEnabled();

 private:
  IPresetsManager* Presets() const { return m_connections ? m_connections->GetPresetsManager() : nullptr; }
  GUI::NativeHandle Owner() { return m_host.GetWindow(); }
  bool SavingAllowed() const;
  void UpdateEnables();
  // Clears the modified flag and brackets load as one interactive edit.
  bool LoadBracket(const std::function<bool()>& load, bool refresh);
  // Clears the modified flag only once the file is written.
  bool SaveAndReport(const std::function<bool()>& save);
  void SetProgramChangeChannel(int channel);
  int AddPresetTree(GUI::IMenu& menu, IPresetFolder& node, IPresets& list, int bank, int count, int current,
                    bool advancePerFolder);
  int AddPresetFolderSubmenu(GUI::IMenu& menu, IPresetFolder& node, IPresets& list, int bank, int count,
                             int current);

  IPresetEditorHost& m_host;
  IControllerDialogs& m_dialogs;
  CModifiedFlag& m_modified;
  System::IClipboard& m_clipboard;
  System::CCriticalSection& m_lock;
  const IPluginGUIConnections* m_connections = nullptr;
  // The manager the refresh listens to, whatever the connections say by now.
  IPresetsManager* m_listened = nullptr;
  std::string m_name, m_filePath, m_saveablePath, m_relativePath;
  std::int32_t m_changeCountAtLoad = 0;
  bool m_loadingPreset = false;
  Core::CEventProvider m_nameEvents, m_pathEvents;
  Core::TCommand<CCurrentPreset> m_refresh{this, &CCurrentPreset::RefreshPresetInfo};
  Core::TCommand<CCurrentPreset> m_enables{this, &CCurrentPreset::UpdateEnables};
  // Posted steps hold it weakly: they do nothing once the object is gone.
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
  std::unique_ptr<System::CTimerCommandAdapter> m_refreshAdapter;
  CMenuCommand m_load{"Load...", true, [this] { LoadFromFile(); }};
  CMenuCommand m_revert{"Revert", false, [this] { Revert(); }};
  CMenuCommand m_save{"Save", false, [this] { Save(); }};
  CMenuCommand m_saveAs{"Save As...", false, [this] { SaveAs(); }};
  CMenuCommand m_copy{"Copy", true, [this] { Copy(); }};
  CMenuCommand m_paste{"Paste", false, [this] { Paste(); }};
  CMenuCommand m_saveUserDefault{"Save As User Default", false, [this] { SaveAsUserDefault(); }};
  CMenuCommand m_clearUserDefault{"Clear User Default", true, [this] { ClearUserDefault(); }};
};

// The "LoadPresetFile" skin action: loads its file, or the text of a linked string, on the
// editor thread. Only files inside the preset roots are loaded: a skin or a value it shows
// must not load state from anywhere else.
class CLoadPresetAction : public AppEngine::CBaseCustomAction {
 public:
  CLoadPresetAction(CCurrentPreset& presets, const Containers::IConstNamedAttributes& attributes);
  const std::string& GetFilePath() const noexcept { return m_filePath; }
  const std::string& GetLoadContext() const noexcept { return m_context; }
  // The path the load would take now: resolved against the roots; "" when it is refused.
  std::string ResolvePath() const;

 protected:
  bool OnLink(AppEngine::IAppModelConnect& connect) override;
  void OnUnlink() override;
  void Run() override;

 private:
  void Load();

  CCurrentPreset& m_presets;
  std::string m_filePath, m_context, m_stringId;
  AppEngine::CRootPathsList m_roots;
  const DataModel::IConstCaptureString* m_string = nullptr;
  System::IThreadInvoker* m_invoker = nullptr;
  Core::TCommand<CLoadPresetAction> m_load{this, &CLoadPresetAction::Load};
};

class CLoadPresetActionFactory : public AppEngine::ICustomActionFactory {
 public:
  explicit CLoadPresetActionFactory(CCurrentPreset& presets) : m_presets(presets) {}
  ICustomActionFactory* Clone() const override { return new CLoadPresetActionFactory(m_presets); }
  Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override {
    Core::IMessageLog* previous = m_log;
    m_log = log;
    return previous;
  }
  AppEngine::ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override;

 private:
  CCurrentPreset& m_presets;
  Core::IMessageLog* m_log = nullptr;
};

}  // namespace Wexel::Audio::Plugin

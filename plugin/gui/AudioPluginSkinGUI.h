// The plug-in's editor controller: one per plug-in instance, made with it by the product's GUI
// hook and owned by the core. It keeps the skin host (loaded skin, model and state survive while
// the editor window comes and goes), chooses the skin, keeps the current preset and its commands,
// and hands state between host threads and the editor thread.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Clipboard.h"
#include "core/CriticalSection.h"
#include "core/EventProvider.h"
#include "gui/dialogs/Menu.h"
#include "plugin/GUIConnections.h"
#include "plugin/MIDICCMessageTimerProxy.h"
#include "plugin/PluginGUI.h"
#include "plugin/gui/ControllerDialogs.h"
#include "plugin/gui/CurrentPreset.h"
#include "plugin/gui/MenuCommand.h"
#include "plugin/gui/ModifiedFlag.h"
#include "plugin/gui/SettingsCommands.h"
#include "plugin/gui/SkinChoice.h"
#include "plugin/gui/SkinHostWindow.h"
#include "serialization/MemDataObject.h"
#include "serialization/NamedAttributes.h"

namespace Wexel::Audio::Plugin {

class CMIDISetupDialogBase;

class CAudioPluginSkinGUI : public virtual IPluginGUI, private ISkinLoadTarget, private IPresetEditorHost {
 public:
  // Null parts take the real ones: the skin widget under X, the system's boxes and clipboard.
  // dialogs and clipboard are not owned.
  explicit CAudioPluginSkinGUI(std::unique_ptr<ISkinHostWindow> host = nullptr,
                               IControllerDialogs* dialogs = nullptr, System::IClipboard* clipboard = nullptr,
                               std::string moduleDataFolder = ModuleDataFolder());
  CAudioPluginSkinGUI(const CAudioPluginSkinGUI&) = delete;
  CAudioPluginSkinGUI& operator=(const CAudioPluginSkinGUI&) = delete;
  ~CAudioPluginSkinGUI() override;

  // The data folder beside this module: its file name without extension and " data".
  static std::string ModuleDataFolder();

  // IPluginGUI
  void SetConnections(const IPluginGUIConnections* connections) override;
  bool Open(PluginWindowHandle parent) override;
  void Close() override;
  bool SetScaleFactor(double scale) override;
  void Show(bool shown) override;
  void SetBounds(const CPluginGUIBounds& bounds) override;
  bool IsReservedFlagSet() override { return false; }
  Core::C2DSize* GetSize(Core::C2DSize* size) override;
  const char* GetReservedText() override { return ""; }
  PluginWindowHandle GetHandle() override { return m_host->GetHandle(); }
  Core::IEventProvider& GetSizeChangedEvents() override { return m_sizeChangedEvents; }
  Core::IEventProvider& GetValueChangeEvents() override { return m_valueChangeEvents; }
  double GetDisplayScale() override { return m_host->GetDisplayScale(); }
  Core::IEventProvider& GetSkinHostEvents() override { return m_skinHostEvents; }
  void BeginStateLoad() override;
  void EndStateLoad() override;
  // Inside a nested loop of ours the controller leaves the core at once and is deleted from
  // the thread's queue after the loop has returned.
  void Release() override;

  // The skin settings and the skin host's state; from any thread.
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  // What the product adds before the first skin load.
  bool AddCustomActionFactory(const char* name, AppEngine::ICustomActionFactory* factory, bool owned);
  void AddCustomWidgetFactory(const char* name, AppEngine::ICustomWidgetFactory* factory, bool owned);
  // Makes the factory of one hosting action type for this controller, given its lock and its
  // refresh command, or null for a type it does not offer. The product's hook sets it, since the
  // hosting code lies above this layer; the factories are registered at connection.
  using HostingFactoryMaker = std::function<AppEngine::ICustomActionFactory*(
      const char* type, Core::ILock& guiLock, Core::ICommand& refresh)>;
  void SetHostingActionFactoryMaker(HostingFactoryMaker maker) { m_hostingMaker = std::move(maker); }
  // Defined in every skin load after the plug-in's own defines.
  void SetVariable(const char* name, const char* value);
  const Containers::CNamedAttributes& GetVariables() const noexcept { return m_variables; }
  // A skin variable whose value is the format name of the connected core ("VST3", "VST",
  // "AAX"): one editor library serves every module.
  void SetFormatVariable(const char* name) { m_formatVariable = name ? name : ""; }
  // A containing editor's own skin: a new path reloads an open editor, the same one does nothing.
  // And its polling of plug-in values.
  void SetSkinFilePath(const std::string& path);
  void SetValuePolling(bool polling) noexcept { m_valuePolling = polling; }

  // The controller's commands by their menu name ("Save", "Next Preset", "Undo", ...), as menu
  // items and skin actions; null for none.
  GUI::IMenuAction* FindAction(const std::string& name);
  CSkinChoice& GetSkinChoice() noexcept { return m_choice; }
  CCurrentPreset& GetCurrentPreset() noexcept { return m_presets; }
  CModifiedFlag& GetModifiedFlag() noexcept { return m_modified; }
  ISkinHostWindow& GetHost() noexcept { return *m_host; }
  const IConstMIDICCMessage* GetLastControllerMessage() const noexcept { return m_lastMessage.get(); }
  CSettingsCommands& GetSettingsCommands() noexcept { return *m_settings; }
  // Shows a pop-up menu over the owner at a screen point and gives the chosen item's position
  // or -1; the framework's pop-up by default, tests put in one that chooses (an action item
  // runs through menu.Choose).
  using MenuRunner = std::function<int(GUI::CPopupMenu& menu, GUI::NativeHandle owner, Core::C2DPoint at)>;
  void SetMenuRunner(MenuRunner run) { m_runMenu = std::move(run); }
  // The main menu and the About box at the mouse, over the editor's window.
  void OpenMainMenu();
  void DisplayAbout();
  // The framework maker's site and its skins page, with the plug-in query, through the
  // desktop services' address opener.
  void OpenWebsite();
  void OpenSkinsWebPage();
  // The skin's zoom in percent: a value that is not finite is refused, others are kept
  // within 70..200; a new zoom reloads the skin and records a history step.
  void SetZoomPercent(double percent);

 private:
  // Counts the nested loops of the boxes and file dialogs, and runs what a host asked for
  // meanwhile once the outermost returns.
  class CGuardedDialogs : public IControllerDialogs {
   public:
    CGuardedDialogs(IControllerDialogs& inner, CAudioPluginSkinGUI& owner) : m_inner(inner), m_owner(owner) {}
    // While the host closes the editor no box, dialog or menu opens.
    void ShowError(GUI::NativeHandle owner, const char* text, const char* title) override;
    void ShowInfo(GUI::NativeHandle owner, const char* text, const char* title) override;
    bool ChooseFile(GUI::NativeHandle owner, const CFileChoice& choice, std::string& path) override;
    void CloseOpen(GUI::NativeHandle owner) override { m_inner.CloseOpen(owner); }
    // Another nested loop of ours (a pop-up menu).
    void RunLoop(const std::function<void()>& loop);
    bool IsRunning() const noexcept { return m_depth > 0; }

   private:
    void Leave();
    IControllerDialogs& m_inner;
    CAudioPluginSkinGUI& m_owner;
    int m_depth = 0;
  };

  // A state read on a host thread, applied later on the editor thread.
  struct CTempState {
    bool settingsChanged = false;
    std::unique_ptr<Serialization::ISerializable> skin;
  };
  // The snapshot's items written straight into the "skin" object.
  class CSnapshotState : public Serialization::ISerializable {
   public:
    explicit CSnapshotState(const Serialization::CMemDataObject& snapshot) : m_snapshot(snapshot) {}
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override {
      return m_snapshot.WriteItemsTo(stream);
    }
    bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return false; }

   private:
    const Serialization::CMemDataObject& m_snapshot;
  };

  // ISkinLoadTarget
  bool HoldsSkin(const char* path, double zoom) override { return m_host->IsSkinOpen(path, zoom); }
  void UnloadSkin() override { m_host->CloseSkin(); }
  void SetDefines() override;
  bool PreParse(const char* path) override;
  bool Load(const char* path, double zoom) override;
  bool HasWindow() override { return m_host->IsCreated(); }
  bool CreateWindow(GUI::NativeHandle parent) override { return m_host->CreateInParent(parent); }
  GUI::NativeHandle GetWindow() override { return m_host->GetHandle(); }
  void ReportPendingResize() override;
  Serialization::ISerializable& GetSkinState() override;

  // IPresetEditorHost
  void RefreshPluginValues() override;
  void BeginCapture() override { m_host->GetCapture().BeginCapture(); }
  void EndCapture() override { m_host->GetCapture().EndCapture(); }
  bool IsCapturing() override { return m_host->GetCapture().IsCapturing(); }
  std::int32_t GetChangeCount() override { return static_cast<std::int32_t>(m_host->GetChangeCount()); }
  bool PostToEditor(std::function<void()> function) override;

  bool OnEditorThread() { return m_host->GetInvoker().IsCurrentThread(); }
  void ApplyConnections(const IPluginGUIConnections* connections);
  void Disconnect();
  void ConnectItems();
  void CloseNow();
  void RunDeferred();
  // A host call ends the editor: the open boxes close and no new one opens.
  bool IsLeaving() const noexcept {
    return m_closePending || m_releasePending || (m_connectPending && !m_pendingConnections);
  }
  void LeaveDuringLoop();
  void LeaveCore();
  void RequestReload();
  void OnBeginStateLoad();
  void OnEndStateLoad();
  void OnSizeChanged();
  void ReportResize();
  void OnOneShot();
  void OnPluginChange();
  void OnStateModified();
  void OnEditBegun();
  void OnEditEnded();
  // The skin host's state as a host thread may write it while the editor thread changes it.
  void UpdateSnapshot();
  void ApplyTempState(CTempState& state);
  void OpenPresetsMenu();
  // The menu inside a guarded loop; -1 without a window. It opens where the input that asked for
  // it points: a click's at the pointer, a key's at the light widget that took it, a script's
  // at the editor's middle.
  int RunMenu(GUI::CPopupMenu& menu);
  class CSettingsHost;
  void AddSettingsActions();
  // The controller's objects for the identifiers the skin uses.
  void ExposeControllerObjects(AppEngine::ISkinModel& model, AppEngine::ISkinModelExposure& used);
  void AddSetupCommands(AppEngine::ISkinModel& model, AppEngine::ISkinModelExposure& used);
  void AddPresetValues(AppEngine::ISkinModel& model, AppEngine::ISkinModelExposure& used);
  void OpenManual();
  void OpenLegalInformation();
  void AddAsyncAction(const char* name, std::function<void()> run);
  // A menu's place is taken when its action runs: once the posted call opens it, the click or
  // the key that asked for it is over.
  void AddAsyncMenu(const char* name, std::function<void()> open);
  void AddAction(const char* name, std::function<void()> run, bool enabled = true);

  mutable System::CCriticalSection m_lock;
  std::unique_ptr<ISkinHostWindow> m_host;
  std::unique_ptr<IControllerDialogs> m_systemDialogs;
  CGuardedDialogs m_dialogs;
  System::IClipboard& m_clipboard;
  std::string m_moduleDataFolder;
  CModifiedFlag m_modified;
  CSkinChoice m_choice;
  CCurrentPreset m_presets;
  CGUIConnections m_connections;
  bool m_connected = false;
  Containers::CNamedAttributes m_variables;
  std::string m_formatVariable;
  bool m_valuePolling = false;

  Core::CEventProvider m_sizeChangedEvents, m_valueChangeEvents, m_skinHostEvents;
  Core::TCommand<CAudioPluginSkinGUI> m_sizeCommand{this, &CAudioPluginSkinGUI::OnSizeChanged};
  Core::TCommand<CAudioPluginSkinGUI> m_oneShot{this, &CAudioPluginSkinGUI::OnOneShot};
  Core::TCommand<CAudioPluginSkinGUI> m_firstHandler{this, &CAudioPluginSkinGUI::OnPluginChange};
  Core::TCommand<CAudioPluginSkinGUI> m_secondHandler{this, &CAudioPluginSkinGUI::OnPluginChange};
  Core::TCommand<CAudioPluginSkinGUI> m_stateModified{this, &CAudioPluginSkinGUI::OnStateModified};
  Core::TCommand<CAudioPluginSkinGUI> m_editBegun{this, &CAudioPluginSkinGUI::OnEditBegun};
  Core::TCommand<CAudioPluginSkinGUI> m_editEnded{this, &CAudioPluginSkinGUI::OnEditEnded};
  // The core measures its processing load only while an editor window is there.
  Core::TCommand<CAudioPluginSkinGUI> m_windowCreated{this, &CAudioPluginSkinGUI::OnWindowCreated};
  Core::TCommand<CAudioPluginSkinGUI> m_windowDestroyed{this, &CAudioPluginSkinGUI::OnWindowDestroyed};
  void OnWindowCreated() { SwitchEditor(true); }
  void OnWindowDestroyed() { SwitchEditor(false); }
  void SwitchEditor(bool on);
  Core::TCommand<CAudioPluginSkinGUI> m_refreshCommand{this, &CAudioPluginSkinGUI::RefreshPluginValues};
  HostingFactoryMaker m_hostingMaker;
  bool m_sizeListened = false;
  bool m_resizePending = false, m_resizeReported = false;
  bool m_reloadPosted = false;
  bool m_closePending = false;
  bool m_connectPending = false;
  bool m_releasePending = false;
  const IPluginGUIConnections* m_pendingConnections = nullptr;
  // Written on the editor thread, read by SerializeTo on the others.
  Serialization::CMemDataObject m_snapshot;
  CSnapshotState m_snapshotState{m_snapshot};
  mutable bool m_writeSnapshot = false;

  MenuRunner m_runMenu = [](GUI::CPopupMenu& menu, GUI::NativeHandle owner, Core::C2DPoint at) {
    return menu.Popup(owner, at);
  };
  // Where the menu being opened goes, when its action took the place.
  std::optional<Core::C2DPoint> m_menuPoint;
  std::map<std::string, std::unique_ptr<CMenuCommand>> m_actions;
  std::unique_ptr<CMenuCommand> m_undo, m_redo;
  Core::TCommand<CAudioPluginSkinGUI> m_historyEnables{this, &CAudioPluginSkinGUI::OnHistoryChanged};
  void OnHistoryChanged();
  Serialization::IHistoryManager* m_listenedHistory = nullptr;
  std::unique_ptr<CConstMIDICCMessageTimerProxy> m_lastMessage;
  std::unique_ptr<CSettingsHost> m_settingsHost;
  std::unique_ptr<CSettingsCommands> m_settings;
  // The skin's setup commands and what they open, until the next load or disconnection.
  std::vector<std::unique_ptr<Core::ICommand>> m_setupCommands;
  // The setup dialogs they opened, made on first use; they go with the commands.
  std::vector<std::unique_ptr<CMIDISetupDialogBase>> m_setupDialogs;
  void ClearSetupCommands();
  // Shows the dialog at the mouse, made by the function the first time.
  void ShowSetupDialog(std::size_t slot, const std::function<std::unique_ptr<CMIDISetupDialogBase>()>& make);
  Core::ICommand* m_guiRefresh = nullptr;
  IAudioPluginModel* m_listenedModel = nullptr;
  // Posted work holds it weakly: it does nothing once the controller is gone.
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace Wexel::Audio::Plugin

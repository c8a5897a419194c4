// The skin action that makes one hosted-plug-in slot work: it binds the slot's plug-in property
// to the skin's name, error, loaded and bypass objects, records edits made in the hosted plug-in
// for undo, and maps hosted parameters onto the skin's mapping controls (and learns them).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "appengine/skinui/actions/ObjectActions.h"
#include "appengine/skinui/dialogs/DirectoryMenu.h"
#include "audio/dsp/MIDIRoutingTable.h"
#include "core/CriticalSection.h"
#include "core/SharedItems.h"
#include "core/TimerProvider.h"
#include "datamodel/CaptureString.h"
#include "datamodel/CustomPropertyDeSerializer.h"
#include "plugin-host/AudioPluginIOEditor.h"
#include "plugin-host/ImpulseCapture.h"
#include "plugin-host/ParameterListener.h"
#include "plugin-host/ParamsMappingTable.h"
#include "plugin-host/PluginEditorWindow.h"
#include "plugin-host/PluginParameterActions.h"
#include "plugin-host/SlotMenu.h"
#include "plugin/PluginEditor.h"
#include "serialization/ObjectClipboard.h"
#include "widgets/controls/native/FineEditDialogs.h"

namespace Wexel::Audio::PluginHost {

// The class ids of the two formats' slot values (their libraries register the classes).
inline constexpr char kVST2ValueClass[] = "{37B3E375-2258-4189-8507-350088B68F4C}";
inline constexpr char kVST3ValueClass[] = "{F3E2022D-A285-4F68-9D9A-9BD01C3C1479}";
// The kinds of the two ends of a MIDI routing connection: the host's port and the slot's plug-in.
inline constexpr std::int32_t kRoutingPortKind = 0;
inline constexpr std::int32_t kRoutingPluginKind = 1;

// The file dialogs and message boxes of the slot's commands; each runs its own modal loop.
class ISlotDialogs {
 public:
  enum Icon { kInformation, kWarning, kError };
  // False when cancelled; the file must exist. initial: the folder to start in, or a file to start
  // on. A filter without a pattern is not offered.
  virtual bool ChooseFile(const std::string& title, const std::string& filterName, const std::string& pattern,
                          const std::string& initial, std::string& path) = 0;
  // The same for a file to write; a name typed without an extension takes defaultExtension.
  virtual bool ChooseSaveFile(const std::string& title, const std::string& filterName,
                              const std::string& pattern, const std::string& defaultExtension,
                              const std::string& initial, std::string& path) {
    (void)title, (void)filterName, (void)pattern, (void)defaultExtension, (void)initial, (void)path;
    return false;
  }
  virtual void ShowMessage(Icon icon, const std::string& title, const std::string& text) = 0;
  // Runs the I/O window over the editor's map; true when it closed with "Ok".
  virtual bool EditIOMap(const std::string& title, CAudioPluginIOEditor& editor) {
    (void)title;
    (void)editor;
    return false;
  }
  virtual ~ISlotDialogs() = default;
};

// The directory menu of the slots' object files, one per configuration in the process.
struct CSharedDirectoryMenu {
  explicit CSharedDirectoryMenu(const Containers::IConstNamedAttributes& attributes) : builder(&menu) {
    builder.ReadAttributes(attributes);
  }
  GUI::CMenu menu{"Select"};
  AppEngine::CDirectoryMenuBuilder builder;
};
using SharedDirectoryMenus = Core::TSharedItems<CSharedDirectoryMenu>;

class CLoadAudioPluginAction : public virtual AppEngine::ICustomAction {
 public:
  static constexpr double kUnsetPosition = 9999999.0;

  // guiLock and changeCommand: the plug-in GUI's, not owned, may be null.
  CLoadAudioPluginAction(Core::ILock* guiLock, Core::ICommand* changeCommand,
                         const Containers::IConstNamedAttributes& attributes);
  ~CLoadAudioPluginAction() override;
  CLoadAudioPluginAction(const CLoadAudioPluginAction&) = delete;
  CLoadAudioPluginAction& operator=(const CLoadAudioPluginAction&) = delete;

  Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override;
  // True when the plug-in property, the sample rate and "alive" were found.
  bool Link(AppEngine::IAppModelConnect& connect) override;
  void Unlink() override;
  // Pops the slot's menu up at the mouse over the skin's widget and runs the chosen item; without
  // the widget nothing is shown.
  void Execute() override;

  void BindPlugin();
  void UnbindPlugin();
  void UpdateDisplayedName();
  bool IsAlive() const;
  AudioInitSettings MakeAudioInitSettings() const;

  // Assigns or unassigns hosted parameter p of this slot (-1: clears the slot); false only when
  // no control was free.
  bool ApplyParameterAssignment(std::int32_t p);
  // The menu's entry of parameter p (-1: "Reset All Assignments"): a box tells when no control
  // was free.
  void AssignParameterCommand(std::int32_t p);
  // Drops this slot's assignments, then maps every parameter in order until no control is free;
  // a shortage is told in the message string, or without one in a box.
  void MapAllParams();
  void SetLearnMode(bool on);
  // The slot's menu from the state now; nothing is shown or run.
  CSlotMenuItem BuildMenu() const;
  // The clipboard of the copy and paste commands (borrowed; null: nothing to copy or paste).
  void SetClipboard(System::IClipboard* clipboard);
  // The slot's value with its custom name and the parameters this slot maps, in control order.
  void CopyToClipboard();
  void CutToClipboard();
  // A value from the clipboard into the slot; with the map, its mapped parameters take the first
  // free controls.
  bool Paste();
  void PasteWithMap();
  bool IsEditorShown() const;
  // Borrowed; null: the commands that need a dialog do nothing.
  void SetDialogs(ISlotDialogs* dialogs) noexcept { m_dialogs = dialogs; }
  // The framework's file dialogs and message boxes over the skin widget's window.
  void UseSystemDialogs();
  // The folders the load commands start in when the skin names none, ';'-separated.
  void SetDefaultFolders(const std::string& vst2, const std::string& vst3) {
    m_defaultVST2Folders = vst2;
    m_defaultVST3Folders = vst3;
  }
  // Chooses a module file and puts a value read by the property's loader for its extension into
  // the slot; a path without an extension loads nothing.
  void LoadPluginFile(const std::string& folder, const std::string& pattern, const std::string& kind);
  void LoadVST();
  void LoadVST3();
  void RemovePlugin();
  // The custom name edited in a small dialog at the menu's position; returns when it closes.
  void RenamePlugin();
  DataModel::GUIWidgets::CGUISysStringFineEditDialog* GetRenameDialog() const noexcept {
    return m_renameDialog.get();
  }
  // The first VST2 folder: the skin's list, else the default one.
  std::string VST2Folder() const;
  // Points a missing VST2 or VST3 plug-in at its module again: the dialog comes back after each
  // module that does not hold it, until one does or the user cancels.
  void RelocatePlugin(bool vst3);
  // The hosted plug-in's own preset files, through its loader and saver; a failure is reported and
  // leaves the last preset file as it was.
  void LoadPresetFile();
  void SavePresetFileAs();
  const std::string& GetLastPresetPath() const noexcept { return m_lastPresetPath; }
  // Opens the loaded plug-in's editor in the slot's editor window (or closes that window), then
  // the show-editor parameter follows when asked.
  void ShowEditor(bool show, bool updateParameter);
  // The editor window, made on first use, holding the loaded plug-in's editor; placed from the
  // position parameters and shown while the skin is alive.
  void OpenEditorWindow();
  // The plug-in's own editor; without one, the generic editor over it, made on first request
  // with the "generic_editor_skin_path" skin and kept until the plug-in is unbound; else null.
  Plugin::IPluginEditor* GetEditor(Plugin::IAudioPlugin& plugin);
  // Builds the generic editors; unset, plug-ins without an editor have none.
  void SetHostedEditorMaker(Plugin::HostedEditorMaker maker) { m_editorMaker = std::move(maker); }
  Plugin::IHostedPluginEditor* GetGenericEditor() const noexcept { return m_genericEditor.get(); }
  CPluginEditorWindow* GetEditorWindow() const noexcept { return m_editorWindow.get(); }
  void ShowEditorOrReportMissing(bool show, bool updateParameter);
  // Opens the editor when it is not, then centres it over the skin's window in front.
  void CenterEditor();
  void ToggleEditor();
  // The I/O window on a copy of the slot's map; a confirmed different map goes into a new value
  // made from the slot's saved state.
  void OpenIOWindow();
  void ToggleBypass();
  void ToggleTrackUndo();
  // The routing of this slot's MIDI: port -1 stands for every port, channel 0 for all channels.
  void ConnectMidiInput(std::int32_t port, std::int32_t channel);
  void DisconnectMidiInput(std::int32_t port, std::int32_t channel);
  void ConnectMidiOutput(std::int32_t port);
  void DisconnectMidiOutput(std::int32_t port);
  // Set on a copy of the slot's value, which reloads its plug-in only when the setting differs.
  void SetOversamplingRatio(double ratio);
  void SetOversamplingQuality(std::int32_t quality);
  bool IsLearnMode() const noexcept { return m_learnMode; }
  // Where the mouse was when the menu last opened, in screen coordinates.
  Core::C2DPoint GetMenuPosition() const noexcept { return m_menuPosition; }

  std::int32_t GetMappingIndex() const noexcept { return m_mappingIndex; }
  bool IsCopyPasteEnabled() const noexcept { return m_copyPaste; }
  std::size_t GetMappingControlCount() const noexcept { return m_controlIds.size(); }
  std::size_t GetMappedParameterCount() const noexcept { return m_mapped.size(); }
  Plugin::IAudioPlugin* GetBoundPlugin() const noexcept { return m_holder ? m_holder->GetValue() : nullptr; }
  CCapturePluginAsImpulseAction& GetImpulseCapture() noexcept { return m_capture; }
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
  // Loads the file the shared directory menu reported into the object, then shows its editor.
  void OnFileSelected();

 private:
  class CMappedParameter;
  class CParamLearner;

  void LinkObjects(AppEngine::IAppModelConnect& connect);
  void Subscribe(Core::IEventProvider& events, Core::ICommand& command);
  void OnMappingChanged();
  void OnAliveChanged();
  void OnEditorClosed();
  void OnShowEditorChanged();
  void OnEditorPositionChanged();
  void OnEditorMoved();
  // A value given to the slot may still be loading: the handler watches it and sets it on the
  // property once loaded. True while it watches.
  bool WatchLoading(DataModel::Objects::IDynamicPropertyValue& value);
  void OnLoadFinished();
  // Opens the editor of a value just put in the slot, unless its window is open already.
  void ShowNewEditor();
  // The skin widget's window changed, was created, was destroyed.
  void OnWidgetWindowChanged();
  void OnWidgetCreated();
  void OnWidgetDestroyed();
  void RaiseEditorWindow();
  void PlaceEditorWindow();
  void DropEditorWindow();
  void OnTrackUndoChanged();
  void OnBypassParamChanged();
  void OnProcessorBypassChanged();
  void UpdateBypassFromProcessor();
  void OnBypassPoll();
  void SetError(bool missing);
  // Runs command on the model's thread: at once there, else posted.
  void OnModelThread(Core::ICommand& command);

  // Undo tracking, from any thread.
  void OnEditBegins();
  void OnEditValue();
  void OnEditEnds();
  void RunChangeCommand();
  void ChangeAfterLastEnd();

  // The mapping.
  bool AssignParameter(CParamsMappingTable& table, std::int32_t p);
  void BuildMapping();
  void ClearMapping();
  void CreateLearners();
  void RemoveLearners();
  void OnLearnerTouched(CParamLearner& learner);
  const CParamsMappingTable* CurrentTable() const;
  void ResetName(std::size_t control);
  DataModel::ICaptureParam* Control(std::size_t i) const {
    return i < m_controls.size() ? m_controls[i] : nullptr;
  }
  // Applies change to a copy of the routing table; stores the copy when change reports a change.
  void EditRouting(const std::function<bool(MIDI::CMIDIRoutingTable&)>& change);
  void EditOversampling(double ratio, std::int32_t quality, bool setRatio);
  void AddPresets(CSlotMenuItem& menu, Plugin::IAudioPlugin& plugin) const;
  void AddParamsMap(CSlotMenuItem& menu, Plugin::IAudioPlugin& plugin) const;
  void AddMidiInput(CSlotMenuItem& menu) const;
  void AddMidiOutput(CSlotMenuItem& menu) const;
  void AddOversampling(CSlotMenuItem& menu, const IAudioPluginPropertyValue& value) const;
  // The object files: the actions and the shared menu made from the "load_save_" attributes.
  void MakeObjectFileActions(const Containers::IConstNamedAttributes& attributes);
  bool LinkObjectFileActions(AppEngine::IAppModelConnect& connect);
  // The shared menu rescanned and bound to this slot while the item lives.
  CSlotMenuItem SelectMenu() const;
  DataModel::ICaptureString* ControlName(std::size_t i) const {
    return i < m_names.size() ? m_names[i] : nullptr;
  }

  Core::ILock* m_guiLock;
  Core::ICommand* m_changeCommand;
  Core::IMessageLog* m_log = nullptr;

  // Attributes.
  std::string m_propertyId, m_sampleRateId, m_maxBlockSizeId;
  std::int32_t m_mappingIndex;
  std::string m_nameId, m_customNameId, m_errorId, m_bypassId, m_loadedId, m_showEditorId, m_hPositionId,
      m_vPositionId, m_trackUndoId, m_alwaysOnTopId, m_vstPathId, m_messageId, m_mappingId, m_midiRoutingId;
  std::string m_displayPrefix, m_genericEditorSkin, m_noPluginString;
  bool m_copyPaste;
  std::vector<std::string> m_controlIds, m_controlNameIds, m_enabledIds, m_midiInputs, m_midiOutputs;

  // Linked objects.
  System::IThreadInvoker* m_invoker = nullptr;
  System::ITimerProvider* m_timers = nullptr;
  DataModel::ICaptureCustomProperty* m_property = nullptr;
  const DataModel::IConstCaptureCustomProperty* m_constProperty = nullptr;
  const DataModel::IConstCaptureParam *m_sampleRate = nullptr, *m_maxBlockSize = nullptr, *m_alive = nullptr,
                                      *m_alwaysOnTop = nullptr;
  const DataModel::IConstCaptureParam *m_connectedInputs = nullptr, *m_connectedOutputs = nullptr,
                                      *m_inputBuses = nullptr, *m_outputBuses = nullptr;
  DataModel::ICaptureString *m_name = nullptr, *m_customName = nullptr, *m_message = nullptr,
                            *m_vstPath = nullptr;
  DataModel::ICaptureParam *m_error = nullptr, *m_bypass = nullptr, *m_loaded = nullptr,
                           *m_showEditor = nullptr, *m_hPosition = nullptr, *m_vPosition = nullptr,
                           *m_trackUndo = nullptr;
  DataModel::ICaptureCustomProperty *m_mapping = nullptr, *m_midiRouting = nullptr;
  std::vector<DataModel::ICaptureParam*> m_controls, m_enabled;
  std::vector<DataModel::ICaptureString*> m_names;
  std::vector<std::pair<Core::IEventProvider*, Core::ICommand*>> m_subscribed;
  GUI::IWidget* m_widget = nullptr;
  // The global objects (preferences) new values take their settings from.
  const Runtime::INamedObjectsFactory* m_global = nullptr;
  Core::C2DPoint m_menuPosition{0, 0};

  // The bound plug-in.
  PluginHolder* m_holder = nullptr;
  Core::IEventProvider* m_processorBypassEvents = nullptr;
  bool m_polling = false;
  std::vector<DataModel::ICaptureParam*> m_watched;

  // The mapping.
  bool m_learnMode = false;
  bool m_mappingPending = false;
  std::vector<CMappedParameter*> m_mapped;
  std::vector<CParamLearner*> m_learners;

  // Undo tracking.
  bool m_trackUndoOn = true;
  int m_openEdits = 0;
  bool m_changeSeen = false;
  System::CCriticalSection m_undoLock;

  std::unique_ptr<CPluginEditorWindow> m_editorWindow;
  Plugin::HostedEditorMaker m_editorMaker;
  std::unique_ptr<Plugin::IHostedPluginEditor> m_genericEditor;
  Core::TCommand<CLoadAudioPluginAction> m_editorClosed{this, &CLoadAudioPluginAction::OnEditorClosed};
  Core::TCommand<CLoadAudioPluginAction> m_editorMoved{this, &CLoadAudioPluginAction::OnEditorMoved};
  Core::TCommand<CLoadAudioPluginAction> m_showEditorChanged{this,
                                                             &CLoadAudioPluginAction::OnShowEditorChanged};
  Core::TCommand<CLoadAudioPluginAction> m_positionChanged{this,
                                                           &CLoadAudioPluginAction::OnEditorPositionChanged};
  Core::TCommand<CLoadAudioPluginAction> m_widgetWindowChanged{
      this, &CLoadAudioPluginAction::OnWidgetWindowChanged};
  Core::TCommand<CLoadAudioPluginAction> m_widgetCreated{this, &CLoadAudioPluginAction::OnWidgetCreated};
  Core::TCommand<CLoadAudioPluginAction> m_widgetDestroyed{this, &CLoadAudioPluginAction::OnWidgetDestroyed};
  bool m_writingPosition = false;
  CCapturePluginAsImpulseAction m_capture;
  System::IClipboard* m_systemClipboard = nullptr;
  std::unique_ptr<Serialization::CObjectClipboard> m_clipboard;
  ISlotDialogs* m_dialogs = nullptr;
  std::unique_ptr<ISlotDialogs> m_systemDialogs;
  std::string m_defaultVST2Folders, m_defaultVST3Folders;
  std::string m_lastPresetPath;
  std::unique_ptr<DataModel::CCustomPropertyDelayLoadHandler> m_delayLoad;
  Core::TCommand<CLoadAudioPluginAction> m_loadFinished{this, &CLoadAudioPluginAction::OnLoadFinished};
  std::unique_ptr<DataModel::GUIWidgets::CGUISysStringFineEditDialog> m_renameDialog;
  std::unique_ptr<AppEngine::GUIActions::CLaunchObjectSaveDialogAction> m_objectSave;
  std::unique_ptr<AppEngine::GUIActions::CLoadObjectAction> m_objectLoad;
  SharedDirectoryMenus::Item* m_directoryMenu = nullptr;
  std::string m_directoryKey;
  // What the shared menu writes the chosen file into.
  DataModel::Objects::CCaptureString m_selectedPath;
  Core::TCommand<CLoadAudioPluginAction> m_fileSelected{this, &CLoadAudioPluginAction::OnFileSelected};
  bool m_echoGuard = true;
  // Expires with the action: calls posted to the model's thread check it.
  std::shared_ptr<int> m_token = std::make_shared<int>(0);

  Core::TCommand<CLoadAudioPluginAction> m_pluginChanged{this, &CLoadAudioPluginAction::BindPlugin};
  Core::TCommand<CLoadAudioPluginAction> m_mappingChanged{this, &CLoadAudioPluginAction::OnMappingChanged};
  Core::TCommand<CLoadAudioPluginAction> m_customNameChanged{this,
                                                             &CLoadAudioPluginAction::UpdateDisplayedName};
  Core::TCommand<CLoadAudioPluginAction> m_trackUndoChanged{this,
                                                            &CLoadAudioPluginAction::OnTrackUndoChanged};
  Core::TCommand<CLoadAudioPluginAction> m_aliveChanged{this, &CLoadAudioPluginAction::OnAliveChanged};
  Core::TCommand<CLoadAudioPluginAction> m_bypassChanged{this, &CLoadAudioPluginAction::OnBypassParamChanged};
  Core::TCommand<CLoadAudioPluginAction> m_processorBypass{this,
                                                           &CLoadAudioPluginAction::OnProcessorBypassChanged};
  Core::TCommand<CLoadAudioPluginAction> m_bypassUpdate{this,
                                                        &CLoadAudioPluginAction::UpdateBypassFromProcessor};
  Core::TCommand<CLoadAudioPluginAction> m_bypassPoll{this, &CLoadAudioPluginAction::OnBypassPoll};
  Core::TCommand<CLoadAudioPluginAction> m_editBegins{this, &CLoadAudioPluginAction::OnEditBegins};
  Core::TCommand<CLoadAudioPluginAction> m_editValue{this, &CLoadAudioPluginAction::OnEditValue};
  Core::TCommand<CLoadAudioPluginAction> m_editEnds{this, &CLoadAudioPluginAction::OnEditEnds};
  Core::TCommand<CLoadAudioPluginAction> m_runChange{this, &CLoadAudioPluginAction::RunChangeCommand};
  Core::TCommand<CLoadAudioPluginAction> m_changeAfterEnd{this, &CLoadAudioPluginAction::ChangeAfterLastEnd};
};

class CLoadAudioPluginActionFactory : public CBaseCustomActionFactory {
 public:
  // The lock and command borrowed; all three handed to every action.
  CLoadAudioPluginActionFactory(Core::ILock* guiLock, Core::ICommand* changeCommand,
                                Plugin::HostedEditorMaker editorMaker = {})
      : m_guiLock(guiLock), m_changeCommand(changeCommand), m_editorMaker(std::move(editorMaker)) {}
  AppEngine::ICustomActionFactory* Clone() const override {
    auto* clone = new CLoadAudioPluginActionFactory(m_guiLock, m_changeCommand, m_editorMaker);
    clone->m_systemDialogs = m_systemDialogs;
    return clone;
  }
  // The actions made show the framework's dialogs (none by default: tests give their own).
  void SetSystemDialogs(bool on) noexcept { m_systemDialogs = on; }
  AppEngine::ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override;

 private:
  Core::ILock* m_guiLock;
  Core::ICommand* m_changeCommand;
  Plugin::HostedEditorMaker m_editorMaker;
  bool m_systemDialogs = false;
};

}  // namespace Wexel::Audio::PluginHost

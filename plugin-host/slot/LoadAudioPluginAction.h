// The skin action that makes one hosted-plug-in slot work: it binds the slot's plug-in property
// to the skin's name, error, loaded and bypass objects and owns the slot's parts (undo tracking,
// parameter mapping, the editor window, the files, the clipboard and the MIDI routing), each in
// its own class; its methods are the commands of the slot's menu.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "appengine/skinui/actions/ObjectActions.h"
#include "core/Command.h"
#include "datamodel/CustomPropertyDeSerializer.h"
#include "plugin-host/ImpulseCapture.h"
#include "plugin-host/PluginParameterActions.h"
#include "plugin-host/slot/SlotClipboard.h"
#include "plugin-host/slot/SlotEditorWindow.h"
#include "plugin-host/slot/SlotMenu.h"
#include "plugin-host/slot/SlotMidiRouting.h"
#include "plugin-host/slot/SlotObjectFiles.h"
#include "plugin-host/slot/SlotObjects.h"
#include "plugin-host/slot/SlotParamMapping.h"
#include "plugin-host/slot/SlotPluginFiles.h"
#include "plugin-host/slot/SlotUndoTracker.h"
#include "plugin/PluginEditor.h"
#include "widgets/controls/native/FineEditDialogs.h"

namespace Wexel::Audio::PluginHost {

class CLoadAudioPluginAction : public virtual AppEngine::ICustomAction {
 public:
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
  bool IsAlive() const { return m_slot.IsAlive(); }
  AudioInitSettings MakeAudioInitSettings() const;
  // What a value the slot makes (loaded from a file, pasted, rebuilt for a new I/O map) needs
  // before it is set on the property: the property's metadata, the global objects and the audio
  // settings. Release takes the first two back once the property holds its own copy.
  void ConnectNewValue(CAudioPluginPropertyValue& value) const;
  void ReleaseNewValue(CAudioPluginPropertyValue& value) const;
  // Sets the property's plug-in up with the audio settings now; nothing while the rate is unknown.
  void HandAudioSettings();
  // A value given to the slot may still be loading: the handler watches it and sets it on the
  // property once loaded. True while it watches.
  bool WatchLoading(DataModel::Objects::IDynamicPropertyValue& value);

  // The parameter mapping (see CSlotParamMapping).
  bool ApplyParameterAssignment(std::int32_t p) { return m_mapping.ApplyParameterAssignment(p); }
  void AssignParameterCommand(std::int32_t p) { m_mapping.AssignParameterCommand(p); }
  void MapAllParams() { m_mapping.MapAllParams(); }
  void SetLearnMode(bool on) { m_mapping.SetLearnMode(on); }
  bool IsLearnMode() const noexcept { return m_mapping.IsLearnMode(); }
  std::size_t GetMappedParameterCount() const noexcept { return m_mapping.GetMappedParameterCount(); }

  // The slot's menu from the state now; nothing is shown or run.
  CSlotMenuItem BuildMenu() const;
  // Where the mouse was when the menu last opened, in screen coordinates.
  Core::C2DPoint GetMenuPosition() const noexcept { return m_menuPosition; }

  // The clipboard (see CSlotClipboard).
  void SetClipboard(System::IClipboard* clipboard) { m_clipboard.SetClipboard(clipboard); }
  bool CanPaste(bool withMap) const { return m_clipboard.CanPaste(withMap); }
  void CopyToClipboard() { m_clipboard.Copy(); }
  void CutToClipboard() { m_clipboard.Cut(); }
  bool Paste() { return m_clipboard.Paste(); }
  void PasteWithMap() { m_clipboard.PasteWithMap(); }

  // Borrowed; null: the commands that need a dialog do nothing.
  void SetDialogs(ISlotDialogs* dialogs) noexcept { m_slot.dialogs = dialogs; }
  // The framework's file dialogs and message boxes over the skin widget's window.
  void UseSystemDialogs();

  // The plug-in's files (see CSlotPluginFiles).
  void SetDefaultFolders(const std::string& vst2, const std::string& vst3) {
    m_pluginFiles.SetDefaultFolders(vst2, vst3);
  }
  void LoadPluginFile(const std::string& folder, const std::string& pattern, const std::string& kind) {
    m_pluginFiles.LoadPluginFile(folder, pattern, kind);
  }
  void LoadVST() { m_pluginFiles.LoadVST(); }
  void LoadVST3() { m_pluginFiles.LoadVST3(); }
  void RemovePlugin() { m_pluginFiles.RemovePlugin(); }
  std::string VST2Folder() const { return m_pluginFiles.VST2Folder(); }
  void RelocatePlugin(bool vst3) { m_pluginFiles.RelocatePlugin(vst3); }
  void LoadPresetFile() { m_pluginFiles.LoadPresetFile(); }
  void SavePresetFileAs() { m_pluginFiles.SavePresetFileAs(); }
  const std::string& GetLastPresetPath() const noexcept { return m_pluginFiles.GetLastPresetPath(); }

  // The custom name edited in a small dialog at the menu's position; returns when it closes.
  void RenamePlugin();
  DataModel::GUIWidgets::CGUISysStringFineEditDialog* GetRenameDialog() const noexcept {
    return m_renameDialog.get();
  }

  // The editor window (see CSlotEditorWindow).
  bool IsEditorShown() const { return m_editor.IsEditorShown(); }
  void ShowEditor(bool show, bool updateParameter) { m_editor.ShowEditor(show, updateParameter); }
  void ShowEditorOrReportMissing(bool show, bool updateParameter) {
    m_editor.ShowEditorOrReportMissing(show, updateParameter);
  }
  void ShowNewEditor() { m_editor.ShowNewEditor(); }
  void OpenEditorWindow() { m_editor.OpenEditorWindow(); }
  Plugin::IPluginEditor* GetEditor(Plugin::IAudioPlugin& plugin) { return m_editor.GetEditor(plugin); }
  void SetHostedEditorMaker(Plugin::HostedEditorMaker maker) {
    m_editor.SetHostedEditorMaker(std::move(maker));
  }
  Plugin::IHostedPluginEditor* GetGenericEditor() const noexcept { return m_editor.GetGenericEditor(); }
  CPluginEditorWindow* GetEditorWindow() const noexcept { return m_editor.GetEditorWindow(); }
  void CenterEditor() { m_editor.CenterEditor(); }
  void ToggleEditor() { m_editor.ToggleEditor(); }

  // The I/O window on a copy of the slot's map; a confirmed different map goes into a new value
  // made from the slot's saved state.
  void OpenIOWindow();
  void ToggleBypass();
  void ToggleTrackUndo() { m_undo.Toggle(); }
  bool IsTrackingUndo() const noexcept { return m_undo.IsOn(); }
  // The MIDI routing (see CSlotMidiRouting).
  void ConnectMidiInput(std::int32_t port, std::int32_t channel) {
    m_routing.ConnectMidiInput(port, channel);
  }
  void DisconnectMidiInput(std::int32_t port, std::int32_t channel) {
    m_routing.DisconnectMidiInput(port, channel);
  }
  void ConnectMidiOutput(std::int32_t port) { m_routing.ConnectMidiOutput(port); }
  void DisconnectMidiOutput(std::int32_t port) { m_routing.DisconnectMidiOutput(port); }
  // Set on a copy of the slot's value, which reloads its plug-in only when the setting differs.
  void SetOversamplingRatio(double ratio);
  void SetOversamplingQuality(std::int32_t quality);

  std::int32_t GetMappingIndex() const noexcept { return m_slot.mappingIndex; }
  bool IsCopyPasteEnabled() const noexcept { return m_slot.copyPaste; }
  std::size_t GetMappingControlCount() const noexcept { return m_slot.controlIds.size(); }
  Plugin::IAudioPlugin* GetBoundPlugin() const noexcept { return m_slot.BoundPlugin(); }
  CCapturePluginAsImpulseAction& GetImpulseCapture() noexcept { return m_capture; }

  // The object files (see CSlotObjectFiles).
  const CSlotObjectFiles& GetObjectFiles() const noexcept { return m_objectFiles; }
  AppEngine::GUIActions::CLaunchObjectSaveDialogAction* GetObjectSaveAction() const noexcept {
    return m_objectFiles.GetObjectSaveAction();
  }
  AppEngine::GUIActions::CLoadObjectAction* GetObjectLoadAction() const noexcept {
    return m_objectFiles.GetObjectLoadAction();
  }
  CSharedDirectoryMenu* GetDirectoryMenu() const noexcept { return m_objectFiles.GetDirectoryMenu(); }
  const std::string& GetDirectoryMenuKey() const noexcept { return m_objectFiles.GetDirectoryMenuKey(); }
  void OnFileSelected() { m_objectFiles.OnFileSelected(); }

 private:
  void OnMappingChanged();
  void OnAliveChanged();
  void OnLoadFinished() { ShowNewEditor(); }
  void WatchBypass(Plugin::IAudioProcessor& processor);
  void OnBypassParamChanged();
  void OnProcessorBypassChanged();
  void UpdateBypassFromProcessor();
  void OnBypassPoll();
  void SetError(bool missing);
  void EditOversampling(double ratio, std::int32_t quality, bool setRatio);

  // First: every part below works on it.
  CSlotObjects m_slot;
  CSlotUndoTracker m_undo;
  CSlotParamMapping m_mapping;
  CSlotEditorWindow m_editor;
  CSlotPluginFiles m_pluginFiles;
  CSlotClipboard m_clipboard;
  CSlotObjectFiles m_objectFiles;
  CSlotMidiRouting m_routing;
  Core::IMessageLog* m_log = nullptr;
  Core::C2DPoint m_menuPosition{0, 0};

  // The bound plug-in's bypass.
  Core::IEventProvider* m_processorBypassEvents = nullptr;
  bool m_polling = false;

  CCapturePluginAsImpulseAction m_capture;
  std::unique_ptr<ISlotDialogs> m_systemDialogs;
  std::unique_ptr<DataModel::CCustomPropertyDelayLoadHandler> m_delayLoad;
  std::unique_ptr<DataModel::GUIWidgets::CGUISysStringFineEditDialog> m_renameDialog;

  Core::TCommand<CLoadAudioPluginAction> m_loadFinished{this, &CLoadAudioPluginAction::OnLoadFinished};
  Core::TCommand<CLoadAudioPluginAction> m_pluginChanged{this, &CLoadAudioPluginAction::BindPlugin};
  Core::TCommand<CLoadAudioPluginAction> m_settingsChanged{this, &CLoadAudioPluginAction::HandAudioSettings};
  Core::TCommand<CLoadAudioPluginAction> m_mappingChanged{this, &CLoadAudioPluginAction::OnMappingChanged};
  Core::TCommand<CLoadAudioPluginAction> m_customNameChanged{this,
                                                             &CLoadAudioPluginAction::UpdateDisplayedName};
  Core::TCommand<CLoadAudioPluginAction> m_aliveChanged{this, &CLoadAudioPluginAction::OnAliveChanged};
  Core::TCommand<CLoadAudioPluginAction> m_bypassChanged{this, &CLoadAudioPluginAction::OnBypassParamChanged};
  Core::TCommand<CLoadAudioPluginAction> m_processorBypass{this,
                                                           &CLoadAudioPluginAction::OnProcessorBypassChanged};
  Core::TCommand<CLoadAudioPluginAction> m_bypassUpdate{this,
                                                        &CLoadAudioPluginAction::UpdateBypassFromProcessor};
  Core::TCommand<CLoadAudioPluginAction> m_bypassPoll{this, &CLoadAudioPluginAction::OnBypassPoll};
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

// The editor controller's main menu, About box and settings commands.
#include "appengine/skinui/load/SkinAboutDialog.h"
#include "core/FileUtilities.h"
#include "gui/dialogs/MessageBox.h"
#include "gui/windowing/FunctionCommand.h"
#include "gui/windowing/GuiLoop.h"
#include "gui/windowing/GuiSystemFunctions.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "plugin/gui/ControlSetupDialog.h"
#include "plugin/gui/ControllerExposure.h"
#include "plugin/gui/ControllerSettingsHost.h"
#include "plugin/gui/MIDISetupCommands.h"
#include "plugin/gui/MainMenu.h"
#include "plugin/gui/SkinHostWindow.h"

namespace Wexel::Audio::Plugin {

// The lookup fills an out parameter; a path it leaves untouched comes back as the empty string.
std::string CAudioPluginSkinGUI::CSettingsHost::GetFactoryDefaultSkinPath() {
  std::string path;
  m_owner.m_choice.GetFactoryDefaultSkinPath(path);
  return path;
}

// Runs the settings dialog inside m_dialogs.RunLoop and returns its answer. The lambda captures by
// reference and ok is read right after, so the loop has to be over when RunLoop returns. ok starts
// as false, which is also the result if the dialog does not get to run.
bool CAudioPluginSkinGUI::CSettingsHost::RunSettingsDialog(CPluginSettingsValues& values,
                                                           const std::string& title,
                                                           Serialization::CXmlDataObject& state, int tab) {
  bool ok = false;
  const GUI::NativeHandle owner = GetOwnerWindow();
  const bool shown = IsSkinFileChoiceShown();
  // Host calls during the dialog's loop wait until it returns.
  m_owner.m_dialogs.RunLoop([&] { ok = RunPluginSettingsDialog(values, title, state, tab, owner, shown); });
  return ok;
}

// The settings host comes first because the commands are built on a reference to it. The labels
// double as keys: OpenMainMenu and ExposeControllerObjects look commands up by the same text, so
// renaming "About" here alone would leave both without it. The lambdas reach m_settings through
// this when they run, not when they are added.
void CAudioPluginSkinGUI::AddSettingsActions() {
  m_settingsHost = std::make_unique<CSettingsHost>(*this);
  m_settings = std::make_unique<CSettingsCommands>(*m_settingsHost);
  AddAsyncAction("Preset Settings...", [this] { m_settings->OpenPresetSettings(-1); });
  AddAsyncAction("Global Settings...", [this] { m_settings->OpenGlobalSettings(); });
  AddAction("Use Global Control Settings", [this] { m_settings->UseGlobalControlSettings(); });
  AddAction("Save As Global Control Settings", [this] { m_settings->SaveAsGlobalControlSettings(); });
  AddAsyncAction("About", [this] { DisplayAbout(); });
}

// Collects the parts of the menu, then fills it and runs it. Presets and skins are callbacks that
// add their own items, set only when there is a presets manager or when skin selection is on.
// Parts that are not set here keep their defaults from CMainMenuParts.
void CAudioPluginSkinGUI::OpenMainMenu() {
  if (!m_host->IsCreated()) return;
  CMainMenuParts parts;
  if (m_connections.GetPresetsManager())
    parts.presets = [this](GUI::IMenu& m) { m_presets.AddPresetsMenuItems(m); };
  if (m_connections.GetOptions().skinSelectionShown)
    parts.skins = [this](GUI::IMenu& m) { m_choice.AddSkinMenuItems(m); };
  parts.undo = m_undo.get();
  parts.redo = m_redo.get();
  parts.presetSettings = FindAction("Preset Settings...");
  parts.globalSettings = FindAction("Global Settings...");
  const IAudioPluginDataPath* paths = m_connections.GetDataPaths();
  // The disk is checked at each opening, so a manual added or removed later is noticed by the next
  // menu.
  if (paths && System::FileExists(paths->GetManualFile())) parts.manual = FindAction("User Manual");
  if (paths && *paths->GetLegalFolder() && System::FileExists(paths->GetLegalFolder()))
    parts.legal = FindAction("Legal Information");
  parts.checkForUpdates = FindAction("Check for Updates");
  parts.about = FindAction("About");
  if (const auto* product = m_connections.GetProductInfo()) parts.maker = product->GetManufacturer();
  GUI::CPopupMenu menu;
  FillMainMenu(menu, parts);
  RunMenu(menu);
}

// Shows the skin-made About box when the data paths name an existing file and its window can be
// created; otherwise control falls through to the plain message box at the end. The owner is 0
// while the editor has no window.
void CAudioPluginSkinGUI::DisplayAbout() {
  const auto* product = m_connections.GetProductInfo();
  const GUI::NativeHandle owner = m_host->IsCreated() ? m_host->GetHandle() : 0;
  const IAudioPluginDataPath* paths = m_connections.GetDataPaths();
  const AppEngine::CSkinInformation skin = m_host->GetSkinInformation();
  // A skin that names itself nothing goes by its file's name.
  const std::string skinName =
      skin.name.empty() ? SkinDisplayName(m_choice.GetSkinFilePath().c_str()) : skin.name;
  if (paths && *paths->GetAboutFile() && System::FileExists(paths->GetAboutFile())) {
    // The box gets the editor's combined scale: a skin zoom of 1.5 with a host scale of 2 gives 3.
    AppEngine::CGUISkinAboutDialog about(paths->GetAboutFile(),
                                         m_choice.GetSkinZoom() * m_choice.GetHostScale());
    // Without them its buttons, the one that closes it among them, would not be made.
    AddEditorSkinElements(about.GetSkinWidget().GetFactory().GetHandler());
    if (product) about.SetProductInfo(*product);
    about.AddVariable("SKIN_NAME", skinName.empty() ? "No Name" : skinName.c_str());
    about.AddVariable("SKIN_AUTHOR", skin.author.empty() ? "Unknown" : skin.author.c_str());
    about.AddVariable("SKIN_ENGINE_VERSION", skin.version.c_str());
    // Its loop holds the host's thread: Escape is a way out for the keyboard too.
    about.SetEscapeCloses(true);
    // Mapped only once centred over the editor, also where no window manager places it.
    about.Show(false);
    // When Create fails the user still gets the details, because the code goes on to the message
    // box below.
    if (about.Create(owner)) {
      GUI::CenterWindowOnOwner(about);
      about.Show(true);
      m_dialogs.RunLoop([&] {
        // The keyboard goes to the box once it is on screen.
        if (GUI::CGuiLoop* loop = GUI::CGuiLoop::Current())
          loop->RunUntil([&] { return !about.IsCreated() || about.IsVisible(); }, 1'000'000'000);
        if (about.IsCreated()) about.SetFocus(true);
        about.RunModal();
      });
      return;
    }
  }
  CAboutInfo info;
  if (product) {
    info.product = product->GetName();
    if (const char* version = product->GetVersion()) info.version = version;
    info.maker = product->GetManufacturer();
    if (const char* copyright = product->GetCopyright()) info.copyright = copyright;
  }
  info.website = kFrameworkWebSite;
  info.skinSelectionShown = m_connections.GetOptions().skinSelectionShown;
  info.skinName = skinName;
  info.skinAuthor = skin.author;
  info.skinComment = skin.comment;
  info.engineVersion = skin.version;
  // The temporary strings behind both c_str() calls live until the whole call has returned, so the
  // texts stay valid while the box is up.
  m_dialogs.ShowInfo(owner, AboutMessageText(info).c_str(), AboutMessageTitle(info).c_str());
}

}  // namespace Wexel::Audio::Plugin

namespace Wexel::Audio::Plugin {

namespace {

using ZoomWrapper = TSettingWrapper<CAudioPluginSkinGUI, double>;

// The identifier's ".enabled" state: follows the action's enable events.
DataModel::IConstCaptureParam* EnabledParam(const std::string& name, GUI::IMenuAction* action) {
  using Wrapper =
      DataModel::TConstCaptureValueWrapper<GUI::IMenuAction, DataModel::IConstParamInfo, CParamInfo, bool>;
  // The value comes from IsEnabled through the getter, not from a copy made here, and the enable
  // events tell watchers when it changes. The wrapper is given a bare pointer, so the action has
  // to outlive it.
  auto* wrapper = new Wrapper(
      action, [](GUI::IMenuAction& a) { return a.IsEnabled(); }, &action->GetEnableEvents());
  // The range is 0 to 1 with the state at registration as the default: a command that is disabled
  // now gets 0.
  wrapper->GetInfoObject().Assign(
      CParamInfo(DataModel::kBoolean, 0, 1, action->IsEnabled() ? 1 : 0, name.c_str()));
  return wrapper;
}

}  // namespace

// percent is a local copy that ClampZoomPercent may change; NaN or infinity ends the call. For
// example, 250 becomes 200 and then a zoom of 2.0. If the zoom is already 2.0 nothing more
// happens, which spares a reload and a history step when the same value is written again. The zoom
// is stored before the reload is requested, so the reload can find the new value.
void CAudioPluginSkinGUI::SetZoomPercent(double percent) {
  if (!ClampZoomPercent(percent)) return;
  const double zoom = percent * 0.01;
  if (zoom == m_choice.GetSkinZoom()) return;
  m_choice.SetSkinZoom(zoom);
  RequestReload();
  m_presets.RecordHistoryStepAsync();
}

// Registers just what the skin refers to: an identifier is checked with IsExposed before an object
// is made for it. Commands are found by label, so they have to be added before this runs, as
// AddSettingsActions does for five of them. A label without a command is skipped.
void CAudioPluginSkinGUI::ExposeControllerObjects(AppEngine::ISkinModel& model,
                                                  AppEngine::ISkinModelExposure& used) {
  // Identifier, then the controller command it runs.
  std::vector<std::pair<const char*, const char*>> actions = {{"OpenMenu", "OpenMenu"},
                                                              {"OpenPresetsMenu", "Presets"},
                                                              {"DisplayAbout", "About"},
                                                              {"OpenManual", "User Manual"},
                                                              {"OpenWebsite", "Check for Updates"},
                                                              {"OpenPresetSettings", "Preset Settings..."},
                                                              {"OpenGlobalSettings", "Global Settings..."},
                                                              {"Undo", "Undo"},
                                                              {"Redo", "Redo"}};
  // Without a presets manager these identifiers stay unregistered even when the skin uses them.
  if (m_connections.GetPresetsManager()) {
    actions.insert(actions.end(), {{"LoadPreset", "Load..."},
                                   {"SavePreset", "Save As..."},
                                   {"SaveCurrentPreset", "Save"},
                                   {"RevertCurrentPreset", "Revert"},
                                   {"SaveAsDefaultPreset", "Save As User Default"},
                                   {"NextPreset", "Next Preset"},
                                   {"PreviousPreset", "Previous Preset"}});
  }
  actions.insert(actions.end(), {{"ResetPresetMIDISettings", "Use Global Control Settings"},
                                 {"SavePresetMIDISettingsAsGlobal", "Save As Global Control Settings"}});
  for (const auto& [identifier, command] : actions) {
    GUI::IMenuAction* action = FindAction(command);
    if (!action) continue;
    // The action and its state are independent: a skin that uses only "OpenPresetsMenu.enabled"
    // gets the state of the "Presets" command without the action itself.
    if (used.IsExposed(identifier))
      model.AddAction(identifier, new CMenuActionAdapter(identifier, action), &used, 1);
    const std::string enabled = std::string(identifier) + ".enabled";
    if (used.IsExposed(enabled.c_str()))
      model.AddConstParam(enabled.c_str(), EnabledParam(enabled, action), &used, 1);
  }
  if (m_connections.GetPresetsManager()) AddPresetValues(model, used);
  AddSetupCommands(model, used);
  if (used.IsExposed("gui.zoom")) {
    // Skins see percent while m_choice keeps a factor: 1.25 reads as 125, and writing 80 stores
    // 0.8. Writes go through SetZoomPercent, so they are clamped and may reload the skin.
    auto* zoom = new ZoomWrapper(
        this, [](CAudioPluginSkinGUI& gui) { return gui.m_choice.GetSkinZoom() * 100.0; },
        [](CAudioPluginSkinGUI& gui, double percent) { gui.SetZoomPercent(percent); });
    // The limits 70 and 200 repeat those in ClampZoomPercent. They must change together, or a
    // control would offer values that are then clamped.
    CParamInfo info(DataModel::kReal, 70, 200, 100, "Zoom", "%");
    zoom->GetInfoObject().Assign(info);
    model.AddParam("gui.zoom", zoom, &used, 1);
  }
}

// Publishes the current preset's name, paths and modified flag. The wrappers are given the
// addresses of m_presets and m_modified, so both members have to outlive them.
void CAudioPluginSkinGUI::AddPresetValues(AppEngine::ISkinModel& model, AppEngine::ISkinModelExposure& used) {
  using DataModel::Objects::CStringInfo;
  using Text = DataModel::TCaptureValueWrapper<CCurrentPreset, DataModel::IConstStringInfo, CStringInfo,
                                               const char*, const char*>;
  // set decides the kind of text: with null it enters the model as a constant string, otherwise as
  // a writable one. get and set are plain function pointers, so the lambdas passed for them cannot
  // capture and receive the preset object as an argument instead.
  auto text = [&](const char* id, const char* name, const char* (*get)(CCurrentPreset&),
                  void (*set)(CCurrentPreset&, const char*), Core::IEventProvider& changed) {
    if (!used.IsExposed(id)) return;
    auto* value = new Text(&m_presets, get, set ? Text::Setter(set) : Text::Setter(), &changed);
    value->GetInfoObject().Assign(
        CStringInfo(name, nullptr, std::string(id) == "current_preset.name" ? "No Name" : ""));
    if (set) {
      model.AddString(id, value, &used, 1);
    } else {
      model.AddConstString(id, value, &used, 1);
    }
  };
  text(
      "current_preset.name", "Preset Name", [](CCurrentPreset& p) { return p.GetPresetName().c_str(); },
      nullptr, m_presets.GetPresetNameEvents());
  text(
      "current_preset.absolute_path", "Preset Path",
      [](CCurrentPreset& p) { return p.GetPresetFilePath().c_str(); },
      [](CCurrentPreset& p, const char* path) { p.SetPresetFilePath(path ? path : ""); },
      m_presets.GetPresetPathEvents());
  // The same preset as under "current_preset.absolute_path", seen as a relative path. Both use
  // GetPresetPathEvents, so one notification reaches the watchers of either. A null text counts as
  // an empty path.
  text(
      "current_preset.path", "Preset Path",
      [](CCurrentPreset& p) { return p.GetRelativePresetPath().c_str(); },
      [](CCurrentPreset& p, const char* path) { p.SetPresetRelativePath(path ? path : ""); },
      m_presets.GetPresetPathEvents());
  if (used.IsExposed("current_preset.modified")) {
    using Flag =
        DataModel::TConstCaptureValueWrapper<CModifiedFlag, DataModel::IConstParamInfo, CParamInfo, bool>;
    auto* modified = new Flag(
        &m_modified, [](CModifiedFlag& f) { return f.IsSet(); }, &m_modified.GetEvents());
    // The empty range is what skins have always read; a mapper treats it as a range of 1.
    modified->GetInfoObject().Assign(CParamInfo(DataModel::kBoolean, 0, 0, 0, "Preset Modified"));
    model.AddConstParam("current_preset.modified", modified, &used, 1);
  }
}

// The dialogs go before the commands because a control dialog's edit event has a command from
// m_setupCommands as its listener. The actions that AddSetupCommands put in the model point at
// these commands too, so they must not run after this.
void CAudioPluginSkinGUI::ClearSetupCommands() {
  m_setupDialogs.clear();
  m_setupCommands.clear();
}

// Opens the slot's dialog at the pointer, making it on first use and reusing it later; closing the
// window leaves the object in its slot. make runs only while the slot is empty, so a dialog's edit
// listener is added once. The size check covers a call that comes after ClearSetupCommands has
// emptied the vector.
void CAudioPluginSkinGUI::ShowSetupDialog(
    std::size_t slot, const std::function<std::unique_ptr<CMIDISetupDialogBase>()>& make) {
  if (!m_host->IsCreated() || slot >= m_setupDialogs.size()) return;
  auto& dialog = m_setupDialogs[slot];
  if (!dialog) dialog = make();
  if (dialog) dialog->Open(m_host->GetHandle(), GUI::GetNativeCursorPosition());
}

void CAudioPluginSkinGUI::AddSetupCommands(AppEngine::ISkinModel& model,
                                           AppEngine::ISkinModelExposure& used) {
  IMIDIController* midi = m_connections.GetMIDIController();
  // Without either of them no setup identifier is registered, "Show_AllControls_Setup" included.
  if (!midi || !m_lastMessage) return;
  SetupMenuRunner popup = [this](GUI::CPopupMenu& menu) { return RunMenu(menu); };
  auto add = [&](const std::string& identifier, std::unique_ptr<Core::ICommand> command,
                 const char* name = nullptr) {
    // The action gets a bare pointer, so the command is kept alive in m_setupCommands. Moving the
    // unique_ptr does not move the command itself, and the pointer stays valid when the vector
    // grows.
    auto* action = new DataModel::Objects::CAction(command.get(), 0);
    if (name) action->GetActionInfo().SetName(name);
    model.AddAction(identifier.c_str(), action, &used, 1);
    m_setupCommands.push_back(std::move(command));
  };
  // Runs once for the inputs and once for the outputs. The control's index in the settings is part
  // of its identifier, so output 3 is "Show_dsp.output3_ControlSetup".
  auto controls = [&](bool output) {
    auto& settings = output ? midi->GetOutputCCSettings() : midi->GetInputCCSettings();
    for (int i = 0; i < settings.GetCount(); ++i) {
      const std::string identifier =
          std::string("Show_dsp.") + (output ? "output" : "input") + std::to_string(i) + "_ControlSetup";
      if (!used.IsExposed(identifier.c_str())) continue;
      // Passes 2 for an output and 1 for an input. parts holds only the address of this command,
      // so it stays in a local until the setup command is made and then moves to m_setupCommands.
      auto openSettings = std::make_unique<GUI::CFunctionCommand>(
          [this, output] { m_settings->OpenPresetSettings(output ? 2 : 1); });
      CMIDIAutomSetupCommand::CParts parts;
      parts.setting = &settings.GetAt(i);
      parts.lastMessage = m_lastMessage.get();
      parts.capture = &m_host->GetCapture();
      parts.usesDefaults =
          output ? m_connections.GetMIDIOutputDefault() : m_connections.GetMIDIInputDefault();
      parts.output = output;
      parts.refresh = &m_firstHandler;
      parts.settings = openSettings.get();
      IParamValueList* params = output ? m_connections.GetOutputParams() : m_connections.GetInputParams();
      // Settings and parameters are separate lists. A setting with no parameter at its index still
      // gets its command, but showSetupDialog stays unset, because the dialog needs the
      // parameter's info.
      if (params && i < params->GetCount()) {
        const DataModel::IConstParamInfo* info = &params->GetAt(i).GetInfo();
        IMIDICCSetting* setting = parts.setting;
        // The slot is an index and not a pointer, since later emplace_back calls may move the
        // elements. Slots count dialogs, not controls: starting from an empty vector, if only
        // inputs 0 and 2 are exposed and both have parameters, they get slots 0 and 1.
        const std::size_t slot = m_setupDialogs.size();
        m_setupDialogs.emplace_back();
        // An edit in the dialog gives the preset its own settings, as the menu's edits do.
        auto defaultsOff = std::make_unique<GUI::CFunctionCommand>([usesDefaults = parts.usesDefaults] {
          if (usesDefaults) usesDefaults->SetValue(false);
        });
        // The address is taken before the move, to be the dialog's listener later; m_setupCommands
        // then owns the command.
        Core::ICommand* onEdit = defaultsOff.get();
        m_setupCommands.push_back(std::move(defaultsOff));
        // The outer lambda is stored and runs long after this loop, so it copies what it needs.
        // The inner one may capture by reference, because ShowSetupDialog calls it before
        // returning or not at all.
        parts.showSetupDialog = [this, slot, setting, info, output, onEdit] {
          ShowSetupDialog(slot, [&] {
            auto dialog = std::make_unique<CGUIControlSetupDialog>(setting, m_lastMessage.get(), *info,
                                                                   &m_host->GetCapture(), output);
            dialog->GetEditStartedEvents().AddListener(onEdit);
            return dialog;
          });
        };
      }
      add(identifier, std::make_unique<CMIDIAutomSetupCommand>(parts, popup));
      m_setupCommands.push_back(std::move(openSettings));
    }
  };
  controls(false);
  controls(true);
  // One command for the whole skin, with the same argument as an input's settings command; it
  // needs no dialog slot.
  if (used.IsExposed("Show_AllControls_Setup"))
    add("Show_AllControls_Setup",
        std::make_unique<GUI::CFunctionCommand>([this] { m_settings->OpenPresetSettings(1); }),
        "Control Settings Window...");
  // Both preset triggers take the same path, with only the identifier, trigger and name differing.
  // The parts point straight at the MIDI controller's trigger settings, so those have to outlive
  // the commands.
  for (bool next : {true, false}) {
    const char* identifier = next ? "Show_NextPreset_ControlSetup" : "Show_PreviousPreset_ControlSetup";
    if (!used.IsExposed(identifier)) continue;
    CMIDITriggerSetupCommand::CParts parts;
    parts.trigger = next ? &midi->GetNextPresetTrigger() : &midi->GetPreviousPresetTrigger();
    parts.lastMessage = m_lastMessage.get();
    parts.name = next ? "Next Preset" : "Previous Preset";
    parts.capture = &m_host->GetCapture();
    parts.refresh = &m_firstHandler;
    const std::size_t slot = m_setupDialogs.size();
    m_setupDialogs.emplace_back();
    // The slot is filled on first opening as for the controls, but no edit listener is added:
    // there is no usesDefaults switch here for an edit to turn off.
    parts.showSetupDialog = [this, slot, trigger = parts.trigger, name = parts.name] {
      ShowSetupDialog(slot, [&] {
        return std::make_unique<CGUIActionTriggerSetupDialog>(trigger, m_lastMessage.get(), name,
                                                              &m_host->GetCapture());
      });
    };
    add(identifier, std::make_unique<CMIDITriggerSetupCommand>(parts, popup));
  }
}

}  // namespace Wexel::Audio::Plugin

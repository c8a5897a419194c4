/*
 * Opens the settings dialog for the current preset or for the global defaults and applies the
 * result, and copies controller settings between the two without a dialog. Both dialog paths
 * follow one pattern: Prepare sets up an edit copy, the current values are copied in, the host
 * runs the dialog, and on "Ok" the result is written back. Until then no setting in use is
 * changed, so Cancel has nothing to undo. Commands return quietly when the MIDI controller, the
 * global settings or the timers they need are absent.
 */
#include "plugin/gui/SettingsCommands.h"

#include "core/FileUtilities.h"
#include "datamodel/CaptureString.h"
#include "gui/windowing/GuiSystemFunctions.h"
#include "plugin/AudioPluginDefaultSettings.h"
#include "plugin/MIDICCMessageTimerProxy.h"
#include "serialization/HistoryManager.h"

namespace Wexel::Audio::Plugin {

namespace {

using BoolValue = Core::TValue<bool, Core::CEventProvider>;

// A null list gives an empty result. The pointers lead to the list's own parameters, not to
// copies, so the list must outlive the dialog.
std::vector<const IConstCaptureParam*> ParameterList(IParamValueList* list) {
  std::vector<const IConstCaptureParam*> parameters;
  for (int i = 0; list && i < list->GetCount(); ++i) parameters.push_back(&list->GetAt(i));
  return parameters;
}

// The result holds addresses of the collection's elements, so it is taken after the collection has
// its final count and content.
template <class TCollection>
std::vector<IMIDICCSetting*> SettingList(TCollection& settings) {
  std::vector<IMIDICCSetting*> list;
  for (int i = 0; i < settings.GetCount(); ++i) list.push_back(&settings.GetAt(i));
  return list;
}

std::string GetText(void (IAudioPluginDefaultSettings::*get)(char*&) const,
                    const IAudioPluginDefaultSettings& from) {
  char* text = nullptr;
  (from.*get)(text);
  std::string result(text ? text : "");
  // The getter leaves a new[] array to its caller; the text is copied before it is freed, and null
  // becomes an empty string.
  delete[] text;
  return result;
}

}  // namespace

// What one dialog run edits. values points at other members, so the object has to stay where it
// was made and is filled by reference.
struct CSettingsCommands::CEditCopies {
  std::unique_ptr<CConstMIDICCMessageTimerProxy> lastMessage;
  CInputMIDICCSettings inputs;
  COutputMIDICCSettings outputs;
  DataModel::Objects::CCaptureString skinPath{""};
  BoolValue sendMIDI{false};
  CPluginSettingsValues values;
};

bool RunPluginSettingsDialog(CPluginSettingsValues& values, const std::string& title,
                             Serialization::CXmlDataObject& state, int tab, GUI::NativeHandle owner,
                             bool skinFileChoiceShown) {
  CPluginSettingsDialog dialog(values);
  dialog.SetSkinFileChoiceShown(skinFileChoiceShown);
  // Shown once titled, placed and on its page: never untitled in the corner first.
  dialog.Show(false);
  if (!dialog.Create(owner)) return false;
  dialog.SetTitle(title.c_str());
  GUI::CenterWindowOnOwner(dialog);
  // The order matters: Create has selected the first page, the remembered tab replaces it, and a
  // requested tab of 0 or more wins over both. With -1 the remembered one stays.
  dialog.DeSerializeFrom(state);
  if (tab >= 0) dialog.SelectTab(tab);
  dialog.Show(true);
  const bool ok = dialog.DoModal();
  // The layout is kept whatever closed the dialog.
  Serialization::CXmlDataObject fresh("SettingsDialog");
  char* text = nullptr;
  // The old state is replaced only when the new one was written and turned into text without
  // failure.
  if (dialog.SerializeTo(fresh) && fresh.SaveToString(text) && text) state.Parse(text);
  delete[] text;
  return ok;
}

// Product "Foo" gives "Foo Global Settings"; without a name the form stands alone. Callers must
// have checked m_connections.
std::string CSettingsCommands::Title(const char* form) const {
  const auto* product = m_connections->GetProductInfo();
  const char* name = product ? product->GetName() : "";
  return name && *name ? std::string(name) + " " + form : std::string(form);
}

bool CSettingsCommands::Prepare(CEditCopies& copies, IMIDIController& midi,
                                System::ITimerProvider& timers) const {
  copies.lastMessage = std::make_unique<CConstMIDICCMessageTimerProxy>(&midi.GetLastMessage(), &timers);
  copies.values.lastMessage = copies.lastMessage.get();
  copies.values.skinPath = &copies.skinPath;
  copies.values.inputParameters = ParameterList(m_connections->GetInputParams());
  copies.values.outputParameters = ParameterList(m_connections->GetOutputParams());
  // Only the counts are set here; the callers fill in the settings and then list their addresses
  // in values.
  copies.inputs.SetCount(midi.GetInputCCSettings().GetCount());
  copies.outputs.SetCount(midi.GetOutputCCSettings().GetCount());
  copies.values.sendMIDIEvents = &copies.sendMIDI;
  return true;
}

void CSettingsCommands::OpenPresetSettings(int tab) {
  IMIDIController* midi = m_connections ? m_connections->GetMIDIController() : nullptr;
  System::ITimerProvider* timers = m_host.GetTimerProvider();
  if (!midi || !timers) return;
  CEditCopies copies;
  Prepare(copies, *midi, *timers);
  CopyControllerSettings(midi->GetInputCCSettings(), copies.inputs);
  CopyControllerSettings(midi->GetOutputCCSettings(), copies.outputs);
  Core::TIValue<bool>* inputDefault = m_connections->GetMIDIInputDefault();
  Core::TIValue<bool>* outputDefault = m_connections->GetMIDIOutputDefault();
  // A missing flag counts as off in the dialog, and later has nowhere to be written back to.
  BoolValue useGlobalInput(inputDefault && inputDefault->GetValue());
  BoolValue useGlobalOutput(outputDefault && outputDefault->GetValue());
  BoolValue useDefaultSkin(m_host.UsesDefaultSkin());
  copies.sendMIDI.SetValue(midi->IsMIDIOutForInputParamsEnabled());
  copies.skinPath.SetValue(m_host.GetSkinFilePath().c_str());
  copies.values.inputSettings = SettingList(copies.inputs);
  copies.values.outputSettings = SettingList(copies.outputs);
  copies.values.useGlobalSkin = &useDefaultSkin;
  copies.values.useGlobalInput = &useGlobalInput;
  copies.values.useGlobalOutput = &useGlobalOutput;
  if (!m_host.RunSettingsDialog(copies.values, Title("Current Preset Settings"), *m_presetDialogState, tab))
    return;

  IAudioPluginDefaultSettings* global = m_connections->GetGlobalSettings();
  // With the global choice ticked, the edited copies are passed over and the global settings are
  // loaded into the controller. Without global settings the copies are used even if it is ticked.
  // The switch for MIDI output of input parameters goes with the input side.
  if (useGlobalInput.GetValue() && global) {
    global->GetInputCCSettings(midi->GetInputCCSettings());
    midi->SetMIDIOutForInputParamsEnabled(global->IsMIDIOutForInputParamsEnabled());
  } else {
    CopyControllerSettings(copies.inputs, midi->GetInputCCSettings());
    midi->SetMIDIOutForInputParamsEnabled(copies.sendMIDI.GetValue());
  }
  if (useGlobalOutput.GetValue() && global) {
    global->GetOutputCCSettings(midi->GetOutputCCSettings());
  } else {
    CopyControllerSettings(copies.outputs, midi->GetOutputCCSettings());
  }
  if (inputDefault) inputDefault->SetValue(useGlobalInput.GetValue());
  if (outputDefault) outputDefault->SetValue(useGlobalOutput.GetValue());
  const std::string chosen = copies.skinPath.GetValue() ? copies.skinPath.GetValue() : "";
  // The path from the dialog counts only when the default skin is not chosen or no global settings
  // exist.
  const std::string path = useDefaultSkin.GetValue() && global
                               ? GetText(&IAudioPluginDefaultSettings::GetSkinFile, *global)
                               : chosen;
  m_host.ApplySkinChoice(useDefaultSkin.GetValue(), path);
  // These come last, so that the history step is recorded after the chosen values are in place.
  m_host.MarkPresetModified();
  m_host.RecordHistoryStep();
  m_host.NotifyValuesChanged();
}

void CSettingsCommands::OpenGlobalSettings() {
  IMIDIController* midi = m_connections ? m_connections->GetMIDIController() : nullptr;
  IAudioPluginDefaultSettings* global = m_connections ? m_connections->GetGlobalSettings() : nullptr;
  System::ITimerProvider* timers = m_host.GetTimerProvider();
  if (!midi || !global || !timers) return;
  CEditCopies copies;
  Prepare(copies, *midi, *timers);
  global->GetInputCCSettings(copies.inputs);
  global->GetOutputCCSettings(copies.outputs);
  copies.sendMIDI.SetValue(global->IsMIDIOutForInputParamsEnabled());
  Core::TValue<double, Core::CEventProvider> refreshRate(global->GetOutputRefreshRate());
  std::string skin = GetText(&IAudioPluginDefaultSettings::GetSkinFile, *global);
  // A skin file that is unset or gone is replaced by the factory default in the dialog, and "Ok"
  // then stores the path shown as the global skin.
  if (skin.empty() || !System::FileExists(skin.c_str())) skin = m_host.GetFactoryDefaultSkinPath();
  copies.skinPath.SetValue(skin.c_str());
  copies.values.inputSettings = SettingList(copies.inputs);
  copies.values.outputSettings = SettingList(copies.outputs);
  copies.values.refreshRate = &refreshRate;
  if (!m_host.RunSettingsDialog(copies.values, Title("Global Settings"), *m_globalDialogState, -1)) return;

  const std::string chosen = copies.skinPath.GetValue() ? copies.skinPath.GetValue() : "";
  global->SetInputCCSettings(copies.inputs);
  global->SetOutputCCSettings(copies.outputs);
  global->SetSkinFile(chosen.c_str());
  global->SetOutputRefreshRate(refreshRate.GetValue());
  global->SetMIDIOutForInputParamsEnabled(copies.sendMIDI.GetValue());
  // Saved once, after all the new values are set.
  global->Save();
  // The skin is loaded at once only if the preset follows the default skin, the path differs and
  // there is an owner window.
  if (m_host.UsesDefaultSkin() && chosen != m_host.GetSkinFilePath() && m_host.GetOwnerWindow() != 0) {
    m_host.LoadGlobalSkin(chosen);
    m_host.MarkPresetModified();
    if (auto* history = m_connections->GetHistory()) history->RecordState();
  }
}

void CSettingsCommands::UseGlobalControlSettings() {
  IMIDIController* midi = m_connections ? m_connections->GetMIDIController() : nullptr;
  IAudioPluginDefaultSettings* global = m_connections ? m_connections->GetGlobalSettings() : nullptr;
  if (!midi || !global) return;
  global->GetInputCCSettings(midi->GetInputCCSettings());
  global->GetOutputCCSettings(midi->GetOutputCCSettings());
  SetInputUsesDefaults(true);
  SetOutputUsesDefaults(true);
  m_host.RecordHistoryStep();
}

void CSettingsCommands::SaveAsGlobalControlSettings() {
  IMIDIController* midi = m_connections ? m_connections->GetMIDIController() : nullptr;
  IAudioPluginDefaultSettings* global = m_connections ? m_connections->GetGlobalSettings() : nullptr;
  if (!midi || !global) return;
  Core::TIValue<bool>* inputDefault = m_connections->GetMIDIInputDefault();
  Core::TIValue<bool>* outputDefault = m_connections->GetMIDIOutputDefault();
  // A side that already follows the defaults is left out, as it has nothing of its own to save. A
  // missing flag counts as not following.
  if (!inputDefault || !inputDefault->GetValue()) {
    global->SetInputCCSettings(midi->GetInputCCSettings());
    global->SetMIDIOutForInputParamsEnabled(midi->IsMIDIOutForInputParamsEnabled());
  }
  if (!outputDefault || !outputDefault->GetValue()) global->SetOutputCCSettings(midi->GetOutputCCSettings());
  global->Save();
}

// Without a flag the call does nothing.
void CSettingsCommands::SetInputUsesDefaults(bool uses) {
  if (auto* value = m_connections ? m_connections->GetMIDIInputDefault() : nullptr) value->SetValue(uses);
}

void CSettingsCommands::SetOutputUsesDefaults(bool uses) {
  if (auto* value = m_connections ? m_connections->GetMIDIOutputDefault() : nullptr) value->SetValue(uses);
}

}  // namespace Wexel::Audio::Plugin

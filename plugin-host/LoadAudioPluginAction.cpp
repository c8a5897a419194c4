/*
 * Runs one plug-in slot of a skin, keeping the hosted plug-in, its editor window, its menu and a
 * set of skin parameters in step with one custom property. Link looks the model objects up by
 * identifier, subscribes member commands to their events and binds the plug-in the property
 * already holds; Unlink takes this apart in a fixed order. Commands that load, paste, relocate or
 * remove write a new value into the property, and BindPlugin then swaps listeners, window and
 * mapping over to the plug-in found in it. Parameter assignments go the same way through a mapping
 * table property, edited on a copy and written back, from which BuildMapping makes the live links.
 * Model changes that start in plug-in callbacks pass through OnModelThread, since those callbacks
 * may come on other threads.
 */
#include "plugin-host/LoadAudioPluginAction.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "appengine/document/SkinModelSharing.h"
#include "appengine/model/ModelActions.h"
#include "appengine/model/RootPathsList.h"
#include "appengine/skinui/actions/GuiActionFactories.h"
#include "audio/dsp/MIDIRoutingTable.h"
#include "core/FileUtilities.h"
#include "core/ObjectFactory.h"
#include "datamodel/CustomPropertyDeSerializer.h"
#include "datamodel/CustomPropertyFileLoader.h"
#include "datamodel/EmptyDynamicPropertyValue.h"
#include "gui/windowing/GuiSystemFunctions.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "gui/windowing/WidgetInterfaceId.h"
#include "plugin-host/PluginActionSupport.h"
#include "plugin-host/SlotSystemDialogs.h"
#include "serialization/MemDataObject.h"

namespace Wexel::Audio::PluginHost {

namespace {

using DataModel::ICaptureCustomProperty;
using DataModel::ICaptureParam;
using DataModel::ICaptureString;
using DataModel::IConstCaptureCustomProperty;
using DataModel::IConstCaptureParam;

// An identifier that comes out empty gives the fallback: without "sample_rate_param_id" the slot
// looks for "dsp.sample_rate".
std::string DefaultedId(const Containers::IConstNamedAttributes& attributes, const char* name,
                        const char* fallback) {
  std::string id = IdAttribute(attributes, name);
  return id.empty() ? fallback : id;
}

// The mapping lists are matched by position: entry 2 of the control identifiers, of the name
// strings and of the enabled parameters all belong to entry 2 of the mapping table, so the skin
// must list them in the same order.
std::vector<std::string> ListAttribute(const Containers::IConstNamedAttributes& attributes,
                                       const char* name) {
  return AppEngine::ModelActions::SplitList(attributes.GetAttribute(name), true);
}

// A posted call of a member command that runs only while its action lives.
class CGuardedCall : public Core::ICommand {
 public:
  // The command is held by reference and is usually a member of the action, so the token has to be
  // one that dies with that same action.
  CGuardedCall(const std::shared_ptr<int>& token, Core::ICommand& command)
      : m_token(token), m_command(command) {}
  void Execute() override {
    // The token is tested but not held during the call, so this relies on the action being
    // destroyed on the thread that runs the posted calls, not in the middle of one.
    if (!m_token.expired()) m_command.Execute();
  }

 private:
  std::weak_ptr<int> m_token;
  Core::ICommand& m_command;
};

}  // namespace

// Reads attributes and makes the helper actions, but touches no model object: until Link has run,
// the object pointers stay null and the commands that need them return early.
CLoadAudioPluginAction::CLoadAudioPluginAction(Core::ILock* guiLock, Core::ICommand* changeCommand,
                                               const Containers::IConstNamedAttributes& a)
    : m_guiLock(guiLock),
      m_changeCommand(changeCommand),
      m_propertyId(IdAttribute(a, "plugin_property_id")),
      m_sampleRateId(DefaultedId(a, "sample_rate_param_id", "dsp.sample_rate")),
      m_maxBlockSizeId(DefaultedId(a, "max_block_size_param_id", "dsp.max_block_size")),
      m_mappingIndex(LenientIntAttribute(a, "plugin_param_mapping_index", -1)),
      m_nameId(IdAttribute(a, "plugin_name_string_id")),
      m_customNameId(IdAttribute(a, "plugin_custom_name_string_id")),
      m_errorId(IdAttribute(a, "plugin_error_param_id")),
      m_bypassId(IdAttribute(a, "plugin_bypass_param_id")),
      m_loadedId(IdAttribute(a, "plugin_loaded_param_id")),
      m_showEditorId(IdAttribute(a, "plugin_show_editor_param_id")),
      m_hPositionId(IdAttribute(a, "plugin_editor_h_position_param_id")),
      m_vPositionId(IdAttribute(a, "plugin_editor_v_position_param_id")),
      m_trackUndoId(IdAttribute(a, "track_plugin_undo_param_id")),
      m_alwaysOnTopId(IdAttribute(a, "always_on_top_param_id")),
      m_vstPathId(IdAttribute(a, "vst_path_string_id")),
      m_messageId(IdAttribute(a, "message_string_id")),
      m_mappingId(IdAttribute(a, "param_mapping_property_id")),
      m_midiRoutingId(IdAttribute(a, "midi_routing_property_id")),
      m_displayPrefix(IdAttribute(a, "display_prefix")),
      m_genericEditorSkin(IdAttribute(a, "generic_editor_skin_path")),
      m_controlIds(ListAttribute(a, "mapping_parameters_ids")),
      m_controlNameIds(ListAttribute(a, "mapping_parameters_names_strings_ids")),
      m_enabledIds(ListAttribute(a, "mapping_enabled_param_ids")),
      m_midiInputs(ListAttribute(a, "midi_input_ports")),
      m_midiOutputs(ListAttribute(a, "midi_output_ports")) {
  const char* copyPaste = a.GetAttribute("enable_copy_paste");
  // Copy and paste are on unless the attribute is exactly "false" or "0". A missing attribute
  // leaves them on, and so does any other spelling, such as "False" or "no".
  m_copyPaste = !copyPaste || (std::string(copyPaste) != "false" && std::string(copyPaste) != "0");
  const char* noPlugin = a.GetAttribute("no_plugin_string");
  // Only a missing attribute gives the default text; an empty one is kept and leaves the name of
  // an empty slot blank.
  m_noPluginString = noPlugin ? noPlugin : "No Plug-in";
  // An explicit -1 counts as not given, and the number is then taken from the property's
  // identifier. If it is still -1 afterwards, the slot has no number, and mapping, learning and
  // MIDI routing stay off.
  if (m_mappingIndex == -1) m_mappingIndex = SlotNumberFromPropertyId(m_propertyId);
  m_capture.SetIdentifiers(m_propertyId, m_sampleRateId, m_maxBlockSizeId);
  MakeObjectFileActions(a);
}

// Unlink comes first because the listeners, the window and the mapped parameters all refer to
// members that are about to go.
CLoadAudioPluginAction::~CLoadAudioPluginAction() {
  Unlink();
  // Dropped by hand before the members are destroyed, so that a call still waiting in the invoker
  // finds its token expired.
  m_token.reset();
  // Pairs with the Acquire in MakeObjectFileActions and must name the same key.
  SharedDirectoryMenus::Process().Release(m_directoryKey, m_directoryMenu);
}

// Hands back the former log so that a caller can restore it. The file actions are made in the
// constructor, so a log set afterwards, as the factory does, still reaches them.
Core::IMessageLog* CLoadAudioPluginAction::SetMessageLog(Core::IMessageLog* log) {
  Core::IMessageLog* previous = m_log;
  m_log = log;
  m_capture.SetMessageLog(log);
  if (m_objectSave) m_objectSave->SetMessageLog(log);
  if (m_objectLoad) m_objectLoad->SetMessageLog(log);
  return previous;
}

// Records each pair, so that Unlink can remove the listeners that were really added without
// testing again which objects the skin declared. An event source must therefore live until Unlink.
void CLoadAudioPluginAction::Subscribe(Core::IEventProvider& events, Core::ICommand& command) {
  events.AddListener(&command);
  m_subscribed.emplace_back(&events, &command);
}

// Fills the object pointers from the identifiers. It appends to the control, name and enabled
// lists, so these must be empty on entry, which the Unlink at the start of Link sees to.
void CLoadAudioPluginAction::LinkObjects(AppEngine::IAppModelConnect& c) {
  const auto declared = [&](const std::string& id, auto*& target) {
    using T = std::remove_pointer_t<std::remove_reference_t<decltype(target)>>;
    // The interface to look up is deduced from the type of the pointer passed in. An identifier
    // the skin left empty means a feature not wanted and gives null without a lookup; one that was
    // given is looked up with the log.
    target = id.empty() ? nullptr : LookUp<T>(c, id, m_log);
  };
  // The same identifier is looked up twice. The writable form may be missing, hence no log for it:
  // the slot then still shows its plug-in, but the menu leaves out the items that change it.
  m_property = LookUp<ICaptureCustomProperty>(c, m_propertyId, nullptr);
  m_constProperty = LookUp<const IConstCaptureCustomProperty>(c, m_propertyId, m_log);
  m_sampleRate = LookUp<const IConstCaptureParam>(c, m_sampleRateId, m_log);
  m_maxBlockSize = LookUp<const IConstCaptureParam>(c, m_maxBlockSizeId, m_log);
  m_connectedInputs = LookUp<const IConstCaptureParam>(c, "dsp.connected_inputs_count", m_log);
  m_connectedOutputs = LookUp<const IConstCaptureParam>(c, "dsp.connected_outputs_count", m_log);
  m_inputBuses = LookUp<const IConstCaptureParam>(c, "dsp.input_busses_count", m_log);
  m_outputBuses = LookUp<const IConstCaptureParam>(c, "dsp.output_busses_count", m_log);
  m_alive = LookUp<const IConstCaptureParam>(c, "alive", m_log);
  m_widget = static_cast<GUI::IWidget*>(LookUpObject(c, "wexelUI.widget", m_log, GUI::kWidgetInterfaceId));
  // A product without a global model has no global objects, and its skins' slots still load: the
  // values then take their default plug-in folders.
  m_global = static_cast<const Runtime::INamedObjectsFactory*>(
      LookUpObject(c, "global", nullptr, AppEngine::kNamedObjectsFactoryInterfaceId));
  declared(m_nameId, m_name);
  declared(m_customNameId, m_customName);
  declared(m_messageId, m_message);
  declared(m_vstPathId, m_vstPath);
  declared(m_errorId, m_error);
  declared(m_bypassId, m_bypass);
  declared(m_loadedId, m_loaded);
  declared(m_showEditorId, m_showEditor);
  declared(m_hPositionId, m_hPosition);
  declared(m_vPositionId, m_vPosition);
  declared(m_trackUndoId, m_trackUndo);
  declared(m_alwaysOnTopId, m_alwaysOnTop);
  declared(m_mappingId, m_mapping);
  declared(m_midiRoutingId, m_midiRouting);
  // One entry per declared identifier, null where it is missing.
  for (const std::string& id : m_controlIds)
    m_controls.push_back(id.empty() ? nullptr : LookUp<ICaptureParam>(c, id, m_log));
  for (const std::string& id : m_controlNameIds)
    m_names.push_back(id.empty() ? nullptr : LookUp<ICaptureString>(c, id, m_log));
  for (const std::string& id : m_enabledIds)
    m_enabled.push_back(id.empty() ? nullptr : LookUp<ICaptureParam>(c, id, m_log));
}

// False tells that the property, the sample rate, "alive" or one of the helper links is missing.
// It does not roll back: whatever was found stays linked and works until Unlink.
bool CLoadAudioPluginAction::Link(AppEngine::IAppModelConnect& connect) {
  // Linking twice would otherwise add each listener a second time and double the control lists.
  Unlink();
  m_invoker = connect.GetThreadInvoker();
  m_timers = connect.GetTimerProvider();
  LinkObjects(connect);
  if (m_constProperty) Subscribe(m_constProperty->GetValueChangedEvents(), m_pluginChanged);
  if (m_mapping) Subscribe(m_mapping->GetValueChangedEvents(), m_mappingChanged);
  if (m_customName) Subscribe(m_customName->GetValueChangedEvents(), m_customNameChanged);
  if (m_trackUndo) Subscribe(m_trackUndo->GetValueChangedEvents(), m_trackUndoChanged);
  if (m_alive) Subscribe(m_alive->GetValueChangedEvents(), m_aliveChanged);
  if (m_bypass) Subscribe(m_bypass->GetValueChangedEvents(), m_bypassChanged);
  if (m_showEditor) Subscribe(m_showEditor->GetValueChangedEvents(), m_showEditorChanged);
  if (m_hPosition) Subscribe(m_hPosition->GetValueChangedEvents(), m_positionChanged);
  // Both coordinates share one command, because PlaceEditorWindow reads the pair together anyway.
  if (m_vPosition) Subscribe(m_vPosition->GetValueChangedEvents(), m_positionChanged);
  if (m_property) {
    // The handler applies a value to the property once its loading is over, so it exists only
    // where the property can be written.
    m_delayLoad = std::make_unique<DataModel::CCustomPropertyDelayLoadHandler>(*m_property, m_invoker);
    Subscribe(m_delayLoad->GetAppliedEvents(), m_loadFinished);
  }
  if (m_widget) {
    Subscribe(m_widget->GetWindowChangedEvents(), m_widgetWindowChanged);
    Subscribe(m_widget->GetCreatedEvents(), m_widgetCreated);
    Subscribe(m_widget->GetDestroyedEvents(), m_widgetDestroyed);
  }
  if (m_constProperty) BindPlugin();
  if (m_mapping) {
    // BindPlugin has settled the mapping already when a plug-in is loaded; this also covers a slot
    // without one, where clearing still brings the enabled parameters in line with the table.
    // While the skin is not alive the building is put off, and OnAliveChanged does it.
    if (!IsAlive()) {
      ClearMapping();
      m_mappingPending = true;
    } else {
      BuildMapping();
    }
  }
  if (m_customName) UpdateDisplayedName();
  // Both links are made before the result is worked out, so that a failure of one does not skip
  // the other.
  const bool captureLinked = m_capture.Link(connect);
  const bool filesLinked = LinkObjectFileActions(connect);
  return m_constProperty && m_sampleRate && m_alive && captureLinked && filesLinked;
}

// May be called at any time, linked or not. The editor window goes first, since it uses the
// plug-in's editor, the widget and the timers that are let go further down.
void CLoadAudioPluginAction::Unlink() {
  DropEditorWindow();
  m_renameDialog.reset();
  m_capture.Unlink();
  if (m_objectSave) m_objectSave->Unlink();
  if (m_objectLoad) m_objectLoad->Unlink();
  // Has to run while the delay-load handler still exists, because its applied event is one of the
  // recorded sources.
  for (const auto& [events, command] : m_subscribed) events->RemoveListener(command);
  m_subscribed.clear();
  // A load that finishes later sets nothing.
  if (m_delayLoad) m_delayLoad->Unbind();
  m_delayLoad.reset();
  // The mapping property goes first, so that unbinding leaves the enabled parameters alone.
  m_mapping = nullptr;
  // Still needs the invoker and the timers: the mapped parameters and learners are handed to the
  // one for deletion, and the bypass poll is taken off the other. That is why both pointers are
  // cleared last.
  UnbindPlugin();
  m_property = nullptr;
  m_constProperty = nullptr;
  m_sampleRate = m_maxBlockSize = m_alive = m_alwaysOnTop = nullptr;
  m_connectedInputs = m_connectedOutputs = m_inputBuses = m_outputBuses = nullptr;
  m_name = m_customName = m_message = m_vstPath = nullptr;
  m_error = m_bypass = m_loaded = m_showEditor = m_hPosition = m_vPosition = m_trackUndo = nullptr;
  m_midiRouting = nullptr;
  m_widget = nullptr;
  m_global = nullptr;
  m_controls.clear();
  m_names.clear();
  m_enabled.clear();
  m_mappingPending = false;
  m_invoker = nullptr;
  m_timers = nullptr;
}

// Attaches a value that is about to be set and tells whether its plug-in is still being loaded.
// Callers do this before SetValue; on true they leave the opening of the editor to OnLoadFinished,
// on false they open it themselves. Without a writable property there is no handler and the answer
// is false.
bool CLoadAudioPluginAction::WatchLoading(DataModel::Objects::IDynamicPropertyValue& value) {
  if (!m_delayLoad) return false;
  m_delayLoad->Attach(&value);
  return m_delayLoad->HasLink();
}

// Does nothing when the window is already up, which happens when the former plug-in's editor was
// shown: BindPlugin has then opened the window for the new one.
void CLoadAudioPluginAction::ShowNewEditor() {
  if (!m_editorWindow || !m_editorWindow->IsCreated()) ShowEditorOrReportMissing(true, true);
}

void CLoadAudioPluginAction::OnLoadFinished() { ShowNewEditor(); }

// The owner window is asked for each time a dialog needs it, not stored: the widget is known only
// after Link, and the skin may move to another window. The lambda refers to the action, which owns
// the dialogs.
void CLoadAudioPluginAction::UseSystemDialogs() {
  m_systemDialogs = std::make_unique<CSystemSlotDialogs>(
      [this] { return m_widget ? m_widget->GetWindow() : GUI::NativeHandle(0); });
  m_dialogs = m_systemDialogs.get();
}

// A skin without the "alive" parameter counts as alive. While not alive, mapped parameters are
// inactive, new mappings wait, the editor window stays hidden and BindPlugin does not write the
// bypass parameter.
bool CLoadAudioPluginAction::IsAlive() const { return !m_alive || m_alive->GetValue() != 0.0; }

void CLoadAudioPluginAction::SetError(bool missing) {
  if (m_error) m_error->SetValue(missing ? 1.0 : 0.0);
}

// Compares the plug-in in the property's value with the one held and, where they differ, lets the
// old one go before taking the new one. It also runs with no plug-in at all, to tell an empty slot
// from one that is loading or missing.
void CLoadAudioPluginAction::BindPlugin() {
  // Read before anything is let go: the branch for an emptied slot clears the very parameter that
  // IsEditorShown looks at.
  const bool wasShown = IsEditorShown();
  const IAudioPluginPropertyValue* value = PluginValueOf(m_constProperty);
  PluginHolder* holder = value ? value->GetPlugin() : nullptr;
  // A new value around the same plug-in, such as one with another oversampling ratio, keeps
  // window, listeners and mapping. Two nulls do not count as the same, since the slot may have
  // gone from loading to missing and its name and error must follow.
  if (holder && holder == m_holder) return;
  // The path belongs to the former plug-in's presets and would start the next one's dialog in the
  // wrong place.
  m_lastPresetPath.clear();
  if (m_holder) {
    if (m_editorWindow && !holder) {
      // The slot was emptied: its window and the position stored for it go.
      DropEditorWindow();
      // With the position unset, the window of the next plug-in is centred instead of appearing
      // where this one stood.
      if (m_hPosition) SetInGesture(*m_hPosition, kUnsetPosition);
      if (m_vPosition) SetInGesture(*m_vPosition, kUnsetPosition);
      OnEditorClosed();
    }
    UnbindPlugin();
  }
  if (holder) {
    // The slot keeps a reference of its own, given back in UnbindPlugin, so the plug-in lives on
    // even when the property's value is replaced first.
    holder->AddRef();
    m_holder = holder;
  }
  Plugin::IAudioPlugin* plugin = GetBoundPlugin();
  if (plugin) {
    Plugin::IAudioProcessor& processor = plugin->GetAudioProcessor();
    const Plugin::IConstParamList& params = processor.GetConstParams();
    for (int i = 0; i < params.GetCount(); ++i) {
      // The list hands out const parameters, but adding listeners needs writable ones. Each is
      // remembered in m_watched, so that UnbindPlugin takes the listeners off exactly these.
      auto& param = const_cast<ICaptureParam&>(params.GetAt(i));
      param.GetBeginCaptureEvents().AddListener(&m_editBegins);
      param.GetValueChangedEvents().AddListener(&m_editValue);
      param.GetEndCaptureEvents().AddListener(&m_editEnds);
      m_watched.push_back(&param);
    }
    SetError(false);
    // At this point the plug-in decides and the parameter follows; after that, edits of the
    // parameter go to the processor through OnBypassParamChanged.
    if (m_bypass && IsAlive()) SetInGesture(*m_bypass, processor.IsBypassed() ? 1.0 : 0.0);
    m_processorBypassEvents = processor.GetBypassEvents();
    if (m_processorBypassEvents) {
      m_processorBypassEvents->AddListener(&m_processorBypass);
    } else if (m_bypass && m_timers && !m_polling) {
      // A processor without bypass events is polled instead. The flag keeps the timer from being
      // added twice and tells UnbindPlugin that there is one to remove.
      m_timers->AddTimer(100, &m_bypassPoll);
      m_polling = true;
    }
    // True here when learn mode was turned on while no plug-in was bound, so that no learners
    // could be made. A swap from one plug-in to another comes here with the mode off, since
    // UnbindPlugin ends it.
    if (m_learnMode) CreateLearners();
    if (!IsAlive()) {
      ClearMapping();
      m_mappingPending = true;
    } else {
      BuildMapping();
    }
  } else {
    // A value without a plug-in is either still loading, which the interface shows, or missing. An
    // empty slot has no value at all.
    const bool loading = value && m_constProperty->GetValue().GetConstInterface(
                                      DataModel::IDelayLoadedPropertyValue::InterfaceId) != nullptr;
    // The error is set for a missing plug-in alone; an empty slot and one that is loading both
    // clear it.
    SetError(value && !loading);
    // Written only when it is on, so that an empty slot does not make a pointless gesture on the
    // parameter.
    if (m_bypass && IsAlive() && m_bypass->GetValue() != 0.0) SetInGesture(*m_bypass, 0.0);
  }
  UpdateDisplayedName();
  if (m_loaded) m_loaded->SetValue(plugin ? 1.0 : 0.0);
  if (!plugin) return;
  // Holds for a first bind as well: a skin whose stored show-editor is on gets its editor as soon
  // as the plug-in is there. Otherwise a window left from the former plug-in is closed.
  if (wasShown && m_widget)
    OpenEditorWindow();
  else if (m_editorWindow)
    m_editorWindow->Destroy();
}

// Takes the slot off its plug-in; it also works when none is held. Everything that points into the
// plug-in, meaning window, learners, mapping, listeners and generic editor, is dropped before the
// reference is released, because that release may destroy it.
void CLoadAudioPluginAction::UnbindPlugin() {
  // The window must let go of the editor before the plug-in that owns it may go.
  if (m_editorWindow) m_editorWindow->ShowEditor(nullptr, nullptr, nullptr);
  // Set directly and not through SetLearnMode, as the learners are removed here in any case. The
  // next plug-in starts with learn mode off.
  m_learnMode = false;
  RemoveLearners();
  ClearMapping();
  for (ICaptureParam* param : m_watched) {
    param->GetBeginCaptureEvents().RemoveListener(&m_editBegins);
    param->GetValueChangedEvents().RemoveListener(&m_editValue);
    param->GetEndCaptureEvents().RemoveListener(&m_editEnds);
  }
  m_watched.clear();
  if (m_processorBypassEvents) m_processorBypassEvents->RemoveListener(&m_processorBypass);
  m_processorBypassEvents = nullptr;
  if (m_polling && m_timers) m_timers->RemoveTimer(&m_bypassPoll, false);
  m_polling = false;
  // Disconnected from the plug-in before it may go.
  m_genericEditor.reset();
  if (m_holder) m_holder->Release();
  m_holder = nullptr;
  // Edit events may come on another thread, hence the lock. A begin counted for the old plug-in
  // will get no end any more, and left standing it would keep the count from reaching 0 for the
  // next one.
  System::CLockScope scope(m_undoLock);
  m_openEdits = 0;
  m_changeSeen = false;
}

// For a loaded plug-in a non-empty custom name wins over the product name. Without one the custom
// name is not used: the text then tells loading, missing or empty apart.
void CLoadAudioPluginAction::UpdateDisplayedName() {
  if (!m_name) return;
  std::string name;
  if (Plugin::IAudioPlugin* plugin = GetBoundPlugin()) {
    const char* own = plugin->GetProductInfo().GetName();
    name = own ? own : "";
    const char* custom = m_customName ? m_customName->GetValue() : nullptr;
    if (custom && *custom) name = custom;
  } else if (const IAudioPluginPropertyValue* value = PluginValueOf(m_constProperty)) {
    (void)value;
    const bool loading = m_constProperty->GetValue().GetConstInterface(
                             DataModel::IDelayLoadedPropertyValue::InterfaceId) != nullptr;
    name = loading ? "Loading..." : "Plug-In Missing!";
  } else {
    name = m_noPluginString;
  }
  m_name->SetValue(name.c_str());
}

// Parameters the model lacks take fallbacks: 0 for the rate, the block size and the buses, but -1
// for the connected channels, which tells "not known" from a count of 0. Values are cut to whole
// numbers, not rounded.
AudioInitSettings CLoadAudioPluginAction::MakeAudioInitSettings() const {
  AudioInitSettings settings;
  settings.sampleRate = m_sampleRate ? m_sampleRate->GetValue() : 0.0;
  settings.maxBlockSize = TruncatedParamValue(m_maxBlockSize, 0);
  settings.connectedInputs = TruncatedParamValue(m_connectedInputs, -1);
  settings.connectedOutputs = TruncatedParamValue(m_connectedOutputs, -1);
  settings.inputBuses = TruncatedParamValue(m_inputBuses, 0);
  settings.outputBuses = TruncatedParamValue(m_outputBuses, 0);
  return settings;
}

// ---- Bypass

void CLoadAudioPluginAction::OnBypassParamChanged() {
  // The way from the parameter to the processor; UpdateBypassFromProcessor and the poll go the
  // other way.
  if (Plugin::IAudioPlugin* plugin = GetBoundPlugin(); plugin && m_bypass)
    plugin->GetAudioProcessor().SetBypass(m_bypass->GetValue() != 0.0);
}

// The processor may report this from a thread of its own, so the parameter is written only after
// the change to the model thread.
void CLoadAudioPluginAction::OnProcessorBypassChanged() { OnModelThread(m_bypassUpdate); }

// Asks for the plug-in and its bypass state again instead of carrying them along, since a posted
// call may run after the slot has changed.
void CLoadAudioPluginAction::UpdateBypassFromProcessor() {
  Plugin::IAudioPlugin* plugin = GetBoundPlugin();
  if (m_bypass && IsAlive() && plugin)
    m_bypass->SetValue(plugin->GetAudioProcessor().IsBypassed() ? 1.0 : 0.0);
}

// Stands in for the bypass events of a processor that has none. It sets the value without a
// gesture, so that the ticks do not look like edits by the user.
void CLoadAudioPluginAction::OnBypassPoll() {
  Plugin::IAudioPlugin* plugin = GetBoundPlugin();
  if (m_bypass && plugin) m_bypass->SetValue(plugin->GetAudioProcessor().IsBypassed() ? 1.0 : 0.0);
}

// Runs the command at once when already on the invoker's thread or when there is no invoker, and
// posts it otherwise. Callers must not hold a lock the command needs, nor count on its having run
// when this returns.
void CLoadAudioPluginAction::OnModelThread(Core::ICommand& command) {
  if (!m_invoker || m_invoker->IsCurrentThread()) {
    command.Execute();
    return;
  }
  // The post outlives the action when it goes first: it then runs nothing.
  m_invoker->InvokeAsync(new CGuardedCall(m_token, command), true);
}

// ---- Undo tracking

void CLoadAudioPluginAction::OnTrackUndoChanged() {
  // The edit events read this copy and not the parameter, which also lets tracking work in a skin
  // that declares no such parameter.
  if (m_trackUndo) m_trackUndoOn = m_trackUndo->GetValue() != 0.0;
}

// One count serves all parameters of the plug-in. With two knobs held at once it goes 1, 2, then
// 1, 0 as they are let go, so the two edits end as a single undo step.
void CLoadAudioPluginAction::OnEditBegins() {
  System::CLockScope scope(m_undoLock);
  ++m_openEdits;
}

// Only the first change runs the command; the ones after it return early until ChangeAfterLastEnd
// clears the flag. With undo tracking off that method clears nothing, so the command then runs
// once until UnbindPlugin resets the flag.
void CLoadAudioPluginAction::OnEditValue() {
  {
    System::CLockScope scope(m_undoLock);
    if (m_changeSeen) return;
    m_changeSeen = true;
  }
  // Called with the undo lock released, because the command may run right here, on this thread.
  OnModelThread(m_runChange);
}

void CLoadAudioPluginAction::OnEditEnds() {
  bool last = false;
  {
    System::CLockScope scope(m_undoLock);
    // An end without a counted begin, from an edit already under way when the slot was bound, must
    // not push the count below 0.
    if (m_openEdits > 0) --m_openEdits;
    last = m_openEdits == 0;
  }
  if (last && m_trackUndoOn) OnModelThread(m_changeAfterEnd);
}

void CLoadAudioPluginAction::RunChangeCommand() {
  if (m_changeCommand) m_changeCommand->Execute();
}

// Runs the change command again once the last edit has ended, so that the state after the whole
// gesture is recorded, not only the one at its first change.
void CLoadAudioPluginAction::ChangeAfterLastEnd() {
  if (!m_trackUndoOn) return;
  bool run = false;
  {
    System::CLockScope scope(m_undoLock);
    // Looked at again because a new edit may have begun since the call was posted. Nothing runs
    // then; as the flag is cleared all the same, the next value change of that edit counts as a
    // first one.
    run = m_openEdits == 0 && m_changeSeen;
    m_changeSeen = false;
  }
  if (!run || !m_changeCommand) return;
  // Taken after the undo lock has been released, so that the two locks are not held together here.
  if (m_guiLock) m_guiLock->Lock();
  m_changeCommand->Execute();
  if (m_guiLock) m_guiLock->Unlock();
}

// The caller owns the new action. The log is set after construction, when the nested file actions
// exist to receive it.
AppEngine::ICustomAction* CLoadAudioPluginActionFactory::CreateAction(
    const Containers::IConstNamedAttributes& attributes) {
  auto* action = new CLoadAudioPluginAction(m_guiLock, m_changeCommand, attributes);
  action->SetMessageLog(m_log);
  action->SetHostedEditorMaker(m_editorMaker);
  if (m_systemDialogs) action->UseSystemDialogs();
  return action;
}

}  // namespace Wexel::Audio::PluginHost

// ---------------------------------------------------------------- parameter mapping
// The slot's side of the mapping table: assigning its hosted parameters to the skin's mapping
// controls, the controls following their hosted parameters while these are edited, and the
// learners of learn mode.
namespace Wexel::Audio::PluginHost {

using DataModel::ICaptureParam;
using DataModel::ICaptureString;

namespace {

// The short texts go into the skin's message string; the title and text pairs are for a message
// box. MapAllParams uses the box only when the skin has no message string.
const char kMappingFailed[] = "Mapping failed: no control available.";
const char kNotEnoughControls[] = "Not enough controls for all parameters.";
const char kAssignFailedTitle[] = "Parameter Mapping Failed";
const char kAssignFailedText[] = "Could not map parameter: all controls are already assigned.";
const char kMapAllFailedTitle[] = "Not Enough Controls for All Parameters";
const char kMapAllFailedText[] = "All parameters could not be mapped: not enough controls available.";

// Mapping works on positions and not on values, so that a hosted parameter can drive a control
// with quite another value range. A parameter without a mapper reads as position 0.
double Position(const ICaptureParam& param) {
  const DataModel::Objects::IParamPositionMapper* mapper = param.GetInfo().GetPositionMapper();
  return mapper ? mapper->ValueToPosition(param.GetValue()) : 0.0;
}

// Without a mapper there is no way back to a value, and the parameter stays as it is.
void SetPosition(ICaptureParam& param, double position) {
  if (const DataModel::Objects::IParamPositionMapper* mapper = param.GetInfo().GetPositionMapper())
    param.SetValue(mapper->PositionToValue(position));
}

}  // namespace

// A control following one hosted parameter over [min, max] of its range, between the
// parameter's begin and end of edit.
class CLoadAudioPluginAction::CMappedParameter : public CParameterListener {
 public:
  CMappedParameter(System::IThreadInvoker* invoker, ICaptureParam* hosted, ICaptureParam* control, double min,
                   double max)
      : CParameterListener(invoker, hosted), m_control(control), m_min(min), m_max(max) {
    // A mapping is often made in the middle of a gesture, as when learn mode assigns the knob
    // being turned. The begin of that edit has already passed, so it is made up for here and the
    // control follows the rest of the movement.
    if (hosted->IsCapturing()) OnBeginEdit();
  }
  // The base is cut off first, so that no further event arrives. A capture still open on the
  // control is then ended, since the hosted parameter's own end will no longer reach it, and the
  // null control makes late calls do nothing.
  void Disconnect() override {
    CParameterListener::Disconnect();
    if (m_control && m_control->IsCapturing()) OnEndEdit();
    m_control = nullptr;
  }

 protected:
  void OnBeginEdit() override {
    m_editing = true;
    if (m_control) m_control->BeginCapture();
  }
  void OnValueChanged() override {
    // Changes outside a gesture, such as automation or a preset being loaded, are not followed.
    if (!GetParameter() || !m_control || !m_editing) return;
    const double position = Position(*GetParameter());
    // With min 0.25 and max 0.75, position 0.5 puts the control at 0.5, while 0.1 gives -0.3 and
    // is held at 0. A reversed range turns the movement round: min 1, max 0 and position 0.2 give
    // 0.8. Equal bounds would divide by zero, so the control then stands at min.
    double g = m_max != m_min ? (position - m_min) / (m_max - m_min) : m_min;
    g = std::clamp(g, 0.0, 1.0);
    SetPosition(*m_control, g);
  }
  void OnEndEdit() override {
    if (m_control) m_control->EndCapture();
    m_editing = false;
  }

 private:
  ICaptureParam* m_control;
  double m_min, m_max;
  bool m_editing = false;
};

// Assigns its hosted parameter to the first free control as soon as the user touches it.
class CLoadAudioPluginAction::CParamLearner : public CParameterListener {
 public:
  CParamLearner(System::IThreadInvoker* invoker, ICaptureParam* hosted, CLoadAudioPluginAction& owner,
                std::int32_t index)
      : CParameterListener(invoker, hosted), m_owner(owner), m_index(index) {}
  std::int32_t GetIndex() const noexcept { return m_index; }
  // True while a touch should assign the parameter. ClearMapping turns it on for every learner and
  // BuildMapping turns it off again for those it finds mapped.
  bool learning = false;

 protected:
  // Any of the three events counts as a touch, so a plug-in that changes a value without
  // announcing an edit is learned too.
  void OnBeginEdit() override { m_owner.OnLearnerTouched(*this); }
  void OnValueChanged() override { m_owner.OnLearnerTouched(*this); }
  void OnEndEdit() override { m_owner.OnLearnerTouched(*this); }

 private:
  CLoadAudioPluginAction& m_owner;
  std::int32_t m_index;
};

// Null when the skin has no mapping property or its value is not a table. The pointer leads into
// the property's present value, so fetch it again after a SetValue, and edit a copy.
const CParamsMappingTable* CLoadAudioPluginAction::CurrentTable() const {
  if (!m_mapping) return nullptr;
  return static_cast<const CParamsMappingTable*>(
      m_mapping->GetValue().GetConstInterface(CParamsMappingTable::ClassId));
}

// BuildMapping names a control after its parameter only while the name is still the default, so
// this reset is what lets the next assignment put its own name there.
void CLoadAudioPluginAction::ResetName(std::size_t control) {
  if (ICaptureString* name = ControlName(control)) SetInGesture(*name, name->GetInfo().GetDefaultValue());
}

// Edits the given table and not the property; the caller writes it back. A negative p removes all
// pairs of this slot. Otherwise p is toggled: taken off where it is mapped, else put on the first
// empty entry. False comes back only when no entry is free and the table may not grow.
bool CLoadAudioPluginAction::AssignParameter(CParamsMappingTable& table, std::int32_t p) {
  const std::int32_t m = m_mappingIndex;
  if (p < 0) {
    for (std::int32_t j = 0; j < table.GetCount(); ++j) {
      const auto& pairs = table.GetAt(j).pairs;
      // Checked before the removal, while the pairs can still be seen. A control shared with
      // another slot keeps its name, because it stays mapped.
      if (pairs.size() == 1 && pairs[0].pluginPropIndex == m) ResetName(std::size_t(j));
      table.GetAt(j).RemovePlugin(m);
    }
    return true;
  }
  bool removed = false;
  std::int32_t free = -1;
  // One pass does both jobs: it removes the pair from each entry that has it and remembers the
  // first empty entry in case none had it.
  for (std::int32_t j = 0; j < table.GetCount(); ++j) {
    if (table.GetAt(j).RemovePair(m, p)) {
      removed = true;
      if (table.GetAt(j).IsEmpty()) ResetName(std::size_t(j));
    } else if (free < 0 && table.GetAt(j).IsEmpty()) {
      free = j;
    }
  }
  // The parameter was mapped, and this call took it off again. Callers that only want to add must
  // therefore clear first or make sure that p is not mapped.
  if (removed) return true;
  const std::int32_t n = std::int32_t(m_controlIds.size());
  if (free < 0) {
    // The table may grow up to the number of controls. With 4 controls, a table of 2 used entries
    // gets a third at index 2; one of 4 used entries is full and the call fails.
    if (table.GetCount() >= n) return false;
    free = table.GetCount();
    table.SetCount(free + 1);
  }
  table.GetAt(free).AddPair(m, p);
  Plugin::IAudioPlugin* plugin = LoadedPluginOf(m_constProperty);
  // A table from another skin can be longer than this skin's control list, so the entry found may
  // have no control. The pair is kept all the same.
  ICaptureParam* control = free < n ? Control(std::size_t(free)) : nullptr;
  if (control && plugin && plugin->GetAudioProcessor().GetConstParams().GetCount() > p) {
    const ICaptureParam& hosted = plugin->GetAudioProcessor().GetConstParams().GetAt(p);
    // Moves the control to where the hosted parameter stands, so that the first turn of the
    // control does not make the parameter jump.
    control->BeginCapture();
    SetPosition(*control, Position(hosted));
    control->EndCapture();
    if (m_message) {
      const std::string text = std::string(hosted.GetInfo().GetName() ? hosted.GetInfo().GetName() : "") +
                               " mapped to " +
                               (control->GetInfo().GetName() ? control->GetInfo().GetName() : "");
      SetInGesture(*m_message, text.c_str());
    }
  }
  return true;
}

// Copies the table, changes the copy and sets it back within one gesture. When the assignment
// fails the property keeps its value, but the gesture is still closed. It takes no lock itself;
// callers that need the GUI lock hold it around the call.
bool CLoadAudioPluginAction::ApplyParameterAssignment(std::int32_t p) {
  if (!m_mapping) return false;
  const CParamsMappingTable* current = CurrentTable();
  m_mapping->BeginCapture();
  CParamsMappingTable copy = current ? *current : CParamsMappingTable();
  const bool done = AssignParameter(copy, p);
  if (done) m_mapping->SetValue(copy);
  m_mapping->EndCapture();
  return done;
}

void CLoadAudioPluginAction::AssignParameterCommand(std::int32_t p) {
  if (!m_mapping) return;
  // Clearing the slot always succeeds.
  if (!ApplyParameterAssignment(p) && p >= 0 && m_dialogs)
    m_dialogs->ShowMessage(ISlotDialogs::kError, kAssignFailedTitle, kAssignFailedText);
}

void CLoadAudioPluginAction::MapAllParams() {
  if (!m_mapping) return;
  const CParamsMappingTable* current = CurrentTable();
  m_mapping->BeginCapture();
  CParamsMappingTable copy = current ? *current : CParamsMappingTable();
  // AssignParameter toggles, so without this clearing the parameters that are already mapped would
  // be taken off by the loop instead of kept.
  AssignParameter(copy, -1);
  Plugin::IAudioPlugin* plugin = LoadedPluginOf(m_constProperty);
  bool notEnough = false;
  if (plugin && m_mappingIndex != -1) {
    const std::int32_t count = plugin->GetAudioProcessor().GetConstParams().GetCount();
    // Stops at the first parameter that finds no control and keeps those before it: with 8 free
    // controls and 10 parameters, 0 to 7 are mapped, 8 fails and 9 is not tried.
    for (std::int32_t p = 0; p < count && !notEnough; ++p) notEnough = !AssignParameter(copy, p);
  }
  if (notEnough && m_message) SetInGesture(*m_message, kNotEnoughControls);
  m_mapping->SetValue(copy);
  m_mapping->EndCapture();
  // The box runs its own loop, so it comes after the gesture has ended.
  if (notEnough && !m_message && m_dialogs)
    m_dialogs->ShowMessage(ISlotDialogs::kWarning, kMapAllFailedTitle, kMapAllFailedText);
}

void CLoadAudioPluginAction::SetLearnMode(bool on) {
  if (on == m_learnMode) return;
  m_learnMode = on;
  if (on)
    CreateLearners();
  else
    RemoveLearners();
}

// Called for each begin, change and end of a learner's parameter. Setting the new table may
// rebuild the mapping before this returns, so the learner's own flag is written afterwards.
void CLoadAudioPluginAction::OnLearnerTouched(CParamLearner& learner) {
  // A single drag sends many events. Once the first has assigned the parameter, the next one would
  // toggle it off again if it got past this test.
  if (!learner.learning) return;
  if (m_guiLock) m_guiLock->Lock();
  const bool assigned = ApplyParameterAssignment(learner.GetIndex());
  // After a failure the learner stays armed, so touching the parameter again later, with a control
  // freed, still assigns it.
  learner.learning = !assigned;
  if (!assigned && m_message) SetInGesture(*m_message, kMappingFailed);
  if (m_guiLock) m_guiLock->Unlock();
}

// Builds the live links anew from the table. It clears first, so it can be called after any change
// of table, plug-in or alive state; without a table, a plug-in or a slot number it leaves just the
// cleared state.
void CLoadAudioPluginAction::BuildMapping() {
  ClearMapping();
  const CParamsMappingTable* table = CurrentTable();
  Plugin::IAudioPlugin* plugin = LoadedPluginOf(m_constProperty);
  if (!table || !plugin || m_mappingIndex == -1 || !PluginValueOf(m_constProperty)) return;
  const bool alive = IsAlive();
  const Plugin::IConstParamList& params = plugin->GetAudioProcessor().GetConstParams();
  // Table entry i drives control i, so only the part that both lists have is used.
  const std::int32_t k = std::min(std::int32_t(m_controlIds.size()), table->GetCount());
  for (std::int32_t i = 0; i < k; ++i) {
    ICaptureParam* control = Control(std::size_t(i));
    const auto& pairs = table->GetAt(i).pairs;
    for (const auto& pair : pairs) {
      const std::int32_t q = pair.paramIndex;
      // The table is shared by all slots, and it may come from a state saved with other
      // parameters: pairs of other slots and indexes outside this plug-in's list are passed over,
      // not removed.
      if (pair.pluginPropIndex != m_mappingIndex || q < 0 || q >= params.GetCount() || !control) continue;
      auto* hosted = const_cast<ICaptureParam*>(&params.GetAt(q));
      auto* mapped = new CMappedParameter(m_invoker, hosted, control, pair.min, pair.max);
      mapped->SetActive(alive);
      m_mapped.push_back(mapped);
      // Outside learn mode the learner list is empty, hence the size test. A mapped parameter is
      // disarmed so that touching it does not undo its assignment.
      if (std::size_t(q) < m_learners.size() && m_learners[std::size_t(q)])
        m_learners[std::size_t(q)]->learning = false;
      ICaptureString* name = ControlName(std::size_t(i));
      // A control is named after its parameter only if that is its single pair and the name is
      // still the default, so a name the user has given is kept.
      if (pairs.size() == 1 && name) {
        const char* text = name->GetValue();
        const char* fallback = name->GetInfo().GetDefaultValue();
        if (std::string(text ? text : "") == std::string(fallback ? fallback : ""))
          SetInGesture(*name, hosted->GetInfo().GetName());
      }
      if (std::size_t(i) < m_enabled.size() && m_enabled[std::size_t(i)])
        SetInGesture(*m_enabled[std::size_t(i)], 1.0);
    }
  }
}

// Takes the live links down and leaves the table untouched. All learners are armed again; if a
// BuildMapping follows, it disarms those whose parameters are mapped.
void CLoadAudioPluginAction::ClearMapping() {
  for (CParamLearner* learner : m_learners)
    if (learner) learner->learning = true;
  for (CMappedParameter* mapped : m_mapped) {
    // Cut off at once, so that it acts on no further event, but handed over for later deletion,
    // because this may run from inside an event that the same edit set off.
    mapped->Disconnect();
    CParameterListener::DeleteLater(m_invoker, mapped);
  }
  m_mapped.clear();
  if (!m_mapping) return;
  const CParamsMappingTable* table = CurrentTable();
  for (std::size_t i = 0; i < m_enabled.size(); ++i) {
    if (!m_enabled[i]) continue;
    // An entry in use by any slot keeps its enabled parameter on. If entry 3 holds a pair of
    // another slot only, clearing this slot does not switch control 3 off.
    const bool kept =
        table && std::int32_t(i) < table->GetCount() && !table->GetAt(std::int32_t(i)).IsEmpty();
    if (!kept) SetInGesture(*m_enabled[i], 0.0);
  }
}

// Makes one learner per hosted parameter, in the list's order, so that learner i watches parameter
// i; BuildMapping relies on this when it disarms them. Learners that already exist are kept.
void CLoadAudioPluginAction::CreateLearners() {
  if (!m_learners.empty() || !m_constProperty || !m_mapping || m_mappingIndex == -1) return;
  Plugin::IAudioPlugin* plugin = LoadedPluginOf(m_constProperty);
  if (!plugin) return;
  const Plugin::IConstParamList& params = plugin->GetAudioProcessor().GetConstParams();
  // Notes parameters found in the table under this slot's number, so that their learners start
  // unarmed: a touch would otherwise take the assignment off.
  std::vector<bool> marked(std::size_t(params.GetCount()), false);
  if (const CParamsMappingTable* table = CurrentTable()) {
    for (std::int32_t j = 0; j < table->GetCount(); ++j) {
      for (const auto& pair : table->GetAt(j).pairs) {
        if (pair.pluginPropIndex != m_mappingIndex) continue;
        if (pair.paramIndex >= 0 && pair.paramIndex < params.GetCount())
          marked[std::size_t(pair.paramIndex)] = true;
        break;
      }
    }
  }
  for (std::int32_t i = 0; i < params.GetCount(); ++i) {
    auto* learner = new CParamLearner(m_invoker, const_cast<ICaptureParam*>(&params.GetAt(i)), *this, i);
    learner->learning = !marked[std::size_t(i)];
    m_learners.push_back(learner);
  }
}

void CLoadAudioPluginAction::RemoveLearners() {
  for (CParamLearner* learner : m_learners) {
    learner->Disconnect();
    CParameterListener::DeleteLater(m_invoker, learner);
  }
  m_learners.clear();
}

// While the skin is not alive the old links are dropped right away, but the new ones wait for
// OnAliveChanged.
void CLoadAudioPluginAction::OnMappingChanged() {
  if (!GetBoundPlugin()) return;
  if (IsAlive()) {
    BuildMapping();
  } else {
    ClearMapping();
    m_mappingPending = true;
  }
}

// Catches up with what was put off while the skin was not alive: the window is placed and shown,
// the existing links are switched over and a pending mapping is built.
void CLoadAudioPluginAction::OnAliveChanged() {
  const bool alive = IsAlive();
  if (m_editorWindow && alive) {
    // PlaceEditorWindow returns early while not alive, so a window opened in that time has not
    // been placed yet.
    PlaceEditorWindow();
    m_editorWindow->Show(!m_showEditor || (m_echoGuard && m_showEditor->GetValue() != 0.0));
  }
  for (CMappedParameter* mapped : m_mapped) mapped->SetActive(alive);
  if (m_mappingPending && alive) {
    m_mappingPending = false;
    BuildMapping();
  }
}

}  // namespace Wexel::Audio::PluginHost

// ---------------------------------------------------------------- menu
// Building a slot's menu from the action's state: the fixed items, the presets, the mapping,
// the MIDI routing and the oversampling submenus.
namespace Wexel::Audio::PluginHost {

namespace {

using Item = CSlotMenuItem;

Item Command(const std::string& label, std::function<void()> command = {}, bool enabled = true,
             bool checked = false) {
  return {Item::kCommand, label, enabled, checked, std::move(command), {}};
}

// A null matches nothing, not even another null, so a value without a type identifier gets no
// "Relocate..." item.
bool Is(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

}  // namespace

// Where the skin has a show-editor parameter it decides, even if no window exists yet:
// OnWidgetWindowChanged uses that difference to open an editor that should be there.
bool CLoadAudioPluginAction::IsEditorShown() const {
  if (m_showEditor) return m_showEditor->GetValue() != 0.0;
  return m_editorWindow && m_editorWindow->IsCreated();
}

// With a bypass parameter, only the parameter is written and its change carries the state on to
// the processor. The processor is set directly only where the skin has no such parameter.
void CLoadAudioPluginAction::ToggleBypass() {
  Plugin::IAudioPlugin* plugin = GetBoundPlugin();
  if (!plugin) return;
  const bool on = !plugin->GetAudioProcessor().IsBypassed();
  if (m_bypass)
    SetInGesture(*m_bypass, on ? 1.0 : 0.0);
  else
    plugin->GetAudioProcessor().SetBypass(on);
}

void CLoadAudioPluginAction::ToggleTrackUndo() {
  m_trackUndoOn = !m_trackUndoOn;
  if (m_trackUndo) SetInGesture(*m_trackUndo, m_trackUndoOn ? 1.0 : 0.0);
}

// The GUI lock is not held while the menu runs its loop: a host thread saving the state would
// wait for the user. The commands that change the slot take it themselves.
void CLoadAudioPluginAction::Execute() {
  if (!m_widget) return;
  GUI::CPopupMenu menu;
  // Kept until the pop-up returns: the shared "Select" menu is bound to this slot meanwhile.
  const CSlotMenuItem items = BuildMenu();
  FillMenu(menu, items);
  // Kept in a member because RenamePlugin opens its dialog at the same place after the menu has
  // closed.
  m_menuPosition = GUI::GetNativeCursorPosition();
  menu.PopupForWidget(m_widget, m_menuPosition);
}

// Takes a picture of the slot's state: labels, checks and the toggling commands hold as long as
// the menu is open, so it is built anew for each pop-up. The commands keep a plain pointer to the
// action, so the menu must not outlive it.
CSlotMenuItem CLoadAudioPluginAction::BuildMenu() const {
  Item menu = Item::Submenu("");
  // The empty menu here also protects AddOversampling, which reads the sample rate without a test.
  if (!m_constProperty || !m_sampleRate) return menu;
  auto* self = const_cast<CLoadAudioPluginAction*>(this);
  const IAudioPluginPropertyValue* value = PluginValueOf(m_constProperty);
  // Assigned means the property holds a plug-in value, loaded means the plug-in itself is there.
  // Assigned but not loaded is one that is missing or still loading, and gets "More Info" and
  // perhaps "Relocate...".
  const bool assigned = value != nullptr;
  Plugin::IAudioPlugin* plugin = GetBoundPlugin();
  const bool loaded = plugin != nullptr;
  const char* type = m_constProperty->GetValue().GetTypeId();
  const bool canPaste =
      m_clipboard && m_clipboard->HasObject(IAudioPluginPropertyValue::InterfaceId, nullptr);
  // The mapping is pasted together with its plug-in, so both must be on the clipboard.
  const bool canPasteMap = canPaste && m_clipboard->HasObject(nullptr, "PluginParamsMap");
  auto& items = menu.items;
  if (assigned && m_property) {
    items.push_back(Command(
        !loaded           ? "More Info"
        : IsEditorShown() ? "Hide Editor"
                          : "Show Editor",
        [self] { self->ToggleEditor(); }, true));
    if (!loaded && Is(type, kVST2ValueClass))
      items.push_back(Command("Relocate...", [self] { self->RelocatePlugin(false); }));
    if (!loaded && Is(type, kVST3ValueClass))
      items.push_back(Command("Relocate...", [self] { self->RelocatePlugin(true); }));
    items.push_back(Command(
        "Bypass", [self] { self->ToggleBypass(); }, loaded,
        loaded && plugin->GetAudioProcessor().IsBypassed()));
  }
  if (loaded) {
    if (value) AddPresets(menu, *plugin);
    if (m_property) items.push_back(Command("Cut", [self] { self->CutToClipboard(); }));
    if (m_copyPaste) items.push_back(Command("Copy", [self] { self->CopyToClipboard(); }));
    if (m_objectSave)
      items.push_back(Command("Save As...", [save = m_objectSave.get()] { save->Execute(); }));
    if (m_showEditor) items.push_back(Command("Center Editor", [self] { self->CenterEditor(); }));
  }
  if (m_property) {
    if (assigned) items.push_back(Item::Separator());
    if (m_directoryMenu) items.push_back(SelectMenu());
    items.push_back(Command("Load VST...", [self] { self->LoadVST(); }));
    items.push_back(Command("Load VST3...", [self] { self->LoadVST3(); }));
    if (m_copyPaste) {
      items.push_back(Command(
          "Paste", [self] { self->Paste(); }, canPaste));
      if (m_mapping)
        items.push_back(Command(
            "Paste with Map", [self] { self->PasteWithMap(); }, canPasteMap));
    }
    if (assigned) items.push_back(Command("Remove Plug-in", [self] { self->RemovePlugin(); }));
  }
  items.push_back(Item::Separator());
  if (loaded) {
    if (m_mapping && m_mappingIndex != -1 && value) AddParamsMap(menu, *plugin);
    if (m_midiRouting && m_mappingIndex != -1) {
      if (!m_midiInputs.empty()) AddMidiInput(menu);
      if (!m_midiOutputs.empty()) AddMidiOutput(menu);
    }
    if (m_property) items.push_back(Command("Audio I/O...", [self] { self->OpenIOWindow(); }));
    if (m_property && value) AddOversampling(menu, *value);
    items.push_back(Item::Separator());
    if (m_name && m_customName) items.push_back(Command("Rename...", [self] { self->RenamePlugin(); }));
  }
  items.push_back(Command(
      "Track Undo", [self] { self->ToggleTrackUndo(); }, true, m_trackUndoOn));
  return menu;
}

// The load and save items appear only if the plug-in offers them. Each preset item keeps a plain
// pointer into the plug-in's list, so the plug-in has to stay loaded while the menu exists.
void CLoadAudioPluginAction::AddPresets(CSlotMenuItem& menu, Plugin::IAudioPlugin& plugin) const {
  auto* self = const_cast<CLoadAudioPluginAction*>(this);
  Item presets = Item::Submenu("Presets");
  if (plugin.GetPresetFileLoader())
    presets.items.push_back(Command("Load Preset...", [self] { self->LoadPresetFile(); }));
  if (plugin.GetPresetFileSaver())
    presets.items.push_back(Command("Save Preset As...", [self] { self->SavePresetFileAs(); }));
  const bool fileItems = !presets.items.empty();
  Plugin::IPresets& list = plugin.GetPresets();
  // The separator goes between two groups, so it is left out when either is empty.
  if (fileItems && list.GetCount() > 0) presets.items.push_back(Item::Separator());
  CGroupedList entries(presets, std::size_t(list.GetCount()));
  for (int i = 0; i < list.GetCount(); ++i) {
    Plugin::IPreset* preset = &list.GetAt(i);
    entries.Append(Command(preset->GetName(), [preset] { preset->Load(); }));
  }
  presets.enabled = list.GetCount() > 0 || fileItems;
  menu.items.push_back(std::move(presets));
}

void CLoadAudioPluginAction::AddParamsMap(CSlotMenuItem& menu, Plugin::IAudioPlugin& plugin) const {
  auto* self = const_cast<CLoadAudioPluginAction*>(this);
  const Plugin::IConstParamList& params = plugin.GetAudioProcessor().GetConstParams();
  // Turns the table round, from entry-to-parameters into parameter-to-entry, with -1 for not
  // mapped, so that the list below needs one lookup per parameter.
  std::vector<std::int32_t> mappedTo(std::size_t(params.GetCount()), -1);
  bool anyMapped = false;
  if (const CParamsMappingTable* table = CurrentTable()) {
    for (std::int32_t c = 0; c < table->GetCount(); ++c) {
      for (const auto& pair : table->GetAt(c).pairs) {
        if (pair.pluginPropIndex != m_mappingIndex || pair.paramIndex < 0 ||
            pair.paramIndex >= params.GetCount())
          continue;
        std::int32_t& slot = mappedTo[std::size_t(pair.paramIndex)];
        // A parameter mapped to several controls is labelled with the first of them.
        if (slot < 0) slot = c;
        anyMapped = true;
      }
    }
  }
  Item map = Item::Submenu("Params Map");
  map.items.push_back(Command("Map All Params", [self] { self->MapAllParams(); }));
  map.items.push_back(Command(
      m_learnMode ? "Learn Mode (On)" : "Learn Mode (Off)",
      [self] { self->SetLearnMode(!self->IsLearnMode()); }, true, m_learnMode));
  map.items.push_back(Command("Reset All Assignments", [self] { self->AssignParameterCommand(-1); }));
  map.items.push_back(Item::Separator());
  CGroupedList entries(map, std::size_t(params.GetCount()));
  for (std::int32_t p = 0; p < params.GetCount(); ++p) {
    const char* name = params.GetAt(p).GetInfo().GetName();
    std::string label = name ? name : "";
    const std::int32_t c = mappedTo[std::size_t(p)];
    if (c >= 0) {
      const DataModel::ICaptureParam* control = Control(std::size_t(c));
      const char* controlName = control ? control->GetInfo().GetName() : nullptr;
      // A mapped "Cutoff" reads "Cutoff (Knob 1)" when the skin has the control, or "Cutoff
      // (Assign # 3)" when entry 3 of the table has none here. The number is the index counted
      // from 0.
      label += control ? " (" + std::string(controlName ? controlName : "") + ")"
                       : " (Assign # " + std::to_string(c) + ")";
    }
    entries.Append(Command(
        label, [self, p] { self->AssignParameterCommand(p); }, true, c >= 0));
  }
  map.enabled = params.GetCount() > 0;
  map.checked = anyMapped;
  menu.items.push_back(std::move(map));
}

// Collects the connections that end in this slot, then offers each port with its channels. Ports
// or channels outside what the skin declares are left out of the picture but stay in the table.
void CLoadAudioPluginAction::AddMidiInput(CSlotMenuItem& menu) const {
  const auto* table = static_cast<const MIDI::CMIDIRoutingTable*>(
      m_midiRouting->GetValue().GetConstInterface(MIDI::CMIDIRoutingTable::ClassId));
  const std::size_t ports = m_midiInputs.size();
  // Seventeen places per port: 0 stands for all channels at once, 1 to 16 for the single ones.
  std::vector<std::vector<bool>> channels(ports, std::vector<bool>(17, false));
  std::vector<bool> connected(ports, false);
  bool any = false;
  if (table) {
    for (const auto& c : table->GetConnections()) {
      if (c.m_destinationType != kRoutingPluginKind || c.m_destinationIndex != m_mappingIndex ||
          c.m_sourceIndex < 0 || std::size_t(c.m_sourceIndex) >= ports || c.m_channel < 0 || c.m_channel > 16)
        continue;
      connected[std::size_t(c.m_sourceIndex)] = true;
      channels[std::size_t(c.m_sourceIndex)][std::size_t(c.m_channel)] = true;
      any = true;
    }
  }
  // Checked when each port has some connection, whatever its channel. BuildMenu calls this only
  // with at least one port, so an empty list cannot count as all.
  const bool all = std::find(connected.begin(), connected.end(), false) == connected.end();
  auto* self = const_cast<CLoadAudioPluginAction*>(this);
  Item input = Item::Submenu("MIDI Input");
  input.items.push_back(Command(
      "None", [self] { self->DisconnectMidiInput(-1, 0); }, true, !any));
  input.items.push_back(Command(
      "All Inputs", [self] { self->ConnectMidiInput(-1, 0); }, true, all));
  input.items.push_back(Item::Separator());
  for (std::size_t p = 0; p < ports; ++p) {
    Item port = Item::Submenu(m_midiInputs[p]);
    const auto index = std::int32_t(p);
    port.items.push_back(Command(
        "None", [self, index] { self->DisconnectMidiInput(index, 0); }, true, !connected[p]));
    port.items.push_back(Command(
        "All Channels", [self, index] { self->ConnectMidiInput(index, 0); }, true, channels[p][0]));
    port.items.push_back(Item::Separator());
    for (int channel = 1; channel <= 16; ++channel) {
      char label[24];
      std::snprintf(label, sizeof label, "Channel %d", channel);
      // Fixed when the menu is built, so that the command does the opposite of the check mark the
      // user saw.
      const bool on = channels[p][std::size_t(channel)];
      port.items.push_back(Command(
          label,
          [self, index, channel, on] {
            if (on)
              self->DisconnectMidiInput(index, channel);
            else
              self->ConnectMidiInput(index, channel);
          },
          true, on));
    }
    port.checked = connected[p];
    input.items.push_back(std::move(port));
  }
  input.checked = any;
  menu.items.push_back(std::move(input));
}

// The mirror of AddMidiInput: here the slot is the source and the ports are the destinations.
// Channels are not offered, so each port is a plain on and off item.
void CLoadAudioPluginAction::AddMidiOutput(CSlotMenuItem& menu) const {
  const auto* table = static_cast<const MIDI::CMIDIRoutingTable*>(
      m_midiRouting->GetValue().GetConstInterface(MIDI::CMIDIRoutingTable::ClassId));
  const std::size_t ports = m_midiOutputs.size();
  std::vector<bool> connected(ports, false);
  bool any = false;
  if (table) {
    for (const auto& c : table->GetConnections()) {
      if (c.m_sourceType != kRoutingPluginKind || c.m_sourceIndex != m_mappingIndex ||
          c.m_destinationIndex < 0 || std::size_t(c.m_destinationIndex) >= ports)
        continue;
      connected[std::size_t(c.m_destinationIndex)] = true;
      any = true;
    }
  }
  const bool all = std::find(connected.begin(), connected.end(), false) == connected.end();
  auto* self = const_cast<CLoadAudioPluginAction*>(this);
  Item output = Item::Submenu("MIDI Output");
  output.items.push_back(Command(
      "None", [self] { self->DisconnectMidiOutput(-1); }, true, !any));
  output.items.push_back(Command(
      "All Outputs", [self] { self->ConnectMidiOutput(-1); }, true, all));
  output.items.push_back(Item::Separator());
  for (std::size_t p = 0; p < ports; ++p) {
    const auto index = std::int32_t(p);
    const bool on = connected[p];
    const auto toggle = [self, index, on] {
      if (on)
        self->DisconnectMidiOutput(index);
      else
        self->ConnectMidiOutput(index);
    };
    output.items.push_back(Command(m_midiOutputs[p], toggle, true, on));
  }
  output.checked = any;
  menu.items.push_back(std::move(output));
}

void CLoadAudioPluginAction::AddOversampling(CSlotMenuItem& menu,
                                             const IAudioPluginPropertyValue& value) const {
  const double rate = m_sampleRate->GetValue();
  const double ratio = value.GetOversamplingRatio();
  auto* self = const_cast<CLoadAudioPluginAction*>(this);
  Item over = Item::Submenu("Oversampling");
  const struct {
    const char* format;
    double ratio;
  } ratios[] = {{"None (%.0f Hz)", 1},
                {"2x (%.0f Hz)", 2},
                {"4x (%.0f Hz)", 4},
                {"8x (%.0f Hz)", 8},
                {"16x (%.0f Hz)", 16}};
  for (const auto& row : ratios) {
    char label[64];
    // Shows the rate the plug-in would run at: at 48000 Hz the third row reads "4x (192000 Hz)".
    std::snprintf(label, sizeof label, row.format, rate * row.ratio);
    const double r = row.ratio;
    // The listed ratios are exact as doubles, so comparing with == works. A value with another
    // ratio leaves all five unchecked, while the submenu itself still gets its check.
    over.items.push_back(Command(
        label, [self, r] { self->SetOversamplingRatio(r); }, true, ratio == r));
  }
  over.items.push_back(Item::Separator());
  const char* qualities[] = {"Fast Oversampling", "Normal Quality", "Best Quality"};
  // The position in the list is the quality number that is stored, so the order of the names must
  // not change.
  for (int q = 0; q < 3; ++q)
    over.items.push_back(Command(
        qualities[q], [self, q] { self->SetOversamplingQuality(q); }, true,
        value.GetOversamplingQuality() == q));
  over.checked = ratio != 1.0;
  menu.items.push_back(std::move(over));
}

}  // namespace Wexel::Audio::PluginHost

// ---------------------------------------------------------------- clipboard
// The slot's copy, cut and paste commands over the object clipboard.
namespace Wexel::Audio::PluginHost {

namespace {

constexpr char kNameDataType[] = "{A4DF3AE3-ED5B-4804-9290-FDBC9350A708}";
constexpr char kNameTag[] = "PluginName";
// BuildMenu spells this tag out itself when it tests for "Paste with Map", so the two must be
// changed together.
constexpr char kMapTag[] = "PluginParamsMap";
// A damaged entry cannot ask for more.
constexpr std::int32_t kMaxMapItems = CParamsMappingTable::kMaxPairs;

// The parameter indexes of a copied slot's mapping: "itemCount", then "item0", "item1", ...
class CParamsMapList : public virtual Serialization::ISerializable {
 public:
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override {
    bool ok = stream.WriteInt("itemCount", std::int32_t(items.size()));
    // Writing goes on after a failure and the result remembers it; the stream call stands before
    // "&& ok" so that it is never skipped. Reading works the same way.
    for (std::size_t i = 0; i < items.size(); ++i)
      ok = stream.WriteInt(("item" + std::to_string(i)).c_str(), items[i]) && ok;
    return ok;
  }
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override {
    std::int32_t count = std::int32_t(items.size());
    if (!stream.ReadInt("itemCount", count) && !stream.GetStreamFlag()) return false;
    // Tested before the resize, so that a negative or huge count from the clipboard neither wraps
    // round nor allocates.
    if (count < 0 || count > kMaxMapItems) return false;
    items.resize(std::size_t(count));
    bool ok = true;
    for (std::int32_t i = 0; i < count; ++i)
      ok = stream.ReadInt(("item" + std::to_string(i)).c_str(), items[std::size_t(i)]) && ok;
    return ok;
  }
  std::vector<std::int32_t> items;
};

}  // namespace

// The system clipboard is borrowed and must outlive its use here. Null turns copying and pasting
// off, since the commands test the wrapper made from it.
void CLoadAudioPluginAction::SetClipboard(System::IClipboard* clipboard) {
  m_systemClipboard = clipboard;
  m_clipboard = clipboard ? std::make_unique<Serialization::CObjectClipboard>(*clipboard) : nullptr;
}

// Puts up to three things on the clipboard side by side: the plug-in value, the custom name and
// the list of mapped parameters. They can be pasted independently, so an application that knows
// only the first still gets the plug-in.
void CLoadAudioPluginAction::CopyToClipboard() {
  if (!m_clipboard || !PluginValueOf(m_constProperty)) return;
  m_clipboard->Clear();
  m_clipboard->CopyTypedObject(m_constProperty->GetValue(), IAudioPluginPropertyValue::InterfaceId, nullptr);
  if (m_customName) {
    const char* name = m_customName->GetValue();
    const std::string text = name ? name : "";
    // The terminating zero is copied too, hence the + 1: "Lead" takes 5 bytes.
    m_systemClipboard->SetData(text.c_str(), std::int32_t(text.size() + 1),
                               Serialization::ClipboardFormatName(kNameTag, kNameDataType).CStr());
  }
  if (const CParamsMappingTable* table = CurrentTable()) {
    // Only parameter indexes are stored, in the order of the table entries. Which control each one
    // had is not kept: pasting assigns them to the free controls of the target.
    CParamsMapList list;
    for (std::int32_t c = 0; c < table->GetCount(); ++c)
      for (const auto& pair : table->GetAt(c).pairs)
        if (pair.pluginPropIndex == m_mappingIndex && pair.paramIndex >= 0)
          list.items.push_back(pair.paramIndex);
    // With no mapped parameter nothing is written, and "Paste with Map" stays disabled.
    if (!list.items.empty()) m_clipboard->CopyObject(list, nullptr, kMapTag);
  }
}

void CLoadAudioPluginAction::CutToClipboard() {
  CopyToClipboard();
  RemovePlugin();
}

// Builds a complete value from the clipboard first and touches the slot only once that has worked,
// so a failed paste leaves it as it was.
bool CLoadAudioPluginAction::Paste() {
  if (!m_property || !m_clipboard) return false;
  auto* created = static_cast<IAudioPluginPropertyValue*>(
      m_clipboard->CreatePastedObject(IAudioPluginPropertyValue::InterfaceId, nullptr));
  std::unique_ptr<CAudioPluginPropertyValue> value(dynamic_cast<CAudioPluginPropertyValue*>(created));
  if (!value) {
    // Not a value of ours: given back as the interface it was made for.
    delete dynamic_cast<DataModel::Objects::IDynamicPropertyValue*>(created);
    return false;
  }
  // Metadata, global objects and audio settings have to be in place before the state is read,
  // because reading it may load the plug-in with them.
  value->ConnectMetadata(m_property->GetInfo().GetMetadataFactory());
  value->ConnectObjects(m_global);
  value->Init(MakeAudioInitSettings());
  // The value's own state reading loads a module only from inside the plug-in folders.
  if (!m_clipboard->PasteObject(*value, IAudioPluginPropertyValue::InterfaceId, nullptr)) return false;
  std::string name;
  const std::string format = Serialization::ClipboardFormatName(kNameTag, kNameDataType).CStr();
  if (std::unique_ptr<Core::IConstBuffer> data{m_systemClipboard->GetData(format.c_str())}) {
    // The length is bounded by the buffer, since clipboard data need not end with a zero. With no
    // name on the clipboard the string stays empty and clears the slot's old custom name.
    if (const auto* bytes = static_cast<const char*>(data->GetData()))
      name.assign(bytes, strnlen(bytes, std::size_t(data->GetSize())));
  }
  // Before SetValue, as in the other commands that bring in a new value, so that the end of the
  // loading is not missed.
  const bool loading = WatchLoading(*value);
  if (m_guiLock) m_guiLock->Lock();
  // The old assignments are indexes into the former plug-in's parameters and would mean others in
  // the new one. They go, and the name is replaced, before the property changes, so that
  // BindPlugin sees both in their new state.
  ApplyParameterAssignment(-1);
  if (m_customName) m_customName->SetValue(name.c_str());
  m_property->SetValue(*value);
  if (m_guiLock) m_guiLock->Unlock();
  // The connections served for reading the state; they are taken off before the local value is
  // destroyed.
  value->ConnectMetadata(nullptr);
  value->ConnectObjects(nullptr);
  if (!loading) ShowNewEditor();
  return true;
}

// Paste has cleared this slot's pairs, so AssignParameter adds the listed parameters instead of
// toggling them off. Without a map on the clipboard the plain paste stands.
void CLoadAudioPluginAction::PasteWithMap() {
  if (!Paste() || !m_mapping) return;
  CParamsMapList list;
  if (!m_clipboard->PasteObject(list, nullptr, kMapTag)) return;
  bool failed = false;
  if (m_guiLock) m_guiLock->Lock();
  const CParamsMappingTable* current = CurrentTable();
  m_mapping->BeginCapture();
  CParamsMappingTable copy = current ? *current : CParamsMappingTable();
  bool any = false;
  for (std::int32_t p : list.items) {
    if (!AssignParameter(copy, p)) {
      // The first parameter without a free control ends the loop. Those assigned before it are
      // still written back, and the message follows once the lock is released.
      failed = true;
      break;
    }
    any = true;
  }
  if (any) m_mapping->SetValue(copy);
  m_mapping->EndCapture();
  if (m_guiLock) m_guiLock->Unlock();
  if (failed && m_dialogs)
    m_dialogs->ShowMessage(ISlotDialogs::kError, "Incomplete Parameter Mapping",
                           "Could not map all parameters: all controls are already assigned.");
}

}  // namespace Wexel::Audio::PluginHost

// ---------------------------------------------------------------- load and remove
// The slot's load, remove and editor commands.
namespace Wexel::Audio::PluginHost {

namespace {

// VST2 modules are shared objects here.
constexpr char kVST2Pattern[] = "*.so";

// The first of ';'-separated folders, normalised; empty for none.
std::string FirstFolder(const std::string& folders) {
  AppEngine::CRootPathsList list;
  list.Split(folders.c_str());
  const char* first = list.GetAt(0);
  return first ? first : "";
}

}  // namespace

// The skin's string wins when it has a value, even an empty one; the default folders are used only
// when there is no string.
std::string CLoadAudioPluginAction::VST2Folder() const {
  const char* skinFolders = m_vstPath ? m_vstPath->GetValue() : nullptr;
  return FirstFolder(skinFolders ? skinFolders : m_defaultVST2Folders);
}

void CLoadAudioPluginAction::LoadVST() { LoadPluginFile(VST2Folder(), kVST2Pattern, "VST"); }

void CLoadAudioPluginAction::LoadVST3() {
  LoadPluginFile(FirstFolder(m_defaultVST3Folders), "*.vst3", "VST3");
}

// Works on a clone of the missing plug-in's value, and the dialog comes back after each unsuitable
// file until one fits or the user cancels. Until then the property keeps its old value.
void CLoadAudioPluginAction::RelocatePlugin(bool vst3) {
  if (!m_property || !m_dialogs) return;
  const char* type = m_property->GetValue().GetTypeId();
  // Each menu item is meant for one format. A value of the other kind, or one without a type, is
  // left alone.
  if (!type || std::string(type) != (vst3 ? kVST3ValueClass : kVST2ValueClass)) return;
  std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> copy(m_property->GetValue().Clone());
  auto* value = dynamic_cast<CAudioPluginPropertyValue*>(copy.get());
  if (!value) return;
  std::string name;
  value->GetPluginName(name);
  name += " (64-bit)";
  const std::string filter = std::string(vst3 ? "VST3 Plug-In" : "VST Plug-In") + " (64-bit)";
  const std::string folder = vst3 ? FirstFolder(m_defaultVST3Folders) : VST2Folder();
  for (;;) {
    std::string path;
    if (!m_dialogs->ChooseFile("Locate " + name, filter, vst3 ? "*.vst3" : kVST2Pattern, folder, path))
      return;
    if (value->Relocate(path.c_str())) {
      // Unlike LoadPluginFile this keeps the mapping and the custom name, since it is the same
      // plug-in found in another place.
      Locked(m_guiLock, [&] {
        m_property->BeginCapture();
        m_property->SetValue(*value);
        m_property->EndCapture();
      });
      return;
    }
    m_dialogs->ShowMessage(
        ISlotDialogs::kError, "Error Relocating the Plug-In",
        "Could not reload \"" + name + "\" from this file.\n\nPlease select a compatible plug-in.");
  }
}

// Asks for a file, lets the loader registered for its kind turn it into a value and puts that into
// the slot. The slot is changed only at the end, so each early return leaves it untouched.
void CLoadAudioPluginAction::LoadPluginFile(const std::string& folder, const std::string& pattern,
                                            const std::string& kind) {
  if (!m_property || !m_dialogs) return;
  std::string path;
  if (!m_dialogs->ChooseFile("Open " + kind + " (64-bit)", kind + " Plug-In", pattern, folder, path)) return;
  const Core::CCharString entry = DataModel::FileFormatEntryName(path.c_str(), "_file_loader");
  if (entry.IsEmpty()) return;
  const Runtime::IClonableNamedObjectsFactory* loaders = m_property->GetInfo().GetMetadataFactory();
  if (!loaders) return;
  const char* id = DataModel::Objects::IDynamicPropertyValueLoader::InterfaceId;
  void* object = loaders->CreateObject(entry.CStr(), id, nullptr);
  // When no loader is registered for this file's own entry, the general one is tried.
  if (!object) object = loaders->CreateObject("ANY_file_loader", id, nullptr);
  if (!object) return;
  auto* loader = static_cast<DataModel::Objects::IDynamicPropertyValueLoader*>(object);
  std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> value(loader->LoadValue(path.c_str()));
  // The loader was made by this factory and has to be given back to it under the same interface;
  // the loaded value is the caller's own and lives on.
  loaders->DestroyObject(object, id);
  // Choosing the plug-in that is already there changes nothing, so its mapping, custom name and
  // undo history are not disturbed.
  if (!value || value->Equals(m_property->GetValue())) return;
  const bool loading = WatchLoading(*value);
  Locked(m_guiLock, [&] {
    // The former plug-in's assignments and custom name are dropped before the value is set, and
    // all of it happens under the GUI lock, so that a thread saving the state does not see one
    // without the other.
    ApplyParameterAssignment(-1);
    if (m_customName) m_customName->SetValue("");
    m_property->BeginCapture();
    m_property->SetValue(*value);
    m_property->EndCapture();
  });
  if (!loading) ShowNewEditor();
}

// Sets an empty value instead of touching the plug-in: BindPlugin then finds none, closes the
// window and releases the old one.
void CLoadAudioPluginAction::RemovePlugin() {
  if (!m_property) return;
  Locked(m_guiLock, [&] {
    ApplyParameterAssignment(-1);
    if (m_customName) m_customName->SetValue("");
    m_property->BeginCapture();
    m_property->SetValue(DataModel::Objects::CEmptyDynamicPropertyValue());
    m_property->EndCapture();
  });
}

// Opens or closes the window first and then brings the show-editor parameter in line. Without a
// plug-in there is no window to deal with.
void CLoadAudioPluginAction::ShowEditor(bool show, bool updateParameter) {
  if (GetBoundPlugin()) {
    if (show && m_widget)
      OpenEditorWindow();
    else if (m_editorWindow)
      m_editorWindow->Destroy();
  }
  if (!m_showEditor || !updateParameter) return;
  // While the guard is down OnShowEditorChanged ignores the write, which would otherwise open or
  // close the window a second time.
  m_echoGuard = false;
  // Asking to show an empty or missing slot writes 0, so the parameter does not claim an editor
  // that cannot exist.
  SetInGesture(*m_showEditor, show && GetBoundPlugin() ? 1.0 : 0.0);
  m_echoGuard = true;
}

// After trying to show or hide the editor, explains why there is none. It stays silent for an
// empty slot, for a plug-in that is loaded or still loading, and for values of a class it does not
// know.
void CLoadAudioPluginAction::ShowEditorOrReportMissing(bool show, bool updateParameter) {
  ShowEditor(show, updateParameter);
  const IAudioPluginPropertyValue* value = PluginValueOf(m_constProperty);
  if (!value || GetBoundPlugin() || !m_dialogs) return;
  const DataModel::Objects::IDynamicPropertyValue& held = m_constProperty->GetValue();
  if (held.GetConstInterface(DataModel::IDelayLoadedPropertyValue::InterfaceId)) return;
  if (!held.GetConstInterface(CAudioPluginPropertyValue::ClassId)) return;
  std::string name;
  value->GetPluginName(name);
  const bool vst2 = std::string(held.GetTypeId() ? held.GetTypeId() : "") == kVST2ValueClass;
  // A VST2 plug-in is named by its module path, which the user can check on disk; others, or one
  // without a path, by their name.
  std::string module = vst2 ? static_cast<const CAudioPluginPropertyValue*>(
                                  held.GetConstInterface(CAudioPluginPropertyValue::ClassId))
                                  ->GetModulePath()
                            : name;
  if (module.empty()) module = name;
  const std::string text =
      "Could not load the following plug-in:\n" + module + "\n\nPlease check that your " +
      (vst2 ? "VST " : "") + "plug-in is properly installed and 64-bit Intel compatible.\n" +
      (vst2 ? "\nYou may also want to verify your VST plug-ins directory in the preferences." : "");
  m_dialogs->ShowMessage(ISlotDialogs::kInformation, "Error Loading " + name, text);
}

// For a missing plug-in this is the "More Info" item: no window can open, so the message appears.
void CLoadAudioPluginAction::ToggleEditor() { ShowEditorOrReportMissing(!IsEditorShown(), true); }

}  // namespace Wexel::Audio::PluginHost

// ---------------------------------------------------------------- preset files
// The slot's preset file commands: the hosted plug-in's own preset files, chosen in a dialog that
// starts on the last one while it exists.
namespace Wexel::Audio::PluginHost {

namespace {

// Where a preset dialog starts: the last file while it exists, else the format's folder.
std::string StartingPoint(const std::string& last, const Plugin::IPresetFileFormat& format) {
  if (!last.empty() && System::FileExists(last.c_str())) return last;
  std::string folder = format.GetPresetFolder();
  // The slash marks the path as a folder, so that the dialog does not take its last part for a
  // file name.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// "*.fxp;*.fxb" gives "fxp".
std::string DefaultExtension(const std::string& patterns) {
  // Without a ';' the find gives npos and substr takes the whole string, so a single pattern works
  // as well.
  std::string first = patterns.substr(0, patterns.find(';'));
  for (std::size_t at = first.find("*."); at != std::string::npos; at = first.find("*.")) first.erase(at, 2);
  return first;
}

}  // namespace

// The dialog runs before the lock is taken, so that other threads do not wait for the user; only
// the loading itself is locked.
void CLoadAudioPluginAction::LoadPresetFile() {
  Plugin::IAudioPlugin* plugin = PluginValueOf(m_constProperty) ? GetBoundPlugin() : nullptr;
  Plugin::IPresetFileLoader* loader = plugin ? plugin->GetPresetFileLoader() : nullptr;
  if (!loader || !m_dialogs) return;
  const std::string patterns = loader->GetPresetFilePatterns();
  std::string path;
  if (!m_dialogs->ChooseFile("Open Preset File", patterns, patterns, StartingPoint(m_lastPresetPath, *loader),
                             path))
    return;
  bool loaded = false;
  Locked(m_guiLock, [&] { loaded = loader->LoadFile(path.c_str()); });
  // The path is remembered only after a success, so that a bad file does not become the starting
  // point of the next dialog.
  if (loaded)
    m_lastPresetPath = path;
  else
    m_dialogs->ShowMessage(ISlotDialogs::kError, "Error Loading the Preset",
                           "Could not load the preset file:\n" + path);
}

// Works like LoadPresetFile and shares its remembered path: after saving a preset, the load dialog
// starts on that file, and the other way round.
void CLoadAudioPluginAction::SavePresetFileAs() {
  Plugin::IAudioPlugin* plugin = PluginValueOf(m_constProperty) ? GetBoundPlugin() : nullptr;
  Plugin::IPresetFileSaver* saver = plugin ? plugin->GetPresetFileSaver() : nullptr;
  if (!saver || !m_dialogs) return;
  const std::string patterns = saver->GetPresetFilePatterns();
  std::string path;
  if (!m_dialogs->ChooseSaveFile("Save Preset File", patterns, patterns, DefaultExtension(patterns),
                                 StartingPoint(m_lastPresetPath, *saver), path))
    return;
  bool saved = false;
  Locked(m_guiLock, [&] { saved = saver->SaveFile(path.c_str()); });
  if (saved)
    m_lastPresetPath = path;
  else
    m_dialogs->ShowMessage(ISlotDialogs::kError, "Error Saving the Preset",
                           "Could not save the preset file:\n" + path);
}

}  // namespace Wexel::Audio::PluginHost

// ---------------------------------------------------------------- object files
// The slot's object files: "Save As..." through the object-save dialog, and the "Select" menu of
// the files in the configured folders, shared by every slot that lists the same files.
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
  // Less one for the terminating zero, which gives 10: "load_save_object_id" is stored as
  // "object_id".
  const std::size_t length = sizeof kPrefix - 1;
  for (names->First(); !names->IsDone(); names->Next()) {
    const char* name = names->Current();
    if (name && std::strncmp(name, kPrefix, length) == 0)
      set.SetAttribute(name + length, attributes.GetAttribute(name));
  }
  return set;
}

// Makes an action through its factory and hands it over as its concrete type. Ownership moves only
// once the cast has worked; an object of another type is destroyed with "made" and the result is
// null.
template <class TAction, class TFactory>
std::unique_ptr<TAction> MakeAction(const Containers::IConstNamedAttributes& attributes) {
  TFactory factory;
  std::unique_ptr<AppEngine::ICustomAction> made(factory.CreateAction(attributes));
  auto* action = dynamic_cast<TAction*>(made.get());
  if (action) made.release();
  return std::unique_ptr<TAction>(action);
}

}  // namespace

// Without "load_save_object_id" the slot has no file actions, and the menu leaves out "Save As..."
// and "Select". The save action, the load action and the shared menu all get the same attributes,
// so they work on the same folders.
void CLoadAudioPluginAction::MakeObjectFileActions(const Containers::IConstNamedAttributes& attributes) {
  if (!attributes.GetAttribute("load_save_object_id")) return;
  const Containers::CNamedAttributes set = Unprefixed(attributes);
  m_objectSave =
      MakeAction<CLaunchObjectSaveDialogAction, AppEngine::GUIActions::CLaunchObjectSaveDialogActionFactory>(
          set);
  m_objectLoad = MakeAction<CLoadObjectAction, AppEngine::GUIActions::CLoadObjectActionFactory>(set);
  // Derived from the attributes, so that slots set up alike find the same menu instead of each
  // building its own.
  m_directoryKey = AppEngine::CDirectoryMenuBuilder::GetCacheKey(set);
  m_directoryMenu =
      SharedDirectoryMenus::Process().Acquire(m_directoryKey, [&] { return new CSharedDirectoryMenu(set); });
}

bool CLoadAudioPluginAction::LinkObjectFileActions(AppEngine::IAppModelConnect& connect) {
  bool ok = true;
  // Link stands before "&& ok", so that the second action is linked even when the first has
  // failed.
  if (m_objectSave) ok = m_objectSave->Link(connect) && ok;
  if (m_objectLoad) ok = m_objectLoad->Link(connect) && ok;
  return ok;
}

// Lends the shared menu to this slot for one pop-up: the list is refreshed, the chosen path is
// sent to this slot's string and the selection event to its command. The guard in the item undoes
// this, so the item has to be kept until the pop-up has returned, as Execute does.
CSlotMenuItem CLoadAudioPluginAction::SelectMenu() const {
  auto* self = const_cast<CLoadAudioPluginAction*>(this);
  CSharedDirectoryMenu& shared = m_directoryMenu->GetValue();
  AppEngine::CDirectoryMenuBuilder& builder = shared.builder;
  builder.Refresh();
  builder.SetFilePathString(&self->m_selectedPath);
  builder.GetSelectionEvents().AddListener(&self->m_fileSelected);
  CSlotMenuItem item(CSlotMenuItem::kSharedMenu, shared.menu.GetTitle(), !builder.GetEntries().empty(), false,
                     {}, {});
  item.menu = &shared.menu;
  // Other slots share the menu: it must not keep this slot's string or command once shown.
  item.guard = std::shared_ptr<void>(static_cast<void*>(self), [self, &builder](void*) {
    builder.GetSelectionEvents().RemoveListener(&self->m_fileSelected);
    builder.SetFilePathString(nullptr);
  });
  return item;
}

// Runs when a file is picked in the shared menu, with its path in m_selectedPath. The path is
// passed to the load action, which puts the loaded object into the slot.
void CLoadAudioPluginAction::OnFileSelected() {
  if (!m_directoryMenu || !m_objectLoad) return;
  const char* path = m_selectedPath.GetValue();
  m_objectLoad->filePath = path ? path : "";
  bool loaded = false;
  Locked(m_guiLock, [&] {
    loaded = m_objectLoad->TryLoad();
    // A file that did not load leaves the slot and its mapping as they were.
    if (loaded) ApplyParameterAssignment(-1);
  });
  // Reported after the lock is released, since a message waits for the user.
  if (!loaded) {
    CLoadObjectAction::ShowLoadFailure();
    return;
  }
  ShowNewEditor();
}

}  // namespace Wexel::Audio::PluginHost

// ---------------------------------------------------------------- editor window
// The slot's editor window: opened over the loaded plug-in's editor, placed from the position
// parameters (9999999: none stored, centred), and followed by them and by show-editor.
namespace Wexel::Audio::PluginHost {

// Serves a first opening as well as a change of plug-in, as one window object is kept and reused.
// It is hidden while the editor is exchanged and placed, so that it does not flash up at the old
// place.
void CLoadAudioPluginAction::OpenEditorWindow() {
  Plugin::IAudioPlugin* plugin = GetBoundPlugin();
  if (!plugin) return;
  if (!m_editorWindow) {
    m_editorWindow = std::make_unique<CPluginEditorWindow>(m_timers, m_widget);
    m_editorWindow->GetClosedByUserEvents().AddListener(&m_editorClosed);
    m_editorWindow->SetTitlePrefix(m_displayPrefix);
  }
  m_editorWindow->Show(false);
  // Moves made from here on are the slot's own. With the listener on, centring a new window would
  // be stored as a position chosen by the user.
  m_editorWindow->GetMoveEvents().RemoveListener(&m_editorMoved);
  m_editorWindow->ShowEditor(GetEditor(*plugin), &plugin->GetProductInfo(), m_widget);
  RaiseEditorWindow();
  PlaceEditorWindow();
  m_editorWindow->GetMoveEvents().AddListener(&m_editorMoved);
  const char* custom = m_customName ? m_customName->GetValue() : nullptr;
  if (custom && *custom) m_editorWindow->SetTitlePrefix(m_displayPrefix + custom + " / ");
  // While the skin is not alive the window stays hidden and unplaced; OnAliveChanged completes
  // both.
  m_editorWindow->Show(IsAlive());
}

// The plug-in's own editor comes first. Failing that, and if the skin names a generic one, that is
// made once and kept until UnbindPlugin; null means there is nothing to show.
Plugin::IPluginEditor* CLoadAudioPluginAction::GetEditor(Plugin::IAudioPlugin& plugin) {
  if (Plugin::IPluginEditor* own = plugin.GetEditor()) return own;
  if (m_genericEditorSkin.empty() || !m_editorMaker) return nullptr;
  if (!m_genericEditor) {
    m_genericEditor = m_editorMaker(plugin);
    if (!m_genericEditor) return nullptr;
    m_genericEditor->SetSkinFilePath(m_genericEditorSkin);
  }
  return &m_genericEditor->GetPluginEditor();
}

void CLoadAudioPluginAction::PlaceEditorWindow() {
  if (!m_editorWindow || !IsAlive()) return;
  // Starts from where the window is, so that a coordinate the skin has no parameter for stays
  // unchanged.
  Core::C2DPoint at = m_editorWindow->GetPosition();
  bool stored = true;
  const auto read = [&](const DataModel::ICaptureParam* param, int& coordinate) {
    if (!param) return;
    // One unset coordinate is enough to have the window centred; half a position is not used.
    if (param->GetValue() == kUnsetPosition) stored = false;
    coordinate = static_cast<int>(std::lround(param->GetValue()));
  };
  read(m_hPosition, at.x);
  read(m_vPosition, at.y);
  // A position stored on another screen layout must not leave the window out of reach.
  if (stored && m_editorWindow->IsCreated()) at = GUI::ClampToVirtualScreen({at, m_editorWindow->GetSize()});
  if (stored)
    m_editorWindow->SetPosition(at);
  else if (m_editorWindow->IsCreated())
    GUI::CenterWindowOnOwner(*m_editorWindow);
}

// A position the skin (or a loaded state) stores moves the window; the window's own moves do not
// come back.
void CLoadAudioPluginAction::OnEditorPositionChanged() {
  if (!m_writingPosition) PlaceEditorWindow();
}

void CLoadAudioPluginAction::OnEditorMoved() {
  if (!m_editorWindow) return;
  const Core::C2DPoint at = m_editorWindow->GetPosition();
  // Without the flag, the write of the horizontal position would call back into PlaceEditorWindow,
  // which would put the window at the new x with the old y before the second parameter is written.
  m_writingPosition = true;
  if (m_hPosition) SetInGesture(*m_hPosition, at.x);
  if (m_vPosition) SetInGesture(*m_vPosition, at.y);
  m_writingPosition = false;
}

// Only the parameter follows: the window is gone already.
void CLoadAudioPluginAction::OnEditorClosed() {
  if (!m_showEditor) return;
  m_echoGuard = false;
  Locked(m_guiLock, [&] { SetInGesture(*m_showEditor, 0.0); });
  m_echoGuard = true;
}

// The skin's own edits of show-editor; the slot's commands set it with the echo guard down.
void CLoadAudioPluginAction::OnShowEditorChanged() {
  if (!m_echoGuard || !m_showEditor || !GetBoundPlugin()) return;
  if (m_showEditor->GetValue() != 0.0 && m_widget)
    OpenEditorWindow();
  else if (m_editorWindow)
    m_editorWindow->Destroy();
}

// Expects a window: the callers test or create it before they get here.
void CLoadAudioPluginAction::RaiseEditorWindow() {
  if (m_alwaysOnTop && m_alwaysOnTop->GetValue() != 0.0)
    m_editorWindow->SetTopMost();
  else
    m_editorWindow->BringToFront();
}

void CLoadAudioPluginAction::CenterEditor() {
  // Opens the editor first when it is not up. Without a plug-in there is still no window
  // afterwards, hence the second test.
  if (!m_editorWindow || !m_editorWindow->IsCreated()) ShowEditor(true, true);
  if (!m_editorWindow || !m_editorWindow->IsCreated()) return;
  GUI::CenterWindowOnOwner(*m_editorWindow);
  RaiseEditorWindow();
}

// The skin moved to another top-level window (a host re-parenting its editor): the editor window
// follows it as its owner.
void CLoadAudioPluginAction::OnWidgetWindowChanged() {
  // The editor should be shown but has no window, for instance because the skin had none to own it
  // until now. Opening it does all that follows below.
  if (IsEditorShown() && (!m_editorWindow || !m_editorWindow->IsCreated())) {
    ShowEditor(true, true);
    return;
  }
  if (!m_editorWindow || !m_editorWindow->IsCreated() || !m_widget || !m_widget->GetWindow()) return;
  // Changing the owner may move the window, and that is not a move by the user; PlaceEditorWindow
  // then puts it back where it belongs.
  m_editorWindow->GetMoveEvents().RemoveListener(&m_editorMoved);
  m_editorWindow->SetOwner(m_widget->GetWindow());
  RaiseEditorWindow();
  m_editorWindow->GetMoveEvents().AddListener(&m_editorMoved);
  PlaceEditorWindow();
  m_editorWindow->Show(IsAlive());
}

// Brings back an editor that OnWidgetDestroyed closed. Only the window on screen was destroyed
// then, so the object is still there to show that one had existed.
void CLoadAudioPluginAction::OnWidgetCreated() {
  if (m_editorWindow && m_widget && IsEditorShown()) OpenEditorWindow();
}

// The show-editor parameter keeps its value: the editor comes back with the skin.
void CLoadAudioPluginAction::OnWidgetDestroyed() {
  if (m_editorWindow) m_editorWindow->Destroy();
}

// The loop does not disable the skin: the dialog closes as soon as it loses the focus.
void CLoadAudioPluginAction::RenamePlugin() {
  if (!m_customName || !m_widget) return;
  // A dialog left from an earlier call is removed before the new one is made on the same string.
  // It is held in a member so that Unlink can take it down as well.
  m_renameDialog.reset();
  m_renameDialog = std::make_unique<DataModel::GUIWidgets::CGUISysStringFineEditDialog>(m_customName);
  m_renameDialog->SetEditWidth(120);
  if (!m_renameDialog->OpenOnScreen(m_widget->GetWindow(), m_menuPosition)) return;
  m_renameDialog->SetTopMost();
  m_renameDialog->RunModalLoop(false);
}

// Listeners go first, so that closing here is not taken for the user's doing and does not change
// show-editor or the stored position. The editor is then detached before the window is destroyed,
// since it belongs to the plug-in.
void CLoadAudioPluginAction::DropEditorWindow() {
  if (!m_editorWindow) return;
  m_editorWindow->GetClosedByUserEvents().RemoveListener(&m_editorClosed);
  m_editorWindow->GetMoveEvents().RemoveListener(&m_editorMoved);
  m_editorWindow->ShowEditor(nullptr, nullptr, nullptr);
  m_editorWindow.reset();
}

}  // namespace Wexel::Audio::PluginHost

// ---------------------------------------------------------------- MIDI routing and oversampling
// The slot's MIDI routing and oversampling commands.
namespace Wexel::Audio::PluginHost {

namespace {

using Connection = MIDI::CMIDIRoutingTable::MIDIConnection;

}  // namespace

// Gives the change function a copy of the routing table and writes it back only if the function
// reports a change, so that choosing what is already set makes no gesture. A value that is not a
// routing table is left alone.
void CLoadAudioPluginAction::EditRouting(const std::function<bool(MIDI::CMIDIRoutingTable&)>& change) {
  if (!m_midiRouting || m_mappingIndex == -1) return;
  const auto* table = static_cast<const MIDI::CMIDIRoutingTable*>(
      m_midiRouting->GetValue().GetConstInterface(MIDI::CMIDIRoutingTable::ClassId));
  if (!table) return;
  MIDI::CMIDIRoutingTable copy = *table;
  if (!change(copy)) return;
  m_midiRouting->BeginCapture();
  m_midiRouting->SetValue(copy);
  m_midiRouting->EndCapture();
}

// A negative port means all of them: with 4 ports, -1 runs over 0 to 3, while port 2 runs over 2
// alone. All connections are added within one edit and so arrive as one change of the property.
void CLoadAudioPluginAction::ConnectMidiInput(std::int32_t port, std::int32_t channel) {
  const std::int32_t ports = std::int32_t(m_midiInputs.size());
  EditRouting([&](MIDI::CMIDIRoutingTable& table) {
    bool changed = false;
    for (std::int32_t p = port < 0 ? 0 : port; p < (port < 0 ? ports : port + 1); ++p)
      changed =
          table.AddConnection(Connection(kRoutingPortKind, p, kRoutingPluginKind, m_mappingIndex, channel)) ||
          changed;
    return changed;
  });
}

// Unlike ConnectMidiInput it does not loop: port -1 and channel 0 go to the table as they are, and
// the table's own matching decides which connections they cover.
void CLoadAudioPluginAction::DisconnectMidiInput(std::int32_t port, std::int32_t channel) {
  EditRouting([&](MIDI::CMIDIRoutingTable& table) {
    return table.RemoveConnections(
        Connection(kRoutingPortKind, port, kRoutingPluginKind, m_mappingIndex, channel));
  });
}

// The slot is the source here and the channel is always 0. The port range works as in
// ConnectMidiInput.
void CLoadAudioPluginAction::ConnectMidiOutput(std::int32_t port) {
  const std::int32_t ports = std::int32_t(m_midiOutputs.size());
  EditRouting([&](MIDI::CMIDIRoutingTable& table) {
    bool changed = false;
    for (std::int32_t p = port < 0 ? 0 : port; p < (port < 0 ? ports : port + 1); ++p)
      changed = table.AddConnection(Connection(kRoutingPluginKind, m_mappingIndex, kRoutingPortKind, p, 0)) ||
                changed;
    return changed;
  });
}

void CLoadAudioPluginAction::DisconnectMidiOutput(std::int32_t port) {
  EditRouting([&](MIDI::CMIDIRoutingTable& table) {
    return table.RemoveConnections(Connection(kRoutingPluginKind, m_mappingIndex, kRoutingPortKind, port, 0));
  });
}

// Changes one of the two oversampling settings and keeps the other as the value has it; setRatio
// tells which argument counts, and the other is ignored.
void CLoadAudioPluginAction::EditOversampling(double ratio, std::int32_t quality, bool setRatio) {
  if (!m_property || !PluginValueOf(m_constProperty)) return;
  std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> clone(m_property->GetValue().Clone());
  // Points into the clone, so no second object is owned. The clone as a whole is what goes back
  // into the property.
  auto* value = clone ? static_cast<IAudioPluginPropertyValue*>(
                            clone->GetInterface(IAudioPluginPropertyValue::InterfaceId))
                      : nullptr;
  if (!value) return;
  if (setRatio)
    value->SetOversampling(ratio, value->GetOversamplingQuality());
  else
    value->SetOversampling(value->GetOversamplingRatio(), quality);
  m_property->BeginCapture();
  m_property->SetValue(*clone);
  m_property->EndCapture();
}

void CLoadAudioPluginAction::SetOversamplingRatio(double ratio) { EditOversampling(ratio, 0, true); }

void CLoadAudioPluginAction::SetOversamplingQuality(std::int32_t quality) {
  EditOversampling(0.0, quality, false);
}

}  // namespace Wexel::Audio::PluginHost

namespace Wexel::Audio::PluginHost {

namespace {

// Adds a half before cutting, so that a count held as 1.9999 gives 2 and not 1. That is right for
// counts, which are not negative; a missing parameter gives 0.
std::int32_t RoundedCount(const DataModel::IConstCaptureParam* param) {
  return param ? static_cast<std::int32_t>(param->GetValue() + 0.5) : 0;
}

}  // namespace

// Lets the user edit a copy of the channel map. A changed map is applied by building a second
// value of the same type from the present one's state and putting it in the slot, so that the
// value in use is not altered under the running plug-in.
void CLoadAudioPluginAction::OpenIOWindow() {
  if (!m_property || !m_dialogs) return;
  const auto* value = static_cast<const CAudioPluginPropertyValue*>(
      m_property->GetValue().GetConstInterface(CAudioPluginPropertyValue::ClassId));
  Plugin::IAudioPlugin* plugin = value ? value->GetHeldPlugin() : nullptr;
  if (!plugin) return;
  DSP::CProcessorIOMap map = value->GetIOMap();
  // The larger count serves both sides: with 2 connected inputs and 4 outputs the editor offers 4
  // of each.
  const std::int32_t n = std::max(RoundedCount(m_connectedInputs), RoundedCount(m_connectedOutputs));
  CAudioPluginIOEditor editor(map, plugin->GetAudioProcessor(), n, n);
  const char* custom = m_customName ? m_customName->GetValue() : nullptr;
  std::string name;
  if (custom && *custom)
    name = custom;
  else
    value->GetPluginName(name);
  // A cancelled dialog or an unchanged map ends here, which spares the plug-in a needless reload.
  if (!m_dialogs->EditIOMap(name + " Audio I/O", editor) || map == value->GetIOMap()) return;
  Serialization::CMemDataObject state;
  if (!value->SerializeTo(state)) return;
  const char* valueInterface =
      Runtime::TInterfaceIdentifier<DataModel::Objects::IDynamicPropertyValue>::Get();
  std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> fresh(
      static_cast<DataModel::Objects::IDynamicPropertyValue*>(
          Runtime::CreateObject(value->GetTypeId(), valueInterface)));
  auto* replacement = dynamic_cast<CAudioPluginPropertyValue*>(fresh.get());
  if (!replacement) return;
  // The same order as in Paste: connections and audio settings first, then the state, which may
  // load the plug-in.
  replacement->ConnectMetadata(m_property->GetInfo().GetMetadataFactory());
  replacement->ConnectObjects(m_global);
  replacement->Init(MakeAudioInitSettings());
  replacement->DeSerializeFrom(state);
  // After the state has been read, because that state still carries the old map and would
  // overwrite the new one.
  replacement->SetIOMap(map);
  WatchLoading(*replacement);
  // The mapping and the custom name are kept here, since the slot holds the same plug-in
  // afterwards and its parameter indexes still fit.
  Locked(m_guiLock, [&] {
    m_property->BeginCapture();
    m_property->SetValue(*replacement);
    m_property->EndCapture();
  });
  replacement->ConnectMetadata(nullptr);
  replacement->ConnectObjects(nullptr);
}

}  // namespace Wexel::Audio::PluginHost

#include "plugin-host/LoadAudioPluginAction.h"

#include <cmath>

#include "appengine/document/SkinModelSharing.h"
#include "appengine/model/ModelActions.h"
#include "datamodel/CustomPropertyDeSerializer.h"
#include "gui/windowing/WidgetInterfaceId.h"
#include "plugin-host/PluginActionSupport.h"
#include "plugin-host/SlotSystemDialogs.h"

namespace Wexel::Audio::PluginHost {

namespace {

using DataModel::ICaptureCustomProperty;
using DataModel::ICaptureParam;
using DataModel::ICaptureString;
using DataModel::IConstCaptureCustomProperty;
using DataModel::IConstCaptureParam;

std::string DefaultedId(const Containers::IConstNamedAttributes& attributes, const char* name,
                        const char* fallback) {
  std::string id = IdAttribute(attributes, name);
  return id.empty() ? fallback : id;
}

std::vector<std::string> ListAttribute(const Containers::IConstNamedAttributes& attributes,
                                       const char* name) {
  return AppEngine::ModelActions::SplitList(attributes.GetAttribute(name), true);
}

// A posted call of a member command that runs only while its action lives.
class CGuardedCall : public Core::ICommand {
 public:
  CGuardedCall(const std::shared_ptr<int>& token, Core::ICommand& command)
      : m_token(token), m_command(command) {}
  void Execute() override {
    if (!m_token.expired()) m_command.Execute();
  }

 private:
  std::weak_ptr<int> m_token;
  Core::ICommand& m_command;
};

}  // namespace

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
  m_copyPaste = !copyPaste || (std::string(copyPaste) != "false" && std::string(copyPaste) != "0");
  const char* noPlugin = a.GetAttribute("no_plugin_string");
  m_noPluginString = noPlugin ? noPlugin : "No Plug-in";
  if (m_mappingIndex == -1) m_mappingIndex = SlotNumberFromPropertyId(m_propertyId);
  m_capture.SetIdentifiers(m_propertyId, m_sampleRateId, m_maxBlockSizeId);
  MakeObjectFileActions(a);
}

CLoadAudioPluginAction::~CLoadAudioPluginAction() {
  Unlink();
  m_token.reset();
  SharedDirectoryMenus::Process().Release(m_directoryKey, m_directoryMenu);
}

Core::IMessageLog* CLoadAudioPluginAction::SetMessageLog(Core::IMessageLog* log) {
  Core::IMessageLog* previous = m_log;
  m_log = log;
  m_capture.SetMessageLog(log);
  if (m_objectSave) m_objectSave->SetMessageLog(log);
  if (m_objectLoad) m_objectLoad->SetMessageLog(log);
  return previous;
}

void CLoadAudioPluginAction::Subscribe(Core::IEventProvider& events, Core::ICommand& command) {
  events.AddListener(&command);
  m_subscribed.emplace_back(&events, &command);
}

void CLoadAudioPluginAction::LinkObjects(AppEngine::IAppModelConnect& c) {
  const auto declared = [&](const std::string& id, auto*& target) {
    using T = std::remove_pointer_t<std::remove_reference_t<decltype(target)>>;
    target = id.empty() ? nullptr : LookUp<T>(c, id, m_log);
  };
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

bool CLoadAudioPluginAction::Link(AppEngine::IAppModelConnect& connect) {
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
  if (m_vPosition) Subscribe(m_vPosition->GetValueChangedEvents(), m_positionChanged);
  if (m_property) {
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
    if (!IsAlive()) {
      ClearMapping();
      m_mappingPending = true;
    } else {
      BuildMapping();
    }
  }
  if (m_customName) UpdateDisplayedName();
  const bool captureLinked = m_capture.Link(connect);
  const bool filesLinked = LinkObjectFileActions(connect);
  return m_constProperty && m_sampleRate && m_alive && captureLinked && filesLinked;
}

void CLoadAudioPluginAction::Unlink() {
  DropEditorWindow();
  m_renameDialog.reset();
  m_capture.Unlink();
  if (m_objectSave) m_objectSave->Unlink();
  if (m_objectLoad) m_objectLoad->Unlink();
  for (const auto& [events, command] : m_subscribed) events->RemoveListener(command);
  m_subscribed.clear();
  // A load that finishes later sets nothing.
  if (m_delayLoad) m_delayLoad->Unbind();
  m_delayLoad.reset();
  // The mapping property goes first, so that unbinding leaves the enabled parameters alone.
  m_mapping = nullptr;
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

bool CLoadAudioPluginAction::WatchLoading(DataModel::Objects::IDynamicPropertyValue& value) {
  if (!m_delayLoad) return false;
  m_delayLoad->Attach(&value);
  return m_delayLoad->HasLink();
}

void CLoadAudioPluginAction::ShowNewEditor() {
  if (!m_editorWindow || !m_editorWindow->IsCreated()) ShowEditorOrReportMissing(true, true);
}

void CLoadAudioPluginAction::OnLoadFinished() { ShowNewEditor(); }

void CLoadAudioPluginAction::UseSystemDialogs() {
  m_systemDialogs = std::make_unique<CSystemSlotDialogs>(
      [this] { return m_widget ? m_widget->GetWindow() : GUI::NativeHandle(0); });
  m_dialogs = m_systemDialogs.get();
}

bool CLoadAudioPluginAction::IsAlive() const { return !m_alive || m_alive->GetValue() != 0.0; }

void CLoadAudioPluginAction::SetError(bool missing) {
  if (m_error) m_error->SetValue(missing ? 1.0 : 0.0);
}

void CLoadAudioPluginAction::BindPlugin() {
  const bool wasShown = IsEditorShown();
  const IAudioPluginPropertyValue* value = PluginValueOf(m_constProperty);
  PluginHolder* holder = value ? value->GetPlugin() : nullptr;
  if (holder && holder == m_holder) return;
  m_lastPresetPath.clear();
  if (m_holder) {
    if (m_editorWindow && !holder) {
      // The slot was emptied: its window and the position stored for it go.
      DropEditorWindow();
      if (m_hPosition) SetInGesture(*m_hPosition, kUnsetPosition);
      if (m_vPosition) SetInGesture(*m_vPosition, kUnsetPosition);
      OnEditorClosed();
    }
    UnbindPlugin();
  }
  if (holder) {
    holder->AddRef();
    m_holder = holder;
  }
  Plugin::IAudioPlugin* plugin = GetBoundPlugin();
  if (plugin) {
    Plugin::IAudioProcessor& processor = plugin->GetAudioProcessor();
    const Plugin::IConstParamList& params = processor.GetConstParams();
    for (int i = 0; i < params.GetCount(); ++i) {
      auto& param = const_cast<ICaptureParam&>(params.GetAt(i));
      param.GetBeginCaptureEvents().AddListener(&m_editBegins);
      param.GetValueChangedEvents().AddListener(&m_editValue);
      param.GetEndCaptureEvents().AddListener(&m_editEnds);
      m_watched.push_back(&param);
    }
    SetError(false);
    if (m_bypass && IsAlive()) SetInGesture(*m_bypass, processor.IsBypassed() ? 1.0 : 0.0);
    m_processorBypassEvents = processor.GetBypassEvents();
    if (m_processorBypassEvents) {
      m_processorBypassEvents->AddListener(&m_processorBypass);
    } else if (m_bypass && m_timers && !m_polling) {
      m_timers->AddTimer(100, &m_bypassPoll);
      m_polling = true;
    }
    if (m_learnMode) CreateLearners();
    if (!IsAlive()) {
      ClearMapping();
      m_mappingPending = true;
    } else {
      BuildMapping();
    }
  } else {
    const bool loading = value && m_constProperty->GetValue().GetConstInterface(
                                      DataModel::IDelayLoadedPropertyValue::InterfaceId) != nullptr;
    SetError(value && !loading);
    if (m_bypass && IsAlive() && m_bypass->GetValue() != 0.0) SetInGesture(*m_bypass, 0.0);
  }
  UpdateDisplayedName();
  if (m_loaded) m_loaded->SetValue(plugin ? 1.0 : 0.0);
  if (!plugin) return;
  if (wasShown && m_widget)
    OpenEditorWindow();
  else if (m_editorWindow)
    m_editorWindow->Destroy();
}

void CLoadAudioPluginAction::UnbindPlugin() {
  // The window must let go of the editor before the plug-in that owns it may go.
  if (m_editorWindow) m_editorWindow->ShowEditor(nullptr, nullptr, nullptr);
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
  System::CLockScope scope(m_undoLock);
  m_openEdits = 0;
  m_changeSeen = false;
}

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
  if (Plugin::IAudioPlugin* plugin = GetBoundPlugin(); plugin && m_bypass)
    plugin->GetAudioProcessor().SetBypass(m_bypass->GetValue() != 0.0);
}

void CLoadAudioPluginAction::OnProcessorBypassChanged() { OnModelThread(m_bypassUpdate); }

void CLoadAudioPluginAction::UpdateBypassFromProcessor() {
  Plugin::IAudioPlugin* plugin = GetBoundPlugin();
  if (m_bypass && IsAlive() && plugin)
    m_bypass->SetValue(plugin->GetAudioProcessor().IsBypassed() ? 1.0 : 0.0);
}

void CLoadAudioPluginAction::OnBypassPoll() {
  Plugin::IAudioPlugin* plugin = GetBoundPlugin();
  if (m_bypass && plugin) m_bypass->SetValue(plugin->GetAudioProcessor().IsBypassed() ? 1.0 : 0.0);
}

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
  if (m_trackUndo) m_trackUndoOn = m_trackUndo->GetValue() != 0.0;
}

void CLoadAudioPluginAction::OnEditBegins() {
  System::CLockScope scope(m_undoLock);
  ++m_openEdits;
}

void CLoadAudioPluginAction::OnEditValue() {
  {
    System::CLockScope scope(m_undoLock);
    if (m_changeSeen) return;
    m_changeSeen = true;
  }
  OnModelThread(m_runChange);
}

void CLoadAudioPluginAction::OnEditEnds() {
  bool last = false;
  {
    System::CLockScope scope(m_undoLock);
    if (m_openEdits > 0) --m_openEdits;
    last = m_openEdits == 0;
  }
  if (last && m_trackUndoOn) OnModelThread(m_changeAfterEnd);
}

void CLoadAudioPluginAction::RunChangeCommand() {
  if (m_changeCommand) m_changeCommand->Execute();
}

void CLoadAudioPluginAction::ChangeAfterLastEnd() {
  if (!m_trackUndoOn) return;
  bool run = false;
  {
    System::CLockScope scope(m_undoLock);
    run = m_openEdits == 0 && m_changeSeen;
    m_changeSeen = false;
  }
  if (!run || !m_changeCommand) return;
  if (m_guiLock) m_guiLock->Lock();
  m_changeCommand->Execute();
  if (m_guiLock) m_guiLock->Unlock();
}

AppEngine::ICustomAction* CLoadAudioPluginActionFactory::CreateAction(
    const Containers::IConstNamedAttributes& attributes) {
  auto* action = new CLoadAudioPluginAction(m_guiLock, m_changeCommand, attributes);
  action->SetMessageLog(m_log);
  action->SetHostedEditorMaker(m_editorMaker);
  if (m_systemDialogs) action->UseSystemDialogs();
  return action;
}

}  // namespace Wexel::Audio::PluginHost

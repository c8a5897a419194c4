/*
 * Holds the model objects a slot works with. The constructor only turns attributes into ids and
 * settings; Link looks the ids up and fills the pointers, and Clear drops them while keeping the
 * ids, so the slot can be linked again. Subscribe records each listener so that Unsubscribe can
 * remove exactly those. OnModelThread runs a command at once or posts it, guarded by a token that
 * tells whether the action still lives.
 */
#include "plugin-host/slot/SlotObjects.h"

#include <type_traits>

#include "appengine/document/SkinModelSharing.h"
#include "appengine/model/ModelActions.h"
#include "gui/windowing/WidgetInterfaceId.h"
#include "gui/windowing/WidgetInterfaces.h"
#include "plugin-host/PluginActionSupport.h"

namespace Wexel::Audio::PluginHost {

namespace {

using DataModel::ICaptureCustomProperty;
using DataModel::ICaptureParam;
using DataModel::ICaptureString;
using DataModel::IConstCaptureCustomProperty;
using DataModel::IConstCaptureParam;

// An attribute that is absent or empty gives the fallback, so the ids made here are never empty
// unless the fallback is.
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
  // The token is tested before the command is touched, because the reference may dangle once the
  // action is gone.
  void Execute() override {
    if (!m_token.expired()) m_command.Execute();
  }

 private:
  // Weak, so that a waiting post does not itself keep the token alive and defeat the test.
  std::weak_ptr<int> m_token;
  Core::ICommand& m_command;
};

}  // namespace

CSlotObjects::CSlotObjects(Core::ILock* guiLock_, const Containers::IConstNamedAttributes& a)
    : guiLock(guiLock_),
      propertyId(IdAttribute(a, "plugin_property_id")),
      sampleRateId(DefaultedId(a, "sample_rate_param_id", "dsp.sample_rate")),
      maxBlockSizeId(DefaultedId(a, "max_block_size_param_id", "dsp.max_block_size")),
      mappingIndex(LenientIntAttribute(a, "plugin_param_mapping_index", -1)),
      nameId(IdAttribute(a, "plugin_name_string_id")),
      customNameId(IdAttribute(a, "plugin_custom_name_string_id")),
      errorId(IdAttribute(a, "plugin_error_param_id")),
      bypassId(IdAttribute(a, "plugin_bypass_param_id")),
      loadedId(IdAttribute(a, "plugin_loaded_param_id")),
      showEditorId(IdAttribute(a, "plugin_show_editor_param_id")),
      hPositionId(IdAttribute(a, "plugin_editor_h_position_param_id")),
      vPositionId(IdAttribute(a, "plugin_editor_v_position_param_id")),
      trackUndoId(IdAttribute(a, "track_plugin_undo_param_id")),
      alwaysOnTopId(IdAttribute(a, "always_on_top_param_id")),
      vstPathId(IdAttribute(a, "vst_path_string_id")),
      messageId(IdAttribute(a, "message_string_id")),
      mappingId(IdAttribute(a, "param_mapping_property_id")),
      midiRoutingId(IdAttribute(a, "midi_routing_property_id")),
      displayPrefix(IdAttribute(a, "display_prefix")),
      genericEditorSkin(IdAttribute(a, "generic_editor_skin_path")),
      controlIds(ListAttribute(a, "mapping_parameters_ids")),
      controlNameIds(ListAttribute(a, "mapping_parameters_names_strings_ids")),
      enabledIds(ListAttribute(a, "mapping_enabled_param_ids")),
      midiInputs(ListAttribute(a, "midi_input_ports")),
      midiOutputs(ListAttribute(a, "midi_output_ports")) {
  const char* copyPasteText = a.GetAttribute("enable_copy_paste");
  // Copy and paste are on by default. Only the exact texts "false" and "0" turn them off; "False"
  // or an empty text leaves them on.
  copyPaste = !copyPasteText || (std::string(copyPasteText) != "false" && std::string(copyPasteText) != "0");
  const char* noPlugin = a.GetAttribute("no_plugin_string");
  // The default applies only when the attribute is absent; an empty text is kept as it is.
  noPluginString = noPlugin ? noPlugin : "No Plug-in";
  // A configured index wins over the number taken from the property id. Setting it to -1 has the
  // same effect as leaving it out.
  if (mappingIndex == -1) mappingIndex = SlotNumberFromPropertyId(propertyId);
}

void CSlotObjects::Link(AppEngine::IAppModelConnect& c, Core::IMessageLog* log) {
  invoker = c.GetThreadInvoker();
  timers = c.GetTimerProvider();
  // For objects a slot may do without: an empty id gives null with no lookup and so no message,
  // while an id that is set is looked up with the log. The type to look up, const included, comes
  // from the pointer being filled.
  const auto declared = [&](const std::string& id, auto*& target) {
    using T = std::remove_pointer_t<std::remove_reference_t<decltype(target)>>;
    target = id.empty() ? nullptr : LookUp<T>(c, id, log);
  };
  // Looked up without the log because the same id is looked up again on the next line with it. A
  // property that cannot be had in this form leaves property null, and the menu then drops the
  // commands that need it.
  property = LookUp<ICaptureCustomProperty>(c, propertyId, nullptr);
  constProperty = LookUp<const IConstCaptureCustomProperty>(c, propertyId, log);
  sampleRate = LookUp<const IConstCaptureParam>(c, sampleRateId, log);
  maxBlockSize = LookUp<const IConstCaptureParam>(c, maxBlockSizeId, log);
  connectedInputs = LookUp<const IConstCaptureParam>(c, "dsp.connected_inputs_count", log);
  connectedOutputs = LookUp<const IConstCaptureParam>(c, "dsp.connected_outputs_count", log);
  inputBuses = LookUp<const IConstCaptureParam>(c, "dsp.input_busses_count", log);
  outputBuses = LookUp<const IConstCaptureParam>(c, "dsp.output_busses_count", log);
  alive = LookUp<const IConstCaptureParam>(c, "alive", log);
  widget = static_cast<GUI::IWidget*>(LookUpObject(c, "wexelUI.widget", log, GUI::kWidgetInterfaceId));
  // A product without a global model has no global objects, and its skins' slots still load: the
  // values then take their default plug-in folders.
  global = static_cast<const Runtime::INamedObjectsFactory*>(
      LookUpObject(c, "global", nullptr, AppEngine::kNamedObjectsFactoryInterfaceId));
  declared(nameId, name);
  declared(customNameId, customName);
  declared(messageId, message);
  declared(vstPathId, vstPath);
  declared(errorId, error);
  declared(bypassId, bypass);
  declared(loadedId, loaded);
  declared(showEditorId, showEditor);
  declared(hPositionId, hPosition);
  declared(vPositionId, vPosition);
  declared(trackUndoId, trackUndo);
  declared(alwaysOnTopId, alwaysOnTop);
  declared(mappingId, mapping);
  declared(midiRoutingId, midiRouting);
  // An empty id still adds a null, so that controls[i] keeps matching controlIds[i]; skipping it
  // would shift every later control against the indexes in the mapping table. These loops append,
  // so Clear has to run before a second Link.
  for (const std::string& id : controlIds)
    controls.push_back(id.empty() ? nullptr : LookUp<ICaptureParam>(c, id, log));
  for (const std::string& id : controlNameIds)
    names.push_back(id.empty() ? nullptr : LookUp<ICaptureString>(c, id, log));
  for (const std::string& id : enabledIds)
    enabled.push_back(id.empty() ? nullptr : LookUp<ICaptureParam>(c, id, log));
}

// Both objects are kept by address and must stay alive until Unsubscribe. A pair subscribed twice
// is recorded, and later removed, twice.
void CSlotObjects::Subscribe(Core::IEventProvider& events, Core::ICommand& command) {
  events.AddListener(&command);
  m_subscribed.emplace_back(&events, &command);
}

// Clear does not do this, so it has to be called separately, while the event providers still
// exist. Emptying the list makes a second call harmless.
void CSlotObjects::Unsubscribe() {
  for (const auto& [events, command] : m_subscribed) events->RemoveListener(command);
  m_subscribed.clear();
}

void CSlotObjects::Clear() {
  property = nullptr;
  constProperty = nullptr;
  sampleRate = maxBlockSize = alive = alwaysOnTop = nullptr;
  connectedInputs = connectedOutputs = inputBuses = outputBuses = nullptr;
  name = customName = message = vstPath = nullptr;
  error = bypass = loaded = showEditor = hPosition = vPosition = trackUndo = nullptr;
  midiRouting = nullptr;
  widget = nullptr;
  global = nullptr;
  // Emptied because Link appends: the next one must start again at index 0.
  controls.clear();
  names.clear();
  enabled.clear();
  invoker = nullptr;
  timers = nullptr;
}

// Reads the property's value afresh on each call. The result is null without a mapping property or
// when its value offers no mapping table, so callers have to test it.
const CParamsMappingTable* CSlotObjects::CurrentTable() const {
  if (!mapping) return nullptr;
  return static_cast<const CParamsMappingTable*>(
      mapping->GetValue().GetConstInterface(CParamsMappingTable::ClassId));
}

void CSlotObjects::OnModelThread(Core::ICommand& command) {
  // Without an invoker, as before Link or after Clear, the command runs directly on the calling
  // thread. On the model thread it has finished when this returns; from another thread it is only
  // posted, so callers cannot count on its effects yet.
  if (!invoker || invoker->IsCurrentThread()) {
    command.Execute();
    return;
  }
  // The post outlives the action when it goes first: it then runs nothing.
  invoker->InvokeAsync(new CGuardedCall(token, command), true);
}

}  // namespace Wexel::Audio::PluginHost

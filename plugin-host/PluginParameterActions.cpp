#include "plugin-host/PluginParameterActions.h"

#include <memory>

#include "datamodel/Action.h"

namespace Wexel::Audio::PluginHost {

namespace {

using DataModel::ICaptureParam;
using DataModel::ICaptureString;
using DataModel::IConstCaptureCustomProperty;
using DataModel::IConstCaptureParam;

const char* PresetContext = "Preset";

std::string TakeText(char* text) {
  std::unique_ptr<char[]> owned(text);
  return owned ? std::string(owned.get()) : std::string();
}

// The hosted value-to-text of value, with one space and the unit when there is one; false when
// the converter gives no text.
bool HostedText(const DataModel::IConstParamInfo& info, double value, std::string& text) {
  const DataModel::Objects::IParamValueToText* converter = info.GetValueToText();
  if (!converter) return false;
  char* raw = nullptr;
  converter->ValueToText(value, &raw);
  if (!raw) return false;
  text = TakeText(raw);
  const char* unit = info.GetUnit();
  if (unit && *unit) text.append(" ").append(unit);
  return true;
}

}  // namespace

// ---- Load plug-in preset

CLoadPluginPresetAction::CLoadPluginPresetAction(const Containers::IConstNamedAttributes& attributes)
    : m_propertyId(IdAttribute(attributes, "plugin_property_id")),
      m_pathId(IdAttribute(attributes, "preset_path_string_id")),
      m_syncPath(FlagAttribute(attributes, "sync_path")) {}

CLoadPluginPresetAction::~CLoadPluginPresetAction() { OnUnlink(); }

bool CLoadPluginPresetAction::OnLink(AppEngine::IAppModelConnect& connect) {
  m_invoker = connect.GetThreadInvoker();
  m_property = LookUp<const IConstCaptureCustomProperty>(connect, m_propertyId, GetMessageLog());
  if (m_property) m_property->GetValueChangedEvents().AddListener(&m_pluginChanged);
  m_path = LookUp<ICaptureString>(connect, m_pathId, GetMessageLog());
  OnPluginChanged();
  SyncPath();
  return m_property && m_path;
}

void CLoadPluginPresetAction::OnUnlink() {
  if (m_property) m_property->GetValueChangedEvents().RemoveListener(&m_pluginChanged);
  DropHolder();
  m_property = nullptr;
  m_path = nullptr;
  m_invoker = nullptr;
}

void CLoadPluginPresetAction::DropHolder() {
  if (m_presets) m_presets->GetPresetEvents().RemoveListener(&m_presetLoaded);
  m_presets = nullptr;
  if (m_holder) m_holder->Release();
  m_holder = nullptr;
}

void CLoadPluginPresetAction::OnPluginChanged() {
  if (!m_syncPath) return;
  PluginHolder* holder = PluginHolderOf(m_property);
  if (holder == m_holder) return;
  DropHolder();
  if (!holder) return;
  holder->AddRef();
  m_holder = holder;
  Plugin::IAudioPlugin* plugin = holder->GetValue();
  m_presets = plugin ? plugin->GetPresetsManager() : nullptr;
  if (m_presets) m_presets->GetPresetEvents().AddListener(&m_presetLoaded);
}

void CLoadPluginPresetAction::OnPresetLoaded() {
  // The manager may report from another thread: the string is written on the model's.
  if (m_syncPath && m_invoker) m_invoker->InvokeAsync(&m_sync, false);
}

void CLoadPluginPresetAction::SyncPath() {
  if (!m_holder || !m_holder->GetValue() || !m_presets || !m_path) return;
  m_path->SetValue(TakeText(m_presets->GetCurrentPresetPath()).c_str());
}

void CLoadPluginPresetAction::Run() {
  if (!m_property || !m_path) return;
  const char* path = m_path->GetValue();
  if (!path || !*path) return;
  Plugin::IAudioPlugin* plugin = LoadedPluginOf(m_property);
  Plugin::IPresetsManager* presets = plugin ? plugin->GetPresetsManager() : nullptr;
  if (presets) presets->LoadPresetFile(path, PresetContext);
}

// ---- List plug-in parameters

CListPluginParametersAction::CListPluginParametersAction(const Containers::IConstNamedAttributes& attributes)
    : m_propertyId(IdAttribute(attributes, "plugin_property_id")),
      m_listId(IdAttribute(attributes, "params_list_string_id")),
      m_sync(FlagAttribute(attributes, "sync")) {}

CListPluginParametersAction::~CListPluginParametersAction() { OnUnlink(); }

bool CListPluginParametersAction::OnLink(AppEngine::IAppModelConnect& connect) {
  m_property = LookUp<const IConstCaptureCustomProperty>(connect, m_propertyId, GetMessageLog());
  if (m_property) m_property->GetValueChangedEvents().AddListener(&m_changed);
  m_list = LookUp<ICaptureString>(connect, m_listId, GetMessageLog());
  if (m_sync) Run();
  return m_property && m_list;
}

void CListPluginParametersAction::OnUnlink() {
  if (m_property) m_property->GetValueChangedEvents().RemoveListener(&m_changed);
  m_property = nullptr;
  m_list = nullptr;
}

void CListPluginParametersAction::OnChanged() {
  if (m_sync) Execute();
}

void CListPluginParametersAction::Run() {
  if (!m_property || !m_list) return;
  std::string text;
  if (Plugin::IAudioPlugin* plugin = LoadedPluginOf(m_property)) {
    const Plugin::IConstParamList& params = plugin->GetAudioProcessor().GetConstParams();
    for (int i = 0; i < params.GetCount(); ++i) {
      // The list's own separator cannot stand inside a name.
      std::string name = params.GetAt(i).GetInfo().GetName() ? params.GetAt(i).GetInfo().GetName() : "";
      for (char& c : name)
        if (c == ';') c = ' ';
      if (i > 0) text += ';';
      text += name;
    }
  }
  m_list->SetValue(text.c_str());
}

// ---- The two converters

CPluginParameterConverterAction::CPluginParameterConverterAction(
    const Containers::IConstNamedAttributes& attributes)
    : m_propertyId(IdAttribute(attributes, "plugin_property_id")),
      m_indexId(IdAttribute(attributes, "param_index_param_id")),
      m_positionId(IdAttribute(attributes, "param_position_param_id")),
      m_stringId(IdAttribute(attributes, "param_value_string_id")),
      m_sync(FlagAttribute(attributes, "sync")) {}

void CPluginParameterConverterAction::Listen(Core::IEventProvider& events) {
  events.AddListener(&m_changed);
  m_listened.push_back(&events);
}

void CPluginParameterConverterAction::OnUnlink() {
  for (Core::IEventProvider* events : m_listened) events->RemoveListener(&m_changed);
  m_listened.clear();
  m_property = nullptr;
  m_index = nullptr;
  m_position = nullptr;
  m_writablePosition = nullptr;
  m_string = nullptr;
}

bool CPluginParameterConverterAction::IsBound() const {
  return m_property && m_index && m_position && m_string;
}

void CPluginParameterConverterAction::OnChanged() {
  if (m_sync) Execute();
}

void CPluginParameterConverterAction::Run() {
  if (m_busy || !IsBound()) return;
  // Writing the position or the string notifies back into this action.
  m_busy = true;
  Convert();
  m_busy = false;
}

const ICaptureParam* CPluginParameterConverterAction::HostedParameter(bool& loaded) const {
  Plugin::IAudioPlugin* plugin = LoadedPluginOf(m_property);
  loaded = plugin != nullptr;
  if (!plugin) return nullptr;
  const Plugin::IConstParamList& params = plugin->GetAudioProcessor().GetConstParams();
  const std::int64_t index = RoundIndex(m_index->GetValue());
  if (index < 0 || index >= params.GetCount()) return nullptr;
  return &params.GetAt(int(index));
}

bool CPluginParameterConverterAction::PositionText(const ICaptureParam& hosted, std::string& text) const {
  const DataModel::Objects::IParamPositionMapper* own = m_position->GetInfo().GetPositionMapper();
  const DataModel::Objects::IParamPositionMapper* theirs = hosted.GetInfo().GetPositionMapper();
  if (!own || !theirs) return false;
  const double value = theirs->PositionToValue(own->ValueToPosition(m_position->GetValue()));
  return HostedText(hosted.GetInfo(), value, text);
}

CPluginParameterStringToValueAction::~CPluginParameterStringToValueAction() { OnUnlink(); }

bool CPluginParameterStringToValueAction::OnLink(AppEngine::IAppModelConnect& connect) {
  m_property = LookUp<const IConstCaptureCustomProperty>(connect, m_propertyId, GetMessageLog());
  m_index = LookUp<const IConstCaptureParam>(connect, m_indexId, GetMessageLog());
  m_writablePosition = LookUp<ICaptureParam>(connect, m_positionId, GetMessageLog());
  m_position = m_writablePosition;
  m_string = LookUp<ICaptureString>(connect, m_stringId, GetMessageLog());
  if (m_property) Listen(m_property->GetValueChangedEvents());
  if (m_index) Listen(m_index->GetValueChangedEvents());
  if (m_string) {
    Listen(m_string->GetValueChangedEvents());
    if (m_sync) {
      // A text edit becomes one edit gesture of the position.
      m_string->GetBeginCaptureEvents().AddListener(&m_beginEdit);
      m_string->GetEndCaptureEvents().AddListener(&m_endEdit);
    }
  }
  if (m_sync) Run();
  return IsBound();
}

void CPluginParameterStringToValueAction::BeginEdit() {
  if (m_writablePosition) m_writablePosition->BeginCapture();
}

void CPluginParameterStringToValueAction::EndEdit() {
  if (m_writablePosition) m_writablePosition->EndCapture();
}

void CPluginParameterStringToValueAction::Convert() {
  bool loaded = false;
  const ICaptureParam* hosted = HostedParameter(loaded);
  if (!hosted) return;
  const DataModel::Objects::IParamValueToText* converter = hosted->GetInfo().GetValueToText();
  const DataModel::Objects::IParamPositionMapper* theirs = hosted->GetInfo().GetPositionMapper();
  const DataModel::Objects::IParamPositionMapper* own = m_position->GetInfo().GetPositionMapper();
  double value = 0.0;
  const char* text = m_string->GetValue();
  if (converter && theirs && own && converter->TextToValue(text ? text : "", &value))
    m_writablePosition->SetValue(own->PositionToValue(theirs->ValueToPosition(value)));
  if (!m_sync) return;
  std::string rewritten;
  if (!PositionText(*hosted, rewritten)) rewritten.clear();
  m_string->SetValue(rewritten.c_str());
}

CPluginParameterValueToStringAction::~CPluginParameterValueToStringAction() { OnUnlink(); }

bool CPluginParameterValueToStringAction::OnLink(AppEngine::IAppModelConnect& connect) {
  m_property = LookUp<const IConstCaptureCustomProperty>(connect, m_propertyId, GetMessageLog());
  m_index = LookUp<const IConstCaptureParam>(connect, m_indexId, GetMessageLog());
  m_position = LookUp<const IConstCaptureParam>(connect, m_positionId, GetMessageLog());
  m_string = LookUp<ICaptureString>(connect, m_stringId, GetMessageLog());
  if (m_property) Listen(m_property->GetValueChangedEvents());
  if (m_index) Listen(m_index->GetValueChangedEvents());
  if (m_position) Listen(m_position->GetValueChangedEvents());
  if (m_sync) Run();
  return IsBound();
}

void CPluginParameterValueToStringAction::Convert() {
  bool loaded = false;
  const ICaptureParam* hosted = HostedParameter(loaded);
  if (!loaded) return;
  std::string text;
  if (!hosted || !PositionText(*hosted, text)) text.clear();
  m_string->SetValue(text.c_str());
}

}  // namespace Wexel::Audio::PluginHost

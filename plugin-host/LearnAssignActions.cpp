/*
 * Watches the parameters of the plug-in in one property and acts on the one that is touched. Run
 * switches learning on or off; while it is on, StartLearning puts learners on the parameters and
 * keeps the plug-in's holder referenced, and a change of the property's value rebuilds both.
 * OnParameterTouched then gets the parameter's index: the learn action writes slot and index into
 * two parameters, the assign action adds them as a pair to a mapping table. StopLearning must run
 * before the invoker is given up, since the learners are deleted through it.
 */
#include "plugin-host/LearnAssignActions.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "datamodel/Action.h"
#include "plugin-host/ParamsMappingTable.h"

namespace Wexel::Audio::PluginHost {

namespace {

using DataModel::ICaptureCustomProperty;
using DataModel::ICaptureParam;
using DataModel::IConstCaptureCustomProperty;

// The whole text as a decimal integer of 0 or more.
bool ReadMappedIndex(const char* text, std::int32_t& value) {
  if (!text || !*text) return false;
  for (const char* p = text; *p; ++p) {
    if (p == text && (*p == '+' || *p == '-')) continue;
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  }
  errno = 0;
  const long long read = std::strtoll(text, nullptr, 10);
  // INT_MAX itself is refused because the assign action makes the table index + 1 entries long. A
  // leading sign gets this far, so +7 gives 7 and -5 is turned away here.
  if (errno != 0 || read < 0 || read > INT_MAX - 1) return false;
  value = static_cast<std::int32_t>(read);
  return true;
}

}  // namespace

// ---- Common to both

CPluginParameterWatchAction::CPluginParameterWatchAction(const Containers::IConstNamedAttributes& attributes)
    : m_propertyId(IdAttribute(attributes, "plugin_property_id")),
      m_statusId(IdAttribute(attributes, "learning_status_param_id")),
      m_slot(LenientIntAttribute(attributes, "plugin_param_mapping_index", -1)) {}

// The qualified name ties the call to this class's version; a derived destructor has run it
// already, and the second pass finds nothing left to undo.
CPluginParameterWatchAction::~CPluginParameterWatchAction() { CPluginParameterWatchAction::OnUnlink(); }

int CPluginParameterWatchAction::GetLearnerCount() const {
  int count = 0;
  for (CParamLearner* learner : m_learners) count += learner ? 1 : 0;
  return count;
}

bool CPluginParameterWatchAction::LinkCommon(AppEngine::IAppModelConnect& connect) {
  m_invoker = connect.GetThreadInvoker();
  m_property = LookUp<const IConstCaptureCustomProperty>(connect, m_propertyId, GetMessageLog());
  if (m_property) m_property->GetValueChangedEvents().AddListener(&m_propertyChanged);
  // Derived once; it stays for later links.
  if (m_slot == -1) m_slot = SlotNumberFromPropertyId(m_propertyId);
  m_beginCapture = LookUpAction(connect, "gui.BeginCapture", GetMessageLog());
  m_endCapture = LookUpAction(connect, "gui.EndCapture", GetMessageLog());
  if (!m_statusId.empty()) m_status = LookUp<ICaptureParam>(connect, m_statusId, GetMessageLog());
  return m_property && m_beginCapture && m_endCapture;
}

void CPluginParameterWatchAction::OnUnlink() {
  if (m_property) m_property->GetValueChangedEvents().RemoveListener(&m_propertyChanged);
  m_learning = false;
  StopLearning();
  m_property = nullptr;
  m_beginCapture = nullptr;
  m_endCapture = nullptr;
  m_invoker = nullptr;
}

void CPluginParameterWatchAction::Run() {
  if (!m_property) return;
  m_learning = !m_learning;
  if (m_status) {
    const DataModel::IConstParamInfo& info = m_status->GetInfo();
    SetInGesture(*m_status, m_learning ? info.GetMax() : info.GetMin());
  }
  // The switch and the status have changed already: without a plug-in, learning stays armed, and
  // OnPropertyChanged starts it when one arrives.
  if (!PluginValueOf(m_property)) return;
  if (m_learning)
    StartLearning();
  else
    StopLearning();
}

void CPluginParameterWatchAction::OnPropertyChanged() {
  if (!m_property) return;
  StopLearning();
  if (m_learning) StartLearning();
}

void CPluginParameterWatchAction::StartLearning() {
  // A holder already kept means learning has been started; -1 means there is no slot number to
  // report.
  if (m_holder || !m_property || m_slot == -1) return;
  PluginHolder* holder = PluginHolderOf(m_property);
  if (!holder) return;
  // The learners point to the plug-in's parameters, so its holder stays referenced until
  // StopLearning has disconnected them.
  holder->AddRef();
  m_holder = holder;
  Plugin::IAudioPlugin* plugin = holder->GetValue();
  if (!plugin) return;
  const Plugin::IConstParamList& params = plugin->GetAudioProcessor().GetConstParams();
  const bool self = MetadataFlag(plugin->GetProductInfo(), "self_plugin");
  // One entry per parameter, so position and index agree; skipped macros keep a null, which
  // GetLearnerCount and StopLearning pass over.
  m_learners.assign(std::size_t(params.GetCount()), nullptr);
  for (int i = 0; i < params.GetCount(); ++i) {
    auto& param = const_cast<ICaptureParam&>(params.GetAt(i));
    if (self && MetadataFlag(param.GetInfo(), "is_macro")) continue;
    m_learners[std::size_t(i)] = new CParamLearner(m_invoker, &param, *this, i);
  }
}

void CPluginParameterWatchAction::StopLearning() {
  for (CParamLearner* learner : m_learners) {
    if (!learner) continue;
    learner->Disconnect();
    // Behind any report the learner has posted already.
    CParameterListener::DeleteLater(m_invoker, learner);
  }
  m_learners.clear();
  if (m_holder) m_holder->Release();
  m_holder = nullptr;
}

void CPluginParameterWatchAction::BeginGuiCapture() {
  if (m_beginCapture) m_beginCapture->Execute();
}

void CPluginParameterWatchAction::EndGuiCapture() {
  if (m_endCapture) m_endCapture->Execute();
}

// ---- Learn

CLearnPluginParameterAction::CLearnPluginParameterAction(const Containers::IConstNamedAttributes& attributes)
    : CPluginParameterWatchAction(attributes),
      m_pluginIndexId(IdAttribute(attributes, "plugin_index_param_id")),
      m_paramIndexId(IdAttribute(attributes, "param_index_param_id")) {}

CLearnPluginParameterAction::~CLearnPluginParameterAction() { CLearnPluginParameterAction::OnUnlink(); }

bool CLearnPluginParameterAction::OnLink(AppEngine::IAppModelConnect& connect) {
  // Kept in a variable rather than returned at once, so the lookups below run, and can log, even
  // when the common part failed.
  const bool common = LinkCommon(connect);
  m_pluginIndex = LookUp<ICaptureParam>(connect, m_pluginIndexId, GetMessageLog());
  m_paramIndex = LookUp<ICaptureParam>(connect, m_paramIndexId, GetMessageLog());
  return common && m_paramIndex;
}

void CLearnPluginParameterAction::OnUnlink() {
  CPluginParameterWatchAction::OnUnlink();
  m_pluginIndex = nullptr;
  m_paramIndex = nullptr;
}

void CLearnPluginParameterAction::OnParameterTouched(std::int32_t index) {
  BeginGuiCapture();
  // Both values change inside one GUI capture. Touching the parameter with index 17 in slot 2
  // writes 2 here and 17 below; the plug-in index is optional, as OnLink doesn't require it.
  if (m_pluginIndex) SetInGesture(*m_pluginIndex, m_slot);
  if (m_paramIndex) SetInGesture(*m_paramIndex, index);
  EndGuiCapture();
}

// ---- Assign

CAssignPluginParametersAction::CAssignPluginParametersAction(
    const Containers::IConstNamedAttributes& attributes, std::int32_t mappedIndex)
    : CPluginParameterWatchAction(attributes),
      m_mappingId(IdAttribute(attributes, "param_mapping_property_id")),
      m_mappedIndex(mappedIndex) {}

CAssignPluginParametersAction::~CAssignPluginParametersAction() { CAssignPluginParametersAction::OnUnlink(); }

bool CAssignPluginParametersAction::OnLink(AppEngine::IAppModelConnect& connect) {
  const bool common = LinkCommon(connect);
  m_mapping = LookUp<ICaptureCustomProperty>(connect, m_mappingId, GetMessageLog());
  return common && m_mapping;
}

void CAssignPluginParametersAction::OnUnlink() {
  CPluginParameterWatchAction::OnUnlink();
  m_mapping = nullptr;
}

void CAssignPluginParametersAction::OnParameterTouched(std::int32_t index) {
  if (!m_mapping) return;
  BeginGuiCapture();
  const auto* current = static_cast<const CParamsMappingTable*>(
      m_mapping->GetValue().GetConstInterface(CParamsMappingTable::ClassId));
  // The edit is made on a copy and set as a whole; a property holding another kind of value starts
  // from a new table.
  CParamsMappingTable copy = current ? *current : CParamsMappingTable();
  m_mapping->BeginCapture();
  const std::int32_t e = m_mappedIndex;
  bool present = false;
  if (e < copy.GetCount()) {
    for (const auto& pair : copy.GetAt(e).pairs)
      present = present || (pair.pluginPropIndex == m_slot && pair.paramIndex == index);
  } else {
    // Grows the table just far enough: index 3 in a table of 2 entries makes 4.
    copy.SetCount(e + 1);
  }
  // A pair already there is not added twice, and the value is then not set at all, though the
  // captures still open and close.
  if (!present) {
    copy.GetAt(e).pairs.emplace_back(m_slot, index, 0.0, 1.0);
    m_mapping->SetValue(copy);
  }
  m_mapping->EndCapture();
  EndGuiCapture();
}

AppEngine::ICustomAction* CAssignPluginParametersActionFactory::CreateAction(
    const Containers::IConstNamedAttributes& attributes) {
  std::int32_t index = 0;
  // A missing attribute, an empty one or a text such as 1.5 ends here with no action made, so the
  // caller must expect null.
  if (!ReadMappedIndex(attributes.GetAttribute("mapped_parameter_index"), index)) {
    if (m_log) m_log->Log(Core::kMessageError, BadIndexMessage, 0);
    return nullptr;
  }
  auto* action = new CAssignPluginParametersAction(attributes, index);
  action->SetMessageLog(m_log);
  return action;
}

}  // namespace Wexel::Audio::PluginHost

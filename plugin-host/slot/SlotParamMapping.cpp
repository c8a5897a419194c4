/*
 * Turns the mapping table held by a property into live links between hosted parameters and skin
 * controls, and edits that table. Edits to the property work on a copy that is set back inside one
 * capture. Build reads the table and makes a listener for each usable pair of this slot, which
 * moves the control while the hosted parameter is being edited. In learn mode a second set of
 * listeners, one per parameter, feeds touches into the same assignment code. Both sets refer to
 * the bound plug-in's parameters, so they are dropped when it is unbound.
 */
#include "plugin-host/slot/SlotParamMapping.h"

#include <algorithm>
#include <string>

#include "plugin-host/ParameterListener.h"
#include "plugin-host/PluginActionSupport.h"

namespace Wexel::Audio::PluginHost {

using DataModel::ICaptureParam;
using DataModel::ICaptureString;

namespace {

const char kMappingFailed[] = "Mapping failed: no control available.";
const char kNotEnoughControls[] = "Not enough controls for all parameters.";
const char kAssignFailedTitle[] = "Parameter Mapping Failed";
const char kAssignFailedText[] = "Could not map parameter: all controls are already assigned.";
const char kMapAllFailedTitle[] = "Not Enough Controls for All Parameters";
const char kMapAllFailedText[] = "All parameters could not be mapped: not enough controls available.";

// Gives the value as a position on the parameter's own scale, which lets two parameters with
// different value ranges be compared. Without a mapper the position is 0.
double Position(const ICaptureParam& param) {
  const DataModel::Objects::IParamPositionMapper* mapper = param.GetInfo().GetPositionMapper();
  return mapper ? mapper->ValueToPosition(param.GetValue()) : 0.0;
}

void SetPosition(ICaptureParam& param, double position) {
  if (const DataModel::Objects::IParamPositionMapper* mapper = param.GetInfo().GetPositionMapper())
    param.SetValue(mapper->PositionToValue(position));
}

}  // namespace

// A control following one hosted parameter over [min, max] of its range, between the
// parameter's begin and end of edit.
class CSlotParamMapping::CMappedParameter : public CParameterListener {
 public:
  CMappedParameter(System::IThreadInvoker* invoker, ICaptureParam* hosted, ICaptureParam* control, double min,
                   double max)
      : CParameterListener(invoker, hosted), m_control(control), m_min(min), m_max(max) {
    // A listener made in the middle of an edit has missed its begin, so it starts the control's
    // gesture here; otherwise the changes up to the end of edit would be ignored.
    if (hosted->IsCapturing()) OnBeginEdit();
  }
  // The base lets go of the hosted parameter first; then a gesture still open on the control is
  // closed, so that it does not stay captured with nobody left to end it. Callbacks after that
  // find a null control and do nothing.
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
    // Changes outside an edit, such as those not made between a begin and an end, leave the
    // control alone.
    if (!GetParameter() || !m_control || !m_editing) return;
    const double position = Position(*GetParameter());
    // Rescales the part [min, max] to the control's full travel: with 0.25 and 0.75, position 0.5
    // gives 0.5, and 0.9 gives 1.3, clamped to 1. A max below min turns the direction round: with
    // 1 and 0, position 0.25 gives 0.75. Equal ends would divide by zero, so the control then
    // stays at min.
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
class CSlotParamMapping::CParamLearner : public CParameterListener {
 public:
  CParamLearner(System::IThreadInvoker* invoker, ICaptureParam* hosted, CSlotParamMapping& owner,
                std::int32_t index)
      : CParameterListener(invoker, hosted), m_owner(owner), m_index(index) {}
  std::int32_t GetIndex() const noexcept { return m_index; }
  bool learning = false;

 protected:
  // Whichever of the three notifications comes first triggers the assignment; once it has
  // succeeded, learning is off and the others of the same edit are ignored.
  void OnBeginEdit() override { m_owner.OnLearnerTouched(*this); }
  void OnValueChanged() override { m_owner.OnLearnerTouched(*this); }
  void OnEndEdit() override { m_owner.OnLearnerTouched(*this); }

 private:
  CSlotParamMapping& m_owner;
  std::int32_t m_index;
};

void CSlotParamMapping::ResetName(std::size_t control) {
  if (ICaptureString* name = m_slot.ControlName(control))
    SetInGesture(*name, name->GetInfo().GetDefaultValue());
}

// Works as a toggle: a parameter already in the table is taken out of every entry that holds it,
// and only one found nowhere is assigned. When it returns false the table is unchanged, so a
// caller may go on using it.
bool CSlotParamMapping::AssignParameter(CParamsMappingTable& table, std::int32_t p) {
  const std::int32_t m = m_slot.mappingIndex;
  if (p < 0) {
    for (std::int32_t j = 0; j < table.GetCount(); ++j) {
      const auto& pairs = table.GetAt(j).pairs;
      // Tested before the removal, because afterwards the pair that shows the control belonged to
      // this slot alone is gone.
      if (pairs.size() == 1 && pairs[0].pluginPropIndex == m) ResetName(std::size_t(j));
      table.GetAt(j).RemovePlugin(m);
    }
    return true;
  }
  bool removed = false;
  std::int32_t free = -1;
  for (std::int32_t j = 0; j < table.GetCount(); ++j) {
    if (table.GetAt(j).RemovePair(m, p)) {
      removed = true;
      if (table.GetAt(j).IsEmpty()) ResetName(std::size_t(j));
    } else if (free < 0 && table.GetAt(j).IsEmpty()) {
      free = j;
    }
  }
  if (removed) return true;
  const std::int32_t n = std::int32_t(m_slot.controlIds.size());
  if (free < 0) {
    // The table may be shorter than the list of controls and grows one entry at a time. With 8
    // controls and 3 entries, all taken, the new pair goes to index 3 and the count becomes 4;
    // with 8 entries taken there is no room left.
    if (table.GetCount() >= n) return false;
    free = table.GetCount();
    table.SetCount(free + 1);
  }
  table.GetAt(free).AddPair(m, p);
  Plugin::IAudioPlugin* plugin = LoadedPluginOf(m_slot.constProperty);
  // The free entry can lie beyond the slot's controls when the table is longer than their list;
  // the pair is then stored without a control to move.
  ICaptureParam* control = free < n ? m_slot.Control(std::size_t(free)) : nullptr;
  if (control && plugin && plugin->GetAudioProcessor().GetConstParams().GetCount() > p) {
    const ICaptureParam& hosted = plugin->GetAudioProcessor().GetConstParams().GetAt(p);
    control->BeginCapture();
    // Brings the control to where the parameter stands now, so that the two agree before the first
    // edit.
    SetPosition(*control, Position(hosted));
    control->EndCapture();
    if (m_slot.message) {
      const std::string text = std::string(hosted.GetInfo().GetName() ? hosted.GetInfo().GetName() : "") +
                               " mapped to " +
                               (control->GetInfo().GetName() ? control->GetInfo().GetName() : "");
      SetInGesture(*m_slot.message, text.c_str());
    }
  }
  return true;
}

bool CSlotParamMapping::ApplyParameterAssignment(std::int32_t p) {
  if (!m_slot.mapping) return false;
  const CParamsMappingTable* current = m_slot.CurrentTable();
  m_slot.mapping->BeginCapture();
  // A property without a table counts as an empty one. On failure the copy is discarded and the
  // property keeps its value, though the capture is still closed.
  CParamsMappingTable copy = current ? *current : CParamsMappingTable();
  const bool done = AssignParameter(copy, p);
  if (done) m_slot.mapping->SetValue(copy);
  m_slot.mapping->EndCapture();
  return done;
}

void CSlotParamMapping::AssignParameterCommand(std::int32_t p) {
  if (!m_slot.mapping) return;
  // Clearing the slot always succeeds.
  if (!ApplyParameterAssignment(p) && p >= 0 && m_slot.dialogs)
    m_slot.dialogs->ShowMessage(ISlotDialogs::kError, kAssignFailedTitle, kAssignFailedText);
}

void CSlotParamMapping::MapAllParams() {
  if (!m_slot.mapping) return;
  const CParamsMappingTable* current = m_slot.CurrentTable();
  m_slot.mapping->BeginCapture();
  CParamsMappingTable copy = current ? *current : CParamsMappingTable();
  // Has to come first: since assigning is a toggle, a parameter that was still mapped would be
  // unmapped by the loop below.
  AssignParameter(copy, -1);
  Plugin::IAudioPlugin* plugin = LoadedPluginOf(m_slot.constProperty);
  bool notEnough = false;
  if (plugin && m_slot.mappingIndex != -1) {
    const std::int32_t count = plugin->GetAudioProcessor().GetConstParams().GetCount();
    // Stops at the first parameter that finds no control. With 5 parameters and 3 free controls, 0
    // to 2 are mapped, 3 fails and 4 is not tried; the three assignments are kept.
    for (std::int32_t p = 0; p < count && !notEnough; ++p) notEnough = !AssignParameter(copy, p);
  }
  // Written after the loop, since each assignment puts its own text into the same message string.
  if (notEnough && m_slot.message) SetInGesture(*m_slot.message, kNotEnoughControls);
  m_slot.mapping->SetValue(copy);
  m_slot.mapping->EndCapture();
  // The box runs its own loop, so it comes after the gesture has ended.
  if (notEnough && !m_slot.message && m_slot.dialogs)
    m_slot.dialogs->ShowMessage(ISlotDialogs::kWarning, kMapAllFailedTitle, kMapAllFailedText);
}

void CSlotParamMapping::SetLearnMode(bool on) {
  if (on == m_learnMode) return;
  // The mode is kept even when no learners can be made yet; OnPluginBound makes them once a
  // plug-in is there.
  m_learnMode = on;
  if (on)
    CreateLearners();
  else
    RemoveLearners();
}

void CSlotParamMapping::OnLearnerTouched(CParamLearner& learner) {
  if (!learner.learning) return;
  if (m_slot.guiLock) m_slot.guiLock->Lock();
  const bool assigned = ApplyParameterAssignment(learner.GetIndex());
  // After a failure the learner stays armed, so the next touch tries again, for instance once a
  // control has been freed.
  learner.learning = !assigned;
  if (!assigned && m_slot.message) SetInGesture(*m_slot.message, kMappingFailed);
  if (m_slot.guiLock) m_slot.guiLock->Unlock();
}

void CSlotParamMapping::Build() {
  // Drops the old listeners and arms all learners again; the loop below disarms those whose
  // parameter is mapped.
  Clear();
  const CParamsMappingTable* table = m_slot.CurrentTable();
  Plugin::IAudioPlugin* plugin = LoadedPluginOf(m_slot.constProperty);
  if (!table || !plugin || m_slot.mappingIndex == -1 || !PluginValueOf(m_slot.constProperty)) return;
  const bool alive = m_slot.IsAlive();
  const Plugin::IConstParamList& params = plugin->GetAudioProcessor().GetConstParams();
  // Entries without a control, or controls without an entry, are left out: 10 entries and 8
  // controls give 8.
  const std::int32_t k = std::min(std::int32_t(m_slot.controlIds.size()), table->GetCount());
  for (std::int32_t i = 0; i < k; ++i) {
    ICaptureParam* control = m_slot.Control(std::size_t(i));
    const auto& pairs = table->GetAt(i).pairs;
    for (const auto& pair : pairs) {
      const std::int32_t q = pair.paramIndex;
      // The table is shared by several slots, told apart by mappingIndex, and may name a parameter
      // the present plug-in does not have.
      if (pair.pluginPropIndex != m_slot.mappingIndex || q < 0 || q >= params.GetCount() || !control)
        continue;
      auto* hosted = const_cast<ICaptureParam*>(&params.GetAt(q));
      auto* mapped = new CMappedParameter(m_slot.invoker, hosted, control, pair.min, pair.max);
      mapped->SetActive(alive);
      m_mapped.push_back(mapped);
      // Learners are stored in parameter order, so q is also the learner's index.
      if (std::size_t(q) < m_learners.size() && m_learners[std::size_t(q)])
        m_learners[std::size_t(q)]->learning = false;
      ICaptureString* name = m_slot.ControlName(std::size_t(i));
      // The control takes the parameter's name only if this is its single pair and the text is
      // still the default; a name that was changed stays.
      if (pairs.size() == 1 && name) {
        const char* text = name->GetValue();
        const char* fallback = name->GetInfo().GetDefaultValue();
        if (std::string(text ? text : "") == std::string(fallback ? fallback : ""))
          SetInGesture(*name, hosted->GetInfo().GetName());
      }
      if (std::size_t(i) < m_slot.enabled.size() && m_slot.enabled[std::size_t(i)])
        SetInGesture(*m_slot.enabled[std::size_t(i)], 1.0);
    }
  }
}

void CSlotParamMapping::Clear() {
  for (CParamLearner* learner : m_learners)
    if (learner) learner->learning = true;
  for (CMappedParameter* mapped : m_mapped) {
    // Disconnected before the deferred deletion, so that a listener waiting to be deleted no
    // longer moves its control.
    mapped->Disconnect();
    CParameterListener::DeleteLater(m_slot.invoker, mapped);
  }
  m_mapped.clear();
  if (!m_slot.mapping) return;
  const CParamsMappingTable* table = m_slot.CurrentTable();
  for (std::size_t i = 0; i < m_slot.enabled.size(); ++i) {
    if (!m_slot.enabled[i]) continue;
    // An entry filled by another slot counts as well, so a control shared between slots stays
    // enabled when this one lets go of it.
    const bool kept =
        table && std::int32_t(i) < table->GetCount() && !table->GetAt(std::int32_t(i)).IsEmpty();
    if (!kept) SetInGesture(*m_slot.enabled[i], 0.0);
  }
}

void CSlotParamMapping::CreateLearners() {
  // Does nothing while learners exist, which keeps a parameter from getting two of them.
  if (!m_learners.empty() || !m_slot.constProperty || !m_slot.mapping || m_slot.mappingIndex == -1) return;
  Plugin::IAudioPlugin* plugin = LoadedPluginOf(m_slot.constProperty);
  if (!plugin) return;
  const Plugin::IConstParamList& params = plugin->GetAudioProcessor().GetConstParams();
  std::vector<bool> marked(std::size_t(params.GetCount()), false);
  if (const CParamsMappingTable* table = m_slot.CurrentTable()) {
    for (std::int32_t j = 0; j < table->GetCount(); ++j) {
      for (const auto& pair : table->GetAt(j).pairs) {
        if (pair.pluginPropIndex != m_slot.mappingIndex) continue;
        if (pair.paramIndex >= 0 && pair.paramIndex < params.GetCount())
          marked[std::size_t(pair.paramIndex)] = true;
        break;
      }
    }
  }
  for (std::int32_t i = 0; i < params.GetCount(); ++i) {
    auto* learner = new CParamLearner(m_slot.invoker, const_cast<ICaptureParam*>(&params.GetAt(i)), *this, i);
    // A mapped parameter must not learn: touching it would run the toggle and take its assignment
    // away.
    learner->learning = !marked[std::size_t(i)];
    m_learners.push_back(learner);
  }
}

void CSlotParamMapping::RemoveLearners() {
  for (CParamLearner* learner : m_learners) {
    learner->Disconnect();
    CParameterListener::DeleteLater(m_slot.invoker, learner);
  }
  m_learners.clear();
}

// While the skin is not alive only the old links are dropped. Several calls in that time leave one
// pending flag and so lead to a single Build in OnAliveChanged.
void CSlotParamMapping::Rebuild() {
  if (m_slot.IsAlive()) {
    Build();
  } else {
    Clear();
    m_pending = true;
  }
}

void CSlotParamMapping::OnPluginBound() {
  if (m_learnMode) CreateLearners();
  Rebuild();
}

// Learn mode ends with the plug-in, so the next one bound does not start out learning.
void CSlotParamMapping::OnPluginUnbound() {
  m_learnMode = false;
  RemoveLearners();
  Clear();
}

void CSlotParamMapping::OnAliveChanged() {
  const bool alive = m_slot.IsAlive();
  for (CMappedParameter* mapped : m_mapped) mapped->SetActive(alive);
  if (m_pending && alive) {
    m_pending = false;
    Build();
  }
}

}  // namespace Wexel::Audio::PluginHost

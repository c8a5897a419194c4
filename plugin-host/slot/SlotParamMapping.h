// The slot's side of the parameter mapping table: assigning the hosted plug-in's parameters to
// the skin's mapping controls, the controls following their hosted parameters while these are
// edited, and the learners of learn mode that assign a parameter as soon as the user touches it.
#pragma once

#include <cstdint>
#include <vector>

#include "plugin-host/ParamsMappingTable.h"
#include "plugin-host/slot/SlotObjects.h"

namespace Wexel::Audio::PluginHost {

class CSlotParamMapping {
 public:
  explicit CSlotParamMapping(CSlotObjects& slot) : m_slot(slot) {}
  CSlotParamMapping(const CSlotParamMapping&) = delete;
  CSlotParamMapping& operator=(const CSlotParamMapping&) = delete;

  // Assigns or unassigns hosted parameter p of this slot in table (-1: clears the slot); false
  // only when no control was free.
  bool AssignParameter(CParamsMappingTable& table, std::int32_t p);
  // The same on the mapping property, in one gesture.
  bool ApplyParameterAssignment(std::int32_t p);
  // The menu's entry of parameter p (-1: "Reset All Assignments"): a box tells when no control
  // was free.
  void AssignParameterCommand(std::int32_t p);
  // Drops this slot's assignments, then maps every parameter in order until no control is free;
  // a shortage is told in the message string, or without one in a box.
  void MapAllParams();
  void SetLearnMode(bool on);
  bool IsLearnMode() const noexcept { return m_learnMode; }
  std::size_t GetMappedParameterCount() const noexcept { return m_mapped.size(); }

  // The controls follow the table now, or once the skin is alive.
  void Rebuild();
  // A plug-in was bound to the slot, or is about to go.
  void OnPluginBound();
  void OnPluginUnbound();
  void OnAliveChanged();
  // A rebuild waiting for the skin to come alive is dropped.
  void ForgetPending() noexcept { m_pending = false; }

 private:
  class CMappedParameter;
  class CParamLearner;

  void Build();
  void Clear();
  void CreateLearners();
  void RemoveLearners();
  void OnLearnerTouched(CParamLearner& learner);
  void ResetName(std::size_t control);

  CSlotObjects& m_slot;
  bool m_learnMode = false;
  bool m_pending = false;
  std::vector<CMappedParameter*> m_mapped;
  std::vector<CParamLearner*> m_learners;
};

}  // namespace Wexel::Audio::PluginHost

/*
 * Turns the programs of a plug-in's root unit into loadable presets. Build finds the
 * program-change parameter and the root unit's program list, then makes one preset per program
 * with the normalized value that selects it. Load passes that value to the controller and then to
 * the handler. The presets hold plain pointers to both, so neither may go before the last Load.
 */
#include "plugin-host/vst3/VST3Presets.h"

#include "plugin-host/vst3/VST3HostText.h"
#include "pluginterfaces/vst/ivstunits.h"

namespace Wexel::Audio::VST3Host {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// The first parameter of the root unit that changes programs; false when there is none.
bool FindProgramChange(IEditController* controller, ParamID& id) {
  for (int32 i = 0, n = controller->getParameterCount(); i < n; ++i) {
    ParameterInfo info{};
    if (controller->getParameterInfo(i, info) != kResultOk) continue;
    if ((info.flags & ParameterInfo::kIsProgramChange) && info.unitId == kRootUnitId) {
      id = info.id;
      return true;
    }
  }
  return false;
}

ProgramListID RootProgramList(IUnitInfo* units) {
  for (int32 i = 0, n = units->getUnitCount(); i < n; ++i) {
    UnitInfo unit{};
    if (units->getUnitInfo(i, unit) == kResultOk && unit.id == kRootUnitId) return unit.programListId;
  }
  return kNoProgramListId;
}

}  // namespace

// Parameter ids from 0x80000000 up are reserved for the host in VST3, so they are refused here.
bool CVST3Preset::Load() {
  if (m_id >= 0x80000000u || !m_controller) return false;
  m_controller->setParamNormalized(m_id, m_value);
  if (m_handler) m_handler->performEdit(m_id, m_value);
  return true;
}

void CVST3Presets::Build(IEditController* controller, IComponentHandler* handler) {
  // Cleared before the checks, so a controller without programs leaves no presets of an earlier
  // one behind.
  m_items.clear();
  ParamID programChange = 0;
  if (!controller || !FindProgramChange(controller, programChange)) return;
  void* obj = nullptr;
  if (controller->queryInterface(IUnitInfo::iid, &obj) != kResultOk || !obj) return;
  auto* units = static_cast<IUnitInfo*>(obj);
  const ProgramListID listId = RootProgramList(units);
  for (int32 i = 0, n = listId == kNoProgramListId ? 0 : units->getProgramListCount(); i < n; ++i) {
    ProgramListInfo list{};
    if (units->getProgramListInfo(i, list) != kResultOk || list.id != listId) continue;
    for (int32 p = 0; p < list.programCount; ++p) {
      String128 name{};
      units->getProgramName(listId, p, name);
      // Spreads the programs evenly over 0 to 1: with 5 programs, index 3 gives 3/4 = 0.75. A
      // single program gets 0, which avoids dividing by zero.
      const double value = list.programCount > 1 ? double(p) / double(list.programCount - 1) : 0.0;
      m_items.push_back(
          std::make_unique<CVST3Preset>(ToUtf8(name, 128), programChange, value, controller, handler));
    }
    break;
  }
  // Balances the reference queryInterface added; the presets keep the controller, not this
  // interface.
  units->release();
}

}  // namespace Wexel::Audio::VST3Host

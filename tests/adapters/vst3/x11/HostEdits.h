// The host's edit calls of one parameter, in their order, as the editor tests read them.
#pragma once

#include "testing/vst3/VST3TestHost.h"
#include "tests/adapters/EditorUser.h"

namespace VST3TestHost {

inline EditorUse::Edits EditsOfParam(const CComponentHandler& handler, ParamID id) {
  EditorUse::Edits edits;
  for (const auto& call : handler.Calls()) {
    if (call.id != id) continue;
    if (call.kind == CComponentHandler::kBegin) edits.Begin();
    if (call.kind == CComponentHandler::kPerform) edits.Perform();
    if (call.kind == CComponentHandler::kEnd) edits.End();
  }
  return edits;
}

}  // namespace VST3TestHost

/*
 * Installs its own m_run as the base action's command, which leads to the custom action.
 */
#include "appengine/document/CustomActionWrapper.h"

namespace Wexel::AppEngine {

CCustomActionWrapper::CCustomActionWrapper(ICustomAction* action) : CAction(nullptr, 0), m_action(action) {
  SetCommand(&m_run, 0);
}

CCustomActionWrapper::~CCustomActionWrapper() {
  // m_run is destroyed before the base, so the base must let go of it first.
  SetCommand(nullptr, 0);
  delete m_action;
}

void CCustomActionWrapper::Disconnect() {
  if (m_action) m_action->Unlink();
}

void CCustomActionWrapper::Run() {
  if (m_action) m_action->Execute();
}

}  // namespace Wexel::AppEngine

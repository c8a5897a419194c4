// A custom action as an ordinary action of the skin model: running the wrapper runs
// the custom action, disconnecting it unlinks the custom action.
#pragma once

#include "appengine/document/CustomAction.h"
#include "datamodel/Action.h"

namespace Wexel::AppEngine {

// Enabled and running states, events and description are the action's. The run
// command stays installed after Disconnect; the custom action's own rule (nothing runs
// while unlinked) keeps a run after Disconnect harmless.
class CCustomActionWrapper : public DataModel::Objects::CAction {
 public:
  // Owns action (may be null).
  explicit CCustomActionWrapper(ICustomAction* action);
  CCustomActionWrapper(const CCustomActionWrapper&) = delete;
  CCustomActionWrapper& operator=(const CCustomActionWrapper&) = delete;
  ~CCustomActionWrapper() override;

  // Unlinks the custom action.
  void Disconnect() override;

  ICustomAction* GetCustomAction() const noexcept { return m_action; }

 private:
  void Run();

  ICustomAction* m_action;
  Core::TCommand<CCustomActionWrapper> m_run{this, &CCustomActionWrapper::Run};
};

}  // namespace Wexel::AppEngine

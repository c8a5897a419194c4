#include "core/MutexThreadInvoker.h"

#include <memory>

namespace Wexel::System {

bool CMutexThreadInvoker::InvokeSync(Core::ICommand* command, bool owned) {
  std::unique_ptr<Core::ICommand> release(owned ? command : nullptr);
  CLockScope lock(m_lock);
  if (command != nullptr) command->Execute();
  return true;
}

bool CMutexThreadInvoker::InvokeAsync(Core::ICommand* command, bool owned) {
  return InvokeSync(command, owned);
}

}  // namespace Wexel::System

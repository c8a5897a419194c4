// Periodic commands.
#pragma once

#include "core/Command.h"

namespace Wexel::System {

// Runs each registered command about once per period on the provider's thread
// until it is removed. The provider does not own the commands; RemoveTimer with
// destroy set deletes the command (also when it was not registered).
class ITimerProvider {
 public:
  virtual void AddTimer(int periodMs, Core::ICommand* command) = 0;
  virtual void RemoveTimer(Core::ICommand* command, bool destroy) = 0;
  virtual ~ITimerProvider() = default;
};

}  // namespace Wexel::System

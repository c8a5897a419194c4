// Running commands on a particular thread.
#pragma once

#include "core/Command.h"

namespace Wexel::System {

// Runs commands on the thread the invoker stands for. With owned set, the invoker
// takes the command over and deletes it after running it, or at once when it
// cannot run it. No invocation throws: failure is the false result.
class IThreadInvoker {
 public:
  // Runs the command on the invoker's thread and returns after it ran.
  virtual bool InvokeSync(Core::ICommand* command, bool owned) = 0;
  // Arranges for the command to run on the invoker's thread later; true when accepted.
  virtual bool InvokeAsync(Core::ICommand* command, bool owned) = 0;
  virtual bool IsCurrentThread() = 0;
  virtual ~IThreadInvoker() = default;
};

// A command that, when executed, hands its inner command (not owned) to an
// invoker's InvokeAsync, so that the inner command runs later on that thread.
template <class T = Core::ICommand>
class TAsyncCommand : public virtual Core::ICommand {
 public:
  TAsyncCommand(IThreadInvoker* invoker, T* command) noexcept : m_invoker(invoker), m_command(command) {}
  void Execute() override {
    if (m_invoker != nullptr && m_command != nullptr) m_invoker->InvokeAsync(m_command, false);
  }

 private:
  IThreadInvoker* m_invoker;
  T* m_command;
};

}  // namespace Wexel::System

// An invoker that runs every command at once on the calling thread, under a lock.
#pragma once

#include "core/CriticalSection.h"
#include "core/ThreadInvoker.h"

namespace Wexel::System {

class CMutexThreadInvoker : public virtual IThreadInvoker {
 public:
  bool InvokeSync(Core::ICommand* command, bool owned) override;
  // The same as InvokeSync: runs at once.
  bool InvokeAsync(Core::ICommand* command, bool owned) override;
  // Every thread is the invoker's thread.
  bool IsCurrentThread() override { return true; }

  // The lock every call runs under, for objects that share it with the invoker.
  System::CCriticalSection& GetLock() noexcept { return m_lock; }

 private:
  CCriticalSection m_lock;
};

}  // namespace Wexel::System

// A timer provider that owns a message-loop thread and runs its commands on a
// given invoker's thread.
#pragma once

#include "core/Enable.h"
#include "core/MTEventProvider.h"
#include "core/MessageLoop.h"
#include "core/TimerWithThreadSynchronization.h"

namespace Wexel::System {

// The loop thread measures the periods; the commands run on the invoker's thread,
// at most one waiting call per command. The loop thread runs exactly while the
// timer is enabled; registered commands stay while it is stopped and resume with it.
class CThreadedTimer : public virtual ITimerProvider, public virtual Core::IEnable {
 public:
  // Null clock: the system's monotonic clock.
  CThreadedTimer(IThreadInvoker* invoker, bool enabled, IMonotonicClock* clock = nullptr);
  CThreadedTimer(const CThreadedTimer&) = delete;
  CThreadedTimer& operator=(const CThreadedTimer&) = delete;
  // Stops the loop before it goes.
  ~CThreadedTimer() override;

  void AddTimer(int periodMs, Core::ICommand* command) override;
  void RemoveTimer(Core::ICommand* command, bool destroy) override;

  void Enable(bool enable) override;
  bool IsEnabled() override { return m_enabled; }
  Core::IEventProvider& GetEnableEvents() override { return m_enableEvents; }

  CMessageLoop& GetLoop() noexcept { return m_loop; }

 private:
  IThreadInvoker* m_invoker;
  CMessageLoop m_loop;
  CTimerWithThreadSynchronization m_sync;
  bool m_enabled;
  CMTEventProvider m_enableEvents;
};

}  // namespace Wexel::System

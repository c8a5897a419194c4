/*
 * Chains a message loop that measures periods to a synchronisation object that carries the ticks
 * to the invoker's thread.
 */
#include "core/ThreadedTimer.h"

namespace Wexel::System {

CThreadedTimer::CThreadedTimer(IThreadInvoker* invoker, bool enabled, IMonotonicClock* clock)
    : m_invoker(invoker), m_loop(clock), m_sync(&m_loop, invoker), m_enabled(enabled) {
  if (enabled) m_loop.Start(-1.0f);
}

// Members go in reverse order, so m_sync still finds m_loop when it unregisters its adapters.
CThreadedTimer::~CThreadedTimer() { m_loop.Stop(); }

void CThreadedTimer::AddTimer(int periodMs, Core::ICommand* command) { m_sync.AddTimer(periodMs, command); }

void CThreadedTimer::RemoveTimer(Core::ICommand* command, bool destroy) {
  m_sync.RemoveTimer(command, destroy);
}

void CThreadedTimer::Enable(bool enable) {
  if (enable == m_enabled) return;
  m_enabled = enable;
  if (enable)
    m_loop.Start(-1.0f);
  else
    m_loop.Stop();
  m_enableEvents.Notify();
}

}  // namespace Wexel::System

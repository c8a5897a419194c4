/*
 * Collects requests in one flag that the provider's tick clears before it runs the command.
 */
#include "core/TimerCommandAdapter.h"

namespace Wexel::System {

CTimerCommandAdapter::CTimerCommandAdapter(ITimerProvider* provider, Core::ICommand* command, bool owned)
    : m_provider(provider), m_command(command), m_owned(owned) {
  if (m_provider) m_provider->AddTimer(m_periodMs, &m_tick);
}

CTimerCommandAdapter::~CTimerCommandAdapter() {
  // m_tick is a member, so it leaves the provider before it goes and is not deleted.
  if (m_provider) m_provider->RemoveTimer(&m_tick, false);
  if (m_owned) delete m_command;
}

void CTimerCommandAdapter::SetRefreshTime(int milliseconds) {
  if (m_provider) m_provider->RemoveTimer(&m_tick, false);
  m_periodMs = milliseconds;
  if (m_provider) m_provider->AddTimer(m_periodMs, &m_tick);
}

void CTimerCommandAdapter::Tick() {
  // A request made while disabled stays pending and runs after enabling.
  if (!m_enabled || !m_command) return;
  if (m_pending.exchange(false, std::memory_order_acq_rel)) m_command->Execute();
}

}  // namespace Wexel::System

/*
 * Drives a list of timers from one tick of an underlying provider. Adding or removing a timer
 * recomputes the base tick, and a change of it registers the serializer anew; each tick then adds
 * the base to the entries' elapsed times and runs those that are due. A cursor and a record of the
 * running command let commands change the list from inside a tick.
 */
#include "core/TimerSerializer.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>

namespace Wexel::System {

int CTimerSerializer::RoundPeriod(int periodMs) noexcept {
  if (periodMs <= 10) return 10;
  // In 64 bits: the round-up overflows an int near its maximum; the result is the
  // largest multiple of 10 an int holds at most.
  constexpr std::int64_t kLongest = std::numeric_limits<int>::max() / 10 * 10;
  // 11 becomes 20 / 10 * 10 = 20, while 20 becomes 29 / 10 * 10 = 20 and stays.
  const std::int64_t rounded = (static_cast<std::int64_t>(periodMs) + 9) / 10 * 10;
  return static_cast<int>(std::min(rounded, kLongest));
}

CTimerSerializer::CTimerSerializer(ITimerProvider* provider, bool enabled)
    : m_cursor(m_timers.end()), m_provider(provider), m_enabled(enabled) {}

CTimerSerializer::~CTimerSerializer() {
  if (m_provider != nullptr && m_baseTick > 0 && m_enabled) m_provider->RemoveTimer(this, false);
}

void CTimerSerializer::SetBaseTick(int baseTick) {
  if (baseTick == m_baseTick) return;
  m_baseTick = baseTick;
  if (m_enabled) {
    // The provider takes a period only at registration, so leaving and joining again passes the
    // new one; listeners of the enable events hear both steps.
    Enable(false);
    Enable(true);
  }
}

void CTimerSerializer::AddTimer(int periodMs, Core::ICommand* command) {
  if (command == nullptr) return;
  const int period = RoundPeriod(periodMs);
  m_timers.push_back(Entry{command, 0, period});
  // Periods 20 and 30 give a base of 10: the first runs on every second tick, the second on every
  // third.
  int base = m_baseTick == -1 ? period : std::gcd(m_baseTick, period);
  if (base == 0) base = 10;
  SetBaseTick(base);
}

void CTimerSerializer::RemoveTimer(Core::ICommand* command, bool destroy) {
  if (command == nullptr) return;
  for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
    if (it->command != command) continue;
    // The tick would go on from an erased entry otherwise.
    if (m_ticking && it == m_cursor) ++m_cursor;
    m_timers.erase(it);
    break;
  }
  if (destroy) {
    // A command that removes itself from inside its own run is deleted once it returns.
    if (command == m_running)
      m_deleteRunning = true;
    else
      delete command;
  }
  if (m_timers.empty()) {
    if (m_provider != nullptr) m_provider->RemoveTimer(this, false);
    // With -1 the next AddTimer sees a changed base and, while enabled, registers the serializer
    // again.
    m_baseTick = -1;
    return;
  }
  int base = 0;
  for (const Entry& entry : m_timers) base = std::gcd(base, entry.periodMs);
  SetBaseTick(base < 10 ? 10 : base);
}

void CTimerSerializer::Enable(bool enable) {
  if (enable == m_enabled) return;
  m_enabled = enable;
  if (m_provider != nullptr) {
    if (enable && m_baseTick > 0)
      m_provider->AddTimer(m_baseTick, this);
    else
      m_provider->RemoveTimer(this, false);
  }
  m_enableEvents.Notify();
}

void CTimerSerializer::Execute() {
  if (m_baseTick <= 0) return;
  const bool outer = !m_ticking;
  // Copied, since a command may change m_baseTick during the tick.
  const int base = m_baseTick;
  m_ticking = true;
  m_cursor = m_timers.begin();
  while (m_cursor != m_timers.end()) {
    Entry& entry = *m_cursor;
    // Moved on before the run, which may erase this entry.
    ++m_cursor;
    entry.elapsedMs += base;
    if (entry.elapsedMs >= entry.periodMs) {
      entry.elapsedMs = 0;
      // The entry may be removed by its own command: nothing of it is used after.
      RunEntry(entry.command);
    }
  }
  if (outer) m_ticking = false;
}

void CTimerSerializer::RunEntry(Core::ICommand* command) {
  // Restores the outer run's record also when the command throws.
  struct RunScope {
    CTimerSerializer& self;
    Core::ICommand* command;
    Core::ICommand* outerRunning;
    bool outerDelete;
    ~RunScope() {
      if (self.m_deleteRunning) delete command;
      self.m_running = outerRunning;
      self.m_deleteRunning = outerDelete;
    }
  } scope{*this, command, m_running, m_deleteRunning};
  // Only now, after scope has saved the outer run's values.
  m_running = command;
  m_deleteRunning = false;
  command->Execute();
}

void CTimerSerializer::SetTimerProvider(ITimerProvider* provider) {
  const bool wasEnabled = m_enabled;
  // Leaves the old provider while m_provider still names it.
  Enable(false);
  m_provider = provider;
  if (wasEnabled) Enable(true);
}

void CTimerSerializer::ResetElapsed() {
  for (Entry& entry : m_timers) entry.elapsedMs = 0;
}

}  // namespace Wexel::System

#include "core/PreciseCPUWatch.h"

#include "platform/MonotonicClock.h"

namespace Wexel::System {

namespace {

class CSystemClock : public IMonotonicClock {
 public:
  std::int64_t GetTicks() override { return Platform::MonotonicNanoseconds(); }
  std::int64_t GetFrequency() override { return Platform::kMonotonicFrequency; }
};

}  // namespace

IMonotonicClock& GetSystemClock() noexcept {
  static CSystemClock clock;
  return clock;
}

CPreciseCPUWatch::CPreciseCPUWatch(IMonotonicClock* clock)
    : m_clock(clock != nullptr ? clock : &GetSystemClock()), m_frequency(m_clock->GetFrequency()) {
  const std::int64_t first = m_clock->GetTicks();
  const std::int64_t second = m_clock->GetTicks();
  m_overhead = second > first ? second - first : 0;
}

void CPreciseCPUWatch::Start() {
  m_running = true;
  m_start = m_clock->GetTicks();
}

void CPreciseCPUWatch::Stop() {
  if (!m_running) return;
  m_stop = m_clock->GetTicks();
  m_running = false;
}

void CPreciseCPUWatch::RestartStopped() {
  m_start = m_clock->GetTicks();
  m_stop = m_start + m_overhead;
  m_running = false;
}

std::int64_t CPreciseCPUWatch::GetElapsedTicks() {
  const std::int64_t end = m_running ? m_clock->GetTicks() : m_stop;
  const std::int64_t elapsed = end - m_overhead - m_start;
  return elapsed > 0 ? elapsed : 0;
}

double CPreciseCPUWatch::GetElapsedSeconds() {
  return static_cast<double>(GetElapsedTicks()) / static_cast<double>(m_frequency);
}

}  // namespace Wexel::System

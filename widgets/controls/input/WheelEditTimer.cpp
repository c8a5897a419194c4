#include "widgets/controls/input/WheelEditTimer.h"

namespace Wexel::DataModel::GUIWidgets {

bool CWheelEditTimer::Notch() {
  if (m_delayMs != 0 && m_timers != nullptr && !m_pending) {
    m_timers->AddTimer(m_delayMs, &m_tick);
    m_pending = true;
    m_idle = true;
  } else {
    // A notch while the timer runs: the next tick only marks the wheel idle again.
    m_idle = false;
  }
  return m_pending;
}

void CWheelEditTimer::Stop() {
  if (!m_pending) return;
  if (m_timers != nullptr) m_timers->RemoveTimer(&m_tick, false);
  m_pending = false;
}

void CWheelEditTimer::Finish() {
  if (!m_pending) return;
  Stop();
  m_capture->EndCapture();
}

void CWheelEditTimer::OnTick() {
  if (m_idle) Finish();
  m_idle = true;
}

}  // namespace Wexel::DataModel::GUIWidgets

// Keeps a wheel edit open while the notches keep coming, so that a host sees one
// gesture: the capture ends at the first tick that finds no notch since the tick before,
// one to two delays after the last notch.
#pragma once

#include "core/CaptureObject.h"
#include "core/Command.h"
#include "core/TimerProvider.h"

namespace Wexel::DataModel::GUIWidgets {

class CWheelEditTimer {
 public:
  // Neither is owned; timers may be null (every notch is then a whole edit).
  CWheelEditTimer(System::ITimerProvider* timers, Core::ICapture* capture) noexcept
      : m_timers(timers), m_capture(capture) {}
  CWheelEditTimer(const CWheelEditTimer&) = delete;
  CWheelEditTimer& operator=(const CWheelEditTimer&) = delete;
  // Ends a pending edit, so that no tick reaches a destroyed owner.
  ~CWheelEditTimer() { Finish(); }

  // 0 ends each notch's edit at once.
  void SetDelay(int ms) noexcept { m_delayMs = ms; }
  int GetDelay() const noexcept { return m_delayMs; }
  // Called for each notch after its begin of capture; false: the caller ends it now.
  bool Notch();
  bool IsPending() const noexcept { return m_pending; }
  // Drops the timer without ending the capture (the caller ends it).
  void Stop();
  // Drops the timer and ends the capture it kept open.
  void Finish();

 private:
  void OnTick();

  System::ITimerProvider* m_timers;
  Core::ICapture* m_capture;
  int m_delayMs = 200;
  bool m_pending = false;
  bool m_idle = false;
  Core::TCommand<CWheelEditTimer> m_tick{this, &CWheelEditTimer::OnTick};
};

}  // namespace Wexel::DataModel::GUIWidgets

// Recorders of the recent past: a curve of a parameter's values over time and a
// surface of a curve's shapes over time, sampled on a timer into a fixed ring.
#pragma once

#include <cstdint>

#include "core/Command.h"
#include "core/Enable.h"
#include "core/EventProvider.h"
#include "core/PreciseCPUWatch.h"
#include "core/TimerProvider.h"
#include "datamodel/CaptureObject.h"
#include "datamodel/CurveInfo.h"
#include "math/SweptValues.h"

namespace Wexel::DataModel::Objects {

// The longest history kept, in samples, whatever duration and period ask for.
inline constexpr std::uint32_t kMaxRecordedSamples = 1u << 16;
// Shortest sampling period: periods are whole multiples of 10 ms for the timers.
inline constexpr int kMinRecordPeriodMs = 10;

// The shared part: timer, stopwatch, pause, events. Sample times are seconds since
// construction in double precision; pausing does not stop the stopwatch, so the
// function interpolates across a pause.
class CRecorderOverTime : public virtual Core::IRefreshTime {
 public:
  CRecorderOverTime(System::ITimerProvider* timers, System::IMonotonicClock* clock);
  CRecorderOverTime(const CRecorderOverTime&) = delete;
  CRecorderOverTime& operator=(const CRecorderOverTime&) = delete;
  ~CRecorderOverTime() override;

  // Periods below 10 ms (0, negative) become 10 ms; the history is emptied.
  void SetRefreshTime(int milliseconds) override;
  int GetRefreshTime() override { return static_cast<int>(m_period); }
  void SetPaused(bool paused) noexcept { m_running = !paused; }
  bool IsPaused() const noexcept { return !m_running; }
  // Takes one sample now (what the timer runs).
  void Tick();

 protected:
  // The number of samples for a window and a period, capped.
  static std::uint32_t SampleCount(double windowSeconds, double periodMs);
  // True when an input is connected and a sample was added at time.
  virtual bool Sample(double time) = 0;
  virtual void OnCapacityChanged() = 0;

  void StartTimer(int milliseconds);

  mutable Core::CEventProvider m_valueChanged;
  mutable Core::CEventProvider m_beginCapture;
  mutable Core::CEventProvider m_endCapture;
  double m_period;
  double m_windowSeconds = 0.0;

 private:
  System::ITimerProvider* m_timers;
  Core::TCommand<CRecorderOverTime> m_tick{this, &CRecorderOverTime::Tick};
  bool m_registered = false;
  bool m_running = true;
  System::CPreciseCPUWatch m_watch;
};

// For x seconds in the past (-duration..0), the value the parameter had then.
class CCurveFromParamOverTime
    : public CRecorderOverTime,
      public virtual TIConstCaptureObjectWrapper<const Math::IFunction&, IConstCurveInfo> {
 public:
  // The clock is for tests (null: the system clock); it must outlive the recorder.
  CCurveFromParamOverTime(const IConstCaptureParam* param, System::ITimerProvider* timers,
                          System::IMonotonicClock* clock = nullptr);
  ~CCurveFromParamOverTime() override;

  void ConnectParam(const IConstCaptureParam* param);
  // The window; empties the history and sets the time axis -duration..0 s.
  void SetDuration(int milliseconds);

  Core::IEventProvider& GetValueChangedEvents() const override { return m_valueChanged; }
  const Math::IFunction& GetValue() const override { return m_history; }
  Core::IEventProvider& GetBeginCaptureEvents() const override { return m_beginCapture; }
  Core::IEventProvider& GetEndCaptureEvents() const override { return m_endCapture; }
  bool IsCapturing() const override { return false; }
  const IConstCurveInfo& GetInfo() const override { return m_info; }
  const IConstCurveInfo& GetConstInfo() const override { return m_info; }
  // The description's name.
  char* GetValueAsText() const override;
  CCurveInfo& GetInfoObject() noexcept { return m_info; }
  const Math::CSweptValues& GetHistory() const noexcept { return m_history; }

  void Disconnect() override;

 protected:
  bool Sample(double time) override;
  void OnCapacityChanged() override;

 private:
  void CopyParamDescription();

  const IConstCaptureParam* m_param = nullptr;
  Math::CSweptValues m_history;
  CCurveInfo m_info;
  Core::TCommand<CCurveFromParamOverTime> m_descriptionListener{
      this, &CCurveFromParamOverTime::CopyParamDescription};
};

// For x seconds in the past and a position y on the curve's x axis, the value the
// curve had at y then.
class CCaptureSurfaceFromCurveOverTime
    : public CRecorderOverTime,
      public virtual TIConstCaptureObjectWrapper<const Math::IBinaryFunction&, IConstSurfaceInfo> {
 public:
  CCaptureSurfaceFromCurveOverTime(const IConstCaptureCurve* curve, System::ITimerProvider* timers,
                                   System::IMonotonicClock* clock = nullptr);
  ~CCaptureSurfaceFromCurveOverTime() override;

  void ConnectCurve(const IConstCaptureCurve* curve);
  void SetDuration(int milliseconds);

  Core::IEventProvider& GetValueChangedEvents() const override { return m_valueChanged; }
  const Math::IBinaryFunction& GetValue() const override { return m_history; }
  Core::IEventProvider& GetBeginCaptureEvents() const override { return m_beginCapture; }
  Core::IEventProvider& GetEndCaptureEvents() const override { return m_endCapture; }
  bool IsCapturing() const override { return false; }
  const IConstSurfaceInfo& GetInfo() const override { return m_info; }
  const IConstSurfaceInfo& GetConstInfo() const override { return m_info; }
  char* GetValueAsText() const override;
  CSurfaceInfo& GetInfoObject() noexcept { return m_info; }
  const Math::CSweptCurvesFunction& GetHistory() const noexcept { return m_history; }

  // Notifies the listeners (the default becomes the constant 0).
  void Disconnect() override;

 protected:
  bool Sample(double time) override;
  void OnCapacityChanged() override;

 private:
  void CopyCurveDescription();

  const IConstCaptureCurve* m_curve = nullptr;
  Math::CSweptCurvesFunction m_history;
  CSurfaceInfo m_info;
  Core::TCommand<CCaptureSurfaceFromCurveOverTime> m_descriptionListener{
      this, &CCaptureSurfaceFromCurveOverTime::CopyCurveDescription};
};

}  // namespace Wexel::DataModel::Objects

/*
 * Samples a parameter or a curve at regular intervals into a history that can be read as a
 * function of past time. The timer runs Tick, which converts the stopwatch to seconds, lets the
 * derived class store a sample and then notifies the value listeners. Window length and sampling
 * period together set the history's capacity, so a change of either recomputes it. A second path
 * follows the source's description: a listener copies axes and default value again when the source
 * reports a change.
 */
#include "datamodel/RecordedOverTime.h"

#include <cmath>

#include "core/TextFunctions.h"
#include "datamodel/ParamInfo.h"
#include "math/Constant.h"

namespace Wexel::DataModel::Objects {

namespace {

// The time axis: -duration..0 seconds.
CParamInfo TimeAxis(int milliseconds) {
  // A window of 10000 ms gives an axis from -10 to 0 s.
  return CParamInfo(kReal, milliseconds * -0.001, 0.0, 0.0, "time", "s");
}

}  // namespace

// ---- shared part

CRecorderOverTime::CRecorderOverTime(System::ITimerProvider* timers, System::IMonotonicClock* clock)
    : m_period(kMinRecordPeriodMs), m_timers(timers), m_watch(clock) {
  // Started once and not restarted by later settings, so sample times keep one common origin.
  m_watch.Start();
}

CRecorderOverTime::~CRecorderOverTime() {
  // The provider was given the address of m_tick, so it has to let go before that member is
  // destroyed.
  if (m_timers && m_registered) m_timers->RemoveTimer(&m_tick, false);
}

std::uint32_t CRecorderOverTime::SampleCount(double windowSeconds, double periodMs) {
  // A 10 s window at 50 ms gives 10 * 1000 / 50 = 200 samples.
  const double count = std::floor(windowSeconds * 1000.0 / periodMs);
  if (!(count > 0)) return 0;  // also NaN
  // Tested while still a double, since converting a value too large for the integer type is
  // undefined.
  if (count >= kMaxRecordedSamples) return kMaxRecordedSamples;
  return static_cast<std::uint32_t>(count);
}

void CRecorderOverTime::StartTimer(int milliseconds) {
  if (!m_timers) return;
  // Drops the earlier registration first, so a new period replaces the old timer instead of adding
  // a second one.
  if (m_registered) m_timers->RemoveTimer(&m_tick, false);
  m_timers->AddTimer(milliseconds, &m_tick);
  m_registered = true;
}

void CRecorderOverTime::SetRefreshTime(int milliseconds) {
  if (milliseconds < kMinRecordPeriodMs) milliseconds = kMinRecordPeriodMs;
  m_period = milliseconds;
  StartTimer(milliseconds);
  // Pure virtual in this class, so SetRefreshTime is called from the derived constructors and must
  // not be called from the base one.
  OnCapacityChanged();
}

void CRecorderOverTime::Tick() {
  if (!m_running) return;
  const double seconds =
      static_cast<double>(m_watch.GetElapsedTicks()) / static_cast<double>(m_watch.GetFrequency());
  // Without a connected input nothing is stored and the listeners stay quiet.
  if (Sample(seconds)) m_valueChanged.Notify();
}

// ---- curve of a parameter

CCurveFromParamOverTime::CCurveFromParamOverTime(const IConstCaptureParam* param,
                                                 System::ITimerProvider* timers,
                                                 System::IMonotonicClock* clock)
    : CRecorderOverTime(timers, clock) {
  ConnectParam(param);
  // The window is still 0 here, which gives a capacity of 0. SetDuration on the next line brings
  // it to 200 samples.
  SetRefreshTime(50);
  SetDuration(10000);
}

CCurveFromParamOverTime::~CCurveFromParamOverTime() { Disconnect(); }

void CCurveFromParamOverTime::ConnectParam(const IConstCaptureParam* param) {
  // Null keeps the present connection; Disconnect is the way to end it.
  if (!param) return;
  Disconnect();
  // The parameter is not owned. It has to live until Disconnect, which still calls it to remove
  // the listener.
  m_param = param;
  CopyParamDescription();
  m_param->GetInfo().GetChangedEventProvider().AddListener(&m_descriptionListener);
}

// Runs on connecting and again whenever the parameter's description reports a change.
void CCurveFromParamOverTime::CopyParamDescription() {
  if (!m_param) return;
  m_info.SetYInfo(m_param->GetInfo());
  m_history.SetDefaultValue(m_param->GetInfo().GetDefaultValue());
}

void CCurveFromParamOverTime::Disconnect() {
  if (m_param) m_param->GetInfo().GetChangedEventProvider().RemoveListener(&m_descriptionListener);
  m_param = nullptr;
  m_history.SetDefaultValue(0.0);
}

void CCurveFromParamOverTime::SetDuration(int milliseconds) {
  // Set before OnCapacityChanged, which reads it.
  m_windowSeconds = milliseconds * 0.001;
  m_history.SetDuration(m_windowSeconds);
  OnCapacityChanged();
  m_info.SetXInfo(TimeAxis(milliseconds));
}

void CCurveFromParamOverTime::OnCapacityChanged() {
  m_history.SetCapacity(SampleCount(m_windowSeconds, m_period));
}

bool CCurveFromParamOverTime::Sample(double time) {
  if (!m_param) return false;
  m_history.AddValue(time, m_param->GetValue());
  return true;
}

char* CCurveFromParamOverTime::GetValueAsText() const { return Core::DuplicateString(m_info.GetName()); }

// ---- surface of a curve

CCaptureSurfaceFromCurveOverTime::CCaptureSurfaceFromCurveOverTime(const IConstCaptureCurve* curve,
                                                                   System::ITimerProvider* timers,
                                                                   System::IMonotonicClock* clock)
    : CRecorderOverTime(timers, clock) {
  ConnectCurve(curve);
  SetRefreshTime(100);
  SetDuration(10000);
}

CCaptureSurfaceFromCurveOverTime::~CCaptureSurfaceFromCurveOverTime() {
  // Repeats the removal instead of calling Disconnect, which would also notify the value listeners
  // during destruction.
  if (m_curve) m_curve->GetInfo().GetChangedEventProvider().RemoveListener(&m_descriptionListener);
  m_curve = nullptr;
}

void CCaptureSurfaceFromCurveOverTime::ConnectCurve(const IConstCaptureCurve* curve) {
  if (!curve) return;
  // This notifies the value listeners while no curve is connected, before the new one is in place.
  Disconnect();
  m_curve = curve;
  CopyCurveDescription();
  m_curve->GetInfo().GetChangedEventProvider().AddListener(&m_descriptionListener);
}

void CCaptureSurfaceFromCurveOverTime::CopyCurveDescription() {
  if (!m_curve) return;
  const IConstCurveInfo& info = m_curve->GetInfo();
  const Math::CConstantFunction fallback(info.GetYInfo().GetDefaultValue());
  m_history.SetDefaultFunction(&fallback);
  // Time takes the surface's x axis, so the curve's x axis moves to y and its y axis to z.
  m_info.SetYInfo(info.GetXInfo());
  m_info.SetZInfo(info.GetYInfo());
}

void CCaptureSurfaceFromCurveOverTime::Disconnect() {
  if (m_curve) m_curve->GetInfo().GetChangedEventProvider().RemoveListener(&m_descriptionListener);
  m_curve = nullptr;
  m_history.SetDefaultFunction(nullptr);
  m_valueChanged.Notify();
}

void CCaptureSurfaceFromCurveOverTime::SetDuration(int milliseconds) {
  m_windowSeconds = milliseconds * 0.001;
  m_history.SetDuration(m_windowSeconds);
  OnCapacityChanged();
  m_info.SetXInfo(TimeAxis(milliseconds));
  m_valueChanged.Notify();
}

void CCaptureSurfaceFromCurveOverTime::OnCapacityChanged() {
  m_history.SetCapacity(SampleCount(m_windowSeconds, m_period));
}

bool CCaptureSurfaceFromCurveOverTime::Sample(double time) {
  if (!m_curve) return false;
  m_history.AddCurve(time, &m_curve->GetValue());
  return true;
}

char* CCaptureSurfaceFromCurveOverTime::GetValueAsText() const {
  return Core::DuplicateString(m_info.GetName());
}

}  // namespace Wexel::DataModel::Objects

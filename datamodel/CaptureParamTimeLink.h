// Links that glide the target to the source value over a fixed duration, and the
// animator: a parameter whose writes reach a wrapped parameter through such a glide.
#pragma once

#include <cstdint>

#include "core/Command.h"
#include "core/Connect.h"
#include "core/Enable.h"
#include "core/PreciseCPUWatch.h"
#include "core/TimerProvider.h"
#include "datamodel/CaptureObjectLink.h"
#include "datamodel/CaptureParam.h"

namespace Wexel::DataModel {

// Shortest tick period: periods are whole multiples of 10 ms for the timers.
inline constexpr int kMinRefreshTimeMs = 10;

// Instead of copying, Update starts an animation from the target's value to the
// source's; the ticks place the target by the time elapsed on the stopwatch (not by
// counting ticks), linearly. A capture of the source becomes one capture of the
// target lasting until the target has arrived. The tick stays registered for the
// link's whole life; an idle tick costs one flag test.
template <class TSource, class TTarget>
class TCaptureObjectTimeLink : public TBaseCaptureObjectLink<TSource, TTarget>,
                               public virtual Core::IRefreshTime {
  using Base = TBaseCaptureObjectLink<TSource, TTarget>;

 public:
  // The clock is for tests (null: the system clock); both must outlive the link.
  TCaptureObjectTimeLink(System::ITimerProvider* timers, TSource* source, TTarget* target,
                         System::IMonotonicClock* clock = nullptr)
      : Base(source, target), m_watch(clock), m_timers(timers) {
    if (m_timers) m_timers->AddTimer(m_refreshTime, &m_tick);
  }
  ~TCaptureObjectTimeLink() override {
    if (m_timers) m_timers->RemoveTimer(&m_tick, false);
  }

  // Milliseconds; 0 or less moves the target in one step (a running glide ends at once).
  virtual void SetDuration(int milliseconds) {
    const double duration = milliseconds;
    if (duration == m_duration) return;
    const double old = m_duration;
    m_duration = duration;
    if (duration <= 0 && old > 0 && !this->IsPaused()) Tick();
  }
  double GetDuration() const noexcept { return m_duration; }

  // Periods below the timers' 10 ms granularity (0, negative) become 10 ms.
  void SetRefreshTime(int milliseconds) override {
    if (milliseconds < kMinRefreshTimeMs) milliseconds = kMinRefreshTimeMs;
    if (milliseconds == m_refreshTime) return;
    m_refreshTime = milliseconds;
    if (m_timers) {
      m_timers->RemoveTimer(&m_tick, false);
      m_timers->AddTimer(m_refreshTime, &m_tick);
    }
  }
  int GetRefreshTime() override { return m_refreshTime; }

  bool IsAnimating() const noexcept { return m_animating; }
  bool IsStepping() const noexcept { return m_stepping; }
  bool IsEndOfCapturePending() const noexcept { return m_endPending; }

  // One tick: places the target where the elapsed time says.
  void Tick() {
    if (!m_animating) return;
    const double elapsedMs =
        static_cast<double>(m_watch.GetElapsedTicks()) * 1000.0 / static_cast<double>(m_watch.GetFrequency());
    double fraction = m_duration > 0 ? elapsedMs / m_duration : 1.0;
    fraction = fraction < 0 ? 0 : (fraction > 1 ? 1 : fraction);
    if (fraction == 1.0) m_animating = false;
    m_stepping = true;
    const bool differs = ApplyProgress(fraction);
    m_stepping = false;
    if (!differs && fraction < 1.0) m_animating = false;
    // Also when a clamped target never arrived: the glide is over at fraction 1.
    if (!m_animating && m_endPending) ClosePendingCapture();
  }

 protected:
  // Reads start and destination; true when they differ.
  virtual bool ReadEndpoints() = 0;
  // Moves the target to the fraction of the way; true while it still differs from
  // the destination.
  virtual bool ApplyProgress(double fraction) = 0;

  void Update() override {
    m_watch.Start();
    m_animating = ReadEndpoints();
    if (!m_animating && m_endPending) ClosePendingCapture();
    if (m_duration > 0) return;
    Tick();
  }

  void OnSourceBeginCapture() override {
    if (this->m_captureMark) return;
    Base::OnSourceBeginCapture();
    m_endPending = false;
  }

  void OnSourceEndCapture() override {
    if (!this->m_captureMark) return;
    if (m_animating) {
      m_endPending = true;
      return;
    }
    Base::OnSourceEndCapture();
  }

 private:
  void ClosePendingCapture() {
    this->m_captureMark = false;
    if (this->m_captureEnabled && this->m_target) this->m_target->EndCapture();
    m_endPending = false;
  }

  System::CPreciseCPUWatch m_watch;
  bool m_animating = false;
  bool m_stepping = false;
  bool m_endPending = false;
  System::ITimerProvider* m_timers;
  double m_duration = 250.0;
  int m_refreshTime = 50;
  Core::TCommand<TCaptureObjectTimeLink> m_tick{this, &TCaptureObjectTimeLink::Tick};
};

}  // namespace Wexel::DataModel

namespace Wexel::DataModel::Objects {

// The time link of parameters.
class CCaptureParamTimeLink : public TCaptureObjectTimeLink<IConstCaptureParam, ICaptureParam> {
 public:
  CCaptureParamTimeLink(System::ITimerProvider* timers, IConstCaptureParam* source = nullptr,
                        ICaptureParam* target = nullptr, System::IMonotonicClock* clock = nullptr);
  ~CCaptureParamTimeLink() override;

 protected:
  bool ReadEndpoints() override;
  bool ApplyProgress(double fraction) override;

 private:
  double m_start = 0.0;
  double m_destination = 0.0;
};

// A writable parameter wrapping another: its own value is the latest one written,
// while the wrapped parameter glides to it. A change of the wrapped parameter that
// does not come from the glide becomes the animator's value, without a glide.
// Disabled, the animator moves the wrapped parameter in one step.
class CCaptureParamAnimation : public virtual TICaptureObjectWrapper<double, IConstParamInfo>,
                               public virtual Core::TIConnect<ICaptureParam>,
                               public virtual Core::IEnable,
                               public virtual IDisconnectAndPause,
                               public virtual Core::IRefreshTime {
 public:
  CCaptureParamAnimation(System::ITimerProvider* timers, ICaptureParam* target = nullptr,
                         System::IMonotonicClock* clock = nullptr);
  CCaptureParamAnimation(const CCaptureParamAnimation&) = delete;
  CCaptureParamAnimation& operator=(const CCaptureParamAnimation&) = delete;
  ~CCaptureParamAnimation() override;

  // Values
  Core::IEventProvider& GetValueChangedEvents() const override { return m_valueChanged; }
  double GetValue() const override { return m_value; }
  void SetValue(double value) override;
  void SetValueLocked(double value) override { SetValue(value); }
  // Parsed by the description's converter, clamped into its range; unreadable text
  // changes nothing.
  void SetValueFromText(const char* text) override;
  const IConstParamInfo& GetInfo() const override { return m_info; }
  const IConstParamInfo& GetConstInfo() const override { return m_info; }
  char* GetValueAsText() const override;

  // Captures
  Core::IEventProvider& GetBeginCaptureEvents() const override { return m_beginCapture; }
  Core::IEventProvider& GetEndCaptureEvents() const override { return m_endCapture; }
  bool IsCapturing() const override { return m_capturing; }
  void BeginCapture() override;
  void EndCapture() override;

  void Connect(ICaptureParam* target) override;
  void Disconnect() override;

  bool IsEnabled() override { return m_enabled; }
  Core::IEventProvider& GetEnableEvents() override { return m_enableEvents; }
  void Enable(bool enable) override;
  void SetPaused(bool paused) override { m_link.SetPaused(paused); }
  void SetRefreshTime(int milliseconds) override { m_link.SetRefreshTime(milliseconds); }
  int GetRefreshTime() override { return m_link.GetRefreshTime(); }

  void SetDuration(int milliseconds);
  // A type code 0..3 that replaces the wrapped parameter's type; others mean none.
  void SetTypeOverride(std::int32_t type);
  // The description, for the creator to fill before a target is connected.
  CParamInfo& GetInfoObject() noexcept { return m_info; }
  CCaptureParamTimeLink& GetTimeLink() noexcept { return m_link; }

 private:
  void OnTargetChanged();
  void OnTargetDescriptionChanged();
  void CopyTargetDescription();

  CParamInfo m_info;
  std::int32_t m_typeOverride = -1;
  double m_value = 0.0;
  bool m_capturing = false;
  bool m_enabled = true;
  int m_duration = 250;
  mutable Core::CEventProvider m_valueChanged;
  mutable Core::CEventProvider m_beginCapture;
  mutable Core::CEventProvider m_endCapture;
  Core::CEventProvider m_enableEvents;
  CCaptureParamTimeLink m_link;
  Core::TCommand<CCaptureParamAnimation> m_targetChanged{this, &CCaptureParamAnimation::OnTargetChanged};
  Core::TCommand<CCaptureParamAnimation> m_targetDescriptionChanged{
      this, &CCaptureParamAnimation::OnTargetDescriptionChanged};
  bool m_settingOwnValue = false;
};

}  // namespace Wexel::DataModel::Objects

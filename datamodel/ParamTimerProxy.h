// Parameters that change on threads the editor does not own (host automation, the audio
// thread), seen by the editor as ordinary captured parameters whose events fire only on
// the thread of a timer provider: each tick copies what changed and notifies.
#pragma once

#include <atomic>

#include "core/CriticalSection.h"
#include "core/Enable.h"
#include "core/TimerProvider.h"
#include "datamodel/CaptureObject.h"
#include "datamodel/CaptureObjectTimerProxy.h"
#include "datamodel/ProxyValueUpdate.h"

namespace Wexel::DataModel::Objects {

// The read-only proxy. The source and the timer provider are not owned and outlive it.
// The source's listeners only set atomic flags (no lock, no allocation); everything the
// proxy notifies happens in Tick, on the timer's thread.
class CConstCaptureParamTimerProxy : public virtual TIConstCaptureObjectTimerProxy<IConstCaptureParam> {
 public:
  CConstCaptureParamTimerProxy(IConstCaptureParam* source, System::ITimerProvider* timers);
  CConstCaptureParamTimerProxy(const CConstCaptureParamTimerProxy&) = delete;
  CConstCaptureParamTimerProxy& operator=(const CConstCaptureParamTimerProxy&) = delete;
  // Fires nothing.
  ~CConstCaptureParamTimerProxy() override;

  // Refreshes while running, when a change or capture transition was signalled or it polls.
  virtual void Tick();

  // The cached value; never reads the source.
  double GetValue() const override { return m_cached; }
  Core::IEventProvider& GetValueChangedEvents() const override { return m_valueChanged; }
  Core::IEventProvider& GetBeginCaptureEvents() const override { return m_beginCapture; }
  Core::IEventProvider& GetEndCaptureEvents() const override { return m_endCapture; }
  bool IsCapturing() const override { return m_capturing; }
  const IConstParamInfo& GetInfo() const override { return m_source->GetInfo(); }
  const IConstParamInfo& GetConstInfo() const override { return m_source->GetConstInfo(); }
  // The source's text of its own current value.
  char* GetValueAsText() const override { return m_source->GetValueAsText(); }

  // Takes a signalled change (or, polling, a changed value) and capture transitions; a
  // begin is notified before the value, an end after it.
  void UpdateValue() override;
  void SetChanged(bool changed) override;
  // Replaces the timer command, also for the same period.
  void SetRefreshTime(int milliseconds) override;
  int GetRefreshTime() override { return m_refreshMs; }

  void SetPaused(bool paused) { m_running = !paused; }
  bool IsPaused() const noexcept { return !m_running; }
  // Polled values are read every tick and announced only when they differ.
  void SetPolling(bool polling) { m_polling = polling; }
  bool IsPolling() const noexcept { return m_polling; }

 protected:
  void NotifyValueChanged() { m_valueChanged.Notify(); }
  void NotifyBeginCapture() { m_beginCapture.Notify(); }
  void NotifyEndCapture() { m_endCapture.Notify(); }

  // What a tick reads first, side by side: a tick with nothing signalled and nothing to poll
  // ends there, without the lock (most of a window's proxies, most ticks).
  bool m_running = true;
  bool m_polling = false;
  bool m_capturing = false;
  std::atomic<bool> m_changePending{false};
  std::atomic<bool> m_capturePending{false};
  std::atomic<bool> m_sourceCapturing{false};
  // The first value signalled since the last tick: a pulse that came back before the tick
  // is still announced as its two values.
  std::atomic<bool> m_seenPending{false};
  std::atomic<double> m_seen{0.0};
  double m_cached = 0.0;
  mutable Core::CEventProvider m_valueChanged;
  mutable Core::CEventProvider m_beginCapture;
  mutable Core::CEventProvider m_endCapture;

 private:
  void OnSourceValue();
  void OnSourceBegin() { OnSourceCapture(true); }
  void OnSourceEnd() { OnSourceCapture(false); }
  void OnSourceCapture(bool capturing) {
    m_sourceCapturing.store(capturing, std::memory_order_release);
    m_capturePending.store(true, std::memory_order_release);
  }

  IConstCaptureParam* m_source;
  System::ITimerProvider* m_timers;
  Core::TCommand<CConstCaptureParamTimerProxy> m_valueListener{this,
                                                               &CConstCaptureParamTimerProxy::OnSourceValue};
  Core::ICommand* m_timerCommand = nullptr;
  Core::TCommand<CConstCaptureParamTimerProxy> m_beginListener{this,
                                                               &CConstCaptureParamTimerProxy::OnSourceBegin};
  Core::TCommand<CConstCaptureParamTimerProxy> m_endListener{this,
                                                             &CConstCaptureParamTimerProxy::OnSourceEnd};
  int m_refreshMs = 50;
  System::CCriticalSection m_lock;
  bool m_updatesEnabled = true;
};

// The writable proxy: writes, texts and edits go straight to the source on the caller's
// thread, which must be the timer's thread.
class CCaptureParamTimerProxy : public CConstCaptureParamTimerProxy,
                                public virtual TICaptureObjectTimerProxy<IConstCaptureParam, ICaptureParam> {
 public:
  CCaptureParamTimerProxy(ICaptureParam* source, System::ITimerProvider* timers);

  // Notifies at once when the value changed; the source's own signal of this write is
  // not announced again. The cache takes what the source stored (its clamp included).
  void SetValue(double value) override;
  void SetValueLocked(double value) override;
  // The source parses, clamps and sets; then the cache follows at once unless paused.
  void SetValueFromText(const char* text) override;
  void BeginCapture() override;
  void EndCapture() override;

 private:
  void Write(double value, bool locked);

  ICaptureParam* m_writable;
};

}  // namespace Wexel::DataModel::Objects

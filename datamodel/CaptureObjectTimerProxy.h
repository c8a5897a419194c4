// Timer proxies: a value that other threads change, seen on the thread of a timer
// provider as an ordinary capture object whose events fire only there. The source's
// listeners only set atomic flags (no lock, no allocation, whatever thread fires
// them); each tick publishes what happened since the last one.
#pragma once

#include <atomic>

#include "core/CaptureObjectFactory.h"
#include "core/CriticalSection.h"
#include "core/Enable.h"
#include "core/TimerProvider.h"
#include "core/ValueFactory.h"
#include "datamodel/CaptureObject.h"
#include "datamodel/CaptureObjectMTProxy.h"

namespace Wexel::DataModel {

template <class TRead>
class TIConstCaptureObjectTimerProxy : public virtual TIConstCaptureObjectProxy<TRead>,
                                       public virtual Core::IRefreshTime {};

template <class TRead, class TWrite>
class TICaptureObjectTimerProxy : public virtual TICaptureObjectProxy<TRead, TWrite>,
                                  public virtual Core::IRefreshTime {};

// Shortest refresh period a skin can set; shorter ones would flood the thread.
inline constexpr int kMinimumRefreshMs = 10;
inline constexpr int kDefaultRefreshMs = 50;

// The read-only proxy of a text, curve, surface or custom property over the source's
// copy-handing face: every read of the source is a copy the source makes under its own
// lock, so a writer on another thread never replaces the value during the copy. The
// source and the timer provider are not owned and outlive the proxy.
template <class TConstInfo>
class TConstCaptureObjectTimerProxy
    : public virtual TIConstCaptureObjectTimerProxy<
          TIConstCaptureObject<typename TCaptureKind<TConstInfo>::ValueType, TConstInfo>> {
 public:
  using Kind = TCaptureKind<TConstInfo>;
  using ValueType = typename Kind::ValueType;
  using Source = TIConstCaptureObjectFactory<ValueType, TConstInfo>;
  using CopyTraits = Core::TValueCopy<ValueType>;
  using Copy = typename CopyTraits::Type;

  TConstCaptureObjectTimerProxy(const Source* source, System::ITimerProvider* timers)
      : m_source(source), m_timers(timers) {
    m_source->GetBeginCaptureEvents().AddListener(&m_beginListener);
    m_source->GetEndCaptureEvents().AddListener(&m_endListener);
    m_source->GetValueChangedEvents().AddListener(&m_valueListener);
    m_timerCommand = NewTimerCommand();
    m_timers->AddTimer(m_refreshMs, m_timerCommand);
    // An edit already under way is not announced.
    m_capturing = m_source->IsCapturing();
    m_sourceCapturing.store(m_capturing, std::memory_order_release);
  }
  TConstCaptureObjectTimerProxy(const TConstCaptureObjectTimerProxy&) = delete;
  TConstCaptureObjectTimerProxy& operator=(const TConstCaptureObjectTimerProxy&) = delete;
  ~TConstCaptureObjectTimerProxy() override {
    // A thread-safe provider waits for a notification that runs now; none follows.
    m_source->GetBeginCaptureEvents().RemoveListener(&m_beginListener);
    m_source->GetEndCaptureEvents().RemoveListener(&m_endListener);
    m_source->GetValueChangedEvents().RemoveListener(&m_valueListener);
    m_timers->RemoveTimer(m_timerCommand, true);
    m_timerCommand = nullptr;
    ReleaseCache();
  }

  // The cached copy, fetched from the source when the cache is empty; valid until the
  // next refresh or write.
  ValueType GetValue() const override {
    auto* self = const_cast<TConstCaptureObjectTimerProxy*>(this);
    if (!m_hasCache) {
      self->m_cache = m_source->CreateValue();
      self->m_hasCache = true;
    }
    if constexpr (std::is_pointer_v<ValueType>) {
      return m_cache;
    } else {
      // A source that holds no value yet reads as its description's default.
      return m_cache ? *m_cache : m_source->GetInfo().GetDefaultValue();
    }
  }
  Core::IEventProvider& GetValueChangedEvents() const override { return m_valueChanged; }
  Core::IEventProvider& GetBeginCaptureEvents() const override { return m_beginCapture; }
  Core::IEventProvider& GetEndCaptureEvents() const override { return m_endCapture; }
  bool IsCapturing() const override { return m_capturing; }
  const TConstInfo& GetInfo() const override { return m_source->GetInfo(); }
  const TConstInfo& GetConstInfo() const override { return m_source->GetInfo(); }
  char* GetValueAsText() const override { return m_source->GetValueAsText(); }

  // The tick. A begin of capture is announced before the value change of the same
  // tick, an end after it; only the net change between two ticks is announced.
  void OnTimer() {
    if (!m_active) return;
    const bool was = m_capturing;
    m_capturing = m_sourceCapturing.load(std::memory_order_acquire);
    if (was != m_capturing && m_capturing) m_beginCapture.Notify();
    UpdateValue();
    if (was != m_capturing && !m_capturing) m_endCapture.Notify();
  }
  // Empties the cache after a signalled change; the next read copies the new value.
  void UpdateValue() override {
    // Most ticks find nothing signalled: they end here, without the lock.
    if (!m_sourceChanged.load(std::memory_order_acquire)) return;
    System::CLockScope hold(m_lock);
    if (!m_updateGate) return;
    if (!m_sourceChanged.exchange(false, std::memory_order_acq_rel)) return;
    ReleaseCache();
    m_valueChanged.Notify();
  }
  void SetChanged(bool changed) override {
    System::CLockScope hold(m_lock);
    m_updateGate = changed;
  }
  // Replaces the timer, also for the same period.
  void SetRefreshTime(int milliseconds) override {
    if (milliseconds < kMinimumRefreshMs) milliseconds = kMinimumRefreshMs;
    m_timers->RemoveTimer(m_timerCommand, true);
    m_timerCommand = NewTimerCommand();
    m_timers->AddTimer(milliseconds, m_timerCommand);
    m_refreshMs = milliseconds;
  }
  int GetRefreshTime() override { return m_refreshMs; }

  // While paused ticks do nothing and the source's flags accumulate.
  bool IsPaused() const { return !m_active; }
  void SetPaused(bool paused) { m_active = !paused; }

 protected:
  // Takes the source's current value into the cache (after a write through the proxy).
  void Reload() {
    ReleaseCache();
    m_cache = m_source->CreateValue();
    m_hasCache = true;
  }
  void ClearSourceChanged() { m_sourceChanged.store(false, std::memory_order_release); }

  mutable Core::CEventProvider m_valueChanged;
  mutable Core::CEventProvider m_beginCapture;
  mutable Core::CEventProvider m_endCapture;
  bool m_capturing = false;

 private:
  void OnSourceValue() { m_sourceChanged.store(true, std::memory_order_release); }
  void OnSourceBegin() { m_sourceCapturing.store(true, std::memory_order_release); }
  void OnSourceEnd() { m_sourceCapturing.store(false, std::memory_order_release); }
  Core::ICommand* NewTimerCommand() {
    return new Core::TCommand<TConstCaptureObjectTimerProxy>(this, &TConstCaptureObjectTimerProxy::OnTimer);
  }
  void ReleaseCache() {
    if (m_hasCache) CopyTraits::Destroy(m_cache);
    m_cache = nullptr;
    m_hasCache = false;
  }

  std::atomic<bool> m_sourceChanged{false};
  std::atomic<bool> m_sourceCapturing{false};
  Copy m_cache = nullptr;
  bool m_hasCache = false;
  const Source* m_source;
  System::ITimerProvider* m_timers;
  Core::ICommand* m_timerCommand = nullptr;
  Core::TCommand<TConstCaptureObjectTimerProxy> m_valueListener{
      this, &TConstCaptureObjectTimerProxy::OnSourceValue};
  Core::TCommand<TConstCaptureObjectTimerProxy> m_beginListener{
      this, &TConstCaptureObjectTimerProxy::OnSourceBegin};
  Core::TCommand<TConstCaptureObjectTimerProxy> m_endListener{this,
                                                              &TConstCaptureObjectTimerProxy::OnSourceEnd};
  bool m_active = true;
  int m_refreshMs = kDefaultRefreshMs;
  System::CCriticalSection m_lock;
  bool m_updateGate = true;
};

// The writable proxy: edits go straight to the source on the calling thread, which is
// the timer's thread, also while paused.
template <class TConstInfo>
class TCaptureObjectTimerProxy
    : public TConstCaptureObjectTimerProxy<TConstInfo>,
      public virtual TICaptureObjectTimerProxy<
          TIConstCaptureObject<typename TCaptureKind<TConstInfo>::ValueType, TConstInfo>,
          TICaptureObject<typename TCaptureKind<TConstInfo>::ValueType, TConstInfo>> {
  using Base = TConstCaptureObjectTimerProxy<TConstInfo>;

 public:
  using typename Base::ValueType;
  using WritableSource = TICaptureObjectFactory<ValueType, TConstInfo>;

  TCaptureObjectTimerProxy(WritableSource* source, System::ITimerProvider* timers)
      : Base(source, timers), m_writable(source) {}

  // Notifies once at once; the source's own signal of this write is not announced
  // again, but a change another thread makes after it is.
  void SetValue(ValueType value) override {
    m_writable->SetValue(value);
    Written();
  }
  void SetValueLocked(ValueType value) override {
    m_writable->SetValueLocked(value);
    Written();
  }
  void SetValueFromText(const char* text) override { Base::Kind::SetFromText(*this, text); }
  void BeginCapture() override {
    const bool was = this->m_capturing;
    this->m_capturing = true;
    m_writable->BeginCapture();
    if (!was) this->m_beginCapture.Notify();
  }
  void EndCapture() override {
    const bool was = this->m_capturing;
    this->m_capturing = false;
    m_writable->EndCapture();
    if (was) this->m_endCapture.Notify();
  }

 private:
  // The flag is cleared before the source is read again.
  void Written() {
    this->ClearSourceChanged();
    this->Reload();
    this->m_valueChanged.Notify();
  }

  WritableSource* m_writable;
};

using CConstStringTimerProxy = TConstCaptureObjectTimerProxy<IConstStringInfo>;
using CStringTimerProxy = TCaptureObjectTimerProxy<IConstStringInfo>;
using CConstCurveTimerProxy = TConstCaptureObjectTimerProxy<IConstCurveInfo>;
using CCurveTimerProxy = TCaptureObjectTimerProxy<IConstCurveInfo>;
using CConstSurfaceTimerProxy = TConstCaptureObjectTimerProxy<IConstSurfaceInfo>;
using CSurfaceTimerProxy = TCaptureObjectTimerProxy<IConstSurfaceInfo>;
using CConstCustomPropertyTimerProxy = TConstCaptureObjectTimerProxy<IConstCustomPropertyInfo>;
using CCustomPropertyTimerProxy = TCaptureObjectTimerProxy<IConstCustomPropertyInfo>;

}  // namespace Wexel::DataModel

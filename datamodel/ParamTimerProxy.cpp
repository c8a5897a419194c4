#include "datamodel/ParamTimerProxy.h"

#include <cmath>

namespace Wexel::DataModel::Objects {

namespace {

// Two NaNs are the same value, so a NaN source polled every tick is not announced every tick.
bool Differs(double a, double b) noexcept { return !(a == b) && !(std::isnan(a) && std::isnan(b)); }

}  // namespace

CConstCaptureParamTimerProxy::CConstCaptureParamTimerProxy(IConstCaptureParam* source,
                                                           System::ITimerProvider* timers)
    : m_cached(source->GetValue()), m_source(source), m_timers(timers) {
  m_source->GetBeginCaptureEvents().AddListener(&m_beginListener);
  m_source->GetEndCaptureEvents().AddListener(&m_endListener);
  m_source->GetValueChangedEvents().AddListener(&m_valueListener);
  m_timerCommand =
      new Core::TCommand<CConstCaptureParamTimerProxy>(this, &CConstCaptureParamTimerProxy::Tick);
  m_timers->AddTimer(m_refreshMs, m_timerCommand);
  m_capturing = m_source->IsCapturing();
  m_sourceCapturing.store(m_capturing, std::memory_order_release);
}

CConstCaptureParamTimerProxy::~CConstCaptureParamTimerProxy() {
  m_source->GetBeginCaptureEvents().RemoveListener(&m_beginListener);
  m_source->GetEndCaptureEvents().RemoveListener(&m_endListener);
  m_source->GetValueChangedEvents().RemoveListener(&m_valueListener);
  m_timers->RemoveTimer(m_timerCommand, true);
  m_timerCommand = nullptr;
}

// Called on the source's writer thread, right after its write, so the read is that write's.
void CConstCaptureParamTimerProxy::OnSourceValue() {
  if (!m_seenPending.load(std::memory_order_acquire)) {
    m_seen.store(m_source->GetValue(), std::memory_order_relaxed);
    m_seenPending.store(true, std::memory_order_release);
  }
  m_changePending.store(true, std::memory_order_release);
}

void CConstCaptureParamTimerProxy::Tick() {
  if (!m_running) return;
  if (!m_polling && !m_changePending.load(std::memory_order_acquire) &&
      !m_capturePending.load(std::memory_order_acquire))
    return;
  UpdateValue();
}

void CConstCaptureParamTimerProxy::UpdateValue() {
  System::CLockScope scope(m_lock);
  if (!m_updatesEnabled) return;
  const bool wasCapturing = m_capturing;
  // Cleared before the state is read: a transition signalled after the read is taken next tick.
  m_capturePending.exchange(false, std::memory_order_acq_rel);
  m_capturing = m_sourceCapturing.load(std::memory_order_acquire);
  const bool captureChanged = m_capturing != wasCapturing;
  if (captureChanged && m_capturing) NotifyBeginCapture();
  // Cleared before the source is read: a change signalled after the read is taken next tick.
  const bool pending = m_changePending.exchange(false, std::memory_order_acq_rel);
  const bool seenPending = m_seenPending.load(std::memory_order_acquire);
  const double seen = m_seen.load(std::memory_order_relaxed);
  if (seenPending) m_seenPending.store(false, std::memory_order_release);
  if (pending || m_polling) {
    const double value = m_source->GetValue();
    // A value that changed and came back between two ticks (a one-refresh trigger) is shown
    // once, then the value it came back to.
    if (pending && seenPending && !Differs(value, m_cached) && Differs(seen, m_cached)) {
      m_cached = seen;
      NotifyValueChanged();
    }
    const bool differs = Differs(value, m_cached);
    m_cached = value;
    // A signalled change is always announced, also when the value came back meanwhile.
    if (differs || !m_polling) NotifyValueChanged();
  }
  if (captureChanged && !m_capturing) NotifyEndCapture();
}

void CConstCaptureParamTimerProxy::SetChanged(bool changed) {
  System::CLockScope scope(m_lock);
  m_updatesEnabled = changed;
}

void CConstCaptureParamTimerProxy::SetRefreshTime(int milliseconds) {
  m_timers->RemoveTimer(m_timerCommand, true);
  m_timerCommand =
      new Core::TCommand<CConstCaptureParamTimerProxy>(this, &CConstCaptureParamTimerProxy::Tick);
  m_timers->AddTimer(milliseconds, m_timerCommand);
  m_refreshMs = milliseconds;
}

CCaptureParamTimerProxy::CCaptureParamTimerProxy(ICaptureParam* source, System::ITimerProvider* timers)
    : CConstCaptureParamTimerProxy(source, timers), m_writable(source) {}

void CCaptureParamTimerProxy::Write(double value, bool locked) {
  const double before = m_cached;
  const bool wasPending = m_changePending.load(std::memory_order_acquire);
  if (locked) {
    m_writable->SetValueLocked(value);
  } else {
    m_writable->SetValue(value);
  }
  // Swallows the source's signal of this very write; the read below comes after the clear,
  // so another thread's later change is signalled again and taken on the next tick.
  m_changePending.store(false, std::memory_order_release);
  m_seenPending.store(false, std::memory_order_release);
  m_cached = m_writable->GetValue();
  if (Differs(m_cached, before) || wasPending) NotifyValueChanged();
}

void CCaptureParamTimerProxy::SetValue(double value) { Write(value, false); }

void CCaptureParamTimerProxy::SetValueLocked(double value) { Write(value, true); }

void CCaptureParamTimerProxy::SetValueFromText(const char* text) {
  m_writable->SetValueFromText(text);
  Tick();
}

void CCaptureParamTimerProxy::BeginCapture() {
  const bool was = m_capturing;
  m_capturing = true;
  m_writable->BeginCapture();
  if (!was) NotifyBeginCapture();
}

void CCaptureParamTimerProxy::EndCapture() {
  const bool was = m_capturing;
  m_capturing = false;
  m_writable->EndCapture();
  if (was) NotifyEndCapture();
}

}  // namespace Wexel::DataModel::Objects

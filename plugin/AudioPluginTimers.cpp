// The core's periodic work on the timer thread and its main-thread commands.
#include "core/EventProvider.h"
#include "plugin/AudioPluginInternals.h"

namespace Wexel::Audio::Plugin {

using namespace Wexel::Audio::DSP;

namespace {

constexpr int kTickMs = 50;
constexpr int kIdleAfterMs = 1500;

void NotifyEvents(Core::IEventProvider& events) {
  if (auto* notify = dynamic_cast<Core::INotify*>(&events)) notify->Notify();
}

}  // namespace

void CAudioPluginInternalsBase::IdleWatchdogTick() {
  if (!m_host || !m_setupDone.load() || m_readingState.load() || m_shutDown.load()) return;
  if (m_activity.exchange(false)) {
    m_idleTicks = 0;
  } else if (m_processLock.TryLock()) {
    if (m_processLock.GetValue()) {
      if (++m_idleTicks * kTickMs >= kIdleAfterMs) {
        m_idleTicks = 0;
        m_processLock.SetValue(false);
      }
    } else {
      m_idleTicks = 0;
    }
    m_processLock.Unlock();
  }
  if (!m_processLock.TryLock()) return;
  if (m_processLock.GetValue() || !m_filter) {
    m_processLock.Unlock();
    return;
  }
  AfterProcess(std::int32_t(m_sampleRate.GetValue() * 0.05));
  SendAllInputValues();
  if (m_dspStatePresent) {
    System::CLockScope lock(m_dspStateLock);
    m_filter->UpdatePersistentState();
  }
  IOutputDataSync& sync = GetOutputDataSync();
  if (sync.IsDue()) {
    sync.Reset();
    m_filter->RunUpdate();
    if (m_host) m_host->NotifyOutputsUpdated();
    m_outputRetry = !UpdateOutputValues(false);
  }
  if (m_outputRetry) m_outputRetry = !UpdateOutputValues(false);
  m_processLock.Unlock();
}

void CAudioPluginInternalsBase::DeferredPresetTick() {
  PublishAudioThreadChanges();
  if (!m_shutDown.load()) PrepareFilterCopies();
  if (m_options.presetRequestsOnMainThread) {
    if (m_invoker && m_invokerRebound && !m_presetRequestPosted.exchange(true))
      if (!m_invoker->InvokeAsync(&m_presetRequestCommand, false)) m_presetRequestPosted.store(false);
    return;
  }
  RunDeferredChanges();
}

void CAudioPluginInternalsBase::RunDeferredChanges() {
  std::int32_t expected = 1;
  if (m_programPending.compare_exchange_strong(expected, 0)) SelectProgram(m_bank.load(), m_program.load());
  const std::int32_t steps = m_presetSteps.exchange(0);
  if (steps != 0) SelectPresetByIndex(GetCurrentPresetIndex() + steps);
}

void CAudioPluginInternalsBase::RunPostedDeferredChanges() {
  m_presetRequestPosted.store(false);
  RunDeferredChanges();
}

void CAudioPluginInternalsBase::RunPostedFlush() {
  m_flushPosted.store(false);
  FlushCustomProperties();
}

void CAudioPluginInternalsBase::PublishOutputValues() {
  for (int i = 0; i < m_outputParams.GetCount(); ++i) {
    OutputHandOver& out = m_outputValues[std::size_t(i)];
    // The first value is taken before the current one: a later first is left for the next run.
    const bool firstPending = out.firstPending.load();
    const double first = out.first.load();
    if (firstPending) out.firstPending.store(false);
    const double value = out.value.load();
    auto& param = m_outputParams.GetAt(i);
    if (firstPending && value == out.published.load() && first != value) param.SetValue(first);
    param.SetValue(value);
    out.published.store(value);
  }
}

void CAudioPluginInternalsBase::PublishAudioThreadChanges() {
  if (m_inputValues) {
    const int count = std::min<int>(m_inputValues->GetCount(), int(m_editCountdowns.size()));
    for (int i = 0; i < count; ++i) {
      MIDIPending& pending = m_midiPending[std::size_t(i)];
      if (pending.state.load() == 0) continue;
      // Marks first, value second: a value stored after the marks were taken marks
      // again and is handed over by the next run.
      const std::uint32_t state = pending.state.exchange(0);
      const double value = pending.value.load();
      auto& param = m_inputValues->GetAt(i);
      if (state & kMIDIBegin) param.BeginCapture();
      if (state & kMIDIValue) param.SetValue(value);
      if (state & kMIDIEnd) param.EndCapture();
    }
  }
  if (m_lastMessagePending.exchange(false)) {
    const std::int32_t word = m_lastMessageWord.load();
    MIDICCMessageData data;
    data.channel = word & 0xFF;
    data.number = (word >> 8) & 0xFF;
    data.value = (word >> 16) & 0xFF;
    dynamic_cast<CMIDICCMessage&>(m_midi.GetLastMessage()).Set(data, true);
  }
  if (m_outputValuesPending.exchange(false)) PublishOutputValues();
  if (m_outputItemsPending.exchange(false)) {
    auto notify = [](auto& factories) {
      for (int i = 0; i < factories.GetCount(); ++i) {
        auto& element = factories.GetElement(i);
        if (!element.IsChanged()) continue;
        element.SetChanged(false);
        NotifyEvents(element.GetValueChangedEvents());
      }
    };
    notify(*m_outputStrings);
    notify(*m_outputCurves);
    notify(*m_outputSurfaces);
    notify(*m_outputCustomProperties);
  }
}

void CAudioPluginInternalsBase::ReleaseTick() {
  m_inputStrings->ReleasePending();
  m_inputCurves->ReleasePending();
  m_inputSurfaces->ReleasePending();
  if (m_options.customPropertiesOnMainThread && m_invoker && m_invokerRebound) {
    if (!m_flushPosted.exchange(true) && !m_invoker->InvokeAsync(&m_flushCommand, false))
      m_flushPosted.store(false);
  } else {
    FlushCustomProperties();
  }
}

void CAudioPluginInternalsBase::FlushCustomProperties() {
  if (m_options.customPropertiesOnMainThread)
    m_inputCustomProperties->SetReleaseThread(true, System::CurrentThreadId());
  m_inputCustomProperties->ReleasePending();
}

void CAudioPluginInternalsBase::MainThreadTick() {
  if (!m_invokerRebound && m_invoker) {
    m_invoker->RebindToCurrentThread();
    m_invokerRebound = true;
  }
  // Without an invoker the tick itself does what the timer would have posted.
  const bool posted = m_invoker && m_invokerRebound;
  if (m_options.customPropertiesOnMainThread && !posted) FlushCustomProperties();
  if (m_options.presetRequestsOnMainThread && !posted) RunDeferredChanges();
}

void CAudioPluginInternalsBase::OnSelectedConfigurationChanged() {
  if (!m_setupDone.load() || !m_filter) return;
  SetupProcessing(m_sampleRate.GetValue(), m_setup);
  m_secondEvents.Notify();
}

}  // namespace Wexel::Audio::Plugin

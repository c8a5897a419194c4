/*
 * Runs a plug-in's filter for one piece of a host block on the audio thread and later hands what
 * that piece changed to the value objects on another thread. ProcessPiece sets the order: take the
 * process lock, apply parameter changes and MIDI, fill the pending value set, process, commit,
 * publish outputs, release the lock. Where a lock is busy, the piece is silent or the work waits
 * for a later one. Results travel back in atomics, value first and mark second, until
 * PublishAudioThreadChanges collects them. Curves, surfaces and custom properties reach the filter
 * only as copies that PrepareFilterCopies made beforehand.
 */
#include "plugin/AudioPluginBlockCycle.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "audio/dsp/MIDIMessage.h"
#include "core/EventProvider.h"
#include "datamodel/PositionMapper.h"

namespace Wexel::Audio::Plugin {

using namespace Wexel::Audio::DSP;
using namespace Wexel::Audio::MIDI;
using DataModel::IConstParamInfo;

namespace {

// Events a run of 0-sample calls may hold for the next piece, as many as a host block carries.
constexpr std::size_t kHeldEventCapacity = 2048;

constexpr char kParamInterface[] = "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}";

// A numeric read-only metadata item of a description, if it exists.
bool ReadMetadataNumber(const IConstParamInfo& info, const char* name, double& value) {
  const Runtime::IClonableNamedObjectsFactory* metadata = info.GetMetadataFactory();
  if (!metadata) return false;
  // The factory returns an untyped pointer, so the cast below relies on this interface id yielding
  // exactly that parameter type, and the object must be destroyed under the same id. On either
  // early return the caller's value stays untouched.
  void* object = metadata->CreateObject(name, kParamInterface, nullptr);
  if (!object) return false;
  auto* param = static_cast<DataModel::TIConstCaptureObject<double, IConstParamInfo>*>(object);
  value = param->GetValue();
  metadata->DestroyObject(object, kParamInterface);
  return true;
}

void NotifyEvents(Core::IEventProvider& events) {
  if (auto* notify = dynamic_cast<Core::INotify*>(&events)) notify->Notify();
}

}  // namespace

// Sizes the countdowns, MIDI records and output hand-over once, from the parameter descriptions,
// so that the audio thread only indexes them. Each output starts with value and published equal;
// the first refresh therefore counts as a change only if the filter reports something else.
CAudioPluginBlockCycle::CAudioPluginBlockCycle(const PluginDescription& description,
                                               IStaticSettings* settings, const char* formatName)
    : CAudioPluginCoreObjects(description, settings, formatName),
      m_riseLimits(m_filter->GetInputParamInfos().GetCount()),
      m_fallLimits(m_filter->GetInputParamInfos().GetCount()) {
  const int inputs = m_inputParamInfos.GetCount();
  const int outputs = m_secondaryOutputInfos->GetCount();
  m_editCountdowns.assign(std::size_t(inputs), 0);
  m_lastInputMIDI = std::vector<std::atomic<std::int32_t>>(std::size_t(inputs));
  m_lastOutputMIDI = std::vector<std::atomic<std::int32_t>>(std::size_t(outputs));
  m_midiPending.reset(new MIDIPending[std::size_t(inputs)]);
  ResetLastSentMIDI();
  m_outputValues.reset(new OutputHandOver[std::size_t(std::max(1, m_outputParams.GetCount()))]);
  for (int i = 0; i < m_outputParams.GetCount(); ++i) {
    const double value = m_outputParams.GetAt(i).GetValue();
    m_outputValues[std::size_t(i)].value.store(value);
    m_outputValues[std::size_t(i)].published.store(value);
  }
  m_variations.ResetToDefaults(*m_filter, 2);
  m_heldEvents.reserve(kHeldEventCapacity);
}

// --- One piece, on the audio thread ---

bool CAudioPluginBlockCycle::ProcessPiece(IBlockPieceHost& host, std::int32_t n) {
  // On false the process lock is not held, so this path must return without reaching EndProcess,
  // which would unlock it.
  if (!BeginProcess()) {
    host.ApplyParameterChanges();
    host.SilencePiece();
    return false;
  }
  host.ApplyParameterChanges();
  if (m_inputValues && m_inputValues->GetCount() > kBypassIndex)
    SetBypass(m_inputValues->GetAt(kBypassIndex).GetValue() > 0.5);
  FilterProcessData data;
  const bool silent = host.BindPiece(data);
  data.sampleCount = n;
  data.coreValue = m_connected.load() ? 1 : 0;
  // The events held from calls without samples go first, at the piece's start.
  const CHeldThenPieceEvents events(m_heldEvents, data.inputEvents);
  if (n > 0) {
    // The wrapper took the piece's own event pointer when it was constructed, so redirecting the
    // data to it here does not make it refer to itself.
    if (!m_heldEvents.empty()) data.inputEvents = &events;
    // Must come before BeginBlockParams, which prefers a pending controller value over the value
    // object; in the other order each controller move would be heard one piece late.
    HandleMIDIInput(data.inputEvents);
    CountDownEditGestures(n);
    // Null when nothing changed or the parameters lock was busy. The filter then keeps the values
    // it has, and there is nothing to commit after the piece.
    const IConstFilterPropertiesVariations* variations = BeginBlockParams(n);
    data.propertyVariations = variations;
    // A plug-in without input streams takes the normal path even when the host reports silence,
    // since its sound does not depend on input.
    if (silent && data.inputs && data.inputs->GetCount() > 0)
      m_bypass.ProcessSilentInput(data);
    else
      m_bypass.Process(data);
    AfterProcess(n);
    if (variations) CommitVariations();
    // The event list given to the filter reads this vector directly, so it may be emptied only
    // after processing.
    m_heldEvents.clear();
  } else {
    // The filter plays nothing in a piece without samples: what the call carries waits for
    // the next piece that has them, so that no value is committed unheard and no note-off lost.
    HoldEvents(data.inputEvents);
  }
  IdleAfterProcess();
  // This step and the latency report both call the filter, so they come before EndProcess gives up
  // the process lock.
  RunOutputStep(host, data.midiOutput, n);
  host.ReportLatency(m_bypass.GetLatency(), m_filter->GetTailSize());
  EndProcess(n);
  return true;
}

// Held events get time 0 because they will precede the next piece's own events, which keeps the
// joined list in time order. Once the reserved capacity is full, further events are dropped rather
// than letting the vector allocate on the audio thread.
void CAudioPluginBlockCycle::HoldEvents(const IConstMIDIEvents* events) noexcept {
  if (!events) return;
  for (int i = 0; i < events->GetCount() && m_heldEvents.size() < kHeldEventCapacity; ++i) {
    m_heldEvents.emplace_back(events->GetAt(i));
    m_heldEvents.back().SetTime(0);
  }
}

void CAudioPluginBlockCycle::HandleMIDIInput(const IConstMIDIEvents* events) {
  if (!events) return;
  MIDICCMessageData last;
  bool taken = false;
  // The call stands left of the || so that it runs for every event, even after one was taken. An
  // event that is no control change leaves last alone, so the latest control change is the one
  // recorded.
  for (int i = 0; i < events->GetCount(); ++i) taken = HandleMIDIInputEvent(events->GetAt(i), last) || taken;
  if (taken) SetLastMIDIMessage(last);
}

// MIDI for changed inputs, the host's output parameters when the pacing is due (and with every
// call without samples, which hosts make to collect them), and the outputs for the editor.
void CAudioPluginBlockCycle::RunOutputStep(IBlockPieceHost& host, IMIDITarget* target, std::int32_t n) {
  CMIDIEvent event;
  if (target && m_midi.IsMIDIOutForInputParamsEnabled() && m_inputValues)
    for (int i = 0; i < m_inputValues->GetCount(); ++i)
      if (SendInputParamMIDI(i, event)) target->SendEvent(event);
  IOutputDataSync& sync = GetOutputDataSync();
  if (sync.IsDue() || n == 0) {
    sync.Reset();
    m_outputRetry = !UpdateOutputValues(false);
    const IConstParamsValues& values = m_filter->GetSecondaryOutputParamValues();
    host.PublishOutputParams(values);
    if (target)
      for (int i = 0; i < values.GetCount(); ++i)
        if (SendOutputParamMIDI(i, event)) target->SendEvent(event);
  }
  // Catches a refresh that missed the outputs lock, either just above or in an earlier piece, so
  // that it need not wait until the pacing is due again.
  if (m_outputRetry) m_outputRetry = !UpdateOutputValues(false);
}

// --- The block cycle, on the audio thread ---

bool CAudioPluginBlockCycle::BeginProcess() {
  m_activity.store(true);
  // Never wait here: set-up and the idle cycle hold the lock only briefly, and a
  // block that meets them is silent instead.
  if (!m_processLock.TryLock()) return false;
  if (!m_filter || m_setupFailed.load()) {
    m_processLock.Unlock();
    return false;
  }
  m_processLock.SetValue(true);
  if (m_options.cpuMeterEnabled && m_connected.load()) m_watch.Start();
  return true;
}

// One event can serve program selection, parameter control and preset stepping at once. Program
// selection is finished before the first return, so false does not mean that the event was
// ignored, only that it gave no control change to report.
bool CAudioPluginBlockCycle::HandleMIDIInputEvent(const IConstMIDIEvent& event, MIDICCMessageData& out) {
  const int type = GetMIDIMessageType(event);
  const int channel = GetMIDIChannel(event);
  const int programChannel = m_programChangeChannel.GetValue();
  // -1 turns program selection off, 0 listens on every channel, and another value must equal the
  // event's channel.
  if (programChannel != -1 && (programChannel == 0 || programChannel == channel)) {
    if (type == kMIDIControlChange) {
      const int number = GetMIDIData1(event);
      // Only bank select takes part in program selection: CC 1 and others drive
      // parameters continuously and must not cancel a pending program change.
      if (number == 0 || number == 32) {
        m_programPending.store(0);
        (number == 0 ? m_bankMSB : m_bankLSB).store(GetMIDIData2(event));
        m_bankReceived.store(1);
      }
    } else if (type == kMIDIProgramChange) {
      m_program.store(GetMIDIData1(event));
      std::int32_t expected = 1;
      // A bank select is used up by the next program change. With both halves the bank is MSB *
      // 128 + LSB, so 1 and 3 give 131; with one half its value is taken as it is. Without a new
      // bank select m_bank keeps its earlier value.
      if (m_bankReceived.compare_exchange_strong(expected, 0)) {
        const int msb = m_bankMSB.exchange(-1);
        const int lsb = m_bankLSB.exchange(-1);
        if (msb >= 0 && lsb >= 0)
          m_bank.store(msb * 128 + lsb);
        else if (msb >= 0)
          m_bank.store(msb);
        else
          m_bank.store(lsb);
      }
      // Stored last, so that a reader who sees the mark finds the program and its bank already in
      // place.
      m_programPending.store(1);
    }
  }
  if (!m_inputValues || type != kMIDIControlChange) return false;
  const int number = GetMIDIData1(event);
  const int value = GetMIDIData2(event);
  out.channel = channel;
  out.number = number;
  out.value = value;
  const auto& settings = m_midi.GetInputCCSettings();
  const int count = std::min(settings.GetCount(), m_inputValues->GetCount());
  for (int i = 0; i < count; ++i) {
    const IMIDICCSetting& setting = settings.GetAt(i);
    if (!setting.IsMIDIEnabled() || setting.GetType() != 0 || setting.GetNumber() != number) continue;
    if (setting.GetChannel() != 0 && setting.GetChannel() != channel) continue;
    const auto& info = m_inputValues->GetAt(i).GetInfo();
    // The controller value becomes a position from 0 to 1 (64 gives about 0.504), which the
    // parameter's description and setting map to its own range. The loop does not stop at a match:
    // one controller may drive several parameters.
    const double x = DataModel::Objects::ControlPositionToValue(info, setting, value * (1.0 / 127.0));
    MIDIPending& pending = m_midiPending[std::size_t(i)];
    pending.value.store(x);
    pending.state.fetch_or(kMIDIValue | kMIDIBegin);
    // What SendInputParamMIDI would send for x, so that the change is not echoed.
    const double position = DataModel::Objects::ValueToControlPosition(info, setting, x);
    // Must use the same rounding as SendInputParamMIDI, or the comparison there fails and the
    // change goes back out. Position 0.5 gives 63.5 + 0.5 = 64, and 1.0 gives 127.5, capped at
    // 127.
    m_lastInputMIDI[std::size_t(i)].store(std::int32_t(std::min(position * 127.0 + 0.5, 127.0)));
    // Each message restarts the countdown, so the end mark comes only after it has run out with no
    // further message for this parameter.
    m_editCountdowns[std::size_t(i)] = m_editCountdownLength;
  }
  auto matches = [&](const IMIDIActionTriggerSetting& trigger) {
    return trigger.IsMIDIEnabled() && trigger.GetType() == 0 && trigger.GetNumber() == number &&
           (trigger.GetChannel() == 0 || trigger.GetChannel() == channel);
  };
  // A trigger fires on the rising edge through 64, so a button's press and release
  // step once.
  const bool high = value >= 64;
  // Values 0, 127, 127, 0 on one controller number step once, at the first 127. The mask keeps the
  // index inside the 128 entries.
  const bool wasHigh = m_triggerHigh[number & 127];
  m_triggerHigh[number & 127] = high;
  if (high && !wasHigh) {
    if (matches(m_midi.GetNextPresetTrigger())) m_presetSteps.fetch_add(1);
    if (matches(m_midi.GetPreviousPresetTrigger())) m_presetSteps.fetch_sub(1);
  }
  return true;
}

void CAudioPluginBlockCycle::SetLastMIDIMessage(const MIDICCMessageData& message) {
  // One word holds all three fields, so the reader cannot mix two messages: channel 2, number 7
  // and value 100 become 2 + 7 * 256 + 100 * 65536 = 6555394. PublishAudioThreadChanges unpacks
  // with the same shifts, so both places must change together.
  m_lastMessageWord.store((message.channel & 0xFF) | ((message.number & 0xFF) << 8) |
                          ((message.value & 0xFF) << 16));
  m_lastMessagePending.store(true);
}

// A countdown of 0 or less means that no gesture is open. From 1000, a call with 512 samples
// leaves 488 and the next leaves -24, which sets the end mark; later calls skip the entry, so the
// mark is set once per countdown.
void CAudioPluginBlockCycle::CountDownEditGestures(std::int32_t sampleCount) {
  for (std::size_t i = 0; i < m_editCountdowns.size(); ++i) {
    std::int32_t& countdown = m_editCountdowns[i];
    if (countdown <= 0) continue;
    countdown -= sampleCount;
    if (countdown <= 0) m_midiPending[i].state.fetch_or(kMIDIEnd);
  }
}

template <class F>
void CAudioPluginBlockCycle::CollectItems(F& factories, std::int32_t kind, bool& changed) {
  // The values go into the pending strings whatever kind is, which selects only the dirty flags;
  // the two agree because the caller passes kStringKind.
  CFilterProperties& pending = m_variations.EndProperties();
  auto& values = pending.Strings();
  for (int i = 0; i < factories.GetCount() && i < values.GetCount(); ++i) {
    typename F::Element::ItemPtr snapshot;
    if (!factories.GetElement(i).TryTakeChanged(snapshot)) continue;
    values.SetAt(i, *snapshot.Get());
    pending.Dirty(kind).GetStorage()[i].SetDirty();
    changed = true;
  }
}

template <class TItem, class TValues>
void CAudioPluginBlockCycle::TakeCopies(TFilterCopies<TItem>& copies, TValues& values,
                                        DSP::CDirtyFlags& dirty, bool& changed) {
  // Runs under the parameters lock, as PrepareCopies does, so a ready slot is never filled and
  // emptied at once. Clearing the slot marks the copy as taken; ownership stays with the keep
  // list.
  for (std::size_t i = 0; i < copies.ready.size(); ++i) {
    TItem* item = copies.ready[i];
    if (!item || int(i) >= values.GetCount()) continue;
    // The replaced item is never freed here: its copy is kept until no set holds it.
    values.SetAt(int(i), *item);
    dirty.GetStorage()[int(i)].SetDirty();
    copies.ready[i] = nullptr;
    changed = true;
  }
}

// For each filter parameter an override wins, then a controller value still waiting for the timer,
// then the value object. Without the middle step a block that runs before the timer would fall
// back to the value from before the controller moved.
CFilterProperties* CAudioPluginBlockCycle::ApplyInputValues(const double* const* overrides) {
  CFilterProperties& pending = m_variations.EndProperties();
  bool changed = false;
  {
    // Both callers already hold this lock when they get here, so it has to be one that the same
    // thread can take again.
    System::CLockScope lock(m_paramsLock);
    if (m_inputValues) {
      // The host's input values carry one entry ahead of the filter's parameters: filter parameter
      // i is input i + 1, in the MIDI records as well.
      const int count = std::min(m_filterParamCount, m_inputValues->GetCount() - 1);
      for (int i = 0; i < count; ++i) {
        const MIDIPending& midi = m_midiPending[std::size_t(i + 1)];
        double candidate;
        if (overrides)
          candidate = overrides[i] ? *overrides[i] : pending.Params().GetAt(i);
        else if (midi.state.load() & kMIDIValue)
          candidate = midi.value.load();
        else
          candidate = m_inputValues->GetAt(i + 1).GetValue();
        if (candidate != pending.Params().GetAt(i)) {
          pending.Params().SetAt(i, candidate);
          pending.Dirty(kParameterKind).GetStorage()[i].SetDirty();
          changed = true;
        }
      }
    }
    CollectItems(*m_inputStrings, kStringKind, changed);
    TakeCopies(m_curveCopies, pending.Curves(), pending.Dirty(kCurveKind), changed);
    TakeCopies(m_surfaceCopies, pending.Surfaces(), pending.Dirty(kSurfaceKind), changed);
    TakeCopies(m_customCopies, pending.CustomProperties(), pending.Dirty(kCustomPropertyKind), changed);
  }
  // While this flag is false, every property is marked dirty and the set is returned even if
  // nothing differs, so that the filter receives a complete set. The callers set the flag once
  // they have the set.
  if (!m_fullRefresh) {
    for (int kind = 0; kind < kPropertyKindCount; ++kind) {
      auto& flags = pending.Dirty(kind).GetStorage();
      for (int i = 0; i < flags.GetCount(); ++i) flags[i].SetDirty();
    }
    return &pending;
  }
  return changed ? &pending : nullptr;
}

const IConstFilterPropertiesVariations* CAudioPluginBlockCycle::BeginBlockParams(
    std::int32_t sampleCount, const double* const* overrides) {
  const IConstFilterPropertiesVariations* result = nullptr;
  // When the lock is busy nothing is lost: changed values and a loaded state keep their marks
  // until a later piece gets the lock.
  if (m_paramsLock.TryLock()) {
    if (ApplyInputValues(overrides)) {
      // The flag turns true once a piece with samples has come through. Until then there is no
      // earlier sound to move on from, so the set is committed without a ramp; afterwards the
      // change is spread over the piece within the slope limits.
      if (!m_firstBlock) {
        m_variations.Commit(false);
      } else {
        m_variations.StartProperties().ClearDirtyFlags();
        m_variations.ComputeVariations(sampleCount, &m_riseLimits, &m_fallLimits);
      }
      m_fullRefresh = true;
      result = &m_variations;
    }
    // Outside the test for changed values, because a loaded state has to reach the filter even
    // when no parameter moved.
    if (m_dspStatePending.exchange(false)) m_filter->OnDeferredUpdate();
    m_paramsLock.Unlock();
  }
  m_firstBlock = m_firstBlock || sampleCount > 0;
  return result;
}

void CAudioPluginBlockCycle::AfterProcess(std::int32_t sampleCount) {
  if (!m_filter->GetOutputDataSync()) m_outputDataSync.Advance(sampleCount);
  CountDownEditGestures(sampleCount);
}

void CAudioPluginBlockCycle::IdleAfterProcess() {
  if (!m_dspStatePresent || !m_dspStateLock.TryLock()) return;
  // A loaded state waits for the next block's start; copying the live state now
  // would overwrite it.
  if (!m_dspStatePending.load()) m_filter->UpdatePersistentState();
  m_dspStateLock.Unlock();
}

// Channel 0 in a setting means any channel on input, which names none to send on, so such a
// parameter sends nothing.
bool CAudioPluginBlockCycle::SendInputParamMIDI(std::int32_t index, IMIDIEvent& event) {
  if (!m_inputValues || index < 0 || index >= m_inputValues->GetCount()) return false;
  const IMIDICCSetting& setting = m_midi.GetInputCCSettings().GetAt(index);
  if (!setting.IsMIDIEnabled() || !m_midi.IsMIDIOutForInputParamsEnabled() || setting.GetChannel() == 0)
    return false;
  const auto& param = m_inputValues->GetAt(index);
  // A controller value not yet handed to the value object is the current value.
  const MIDIPending& pending = m_midiPending[std::size_t(index)];
  const double value = (pending.state.load() & kMIDIValue) ? pending.value.load() : param.GetValue();
  const double position = DataModel::Objects::ValueToControlPosition(param.GetInfo(), setting, value);
  const std::int32_t c = std::int32_t(std::min(position * 127.0 + 0.5, 127.0));
  // Stores and compares in one step. Changes too small to alter the 7-bit value send no message.
  if (m_lastInputMIDI[std::size_t(index)].exchange(c) == c) return false;
  event.SetSize(3);
  event.GetData()[0] = 0xB0;
  SetMIDIChannel(event, setting.GetChannel());
  SetMIDIData1(event, setting.GetNumber());
  SetMIDIData2(event, c);
  event.SetTime(0);
  return true;
}

bool CAudioPluginBlockCycle::SendOutputParamMIDI(std::int32_t index, IMIDIEvent& event) {
  if (index < 0 || index >= m_secondaryOutputInfos->GetCount()) return false;
  const IMIDICCSetting& setting = m_midi.GetOutputCCSettings().GetAt(index);
  if (!setting.IsMIDIEnabled()) return false;
  const double value = m_filter->GetSecondaryOutputParamValues().GetAt(index);
  const double position =
      DataModel::Objects::ValueToControlPosition(m_secondaryOutputInfos->GetAt(index), setting, value);
  const std::int32_t c = std::int32_t(std::min(position * 127.0 + 0.5, 127.0));
  if (m_lastOutputMIDI[std::size_t(index)].exchange(c) == c) return false;
  event.SetSize(3);
  event.GetData()[0] = 0xB0;
  // With channel 0 the status byte stays 0xB0, a control change on MIDI channel 1; unlike an input
  // parameter, an output is still sent then.
  if (setting.GetChannel() > 0) SetMIDIChannel(event, setting.GetChannel());
  SetMIDIData1(event, setting.GetNumber());
  SetMIDIData2(event, c);
  event.SetTime(0);
  return true;
}

bool CAudioPluginBlockCycle::UpdateOutputValues(bool force) {
  // The editor copies the filter's output items under the outputs lock, so the filter refreshes
  // them only under it; the audio thread only tries the lock, and a block that misses it leaves
  // the refresh to a later one.
  const bool items = m_outputStrings->GetCount() + m_outputCurves->GetCount() + m_outputSurfaces->GetCount() +
                         m_outputCustomProperties->GetCount() >
                     0;
  bool locked = false;
  if (items && force) {
    m_outputsLock.Lock();
    locked = true;
  } else if (items) {
    locked = m_outputsLock.TryLock();
  }
  // Without items there is nothing the editor copies under the lock, so the refresh needs none.
  // When the lock was missed, the numbers below are still copied as the filter last left them, and
  // the result is false so that the caller tries again.
  if (locked || !items) m_filter->RefreshOutputs();
  const IConstParamsValues& values = m_filter->GetOutputParamValues();
  const int count = std::min(values.GetCount(), m_outputParams.GetCount());
  for (int i = 0; i < count; ++i) {
    OutputHandOver& out = m_outputValues[std::size_t(i)];
    const double value = values.GetAt(i);
    // Only the first deviation since the last hand-over is kept; later ones just overwrite value.
    // The flag is raised after first is stored, so the timer never reads an unset one.
    if (!out.firstPending.load() && value != out.published.load()) {
      out.first.store(value);
      out.firstPending.store(true);
    }
    out.value.store(value);
  }
  if (count > 0) m_outputValuesPending.store(true);
  if (!items) return true;
  if (!locked) return false;
  bool any = false;
  auto mark = [&](auto& factories, const IConstDirtyFlags& flags) {
    for (int i = 0; i < factories.GetCount() && i < flags.GetCount(); ++i) {
      // The filter exposes its flags as const, but whoever consumes a change has to clear it, or
      // every later refresh would report it again.
      auto& flag = const_cast<Core::IDirty&>(flags.GetAt(i));
      if (!flag.IsDirty()) continue;
      flag.SetClean();
      factories.GetElement(i).SetChanged(true);
      any = true;
    }
  };
  mark(*m_outputStrings, m_filter->GetOutputStringsDirty());
  mark(*m_outputCurves, m_filter->GetOutputCurvesDirty());
  mark(*m_outputSurfaces, m_filter->GetOutputSurfacesDirty());
  mark(*m_outputCustomProperties, m_filter->GetOutputCustomPropertiesDirty());
  m_outputsLock.Unlock();
  if (any) m_outputItemsPending.store(true);
  return true;
}

// Load is the share of the block's own duration spent on it: 480 samples at 48000 Hz are 100
// blocks per second, so 2 ms of work gives 0.002 * 100 = 0.2. The factors derive from the block
// rate, which keeps the meter's speed the same for any block size.
void CAudioPluginBlockCycle::ComputeLoad(std::int32_t n) {
  if (m_watch.IsRunning()) m_watch.Stop();
  const double rate = m_sampleRate.GetValue();
  if (n <= 0 || !m_connected.load() || rate == 0) return;
  const double blocksPerSecond = rate / n;
  const double load = m_watch.GetElapsedSeconds() * blocksPerSecond;
  const double e = std::exp(-std::log(10.0) / (1.5 * blocksPerSecond));
  // The distance to the current load shrinks to a tenth in 1.5 seconds; at 100 blocks per second e
  // is about 0.985.
  m_smoothedLoad = e * (m_smoothedLoad - load) + load;
  // The peak holds for two seconds, then falls to a tenth in six.
  const std::int32_t hold = std::int32_t(2 * blocksPerSecond);
  const double release = std::exp(-std::log(10.0) / (6.0 * blocksPerSecond));
  const double magnitude = std::fabs(load);
  if (magnitude > m_peakLoad) {
    m_peakLoad = magnitude;
    m_peakHold = 0;
  } else if (m_peakHold < hold) {
    ++m_peakHold;
  } else {
    m_peakLoad = release * (m_peakLoad - magnitude) + magnitude;
  }
  // Ends the decay at zero before it reaches denormal numbers, which can be slow to compute with.
  if (std::fabs(m_peakLoad) < 0x1p-1021) m_peakLoad = 0;
}

void CAudioPluginBlockCycle::EndProcess(std::int32_t sampleCount) {
  // The meter's state is updated while the process lock is still held, so the next block cannot
  // start the watch in between.
  if (m_options.cpuMeterEnabled) ComputeLoad(sampleCount);
  m_processLock.Unlock();
  m_activity.store(true);
}

bool CAudioPluginBlockCycle::IsProcessingActive() {
  // Waits for a running block to finish, so this is not for the audio thread.
  System::CLockScope lock(m_processLock);
  return m_processLock.GetValue();
}

// --- Set-up's side ---

void CAudioPluginBlockCycle::OpenBlock() {
  m_activity.store(true);
  // Waits for the lock where BeginProcess only tries it, so blocks are refused until CloseBlock,
  // which has to follow on every path.
  m_processLock.Lock();
  m_processLock.SetValue(true);
  if (m_options.cpuMeterEnabled && m_connected.load()) m_watch.Start();
}

void CAudioPluginBlockCycle::CloseBlock() {
  // The measured time is dropped without ComputeLoad, so set-up work does not show in the meter.
  if (m_watch.IsRunning()) m_watch.Stop();
  m_processLock.Unlock();
  m_activity.store(true);
}

// Turns slopes per second into steps per sample: a max_slope of 480 at 48000 Hz gives 0.01 for
// both directions. A min_slope then replaces the fall limit alone, with its sign turned, so -960
// gives 0.02. It is read second because max_slope writes both limits.
void CAudioPluginBlockCycle::ComputeSlopeLimits(double sampleRate) {
  if (sampleRate <= 0) return;
  const auto& infos = m_filter->GetInputParamInfos();
  for (int i = 0; i < m_filterParamCount; ++i) {
    m_riseLimits.SetAt(i, 0.0);
    m_fallLimits.SetAt(i, 0.0);
    double slope = 0;
    if (ReadMetadataNumber(infos.GetAt(i), "max_slope", slope)) {
      m_riseLimits.SetAt(i, slope / sampleRate);
      m_fallLimits.SetAt(i, slope / sampleRate);
    }
    if (ReadMetadataNumber(infos.GetAt(i), "min_slope", slope)) m_fallLimits.SetAt(i, -slope / sampleRate);
  }
}

void CAudioPluginBlockCycle::ResetLastSentMIDI() {
  // No 7-bit value equals -1, so the next send of each parameter goes out whatever its value is.
  for (auto& value : m_lastInputMIDI) value.store(-1);
  for (auto& value : m_lastOutputMIDI) value.store(-1);
}

// --- Values handed over off the audio thread ---

template <class TFactories, class TItem, class TMake>
bool CAudioPluginBlockCycle::PrepareCopies(TFactories& factories, TFilterCopies<TItem>& copies, TMake make) {
  bool pending = false;
  const int count = factories.GetCount();
  if (int(copies.ready.size()) != count) {
    copies.ready.assign(std::size_t(count), nullptr);
    copies.keep.resize(std::size_t(count));
  }
  for (int i = 0; i < count; ++i) {
    typename TFactories::Element::ItemPtr snapshot;
    std::vector<TItem*>& keep = copies.keep[std::size_t(i)];
    if (factories.GetElement(i).TryTakeChanged(snapshot) && snapshot.Get()) {
      keep.reserve(keep.size() + 1);  // the item made next is kept without another allocation
      TItem* item = make(snapshot.Get()->GetValue().Clone());
      keep.push_back(item);
      copies.ready[std::size_t(i)] = item;
    }
    // Only this list holds an item whose count is 1: no set can take it again.
    for (auto it = keep.begin(); it != keep.end();) {
      // A ready copy also has a count of 1, but it still waits for a block and must stay. If a
      // newer copy replaced it before any block took it, it is no longer in the slot and is
      // released here.
      if (*it != copies.ready[std::size_t(i)] && (*it)->GetRefCount() == 1) {
        (*it)->Release();
        it = keep.erase(it);
      } else {
        ++it;
      }
    }
    // More than one kept copy means that a replaced one is still held by a value set, so another
    // run is needed to release it.
    pending = pending || keep.size() > 1;
  }
  return pending;
}

template <class TFactories>
bool CAudioPluginBlockCycle::AnyChanged(TFactories& factories) noexcept {
  for (int i = 0; i < factories.GetCount(); ++i)
    if (factories.GetElement(i).IsChanged()) return true;
  return false;
}

template <class TItem>
void CAudioPluginBlockCycle::ReleaseCopies(TFilterCopies<TItem>& copies) {
  // Gives up only this list's own reference; an item still in a value set lives on. The ready
  // slots point at items of the keep lists and are cleared without a release of their own.
  for (auto& keep : copies.keep)
    for (TItem* item : keep) item->Release();
  copies.keep.clear();
  copies.ready.clear();
}

void CAudioPluginBlockCycle::PrepareFilterCopies() {
  System::CLockScope lock(m_paramsLock);
  bool pending = PrepareCopies(*m_inputCurves, m_curveCopies, &NewCurveItem);
  // The call comes before || pending so that it runs even when the curves already left something
  // waiting.
  pending = PrepareCopies(*m_inputSurfaces, m_surfaceCopies, &NewSurfaceItem) || pending;
  pending = PrepareCopies(*m_inputCustomProperties, m_customCopies, &NewCustomPropertyItem) || pending;
  m_copiesPending.store(pending);
}

void CAudioPluginBlockCycle::PrepareChangedFilterCopies() {
  if (m_copiesPending.load() || AnyChanged(*m_inputCurves) || AnyChanged(*m_inputSurfaces) ||
      AnyChanged(*m_inputCustomProperties))
    PrepareFilterCopies();
}

void CAudioPluginBlockCycle::ReleaseFilterCopies() {
  System::CLockScope lock(m_paramsLock);
  ReleaseCopies(m_curveCopies);
  ReleaseCopies(m_surfaceCopies);
  ReleaseCopies(m_customCopies);
}

void CAudioPluginBlockCycle::SendAllInputValues() {
  // Copies are made first so that ApplyInputValues finds them in the ready slots and the set it
  // returns includes them. The set then goes straight to the filter, without a ramp.
  PrepareFilterCopies();
  CFilterProperties* changed = nullptr;
  {
    System::CLockScope lock(m_paramsLock);
    changed = ApplyInputValues(nullptr);
    if (m_dspStatePending.exchange(false)) m_filter->OnDeferredUpdate();
  }
  if (changed) {
    m_fullRefresh = true;
    m_filter->SetInputValues(*changed);
  }
  m_variations.Commit(true);
}

void CAudioPluginBlockCycle::PublishOutputValues() {
  for (int i = 0; i < m_outputParams.GetCount(); ++i) {
    OutputHandOver& out = m_outputValues[std::size_t(i)];
    // The first value is taken before the current one: a later first is left for the next run.
    const bool firstPending = out.firstPending.load();
    const double first = out.first.load();
    if (firstPending) out.firstPending.store(false);
    const double value = out.value.load();
    auto& param = m_outputParams.GetAt(i);
    // If published is 0 and the refreshes gave 1 and then 0, first is 1 and value is 0, so the
    // object is set to 1 and then to 0. When value itself differs from published, setting it alone
    // already shows a change.
    if (firstPending && value == out.published.load() && first != value) param.SetValue(first);
    param.SetValue(value);
    out.published.store(value);
  }
}

void CAudioPluginBlockCycle::PublishAudioThreadChanges() {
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
      // Begin, value, end is the order an edit by hand would have, so a gesture that began and
      // ended between two runs still encloses its value.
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
        // Cleared before notifying, so that a change marked while the listeners run is kept for
        // the next run.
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

}  // namespace Wexel::Audio::Plugin

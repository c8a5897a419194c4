/*
 * Hosts a VST3 plug-in as an audio processor: it sets up buses and activation, keeps bypass in
 * step with the plug-in's bypass parameter, and delivers parameter changes while no audio runs.
 * Parameter values pass through a cache in m_params; CollectParamChanges compares it with the
 * values last sent and queues the differences. Setup, the idle timer and ReleasePlugin exclude
 * each other through m_processLock, whose stored flag tells whether processing counts as running.
 * Setup raises that flag, and the timer lowers it after a quiet period and then flushes changes
 * itself.
 */
#include "plugin-host/vst3/VST3AudioProcessor.h"

#include <algorithm>
#include <bit>

#include "core/PreciseCPUWatch.h"
#include "pluginterfaces/vst/ivstunits.h"

namespace Wexel::Audio::VST3Host {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Marks a channel for which the plug-in named no unit.
constexpr UnitID kNoUnit = -0x7FFFFFFF;
// Points a parameter may get in one chunk.
constexpr int kPointsPerParam = 64;

}  // namespace

// The change queues are sized from m_params, so m_params must be declared before them in the
// class. They get at least one slot even for a plug-in without parameters.
CVST3AudioProcessor::CVST3AudioProcessor(Vst::IAudioProcessor* processor, IComponent* component,
                                         IEditController* controller, System::ITimerProvider* timers)
    : m_params(controller),
      m_processor(processor),
      m_component(component),
      m_controller(controller),
      m_inputChanges(std::max(m_params.GetTotalCount(), 1), kPointsPerParam),
      m_outputChanges(std::max(m_params.GetTotalCount(), 1), kPointsPerParam) {
  // The references taken here are given back in ReleasePlugin.
  if (m_processor) m_processor->addRef();
  if (m_component) m_component->addRef();
  if (m_controller) m_controller->addRef();
  std::fill(std::begin(m_programUnits), std::end(m_programUnits), kNoUnit);
  if (m_component && m_processor) m_configurations.Build(*m_component, *m_processor);
  FindBypassParam();
  ReadMidiMapping();
  m_lastSent.resize(std::size_t(m_params.GetTotalCount()));
  // Starting from the cached values means that the first collection sends only what has changed
  // since construction.
  for (int i = 0; i < m_params.GetTotalCount(); ++i) m_lastSent[std::size_t(i)] = m_params.GetCachedValue(i);
  if (m_bypassIndex >= 0) {
    // Takes over the parameter's initial state before the listener is attached; later changes
    // arrive through m_bypassCommand.
    OnBypassParamChanged();
    m_params.Item(m_bypassIndex).GetValueChangedEvents().AddListener(&m_bypassCommand);
  }
  m_timers = timers ? timers : m_loop.Get();
  // The timer starts last, when the members its handler uses are filled; the handler still does
  // nothing until Setup has finished.
  m_timers->AddTimer(kIdlePeriodMs, &m_idleCommand);
}

CVST3AudioProcessor::~CVST3AudioProcessor() {
  ReleasePlugin();
  if (m_bypassIndex >= 0)
    m_params.Item(m_bypassIndex).GetValueChangedEvents().RemoveListener(&m_bypassCommand);
  m_loop.Release();
}

// Clears each pointer it releases, so the destructor can call it again after an earlier call
// without a second release. The lock keeps the idle flush from using the processor while it is
// being released.
void CVST3AudioProcessor::ReleasePlugin() {
  if (m_timers) m_timers->RemoveTimer(&m_idleCommand, false);
  m_timers = nullptr;
  System::CLockScope lock(m_processLock);
  m_params.Detach();
  if (m_processor) m_processor->release();
  if (m_component) m_component->release();
  if (m_controller) m_controller->release();
  m_processor = nullptr;
  m_component = nullptr;
  m_controller = nullptr;
}

// The first flagged parameter wins; without one the index stays negative, and bypass is kept only
// in m_bypassed.
void CVST3AudioProcessor::FindBypassParam() {
  for (int i = 0; i < m_params.GetTotalCount() && m_bypassIndex < 0; ++i)
    if (m_params.Item(i).GetParameterInfo().flags & ParameterInfo::kIsBypass) m_bypassIndex = i;
}

void CVST3AudioProcessor::ReadMidiMapping() {
  for (int i = 0; i < m_params.GetTotalCount(); ++i) {
    const ParameterInfo& info = m_params.Item(i).GetParameterInfo();
    // A program parameter without steps offers no list to choose from and is left out.
    if ((info.flags & ParameterInfo::kIsProgramChange) && info.stepCount > 0)
      m_programParams.push_back({info.id, info.unitId, info.stepCount});
  }
  if (auto* units = QueryInterface<IUnitInfo>(m_controller)) {
    for (int16 channel = 0; channel < 16; ++channel) {
      UnitID unit = kNoUnit;
      if (units->getUnitByBus(kEvent, kInput, 0, channel, unit) == kResultOk) m_programUnits[channel] = unit;
    }
    units->release();
  }
  auto* mapping = QueryInterface<IMidiMapping>(m_controller);
  if (!mapping) return;
  const int32 buses = m_component ? std::max(m_component->getBusCount(kEvent, kInput), 0) : 0;
  // One flat table, ordered by bus, channel and controller number: bus 1, channel 2 starts at (1 *
  // 16 + 2) * kMappable. Entries the plug-in does not assign keep kNoParamId.
  m_midiMapping.assign(std::size_t(buses) * 16 * kMappable, kNoParamId);
  for (int32 bus = 0; bus < buses; ++bus)
    for (int16 channel = 0; channel < 16; ++channel)
      for (int16 number = 0; number < kMappable; ++number) {
        ParamID id = kNoParamId;
        if (mapping->getMidiControllerAssignment(bus, channel, number, id) == kResultOk)
          m_midiMapping[(std::size_t(bus) * 16 + std::size_t(channel)) * kMappable + std::size_t(number)] =
              id;
      }
  mapping->release();
}

// m_current is null before Setup, and also when Setup had to pick a record itself; the process
// info then stands in.
const DSP::IIOConfiguration& CVST3AudioProcessor::GetCurrentIOConfiguration() const {
  return m_current ? *m_current : GetProcessInfo();
}

std::int32_t CVST3AudioProcessor::GetTailSize() {
  return m_processor ? std::int32_t(m_processor->getTailSamples()) : 0;
}

std::int32_t CVST3AudioProcessor::GetLatency() {
  return m_processor ? std::int32_t(m_processor->getLatencySamples()) : 0;
}

// The order matters to the plug-in: processing stops, the component is deactivated, rate, block
// size and buses are set, and only then is it activated and started again. The lock is held
// throughout.
void CVST3AudioProcessor::Setup(double sampleRate, const DSP::FilterSetup& setup) {
  m_activity.store(true);
  System::CLockScope lock(m_processLock);
  m_processLock.SetValue(true);
  m_sampleRate = sampleRate;
  m_maxBlock = setup.maxBlockSize >= 1 ? setup.maxBlockSize : 0;
  // A missing block size leaves m_maxBlock at 0, while the plug-in still gets a usable size.
  m_pluginBlock = m_maxBlock > 0 ? m_maxBlock : kDefaultBlock;
  if (m_component && m_processor) {
    Stop();
    m_component->setActive(false);
    ProcessSetup processSetup{kRealtime, kSample32, m_pluginBlock, sampleRate};
    m_processor->setupProcessing(processSetup);
    const auto& records = m_configurations.GetRecords();
    const int count = int(records.size());
    const CArrangementRecord* record = nullptr;
    m_current = nullptr;
    if (setup.ioConfigurationIndex >= 0 && setup.ioConfigurationIndex < count) {
      record = &records[std::size_t(setup.ioConfigurationIndex)];
      m_current = &GetProcessInfo().GetIOConfigurations().GetAt(setup.ioConfigurationIndex);
    } else {
      const int found =
          DSP::FindBestIOConfiguration(GetProcessInfo(), -1, -1, m_configurations.GetInputBusCount(),
                                       m_configurations.GetOutputBusCount());
      // Falls back from the best match to the first record, and to none when the plug-in has no
      // records. m_current stays null on this path.
      record = found >= 0 && found < count ? &records[std::size_t(found)] : count > 0 ? &records[0] : nullptr;
    }
    const std::size_t inputs = std::size_t(m_configurations.GetInputBusCount());
    // Inputs come first, then outputs: with two input buses and one output bus, index 2 is the
    // output.
    std::vector<SpeakerArrangement> arrangements(inputs + std::size_t(m_configurations.GetOutputBusCount()));
    std::vector<std::uint8_t> active(arrangements.size(), 0);
    // A record that does not cover exactly these buses is ignored; the arrangements then start
    // empty and the buses inactive.
    if (record && record->arrangements.size() == arrangements.size()) {
      arrangements = record->arrangements;
      active = record->active;
    }
    m_processor->setBusArrangements(arrangements.data(), int32(inputs), arrangements.data() + inputs,
                                    int32(arrangements.size() - inputs));
    // The plug-in may refuse or alter the request, so its own answer decides the channel counts
    // below. Where it gives none, the requested arrangement stays.
    for (std::size_t i = 0; i < arrangements.size(); ++i) {
      SpeakerArrangement read = 0;
      const bool input = i < inputs;
      if (m_processor->getBusArrangement(input ? kInput : kOutput, int32(input ? i : i - inputs), read) ==
          kResultOk)
        arrangements[i] = read;
    }
    SetupBuses(kInput, arrangements, active, 0, setup.inputChannels);
    SetupBuses(kOutput, arrangements, active, std::int32_t(inputs), setup.outputChannels);
  }
  // Comes after SetupBuses, which computes both totals.
  m_work.resize(std::size_t(std::max(m_totalInputs, m_totalOutputs)));
  for (auto& buffer : m_work) buffer.SetLength(m_pluginBlock);
  m_bypassDelay.Setup(0, std::min(m_totalInputs, m_totalOutputs));
  if (m_component && m_processor) {
    m_component->setActive(true);
    Start();
  }
  // Room for a second besides the latency, so that a latency that grows while it plays
  // allocates nothing on the audio thread.
  m_bypassDelay.Setup(std::max(GetLatency(), std::int32_t(sampleRate)), -1);
  // The latency is asked for after activation, when the plug-in knows its rate, block size and
  // buses.
  m_bypassDelay.SetDelay(GetLatency());
  m_setUp.store(true);
  m_activity.store(true);
}

// The parameter first is where this direction begins in the shared arrays, and a negative limit
// means no limit. Both vectors get their full size before the loop, because the bus records keep
// pointers into the channel lists.
void CVST3AudioProcessor::SetupBuses(BusDirection direction,
                                     const std::vector<SpeakerArrangement>& arrangements,
                                     const std::vector<std::uint8_t>& active, std::int32_t first,
                                     std::int32_t limit) {
  const std::int32_t count =
      direction == kInput ? m_configurations.GetInputBusCount() : m_configurations.GetOutputBusCount();
  auto& buses = direction == kInput ? m_inputBuses : m_outputBuses;
  auto& channels = direction == kInput ? m_inputChannels : m_outputChannels;
  buses.assign(std::size_t(count), AudioBusBuffers{});
  channels.assign(std::size_t(count), {});
  std::int32_t total = 0;
  for (std::int32_t bus = 0; bus < count; ++bus) {
    const std::size_t at = std::size_t(first + bus);
    // Buses past the channels the host gives are switched off.
    const bool on = active[at] != 0 && !(limit >= 0 && total >= limit);
    // With three stereo buses and a limit of 3, the totals before them are 0, 2 and 4: the first
    // two may be on, the third is off.
    m_component->activateBus(kAudio, direction, bus, on);
    // An arrangement has one bit for each speaker, so stereo, with two bits set, gives 2 channels.
    const int speakers = std::popcount(std::uint64_t(arrangements[at]));
    channels[std::size_t(bus)].assign(std::size_t(speakers), nullptr);
    buses[std::size_t(bus)].numChannels = speakers;
    buses[std::size_t(bus)].channelBuffers32 = channels[std::size_t(bus)].data();
    // Switched-off buses count as well, so the total covers the channel lists of all buses.
    total += speakers;
  }
  (direction == kInput ? m_totalInputs : m_totalOutputs) = total;
}

// m_active mirrors the last setProcessing call, so repeated starts or stops do not reach the
// plug-in. This is separate from setActive, which Setup calls around them.
void CVST3AudioProcessor::Start() {
  if (m_active || !m_processor) return;
  m_active = true;
  m_processor->setProcessing(true);
}

void CVST3AudioProcessor::Stop() {
  if (!m_active || !m_processor) return;
  m_active = false;
  m_processor->setProcessing(false);
}

void CVST3AudioProcessor::SetBypass(bool bypassed) {
  const bool old = m_bypassed.load();
  // Setting the parameter below may call OnBypassParamChanged; this flag makes it return at once,
  // so a change is notified only once, at the end.
  m_settingBypass.store(true);
  m_bypassed.store(bypassed);
  if (m_bypassIndex >= 0 && m_controller) {
    CVST3HostParamAdapter& item = m_params.Item(m_bypassIndex);
    item.SetValue(bypassed ? item.GetConstInfo().GetMax() : item.GetConstInfo().GetMin());
  }
  m_settingBypass.store(false);
  if (old != bypassed) m_bypassEvents.Notify();
}

void CVST3AudioProcessor::OnBypassParamChanged() {
  if (m_settingBypass.load() || m_bypassIndex < 0) return;
  // The cache, not the controller: the parameter may change on any thread.
  const bool now = m_params.GetCachedValue(m_bypassIndex) > 0.5;
  // The exchange returns the previous state in one step, so two threads reporting the same change
  // cannot both notify.
  if (m_bypassed.exchange(now) != now) m_bypassEvents.Notify();
}

void CVST3AudioProcessor::SetParamValue(std::int32_t index, double value) {
  if (index >= 0 && index < m_params.GetCount()) m_params.Item(index).SetValueFromHost(value);
}

// Returns null when there is nothing to send. Otherwise the result is the member queue, which the
// next call clears, so it must be used before then.
IParameterChanges* CVST3AudioProcessor::CollectParamChanges() {
  m_inputChanges.Clear();
  // Nothing was written since the last walk: nothing can differ.
  const std::uint64_t writes = m_params.GetCacheWrites();
  if (writes == m_walkedWrites) return nullptr;
  // The count was read before the walk: a write that arrives during it raises the counter again,
  // and the next call walks once more.
  m_walkedWrites = writes;
  bool added = false;
  for (int i = 0; i < m_params.GetTotalCount(); ++i) {
    const double value = m_params.GetCachedValue(i);
    // Only the net change counts: a value that went from 0.2 to 0.7 and back between two calls is
    // not sent.
    if (value == m_lastSent[std::size_t(i)]) continue;
    m_lastSent[std::size_t(i)] = value;
    const ParamID id = m_params.GetParamId(i);
    if (id != ParamID(-1) && m_inputChanges.Add(id, 0, value)) added = true;
  }
  return added ? &m_inputChanges : nullptr;
}

void CVST3AudioProcessor::FillProcessContext() {
  m_context = ProcessContext{};
  m_context.sampleRate = m_sampleRate;
  // The framework's transport carries no position or tempo to pass on.
  System::IMonotonicClock& clock = System::GetSystemClock();
  // Gives nanoseconds: 3,000,000 ticks at 1,000,000 per second are 3e9. Going through double keeps
  // the multiplication from overflowing 64 bits.
  m_context.systemTime = int64(double(clock.GetTicks()) * 1e9 / double(clock.GetFrequency()));
  m_context.state = ProcessContext::kSystemTimeValid;
}

// The caller holds the process lock, has checked m_processor, and has filled the context and
// cleared the events this passes on.
void CVST3AudioProcessor::FlushParamChanges(IParameterChanges* changes) {
  // No buses and no samples: only the parameter changes are news.
  ProcessData data;
  data.processMode = kRealtime;
  data.symbolicSampleSize = kSample32;
  data.inputParameterChanges = changes;
  data.inputEvents = &m_inputEvents;
  data.processContext = &m_context;
  m_processor->process(data);
}

void CVST3AudioProcessor::OnIdleTimer() {
  // Only tries the lock, so the timer never waits for its holder; a missed tick is simply left
  // out.
  if (!m_setUp.load() || !m_processLock.TryLock()) return;
  // Reading the mark also clears it, so each tick sees only activity since the previous successful
  // one.
  if (m_activity.exchange(false)) {
    m_idleTicks = 0;
  } else if (m_processLock.GetValue()) {
    // With a period of 100 ms and a limit of 1000 ms, the tenth quiet tick in a row would lower
    // the flag.
    if (++m_idleTicks * kIdlePeriodMs >= kIdleAfterMs) {
      m_processLock.SetValue(false);
      m_idleTicks = 0;
    }
  } else {
    m_idleTicks = 0;
  }
  // Tested after the update above, so the tick that lowers the flag already sends the waiting
  // changes.
  if (!m_processLock.GetValue() && m_processor) {
    if (IParameterChanges* changes = CollectParamChanges()) {
      FillProcessContext();
      m_inputEvents.Clear();
      FlushParamChanges(changes);
    }
  }
  m_processLock.Unlock();
}

}  // namespace Wexel::Audio::VST3Host

/*
 * Builds the plug-in instance and carries the host's set-up, bus and state calls to the core. Bus
 * negotiation, bus activation and the host's rate and block size only change the wanted record
 * m_setup; ApplySetup compares it with the record last applied and calls the core when they
 * differ. After each set-up the tail, latency and stream storage are taken anew from the filter.
 * Latency and title changes are noticed on a timer tick and become restart requests through the
 * shared host-call object. Most calls made on the host's user-interface thread first serve the
 * work waiting for that thread.
 */
#include "adapters/vst3/VST3Plug.h"
#include "adapters/vst3/VST3Iid.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstring>

#include "adapters/vst3/VST3Controller.h"
#include "adapters/vst3/VST3Events.h"
#include "adapters/vst3/VST3StateChunk.h"
#include "adapters/vst3/VST3Text.h"
#include "core/DebugOutput.h"
#include "plugin/ProductHooks.h"

namespace WexelExt::VST3Plugin {

using namespace Steinberg;
using namespace Steinberg::Vst;
using Wexel::Audio::DSP::IIOConfiguration;
using Wexel::Audio::DSP::IProcessInfo;
using Wexel::Audio::Plugin::CAudioPluginInternals;

namespace {

// Blocks bring at most this many events; more are dropped and counted, never allocated for.
constexpr std::size_t kEventCapacity = 2048;
// The root element of the host's state document.
constexpr const char* kStateRootName = "Preset";
constexpr int kTickPeriodMs = 100;
// The largest block the core and the filter are prepared for: longer host blocks run in
// pieces, so that an instance's memory does not grow with the host's maximum.
constexpr std::int32_t kMaxInternalBlock = 1024;

// Compares addresses, so only a pointer into this very list is found. Null or a configuration from
// elsewhere gives -1, the value that also stands for no choice in setBusArrangements.
int IndexOfConfiguration(const IProcessInfo& info, const IIOConfiguration* current) {
  const auto& list = info.GetIOConfigurations();
  for (int k = 0; k < list.GetCount(); ++k)
    if (&list.GetAt(k) == current) return k;
  return -1;
}

}  // namespace

FUnknown* CVST3Plug::Create() {
  // Declared outside the try so that the handler can still delete what the hooks made.
  Wexel::Audio::Plugin::PluginDescription description;
  // Running out of memory anywhere here is a refused instance: nothing may reach the host.
  try {
    if (!Wexel::Audio::Plugin::CanCreatePluginInstance()) return nullptr;
    if (!Wexel::Audio::Plugin::FillPluginDescription(description)) {
      // A failed fill may have made one of the two already; deleting a null pointer does nothing.
      delete description.filter;
      delete description.gui;
      return nullptr;
    }
    // The class has several FUnknown bases, so the cast picks one. It is the same one that
    // queryInterface returns for FUnknown, as a host may compare these pointers for identity. The
    // caller receives the reference that m_refCount starts with.
    return static_cast<IComponent*>(new CVST3Plug(description));
  } catch (...) {
    // The core owns the filter and the editor once it is made; before that they are still ours.
    delete description.filter;
    delete description.gui;
    return nullptr;
  }
}

bool CVST3Plug::StopModuleThreads() {
  using Loop = Wexel::System::TSingletonInstance<Wexel::System::CMessageLoopThread,
                                                 Wexel::Audio::Plugin::CAudioPluginInternalsBase>;
  // The count is asked first because the local Loop below is itself a holder.
  if (Loop::GetUseCount() == 0) return true;
  Loop loop;
  loop.Get()->Stop();
  // Stopped, but an instance still holds the loop; on false, ExitModule leaves the process-wide
  // objects in place.
  return false;
}

CVST3Plug::CVST3Plug(Wexel::Audio::Plugin::PluginDescription& description) {
  m_core = std::make_unique<CAudioPluginInternals>(description, "VST3");
  // The core owns both objects from here on. Left set, these pointers would be deleted a second
  // time by the handler in Create if anything below throws.
  description.filter = nullptr;
  description.gui = nullptr;
  const IProcessInfo& info = ProcessInfo();
  m_inputBuses.resize(std::size_t(BusRecordCount(info, kInputSide)));
  m_outputBuses.resize(std::size_t(BusRecordCount(info, kOutputSide)));
  DescribeBuses(CurrentConfiguration(), m_inputBuses, m_outputBuses);

  // Made before the try, because the undo in its handler uses the controller.
  m_controller = new CVST3Controller(*this, m_ui);
  try {
    m_ui->AddClient(this);

    // The first set-up applies the parameters' defaults; the host's first activation then
    // sets up once more only if the host's rate or block differ.
    m_setup.applyDefaultValues = true;
    // No block size is known yet; ResizeStreams turns -1 into buffers of one sample.
    m_setup.maxBlockSize = -1;
    m_setup.variationsCount = 2;
    m_setup.ioConfigurationIndex =
        IndexOfConfiguration(info, m_core->GetFilter()->GetCurrentIOConfiguration());
    m_setup.inputChannels = -1;
    m_setup.outputChannels = -1;
    // Hosts create instances to scan them: what only processing needs waits for the host's set-up.
    m_setup.forProcessing = false;
    // The host has given no rate so far, so the initial value of m_appliedSampleRate is used.
    // m_sampleRate stays 0, which keeps ApplySetup idle until setupProcessing.
    m_core->SetupProcessing(m_appliedSampleRate, m_setup);
    m_setup.applyDefaultValues = false;
    // Copied before forProcessing turns true, so the wanted and applied records differ and the
    // first ApplySetup with a host rate reaches the core.
    m_appliedSetup = m_setup;
    m_setup.forProcessing = true;
    m_tail.store(m_core->GetFilter()->GetTailSize());
    m_latency.store(m_core->GetFilter()->GetLatency());

    m_events.resize(kEventCapacity);
    ResizeStreams();
    // Comes last: a tick may arrive as soon as the timer exists, and the handler below has no
    // timer to remove.
    m_loop.Get()->AddTimer(kTickPeriodMs, &m_tickCommand);
  } catch (...) {
    // A constructor that throws gets no destructor: undo here what it would.
    m_ui->RemoveClient(this);
    m_core->Shutdown();
    m_controller->Detach();
    m_controller->release();
    throw;
  }
}

// Takes things down in the reverse of their use: first the sources of ticks and callbacks, then
// the core's work, then the link to the controller. Release gives back only this object's own
// reference, so Detach must come before it. The core is freed last, after the controller has let
// go.
CVST3Plug::~CVST3Plug() {
  m_loop.Get()->RemoveTimer(&m_tickCommand, false);
  m_ui->RemoveClient(this);
  m_core->Shutdown();
  m_controller->Detach();
  m_controller->release();
  m_core.reset();
}

tresult PLUGIN_API CVST3Plug::queryInterface(const TUID iid, void** obj) {
  if (!obj) return kInvalidArgument;
  if (IidEqual(iid, FUnknown::iid) || IidEqual(iid, IComponent::iid) || IidEqual(iid, IPluginBase::iid)) {
    addRef();
    *obj = static_cast<IComponent*>(this);
    return kResultOk;
  }
  if (IidEqual(iid, IAudioProcessor::iid)) {
    addRef();
    *obj = static_cast<IAudioProcessor*>(this);
    return kResultOk;
  }
  if (IidEqual(iid, IProcessContextRequirements::iid)) {
    addRef();
    *obj = static_cast<IProcessContextRequirements*>(this);
    return kResultOk;
  }
  if (IidEqual(iid, IEditController::iid)) {
    // The controller is a separate object with its own count, so the reference is added there and
    // not here.
    m_controller->addRef();
    *obj = static_cast<IEditController*>(m_controller);
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

uint32 PLUGIN_API CVST3Plug::addRef() { return ++m_refCount; }

uint32 PLUGIN_API CVST3Plug::release() {
  // The result is kept in a local because the members are gone after the delete.
  const uint32 left = --m_refCount;
  if (left == 0) delete this;
  return left;
}

tresult PLUGIN_API CVST3Plug::initialize(FUnknown* context) {
  m_ui->BindToCurrentThread(context);
  // The core's main-thread calls, if it makes any, now go to this thread.
  ServeUIThread();
  return kResultOk;
}

// Nothing is torn down here; the core and the controller live until the last release.
tresult PLUGIN_API CVST3Plug::terminate() {
  ServeUIThread();
  return kResultOk;
}

const IProcessInfo& CVST3Plug::ProcessInfo() const { return *m_core->GetFilter()->GetProcessInfo(); }

// Without a current configuration, the process information serves as the configuration itself, so
// callers always get a valid reference.
const IIOConfiguration& CVST3Plug::CurrentConfiguration() const {
  const IIOConfiguration* current = m_core->GetFilter()->GetCurrentIOConfiguration();
  return current ? *current : ProcessInfo();
}

int32 PLUGIN_API CVST3Plug::getBusCount(MediaType type, BusDirection dir) {
  if (type == kAudio) {
    if (dir == kInput) return int32(m_inputBuses.size());
    if (dir == kOutput) return int32(m_outputBuses.size());
    return 0;
  }
  // One event bus each way is reported whatever the filter's configurations are.
  if (type == kEvent && (dir == kInput || dir == kOutput)) return 1;
  return 0;
}

tresult PLUGIN_API CVST3Plug::getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) {
  // Cleared first, so a refused request leaves an empty record. A bad index answers kResultFalse,
  // an unknown type or direction kInvalidArgument.
  bus = BusInfo{};
  if (type == kAudio && (dir == kInput || dir == kOutput)) {
    const CBusRecords& records = dir == kInput ? m_inputBuses : m_outputBuses;
    if (index < 0 || index >= int32(records.size())) return kResultFalse;
    bus = records[std::size_t(index)].info;
    return kResultOk;
  }
  if (type == kEvent && (dir == kInput || dir == kOutput)) {
    if (index != 0) return kResultFalse;
    bus.mediaType = kEvent;
    bus.direction = dir;
    bus.channelCount = kMIDIChannels;
    CopyUtf8ToUtf16(dir == kInput ? "MIDI In" : "MIDI Out", bus.name);
    bus.busType = kMain;
    bus.flags = BusInfo::kDefaultActive;
    return kResultOk;
  }
  return kInvalidArgument;
}

tresult PLUGIN_API CVST3Plug::activateBus(MediaType type, BusDirection dir, int32 index, TBool state) {
  if (type != kAudio) return kResultOk;
  if (dir != kInput && dir != kOutput) return kInvalidArgument;
  CBusRecords& records = dir == kInput ? m_inputBuses : m_outputBuses;
  if (index < 0 || index >= int32(records.size())) return kResultFalse;
  // Only noted here; the core learns of it when the active channels are next counted, on
  // activation or a new bus arrangement.
  records[std::size_t(index)].active = state != 0;
  return kResultOk;
}

tresult PLUGIN_API CVST3Plug::setActive(TBool state) {
  ServeUIThread();
  m_active = state != 0;
  if (m_active) {
    // The counts are part of the record that ApplySetup compares, so they must be fresh before it
    // runs. A bus switched on while inactive thus leads to a new set-up, while a plain off and on
    // does not.
    CountActiveChannels();
    ApplySetup();
  }
  return kResultOk;
}

void CVST3Plug::CountActiveChannels() {
  const IIOConfiguration& configuration = CurrentConfiguration();
  m_setup.inputChannels = ActiveChannelCount(configuration, kInputSide, m_inputBuses);
  m_setup.outputChannels = ActiveChannelCount(configuration, kOutputSide, m_outputBuses);
}

void CVST3Plug::ApplySetup() {
  // Zero means that setupProcessing has not been called yet.
  if (m_sampleRate == 0.0) return;
  // Compares field by field; a field missing from this list could change without the core being
  // set up again.
  const auto same = [](const SetupRecord& a, const SetupRecord& b) {
    return a.applyDefaultValues == b.applyDefaultValues && a.maxBlockSize == b.maxBlockSize &&
           a.variationsCount == b.variationsCount && a.ioConfigurationIndex == b.ioConfigurationIndex &&
           a.inputChannels == b.inputChannels && a.outputChannels == b.outputChannels &&
           a.forProcessing == b.forProcessing;
  };
  if (m_setupApplied && m_sampleRate == m_appliedSampleRate && same(m_setup, m_appliedSetup)) return;
  m_appliedSampleRate = m_sampleRate;
  m_appliedSetup = m_setup;
  m_core->SetupProcessing(m_sampleRate, m_setup);
  // Stored directly, without the change mark that RefreshLatency sets, so a set-up asks for no
  // latency restart from here.
  m_tail.store(m_core->GetFilter()->GetTailSize());
  m_latency.store(m_core->GetFilter()->GetLatency());
  // Must follow the set-up, as the sizes come from the filter's current configuration, which the
  // set-up may have changed.
  ResizeStreams();
  m_setupApplied = true;
}

void CVST3Plug::ResizeStreams() {
  const IIOConfiguration& configuration = CurrentConfiguration();
  const int inputs = ConfigurationChannels(configuration, kInputSide);
  const int outputs = ConfigurationChannels(configuration, kOutputSide);
  m_inputStreams.assign(std::size_t(inputs), Wexel::Audio::DSP::CAudioStream());
  m_outputStreams.assign(std::size_t(outputs), Wexel::Audio::DSP::CAudioStream());
  m_scratch.resize(std::size_t(outputs));
  // One buffer per output channel: two outputs at a block of 512 give two buffers of 512 samples.
  // The lower limit of 1 covers the -1 from before the host's set-up.
  for (auto& buffer : m_scratch) buffer.assign(std::size_t(std::max(m_setup.maxBlockSize, 1)), 0.0f);
}

tresult PLUGIN_API CVST3Plug::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                 SpeakerArrangement* outputs, int32 numOuts) {
  ServeUIThread();
  // The old choice is dropped before negotiating, so after a refusal the index stays -1.
  m_setup.ioConfigurationIndex = -1;
  const CNegotiation choice =
      NegotiateBuses(ProcessInfo(), inputs, numIns, outputs, numOuts, m_inputBuses, m_outputBuses);
  if (!choice.accepted) return kResultFalse;
  m_setup.ioConfigurationIndex = choice.configuration;
  CountActiveChannels();
  // While inactive the choice waits in m_setup for setActive.
  if (m_active) ApplySetup();
  // An inexact match is kept as well, yet answered with kResultFalse; the host can then read the
  // arrangement chosen through getBusArrangement.
  return choice.exact ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API CVST3Plug::getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) {
  if (dir != kInput && dir != kOutput) return kResultFalse;
  const CBusRecords& records = dir == kInput ? m_inputBuses : m_outputBuses;
  if (index < 0 || index >= int32(records.size())) return kResultFalse;
  arr = records[std::size_t(index)].arrangement;
  return kResultOk;
}

tresult PLUGIN_API CVST3Plug::canProcessSampleSize(int32 symbolicSampleSize) {
  return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API CVST3Plug::setupProcessing(ProcessSetup& setup) {
  ServeUIThread();
  // A host maximum of 4096 becomes 1024, while 256 stays 256.
  m_setup.maxBlockSize = std::min(setup.maxSamplesPerBlock, kMaxInternalBlock);
  m_sampleRate = setup.sampleRate;
  ApplySetup();
  // At a rate the filter cannot run it stays silent; the host is told, so that it can tell its user.
  const auto supported = m_core->GetOptions().sampleRateSupported;
  // Checked after the set-up was applied, so a refused rate is still the one in use. Without this
  // hook no rate is refused here.
  if (supported && !supported(setup.sampleRate)) return kResultFalse;
  return canProcessSampleSize(setup.symbolicSampleSize);
}

uint32 PLUGIN_API CVST3Plug::getProcessContextRequirements() {
  return CVST3TransportInfo::kContextRequirements;
}

tresult PLUGIN_API CVST3Plug::setProcessing(TBool state) {
  // Resets on start only. Hosts may call this on the audio thread, so unlike its neighbours it
  // does not serve the user-interface thread.
  if (state) m_core->GetFilter()->Reset();
  return kResultOk;
}

// Reads, parses and checks the root name before the core is touched, so a bad stream or foreign
// document changes nothing.
tresult PLUGIN_API CVST3Plug::setState(IBStream* state) {
  ServeUIThread();
  std::vector<char> text;
  const tresult read = ReadStateChunk(state, text);
  if (read != kResultOk) return read;
  Wexel::Serialization::CXmlDataObject document("Root");
  if (!document.Parse(text.data())) return kInvalidArgument;
  // Only what getState writes is a state: any other XML document is refused whole.
  const tinyxml2::XMLElement* root = document.GetRootElement();
  if (!root || std::strcmp(root->Name(), kStateRootName) != 0) {
    Wexel::System::OutputDebugLine("State: the document is not a plug-in state; the current state is kept");
    return kInvalidArgument;
  }
  bool applied = false;
  {
    // The inner block ends the scope right after the read, so later edits from this thread reach
    // the host again.
    CVST3HostCalls::CRestoreScope restoring(m_ui->HostCalls());
    applied = m_core->ReadPluginState(document);
  }
  if (!applied) return kInvalidArgument;
  m_ui->HostCalls().Restart(kParamValuesChanged);
  return kResultOk;
}

tresult PLUGIN_API CVST3Plug::getState(IBStream* state) {
  ServeUIThread();
  if (!state) return kInvalidArgument;
  // setState accepts only this root name; changing the constant would make states saved earlier
  // unreadable.
  Wexel::Serialization::CXmlDataObject document(kStateRootName);
  if (!m_core->WritePluginState(document)) return kResultFalse;
  return WriteStateChunk(state, document);
}

void CVST3Plug::RefreshLatency() {
  m_tail.store(m_core->GetFilter()->GetTailSize());
  const std::int32_t latency = m_core->GetFilter()->GetLatency();
  // Marks only a real difference. Going from 64 to 128 and back to 64 before a tick still gives a
  // single restart request.
  if (m_latency.exchange(latency) != latency) m_latencyChanged.store(1);
}

void CVST3Plug::OnTick() {
  std::int32_t expected = 1;
  // Clears the mark before asking, so a latency change that comes in meanwhile is marked again and
  // served by the next tick.
  if (m_latencyChanged.compare_exchange_strong(expected, 0)) m_ui->HostCalls().Restart(kLatencyChanged);
  if (m_core->TestAndClearDisplayNamesChanged()) m_ui->HostCalls().Restart(kParamTitlesChanged);
}

void CVST3Plug::OnUIThread() {
  // The core's main-thread queue is bound to this thread only when the product asks for
  // main-thread delivery: a bound queue lives as long as the host's thread and keeps the
  // library from unloading.
  const auto& options = m_core->GetOptions();
  if (options.customPropertiesOnMainThread || options.presetRequestsOnMainThread)
    m_core->GetMainThreadTick().Execute();
}

}  // namespace WexelExt::VST3Plugin

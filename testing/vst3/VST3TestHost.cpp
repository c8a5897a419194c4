/*
 * Hosts one VST3 plug-in in-process: it supplies the host-side objects the plug-in expects and
 * takes the plug-in through its life cycle. CPlugin::Create makes and initializes the component
 * and controller, gives them a CHostContext and a CComponentHandler, and copies the component's
 * state to the controller through a CMemoryStream. Start then sets up buses and buffers, Process
 * runs one block at a time, and Stop undoes Start; the destructor calls Stop itself. Host objects
 * are reference counted like the plug-in's own, so each pointer obtained has to be released once.
 */
#include "testing/vst3/VST3TestHost.h"

#include "platform/vst3/Iid.h"

#include "plugin-host/vst3/VST3HostText.h"

#include <algorithm>
#include <cstring>

namespace VST3TestHost {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

using Wexel::VST3::Answer;
using Wexel::VST3::IidEqual;

// A non-null result carries the reference that queryInterface added, and the caller must release
// it. Null means no object or no such interface.
template <class I>
I* Query(FUnknown* unknown) {
  void* obj = nullptr;
  if (!unknown || unknown->queryInterface(I::iid, &obj) != kResultOk) return nullptr;
  return static_cast<I*>(obj);
}

}  // namespace

std::string ToUtf8(const TChar* text) { return Wexel::Audio::VST3Host::ToUtf8(text); }

// --- Host context ---

tresult PLUGIN_API CHostContext::queryInterface(const TUID iid, void** obj) {
  // The run loop is offered only when the constructor asked for it; otherwise the request falls
  // through to kNoInterface, as on a host without one.
  if (m_offersRunLoop && obj && IidEqual(iid, Linux::IRunLoop::iid)) {
    addRef();
    *obj = static_cast<Linux::IRunLoop*>(this);
    return kResultOk;
  }
  if (obj && (IidEqual(iid, FUnknown::iid) || IidEqual(iid, IHostApplication::iid))) {
    addRef();
    *obj = static_cast<IHostApplication*>(this);
    return kResultOk;
  }
  if (obj) *obj = nullptr;
  return obj ? kNoInterface : kInvalidArgument;
}

CHostContext::~CHostContext() {
  // Gives back the references of timers the plug-in left registered.
  for (auto* timer : m_timers) timer->release();
}

// The interval is ignored: a timer fires only when the test calls FireTimers. A handler registered
// twice is called twice.
tresult PLUGIN_API CHostContext::registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval) {
  if (!handler) return kInvalidArgument;
  handler->addRef();
  m_timers.push_back(handler);
  return kResultOk;
}

tresult PLUGIN_API CHostContext::unregisterTimer(Linux::ITimerHandler* handler) {
  const auto found = std::find(m_timers.begin(), m_timers.end(), handler);
  if (found == m_timers.end()) return kResultFalse;
  // Erased before the release, so the list no longer holds the pointer if that was the last
  // reference.
  m_timers.erase(found);
  handler->release();
  return kResultOk;
}

void CHostContext::FireTimers() {
  // A copy, since onTimer may register or unregister timers and so change m_timers during the
  // loop.
  const auto timers = m_timers;
  for (auto* timer : timers) timer->onTimer();
}

tresult PLUGIN_API CHostContext::getName(String128 name) {
  const char text[] = "Wexel test host";
  // The size includes the terminator, so 16 characters are written, well within String128.
  // Widening one by one works because the name is plain ASCII.
  for (std::size_t i = 0; i < sizeof text; ++i) name[i] = TChar(text[i]);
  return kResultOk;
}

// Creates nothing, so a plug-in that asks its host for an IMessage gets none here.
tresult PLUGIN_API CHostContext::createInstance(TUID, TUID, void** obj) {
  if (obj) *obj = nullptr;
  return kResultFalse;
}

// --- Stream ---

tresult PLUGIN_API CMemoryStream::queryInterface(const TUID iid, void** obj) {
  return Answer<CMemoryStream, IBStream>(this, iid, obj);
}

tresult PLUGIN_API CMemoryStream::read(void* buffer, int32 count, int32* read) {
  if (count < 0 || (!buffer && count > 0)) return kInvalidArgument;
  // seek may leave the position past the end, and the inner min keeps the subtraction from
  // wrapping. With 10 bytes, a read of 4 at position 8 gives 2, and at position 12 it gives 0. A
  // short read still returns kResultOk, so callers must look at the count.
  const std::size_t n = std::min(std::size_t(count), m_bytes.size() - std::min(m_position, m_bytes.size()));
  if (n) std::memcpy(buffer, m_bytes.data() + m_position, n);
  m_position += n;
  if (read) *read = int32(n);
  return kResultOk;
}

tresult PLUGIN_API CMemoryStream::write(void* buffer, int32 count, int32* written) {
  if (count < 0 || (!buffer && count > 0)) return kInvalidArgument;
  // Grows the buffer only when the write passes its end: with 10 bytes, writing 4 at position 8
  // makes it 12. Existing bytes beyond the written range stay.
  if (m_position + std::size_t(count) > m_bytes.size()) m_bytes.resize(m_position + std::size_t(count));
  if (count) std::memcpy(m_bytes.data() + m_position, buffer, std::size_t(count));
  m_position += std::size_t(count);
  if (written) *written = count;
  return kResultOk;
}

tresult PLUGIN_API CMemoryStream::seek(int64 pos, int32 mode, int64* result) {
  // An unknown mode is treated as the end here and rejected on the next line, before the position
  // can change.
  int64 base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? int64(m_position) : int64(m_bytes.size());
  if (mode != kIBSeekSet && mode != kIBSeekCur && mode != kIBSeekEnd) return kInvalidArgument;
  // A target before the start leaves the position as it was, while one past the end is accepted.
  // With 10 bytes, kIBSeekEnd and -4 give 6.
  if (base + pos < 0) return kResultFalse;
  m_position = std::size_t(base + pos);
  if (result) *result = int64(m_position);
  return kResultOk;
}

tresult PLUGIN_API CMemoryStream::tell(int64* pos) {
  if (!pos) return kInvalidArgument;
  *pos = int64(m_position);
  return kResultOk;
}

// --- Component handler ---

tresult PLUGIN_API CComponentHandler::queryInterface(const TUID iid, void** obj) {
  if (!obj) return kInvalidArgument;
  // FUnknown is answered through the IComponentHandler base, so every request for it yields the
  // same address, as COM identity demands.
  if (IidEqual(iid, FUnknown::iid) || IidEqual(iid, IComponentHandler::iid)) {
    addRef();
    *obj = static_cast<IComponentHandler*>(this);
    return kResultOk;
  }
  if (IidEqual(iid, IComponentHandler2::iid)) {
    addRef();
    *obj = static_cast<IComponentHandler2*>(this);
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

// All notifications end here. The thread is kept with each call, so a test can check where the
// plug-in made it; fields a kind does not use are 0.
void CComponentHandler::Record(EKind kind, ParamID id, ParamValue value, int32 flags) {
  std::lock_guard lock(m_lock);
  m_calls.push_back({kind, id, value, flags, std::this_thread::get_id()});
}

tresult PLUGIN_API CComponentHandler::beginEdit(ParamID id) {
  Record(kBegin, id, 0, 0);
  return kResultOk;
}
tresult PLUGIN_API CComponentHandler::performEdit(ParamID id, ParamValue value) {
  Record(kPerform, id, value, 0);
  return kResultOk;
}
tresult PLUGIN_API CComponentHandler::endEdit(ParamID id) {
  Record(kEnd, id, 0, 0);
  return kResultOk;
}
// Only logs the flags. Nothing is restarted, so a test that needs the restart must carry it out
// itself.
tresult PLUGIN_API CComponentHandler::restartComponent(int32 flags) {
  Record(kRestart, 0, 0, flags);
  return kResultOk;
}
tresult PLUGIN_API CComponentHandler::setDirty(TBool state) {
  Record(kDirty, 0, state ? 1 : 0, 0);
  return kResultOk;
}

std::vector<CComponentHandler::Call> CComponentHandler::Calls() const {
  std::lock_guard lock(m_lock);
  return m_calls;
}

void CComponentHandler::ClearCalls() {
  std::lock_guard lock(m_lock);
  m_calls.clear();
}

// --- Plug-in instance ---

std::unique_ptr<CPlugin> CPlugin::Create(IPluginFactory* factory, std::string& error, bool runLoop) {
  PClassInfo info;
  // The class at index 0 is taken as the component without a look at its category, so a factory
  // with several classes must list the component first.
  if (!factory || factory->countClasses() < 1 || factory->getClassInfo(0, &info) != kResultOk) {
    error = "the factory offers no class";
    return nullptr;
  }
  // Every failure below returns null and lets the destructor release the parts made so far, which
  // is why it tests each pointer.
  std::unique_ptr<CPlugin> plugin(new CPlugin);
  void* obj = nullptr;
  if (factory->createInstance(info.cid, IComponent::iid, &obj) != kResultOk || !obj) {
    error = "createInstance failed";
    return nullptr;
  }
  plugin->m_component = static_cast<IComponent*>(obj);
  plugin->m_processor = Query<IAudioProcessor>(plugin->m_component);
  plugin->m_context = new CHostContext(runLoop);
  if (!plugin->m_processor ||
      plugin->m_component->initialize(static_cast<IHostApplication*>(plugin->m_context)) != kResultOk) {
    error = "the component has no processor or does not initialize";
    return nullptr;
  }
  // One object: the controller comes from the component; otherwise from its class.
  plugin->m_controller = Query<IEditController>(plugin->m_component);
  if (!plugin->m_controller) {
    TUID controllerId;
    if (plugin->m_component->getControllerClassId(controllerId) == kResultOk &&
        factory->createInstance(controllerId, IEditController::iid, &obj) == kResultOk)
      plugin->m_controller = static_cast<IEditController*>(obj);
  }
  if (!plugin->m_controller ||
      plugin->m_controller->initialize(static_cast<IHostApplication*>(plugin->m_context)) != kResultOk) {
    error = "no edit controller";
    return nullptr;
  }
  plugin->m_handler = new CComponentHandler;
  // Set before the connection and the state transfer, so notifications sent during those steps are
  // logged too.
  plugin->m_controller->setComponentHandler(plugin->m_handler);
  // The two halves are joined only if both offer a connection point. The references from Query are
  // needed just for these calls and are released straight after.
  if (auto* a = Query<IConnectionPoint>(plugin->m_component)) {
    if (auto* b = Query<IConnectionPoint>(plugin->m_controller)) {
      a->connect(b);
      b->connect(a);
      b->release();
    }
    a->release();
  }
  CMemoryStream state;
  if (plugin->m_component->getState(&state) == kResultOk) {
    // getState left the position at the end; without the rewind the controller would read nothing.
    // A component that fails getState does not make Create fail.
    state.Rewind();
    plugin->m_controller->setComponentState(&state);
  }
  return plugin;
}

CPlugin::~CPlugin() {
  // Processing has to end before anything is terminated. The handler and the context are released
  // last, because the plug-in may still call them while it shuts down.
  Stop();
  if (m_controller) {
    m_controller->setComponentHandler(nullptr);
    m_controller->terminate();
    m_controller->release();
  }
  if (m_processor) m_processor->release();
  if (m_component) {
    m_component->terminate();
    m_component->release();
  }
  if (m_handler) m_handler->release();
  if (m_context) m_context->release();
}

// inputChannels applies to input bus 0 alone, outputChannels to every output bus. A count of 1
// means mono and any other value stereo, so 6 also asks for stereo. Further input buses are mono
// if they report one channel and stereo otherwise.
bool CPlugin::Start(double sampleRate, int32 maxBlock, int32 inputChannels, int32 outputChannels) {
  m_inputBuses = m_component->getBusCount(kAudio, kInput);
  m_outputBuses = m_component->getBusCount(kAudio, kOutput);
  auto ins = std::vector<SpeakerArrangement>(std::size_t(m_inputBuses));
  auto outs = std::vector<SpeakerArrangement>(std::size_t(m_outputBuses));
  for (int32 i = 0; i < m_inputBuses; ++i) {
    BusInfo bus{};
    m_component->getBusInfo(kAudio, kInput, i, bus);
    ins[std::size_t(i)] =
        i == 0 ? (inputChannels == 1 ? SpeakerArr::kMono : SpeakerArr::kStereo) : SpeakerArr::kStereo;
    if (i > 0 && bus.channelCount == 1) ins[std::size_t(i)] = SpeakerArr::kMono;
  }
  for (int32 i = 0; i < m_outputBuses; ++i)
    outs[std::size_t(i)] = outputChannels == 1 ? SpeakerArr::kMono : SpeakerArr::kStereo;
  // The result is not checked, so a plug-in that refuses the arrangement is started all the same.
  m_processor->setBusArrangements(ins.data(), m_inputBuses, outs.data(), m_outputBuses);
  for (int32 i = 0; i < m_inputBuses; ++i) m_component->activateBus(kAudio, kInput, i, true);
  for (int32 i = 0; i < m_outputBuses; ++i) m_component->activateBus(kAudio, kOutput, i, true);
  // Requested without asking whether the plug-in has an event bus; the result is ignored.
  m_component->activateBus(kEvent, kInput, 0, true);
  ProcessSetup setup{kRealtime, kSample32, maxBlock, sampleRate};
  // VST3 allows setupProcessing only while the component is inactive, so it comes before
  // setActive.
  if (m_processor->setupProcessing(setup) != kResultOk) return false;
  if (m_component->setActive(true) != kResultOk) return false;
  m_processor->setProcessing(true);
  m_maxBlock = maxBlock;
  // Every bus gets buffers of up to 32 channels: real ones for bus 0, silence or scratch else.
  m_silence.assign(32, std::vector<float>(std::size_t(maxBlock), 0.0f));
  m_scratch.assign(32, std::vector<float>(std::size_t(maxBlock), 0.0f));
  // Sized once so that Process need not allocate and addresses into it stay put. One input and one
  // output bus get 64 * 3 = 192 slots; Process uses 32 for each bus.
  m_pointers.assign(std::size_t(64 * (m_inputBuses + m_outputBuses + 1)), nullptr);
  m_inputBuffers.assign(std::size_t(m_inputBuses), AudioBusBuffers());
  m_outputBuffers.assign(std::size_t(m_outputBuses), AudioBusBuffers());
  m_started = true;
  return true;
}

// Counts capacity, not size, since that is the memory really held. After a first Start with blocks
// of 512 it is at least 64 * 512 * 4 = 131072 bytes.
std::size_t CPlugin::HostBufferBytes() const noexcept {
  std::size_t bytes = 0;
  for (const auto* buffers : {&m_silence, &m_scratch})
    for (const std::vector<float>& buffer : *buffers) bytes += buffer.capacity() * sizeof(float);
  return bytes;
}

void CPlugin::Stop() {
  // Makes a second call harmless, so the destructor can call this after a test already has. The
  // steps below reverse the order in Start.
  if (!m_started) return;
  m_processor->setProcessing(false);
  m_component->setActive(false);
  m_started = false;
}

// The caller's buffers serve bus 0 on each side; other buses get the host's own. Channel counts
// must lie within 0 to 32 and samples must not exceed the maxBlock given to Start, as neither is
// checked.
tresult CPlugin::Process(const float* const* inputs, int inputChannels, float* const* outputs,
                         int outputChannels, int32 samples, IParameterChanges* changes, IEventList* events,
                         IParameterChanges* outputChanges) {
  std::size_t next = 0;
  auto fill = [&](AudioBusBuffers& bus, int channels, auto source) {
    bus.numChannels = channels;
    bus.silenceFlags = 0;
    bus.channelBuffers32 = &m_pointers[next];
    for (int c = 0; c < channels; ++c) m_pointers[next++] = source(c);
    // Skips the rest of this bus's 32 slots: a stereo bus 0 fills slots 0 and 1, then next goes
    // from 2 to 32, where the next bus begins.
    next += std::size_t(32 - channels);
  };
  for (int32 i = 0; i < m_inputBuses; ++i) {
    BusInfo info{};
    m_component->getBusInfo(kAudio, kInput, i, info);
    // Capped at 32 because m_silence holds that many buffers.
    const int channels = i == 0 ? inputChannels : std::min(int(info.channelCount), 32);
    fill(m_inputBuffers[std::size_t(i)], channels,
         [&](int c) { return i == 0 ? const_cast<float*>(inputs[c]) : m_silence[std::size_t(c)].data(); });
    // Marks every channel silent, which matches the zeroed buffers. It must follow fill, which
    // clears the flags.
    if (i > 0) m_inputBuffers[std::size_t(i)].silenceFlags = ~uint64(0);
  }
  for (int32 i = 0; i < m_outputBuses; ++i) {
    BusInfo info{};
    m_component->getBusInfo(kAudio, kOutput, i, info);
    const int channels = i == 0 ? outputChannels : std::min(int(info.channelCount), 32);
    // All further output buses share the same scratch buffers, so what they write is overwritten
    // and not kept.
    fill(m_outputBuffers[std::size_t(i)], channels,
         [&](int c) { return i == 0 ? outputs[c] : m_scratch[std::size_t(c)].data(); });
  }
  // The constructor nulls the fields not set below, among them processContext and outputEvents, so
  // the plug-in sees no tempo or transport and has nowhere to send events.
  ProcessData data;
  data.processMode = kRealtime;
  data.symbolicSampleSize = kSample32;
  data.numSamples = samples;
  data.numInputs = m_inputBuses;
  data.numOutputs = m_outputBuses;
  data.inputs = m_inputBuffers.data();
  data.outputs = m_outputBuffers.data();
  data.inputParameterChanges = changes;
  data.outputParameterChanges = outputChanges;
  data.inputEvents = events;
  return m_processor->process(data);
}

tresult CPlugin::GetState(std::vector<char>& bytes) {
  auto* stream = new CMemoryStream;
  const tresult result = m_component->getState(stream);
  // Copied even when getState fails, so bytes then holds whatever was written before the failure.
  bytes = stream->Bytes();
  stream->release();
  return result;
}

// The component reads the state first, then the controller gets the same bytes from the start,
// which keeps the two in step. If the component refuses them, the controller is left alone. The
// result is the component's.
tresult CPlugin::SetState(const std::vector<char>& bytes) {
  auto* stream = new CMemoryStream(bytes);
  tresult result = m_component->setState(stream);
  if (result == kResultOk) {
    stream->Rewind();
    m_controller->setComponentState(stream);
  }
  stream->release();
  return result;
}

// Returns the id of the first parameter whose title matches exactly in UTF-8. An id is an unsigned
// 32-bit value, so the wider return type keeps -1 distinct from every real id.
long long CPlugin::FindParameter(const char* title) {
  for (int32 i = 0; i < m_controller->getParameterCount(); ++i) {
    ParameterInfo info{};
    if (m_controller->getParameterInfo(i, info) == kResultOk && ToUtf8(info.title) == title) return info.id;
  }
  return -1;
}

}  // namespace VST3TestHost

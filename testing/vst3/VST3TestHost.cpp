#include "testing/vst3/VST3TestHost.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace VST3TestHost {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Hosts and plug-ins hand identifiers at any alignment.
bool IidEqual(const void* a, const void* b) { return std::memcmp(a, b, sizeof(TUID)) == 0; }

// Answers FUnknown and the listed interfaces with `object`.
template <class Object, class... Interfaces>
tresult Answer(Object* object, const TUID iid, void** obj) {
  if (!obj) return kInvalidArgument;
  if (IidEqual(iid, FUnknown::iid) || (IidEqual(iid, Interfaces::iid) || ...)) {
    object->addRef();
    *obj = object;
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

template <class I>
I* Query(FUnknown* unknown) {
  void* obj = nullptr;
  if (!unknown || unknown->queryInterface(I::iid, &obj) != kResultOk) return nullptr;
  return static_cast<I*>(obj);
}

}  // namespace

std::string ToUtf8(const TChar* text) {
  std::string out;
  for (; text && *text; ++text) {
    char32_t c = char16_t(*text);
    if (c >= 0xD800 && c < 0xDC00 && text[1] >= 0xDC00 && text[1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (char16_t(text[1]) - 0xDC00);
      ++text;
    }
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// --- Module ---

std::unique_ptr<CModule> CModule::Load(const std::string& bundle, std::string& error, bool unload) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(bundle) / "Contents" / "x86_64-linux";
  const fs::path library = folder / (fs::path(bundle).stem().string() + ".so");
  std::unique_ptr<CModule> module(new CModule);
  module->m_path = library.string();
  module->m_unload = unload;
  module->m_handle = dlopen(module->m_path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module->m_handle) {
    const char* reason = dlerror();
    error = reason ? reason : "dlopen failed";
    return nullptr;
  }
  auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(module->m_handle, "ModuleEntry"));
  module->m_exit = reinterpret_cast<bool (*)()>(dlsym(module->m_handle, "ModuleExit"));
  if (!entry || !module->m_exit || !dlsym(module->m_handle, "GetPluginFactory")) {
    error = "the library lacks ModuleEntry, ModuleExit or GetPluginFactory";
    module->m_exit = nullptr;
    return nullptr;
  }
  if (!entry(module->m_handle)) {
    error = "ModuleEntry failed";
    module->m_exit = nullptr;
    return nullptr;
  }
  return module;
}

CModule::~CModule() {
  if (m_exit) m_exit();
  if (m_handle && m_unload) dlclose(m_handle);
}

IPluginFactory* CModule::GetFactory() {
  auto get = reinterpret_cast<IPluginFactory* (*)()>(dlsym(m_handle, "GetPluginFactory"));
  return get ? get() : nullptr;
}

// --- Host context ---

tresult PLUGIN_API CHostContext::queryInterface(const TUID iid, void** obj) {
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
  for (auto* timer : m_timers) timer->release();
}

tresult PLUGIN_API CHostContext::registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval) {
  if (!handler) return kInvalidArgument;
  handler->addRef();
  m_timers.push_back(handler);
  return kResultOk;
}

tresult PLUGIN_API CHostContext::unregisterTimer(Linux::ITimerHandler* handler) {
  const auto found = std::find(m_timers.begin(), m_timers.end(), handler);
  if (found == m_timers.end()) return kResultFalse;
  m_timers.erase(found);
  handler->release();
  return kResultOk;
}

void CHostContext::FireTimers() {
  const auto timers = m_timers;
  for (auto* timer : timers) timer->onTimer();
}

tresult PLUGIN_API CHostContext::getName(String128 name) {
  const char text[] = "Wexel test host";
  for (std::size_t i = 0; i < sizeof text; ++i) name[i] = TChar(text[i]);
  return kResultOk;
}

tresult PLUGIN_API CHostContext::createInstance(TUID, TUID, void** obj) {
  if (obj) *obj = nullptr;
  return kResultFalse;
}

// --- Parameter changes ---

tresult PLUGIN_API CParamQueue::queryInterface(const TUID iid, void** obj) {
  return Answer<CParamQueue, IParamValueQueue>(this, iid, obj);
}

tresult PLUGIN_API CParamQueue::getPoint(int32 index, int32& offset, ParamValue& value) {
  if (index < 0 || index >= int32(m_points.size())) return kResultFalse;
  offset = m_points[std::size_t(index)].offset;
  value = m_points[std::size_t(index)].value;
  return kResultOk;
}

tresult PLUGIN_API CParamQueue::addPoint(int32 offset, ParamValue value, int32& index) {
  if (m_points.size() == m_points.capacity()) return kResultFalse;
  index = int32(m_points.size());
  m_points.push_back({offset, value});
  return kResultOk;
}

CParameterChanges::CParameterChanges(int capacity) {
  for (int i = 0; i < capacity; ++i) m_queues.push_back(new CParamQueue);
}

CParameterChanges::~CParameterChanges() {
  for (CParamQueue* queue : m_queues) queue->release();
}

tresult PLUGIN_API CParameterChanges::queryInterface(const TUID iid, void** obj) {
  return Answer<CParameterChanges, IParameterChanges>(this, iid, obj);
}

IParamValueQueue* PLUGIN_API CParameterChanges::getParameterData(int32 index) {
  return index >= 0 && index < m_used ? m_queues[std::size_t(index)] : nullptr;
}

IParamValueQueue* PLUGIN_API CParameterChanges::addParameterData(const ParamID& id, int32& index) {
  for (int32 i = 0; i < m_used; ++i)
    if (m_queues[std::size_t(i)]->getParameterId() == id) {
      index = i;
      return m_queues[std::size_t(i)];
    }
  if (m_used == int32(m_queues.size())) return nullptr;
  index = m_used;
  m_queues[std::size_t(m_used)]->Reset(id);
  return m_queues[std::size_t(m_used++)];
}

void CParameterChanges::Add(ParamID id, int32 offset, ParamValue value) {
  int32 index = 0;
  if (IParamValueQueue* queue = addParameterData(id, index)) queue->addPoint(offset, value, index);
}

ParamValue CParameterChanges::Last(ParamID id) const {
  for (int32 i = 0; i < m_used; ++i)
    if (m_queues[std::size_t(i)]->getParameterId() == id && !m_queues[std::size_t(i)]->Points().empty())
      return m_queues[std::size_t(i)]->Points().back().value;
  return -1;
}

// --- Events ---

tresult PLUGIN_API CEventList::queryInterface(const TUID iid, void** obj) {
  return Answer<CEventList, IEventList>(this, iid, obj);
}

tresult PLUGIN_API CEventList::getEvent(int32 index, Event& e) {
  if (index < 0 || index >= int32(m_events.size())) return kResultFalse;
  e = m_events[std::size_t(index)];
  return kResultOk;
}

tresult PLUGIN_API CEventList::addEvent(Event& e) {
  if (m_events.size() == m_events.capacity()) return kResultFalse;
  m_events.push_back(e);
  return kResultOk;
}

void CEventList::NoteOn(int32 offset, int channel, int pitch, float velocity) {
  Event e{};
  e.type = Event::kNoteOnEvent;
  e.sampleOffset = offset;
  e.noteOn = {int16(channel), int16(pitch), 0.0f, velocity, 0, -1};
  addEvent(e);
}

void CEventList::NoteOff(int32 offset, int channel, int pitch) {
  Event e{};
  e.type = Event::kNoteOffEvent;
  e.sampleOffset = offset;
  e.noteOff = {int16(channel), int16(pitch), 0.0f, -1, 0.0f};
  addEvent(e);
}

void CEventList::Controller(int32 offset, int channel, int controller, int value, int value2) {
  Event e{};
  e.type = Event::kLegacyMIDICCOutEvent;
  e.sampleOffset = offset;
  e.midiCCOut = {uint8(controller), int8(channel), int8(value), int8(value2)};
  addEvent(e);
}

// --- Stream ---

tresult PLUGIN_API CMemoryStream::queryInterface(const TUID iid, void** obj) {
  return Answer<CMemoryStream, IBStream>(this, iid, obj);
}

tresult PLUGIN_API CMemoryStream::read(void* buffer, int32 count, int32* read) {
  if (count < 0 || (!buffer && count > 0)) return kInvalidArgument;
  const std::size_t n = std::min(std::size_t(count), m_bytes.size() - std::min(m_position, m_bytes.size()));
  if (n) std::memcpy(buffer, m_bytes.data() + m_position, n);
  m_position += n;
  if (read) *read = int32(n);
  return kResultOk;
}

tresult PLUGIN_API CMemoryStream::write(void* buffer, int32 count, int32* written) {
  if (count < 0 || (!buffer && count > 0)) return kInvalidArgument;
  if (m_position + std::size_t(count) > m_bytes.size()) m_bytes.resize(m_position + std::size_t(count));
  if (count) std::memcpy(m_bytes.data() + m_position, buffer, std::size_t(count));
  m_position += std::size_t(count);
  if (written) *written = count;
  return kResultOk;
}

tresult PLUGIN_API CMemoryStream::seek(int64 pos, int32 mode, int64* result) {
  int64 base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? int64(m_position) : int64(m_bytes.size());
  if (mode != kIBSeekSet && mode != kIBSeekCur && mode != kIBSeekEnd) return kInvalidArgument;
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
  if (!factory || factory->countClasses() < 1 || factory->getClassInfo(0, &info) != kResultOk) {
    error = "the factory offers no class";
    return nullptr;
  }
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
  plugin->m_controller->setComponentHandler(plugin->m_handler);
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
    state.Rewind();
    plugin->m_controller->setComponentState(&state);
  }
  return plugin;
}

CPlugin::~CPlugin() {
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
  m_processor->setBusArrangements(ins.data(), m_inputBuses, outs.data(), m_outputBuses);
  for (int32 i = 0; i < m_inputBuses; ++i) m_component->activateBus(kAudio, kInput, i, true);
  for (int32 i = 0; i < m_outputBuses; ++i) m_component->activateBus(kAudio, kOutput, i, true);
  m_component->activateBus(kEvent, kInput, 0, true);
  ProcessSetup setup{kRealtime, kSample32, maxBlock, sampleRate};
  if (m_processor->setupProcessing(setup) != kResultOk) return false;
  if (m_component->setActive(true) != kResultOk) return false;
  m_processor->setProcessing(true);
  m_maxBlock = maxBlock;
  // Every bus gets buffers of up to 32 channels: real ones for bus 0, silence or scratch else.
  m_silence.assign(32, std::vector<float>(std::size_t(maxBlock), 0.0f));
  m_scratch.assign(32, std::vector<float>(std::size_t(maxBlock), 0.0f));
  m_pointers.assign(std::size_t(64 * (m_inputBuses + m_outputBuses + 1)), nullptr);
  m_inputBuffers.assign(std::size_t(m_inputBuses), AudioBusBuffers());
  m_outputBuffers.assign(std::size_t(m_outputBuses), AudioBusBuffers());
  m_started = true;
  return true;
}

std::size_t CPlugin::HostBufferBytes() const noexcept {
  std::size_t bytes = 0;
  for (const auto* buffers : {&m_silence, &m_scratch})
    for (const std::vector<float>& buffer : *buffers) bytes += buffer.capacity() * sizeof(float);
  return bytes;
}

void CPlugin::Stop() {
  if (!m_started) return;
  m_processor->setProcessing(false);
  m_component->setActive(false);
  m_started = false;
}

tresult CPlugin::Process(const float* const* inputs, int inputChannels, float* const* outputs,
                         int outputChannels, int32 samples, IParameterChanges* changes, IEventList* events,
                         IParameterChanges* outputChanges) {
  std::size_t next = 0;
  auto fill = [&](AudioBusBuffers& bus, int channels, auto source) {
    bus.numChannels = channels;
    bus.silenceFlags = 0;
    bus.channelBuffers32 = &m_pointers[next];
    for (int c = 0; c < channels; ++c) m_pointers[next++] = source(c);
    next += std::size_t(32 - channels);
  };
  for (int32 i = 0; i < m_inputBuses; ++i) {
    BusInfo info{};
    m_component->getBusInfo(kAudio, kInput, i, info);
    const int channels = i == 0 ? inputChannels : std::min(int(info.channelCount), 32);
    fill(m_inputBuffers[std::size_t(i)], channels,
         [&](int c) { return i == 0 ? const_cast<float*>(inputs[c]) : m_silence[std::size_t(c)].data(); });
    if (i > 0) m_inputBuffers[std::size_t(i)].silenceFlags = ~uint64(0);
  }
  for (int32 i = 0; i < m_outputBuses; ++i) {
    BusInfo info{};
    m_component->getBusInfo(kAudio, kOutput, i, info);
    const int channels = i == 0 ? outputChannels : std::min(int(info.channelCount), 32);
    fill(m_outputBuffers[std::size_t(i)], channels,
         [&](int c) { return i == 0 ? outputs[c] : m_scratch[std::size_t(c)].data(); });
  }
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
  bytes = stream->Bytes();
  stream->release();
  return result;
}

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

long long CPlugin::FindParameter(const char* title) {
  for (int32 i = 0; i < m_controller->getParameterCount(); ++i) {
    ParameterInfo info{};
    if (m_controller->getParameterInfo(i, info) == kResultOk && ToUtf8(info.title) == title) return info.id;
  }
  return -1;
}

}  // namespace VST3TestHost

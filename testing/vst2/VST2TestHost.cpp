/*
 * Plays the host for one VST2 effect, so a test can drive the effect and look at the calls it made
 * back. CModule finds the entry point, CPlugin::Create calls it with CHost::Callback, and from
 * then on CPlugin sends requests through the effect's dispatcher while the callback routes the
 * effect's own requests to CHost::Answer. The link between an effect and its host is the effect's
 * user field; a thread-local pointer stands in for it while the entry runs. The call log is
 * guarded by a mutex, since the effect may call from several threads. A CModule must outlive the
 * plug-ins made from it, because they run code inside it and hold no reference to it.
 */
#include "testing/vst2/VST2TestHost.h"

#include <dlfcn.h>

#include <cstring>

namespace VST2TestHost {

namespace {

// The host of the effect being created: the callback knows no effect record before the entry
// returns one.
thread_local CHost* t_creating = nullptr;

}  // namespace

CHost::CHost() {
  timeInfo.sampleRate = 48000.0;
  timeInfo.tempo = 120.0;
  timeInfo.timeSigNumerator = 4;
  timeInfo.timeSigDenominator = 4;
  timeInfo.flags = kVstTempoValid | kVstTimeSigValid | kVstPpqPosValid | kVstTransportPlaying;
}

// Returns a copy made under the lock, so the caller can walk it while the effect goes on adding
// calls.
std::vector<HostCall> CHost::Calls() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_calls;
}

// Gives 0 for audioMasterGetTime and audioMasterProcessEvents however often they were made, as
// Answer leaves both out of the log.
int CHost::Count(VstInt32 opcode) const {
  std::lock_guard<std::mutex> lock(m_lock);
  int n = 0;
  for (const HostCall& call : m_calls) n += call.opcode == opcode;
  return n;
}

void CHost::ClearCalls() {
  std::lock_guard<std::mutex> lock(m_lock);
  m_calls.clear();
}

std::vector<MidiMessage> CHost::TakeMidiOut() {
  std::lock_guard<std::mutex> lock(m_lock);
  std::vector<MidiMessage> taken;
  taken.swap(m_midiOut);
  return taken;
}

// Logs the call under the lock, then works out the answer after the lock is dropped. The settings
// read there are atomics, but timeInfo is a plain record, so change it only while the effect is
// not reading it.
VstIntPtr CHost::Answer(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // The audio thread's time requests are not kept: a test of steady blocks counts allocations.
    if (opcode != audioMasterGetTime && opcode != audioMasterProcessEvents)
      m_calls.push_back({opcode, index, value, opt, std::this_thread::get_id()});
    if (opcode == audioMasterProcessEvents && ptr) {
      const auto* events = static_cast<const VstEvents*>(ptr);
      for (VstInt32 i = 0; i < events->numEvents && m_midiOut.size() < m_midiOut.capacity(); ++i) {
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(events->events[i]);
        if (midi->type == kVstMidiType)
          m_midiOut.push_back({midi->deltaFrames,
                               {std::uint8_t(midi->midiData[0]), std::uint8_t(midi->midiData[1]),
                                std::uint8_t(midi->midiData[2])}});
      }
    }
  }
  switch (opcode) {
    case audioMasterVersion:
      return version.load();
    case audioMasterCurrentId:
      return currentId.load();
    case audioMasterGetTime:
      // The effect gets the address of the host's own record, not a copy, so a later change to
      // timeInfo shows through a pointer it already holds.
      return sendsTime.load() ? reinterpret_cast<VstIntPtr>(&timeInfo) : 0;
    case audioMasterProcessEvents:
    case audioMasterIOChanged:
    case audioMasterSizeWindow:
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
    case audioMasterUpdateDisplay:
    case audioMasterWantMidi:
      return 1;
    case audioMasterGetSampleRate:
      // The answer is an integer, so a fractional rate is cut: 44100.5 is reported as 44100.
      return VstIntPtr(timeInfo.sampleRate);
    case audioMasterCanDo: {
      const char* text = static_cast<const char*>(ptr);
      static constexpr const char* kYes[] = {"sendVstEvents",    "sendVstMidiEvent",    "sendVstTimeInfo",
                                             "receiveVstEvents", "receiveVstMidiEvent", "sizeWindow"};
      for (const char* yes : kYes)
        if (text && std::strcmp(text, yes) == 0) return 1;
      return 0;
    }
    case audioMasterGetVendorString:
    case audioMasterGetProductString:
      // Writes 10 bytes, the terminator included, so the effect's buffer must hold at least that
      // many.
      if (ptr) std::strcpy(static_cast<char*>(ptr), "Test Host");
      return 1;
    default:
      (void)index;
      (void)value;
      (void)opt;
      return 0;
  }
}

VstIntPtr CHost::Callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                          float opt) {
  // The user field is set only after the entry returns, so calls made during the entry are matched
  // by thread. One made from another thread at that time finds no host and gets the fixed answers
  // below.
  CHost* host = effect && effect->user ? static_cast<CHost*>(effect->user) : t_creating;
  if (!host) return opcode == audioMasterVersion ? 2400 : 0;
  return host->Answer(effect, opcode, index, value, ptr, opt);
}

std::unique_ptr<CModule> CModule::Load(const std::string& path, std::string& error) {
  std::unique_ptr<CModule> module(new CModule());
  module->m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module->m_handle) {
    const char* reason = dlerror();
    // dlerror may return null, which must not be assigned to a std::string.
    error = reason ? reason : "dlopen failed";
    return nullptr;
  }
  void* entry = dlsym(module->m_handle, "VSTPluginMain");
  // Older modules export their entry as main, so that name is tried second.
  if (!entry) entry = dlsym(module->m_handle, "main");
  if (!entry) {
    error = "no entry point";
    return nullptr;
  }
  module->m_entry = reinterpret_cast<VSTPluginMainProc>(entry);
  return module;
}

CModule::~CModule() {
  if (m_handle) dlclose(m_handle);
}

void* CModule::Symbol(const char* name) const { return dlsym(m_handle, name); }

std::unique_ptr<CPlugin> CPlugin::Create(CModule& module, std::unique_ptr<CHost> host) {
  std::unique_ptr<CPlugin> plugin(new CPlugin());
  plugin->m_host = host ? std::move(host) : std::make_unique<CHost>();
  // Must be set before the entry runs, since effects commonly ask for the host version there and
  // may give up on a 0.
  t_creating = plugin->m_host.get();
  AEffect* effect = module.GetEntry()(&CHost::Callback);
  t_creating = nullptr;
  // m_effect is still null here, so the destructor of the abandoned plug-in sends no effClose.
  if (!effect || effect->magic != kEffectMagic) return nullptr;
  effect->user = plugin->m_host.get();
  plugin->m_effect = effect;
  // A negative count would turn into a huge size, so -1 gives an empty array. Both arrays keep the
  // size they get here.
  plugin->m_inputPointers.resize(std::size_t(std::max(effect->numInputs, 0)));
  plugin->m_outputPointers.resize(std::size_t(std::max(effect->numOutputs, 0)));
  return plugin;
}

// The body runs before the members are destroyed, so m_host can still answer what the effect asks
// during effClose.
CPlugin::~CPlugin() {
  if (m_effect) m_effect->dispatcher(m_effect, effClose, 0, 0, nullptr, 0.0f);
}

VstIntPtr CPlugin::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  return m_effect->dispatcher(m_effect, opcode, index, value, ptr, opt);
}

void CPlugin::Start(float sampleRate, VstInt32 blockSize) {
  // Stored before effOpen, so an effect that asks for the rate or time while opening already sees
  // the new rate.
  m_host->timeInfo.sampleRate = sampleRate;
  Dispatch(effOpen);
  Dispatch(effSetSampleRate, 0, 0, nullptr, sampleRate);
  Dispatch(effSetBlockSize, 0, blockSize);
  Resume();
}

// Channels without a buffer get a null pointer: with two effect inputs and one vector in inputs,
// the second pointer is null. Nothing checks frames against the buffer lengths, so each buffer
// must hold at least that many samples.
void CPlugin::Process(std::vector<std::vector<float>>& inputs, std::vector<std::vector<float>>& outputs,
                      VstInt32 frames) {
  for (std::size_t c = 0; c < m_inputPointers.size(); ++c)
    m_inputPointers[c] = c < inputs.size() ? inputs[c].data() : nullptr;
  for (std::size_t c = 0; c < m_outputPointers.size(); ++c)
    m_outputPointers[c] = c < outputs.size() ? outputs[c].data() : nullptr;
  m_effect->processReplacing(m_effect, m_inputPointers.data(), m_outputPointers.data(), frames);
}

void CPlugin::SendMidi(const std::vector<MidiMessage>& messages) {
  std::vector<VstMidiEvent> records(messages.size());
  // VstEvents ends in an array of pointers that runs on past its declared length, so raw bytes are
  // reserved for it: three messages get the header plus five pointers.
  std::vector<unsigned char> storage(sizeof(VstEvents) + sizeof(VstEvent*) * (messages.size() + 2), 0);
  auto* events = reinterpret_cast<VstEvents*>(storage.data());
  events->numEvents = VstInt32(messages.size());
  for (std::size_t i = 0; i < messages.size(); ++i) {
    records[i] = VstMidiEvent{};
    records[i].type = kVstMidiType;
    records[i].byteSize = sizeof(VstMidiEvent);
    records[i].deltaFrames = messages[i].deltaFrames;
    for (int b = 0; b < 3; ++b) records[i].midiData[b] = char(messages[i].data[b]);
    // records got its full size up front, so these addresses stay valid. Both vectors die when
    // this method returns, and an effect must copy the events it wants to keep.
    events->events[i] = reinterpret_cast<VstEvent*>(&records[i]);
  }
  Dispatch(effProcessEvents, 0, 0, events);
}

std::string CPlugin::Text(VstInt32 opcode, VstInt32 index, std::size_t size) {
  // Zero-filled, so an effect that writes nothing yields an empty string. The effect is not told
  // the size, so it must be large enough for the opcode's longest text.
  std::vector<char> text(size, 0);
  Dispatch(opcode, index, 0, text.data());
  return std::string(text.data());
}

bool CPlugin::EditGetRect(ERect& rect) {
  // The effect stores the address of its own rectangle here; the contents are copied out, and rect
  // is left alone on failure.
  ERect* reported = nullptr;
  if (Dispatch(effEditGetRect, 0, 0, &reported) == 0 || !reported) return false;
  rect = *reported;
  return true;
}

VstIntPtr CPlugin::CanDo(const char* text) { return Dispatch(effCanDo, 0, 0, const_cast<char*>(text)); }

std::vector<char> CPlugin::GetChunk() {
  void* data = nullptr;
  // The return value is the byte count and data receives an address owned by the effect, so the
  // bytes are copied before another call can change them.
  const VstIntPtr size = Dispatch(effGetChunk, 0, 0, &data);
  if (!data || size <= 0) return {};
  const char* bytes = static_cast<const char*>(data);
  return std::vector<char>(bytes, bytes + size);
}

VstIntPtr CPlugin::SetChunk(const void* data, VstInt32 size) {
  return Dispatch(effSetChunk, 0, size, const_cast<void*>(data));
}

}  // namespace VST2TestHost

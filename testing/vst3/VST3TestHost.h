// A small headless VST3 host: the module loader, the host context, the host's side of
// parameter changes, event lists, streams and the component handler, and one plug-in
// instance driven through its public interfaces only.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "plugin-host/vst3/VST3HostQueues.h"
#include "plugin-host/vst3/VST3Module.h"
#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

namespace VST3TestHost {

using Steinberg::int32;
using Steinberg::tresult;
using Steinberg::Vst::ParamID;
using Steinberg::Vst::ParamValue;

// The module loader and the block's lists are the VST3 host's own.
using CModule = Wexel::Audio::VST3Host::CVST3Module;
using CParamQueue = Wexel::Audio::VST3Host::CParamValueQueue;
using CParameterChanges = Wexel::Audio::VST3Host::CParameterChanges;
using CEventList = Wexel::Audio::VST3Host::CEventList;

// The host context; with a run loop it also offers the Linux run loop, whose timers
// the test fires by hand (FireTimers) on its own thread.
class CHostContext final : public Steinberg::Vst::IHostApplication, public Steinberg::Linux::IRunLoop {
 public:
  explicit CHostContext(bool runLoop = false) : m_offersRunLoop(runLoop) {}
  tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override { return ++m_refCount; }
  Steinberg::uint32 PLUGIN_API release() override {
    const Steinberg::uint32 left = --m_refCount;
    if (left == 0) delete this;
    return left;
  }
  tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override;
  tresult PLUGIN_API createInstance(Steinberg::TUID cid, Steinberg::TUID iid, void** obj) override;
  tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler*,
                                          Steinberg::Linux::FileDescriptor) override {
    return Steinberg::kNotImplemented;
  }
  tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler*) override {
    return Steinberg::kNotImplemented;
  }
  tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                   Steinberg::Linux::TimerInterval milliseconds) override;
  tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override;
  void FireTimers();
  std::size_t TimerCount() const noexcept { return m_timers.size(); }

 private:
  ~CHostContext();
  bool m_offersRunLoop;
  std::vector<Steinberg::Linux::ITimerHandler*> m_timers;
  std::atomic<Steinberg::uint32> m_refCount{1};
};

class CMemoryStream final : public Steinberg::IBStream {
 public:
  CMemoryStream() = default;
  explicit CMemoryStream(std::vector<char> bytes) : m_bytes(std::move(bytes)) {}
  tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  tresult PLUGIN_API read(void* buffer, int32 count, int32* read) override;
  tresult PLUGIN_API write(void* buffer, int32 count, int32* written) override;
  tresult PLUGIN_API seek(Steinberg::int64 pos, int32 mode, Steinberg::int64* result) override;
  tresult PLUGIN_API tell(Steinberg::int64* pos) override;
  std::vector<char>& Bytes() noexcept { return m_bytes; }
  void Rewind() noexcept { m_position = 0; }
  WEXEL_VST3_REFCOUNT

 private:
  std::vector<char> m_bytes;
  std::size_t m_position = 0;
};

// Records what the plug-in asks of its host, with the thread it asked on.
class CComponentHandler final : public Steinberg::Vst::IComponentHandler,
                                public Steinberg::Vst::IComponentHandler2 {
 public:
  enum EKind { kBegin, kPerform, kEnd, kRestart, kDirty };
  struct Call {
    EKind kind;
    ParamID id;
    ParamValue value;
    int32 flags;
    std::thread::id thread;
  };
  tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override { return ++m_refCount; }
  Steinberg::uint32 PLUGIN_API release() override {
    const Steinberg::uint32 left = --m_refCount;
    if (left == 0) delete this;
    return left;
  }
  tresult PLUGIN_API beginEdit(ParamID id) override;
  tresult PLUGIN_API performEdit(ParamID id, ParamValue value) override;
  tresult PLUGIN_API endEdit(ParamID id) override;
  tresult PLUGIN_API restartComponent(int32 flags) override;
  tresult PLUGIN_API setDirty(Steinberg::TBool state) override;
  tresult PLUGIN_API requestOpenEditor(Steinberg::FIDString) override { return Steinberg::kNotImplemented; }
  tresult PLUGIN_API startGroupEdit() override { return Steinberg::kNotImplemented; }
  tresult PLUGIN_API finishGroupEdit() override { return Steinberg::kNotImplemented; }
  std::vector<Call> Calls() const;
  void ClearCalls();
  Steinberg::uint32 RefCount() const noexcept { return m_refCount; }

 private:
  void Record(EKind kind, ParamID id, ParamValue value, int32 flags);
  mutable std::mutex m_lock;
  std::vector<Call> m_calls;
  std::atomic<Steinberg::uint32> m_refCount{1};
};

// One plug-in instance, created and driven as a host drives it.
class CPlugin {
 public:
  // Creates the first class of the factory and its controller; null with the reason in error.
  // runLoop: the host context offers a run loop (Context()->FireTimers() runs it).
  static std::unique_ptr<CPlugin> Create(Steinberg::IPluginFactory* factory, std::string& error,
                                         bool runLoop = false);
  CPlugin(const CPlugin&) = delete;
  CPlugin& operator=(const CPlugin&) = delete;
  // Stops processing, terminates and releases everything.
  ~CPlugin();

  Steinberg::Vst::IComponent* Component() const noexcept { return m_component; }
  Steinberg::Vst::IAudioProcessor* Processor() const noexcept { return m_processor; }
  Steinberg::Vst::IEditController* Controller() const noexcept { return m_controller; }
  CComponentHandler& Handler() noexcept { return *m_handler; }
  CHostContext& Context() noexcept { return *m_context; }

  // setBusArrangements with stereo buses (input buses as the component reports them),
  // activates every audio bus, setupProcessing, setActive and setProcessing.
  bool Start(double sampleRate, int32 maxBlock, int32 inputChannels = 2, int32 outputChannels = 2);
  void Stop();
  // Bytes of the host's own bus buffers Start made (they grow with the maximum block), for
  // memory figures of the plug-in alone.
  std::size_t HostBufferBytes() const noexcept;

  // One block over planar buffers; inputs and outputs give channels of bus 0, and any
  // further input bus reads silence. Parameter changes, events, outputs may be null.
  tresult Process(const float* const* inputs, int inputChannels, float* const* outputs, int outputChannels,
                  int32 samples, Steinberg::Vst::IParameterChanges* changes = nullptr,
                  Steinberg::Vst::IEventList* events = nullptr,
                  Steinberg::Vst::IParameterChanges* outputChanges = nullptr);

  // The silence flags the last Process left on an output bus.
  Steinberg::uint64 OutputSilenceFlags(int bus = 0) const {
    return m_outputBuffers[std::size_t(bus)].silenceFlags;
  }

  // getState into a new stream (the stream's bytes), setState from bytes.
  tresult GetState(std::vector<char>& bytes);
  tresult SetState(const std::vector<char>& bytes);

  // The parameter id with this title, or -1.
  long long FindParameter(const char* title);

 private:
  CPlugin() = default;
  Steinberg::Vst::IComponent* m_component = nullptr;
  Steinberg::Vst::IAudioProcessor* m_processor = nullptr;
  Steinberg::Vst::IEditController* m_controller = nullptr;
  CHostContext* m_context = nullptr;
  CComponentHandler* m_handler = nullptr;
  bool m_started = false;
  int32 m_maxBlock = 0;
  int32 m_inputBuses = 0;
  int32 m_outputBuses = 0;
  std::vector<std::vector<float>> m_silence;
  std::vector<std::vector<float>> m_scratch;
  std::vector<float*> m_pointers;
  std::vector<Steinberg::Vst::AudioBusBuffers> m_inputBuffers;
  std::vector<Steinberg::Vst::AudioBusBuffers> m_outputBuffers;
};

std::string ToUtf8(const Steinberg::Vst::TChar* text);

}  // namespace VST3TestHost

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

// The shared library of a bundle, entered and left as a Linux host does.
class CModule {
 public:
  // bundle: the ".vst3" folder; the library is Contents/x86_64-linux/<name>.so. Null, with
  // the reason in error, when it cannot be loaded or entered. Without unload the library
  // stays mapped after ModuleExit (so that what it keeps for the process stays reachable).
  static std::unique_ptr<CModule> Load(const std::string& bundle, std::string& error, bool unload = true);
  CModule(const CModule&) = delete;
  CModule& operator=(const CModule&) = delete;
  // ModuleExit, then dlclose unless the module is kept mapped.
  ~CModule();

  // A new reference to the factory (the caller releases it).
  Steinberg::IPluginFactory* GetFactory();
  const std::string& GetLibraryPath() const noexcept { return m_path; }
  void* GetHandle() const noexcept { return m_handle; }

 private:
  CModule() = default;
  void* m_handle = nullptr;
  std::string m_path;
  bool (*m_exit)() = nullptr;
  bool m_unload = true;
};

// The reference count every host object below shares.
#define VST3_TEST_REFCOUNT                                                \
  Steinberg::uint32 PLUGIN_API addRef() override { return ++m_refCount; } \
  Steinberg::uint32 PLUGIN_API release() override {                       \
    const Steinberg::uint32 left = --m_refCount;                          \
    if (left == 0) delete this;                                           \
    return left;                                                          \
  }                                                                       \
  std::atomic<Steinberg::uint32> m_refCount{1};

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

class CParamQueue final : public Steinberg::Vst::IParamValueQueue {
 public:
  struct Point {
    int32 offset;
    ParamValue value;
  };
  explicit CParamQueue(ParamID id = 0) : m_id(id) { m_points.reserve(64); }
  tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  ParamID PLUGIN_API getParameterId() override { return m_id; }
  int32 PLUGIN_API getPointCount() override { return int32(m_points.size()); }
  tresult PLUGIN_API getPoint(int32 index, int32& offset, ParamValue& value) override;
  tresult PLUGIN_API addPoint(int32 offset, ParamValue value, int32& index) override;
  void Reset(ParamID id) {
    m_id = id;
    m_points.clear();
  }
  const std::vector<Point>& Points() const noexcept { return m_points; }
  VST3_TEST_REFCOUNT

 private:
  ParamID m_id;
  std::vector<Point> m_points;
};

// Parameter changes of one block; storage reserved up front so that a block allocates nothing.
class CParameterChanges final : public Steinberg::Vst::IParameterChanges {
 public:
  explicit CParameterChanges(int capacity = 64);
  ~CParameterChanges();
  tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  int32 PLUGIN_API getParameterCount() override { return m_used; }
  Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(int32 index) override;
  Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const ParamID& id, int32& index) override;
  void Clear() noexcept { m_used = 0; }
  // Adds one point to the queue of id.
  void Add(ParamID id, int32 offset, ParamValue value);
  // The last value of id in this block, or -1 when it has none.
  ParamValue Last(ParamID id) const;
  VST3_TEST_REFCOUNT

 private:
  std::vector<CParamQueue*> m_queues;
  int32 m_used = 0;
};

class CEventList final : public Steinberg::Vst::IEventList {
 public:
  explicit CEventList(int capacity = 512) { m_events.reserve(std::size_t(capacity)); }
  tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  int32 PLUGIN_API getEventCount() override { return int32(m_events.size()); }
  tresult PLUGIN_API getEvent(int32 index, Steinberg::Vst::Event& e) override;
  tresult PLUGIN_API addEvent(Steinberg::Vst::Event& e) override;
  void Clear() noexcept { m_events.clear(); }
  void NoteOn(int32 offset, int channel, int pitch, float velocity);
  void NoteOff(int32 offset, int channel, int pitch);
  // A legacy controller event (controller 129 is pitch bend with value and value2).
  void Controller(int32 offset, int channel, int controller, int value, int value2 = 0);
  const std::vector<Steinberg::Vst::Event>& Events() const noexcept { return m_events; }
  VST3_TEST_REFCOUNT

 private:
  std::vector<Steinberg::Vst::Event> m_events;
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
  VST3_TEST_REFCOUNT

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

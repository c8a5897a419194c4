/*
 * Publishes a running plug-in's state as named entries of a skin model. CPluginExposer walks the
 * connections once, skips parts that are null, and asks the exposure by identifier what to build.
 * Reads go from the core object through a wrapper or factory element and usually a timer proxy to
 * the model, and writes return the same way through the setter. Listeners hang on the change
 * events by way of connection objects that the model holds. The exposer itself is gone after Run,
 * so whatever must live on is handed to the model, while core objects are only pointed to.
 */
#include "plugin/model/PluginObjectsExposure.h"

#include <cfloat>
#include <climits>
#include <cstdio>
#include <string>

#include "core/CallbackHelper.h"
#include "core/DynamicObject.h"
#include "core/Ownership.h"
#include "datamodel/CaptureObjectTimerProxy.h"
#include "datamodel/CaptureValueWrapper.h"
#include "datamodel/ParamTimerProxy.h"
#include "datamodel/ParamValueToText.h"
#include "plugin/DSPStateProperty.h"
#include "plugin/MIDICCMessageTimerProxy.h"
#include "serialization/ValueSerialize.h"

namespace Wexel::Audio::Plugin {

namespace {

using AppEngine::ISkinModel;
using AppEngine::ISkinModelExposure;
using DataModel::IConstParamInfo;
using DataModel::Objects::CCaptureParamTimerProxy;
using DataModel::Objects::CConstCaptureParamTimerProxy;
using DataModel::Objects::CParamInfo;

// Both aliases fix the description types, so a call names just the object read and the type of its
// value: TNumber<ITransportControl, bool> is a writable switch on the transport.
template <class TTarget, class TProp>
using TConstNumber = DataModel::TConstCaptureValueWrapper<TTarget, IConstParamInfo, CParamInfo, TProp>;
template <class TTarget, class TProp>
using TNumber = DataModel::TCaptureValueWrapper<TTarget, IConstParamInfo, CParamInfo, TProp, TProp>;

// The maximum given for values that have no limit of their own: sample rate, block size and
// transport position.
constexpr double kLargest = DBL_MAX;

// One listener on one provider until the model disconnects (before it destroys the
// objects the provider belongs to).
class CNotifyConnection : public virtual Core::IDisconnect {
 public:
  // Registration happens in the body, not the initializer list, because m_command is the last
  // member and must be constructed before the provider receives its address. The listener is held
  // by reference and must outlive the connection.
  CNotifyConnection(Core::IEventProvider& events, Core::INotify& listener)
      : m_events(&events), m_listener(listener) {
    m_events->AddListener(&m_command);
  }
  // The provider keeps the address of this object's m_command, so a copy would hold a command that
  // was never registered and would try to remove it.
  CNotifyConnection(const CNotifyConnection&) = delete;
  CNotifyConnection& operator=(const CNotifyConnection&) = delete;
  ~CNotifyConnection() override { Disconnect(); }
  // Can be called repeatedly: the first call removes the command and clears m_events, and later
  // ones, including the one from the destructor, do nothing. The provider must still be alive at
  // the first call.
  void Disconnect() override {
    if (m_events) m_events->RemoveListener(&m_command);
    m_events = nullptr;
  }

 private:
  void Relay() { m_listener.Notify(); }

  Core::IEventProvider* m_events;
  Core::INotify& m_listener;
  Core::TCommand<CNotifyConnection> m_command{this, &CNotifyConnection::Relay};
};

// An object a named-objects factory handed out, given back to it at destruction.
class CFactoryObject : public virtual Core::IDestroy {
 public:
  // Keeps the factory by reference and the type id as a bare pointer, so both must outlive this
  // object. The id has to be the one the object was created with, since DestroyObject receives it
  // again.
  CFactoryObject(const Runtime::INamedObjectsFactory& factory, void* object, const char* typeId)
      : m_factory(factory), m_object(object), m_typeId(typeId) {}
  // A copy would give the same object back to the factory twice.
  CFactoryObject(const CFactoryObject&) = delete;
  CFactoryObject& operator=(const CFactoryObject&) = delete;
  ~CFactoryObject() override { m_factory.DestroyObject(m_object, m_typeId); }

 private:
  const Runtime::INamedObjectsFactory& m_factory;
  void* m_object;
  const char* m_typeId;
};

// Turns a pattern with one %d into an identifier, so "dsp.input%d" and 3 give "dsp.input3". The
// longest pattern used here, "dsp.output_property%d", needs at most 19 characters, 10 digits and
// the terminator, 30 of the 50 bytes. A longer result would be cut off by snprintf, and two
// indices could then end up with the same identifier.
std::string Indexed(const char* format, int index) {
  char text[50];
  std::snprintf(text, sizeof text, format, index);
  return text;
}

// Shortens the descriptions below to type, range, initial value and name. The name may be empty
// when the caller sets it later, as AddMIDISettings does.
CParamInfo Description(int type, double min, double max, double initial, const char* name,
                       const char* unit = nullptr, DataModel::Objects::IParamValueToText* toText = nullptr) {
  return CParamInfo(type, min, max, initial, name, unit, nullptr, toText);
}

// Whether the description's metadata holds a read-only number "read_only" above 0.
bool IsMarkedReadOnly(const DataModel::IConstCustomPropertyInfo& info) {
  const Runtime::IClonableNamedObjectsFactory* metadata = info.GetMetadataFactory();
  // No metadata, or metadata without the entry, counts as writable.
  if (!metadata) return false;
  const char* id = Runtime::TInterfaceIdentifier<DataModel::IConstCaptureParam>::Get();
  auto* flag = static_cast<DataModel::IConstCaptureParam*>(metadata->CreateObject("read_only", id, nullptr));
  if (!flag) return false;
  // The value is read before the flag goes back to its factory, because the pointer is dead
  // afterwards. A value of 1 marks the property read-only, 0 does not.
  const bool set = flag->GetValue() > 0;
  metadata->DestroyObject(flag, id);
  return set;
}

// Lives for a single Run. It owns nothing itself: wrappers, proxies and connections go to the
// model as they are made, so no lambda or object stored there may refer back to the exposer.
class CPluginExposer {
 public:
  CPluginExposer(const IPluginGUIConnections& connections, ISkinModel& model, ISkinModelExposure* exposure,
                 const PluginObjectsListeners& listeners, bool poll)
      : m_c(connections),
        m_model(model),
        m_exposure(exposure),
        m_l(listeners),
        m_poll(poll),
        m_timers(model.GetTimerProvider()) {}

  void Run() {
    AddProcessFacts();
    AddEngine();
    AddElements();
    AddMIDI();
  }

 private:
  // With no exposure every identifier passes. Callers test before they allocate, so a rejected
  // identifier leaves nothing behind to release.
  bool Accepts(const std::string& id) const { return !m_exposure || m_exposure->IsExposed(id.c_str()); }
  // Puts an object on the model's list of owned objects and returns it, so that creation and
  // handover fit in one expression. Used for sources that a proxy or field refers to by pointer
  // and that must therefore stay alive as long as the model uses them.
  template <class T>
  T* ToList(T* object) {
    m_model.AddOwnedObject(new CoreUtilities::TDestroyAdapter<T>(object));
    return object;
  }
  // A null listener makes no connection, which lets callers pass the optional listeners unchecked.
  // The connection goes on the model's disconnect list and not its owned list, so that it can be
  // cut while the provider still exists.
  void Listen(Core::IEventProvider& events, Core::INotify* listener) {
    if (listener) m_model.AddDisconnectable(new CNotifyConnection(events, *listener), 1);
  }
  // The flag withholds the second listener only; the first is connected regardless of it.
  void ListenFirstTwo(Core::IEventProvider& events, bool second = true) {
    Listen(events, m_l.first);
    if (second) Listen(events, m_l.second);
  }

  // A read-only number over a wrapper (the wrapper belongs to the model's list).
  template <class TTarget, class TProp, class Getter>
  CConstCaptureParamTimerProxy* AddConstNumber(const char* id, TTarget* target, Getter getter,
                                               Core::IEventProvider* events, const CParamInfo& info) {
    // Null tells the caller that the identifier was rejected, so a result must be checked before
    // it is used.
    if (!Accepts(id)) return nullptr;
    auto* source = ToList(new TConstNumber<TTarget, TProp>(target, getter, events));
    source->GetInfoObject().CopyFrom(static_cast<const IConstParamInfo&>(info));
    auto* proxy = new CConstCaptureParamTimerProxy(source, m_timers);
    // Without change events, polling is the only way the proxy can notice a new value, so it is
    // switched on whatever m_poll says. With m_poll false, "dsp.load" (no events) is polled and
    // "dsp.sample_rate" (has events) is not.
    proxy->SetPolling(m_poll || !events);
    m_model.AddConstParamTimerProxy(id, proxy, m_exposure, 1);
    return proxy;
  }
  // The writable counterpart of AddConstNumber, with the same rules for rejection, ownership and
  // polling. The setter carries the model's writes to the target.
  template <class TTarget, class TProp, class Getter, class Setter>
  CCaptureParamTimerProxy* AddNumber(const char* id, TTarget* target, Getter getter, Setter setter,
                                     Core::IEventProvider* events, const CParamInfo& info) {
    if (!Accepts(id)) return nullptr;
    auto* source = ToList(new TNumber<TTarget, TProp>(target, getter, setter, events));
    source->GetInfoObject().CopyFrom(static_cast<const IConstParamInfo&>(info));
    auto* proxy = new CCaptureParamTimerProxy(source, m_timers);
    proxy->SetPolling(m_poll || !events);
    m_model.AddParamTimerProxy(id, proxy, m_exposure, 1);
    return proxy;
  }

  void AddProcessFacts();
  void AddIOConfiguration(Core::TIValue<std::int32_t>& selected, const DSP::IProcessInfo& process);
  void AddCount(const char* id, Core::TIValue<std::int32_t>* value, const char* name, double max);
  void AddEngine();
  void AddTransport(ITransportControl& transport);
  void AddElements();
  template <class TProxy, class TSource>
  TProxy* AddObjectElement(const std::string& id, TSource* source);
  template <class TProxy>
  void AddPauseSwitch(const std::string& id, TProxy* proxy);
  void ConnectMetadataListeners(const Runtime::IClonableNamedObjectsFactory* metadata, int depth);
  template <class TList>
  void AddInputObjects(const char* format, TList* list);
  template <class TList>
  void AddOutputObjects(const char* format, TList* list);
  void AddInputProperties();
  void AddMIDI();
  void AddMIDISettings(const char* format, Containers::IVector<IMIDICCSetting>& settings,
                       const IParamValueList* params, Core::INotify* listener);

  const IPluginGUIConnections& m_c;
  ISkinModel& m_model;
  ISkinModelExposure* m_exposure;
  // A copy of the struct, but the listeners it points to belong to the caller and must outlive the
  // connections made from it.
  PluginObjectsListeners m_l;
  bool m_poll;
  System::ITimerProvider* m_timers;
};

void CPluginExposer::AddProcessFacts() {
  auto value = [](Core::TIValue<double>& v) { return v.GetValue(); };
  if (auto* rate = m_c.GetSampleRate())
    AddConstNumber<Core::TIValue<double>, double>(
        "dsp.sample_rate", rate, value, &rate->GetValueChangedEvents(),
        Description(DataModel::kReal, 0, kLargest, 0, "Sample Rate", "Hz"));
  if (auto* block = m_c.GetMaxBlockSize())
    AddConstNumber<Core::TIValue<double>, double>(
        "dsp.max_block_size", block, value, &block->GetValueChangedEvents(),
        Description(DataModel::kReal, 0, kLargest, 0, "Max Block Size", "samples"));
  const DSP::IProcessInfo* process = m_c.GetProcessInfo();
  if (auto* selected = m_c.GetSelectedIOConfiguration(); selected && process)
    AddIOConfiguration(*selected, *process);
  // Upper bounds for the counts below; without process info they stay at INT_MAX, which leaves the
  // counts practically unlimited.
  double inputs = INT_MAX, outputs = INT_MAX, inBusses = INT_MAX, outBusses = INT_MAX;
  if (process) {
    inputs = process->GetInputs().GetCount();
    outputs = process->GetOutputs().GetCount();
    inBusses = process->GetInputBuses().GetCount();
    outBusses = process->GetOutputBuses().GetCount();
    const auto& list = process->GetIOConfigurations();
    for (int i = 0; i < list.GetCount(); ++i) {
      // The bus limits cover every configuration the user could switch to. With one input bus now
      // and configurations of one and three, the maximum becomes 3, so the count stays in range
      // after a switch.
      inBusses = std::max<double>(inBusses, list.GetAt(i).GetInputBuses().GetCount());
      outBusses = std::max<double>(outBusses, list.GetAt(i).GetOutputBuses().GetCount());
    }
  }
  AddCount("dsp.connected_inputs_count", m_c.GetConnectedInputCount(), "Connected Audio Inputs", inputs);
  AddCount("dsp.connected_outputs_count", m_c.GetConnectedOutputCount(), "Connected Audio Outputs", outputs);
  AddCount("dsp.input_busses_count", m_c.GetInputCount(), "Audio Input Busses", inBusses);
  AddCount("dsp.output_busses_count", m_c.GetOutputCount(), "Audio Output Busses", outBusses);
  // The state property is created only once its identifier is accepted, and the factory may still
  // return null, in which case nothing is published.
  if (ICustomPropertyFactory* factory = m_c.GetCustomPropertyFactory(); factory && Accepts("dsp.state")) {
    if (auto* state = factory->CreateDSPStateProperty())
      m_model.AddCustomProperty("dsp.state", state, m_exposure, 1);
  }
}

// The value is an index into the list of configurations, with -1 for the leading "Auto" text. With
// two configurations the range is -1 to 1 and the texts hold three entries, so the enum's first
// value of -1 and the order in IOConfigurationTexts must change together.
void CPluginExposer::AddIOConfiguration(Core::TIValue<std::int32_t>& selected,
                                        const DSP::IProcessInfo& process) {
  const int count = process.GetIOConfigurations().GetCount();
  const std::string texts = IOConfigurationTexts(process);
  using Value = Core::TIValue<std::int32_t>;
  auto* proxy = AddNumber<Value, std::int32_t>(
      "dsp.audio_io_configuration", &selected, [](Value& v) { return v.GetValue(); },
      [](Value& v, std::int32_t x) { v.SetValue(x); }, &selected.GetValueChangedEvents(),
      Description(DataModel::kInteger, -1, count - 1, 0, "DSP Audio I/O Config", nullptr,
                  new DataModel::Objects::CEnumToText(texts.c_str(), -1)));
  // Only the first listener hears this value, and only if the identifier was accepted.
  if (proxy) Listen(proxy->GetValueChangedEvents(), m_l.first);
}

// Publishes one connection or bus count; a null value means the plug-in does not supply it, and
// the identifier is then absent.
void CPluginExposer::AddCount(const char* id, Core::TIValue<std::int32_t>* value, const char* name,
                              double max) {
  if (!value) return;
  using Value = Core::TIValue<std::int32_t>;
  AddConstNumber<Value, std::int32_t>(
      id, value, [](Value& v) { return v.GetValue(); }, &value->GetValueChangedEvents(),
      Description(DataModel::kInteger, 0, max, 0, name));
}

void CPluginExposer::AddEngine() {
  if (IAudioEngineControl* engine = m_c.GetAudioEngineControl()) {
    // A writable source published read-only.
    if (Accepts("dsp.running")) {
      // Built by hand because AddConstNumber would make a read-only wrapper and AddNumber would
      // publish a writable proxy. The const proxy below keeps the skin from starting or stopping
      // the engine through this identifier.
      auto* source = ToList(new TNumber<IAudioEngineControl, bool>(
          engine, [](IAudioEngineControl& e) { return e.IsRunning(); },
          [](IAudioEngineControl& e, bool running) { e.SetRunning(running); }, &engine->GetRunningEvents()));
      source->GetInfoObject().CopyFrom(
          static_cast<const IConstParamInfo&>(Description(DataModel::kBoolean, 0, 1, 0, "DSP Running")));
      auto* proxy = new CConstCaptureParamTimerProxy(source, m_timers);
      proxy->SetPolling(m_poll);
      m_model.AddConstParamTimerProxy("dsp.running", proxy, m_exposure, 1);
    }
    // The transport is reached only through the engine control, so without an engine there are no
    // "dsp.transport." identifiers either.
    if (ITransportControl* transport = engine->GetTransportControl()) AddTransport(*transport);
  }
  if (ICpuMeter* meter = m_c.GetCpuMeter()) {
    // The meter is read without change events, so both load values are polled on the timer even
    // when pollValues is false.
    AddConstNumber<ICpuMeter, double>(
        "dsp.load", meter, [](ICpuMeter& m) { return m.GetLoad(); }, nullptr,
        Description(DataModel::kReal, 0, 4, 0, "DSP Load"));
    AddConstNumber<ICpuMeter, double>(
        "dsp.max_load", meter, [](ICpuMeter& m) { return m.GetPeakLoad(); }, nullptr,
        Description(DataModel::kReal, 0, 4, 0, "Max DSP Load"));
  }
}

void CPluginExposer::AddTransport(ITransportControl& t) {
  using T = ITransportControl;
  AddNumber<T, bool>(
      "dsp.transport.playing", &t, [](T& x) { return x.IsPlaying(); }, [](T& x, bool v) { x.SetPlaying(v); },
      &t.GetPlayingEvents(), Description(DataModel::kBoolean, 0, 1, 0, "Play"));
  AddNumber<T, bool>(
      "dsp.transport.recording", &t, [](T& x) { return x.IsRecording(); },
      [](T& x, bool v) { x.SetRecording(v); }, &t.GetRecordingEvents(),
      Description(DataModel::kBoolean, 0, 1, 0, "Record"));
  // No event provider is passed for the position, which makes AddNumber poll it; the other
  // transport values announce their changes.
  AddNumber<T, std::int64_t>(
      "dsp.transport.position", &t, [](T& x) { return x.GetPosition(); },
      [](T& x, std::int64_t v) { x.SetPosition(v); }, nullptr,
      Description(DataModel::kInteger, 0, kLargest, 0, "Position", "spl"));
  AddNumber<T, double>(
      "dsp.transport.bpm", &t, [](T& x) { return x.GetTempo(); }, [](T& x, double v) { x.SetTempo(v); },
      &t.GetTempoEvents(), Description(DataModel::kInteger, 1, 400, 100, "BPM", "bpm"));
  // The meter's defaults are 4, inside the range that starts at 1.
  AddNumber<T, int>(
      "dsp.transport.timesig.top", &t, [](T& x) { return x.GetTimeSigNumerator(); },
      [](T& x, int v) { x.SetTimeSigNumerator(v); }, &t.GetTimeSigEvents(),
      Description(DataModel::kInteger, 1, 32, 4, "Time Signature Top"));
  // Top and bottom share one event provider, so a change to either makes both proxies look at
  // their values again.
  AddNumber<T, int>(
      "dsp.transport.timesig.bottom", &t, [](T& x) { return x.GetTimeSigDenominator(); },
      [](T& x, int v) { x.SetTimeSigDenominator(v); }, &t.GetTimeSigEvents(),
      Description(DataModel::kInteger, 1, 32, 4, "Time Signature Bottom"));
}

// Publishes a switch that pauses one proxy, as in "dsp.input3.paused". The exposure is asked for
// this identifier separately, but callers get here only after accepting the element itself, so a
// switch never exists without its element. The wrapper points at the proxy, which must stay alive
// as long as the switch does.
template <class TProxy>
void CPluginExposer::AddPauseSwitch(const std::string& id, TProxy* proxy) {
  const std::string switchId = id + ".paused";
  if (!Accepts(switchId)) return;
  // No provider given: the switch notifies its own on every write.
  auto* pause = new TNumber<TProxy, bool>(
      proxy, [](TProxy& p) { return p.IsPaused(); }, [](TProxy& p, bool paused) { p.SetPaused(paused); });
  pause->GetInfoObject().CopyFrom(
      static_cast<const IConstParamInfo&>(Description(DataModel::kBoolean, 0, 1, 0, switchId.c_str())));
  // The switch goes to the model directly, without a timer proxy, because it acts on an object of
  // the model and not on one of the running core.
  m_model.AddParam(switchId.c_str(), pause, m_exposure, 1);
}

// Connects the first two listeners to the stored values in an element's metadata. An entry that
// can be serialized is listened to; any other entry that describes an object is searched for
// metadata of its own. Entries that are neither are ignored.
void CPluginExposer::ConnectMetadataListeners(const Runtime::IClonableNamedObjectsFactory* metadata,
                                              int depth) {
  // Calls start at depth 0, so nine levels are searched, 0 to 8, which also stops metadata that
  // refers to itself. With neither listener set the walk would connect nothing, so it is skipped.
  if (!metadata || depth > 8 || (!m_l.first && !m_l.second)) return;
  std::unique_ptr<Containers::IConstValueIterator<const char*>> names(metadata->CreateNamesIterator());
  if (!names) return;
  System::IThreadInvoker* invoker = m_model.GetThreadInvoker();
  const char* serializable = Serialization::IValueSerializable::InterfaceId;
  const char* eventsId = Core::IValueChangedEventProvider::InterfaceId;
  const char* infoId = DataModel::IConstObjectInfo::InterfaceId;
  for (names->First(); !names->IsDone(); names->Next()) {
    const char* name = names->Current();
    // This object only answers whether the entry is serializable and goes straight back. The one
    // listened to is created separately, with the model's thread invoker.
    if (void* probe = metadata->CreateObject(name, serializable, nullptr)) {
      metadata->DestroyObject(probe, serializable);
      auto* events =
          static_cast<Core::IValueChangedEventProvider*>(metadata->CreateObject(name, eventsId, invoker));
      if (!events) continue;
      // Handed to the model before the connection is made, because the listeners need this object
      // to stay alive after the walk ends.
      m_model.AddOwnedObject(new CFactoryObject(*metadata, events, eventsId));
      ListenFirstTwo(events->GetValueChangedEvents());
    } else if (auto* info =
                   static_cast<DataModel::IConstObjectInfo*>(metadata->CreateObject(name, infoId, nullptr))) {
      // Kept by the model and not destroyed after the call, since the connections made one level
      // down refer to objects from this info's metadata factory.
      m_model.AddOwnedObject(new CFactoryObject(*metadata, info, infoId));
      ConnectMetadataListeners(info->GetMetadataFactory(), depth + 1);
    }
  }
}

// Wraps a factory element in a proxy of the requested type and registers it with the matching
// model call. The caller must have accepted the identifier already, since no check is made here
// and the result is never null.
template <class TProxy, class TSource>
TProxy* CPluginExposer::AddObjectElement(const std::string& id, TSource* source) {
  auto* proxy = new TProxy(source, m_timers);
  // Only the two number proxies take part in pollValues, so the call is compiled for them alone.
  if constexpr (std::is_same_v<TProxy, CCaptureParamTimerProxy> ||
                std::is_same_v<TProxy, CConstCaptureParamTimerProxy>)
    proxy->SetPolling(m_poll);
  const char* key = id.c_str();
  // The branches compare exact types and one of them applies to each proxy type used below. A new
  // proxy type needs its own branch: without one the code still compiles, but the proxy is never
  // registered.
  if constexpr (std::is_same_v<TProxy, CCaptureParamTimerProxy>)
    m_model.AddParamTimerProxy(key, proxy, m_exposure, 1);
  if constexpr (std::is_same_v<TProxy, CConstCaptureParamTimerProxy>)
    m_model.AddConstParamTimerProxy(key, proxy, m_exposure, 1);
  if constexpr (std::is_same_v<TProxy, DataModel::CStringTimerProxy>)
    m_model.AddStringTimerProxy(key, proxy, m_exposure, 1);
  if constexpr (std::is_same_v<TProxy, DataModel::CConstStringTimerProxy>)
    m_model.AddConstStringTimerProxy(key, proxy, m_exposure, 1);
  if constexpr (std::is_same_v<TProxy, DataModel::CCurveTimerProxy>)
    m_model.AddCurveTimerProxy(key, proxy, m_exposure, 1);
  if constexpr (std::is_same_v<TProxy, DataModel::CConstCurveTimerProxy>)
    m_model.AddConstCurveTimerProxy(key, proxy, m_exposure, 1);
  if constexpr (std::is_same_v<TProxy, DataModel::CSurfaceTimerProxy>)
    m_model.AddSurfaceTimerProxy(key, proxy, m_exposure, 1);
  if constexpr (std::is_same_v<TProxy, DataModel::CConstSurfaceTimerProxy>)
    m_model.AddConstSurfaceTimerProxy(key, proxy, m_exposure, 1);
  if constexpr (std::is_same_v<TProxy, DataModel::CCustomPropertyTimerProxy>)
    m_model.AddCustomPropertyTimerProxy(key, proxy, m_exposure, 1);
  if constexpr (std::is_same_v<TProxy, DataModel::CConstCustomPropertyTimerProxy>)
    m_model.AddConstCustomPropertyTimerProxy(key, proxy, m_exposure, 1);
  return proxy;
}

// Maps an element's factory interface to its proxy types at compile time. The primary template has
// no definition, so a list of any other element type fails to compile.
template <class T>
struct TElementProxies;
template <class V, class I>
struct TElementProxies<DataModel::TICaptureObjectFactory<V, I>> {
  using Writable = DataModel::TCaptureObjectTimerProxy<I>;
  using ReadOnly = DataModel::TConstCaptureObjectTimerProxy<I>;
};
// Has no Writable, so passing a list of const elements to AddInputObjects is a compile error and
// not a runtime surprise.
template <class V, class I>
struct TElementProxies<DataModel::TIConstCaptureObjectFactory<V, I>> {
  using ReadOnly = DataModel::TConstCaptureObjectTimerProxy<I>;
};

// Publishes the writable curves, strings and surfaces. The element type is taken from GetAt inside
// decltype, which is never evaluated, so an empty list is fine.
template <class TList>
void CPluginExposer::AddInputObjects(const char* format, TList* list) {
  if (!list) return;
  using Element = std::remove_reference_t<decltype(list->GetAt(0))>;
  using Proxy = typename TElementProxies<Element>::Writable;
  for (int i = 0; i < list->GetCount(); ++i) {
    const std::string id = Indexed(format, i);
    // The index still advances past a rejected element, so identifiers always match list
    // positions: refusing index 1 leaves the third element at index 2.
    if (!Accepts(id)) continue;
    Element& element = list->GetAt(i);
    Proxy* proxy = AddObjectElement<Proxy>(id, &element);
    ListenFirstTwo(proxy->GetValueChangedEvents());
    // The cast to the read-only proxy type lets inputs and outputs share one AddPauseSwitch
    // instantiation for each kind of object.
    AddPauseSwitch(id, static_cast<typename TElementProxies<Element>::ReadOnly*>(proxy));
    ConnectMetadataListeners(element.GetInfo().GetMetadataFactory(), 0);
  }
}

// Outputs are published read-only and connect no listeners, since their changes come from the
// processing side. Const is stripped from the element type because TElementProxies is specialized
// for unqualified types only.
template <class TList>
void CPluginExposer::AddOutputObjects(const char* format, TList* list) {
  if (!list) return;
  using Element = std::remove_cv_t<std::remove_reference_t<decltype(list->GetAt(0))>>;
  using Proxy = typename TElementProxies<Element>::ReadOnly;
  for (int i = 0; i < list->GetCount(); ++i) {
    const std::string id = Indexed(format, i);
    if (!Accepts(id)) continue;
    AddPauseSwitch(id, AddObjectElement<Proxy>(id, &list->GetAt(i)));
  }
}

void CPluginExposer::AddInputProperties() {
  IInputCustomPropertyFactoryList* list = m_c.GetInputCustomProperties();
  if (!list) return;
  for (int i = 0; i < list->GetCount(); ++i) {
    const std::string id = Indexed("dsp.input_property%d", i);
    if (!Accepts(id)) continue;
    auto& element = list->GetAt(i);
    // A property marked read-only is writable only under its ".rw" twin.
    const bool readOnly = IsMarkedReadOnly(element.GetInfo());
    // A marked property gets two proxies over the same element: index 0 yields a read-only
    // "dsp.input_property0" and a writable "dsp.input_property0.rw". The listeners and the pause
    // switch, here "dsp.input_property0.rw.paused", belong to the writable one.
    if (readOnly) AddObjectElement<DataModel::CConstCustomPropertyTimerProxy>(id, &element);
    auto* proxy =
        AddObjectElement<DataModel::CCustomPropertyTimerProxy>(readOnly ? id + ".rw" : id, &element);
    ListenFirstTwo(proxy->GetValueChangedEvents());
    AddPauseSwitch(readOnly ? id + ".rw" : id,
                   static_cast<DataModel::CConstCustomPropertyTimerProxy*>(proxy));
    ConnectMetadataListeners(element.GetInfo().GetMetadataFactory(), 0);
  }
}

void CPluginExposer::AddElements() {
  if (IParamValueList* inputs = m_c.GetInputParams()) {
    for (int i = 0; i < inputs->GetCount(); ++i) {
      const std::string id = Indexed("dsp.input%d", i);
      if (!Accepts(id)) continue;
      DataModel::ICaptureParam& param = inputs->GetAt(i);
      auto* proxy = AddObjectElement<CCaptureParamTimerProxy>(id, &param);
      // The proxy's events are used, not the parameter's own, so listeners are told when the
      // model's side sees the change. Parameters of type 3 are withheld from the second listener.
      ListenFirstTwo(proxy->GetValueChangedEvents(), param.GetInfo().GetType() != 3);
      AddPauseSwitch(id, static_cast<CConstCaptureParamTimerProxy*>(proxy));
      ConnectMetadataListeners(param.GetInfo().GetMetadataFactory(), 0);
    }
  }
  // Both output lists are handled alike and differ only in their identifiers; either may be null
  // without affecting the other.
  for (auto [format, list] : {std::pair{"dsp.output%d", m_c.GetHostOutputParams()},
                              std::pair{"dsp.private_output%d", m_c.GetOutputParams()}}) {
    if (!list) continue;
    for (int i = 0; i < list->GetCount(); ++i) {
      const std::string id = Indexed(format, i);
      if (!Accepts(id)) continue;
      AddPauseSwitch(id, AddObjectElement<CConstCaptureParamTimerProxy>(id, &list->GetAt(i)));
    }
  }
  AddInputObjects("dsp.input_curve%d", m_c.GetInputCurves());
  AddOutputObjects("dsp.output_curve%d", m_c.GetOutputCurves());
  AddInputObjects("dsp.input_string%d", m_c.GetInputStrings());
  AddOutputObjects("dsp.output_string%d", m_c.GetOutputStrings());
  AddInputObjects("dsp.input_surface%d", m_c.GetInputSurfaces());
  AddOutputObjects("dsp.output_surface%d", m_c.GetOutputSurfaces());
  AddInputProperties();
  AddOutputObjects("dsp.output_property%d", m_c.GetOutputCustomProperties());
}

void CPluginExposer::AddMIDI() {
  IMIDIController* controller = m_c.GetMIDIController();
  if (!controller) return;
  if (DataModel::IObjectInfo* info = m_c.GetMIDIControllerInfo(); info && Accepts("dsp.controller"))
    m_model.AddMetadataObjects("dsp.controller", info->GetMetadataFactory(), m_exposure);
  // Always there: the skin may set the refresh period of the last-message proxy.
  auto* last = ToList(new CConstMIDICCMessageTimerProxy(&controller->GetLastMessage(), m_timers));
  auto* entry = new Runtime::CDynamicObject();
  Runtime::CDynamicObject::AddRefreshTime(*entry, last, 0);
  m_model.GetObjectsDictionary().AddObject("midi.last_message", entry, 1);
  using Message = IConstMIDICCMessage;
  // The fields read from the shared proxy and not from the controller, and use its change events.
  // That proxy already ticks on the model's timer, so the fields are added as plain parameters
  // without one of their own. They rely on it being on the model's owned list.
  auto addField = [&](const char* id, auto getter, const CParamInfo& info) {
    if (!Accepts(id)) return;
    auto* field = new TConstNumber<Message, int>(last, getter, &last->GetChangedEvents());
    field->GetInfoObject().CopyFrom(static_cast<const IConstParamInfo&>(info));
    m_model.AddConstParam(id, field, m_exposure, 1);
  };
  addField(
      "midi.last_message.channel", [](Message& m) { return m.GetChannel(); },
      Description(DataModel::kInteger, 1, 16, 1, "Channel"));
  addField(
      "midi.last_message.cc", [](Message& m) { return m.GetNumber(); },
      Description(DataModel::kInteger, 0, 127, 0, "CC"));
  // Settings are paired with parameters by index, so each call must pass the parameter list its
  // settings were made for: input settings with the input parameters, output settings with the
  // host's output parameters.
  AddMIDISettings("midi.input%d", controller->GetInputCCSettings(), m_c.GetInputParams(), m_l.inputMIDI);
  AddMIDISettings("midi.output%d", controller->GetOutputCCSettings(), m_c.GetHostOutputParams(),
                  m_l.outputMIDI);
}

// Publishes five values per setting, named after the parameter. For setting 0 and a parameter
// called "Gain", the first is "midi.input0.channel" with the name "Gain Channel".
void CPluginExposer::AddMIDISettings(const char* format, Containers::IVector<IMIDICCSetting>& settings,
                                     const IParamValueList* params, Core::INotify* listener) {
  using S = IMIDICCSetting;
  for (int i = 0; i < settings.GetCount(); ++i) {
    // Setting i belongs to parameter i; a list shorter than the settings ends the walk.
    if (!params || i >= params->GetCount()) return;
    const IConstParamInfo& d = params->GetAt(i).GetInfo();
    const std::string base = Indexed(format, i);
    const std::string n = d.GetName();
    S* setting = &settings.GetAt(i);
    // The description comes by value because its name is completed here. The last argument is
    // never read; its type alone selects the wrapper's value type, so it must match what the
    // getter and setter use.
    auto add = [&](const char* suffix, const char* shown, auto getter, auto setter, CParamInfo info,
                   auto prop) {
      info.SetName((n + shown).c_str());
      using Prop = decltype(prop);
      // All five values listen to the same change events of their setting.
      auto* proxy = AddNumber<S, Prop>((base + suffix).c_str(), setting, getter, setter,
                                       &setting->GetChangedEvents(), info);
      if (!proxy) return;
      ListenFirstTwo(proxy->GetValueChangedEvents());
      Listen(proxy->GetValueChangedEvents(), listener);
    };
    // Makes a new formatter on each call, so the channel and CC descriptions do not share one. The
    // pattern prints whole numbers.
    auto format0 = [] { return new DataModel::Objects::CParamValueToText("%.0f", false, "{value}"); };
    add(
        ".channel", " Channel", [](S& s) { return s.GetChannel(); }, [](S& s, int v) { s.SetChannel(v); },
        Description(DataModel::kInteger, 0, 16, 0, "", nullptr, format0()), int());
    add(
        ".cc", " CC", [](S& s) { return s.GetNumber(); }, [](S& s, int v) { s.SetNumber(v); },
        Description(DataModel::kInteger, 0, 127, 65, "", nullptr, format0()), int());
    // The minimum and maximum copy the parameter's own description, so they take over its range
    // and unit and only the name changes.
    add(
        ".min", " min", [](S& s) { return s.GetMin(); }, [](S& s, double v) { s.SetMin(v); }, CParamInfo(d),
        double());
    add(
        ".max", " max", [](S& s) { return s.GetMax(); }, [](S& s, double v) { s.SetMax(v); }, CParamInfo(d),
        double());
    add(
        ".enabled", " Enabled", [](S& s) { return s.IsMIDIEnabled(); },
        [](S& s, bool v) { s.SetMIDIEnabled(v); },
        Description(DataModel::kBoolean, 0, 1, 0, "", nullptr,
                    new DataModel::Objects::CEnumToText("Off;On", 0)),
        bool());
  }
}

}  // namespace

// Joins the entries with semicolons in list order, which makes configuration i the entry after i +
// 1 separators. Two configurations, a named "Stereo" and an unnamed mono one, give "Auto;Stereo (2
// in-2 out);1 in-1 out".
std::string IOConfigurationTexts(const DSP::IProcessInfo& process) {
  std::string texts = "Auto";
  const auto& list = process.GetIOConfigurations();
  const int count = list.GetCount();
  for (int i = 0; i < count; ++i) {
    const DSP::IIOConfiguration& configuration = list.GetAt(i);
    const char* name = configuration.GetName();
    // A null name and an empty one are treated alike, and the entry then shows the counts without
    // parentheses.
    const bool named = name && *name;
    texts += ";";
    if (named) texts += std::string(name) + " (";
    texts += std::to_string(configuration.GetInputs().GetCount()) + " in-" +
             std::to_string(configuration.GetOutputs().GetCount()) + " out";
    if (named) texts += ")";
  }
  return texts;
}

void ExposePluginObjects(const IPluginGUIConnections& connections, AppEngine::ISkinModel& model,
                         AppEngine::ISkinModelExposure* exposure, const PluginObjectsListeners& listeners,
                         bool pollValues) {
  CPluginExposer(connections, model, exposure, listeners, pollValues).Run();
}

}  // namespace Wexel::Audio::Plugin

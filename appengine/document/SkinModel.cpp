#include "appengine/document/SkinModel.h"

#include <algorithm>

#include "appengine/document/ModelState.h"
#include "core/CallbackHelper.h"
#include "datamodel/ObjectInfo.h"
#include "serialization/ValueSerialize.h"

namespace Wexel::AppEngine {

using DataModel::ObjectInfoOf;
using Runtime::IDynamicObject;

// One metadata entry listened to: its change provider (made by the metadata factory)
// with the model's commands on it, the chain of its own description, the next entry.
struct CSkinModel::CMetadataListener {
  ~CMetadataListener() {
    persistent.reset();
    modified.reset();
    if (provider) factory->DestroyObject(provider, Core::IValueChangedEventProvider::InterfaceId);
    nested.reset();
    if (description) factory->DestroyObject(description, DataModel::IConstObjectInfo::InterfaceId);
  }

  const Runtime::INamedObjectsFactory* factory = nullptr;
  Core::IValueChangedEventProvider* provider = nullptr;
  std::unique_ptr<CoreUtilities::CCallbackHelper> persistent;
  std::unique_ptr<CoreUtilities::CCallbackHelper> modified;
  // Kept while its chain listens to the entries of its metadata.
  DataModel::IConstObjectInfo* description = nullptr;
  ListenerChain nested;
  ListenerChain next;
};

CSkinModel::CSkinModel(System::ITimerProvider* timerProvider, System::IThreadInvoker* invoker,
                       DataModel::ICustomPropertyFactory* fileLoaderFactory, Core::IMessageLog* log)
    : m_timerProvider(timerProvider),
      m_invoker(invoker),
      m_objects(log),
      m_fileLoaderFactory(fileLoaderFactory),
      m_builder(&DataModel::CDataModelPersistencyPolicy::Default(), fileLoaderFactory, invoker) {
  m_listenerChains.max_load_factor(1.0f);
  m_listenerChains.rehash(16);
}

CSkinModel::~CSkinModel() {
  Disconnect();
  Reset();
}

const char* CSkinModel::GetName() const { return m_name.CStr(); }
void CSkinModel::SetName(const char* name) { m_name = name ? name : ""; }
System::ITimerProvider* CSkinModel::GetTimerProvider() const { return m_timerProvider; }
System::IThreadInvoker* CSkinModel::GetThreadInvoker() const { return m_invoker; }
DataModel::ICustomPropertyFactory* CSkinModel::GetFileLoaderFactory() const { return m_fileLoaderFactory; }

DataModel::ICustomPropertyFactory* CSkinModel::SetFileLoaderFactory(
    DataModel::ICustomPropertyFactory* factory) {
  DataModel::ICustomPropertyFactory* previous = m_fileLoaderFactory;
  m_fileLoaderFactory = factory;
  m_builder = DataModel::CCaptureSerializerBuilder(&DataModel::CDataModelPersistencyPolicy::Default(),
                                                   factory, m_invoker);
  return previous;
}

IAppScriptEngineFactory* CSkinModel::SetScriptEngineFactory(IAppScriptEngineFactory* factory) {
  IAppScriptEngineFactory* previous = m_scriptEngineFactory;
  m_scriptEngineFactory = factory;
  return previous;
}

IAppScriptEngine* CSkinModel::GetOrCreateScriptEngine() {
  if (m_scriptEngine) return m_scriptEngine.get();
  if (!m_scriptEngineFactory) return nullptr;
  IAppScriptEngine* engine = m_scriptEngineFactory->CreateScriptEngine();
  if (!engine) return nullptr;
  m_scriptEngine.reset(engine);
  KeepForDisconnect(engine);
  return engine;
}

IAppScriptEngine* CSkinModel::GetScriptEngine() const { return m_scriptEngine.get(); }

void CSkinModel::Enable(bool enable) {
  if (enable == m_enabled) return;
  if (enable) {
    for (DataModel::IProxyValueUpdate* proxy : m_proxies) proxy->UpdateValue();
    for (DataModel::IDisconnectAndPause* connection : m_connections) connection->SetPaused(false);
    m_enabled = true;
    m_enableEvents.Notify();
    return;
  }
  m_enabled = false;
  m_enableEvents.Notify();
  for (DataModel::IDisconnectAndPause* connection : m_connections) connection->SetPaused(true);
}

bool CSkinModel::SaveState(CModelState& state, const Containers::IConstNamedAttributes* context, bool mode) {
  return state.CaptureFrom(&m_persistentObjects, context, mode);
}

void CSkinModel::LoadState(CModelState& state) {
  const bool wasEnabled = m_enabled;
  if (wasEnabled) Enable(false);
  state.ApplyTo(m_persistentObjects);
  if (wasEnabled) Enable(true);
}

bool CSkinModel::SerializeTo(Serialization::IWriteDataStream& stream) const {
  CModelState state(m_fileLoaderFactory);
  state.CaptureFrom(&m_persistentObjects, stream.GetAttributes(), false);
  return stream.WriteObject("state", state);
}

bool CSkinModel::DeSerializeFrom(const Serialization::IReadDataStream& stream) {
  CModelState state(m_fileLoaderFactory);
  const bool incremental = stream.GetStreamFlag();
  if (incremental) SaveState(state, stream.GetAttributes(), true);
  const bool read = stream.ReadObject("state", state);
  // A missing or damaged state changes nothing: the caller is told it failed.
  if (!read) return false;
  LoadState(state);
  return true;
}

void CSkinModel::AddConnection(DataModel::IDisconnectAndPause* connection, int ownership) {
  if (!connection) return;
  if (!m_enabled) connection->SetPaused(true);
  m_connections.push_back(connection);
  if (ownership == 1)
    AddOwnedObject(new CoreUtilities::TDestroyAdapter<DataModel::IDisconnectAndPause>(connection));
}

void CSkinModel::AddDisconnectable(Core::IDisconnect* object, int ownership) {
  if (!object) return;
  m_disconnects.push_back(object);
  if (ownership == 1) AddOwnedObject(new CoreUtilities::TDestroyAdapter<Core::IDisconnect>(object));
}

void CSkinModel::RemoveDisconnectable(Core::IDisconnect* object) {
  m_disconnects.erase(std::remove(m_disconnects.begin(), m_disconnects.end(), object), m_disconnects.end());
}

void CSkinModel::AddOwnedObject(Core::IDestroy* object) {
  if (object) m_owned.push_back(object);
}

ISkinModelExposure& CSkinModel::GetReferencedIdentifiers() { return m_referencedIdentifiers; }
ISkinModelExposure& CSkinModel::GetExposedIdentifiers() { return m_exposedIdentifiers; }

void CSkinModel::SetProxiesChanged(bool changed) {
  for (DataModel::IProxyValueUpdate* proxy : m_proxies) proxy->SetChanged(changed);
}

bool CSkinModel::AddToPersistentObjects(const char* id, IDynamicObject* object, bool notify) {
  if (!object) object = m_objects.GetObject(id);
  if (!object) return false;
  if (!m_persistentObjects.AddObject(id, object, 0)) return false;
  ListenToStateObject(*object, notify);
  return true;
}

bool CSkinModel::AddToExposedObjects(const char* id, IDynamicObject* object) {
  if (!object) object = m_objects.GetObject(id);
  if (!object) return false;
  m_exposedObjects.AddObject(id, object, 0);
  return true;
}

const IConstAppObjectsDictionary& CSkinModel::GetExposedObjects() const { return m_exposedObjects; }
IAppObjectsDictionary& CSkinModel::GetExposedObjects() { return m_exposedObjects; }
const IConstAppObjectsDictionary& CSkinModel::GetPersistentObjects() const { return m_persistentObjects; }
IAppObjectsDictionary& CSkinModel::GetPersistentObjects() { return m_persistentObjects; }
const IConstAppObjectsDictionary& CSkinModel::GetObjectsDictionary() const { return m_objects; }
IAppObjectsDictionary& CSkinModel::GetObjectsDictionary() { return m_objects; }
Core::IEventProvider& CSkinModel::GetPersistentObjectsEvents() { return m_persistentChangeEvents; }
Core::IEventProvider& CSkinModel::GetStateModifiedEvents() { return m_stateModifiedEvents; }

bool CSkinModel::RemoveObject(const char* id) {
  if (IDynamicObject* object = m_objects.GetObject(id)) Unlisten(*object);
  m_exposedObjects.RemoveObject(id);
  m_persistentObjects.RemoveObject(id);
  const bool present = m_objects.GetObject(id) != nullptr;
  m_objects.RemoveObject(id);
  return present;
}

namespace {

// The count events of a collection, as a plain provider for the model's commands.
Core::IEventProvider* ChangedEventsOf(IDynamicObject& object) {
  auto* collection =
      static_cast<DataModel::ICollection*>(object.GetInterface(DataModel::ICollection::InterfaceId));
  return collection ? &collection->GetChangedEventProvider() : nullptr;
}

}  // namespace

void CSkinModel::ListenToStateObject(IDynamicObject& object, bool notify) {
  Core::IEventProvider* events = nullptr;
  if (auto* value = static_cast<const Core::IValueChangedEventProvider*>(
          object.GetConstInterface(Core::IValueChangedEventProvider::InterfaceId))) {
    events = &value->GetValueChangedEvents();
  } else {
    events = ChangedEventsOf(object);
  }
  if (events) {
    events->AddListener(&m_persistentChangeCommand);
    if (notify) events->AddListener(&m_stateModifiedCommand);
  }
  const DataModel::IConstObjectInfo* info = ObjectInfoOf(object);
  if (info && m_listenerChains.find(&object) == m_listenerChains.end()) {
    if (ListenerChain chain = BuildMetadataListeners(*info, notify))
      m_listenerChains[&object] = std::move(chain);
  }
}

void CSkinModel::Unlisten(IDynamicObject& object) {
  Core::IEventProvider* events = nullptr;
  if (auto* value = static_cast<const Core::IValueChangedEventProvider*>(
          object.GetConstInterface(Core::IValueChangedEventProvider::InterfaceId))) {
    events = &value->GetValueChangedEvents();
  } else {
    events = ChangedEventsOf(object);
  }
  if (events) {
    events->RemoveListener(&m_persistentChangeCommand);
    events->RemoveListener(&m_stateModifiedCommand);
  }
  m_listenerChains.erase(&object);
}

CSkinModel::ListenerChain CSkinModel::BuildMetadataListeners(const DataModel::IConstObjectInfo& info,
                                                             bool notify) {
  const Runtime::IClonableNamedObjectsFactory* factory = info.GetMetadataFactory();
  if (!factory) return nullptr;
  std::unique_ptr<Containers::IConstValueIterator<const char*>> names(factory->CreateNamesIterator());
  if (!names) return nullptr;
  ListenerChain head;
  ListenerChain* tail = &head;
  for (names->First(); !names->IsDone(); names->Next()) {
    const char* entry = names->Current();
    void* probe = factory->CreateObject(entry, Serialization::IValueSerializable::InterfaceId, nullptr);
    if (!probe) continue;
    factory->DestroyObject(probe, Serialization::IValueSerializable::InterfaceId);
    auto record = std::make_unique<CMetadataListener>();
    record->factory = factory;
    record->provider = static_cast<Core::IValueChangedEventProvider*>(
        factory->CreateObject(entry, Core::IValueChangedEventProvider::InterfaceId, nullptr));
    if (record->provider) {
      Core::IEventProvider& events = record->provider->GetValueChangedEvents();
      record->persistent =
          std::make_unique<CoreUtilities::CCallbackHelper>(events, m_persistentChangeCommand);
      if (notify)
        record->modified = std::make_unique<CoreUtilities::CCallbackHelper>(events, m_stateModifiedCommand);
    }
    record->description = static_cast<DataModel::IConstObjectInfo*>(
        factory->CreateObject(entry, DataModel::IConstObjectInfo::InterfaceId, nullptr));
    if (record->description) record->nested = BuildMetadataListeners(*record->description, notify);
    if (!record->provider && !record->nested) continue;
    *tail = std::move(record);
    tail = &(*tail)->next;
  }
  return head;
}

void CSkinModel::Disconnect() {
  Enable(false);
  std::unique_ptr<Containers::IIterator<IDynamicObject>> it(m_persistentObjects.CreateObjectsIterator());
  for (it->First(); !it->IsDone(); it->Next()) {
    if (IDynamicObject* object = it->Current()) Unlisten(*object);
  }
  m_listenerChains.clear();
  // Copies: a disconnect may remove entries from the lists.
  const std::vector<Core::IDisconnect*> disconnects = m_disconnects;
  for (Core::IDisconnect* object : disconnects) object->Disconnect();
  const std::vector<DataModel::IDisconnectAndPause*> connections = m_connections;
  for (DataModel::IDisconnectAndPause* connection : connections) connection->Disconnect();
  m_connections.clear();
  m_disconnects.clear();
  m_proxies.clear();
}

void CSkinModel::Reset() {
  Disconnect();
  m_exposedObjects.Clear();
  m_persistentObjects.Clear();
  m_objects.Clear();
  // Newest first: derived objects and links go before the objects they point at.
  while (!m_owned.empty()) {
    Core::IDestroy* object = m_owned.back();
    m_owned.pop_back();
    delete object;
  }
  m_referencedIdentifiers.Clear();
  m_exposedIdentifiers.Clear();
  m_scriptEngine.reset();
}

}  // namespace Wexel::AppEngine

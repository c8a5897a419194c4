/*
 * Lets scripts use model groups, collections and event providers through proxies that hold raw
 * pointers to the model. Disconnect clears those pointers, after which group and event calls raise
 * a script exception instead of reaching a dead object. Group calls go through interfaces queried
 * on the object, a collection proxy keeps one object set per item, and an event proxy puts one
 * listener in front of all its script callbacks. The registration functions at the end bind these
 * methods to script types; base types have to be registered before the named types whose
 * declarations mention them.
 */
#include "scripting/ASContainerProxies.h"

#include <angelscript/scriptarray.h>
#include <angelscript/scriptdictionary.h>

#include <memory>
#include <string>

#include "datamodel/ObjectsGroup.h"
#include "scripting/ASAppScriptEngine.h"
#include "scripting/ASCallingConvention.h"
#include "serialization/MemDataObject.h"
#include "serialization/ValueSerialize.h"

namespace Wexel::AppEngineAngelScript {

using namespace AngelScript;

namespace {

// The interface id names the very type cast to, which is what makes the static cast valid. Null
// passes through the cast, so callers test the result.
DataModel::IConstObjectsGroup* ConstGroup(Runtime::IDynamicObject* object) {
  return static_cast<DataModel::IConstObjectsGroup*>(
      object->GetInterface(DataModel::IConstObjectsGroup::InterfaceId));
}

DataModel::IObjectsGroup* Group(Runtime::IDynamicObject* object) {
  return static_cast<DataModel::IObjectsGroup*>(object->GetInterface(DataModel::IObjectsGroup::InterfaceId));
}

}  // namespace

// --- groups ---------------------------------------------------------------------------

CASConstObjectsGroupProxy::CASConstObjectsGroupProxy(CASObjectSet* set, Runtime::IDynamicObject* object,
                                                     CASAppScriptEngine* engine)
    : CASProxyBase(set), m_read(object), m_engine(engine), m_arrayType(nullptr) {
  m_kind = kConstGroupKind;
  // Looked up once here and reused by GetKeys. Without a script engine it stays null and GetKeys
  // returns null.
  if (engine && engine->GetScriptEngine())
    m_arrayType = engine->GetScriptEngine()->GetTypeInfoByDecl("array<string>");
}

bool CASConstObjectsGroupProxy::SaveTo(CScriptDictionary& dictionary) const {
  if (!m_read) {
    RaiseDeadObjectAccess();
    return false;
  }
  return SaveObjectTo(m_read, dictionary);
}

CScriptHandle CASConstObjectsGroupProxy::Member(const std::string& alias) const {
  if (!m_read) {
    RaiseDeadObjectAccess();
    return {};
  }
  DataModel::IConstObjectsGroup* group = ConstGroup(m_read);
  // A missing group or an empty alias leaves the member null, and the engine lookup then turns
  // that into the handle.
  Runtime::IDynamicObject* member =
      group && !alias.empty() ? group->GetObjects().GetObject(alias.c_str()) : nullptr;
  return m_engine ? m_engine->FindScriptObject(member) : CScriptHandle();
}

CScriptArray* CASConstObjectsGroupProxy::GetKeys() const {
  if (!m_read) {
    RaiseDeadObjectAccess();
    return nullptr;
  }
  DataModel::IConstObjectsGroup* group = ConstGroup(m_read);
  if (!group || !m_arrayType) return nullptr;
  std::unique_ptr<Containers::IConstValueIterator<const char*>> names(
      group->GetObjects().CreateNamesIterator());
  if (!names) return nullptr;
  // The iterator gives no count, so the names are walked twice: once to size the array, then again
  // from First to fill it. The bound on i keeps the second pass inside the array. The new array's
  // reference goes to the caller.
  asUINT count = 0;
  for (names->First(); !names->IsDone(); names->Next()) ++count;
  CScriptArray* keys = CScriptArray::Create(m_arrayType, count);
  asUINT i = 0;
  for (names->First(); !names->IsDone() && i < count; names->Next(), ++i)
    *static_cast<std::string*>(keys->At(i)) = names->Current();
  return keys;
}

CASObjectsGroupProxy::CASObjectsGroupProxy(CASObjectSet* set, Runtime::IDynamicObject* object,
                                           CASAppScriptEngine* engine)
    : CASConstObjectsGroupProxy(set, object, engine), m_write(object) {
  m_kind = kGroupKind;
}

// Both pointers refer to the same object, one for the inherited readers and one for the writers.
// Clearing just one would leave half of the methods reaching a dead object.
void CASObjectsGroupProxy::Disconnect() {
  m_read = nullptr;
  m_write = nullptr;
}

bool CASObjectsGroupProxy::LoadFrom(const CScriptDictionary& dictionary) {
  if (!m_write) {
    RaiseDeadObjectAccess();
    return false;
  }
  return LoadObjectFrom(m_write, dictionary);
}

CASObjectsGroupProxy& CASObjectsGroupProxy::Assign(const CASConstObjectsGroupProxy& other) {
  // An object without the needed serialisation interface is treated like a dead one: either way
  // the pointer is null and the exception is raised.
  auto* source = other.GetRead() ? static_cast<Serialization::IValueSerialize*>(other.GetRead()->GetInterface(
                                       Serialization::IValueSerialize::InterfaceId))
                                 : nullptr;
  auto* target = m_write ? static_cast<Serialization::IValueDeSerialize*>(
                               m_write->GetInterface(Serialization::IValueDeSerialize::InterfaceId))
                         : nullptr;
  if (!source || !target) {
    RaiseDeadObjectAccess();
    return *this;
  }
  // The source is written out completely before the target reads anything, so assigning a group to
  // itself reads from a finished copy. If writing fails, the target is left as it was.
  Serialization::CMemDataObject copy;
  if (Serialization::WriteValue(copy, "", *source)) Serialization::ReadValue(copy, "", *target);
  return *this;
}

bool CASObjectsGroupProxy::Add(const std::string& id, const std::string& alias) {
  if (!m_write) {
    RaiseDeadObjectAccess();
    return false;
  }
  DataModel::IObjectsGroup* group = Group(m_write);
  if (!group || id.empty()) return false;
  // The id is resolved among the engine's objects, not within the group. An unknown id, or no
  // engine, gives false without raising an exception.
  const Runtime::IConstDynamicObjectsDictionary* objects = m_engine ? m_engine->GetDictionary() : nullptr;
  Runtime::IDynamicObject* object = objects ? objects->GetObject(id.c_str()) : nullptr;
  if (!object) return false;
  // The alias defaults to the id: add("pump", "") stores the object under "pump", while
  // add("pump", "p") stores it under "p".
  group->Add(alias.empty() ? id.c_str() : alias.c_str(), object);
  return true;
}

void CASObjectsGroupProxy::Remove(const std::string& alias) {
  if (!m_write) {
    RaiseDeadObjectAccess();
    return;
  }
  if (DataModel::IObjectsGroup* group = Group(m_write); group && !alias.empty()) group->Remove(alias.c_str());
}

// --- collections ----------------------------------------------------------------------

CASCollectionProxy::CASCollectionProxy(CASObjectSet* set, DataModel::IConstCollection* collection,
                                       std::size_t elementReserve, Core::ICommand* changeBegin,
                                       Core::ICommand* changeEnd)
    : CASProxyBase(set),
      m_collection(collection),
      m_elementReserve(elementReserve),
      m_changeEnd(changeEnd),
      m_changeBegin(changeBegin) {
  m_kind = kCollectionKind;
  // Without a collection there is nothing to follow. Otherwise the collection now holds pointers
  // to listeners inside this proxy, so they must be removed before the proxy goes; the destructor
  // does so through Disconnect. No elements are made here: they come from SetElementCount.
  if (!m_collection) return;
  m_collection->GetCountEventProvider().AddListener(&m_countListener);
  m_collection->GetChangedEventProvider().AddListener(&m_changeListener);
}

CASCollectionProxy::~CASCollectionProxy() { Disconnect(); }

// Listeners are removed first, so dropping the elements cannot be interrupted by the collection's
// signals. The cleared pointer keeps a second call, such as the destructor's, from removing them
// again.
void CASCollectionProxy::Disconnect() {
  if (m_collection) {
    m_collection->GetCountEventProvider().RemoveListener(&m_countListener);
    m_collection->GetChangedEventProvider().RemoveListener(&m_changeListener);
    m_collection = nullptr;
  }
  SetElementCount(0);
}

// Shrinking from 5 to 3 drops the sets at 3 and 4, and the last loop has nothing to add. Growing
// from 3 to 5 keeps the first three sets and creates new ones at 3 and 4.
void CASCollectionProxy::SetElementCount(std::size_t count) {
  for (std::size_t i = count; i < m_elements.size(); ++i) {
    CASObjectSet* element = m_elements[i];
    // The slot is emptied before the set is taken down, so nothing run meanwhile can fetch the
    // dying set from it. The set is disconnected explicitly because Release only gives up this
    // proxy's reference, and another holder could keep the set alive.
    m_elements[i] = nullptr;
    element->DisconnectAll();
    element->Release();
  }
  const std::size_t previous = m_elements.size();
  m_elements.resize(count, nullptr);
  for (std::size_t i = previous; i < count; ++i) m_elements[i] = new CASObjectSet(m_elementReserve);
}

void* CASCollectionProxy::Element(asUINT index) const {
  if (index >= m_elements.size()) {
    RaiseScriptException("Index out of bounds");
    return nullptr;
  }
  const CASObjectSet* element = m_elements[index];
  // An element whose items the engine found no type for has no tree either.
  if (!element->IsInitialised() || !element->GetRoot()) {
    RaiseScriptException("Uninitialized element at Index");
    return nullptr;
  }
  return element->GetRoot();
}

// The begin command runs before any element is dropped, so it still sees the old elements. With 5
// elements, a count of 2 drops three at once; a count of 8 or a negative one drops none. Growth is
// not handled here, as new sets come from outside calls to SetElementCount.
void CASCollectionProxy::OnCountChanging(int count) {
  if (m_changeBegin) m_changeBegin->Execute();
  if (count >= 0 && static_cast<std::size_t>(count) < m_elements.size())
    SetElementCount(static_cast<std::size_t>(count));
}

void CASCollectionProxy::OnChanged() {
  if (m_changeEnd) m_changeEnd->Execute();
}

// --- events ---------------------------------------------------------------------------

CASEventProviderProxy::CASEventProviderProxy(CASObjectSet* set, Core::IEventProvider* provider)
    : CASProxyBase(set), m_provider(provider) {
  m_kind = kEventKind;
}

CASEventProviderProxy::~CASEventProviderProxy() { Disconnect(); }

// The listener is attached only while there are callbacks, which is why their presence decides
// whether to remove it. Each stored callback carries one reference owned by this proxy, given back
// here. A repeated call finds neither provider nor callbacks.
void CASEventProviderProxy::Disconnect() {
  if (m_provider && !m_callbacks.empty()) m_provider->RemoveListener(&m_listener);
  for (asIScriptFunction* callback : m_callbacks) callback->Release();
  m_callbacks.clear();
  m_provider = nullptr;
}

// The script passes the callback handle with a reference that this method must give back on every
// path, including the one that raises. Storing the callback takes a separate reference. Duplicates
// are not filtered: a callback connected twice runs twice per event.
CASEventProviderProxy& CASEventProviderProxy::Connect(asIScriptFunction* callback) {
  if (!m_provider) {
    RaiseDeadObjectAccess();
    if (callback) callback->Release();
    return *this;
  }
  const bool wasEmpty = m_callbacks.empty();
  if (callback) {
    callback->AddRef();
    m_callbacks.push_back(callback);
    // One listener serves all callbacks, so it is added with the first one; adding it again would
    // run the whole list more than once per event.
    if (wasEmpty) m_provider->AddListener(&m_listener);
    callback->Release();
  }
  return *this;
}

namespace {

// Two callbacks count as the same when the bound object and the full declaration agree. Comparing
// function pointers would not do, because a script that writes the same delegate expression again
// gets a new delegate object.
struct SCallbackIdentity {
  void* object;
  std::string declaration;
};

// A delegate is resolved to its method and bound object; a plain function has a null object and is
// told apart by its declaration alone. The declaration is copied into a string because AngelScript
// returns it in a temporary buffer that the next call may overwrite.
SCallbackIdentity Identify(asIScriptFunction* callback) {
  asIScriptFunction* function = callback;
  void* object = nullptr;
  if (asIScriptFunction* method = callback->GetDelegateFunction()) {
    function = method;
    object = callback->GetDelegateObject();
  }
  const char* declaration = function->GetDeclaration(true, true, true);
  return {object, declaration ? declaration : ""};
}

}  // namespace

CASEventProviderProxy& CASEventProviderProxy::DisconnectCallback(asIScriptFunction* callback) {
  if (!m_provider) {
    RaiseDeadObjectAccess();
    if (callback) callback->Release();
    return *this;
  }
  if (!callback) return *this;
  const SCallbackIdentity wanted = Identify(callback);
  // Searches from the newest to the oldest and removes one match per call. With A, B, A connected,
  // removing A leaves A, B.
  for (std::size_t i = m_callbacks.size(); i-- > 0;) {
    const SCallbackIdentity stored = Identify(m_callbacks[i]);
    if (stored.object != wanted.object || stored.declaration != wanted.declaration) continue;
    m_callbacks[i]->Release();
    m_callbacks.erase(m_callbacks.begin() + static_cast<std::ptrdiff_t>(i));
    break;
  }
  if (m_callbacks.empty()) m_provider->RemoveListener(&m_listener);
  // Gives back the reference that came with the argument; the stored callback's own reference was
  // released separately above.
  callback->Release();
  return *this;
}

void CASEventProviderProxy::RunCallbacks() {
  // A callback may connect, disconnect or kill this proxy: walk a counted copy.
  const std::vector<asIScriptFunction*> callbacks = m_callbacks;
  // All references are taken before the first callback runs, and from here on only local data is
  // used. A callback disconnected by an earlier one therefore still runs in this round, and one
  // connected meanwhile waits for the next event.
  for (asIScriptFunction* callback : callbacks) callback->AddRef();
  for (asIScriptFunction* callback : callbacks) {
    asIScriptContext* context = asGetActiveContext();
    // PushState sets the running script aside so that the same context can execute the callback,
    // and PopState brings it back. It must be paired even when Prepare fails. The result of
    // Execute is not examined, so a failing callback does not stop those after it.
    if (!context || context->PushState() < 0) continue;
    if (context->Prepare(callback) >= 0) context->Execute();
    context->PopState();
  }
  for (asIScriptFunction* callback : callbacks) callback->Release();
}

// --- registration ---------------------------------------------------------------------

bool RegisterConstGroupType(asIScriptEngine* engine, const char* typeName, const char* ns) {
  if (!engine) return false;
  CASNamespaceScope scope(engine, ns);
  const char* name = typeName ? typeName : "ConstGroup";
  RegisterObjectType(engine, name, ns);
  using P = CASConstObjectsGroupProxy;
  engine->RegisterObjectMethod(name, "bool SaveTo(dictionary&)const", WZ_METHOD(P, SaveTo));
  engine->RegisterObjectMethod(name, "ref@ opIndex(const string &in)const", WZ_METHOD(P, Member));
  engine->RegisterObjectMethod(name, "array<string> @getKeys() const", WZ_METHOD(P, GetKeys));
  // A named type gets an implicit cast to the shared base type, so that base must already be known
  // to the engine. The base registration, with a null typeName, gets no cast to itself.
  if (typeName)
    engine->RegisterObjectMethod(name, "Wz::ConstGroup@ opImplCast()", WZ_METHOD(CASProxyBase, ImplCast));
  return true;
}

bool RegisterGroupType(asIScriptEngine* engine, const char* typeName, const char* ns) {
  if (!engine) return false;
  CASNamespaceScope scope(engine, ns);
  const char* name = typeName ? typeName : "Group";
  // Passes the resolved name, never null, so even the base "Group" receives the cast to
  // Wz::ConstGroup. That type must therefore be registered before any group.
  RegisterConstGroupType(engine, name, ns);
  using P = CASObjectsGroupProxy;
  engine->RegisterObjectMethod(name, "bool LoadFrom(const dictionary&)", WZ_METHOD(P, LoadFrom));
  engine->RegisterObjectMethod(name, "Wz::Group &opAssign(const Wz::ConstGroup &in)", WZ_METHOD(P, Assign));
  engine->RegisterObjectMethod(name, "bool add(const string &in id,const string &in alias)",
                               WZ_METHOD(P, Add));
  engine->RegisterObjectMethod(name, "void remove(const string &in alias)", WZ_METHOD(P, Remove));
  if (typeName)
    engine->RegisterObjectMethod(name, "Wz::Group@ opImplCast()", WZ_METHOD(CASProxyBase, ImplCast));
  return true;
}

bool RegisterCollectionType(asIScriptEngine* engine, const char* typeName, const char* elementType,
                            const char* ns) {
  if (!engine) return false;
  CASNamespaceScope scope(engine, ns);
  const char* name = typeName ? typeName : "Collection";
  RegisterObjectType(engine, name, ns);
  // Without an element type the collection is registered but cannot be indexed. For an element
  // type "Item" the two declarations are "Item& opIndex(uint)" and "const Item&
  // opIndex(uint)const", both served by the same native method.
  if (elementType && *elementType) {
    const std::string element = elementType;
    engine->RegisterObjectMethod(name, (element + "& opIndex(uint)").c_str(),
                                 WZ_METHOD(CASCollectionProxy, Element));
    engine->RegisterObjectMethod(name, ("const " + element + "& opIndex(uint)const").c_str(),
                                 WZ_METHOD(CASCollectionProxy, Element));
  }
  return true;
}

bool RegisterEventType(asIScriptEngine* engine, const char* typeName, const char* ns) {
  if (!engine) return false;
  CASNamespaceScope scope(engine, ns);
  // The callback signature is declared once, with the base event type. Named event types refer to
  // it as Wz::CallbackFunc, so the base call has to come first and place it in that namespace.
  if (!typeName) engine->RegisterFuncdef("void CallbackFunc()");
  const char* name = typeName ? typeName : "Event";
  RegisterObjectType(engine, name, ns);
  using P = CASEventProviderProxy;
  engine->RegisterObjectMethod(name, "Wz::Event& opAddAssign(Wz::CallbackFunc@ cb)", WZ_METHOD(P, Connect));
  engine->RegisterObjectMethod(name, "Wz::Event& opSubAssign(Wz::CallbackFunc@ cb)",
                               WZ_METHOD(P, DisconnectCallback));
  if (typeName)
    engine->RegisterObjectMethod(name, "Wz::Event@ opImplCast()", WZ_METHOD(CASProxyBase, ImplCast));
  return true;
}

}  // namespace Wexel::AppEngineAngelScript

#include "datamodel/NamedObjectsMTProxyFactory.h"

#include <atomic>
#include <boost/unordered_map.hpp>
#include <cstring>
#include <memory>
#include <mutex>

#include "core/EventProviderMTProxy.h"
#include "core/MTEventProvider.h"
#include "core/ObjectFactory.h"
#include "core/TextFunctions.h"
#include "datamodel/ActionMTProxy.h"
#include "datamodel/CaptureObjectMTProxy.h"
#include "serialization/ValueSerialize.h"

namespace Wexel::DataModel::Objects {

namespace {

using Runtime::IDynamicObject;
using System::IThreadInvoker;

bool SameId(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// --- Private proxies -----------------------------------------------------------------

// A description seen from another thread: texts copied when read after a change.
class CConstObjectInfoProxy : public virtual IConstObjectInfo {
 public:
  CConstObjectInfoProxy(const IConstObjectInfo* source, IThreadInvoker* sourceInvoker,
                        IThreadInvoker* consumerInvoker)
      : m_source(source), m_sourceInvoker(sourceInvoker), m_consumerInvoker(consumerInvoker) {
    Core::TCommand<CConstObjectInfoProxy> attach(this, &CConstObjectInfoProxy::Attach);
    m_sourceInvoker->InvokeSync(&attach, false);
  }
  ~CConstObjectInfoProxy() override {
    Core::TCommand<CConstObjectInfoProxy> detach(this, &CConstObjectInfoProxy::Detach);
    m_sourceInvoker->InvokeSync(&detach, false);
    m_posted.Revoke();
  }

  const char* GetName() const override {
    Mutable()->Refresh();
    return m_copy.GetName();
  }
  const char* GetComment() const override {
    Mutable()->Refresh();
    return m_copy.GetComment();
  }
  const Runtime::IClonableNamedObjectsFactory* GetMetadataFactory() const override {
    return m_copy.GetMetadataFactory();
  }
  Core::IEventProvider& GetChangedEventProvider() const override { return m_changeEvents; }

 private:
  CConstObjectInfoProxy* Mutable() const { return const_cast<CConstObjectInfoProxy*>(this); }
  void Refresh() {
    if (!m_stale.load()) return;
    System::CLockScope hold(m_lock);
    m_sourceInvoker->InvokeSync(&m_copyCommand, false);
  }
  // Source side.
  void Attach() {
    m_listener = new Core::TCommand<CConstObjectInfoProxy>(this, &CConstObjectInfoProxy::OnSourceChanged);
    m_source->GetChangedEventProvider().AddListener(m_listener);
    Copy();
  }
  void Detach() { m_source->GetChangedEventProvider().RemoveListenerAndDelete(m_listener, true); }
  void Copy() {
    m_stale.store(false);
    m_copy.GetChangeEvents().EnableNotifications(false);
    m_copy.CopyNameAndCommentFrom(*m_source);
    m_copy.AttachMetadataFactory(m_source->GetMetadataFactory(), 0);
    m_copy.GetChangeEvents().EnableNotifications(true);
  }
  void OnSourceChanged() {
    m_stale.store(true);
    if (m_consumerInvoker) {
      m_posted.Post(*m_consumerInvoker, 0,
                    [](void* p) { static_cast<CConstObjectInfoProxy*>(p)->NotifyIfStale(); });
    } else {
      m_changeEvents.Notify();
    }
  }
  // Consumer side.
  void NotifyIfStale() {
    if (m_stale.load()) m_changeEvents.Notify();
  }

  const IConstObjectInfo* m_source;
  IThreadInvoker* m_sourceInvoker;
  CObjectInfo m_copy;
  IThreadInvoker* m_consumerInvoker;
  mutable System::CMTEventProvider m_changeEvents;
  Core::ICommand* m_listener = nullptr;
  std::atomic<bool> m_stale{true};
  Core::TCommand<CConstObjectInfoProxy> m_copyCommand{this, &CConstObjectInfoProxy::Copy};
  System::CCriticalSection m_lock;
  CPostedCallGuard m_posted{this};
};

class CValueChangedEventProviderMTProxy : public virtual Core::IValueChangedEventProvider {
 public:
  CValueChangedEventProviderMTProxy(const Core::IValueChangedEventProvider* source,
                                    IThreadInvoker* consumerInvoker, IThreadInvoker* sourceInvoker)
      : m_events(&source->GetValueChangedEvents(), consumerInvoker, sourceInvoker) {}
  Core::IEventProvider& GetValueChangedEvents() const override { return m_events; }

 private:
  mutable CEventProviderMTProxy m_events;
};

// The source's operation runs synchronously on its side; one call at a time per proxy.
class CValueSerializeProxy : public virtual Serialization::IValueSerialize {
 public:
  CValueSerializeProxy(const Serialization::IValueSerialize* source, IThreadInvoker* sourceInvoker)
      : m_source(source), m_sourceInvoker(sourceInvoker) {}
  bool SerializeValue(Serialization::IWriteDataHolder& holder) const override {
    m_pending = &holder;
    Core::TConstCommand<CValueSerializeProxy> call(this, &CValueSerializeProxy::Run);
    m_sourceInvoker->InvokeSync(&call, false);
    m_pending = nullptr;
    return m_result;
  }

 private:
  void Run() const {
    if (m_pending) m_result = m_source->SerializeValue(*m_pending);
  }
  const Serialization::IValueSerialize* m_source;
  IThreadInvoker* m_sourceInvoker;
  mutable Serialization::IWriteDataHolder* m_pending = nullptr;
  mutable bool m_result = false;
};

class CValueDeSerializeProxy : public virtual Serialization::IValueDeSerialize {
 public:
  CValueDeSerializeProxy(Serialization::IValueDeSerialize* source, IThreadInvoker* sourceInvoker)
      : m_source(source), m_sourceInvoker(sourceInvoker) {}
  bool DeSerializeValue(const Serialization::IReadDataHolder& holder) override {
    m_pending = &holder;
    Core::TCommand<CValueDeSerializeProxy> call(this, &CValueDeSerializeProxy::Run);
    m_sourceInvoker->InvokeSync(&call, false);
    m_pending = nullptr;
    return m_result;
  }

 private:
  void Run() {
    if (m_pending) m_result = m_source->DeSerializeValue(*m_pending);
  }
  Serialization::IValueDeSerialize* m_source;
  IThreadInvoker* m_sourceInvoker;
  const Serialization::IReadDataHolder* m_pending = nullptr;
  bool m_result = false;
};

class CValueSerializableProxy : public CValueDeSerializeProxy,
                                public CValueSerializeProxy,
                                public virtual Serialization::IValueSerializable {
 public:
  CValueSerializableProxy(Serialization::IValueSerializable* source, IThreadInvoker* sourceInvoker)
      : CValueDeSerializeProxy(source, sourceInvoker), CValueSerializeProxy(source, sourceInvoker) {}
};

// --- Registry --------------------------------------------------------------------------

using Creator = void* (*)(IDynamicObject* object, const char* id, IThreadInvoker* consumer,
                          IThreadInvoker* source);
using Destroyer = bool (*)(void* object, const char* id);

template <class TConstInfo, class TInfo, bool kWritable>
struct TCaptureProxyKind {
  using ValueType = typename TCaptureKind<TConstInfo>::ValueType;
  using Plain = std::conditional_t<kWritable, TICaptureObject<ValueType, TConstInfo>,
                                   TIConstCaptureObject<ValueType, TConstInfo>>;
  using Proxy = std::conditional_t<kWritable, TCaptureObjectMTProxy<TConstInfo, TInfo>,
                                   TConstCaptureObjectMTProxy<TConstInfo, TInfo>>;
  using ProxyInterface = typename Proxy::ProxyInterface;

  static const char* PlainId() { return Runtime::TInterfaceIdentifier<Plain>::Get(); }
  static const char* ProxyId() {
    return kWritable ? TProxyInterfaceIds<TConstInfo>::Writable : TProxyInterfaceIds<TConstInfo>::ReadOnly;
  }
  static void* Create(IDynamicObject* object, const char* id, IThreadInvoker* consumer,
                      IThreadInvoker* source) {
    const bool asPlain = SameId(id, PlainId());
    if (!asPlain && !SameId(id, ProxyId())) return nullptr;
    auto* plain = static_cast<Plain*>(object->GetInterface(PlainId()));
    if (!plain) return nullptr;
    auto* proxy = new Proxy(plain, consumer, source);
    return asPlain ? static_cast<void*>(static_cast<Plain*>(proxy))
                   : static_cast<void*>(static_cast<ProxyInterface*>(proxy));
  }
  static bool Destroy(void* object, const char* id) {
    if (SameId(id, PlainId())) {
      delete static_cast<Plain*>(object);
      return true;
    }
    if (SameId(id, ProxyId())) {
      delete static_cast<ProxyInterface*>(object);
      return true;
    }
    return false;
  }
};

template <class I>
bool DestroyAs(void* object, const char* id) {
  if (!SameId(id, I::InterfaceId)) return false;
  delete static_cast<I*>(object);
  return true;
}

void* CreateActionProxy(IDynamicObject* object, const char* id, IThreadInvoker* consumer,
                        IThreadInvoker* source) {
  if (!SameId(id, IConstAction::InterfaceId)) return nullptr;
  auto* action = static_cast<IConstAction*>(object->GetInterface(IConstAction::InterfaceId));
  if (!action) return nullptr;
  return static_cast<IConstAction*>(new CConstActionMTProxy(action, consumer, source));
}

void* CreateInfoProxy(IDynamicObject* object, const char* id, IThreadInvoker* consumer,
                      IThreadInvoker* source) {
  if (!SameId(id, IConstObjectInfo::InterfaceId)) return nullptr;
  auto* info = static_cast<IConstObjectInfo*>(object->GetInterface(IConstObjectInfo::InterfaceId));
  if (!info) return nullptr;
  return static_cast<IConstObjectInfo*>(new CConstObjectInfoProxy(info, source, consumer));
}

void* CreateValueChangedProxy(IDynamicObject* object, const char* id, IThreadInvoker* consumer,
                              IThreadInvoker* source) {
  if (!SameId(id, Core::IValueChangedEventProvider::InterfaceId)) return nullptr;
  auto* events = static_cast<Core::IValueChangedEventProvider*>(
      object->GetInterface(Core::IValueChangedEventProvider::InterfaceId));
  if (!events) return nullptr;
  return static_cast<Core::IValueChangedEventProvider*>(
      new CValueChangedEventProviderMTProxy(events, consumer, source));
}

bool DestroyValueChangedProxy(void* object, const char* id) {
  if (!SameId(id, Core::IValueChangedEventProvider::InterfaceId)) return false;
  delete static_cast<Core::IValueChangedEventProvider*>(object);
  return true;
}

void* CreateSerializeProxy(IDynamicObject* object, const char* id, IThreadInvoker*, IThreadInvoker* source) {
  using I = Serialization::IValueSerialize;
  if (!SameId(id, I::InterfaceId)) return nullptr;
  auto* s = static_cast<I*>(object->GetInterface(I::InterfaceId));
  return s ? static_cast<I*>(new CValueSerializeProxy(s, source)) : nullptr;
}

void* CreateDeSerializeProxy(IDynamicObject* object, const char* id, IThreadInvoker*,
                             IThreadInvoker* source) {
  using I = Serialization::IValueDeSerialize;
  if (!SameId(id, I::InterfaceId)) return nullptr;
  auto* s = static_cast<I*>(object->GetInterface(I::InterfaceId));
  return s ? static_cast<I*>(new CValueDeSerializeProxy(s, source)) : nullptr;
}

void* CreateSerializableProxy(IDynamicObject* object, const char* id, IThreadInvoker*,
                              IThreadInvoker* source) {
  using I = Serialization::IValueSerializable;
  if (!SameId(id, I::InterfaceId)) return nullptr;
  auto* s = static_cast<I*>(object->GetInterface(I::InterfaceId));
  return s ? static_cast<I*>(new CValueSerializableProxy(s, source)) : nullptr;
}

class CProxyRegistry {
 public:
  struct Kind {
    Creator create;
    Destroyer destroy;
  };

  static const CProxyRegistry& Instance() {
    static const CProxyRegistry registry;
    return registry;
  }
  CProxyRegistry(const CProxyRegistry&) = delete;
  CProxyRegistry& operator=(const CProxyRegistry&) = delete;
  ~CProxyRegistry() {
    for (auto& [key, kind] : m_kinds) delete[] key;
  }

  const Kind* Find(const char* id) const {
    if (!id) return nullptr;
    auto it = m_kinds.find(id);
    return it == m_kinds.end() ? nullptr : &it->second;
  }

 private:
  CProxyRegistry() {
    RegisterCapture<IConstParamInfo, CParamInfo>();
    RegisterCapture<IConstStringInfo, CStringInfo>();
    RegisterCapture<IConstCurveInfo, CCurveInfo>();
    RegisterCapture<IConstSurfaceInfo, CSurfaceInfo>();
    RegisterCapture<IConstCustomPropertyInfo, CCustomPropertyInfo>();
    Register(IConstAction::InterfaceId, &CreateActionProxy, &DestroyAs<IConstAction>);
    Register(Serialization::IValueDeSerialize::InterfaceId, &CreateDeSerializeProxy,
             &DestroyAs<Serialization::IValueDeSerialize>);
    Register(Serialization::IValueSerialize::InterfaceId, &CreateSerializeProxy,
             &DestroyAs<Serialization::IValueSerialize>);
    Register(Serialization::IValueSerializable::InterfaceId, &CreateSerializableProxy,
             &DestroyAs<Serialization::IValueSerializable>);
    Register(IConstObjectInfo::InterfaceId, &CreateInfoProxy, &DestroyAs<IConstObjectInfo>);
    Register(Core::IValueChangedEventProvider::InterfaceId, &CreateValueChangedProxy,
             &DestroyValueChangedProxy);
  }

  template <class TConstInfo, class TInfo>
  void RegisterCapture() {
    using W = TCaptureProxyKind<TConstInfo, TInfo, true>;
    using R = TCaptureProxyKind<TConstInfo, TInfo, false>;
    Register(W::PlainId(), &W::Create, &W::Destroy);
    Register(W::ProxyId(), &W::Create, &W::Destroy);
    Register(R::PlainId(), &R::Create, &R::Destroy);
    Register(R::ProxyId(), &R::Create, &R::Destroy);
  }

  // An empty key is ignored; the first registration of a key stays.
  void Register(const char* id, Creator create, Destroyer destroy) {
    if (Core::IsEmptyText(id) || m_kinds.find(id) != m_kinds.end()) return;
    m_kinds.emplace(Core::DuplicateString(id), Kind{create, destroy});
  }

  struct KeyEqual {
    bool operator()(const char* a, const char* b) const noexcept { return std::strcmp(a, b) == 0; }
  };
  boost::unordered_map<const char*, Kind, CStringHash, KeyEqual> m_kinds;
};

}  // namespace

CNamedObjectsMTProxyFactory::CNamedObjectsMTProxyFactory(
    const Runtime::IConstDynamicObjectsDictionary* source, System::IThreadInvoker* sourceInvoker)
    : m_source(source), m_sourceInvoker(sourceInvoker) {
  CProxyRegistry::Instance();
}

void* CNamedObjectsMTProxyFactory::CreateObject(const char* name, const char* typeId,
                                                System::IThreadInvoker* context) const {
  IDynamicObject* object = m_source ? m_source->GetObject(name) : nullptr;
  if (!object) return nullptr;
  const CProxyRegistry::Kind* kind = CProxyRegistry::Instance().Find(typeId);
  if (!kind || !kind->create) return nullptr;
  return kind->create(object, typeId, context, m_sourceInvoker);
}

bool CNamedObjectsMTProxyFactory::DestroyObject(void* object, const char* typeId) const {
  const CProxyRegistry::Kind* kind = CProxyRegistry::Instance().Find(typeId);
  if (!kind || !kind->destroy) return false;
  if (object) kind->destroy(object, typeId);
  return true;
}

Containers::IConstValueIterator<const char*>* CNamedObjectsMTProxyFactory::CreateNamesIterator() const {
  return m_source ? m_source->CreateNamesIterator() : nullptr;
}

bool CNamedObjectsMTProxyFactory::IsRegistered(const char* typeId) {
  return CProxyRegistry::Instance().Find(typeId) != nullptr;
}

}  // namespace Wexel::DataModel::Objects

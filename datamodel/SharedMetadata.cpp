/*
 * Keeps a set of named metadata items (parameters, strings, curves, surfaces, custom properties)
 * and serves them by name as a factory. The Add methods funnel into AddItem, which binds an item
 * to the set's lock, fills it from a description and wraps it in a dynamic object that owns it.
 * Requests go first to any added factories, kept in an aggregate, and then to proxies for the
 * set's own items. Copying a set clones the aggregate but builds each item anew, so that the
 * copy's items use the copy's lock.
 */
#include "datamodel/SharedMetadata.h"

#include "core/ObjectFactory.h"
#include "core/ValueIteratorMux.h"
#include "datamodel/CaptureSerializerBuilder.h"
#include "datamodel/NamedObjectsMTProxyFactory.h"

namespace Wexel::DataModel::Objects {

namespace {

// Gives, for a description type, the identifiers of the writable and the read-only capture
// interface. CopyKind uses them to find out what a stored object is.
template <class TConstInfo>
struct TKindIds {
  using ValueType = typename TCaptureKind<TConstInfo>::ValueType;
  using Writable = TICaptureObject<ValueType, TConstInfo>;
  using ReadOnly = TIConstCaptureObject<ValueType, TConstInfo>;
  static const char* WritableId() { return Runtime::TInterfaceIdentifier<Writable>::Get(); }
  static const char* ReadOnlyId() { return Runtime::TInterfaceIdentifier<ReadOnly>::Get(); }
};

// The item's dynamic object as the serializer builder makes it: the capture
// interfaces, description, change events and value serializers, so that metadata set
// by the user is saved and restored with the object it describes. The object owns
// the item.
Runtime::CDynamicObject* BuildItem(const CCaptureSerializerBuilder& builder, CMTCaptureParam* item,
                                   bool writable) {
  // The choice made here is what later tells the two sorts apart: CopyKind sees a read-only item
  // by its lack of the writable interface.
  return writable ? builder.BuildParamSerializer(item, 1) : builder.BuildConstParamSerializer(item, 1);
}
// One overload per item class, so that the AddItem template can call the same name for each kind.
Runtime::CDynamicObject* BuildItem(const CCaptureSerializerBuilder& builder, CMTCaptureString* item,
                                   bool writable) {
  return writable ? builder.BuildStringSerializer(item, 1) : builder.BuildConstStringSerializer(item, 1);
}
Runtime::CDynamicObject* BuildItem(const CCaptureSerializerBuilder& builder, CMTCaptureCurve* item,
                                   bool writable) {
  return writable ? builder.BuildCurveSerializer(item, 1) : builder.BuildConstCurveSerializer(item, 1);
}
Runtime::CDynamicObject* BuildItem(const CCaptureSerializerBuilder& builder, CMTCaptureSurface* item,
                                   bool writable) {
  return writable ? builder.BuildSurfaceSerializer(item, 1) : builder.BuildConstSurfaceSerializer(item, 1);
}
Runtime::CDynamicObject* BuildItem(const CCaptureSerializerBuilder& builder, CMTCaptureCustomProperty* item,
                                   bool writable) {
  return writable ? builder.BuildCustomPropertySerializer(item, 1)
                  : builder.BuildConstCustomPropertySerializer(item, 1);
}

}  // namespace

// --- Aggregate ------------------------------------------------------------------------

CNamedObjectsFactoryAggregate::CNamedObjectsFactoryAggregate(const CNamedObjectsFactoryAggregate& other)
    : IClonableNamedObjectsFactory() {
  // Cloned in the same order, because the order decides which member answers first.
  for (const auto& m : other.m_members) m_members.emplace_back(m->Clone());
}

// The first member that returns an object wins, so an earlier factory hides a later one that knows
// the same name and type.
void* CNamedObjectsFactoryAggregate::CreateObject(const char* name, const char* typeId,
                                                  System::IThreadInvoker* context) const {
  if (!name || !typeId) return nullptr;
  for (const auto& m : m_members)
    if (void* object = m->CreateObject(name, typeId, context)) return object;
  return nullptr;
}

// Asks the members in turn until one accepts the object. This relies on a member returning false
// for an object that it did not create.
bool CNamedObjectsFactoryAggregate::DestroyObject(void* object, const char* typeId) const {
  if (!typeId) return false;
  for (const auto& m : m_members)
    if (m->DestroyObject(object, typeId)) return true;
  return false;
}

Containers::IConstValueIterator<const char*>* CNamedObjectsFactoryAggregate::CreateNamesIterator() const {
  // With no members the result is an empty iterator, not null.
  auto* mux = new Containers::TConstValueIteratorStdMux<const char*>();
  for (const auto& m : m_members) mux->Add(m->CreateNamesIterator());
  return mux;
}

void CNamedObjectsFactoryAggregate::Add(const Runtime::IClonableNamedObjectsFactory& factory) {
  // Stores a clone, so the caller keeps ownership of the factory passed in.
  m_members.emplace_back(factory.Clone());
}

// --- Shared metadata set ----------------------------------------------------------------

CMTSharedMetadata::CMTSharedMetadata() = default;

CMTSharedMetadata::CMTSharedMetadata(const CMTSharedMetadata& source) : IClonableNamedObjectsFactory() {
  if (source.m_aggregate) m_aggregate = std::make_unique<CNamedObjectsFactoryAggregate>(*source.m_aggregate);
  // Items are not shared or cloned: each holds the address of its own set's lock and would stay
  // tied to the source.
  CopyItems(source);
}

CMTSharedMetadata::~CMTSharedMetadata() {
  // Cleared by hand while m_invoker still exists, since the items refer to its lock. This way the
  // order in which the members are declared does not matter.
  m_aggregate.reset();
  m_items.Clear();
}

// Creates, describes and stores one item. The dynamic object owns it, so the returned pointer is
// for setting it up and must not be deleted by the caller.
template <class TCapture, class TConstInfo>
TCapture* CMTSharedMetadata::AddItem(const char* name, const TConstInfo& info, bool writable) {
  // A name that is taken gives null and leaves the existing item as it was. Names in the added
  // factories are not checked, although CreateObject asks those first.
  if (!name || m_items.GetObject(name)) return nullptr;
  auto* item = new TCapture(&m_invoker.GetLock());
  item->GetInfoObject().CopyFrom(info);
  // Must follow CopyFrom, because the default comes from the copied description.
  // AddLockedParamWithDefault(true), for instance, starts at 1.
  item->SetValue(item->GetInfo().GetDefaultValue());
  m_items.AddObject(name, BuildItem(CCaptureSerializerBuilder(), item, writable), 1);
  return item;
}

CMTCaptureParam* CMTSharedMetadata::AddParam(const char* name, const IConstParamInfo& info) {
  return AddItem<CMTCaptureParam>(name, info, true);
}
// Read-only applies to those who reach the item through its interfaces. The returned pointer has
// the concrete class, so the code that adds the item can still set its value, as CopyKind does.
CMTCaptureParam* CMTSharedMetadata::AddConstParam(const char* name, const IConstParamInfo& info) {
  return AddItem<CMTCaptureParam>(name, info, false);
}
CMTCaptureString* CMTSharedMetadata::AddString(const char* name, const IConstStringInfo& info) {
  return AddItem<CMTCaptureString>(name, info, true);
}
CMTCaptureString* CMTSharedMetadata::AddConstString(const char* name, const IConstStringInfo& info) {
  return AddItem<CMTCaptureString>(name, info, false);
}
CMTCaptureCurve* CMTSharedMetadata::AddCurve(const char* name, const IConstCurveInfo& info) {
  return AddItem<CMTCaptureCurve>(name, info, true);
}
CMTCaptureCurve* CMTSharedMetadata::AddConstCurve(const char* name, const IConstCurveInfo& info) {
  return AddItem<CMTCaptureCurve>(name, info, false);
}
CMTCaptureSurface* CMTSharedMetadata::AddSurface(const char* name, const IConstSurfaceInfo& info) {
  return AddItem<CMTCaptureSurface>(name, info, true);
}
CMTCaptureSurface* CMTSharedMetadata::AddConstSurface(const char* name, const IConstSurfaceInfo& info) {
  return AddItem<CMTCaptureSurface>(name, info, false);
}
CMTCaptureCustomProperty* CMTSharedMetadata::AddCustomProperty(const char* name,
                                                               const IConstCustomPropertyInfo& info) {
  return AddItem<CMTCaptureCustomProperty>(name, info, true);
}
CMTCaptureCustomProperty* CMTSharedMetadata::AddConstCustomProperty(const char* name,
                                                                    const IConstCustomPropertyInfo& info) {
  return AddItem<CMTCaptureCustomProperty>(name, info, false);
}

// Adds a read-only flag that starts at 1, locked. It shares its name with the writable variant
// below, so a set can hold one of the two and the second call returns null.
CMTCaptureParam* CMTSharedMetadata::AddLockedParam() {
  CParamInfo info(kBoolean, 0, 1, 1, "Locked", "", "Item is Locked when loading presets",
                  new CEnumToText("Off;On", 0));
  return AddConstParam("locked", info);
}

// The writable variant: the argument sets the starting state, 1 or 0, and users of the set can
// change it later.
CMTCaptureParam* CMTSharedMetadata::AddLockedParamWithDefault(bool locked) {
  CParamInfo info(kBoolean, 0, 1, locked ? 1 : 0, "Locked", "",
                  "If true, item is Locked when loading presets", new CEnumToText("Off;On", 0));
  return AddParam("locked", info);
}

// The context text goes into the description, and the item is read-only for users of the set.
CMTCaptureString* CMTSharedMetadata::AddPersistenceContext(const char* context) {
  CStringInfo info("Persistence Context", "", context);
  return AddConstString("persistence_context", info);
}

// Built like the persistence context, but added as a writable item.
CMTCaptureString* CMTSharedMetadata::AddLockContext(const char* context) {
  CStringInfo info("Lock Context", "", context);
  return AddString("lock_context", info);
}

void CMTSharedMetadata::AddMetadataFactory(const Runtime::IClonableNamedObjectsFactory* factory) {
  if (!factory) return;
  // Created on first use; the other methods take a null aggregate to mean that no factory was
  // added.
  if (!m_aggregate) m_aggregate = std::make_unique<CNamedObjectsFactoryAggregate>();
  m_aggregate->Add(*factory);
}

void* CMTSharedMetadata::CreateObject(const char* name, const char* typeId,
                                      System::IThreadInvoker* context) const {
  // Added factories take precedence over an item of the same name in this set.
  if (m_aggregate)
    if (void* object = m_aggregate->CreateObject(name, typeId, context)) return object;
  // Built for this one call. DestroyObject uses another instance, so nothing needed for destroying
  // a proxy can be kept in this one.
  CNamedObjectsMTProxyFactory proxies(&m_items, &m_invoker);
  return proxies.CreateObject(name, typeId, context);
}

bool CMTSharedMetadata::DestroyObject(void* object, const char* typeId) const {
  // Asks in the same order as CreateObject; the proxies get the object when no added factory
  // accepts it.
  if (m_aggregate && m_aggregate->DestroyObject(object, typeId)) return true;
  CNamedObjectsMTProxyFactory proxies(&m_items, &m_invoker);
  return proxies.DestroyObject(object, typeId);
}

Containers::IConstValueIterator<const char*>* CMTSharedMetadata::CreateNamesIterator() const {
  Containers::IConstValueIterator<const char*>* own = m_items.CreateNamesIterator();
  Containers::IConstValueIterator<const char*>* more =
      m_aggregate ? m_aggregate->CreateNamesIterator() : nullptr;
  // Merging is needed just when both sources exist; otherwise the one present is returned as it
  // is, or null if there is neither.
  if (own && more) return new Containers::TConstValueIteratorMux<const char*>(own, more);
  return own ? own : more;
}

namespace {

// Copies one source item of a kind when the object answers one of its two identifiers.
template <class TConstInfo, class TAddWritable, class TAddConst>
bool CopyKind(const Runtime::IDynamicObject& object, const char* name, TAddWritable addWritable,
              TAddConst addConst) {
  using Ids = TKindIds<TConstInfo>;
  // Asked first, because an object that also answers the read-only identifier would otherwise be
  // copied as a read-only item.
  if (const void* w = object.GetConstInterface(Ids::WritableId())) {
    // The cast from void is valid only for the exact interface type that the identifier stands
    // for, so the two must come from the same TKindIds.
    const auto& source = *static_cast<const typename Ids::Writable*>(w);
    // The item is null when the name is taken; the value is then skipped. The result is still
    // true, since the kind was recognised and no other needs trying.
    if (auto* item = addWritable(name, source.GetInfo())) item->SetValue(source.GetValue());
    return true;
  }
  if (const void* r = object.GetConstInterface(Ids::ReadOnlyId())) {
    const auto& source = *static_cast<const typename Ids::ReadOnly*>(r);
    // The current value is carried over too, as AddItem has left the new item at its default.
    if (auto* item = addConst(name, source.GetInfo())) item->SetValue(source.GetValue());
    return true;
  }
  // Tells CopyItems to try the next kind.
  return false;
}

}  // namespace

void CMTSharedMetadata::CopyItems(const CMTSharedMetadata& source) {
  // Held for the whole walk, so that values guarded by the source's lock do not change halfway
  // through the copy.
  System::CLockScope hold(source.m_invoker.GetLock());
  std::unique_ptr<Containers::IConstIterator<Runtime::IDynamicObject>> objects(
      source.m_items.CreateConstObjectsIterator());
  std::unique_ptr<Containers::IConstValueIterator<const char*>> names(source.m_items.CreateNamesIterator());
  // Objects and names come from two separate iterators that advance in step. The pairing holds
  // only as long as both run through the items in the same order.
  for (objects->First(), names->First(); !objects->IsDone() && !names->IsDone();
       objects->Next(), names->Next()) {
    const Runtime::IDynamicObject& object = *objects->Current();
    const char* name = names->Current();
    // The chain is used for its short circuit: the first kind that matches ends it. A read-only
    // string fails the parameter test, then matches the string test and goes to AddConstString. An
    // object that matches none of the kinds is left out of the copy.
    CopyKind<IConstParamInfo>(
        object, name, [this](const char* n, const IConstParamInfo& i) { return AddParam(n, i); },
        [this](const char* n, const IConstParamInfo& i) { return AddConstParam(n, i); }) ||
        CopyKind<IConstStringInfo>(
            object, name, [this](const char* n, const IConstStringInfo& i) { return AddString(n, i); },
            [this](const char* n, const IConstStringInfo& i) { return AddConstString(n, i); }) ||
        CopyKind<IConstCurveInfo>(
            object, name, [this](const char* n, const IConstCurveInfo& i) { return AddCurve(n, i); },
            [this](const char* n, const IConstCurveInfo& i) { return AddConstCurve(n, i); }) ||
        CopyKind<IConstSurfaceInfo>(
            object, name, [this](const char* n, const IConstSurfaceInfo& i) { return AddSurface(n, i); },
            [this](const char* n, const IConstSurfaceInfo& i) { return AddConstSurface(n, i); }) ||
        CopyKind<IConstCustomPropertyInfo>(
            object, name,
            [this](const char* n, const IConstCustomPropertyInfo& i) { return AddCustomProperty(n, i); },
            [this](const char* n, const IConstCustomPropertyInfo& i) {
              return AddConstCustomProperty(n, i);
            });
  }
}

}  // namespace Wexel::DataModel::Objects

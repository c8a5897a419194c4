#include "appengine/document/ModelState.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "datamodel/CaptureObject.h"
#include "datamodel/Collection.h"
#include "datamodel/DataModelPersistencyPolicy.h"
#include "datamodel/ObjectInfo.h"
#include "datamodel/ObjectsGroup.h"
#include "math/TypeSerializer.h"
#include "serialization/StreamSupport.h"
#include "serialization/ValueSerialize.h"

namespace Wexel::AppEngine {

using Containers::IConstNamedAttributes;
using DataModel::IConstObjectInfo;
using DataModel::ObjectInfoOf;
using Runtime::IConstDynamicObjectsDictionary;
using Runtime::IDynamicObject;
using Serialization::IReadDataStream;
using Serialization::IWriteDataStream;

namespace {

const DataModel::IDataModelPersistencyPolicy& Policy() {
  return DataModel::CDataModelPersistencyPolicy::Default();
}

// Stands for one metadata item of one object: asks the metadata factory for the
// item's interfaces on demand and gives them back to it at the end.
class CMetadataItemPersistentProxy : public virtual IDynamicObject {
 public:
  CMetadataItemPersistentProxy(const Runtime::INamedObjectsFactory& factory, const char* item)
      : m_factory(factory), m_item(item) {}
  CMetadataItemPersistentProxy(const CMetadataItemPersistentProxy&) = delete;
  CMetadataItemPersistentProxy& operator=(const CMetadataItemPersistentProxy&) = delete;
  ~CMetadataItemPersistentProxy() override {
    for (auto& [id, object] : m_cache) {
      if (object) m_factory.DestroyObject(object, id.c_str());
    }
  }

  const void* GetConstInterface(const char* interfaceId) const override { return Lookup(interfaceId); }
  void* GetInterface(const char* interfaceId) override { return Lookup(interfaceId); }

 private:
  void* Lookup(const char* interfaceId) const {
    if (!interfaceId) return nullptr;
    auto it = m_cache.find(interfaceId);
    if (it != m_cache.end()) return it->second;
    void* object = m_factory.CreateObject(m_item.c_str(), interfaceId, nullptr);
    m_cache.emplace(interfaceId, object);
    return object;
  }

  const Runtime::INamedObjectsFactory& m_factory;
  std::string m_item;
  mutable std::map<std::string, void*> m_cache;
};

// The proxies of the items that pass: for saving (loading false) or loading.
void FillMetadataProxies(Runtime::CDynamicObjectsDictionary& proxies,
                         const Runtime::IClonableNamedObjectsFactory& factory,
                         const IConstNamedAttributes* context, bool loading) {
  std::unique_ptr<Containers::IConstValueIterator<const char*>> names(factory.CreateNamesIterator());
  if (!names) return;
  for (names->First(); !names->IsDone(); names->Next()) {
    const char* item = names->Current();
    if (!item) continue;
    const bool passes = loading ? Policy().CanLoadMetadataItem(context, factory, item)
                                : Policy().CanSaveMetadataItem(context, factory, item);
    if (!passes) continue;
    auto* proxy = new CMetadataItemPersistentProxy(factory, item);
    const bool usable = loading
                            ? proxy->GetInterface(Serialization::IValueDeSerialize::InterfaceId) != nullptr
                            : proxy->GetInterface(Serialization::IValueSerializable::InterfaceId) != nullptr;
    const bool accepted = loading || Policy().ShouldSaveObject(context, ObjectInfoOf(*proxy));
    if (!usable || !accepted) {
      delete proxy;
      continue;
    }
    proxies.AddObject(item, proxy, 1);
  }
}

void ForEachObject(const IConstDynamicObjectsDictionary& dictionary,
                   const std::function<void(const char*, IDynamicObject&)>& visit) {
  std::unique_ptr<Containers::IConstValueIterator<const char*>> names(dictionary.CreateNamesIterator());
  if (!names) return;
  std::vector<std::string> all;
  for (names->First(); !names->IsDone(); names->Next()) all.emplace_back(names->Current());
  for (const std::string& name : all) {
    if (IDynamicObject* object = dictionary.GetObject(name.c_str())) visit(name.c_str(), *object);
  }
}

template <class T>
void SortByName(std::vector<T>& list) {
  std::stable_sort(list.begin(), list.end(), [](const T& a, const T& b) { return a.name < b.name; });
}

std::string WithoutSuffix(const std::string& name, std::size_t length) {
  return name.size() >= length ? name.substr(0, name.size() - length) : std::string();
}

}  // namespace

CModelState::CModelState(DataModel::ICustomPropertyFactory* target) : m_target(target) {}

CModelState::CModelState(const CModelState& other) : m_target(other.m_target) { CopyFrom(other); }

CModelState& CModelState::operator=(const CModelState& other) {
  if (this != &other) {
    m_target = other.m_target;
    CopyFrom(other);
  }
  return *this;
}

CModelState::~CModelState() = default;

void CModelState::CopyFrom(const CModelState& other) {
  m_params = other.m_params;
  m_curves = other.m_curves;
  m_surfaces = other.m_surfaces;
  m_strings = other.m_strings;
  m_properties = other.m_properties;
  m_counts = other.m_counts;
  auto copyStates = [](const std::vector<CNamedState>& from) {
    std::vector<CNamedState> to;
    to.reserve(from.size());
    for (const CNamedState& entry : from) {
      to.push_back({entry.name, entry.value ? std::make_unique<CModelState>(*entry.value) : nullptr});
    }
    return to;
  };
  m_groups = copyStates(other.m_groups);
  m_meta = copyStates(other.m_meta);
  m_bound = other.m_bound;
  m_context = other.m_context;
  m_incremental = other.m_incremental;
}

void CModelState::Clear() {
  m_params.clear();
  m_curves.clear();
  m_surfaces.clear();
  m_strings.clear();
  m_properties.clear();
  m_counts.clear();
  m_groups.clear();
  m_meta.clear();
  m_context.Clear();
  m_bound = false;
  m_incremental = false;
}

void CModelState::SortLists() {
  SortByName(m_params);
  SortByName(m_curves);
  SortByName(m_surfaces);
  SortByName(m_strings);
  SortByName(m_properties);
  SortByName(m_counts);
  SortByName(m_groups);
  SortByName(m_meta);
}

std::shared_ptr<DataModel::ICustomPropertyHook> CModelState::NewInit() const {
  if (!m_target) return nullptr;
  return std::shared_ptr<DataModel::ICustomPropertyHook>(m_target->CreateCustomPropertyHook());
}

DataModel::ICustomPropertyFactory* CModelState::SetTargetRecursively(
    DataModel::ICustomPropertyFactory* target) {
  DataModel::ICustomPropertyFactory* previous = m_target;
  if (target == m_target) return previous;
  m_target = target;
  for (auto& entry : m_properties) entry.init = NewInit();
  for (auto& entry : m_groups) {
    if (entry.value) entry.value->SetTargetRecursively(target);
  }
  for (auto& entry : m_meta) {
    if (entry.value) entry.value->SetTargetRecursively(target);
  }
  return previous;
}

void CModelState::RefreshTargetRecursively() {
  for (auto& entry : m_properties) entry.init = NewInit();
  for (auto& entry : m_groups) {
    if (entry.value) entry.value->RefreshTargetRecursively();
  }
  for (auto& entry : m_meta) {
    if (entry.value) entry.value->RefreshTargetRecursively();
  }
  m_bound = false;
}

// ---- Capture ----

bool CModelState::CaptureFrom(const IConstDynamicObjectsDictionary* dictionary,
                              const IConstNamedAttributes* context, bool incremental) {
  Clear();
  m_context.Assign(context);
  m_incremental = incremental;
  if (!dictionary) return true;
  ForEachObject(*dictionary, [&](const char* name, IDynamicObject& object) {
    if (auto* collection = Runtime::InterfaceOf<DataModel::ICollection>(object)) {
      m_counts.push_back({std::string(name) + ".count", collection->GetCount()});
    }
  });
  ForEachObject(*dictionary, [&](const char* name, IDynamicObject& object) { CaptureObject(name, object); });
  SortLists();
  if (m_target) m_bound = true;
  return true;
}

void CModelState::CaptureMetadata(const std::string& name, IDynamicObject& object) {
  const IConstObjectInfo* info = ObjectInfoOf(object);
  const Runtime::IClonableNamedObjectsFactory* factory = info ? info->GetMetadataFactory() : nullptr;
  if (!factory) return;
  Runtime::CDynamicObjectsDictionary proxies;
  FillMetadataProxies(proxies, *factory, &m_context, false);
  if (proxies.GetCount() == 0) return;
  auto nested = std::make_unique<CModelState>(m_target);
  nested->CaptureFrom(&proxies, &m_context, m_incremental);
  m_meta.push_back({name + ".meta", std::move(nested)});
}

void CModelState::CaptureObject(const std::string& name, IDynamicObject& object) {
  CaptureMetadata(name, object);
  const IConstObjectInfo* info = ObjectInfoOf(object);
  const bool persistent = Policy().ShouldSaveObject(&m_context, info);
  if (!persistent) return;
  if (auto* param = Runtime::InterfaceOf<DataModel::IConstCaptureParam>(object))
    m_params.push_back({name, param->GetValue()});
  if (auto* curve = Runtime::InterfaceOf<DataModel::IConstCaptureCurve>(object)) {
    m_curves.push_back({name, std::shared_ptr<const Math::IFunction>(curve->GetValue().Clone()), nullptr});
  }
  if (auto* surface = Runtime::InterfaceOf<DataModel::IConstCaptureSurface>(object)) {
    m_surfaces.push_back(
        {name, std::shared_ptr<const Math::IBinaryFunction>(surface->GetValue().Clone()), nullptr});
  }
  if (auto* string = Runtime::InterfaceOf<DataModel::IConstCaptureString>(object)) {
    const char* text = string->GetValue();
    m_strings.push_back({name, text ? text : ""});
  }
  if (auto* property = Runtime::InterfaceOf<DataModel::IConstCaptureCustomProperty>(object)) {
    TNamedPointer<DataModel::Objects::IDynamicPropertyValue> entry{
        name, std::shared_ptr<const DataModel::Objects::IDynamicPropertyValue>(property->GetValue().Clone()),
        NewInit()};
    if (entry.init) entry.init->PrepareInfo(property->GetInfo());
    m_properties.push_back(std::move(entry));
  }
  if (auto* group = Runtime::InterfaceOf<DataModel::IObjectsGroup>(object)) {
    auto nested = std::make_unique<CModelState>(m_target);
    nested->CaptureFrom(&group->GetObjects(), &m_context, m_incremental);
    m_groups.push_back({name, std::move(nested)});
  }
}

// ---- Apply ----

bool CModelState::ApplyTo(const IConstDynamicObjectsDictionary& dictionary) {
  ApplyCounts(dictionary);
  ApplyMetadata(dictionary);
  ApplyGroups(dictionary);
  if (!m_incremental) ResetUnnamed(dictionary);
  ApplyValues(dictionary);
  if (m_target) m_bound = true;
  return true;
}

void CModelState::ApplyCounts(const IConstDynamicObjectsDictionary& dictionary) {
  // The pass starts over only when a count really changed, so that the collections a new
  // count creates are reached and a collection that clamps the count ends it.
  // A collection counted more than once (its name read with any suffix) takes its last
  // count: two counts of one collection would undo each other on every pass, up to the last.
  std::vector<std::size_t> order;
  std::set<std::string> seen;
  for (std::size_t i = m_counts.size(); i-- > 0;)
    if (seen.insert(WithoutSuffix(m_counts[i].name, 6)).second) order.push_back(i);
  std::reverse(order.begin(), order.end());
  int restarts = 0;
  for (std::size_t k = 0; k < order.size(); ++k) {
    const TNamedValue<int>& count = m_counts[order[k]];
    const std::string id = WithoutSuffix(count.name, 6);
    IDynamicObject* object = dictionary.GetObject(id.c_str());
    auto* collection = object ? Runtime::InterfaceOf<DataModel::ICollection>(*object) : nullptr;
    if (!collection) continue;
    const std::int32_t before = collection->GetCount();
    if (before == count.value) continue;
    collection->SetCount(count.value);
    if (collection->GetCount() != before && ++restarts < kMaxCountPasses) k = static_cast<std::size_t>(-1);
  }
}

void CModelState::ApplyMetadata(const IConstDynamicObjectsDictionary& dictionary) {
  for (CNamedState& entry : m_meta) {
    const std::string id = WithoutSuffix(entry.name, 5);
    IDynamicObject* object = dictionary.GetObject(id.c_str());
    const IConstObjectInfo* info = object ? ObjectInfoOf(*object) : nullptr;
    const Runtime::IClonableNamedObjectsFactory* factory = info ? info->GetMetadataFactory() : nullptr;
    if (!factory || !entry.value) continue;
    Runtime::CDynamicObjectsDictionary proxies;
    FillMetadataProxies(proxies, *factory, &m_context, true);
    if (proxies.GetCount() > 0) entry.value->ApplyTo(proxies);
  }
}

void CModelState::ApplyGroups(const IConstDynamicObjectsDictionary& dictionary) {
  for (CNamedState& entry : m_groups) {
    IDynamicObject* object = dictionary.GetObject(entry.name.c_str());
    auto* group = object ? Runtime::InterfaceOf<DataModel::IObjectsGroup>(*object) : nullptr;
    if (!group || !entry.value || !Policy().ShouldLoadObject(&m_context, &group->GetInfo())) continue;
    entry.value->ApplyTo(group->GetObjects());
  }
}

void CModelState::ResetUnnamed(const IConstDynamicObjectsDictionary& dictionary) {
  std::set<std::string> named;
  for (const auto& e : m_params) named.insert(e.name);
  for (const auto& e : m_curves) named.insert(e.name);
  for (const auto& e : m_surfaces) named.insert(e.name);
  for (const auto& e : m_strings) named.insert(e.name);
  for (const auto& e : m_properties) named.insert(e.name);
  for (const auto& e : m_counts) named.insert(e.name);
  ForEachObject(dictionary, [&](const char* name, IDynamicObject& object) {
    if (named.count(name)) return;
    const IConstObjectInfo* info = ObjectInfoOf(object);
    if (!info || !Policy().ShouldLoadObject(&m_context, info)) return;
    if (auto* p = Runtime::InterfaceOf<DataModel::ICaptureParam>(object))
      p->SetValue(p->GetInfo().GetDefaultValue());
    if (auto* c = Runtime::InterfaceOf<DataModel::ICaptureCurve>(object))
      c->SetValue(c->GetInfo().GetDefaultValue());
    if (auto* s = Runtime::InterfaceOf<DataModel::ICaptureSurface>(object))
      s->SetValue(s->GetInfo().GetDefaultValue());
    if (auto* t = Runtime::InterfaceOf<DataModel::ICaptureString>(object))
      t->SetValue(t->GetInfo().GetDefaultValue());
    if (auto* q = Runtime::InterfaceOf<DataModel::ICaptureCustomProperty>(object))
      q->SetValue(q->GetInfo().GetDefaultValue());
  });
}

void CModelState::ApplyValues(const IConstDynamicObjectsDictionary& dictionary) {
  auto loadable = [&](const std::string& name, auto* typed) -> decltype(typed) {
    using T = std::remove_pointer_t<decltype(typed)>;
    IDynamicObject* object = dictionary.GetObject(name.c_str());
    if (!object) return nullptr;
    T* found = Runtime::InterfaceOf<T>(*object);
    if (!found || !Policy().ShouldLoadObject(&m_context, ObjectInfoOf(*object))) return nullptr;
    return found;
  };
  for (const auto& e : m_params) {
    if (auto* p = loadable(e.name, static_cast<DataModel::ICaptureParam*>(nullptr))) p->SetValue(e.value);
  }
  for (const auto& e : m_curves) {
    if (!e.value) continue;
    if (auto* c = loadable(e.name, static_cast<DataModel::ICaptureCurve*>(nullptr))) c->SetValue(*e.value);
  }
  for (const auto& e : m_surfaces) {
    if (!e.value) continue;
    if (auto* s = loadable(e.name, static_cast<DataModel::ICaptureSurface*>(nullptr))) s->SetValue(*e.value);
  }
  for (const auto& e : m_strings) {
    if (auto* t = loadable(e.name, static_cast<DataModel::ICaptureString*>(nullptr)))
      t->SetValue(e.value.c_str());
  }
  for (auto& e : m_properties) {
    IDynamicObject* object = dictionary.GetObject(e.name.c_str());
    auto* property = object ? Runtime::InterfaceOf<DataModel::ICaptureCustomProperty>(*object) : nullptr;
    if (!property) continue;
    if (!m_bound && m_target) {
      e.init = NewInit();
      if (e.init) {
        e.init->PrepareInfo(property->GetInfo());
        if (e.value) {
          // The initialiser prepares a private copy, so that shared values stay as they were.
          auto* copy = e.value->Clone();
          e.init->OnObjectCreated(copy);
          e.value.reset(copy);
        }
      }
    }
    if (e.value && Policy().ShouldLoadObject(&m_context, ObjectInfoOf(*object))) property->SetValue(*e.value);
  }
}

}  // namespace Wexel::AppEngine

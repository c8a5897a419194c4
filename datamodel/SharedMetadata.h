// Metadata of descriptions: a chain of named-object factories, and the thread-safe set
// of metadata items ("locked", "lock_context", "persistence_context", ...) that hands
// out proxies of its items.
#pragma once

#include <memory>
#include <vector>

#include "core/MutexThreadInvoker.h"
#include "datamodel/CaptureCustomProperty.h"
#include "datamodel/CaptureFunction.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureString.h"
#include "datamodel/DynamicObjectsDictionary.h"
#include "datamodel/NamedObjectsFactory.h"

namespace Wexel::DataModel::Objects {

// Asks its members in order. Owns them.
class CNamedObjectsFactoryAggregate : public virtual Runtime::IClonableNamedObjectsFactory {
 public:
  CNamedObjectsFactoryAggregate() = default;
  CNamedObjectsFactoryAggregate(const CNamedObjectsFactoryAggregate& other);
  CNamedObjectsFactoryAggregate& operator=(const CNamedObjectsFactoryAggregate&) = delete;

  // The first member's non-null answer; null for a null name or type.
  void* CreateObject(const char* name, const char* typeId, System::IThreadInvoker* context) const override;
  // True at the first member that takes the object; false for a null type or none.
  bool DestroyObject(void* object, const char* typeId) const override;
  // The members' names in order; never null.
  Containers::IConstValueIterator<const char*>* CreateNamesIterator() const override;
  IClonableNamedObjectsFactory* Clone() const override { return new CNamedObjectsFactoryAggregate(*this); }

  // Appends a clone of factory (the caller keeps factory).
  void Add(const Runtime::IClonableNamedObjectsFactory& factory);
  int GetCount() const noexcept { return static_cast<int>(m_members.size()); }

 private:
  std::vector<std::unique_ptr<Runtime::IClonableNamedObjectsFactory>> m_members;
};

// Metadata items kept as thread-safe capture objects that share one lock; CreateObject
// answers with a new proxy of an item (run at once on the caller's thread under that
// lock), which the caller destroys after use. Items and factories are added while the
// set is built, before it is shared; clones are deep, with the values of that moment.
class CMTSharedMetadata : public virtual Runtime::IClonableNamedObjectsFactory {
 public:
  CMTSharedMetadata();
  CMTSharedMetadata(const CMTSharedMetadata& source);
  CMTSharedMetadata& operator=(const CMTSharedMetadata&) = delete;
  ~CMTSharedMetadata() override;

  // The aggregate first, then a proxy of the named item.
  void* CreateObject(const char* name, const char* typeId, System::IThreadInvoker* context) const override;
  bool DestroyObject(void* object, const char* typeId) const override;
  // The items' names, then the aggregate's.
  Containers::IConstValueIterator<const char*>* CreateNamesIterator() const override;
  IClonableNamedObjectsFactory* Clone() const override { return new CMTSharedMetadata(*this); }

  // Each adds an item under name with a copy of the description, set to its default,
  // writable or (Const forms) read-only, and returns it; the set owns it. A name that
  // is taken already gives null.
  CMTCaptureParam* AddParam(const char* name, const IConstParamInfo& info);
  CMTCaptureParam* AddConstParam(const char* name, const IConstParamInfo& info);
  CMTCaptureString* AddString(const char* name, const IConstStringInfo& info);
  CMTCaptureString* AddConstString(const char* name, const IConstStringInfo& info);
  CMTCaptureCurve* AddCurve(const char* name, const IConstCurveInfo& info);
  CMTCaptureCurve* AddConstCurve(const char* name, const IConstCurveInfo& info);
  CMTCaptureSurface* AddSurface(const char* name, const IConstSurfaceInfo& info);
  CMTCaptureSurface* AddConstSurface(const char* name, const IConstSurfaceInfo& info);
  CMTCaptureCustomProperty* AddCustomProperty(const char* name, const IConstCustomPropertyInfo& info);
  CMTCaptureCustomProperty* AddConstCustomProperty(const char* name, const IConstCustomPropertyInfo& info);

  // The standard items.
  CMTCaptureParam* AddLockedParam();
  CMTCaptureParam* AddLockedParamWithDefault(bool locked);
  CMTCaptureString* AddPersistenceContext(const char* context);
  CMTCaptureString* AddLockContext(const char* context);

  // Appends a clone of factory to the aggregate (made on first use).
  void AddMetadataFactory(const Runtime::IClonableNamedObjectsFactory* factory);

  const Runtime::IConstDynamicObjectsDictionary& GetItems() const noexcept { return m_items; }

 private:
  template <class TCapture, class TConstInfo>
  TCapture* AddItem(const char* name, const TConstInfo& info, bool writable);
  void CopyItems(const CMTSharedMetadata& source);

  mutable System::CMutexThreadInvoker m_invoker;
  Runtime::CDynamicObjectsDictionary m_items;
  std::unique_ptr<CNamedObjectsFactoryAggregate> m_aggregate;
};

// Builds the metadata factory that the plug-in core's parameter descriptions take.
class CMetadaBuilder {
 public:
  CMetadaBuilder() : m_metadata(new CMTSharedMetadata()) {}
  CMetadaBuilder(const CMetadaBuilder&) = delete;
  CMetadaBuilder& operator=(const CMetadaBuilder&) = delete;
  virtual ~CMetadaBuilder() = default;

  const Runtime::IClonableNamedObjectsFactory* GetFactory() const noexcept { return m_metadata.get(); }
  void AddLockedParam() { m_metadata->AddLockedParam(); }
  void AddLockedParamWithDefault(int locked) { m_metadata->AddLockedParamWithDefault(locked != 0); }

 private:
  std::unique_ptr<CMTSharedMetadata> m_metadata;
};

}  // namespace Wexel::DataModel::Objects

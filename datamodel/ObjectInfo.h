// Object descriptions: the name, comment and metadata of a described value, with the
// change events that live values, proxies and widgets follow.
#pragma once

#include "core/DynamicObject.h"
#include "core/EventProvider.h"
#include "core/Ownership.h"
#include "core/TypeInfo.h"
#include "datamodel/NamedObjectsFactory.h"

namespace Wexel::DataModel {

class IConstObjectInfo {
 public:
  static constexpr char InterfaceId[] = "{F72B56FD-F79E-4C90-9E81-D9C03EF13B48}";
  // Never null: an empty text when none is set.
  virtual const char* GetName() const = 0;
  virtual const char* GetComment() const = 0;
  // The held factory (not a copy) or null.
  virtual const Runtime::IClonableNamedObjectsFactory* GetMetadataFactory() const = 0;
  // Notified after every change of the description.
  virtual Core::IEventProvider& GetChangedEventProvider() const = 0;
  virtual ~IConstObjectInfo() = default;
};

// Every setter notifies the change events once, after the change.
class IObjectInfo : public virtual IConstObjectInfo {
 public:
  // A copy (null clears); always notifies.
  virtual void SetName(const char* name) = 0;
  virtual void SetComment(const char* comment) = 0;
  // Stores an owned clone, or none for null.
  virtual void SetMetadataFactory(const Runtime::IClonableNamedObjectsFactory* factory) = 0;
  // Name, comment and a clone of the metadata factory, then one notification.
  virtual void CopyFrom(const IConstObjectInfo& other) = 0;
};

// The common base of the descriptions. Not thread-safe: a description belongs to the
// thread of its owner. Copies own copies of the texts and a clone of the factory.
class CObjectInfo : public virtual IObjectInfo, public virtual IConstObjectInfo {
 public:
  CObjectInfo(const char* name = nullptr, const char* comment = nullptr,
              const Runtime::IClonableNamedObjectsFactory* metadata = nullptr);
  CObjectInfo(const CObjectInfo& other);
  explicit CObjectInfo(const IConstObjectInfo& other);
  CObjectInfo& operator=(const CObjectInfo&) = delete;
  ~CObjectInfo() override;

  // Name and comment from other (not the metadata factory); notifies.
  virtual void CopyNameAndCommentFrom(const IConstObjectInfo& other);
  // The most derived CopyFrom of the object-info interface.
  virtual CObjectInfo& Assign(const CObjectInfo& other);
  // Stored name and comment equal other's texts; a stored null never matches.
  virtual bool HasSameNameAndComment(const IConstObjectInfo& other) const;

  const char* GetName() const override { return m_name ? m_name : ""; }
  const char* GetComment() const override { return m_comment ? m_comment : ""; }
  const Runtime::IClonableNamedObjectsFactory* GetMetadataFactory() const override {
    return m_metadata.Get();
  }
  Core::IEventProvider& GetChangedEventProvider() const override { return m_changeEvents; }

  void SetName(const char* name) override;
  void SetComment(const char* comment) override;
  void SetMetadataFactory(const Runtime::IClonableNamedObjectsFactory* factory) override;
  void CopyFrom(const IConstObjectInfo& other) override;

  // The copy of CopyFrom without the notification.
  void CopyMembersFrom(const IConstObjectInfo& other);
  // Stores the factory itself (not a clone) with the ownership mode; notifies.
  void AttachMetadataFactory(const Runtime::IClonableNamedObjectsFactory* factory, int ownership);

  Core::CEventProvider& GetChangeEvents() const noexcept { return m_changeEvents; }

 protected:
  void NotifyChange() { m_changeEvents.Notify(); }
  // Name and comment of other, without notifying.
  void CopyTextsFrom(const IConstObjectInfo& other);

 private:
  mutable Core::CEventProvider m_changeEvents;
  char* m_name = nullptr;
  char* m_comment = nullptr;
  Core::TOwnership<const Runtime::IClonableNamedObjectsFactory> m_metadata;
};

// The object's description, or null when it has none.
inline const IConstObjectInfo* ObjectInfoOf(const Runtime::IDynamicObject& object) {
  return static_cast<const IConstObjectInfo*>(object.GetConstInterface(IConstObjectInfo::InterfaceId));
}

}  // namespace Wexel::DataModel

WEXEL_TYPE_NAME(Wexel::DataModel::IConstObjectInfo, "IConstObjectInfo")

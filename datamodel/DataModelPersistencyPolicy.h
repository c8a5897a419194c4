// What is saved and restored of model objects: their values together with their
// metadata (the ".meta" items), under the decision of a persistency policy that reads
// the object's metadata and the stream's "ApplicativeContext".
//
// Stream layout for an object written under the key N: first the object N + ".meta"
// (only when at least one metadata item passes the policy) holding, for each passing
// item M in the metadata factory's order, M + ".meta" (the item's own metadata, by the
// same rule) and then M; then the object's value under N.
#pragma once

#include <cstddef>

#include "core/DynamicObject.h"
#include "datamodel/ObjectInfo.h"
#include "datamodel/ObjectsGroup.h"
#include "serialization/NamedAttributes.h"
#include "serialization/ValueSerialize.h"

namespace Wexel::DataModel {

// Metadata items this system interprets.
inline constexpr char kMetaPersistent[] = "persistent";
inline constexpr char kMetaPersistenceContext[] = "persistence_context";
inline constexpr char kMetaLocked[] = "locked";
inline constexpr char kMetaLockContext[] = "lock_context";
inline constexpr char kMetaReadOnly[] = "read_only";
inline constexpr char kMetaPersistencePriority[] = "persistence_priority";
inline constexpr char kMetaIsReference[] = "is_reference";
// The suffix of the metadata object written beside a value.
inline constexpr char kMetaSuffix[] = ".meta";

// Every operation takes the stream's attributes, which may be null.
class IDataModelPersistencyPolicy {
 public:
  // Whether the metadata item is written.
  virtual bool CanSaveMetadataItem(const Containers::IConstNamedAttributes* attributes,
                                   const Runtime::INamedObjectsFactory& metadata, const char* item) const = 0;
  // Whether the metadata item is read.
  virtual bool CanLoadMetadataItem(const Containers::IConstNamedAttributes* attributes,
                                   const Runtime::INamedObjectsFactory& metadata, const char* item) const = 0;
  // Whether the object's value is written; info may be null.
  virtual bool ShouldSaveObject(const Containers::IConstNamedAttributes* attributes,
                                const IConstObjectInfo* info) const = 0;
  // Whether the object's value is read; info may be null.
  virtual bool ShouldLoadObject(const Containers::IConstNamedAttributes* attributes,
                                const IConstObjectInfo* info) const = 0;
  virtual ~IDataModelPersistencyPolicy() = default;
};

// The system's policy. "persistent" exactly 0 (or not a number) keeps an object out of
// every stream; "persistence_context" restricts it to a context list; "locked" exactly
// 1 keeps it from being read where its "lock_context" list ("Preset" when absent)
// matches, and there the "locked" item itself is neither written nor read. So a locked
// object is still saved into presets but not restored from them.
class CDataModelPersistencyPolicy : public virtual IDataModelPersistencyPolicy {
 public:
  // The process-wide instance.
  static const IDataModelPersistencyPolicy& Default();

  bool CanSaveMetadataItem(const Containers::IConstNamedAttributes* attributes,
                           const Runtime::INamedObjectsFactory& metadata, const char* item) const override;
  bool CanLoadMetadataItem(const Containers::IConstNamedAttributes* attributes,
                           const Runtime::INamedObjectsFactory& metadata, const char* item) const override;
  bool ShouldSaveObject(const Containers::IConstNamedAttributes* attributes,
                        const IConstObjectInfo* info) const override;
  bool ShouldLoadObject(const Containers::IConstNamedAttributes* attributes,
                        const IConstObjectInfo* info) const override;
};

// Every operation below takes a policy that may be null: a null policy lets every
// object and metadata item through.

// Writes name + ".meta" when some metadata item passes; true when the value is to follow.
bool WriteObjectMetadata(Serialization::IWriteDataStream& stream, const char* name,
                         const IConstObjectInfo* info, const IDataModelPersistencyPolicy* policy);
// Reads name + ".meta" (a complete stream without it resets the metadata to its
// defaults); true when the value is to be read.
bool ReadObjectMetadata(const Serialization::IReadDataStream& stream, const char* name,
                        const IConstObjectInfo* info, const IDataModelPersistencyPolicy* policy);

// False when the object has no value serializer; true when the policy skips the value;
// otherwise the result of writing it (after its metadata).
bool WriteObjectValue(Serialization::IWriteDataStream& stream, const char* name,
                      const Runtime::IDynamicObject& object, const IDataModelPersistencyPolicy* policy);
// False when the object has no value deserializer; true when the policy skips the
// value; otherwise the result of reading it (after its metadata).
bool ReadObjectValue(const Serialization::IReadDataStream& stream, const char* name,
                     Runtime::IDynamicObject& object, const IDataModelPersistencyPolicy* policy);

// Every member under its name; false when some member could not be written (the walk
// goes on).
bool WriteGroupContent(Serialization::IWriteDataStream& stream, const IConstObjectsGroup& group,
                       const IDataModelPersistencyPolicy* policy);
// Members with "persistence_priority" first, then the others; the logical and of
// every member's result (a member without a value deserializer gives false). A state
// with a value that cannot be read is applied whole or not at all: the members are
// put back as they were, false is returned and why (when given) names the value.
bool ReadGroupContent(const Serialization::IReadDataStream& stream, IObjectsGroup& group,
                      const IDataModelPersistencyPolicy* policy, Core::CCharString* why = nullptr);
// Parses an XML state text (length SIZE_MAX: up to the terminating zero) and reads it
// as a complete stream with the given attributes; values missing from it take their
// defaults. False, with the reason in why (the parser's message for a text that does
// not parse), when nothing was applied: the text does not parse, a value is damaged,
// or an item that nothing reads stands where a member's value is missing (renamed).
bool LoadGroupContent(const char* text, std::size_t length, IObjectsGroup& group,
                      const IDataModelPersistencyPolicy* policy,
                      const Containers::IConstNamedAttributes* attributes, Core::CCharString* why);

// Parameters to their default, texts to the empty text, custom properties to the
// empty value, groups member by member (curves and surfaces are not reset). True when
// any of these applied.
bool ResetToDefault(Runtime::IDynamicObject& object);
// The identifier of the object's read-only kind interface (parameter, string, curve,
// surface, custom property, group), or null.
const char* GetDataTypeId(const Runtime::IDynamicObject& object);

// True when the numeric metadata item exists and is greater than 0.
bool IsReadOnly(const IConstObjectInfo* info);
bool HasPersistencePriority(const Runtime::IDynamicObject& object);
bool IsReference(const IConstObjectInfo* info);

// The group's members as one serialisable object.
class CObjectsGroupContentSerializer : public virtual Serialization::ISerialize {
 public:
  CObjectsGroupContentSerializer(const IConstObjectsGroup& group,
                                 const IDataModelPersistencyPolicy* policy) noexcept
      : m_group(group), m_policy(policy) {}
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;

 private:
  const IConstObjectsGroup& m_group;
  const IDataModelPersistencyPolicy* m_policy;
};

// Reads the members; fails when a member's value was damaged (the group is then as it
// was), and records that the stream called it (so that a missing item can be told from
// a present one).
class CObjectsGroupContentDeSerializer : public virtual Serialization::IDeSerialize {
 public:
  CObjectsGroupContentDeSerializer(IObjectsGroup& group, const IDataModelPersistencyPolicy* policy) noexcept
      : m_group(group), m_policy(policy) {}
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;
  bool WasCalled() const noexcept { return m_called; }

 private:
  IObjectsGroup& m_group;
  const IDataModelPersistencyPolicy* m_policy;
  bool m_called = false;
};

}  // namespace Wexel::DataModel

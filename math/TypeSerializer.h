// The typed-object record: how a pointer to any ITypeSerializable object (function,
// custom property value) travels through a stream with its class identifier, and is
// read back by creating that class through the object factory registry.
//
// Record items, in order: "isNull" (bool, always); "type" (the class identifier) and
// the object's own content as a nested object under ContentKey(type), both only when
// the pointer is not null. The plain key "content" is accepted when reading.
#pragma once

#include "core/CharString.h"
#include "core/ObjectFactory.h"
#include "core/Ownership.h"
#include "serialization/DataStream.h"

#include <cstring>

namespace Wexel::Serialization {

// The key of a record's content: the file-safe Base64 of "content" followed by the
// class identifier (60 characters for a 38-character identifier).
Core::CCharString ContentKey(const char* classId);

// Reads an object's content under its content key, or under "content" when that fails.
bool ReadTypedContent(const IReadDataStream& stream, const char* classId, IDeSerialize& object);

// Writes a typed-object record of a borrowed pointer (null allowed).
class CTypeSerializer : public virtual ISerialize {
 public:
  explicit CTypeSerializer(const ITypeSerializable* object) noexcept : m_object(object) {}
  // Stops at the first failed write of "isNull" or "type"; otherwise the result of
  // the content write.
  bool SerializeTo(IWriteDataStream& stream) const override;

 private:
  const ITypeSerializable* m_object;
};

// Called with every object a typed-object reader creates, before its content is read.
template <class I>
class ITypeCreationHook {
 public:
  virtual void OnObjectCreated(I* object) = 0;
  virtual ~ITypeCreationHook() = default;
};

// Reads a typed-object record into a slot. The object found in the slot is read in
// place when the record names its class (or, in an incremental stream, names none);
// otherwise a new object is created and read. The reader never destroys the object
// it found in the slot: an owner that passes its own member remembers it and
// destroys it when the read has put another object, or null, in its place.
template <class I>
class TRuntimeDeSerializer : public virtual IDeSerialize {
 public:
  explicit TRuntimeDeSerializer(I** slot, ITypeCreationHook<I>* hook = nullptr) noexcept
      : m_slot(slot), m_hook(hook) {}

  bool DeSerializeFrom(const IReadDataStream& stream) override {
    if (!m_slot) return false;
    const bool incremental = stream.GetStreamFlag();
    bool isNull = false;
    const bool isNullRead = stream.ReadBool("isNull", isNull);
    if (isNullRead && isNull) {
      *m_slot = nullptr;
      return true;
    }
    if (!isNullRead && !incremental) return false;

    I* current = *m_slot;
    char* type = nullptr;
    if (!stream.ReadString("type", type)) {
      if (!incremental || !current) return false;
      return ReadTypedContent(stream, current->GetTypeId(), *current);
    }
    Core::CCharString typeText;
    typeText.Attach(type);

    if (current && std::strcmp(current->GetTypeId(), typeText.CStr()) == 0) {
      return ReadTypedContent(stream, typeText.CStr(), *current);
    }
    I* created = static_cast<I*>(Runtime::CreateObject(typeText.CStr(), I::InterfaceId));
    if (!created) {
      *m_slot = nullptr;
      return false;
    }
    if (m_hook) m_hook->OnObjectCreated(created);
    if (!ReadTypedContent(stream, typeText.CStr(), *created)) {
      delete created;
      *m_slot = nullptr;
      return false;
    }
    *m_slot = created;
    return true;
  }

 private:
  I** m_slot;
  ITypeCreationHook<I>* m_hook;
};

// Probes a record without creating anything: the stream kind, and in an incremental
// stream whether "isNull" and "type" are present.
class CTypeDeSerializerTester : public virtual IDeSerialize {
 public:
  bool DeSerializeFrom(const IReadDataStream& stream) override;

  bool IsIncremental() const noexcept { return m_incremental; }
  bool HasRun() const noexcept { return m_ran; }
  bool HasIsNull() const noexcept { return m_hasIsNull; }
  bool HasType() const noexcept { return m_hasType; }

 private:
  bool m_incremental = false;
  bool m_ran = false;
  bool m_hasIsNull = false;
  bool m_hasType = false;
};

// Reads a typed-object record into a holder whose object may be owned or borrowed.
// A borrowed object is never changed: an incremental record without "type" is
// applied to a private clone. A record that leaves no object (one marked null) is a
// failed read that keeps the holder as it was, so that no holder is left empty.
template <class I>
class TOwnershipWithCloneTypeDeSerializer : public virtual IDeSerialize {
 public:
  explicit TOwnershipWithCloneTypeDeSerializer(Core::TOwnershipWithClone<const I>& holder) noexcept
      : m_holder(holder) {}

  bool DeSerializeFrom(const IReadDataStream& stream) override {
    const bool incremental = stream.GetStreamFlag();
    // The holder's own object may be changed in place only when the holder owns it.
    I* own = m_holder.IsOwned() ? const_cast<I*>(m_holder.Get()) : nullptr;
    I* working = own;
    I* privateCopy = nullptr;
    if (!own && m_holder.Get()) {
      CTypeDeSerializerTester probe;
      probe.DeSerializeFrom(stream);
      if (probe.IsIncremental() && !probe.HasType()) working = privateCopy = m_holder.Get()->Clone();
    }
    I* slot = working;
    TRuntimeDeSerializer<I> reader(&slot);
    const bool ok = reader.DeSerializeFrom(stream) && slot;
    if (!ok) {
      if (slot && slot != own) delete slot;
      if (privateCopy && privateCopy != slot) delete privateCopy;
      return incremental;
    }
    if (privateCopy && privateCopy != slot) delete privateCopy;
    m_holder.SetObject(slot, 1);
    return true;
  }

 private:
  Core::TOwnershipWithClone<const I>& m_holder;
};

}  // namespace Wexel::Serialization

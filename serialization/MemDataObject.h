// The general memory stream: typed values in a hash map, with no byte layout of its
// own. As a serialisable object it travels inside other streams as "ids" and "data".
#pragma once

#include "serialization/DataBuffer.h"
#include "serialization/DataStream.h"
#include "serialization/KeyMap.h"

#include <memory>

namespace Wexel::Serialization {

// Reads are strict: a value reads back only as the kind it was written with.
// The incremental flag is always clear.
class CMemDataObject : public virtual IReadWriteDataStream, public virtual ISerializable {
 public:
  explicit CMemDataObject(const IConstNamedAttributes* attributes = nullptr);
  // A deep copy: every item of other writes itself into the new stream.
  CMemDataObject(const CMemDataObject& other);
  CMemDataObject& operator=(const CMemDataObject&) = delete;
  ~CMemDataObject() override;

  virtual bool HasItem(const char* key) const;
  // Always true, whether or not the key was present.
  virtual bool RemoveItem(const char* key);
  virtual void Clear();

  std::size_t GetItemCount() const noexcept { return m_items.size(); }
  // Writes every item under its key into stream (ascending key order); true when all
  // were written.
  bool WriteItemsTo(IWriteDataStream& stream) const;
  // The value buffer of key, or null.
  const CDataBuffer* FindItem(const char* key) const;

  bool GetStreamFlag() const override { return false; }
  bool ReadObject(const char* key, IDeSerialize& object) const override;
  bool ReadData(const char* key, std::uint8_t*& data, std::uint64_t& size) const override;
  bool ReadData(const char* key, std::uint8_t*& data, std::int32_t& size) const override;
  bool ReadString(const char* key, char*& text) const override;
  bool ReadDouble(const char* key, double& value) const override;
  bool ReadFloat(const char* key, float& value) const override;
  bool ReadInt64(const char* key, std::int64_t& value) const override;
  bool ReadInt(const char* key, std::int32_t& value) const override;
  bool ReadBool(const char* key, bool& value) const override;
  bool ReadDataInto(const char* key, std::uint8_t* buffer, std::uint64_t& size) const override;

  // WriteObject reports success whatever the object returns; what it wrote stays.
  bool WriteObject(const char* key, const ISerialize& object) override;
  bool WriteData(const char* key, const std::uint8_t* data, std::uint64_t size) override;
  bool WriteString(const char* key, const char* text) override;
  bool WriteDouble(const char* key, const double& value) override;
  bool WriteFloat(const char* key, const float& value) override;
  bool WriteInt64(const char* key, const std::int64_t& value) override;
  bool WriteInt(const char* key, const std::int32_t& value) override;
  bool WriteBool(const char* key, const bool& value) override;

  const IConstNamedAttributes* GetAttributes() const override { return m_attributes; }

  // Persistent form: "ids" (the count "idCount" and the keys "id0"... in ascending
  // byte order) and "data" (one nested "type"/"value" record per key).
  bool SerializeTo(IWriteDataStream& stream) const override;
  // Restores the persistent form. A failed read leaves the stream unchanged. From a
  // complete stream, a missing or damaged "ids" list or an id without its value in
  // "data" fails; from an incremental one, missing ids and values keep the current keys
  // and values, and an id beyond the current keys ends the list when it is missing.
  bool DeSerializeFrom(const IReadDataStream& stream) override;

  class CMemDataSerializer;
  class CMemDataDeSerializer;

 private:
  template <typename Writer>
  bool StoreItem(const char* key, Writer&& write);

  TKeyMap<std::unique_ptr<CDataBuffer>> m_items;
  const IConstNamedAttributes* m_attributes;
};

// Writes every item of a memory stream directly into another stream's scope.
class CMemDataObjectWriter : public virtual ISerialize {
 public:
  explicit CMemDataObjectWriter(const CMemDataObject& source) noexcept : m_source(source) {}
  bool SerializeTo(IWriteDataStream& stream) const override;

 private:
  const CMemDataObject& m_source;
};

}  // namespace Wexel::Serialization

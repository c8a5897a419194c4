// The memory stream of the undo history: each stream may refer to the step before it,
// and a value written that equals the previous step's value of the same key is shared
// with it instead of being stored again.
#pragma once

#include "serialization/DataKinds.h"
#include "serialization/DataStream.h"
#include "serialization/KeyMap.h"

#include <string>
#include <utility>
#include <vector>

namespace Wexel::Serialization {

class CIncrementalMemDataObject;

// One typed value of an incremental stream: a number, a boolean, a text, a byte block
// or a nested incremental stream. Reads succeed only for the stored kind.
class CIncrementalDataBuffer final {
 public:
  CIncrementalDataBuffer(std::uint64_t size, const IConstNamedAttributes* attributes);
  CIncrementalDataBuffer(const CIncrementalDataBuffer&) = delete;
  CIncrementalDataBuffer& operator=(const CIncrementalDataBuffer&) = delete;
  ~CIncrementalDataBuffer();

  std::int32_t GetKind() const noexcept { return m_value.GetKind(); }
  // The nested stream of the object kind, else null.
  CIncrementalMemDataObject* GetObject() const noexcept { return m_object; }
  // Adopts a nested stream as the object value (for a fresh buffer).
  void SetObject(CIncrementalMemDataObject* nested);

  bool ReadObject(IDeSerialize& object) const;
  bool ReadData(std::uint8_t*& data, std::uint64_t& size) const { return m_value.LoadBytes(data, size); }
  bool ReadData(std::uint8_t*& data, std::int32_t& size) const { return m_value.LoadBytes(data, size); }
  bool ReadString(char*& text) const { return m_value.LoadString(text); }
  bool ReadDouble(double& value) const { return m_value.LoadFixed(kKindFloat64, value); }
  bool ReadFloat(float& value) const { return m_value.LoadFixed(kKindFloat32, value); }
  bool ReadInt64(std::int64_t& value) const { return m_value.LoadFixed(kKindInt64, value); }
  bool ReadInt(std::int32_t& value) const { return m_value.LoadFixed(kKindInt32, value); }
  bool ReadBool(bool& value) const { return m_value.LoadBool(value); }
  bool ReadBytesInto(std::uint8_t* buffer, std::uint64_t& size) const {
    return m_value.LoadBytesInto(buffer, size);
  }

  // Writes the object into a new nested stream over the previous step's nested stream
  // (when previous holds an object); identical tells whether everything it wrote was
  // shared with that stream. Returns the object's result.
  bool WriteObject(const ISerialize& object, const CIncrementalDataBuffer* previous, bool& identical);
  bool WriteData(const std::uint8_t* data, std::uint64_t size);
  bool WriteString(const char* text);
  bool WriteDouble(const double& value);
  bool WriteFloat(const float& value);
  bool WriteInt64(const std::int64_t& value);
  bool WriteInt(const std::int32_t& value);
  bool WriteBool(const bool& value);

  // Same kind, size and value (floating values: a change to or from NaN is a change).
  bool Equals(const CIncrementalDataBuffer& other) const noexcept;
  bool EqualsBytes(const std::uint8_t* data, std::uint64_t size) const {
    return m_value.EqualsBytes(data, size);
  }
  bool EqualsString(const char* text) const { return m_value.EqualsString(text); }
  bool EqualsDouble(double value) const { return m_value.EqualsFixed(kKindFloat64, value); }
  bool EqualsFloat(float value) const { return m_value.EqualsFixed(kKindFloat32, value); }
  bool EqualsInt64(std::int64_t value) const { return m_value.EqualsFixed(kKindInt64, value); }
  bool EqualsInt(std::int32_t value) const { return m_value.EqualsFixed(kKindInt32, value); }
  bool EqualsBool(bool value) const { return m_value.EqualsBool(value); }

 private:
  void Release() noexcept;

  CTypedBytes m_value;
  CIncrementalMemDataObject* m_object = nullptr;
  const IConstNamedAttributes* m_attributes;
};

class CIncrementalMemDataObject : public virtual IReadWriteDataStream {
  struct CSharedValue;

 public:
  // Values that changed from one stream to the next, each with its place (the keys from the
  // outermost scope in); they stay alive while this is.
  class CValueChanges {
   public:
    CValueChanges() = default;
    CValueChanges(const CValueChanges&) = delete;
    CValueChanges& operator=(const CValueChanges&) = delete;
    ~CValueChanges();
    bool IsEmpty() const noexcept { return m_values.empty(); }

   private:
    friend class CIncrementalMemDataObject;
    std::vector<std::pair<std::vector<std::string>, CSharedValue*>> m_values;
  };

  // previous: the step before (not owned; null for a first step).
  CIncrementalMemDataObject(const CIncrementalMemDataObject* previous, bool incremental,
                            const IConstNamedAttributes* attributes);
  explicit CIncrementalMemDataObject(const IConstNamedAttributes* attributes = nullptr);
  CIncrementalMemDataObject(const CIncrementalMemDataObject&) = delete;
  CIncrementalMemDataObject& operator=(const CIncrementalMemDataObject&) = delete;
  ~CIncrementalMemDataObject() override;

  virtual bool HasItem(const char* key) const;
  // Releases the item's value; always true.
  virtual bool RemoveItem(const char* key);
  // Releases every value and clears the identical flag.
  virtual void Clear();

  bool GetStreamFlag() const override { return m_incremental; }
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

  bool WriteObject(const char* key, const ISerialize& object) override;
  bool WriteData(const char* key, const std::uint8_t* data, std::uint64_t size) override;
  bool WriteString(const char* key, const char* text) override;
  bool WriteDouble(const char* key, const double& value) override;
  bool WriteFloat(const char* key, const float& value) override;
  bool WriteInt64(const char* key, const std::int64_t& value) override;
  bool WriteInt(const char* key, const std::int32_t& value) override;
  bool WriteBool(const char* key, const bool& value) override;

  const IConstNamedAttributes* GetAttributes() const override { return m_attributes; }

  // True when there is a previous stream, every item written since creation (or the
  // last reset) was shared with it, and no key of it was left out.
  bool IsIdenticalToPrevious() const noexcept;
  // Identical flag = (there is a previous stream); before the stream is rewritten.
  void ResetIdentical() noexcept { m_identical = m_previous != nullptr; }
  // Sets the previous stream (or none) and clears the identical flag.
  void SetPrevious(const CIncrementalMemDataObject* previous) noexcept;
  const CIncrementalMemDataObject* GetPrevious() const noexcept { return m_previous; }

  // Fills output with what a reader holding this stream's state needs to reach other's:
  // other's items that are not the very values shared with this stream, nested objects
  // compared item by item. Output's flag is set when items were left out. In a scope
  // where this stream has keys that other lacks, nothing is left out and the flag stays
  // clear, so that a reader returns those keys to their defaults. Fails, building
  // nothing, unless one stream is the other's previous stream.
  bool BuildDifference(const CIncrementalMemDataObject& other, CIncrementalMemDataObject& output) const;

  // Adds to changes every value of after (written over this stream) that differs from this
  // stream's under a key both hold, nested objects item by item. Keys that came or went are
  // not changes of a value.
  void CollectChanges(const CIncrementalMemDataObject& after, CValueChanges& changes) const;
  // Gives each changed value to this stream where it holds that key at that place.
  void TakeChanges(const CValueChanges& changes);

  std::size_t GetItemCount() const noexcept { return m_items.size(); }
  // How many streams hold the value stored under key (0 when absent).
  std::int32_t GetShareCount(const char* key) const;
  // The value buffer of key, or null.
  const CIncrementalDataBuffer* FindItem(const char* key) const;

 private:
  static void AddRef(CSharedValue* value) noexcept;
  static void Release(CSharedValue* value) noexcept;

  CSharedValue* FindShared(const char* key) const;
  void Insert(const char* key, CSharedValue* value);
  // Shares the previous step's value of key when equals accepts it.
  template <typename Equals>
  bool ShareFromPrevious(const char* key, Equals&& equals);
  template <typename Writer>
  bool StoreItem(const char* key, Writer&& write);
  void DiffInto(const CIncrementalMemDataObject& other, CIncrementalMemDataObject& output) const;

  const CIncrementalMemDataObject* m_previous;
  // Each step holds every key, so the key texts live in the shared values.
  TBorrowedKeyMap<CSharedValue*> m_items;
  bool m_identical;
  bool m_incremental;
  const IConstNamedAttributes* m_attributes;

  friend class CIncrementalDataBuffer;
};

}  // namespace Wexel::Serialization

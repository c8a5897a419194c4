// One typed value of a memory stream: the item behind every key of CMemDataObject.
#pragma once

#include "serialization/DataKinds.h"
#include "serialization/DataStream.h"

namespace Wexel::Serialization {

class CMemDataObject;

// Holds one value of the nine kinds of EDataKind. Writes through its holder side
// always succeed and set the kind; reads succeed only for the stored kind and size.
// Serialised as "type" (the kind's name) and "value".
class CDataBuffer : public virtual IReadWriteDataHolder, public virtual ISerializable {
 public:
  static constexpr const char* ClassId = "{E39EF26D-BED5-40a7-8E3F-F563B4FC5CCE}";
  static constexpr const char* InterfaceId = ClassId;

  // capacity above 0 allocates that many bytes (kind none).
  explicit CDataBuffer(std::uint64_t capacity = 0, const IConstNamedAttributes* attributes = nullptr);
  CDataBuffer(const CDataBuffer&) = delete;
  CDataBuffer& operator=(const CDataBuffer&) = delete;
  ~CDataBuffer() override;

  std::int32_t GetKind() const noexcept { return m_value.GetKind(); }
  std::uint64_t GetSize() const noexcept { return m_value.GetSize(); }
  // The nested stream of the object kind, else null.
  const CMemDataObject* GetObject() const noexcept { return m_object; }

  // Read side.
  bool GetStreamFlag() const override { return false; }
  bool ReadObject(IDeSerialize& object) const override;
  bool ReadData(std::uint8_t*& data, std::uint64_t& size) const override {
    return m_value.LoadBytes(data, size);
  }
  bool ReadData(std::uint8_t*& data, std::int32_t& size) const override {
    return m_value.LoadBytes(data, size);
  }
  bool ReadString(char*& text) const override { return m_value.LoadString(text); }
  bool ReadDouble(double& value) const override { return m_value.LoadFixed(kKindFloat64, value); }
  bool ReadFloat(float& value) const override { return m_value.LoadFixed(kKindFloat32, value); }
  bool ReadInt64(std::int64_t& value) const override { return m_value.LoadFixed(kKindInt64, value); }
  bool ReadInt(std::int32_t& value) const override { return m_value.LoadFixed(kKindInt32, value); }
  bool ReadBool(bool& value) const override { return m_value.LoadBool(value); }
  const IConstNamedAttributes* GetAttributes() const override { return m_attributes; }

  // Write side.
  bool WriteObject(const ISerialize& object) override;
  bool WriteData(const std::uint8_t* data, std::uint64_t size) override;
  bool WriteString(const char* text) override;
  bool WriteDouble(const double& value) override;
  bool WriteFloat(const float& value) override;
  bool WriteInt64(const std::int64_t& value) override;
  bool WriteInt(const std::int32_t& value) override;
  bool WriteBool(const bool& value) override;

  // Bytes kind only: a null buffer stores the size; too small a capacity stores the
  // needed size and fails; otherwise copies and stores the size.
  virtual bool ReadBytesInto(std::uint8_t* buffer, std::uint64_t& size) const {
    return m_value.LoadBytesInto(buffer, size);
  }
  // Equality tests are false for another kind; floating values compare as stored values
  // (NaN equals NaN, and a change to or from NaN is a change).
  virtual bool EqualsBytes(const std::uint8_t* data, std::uint64_t size) const {
    return m_value.EqualsBytes(data, size);
  }
  virtual bool EqualsString(const char* text) const { return m_value.EqualsString(text); }
  virtual bool EqualsDouble(double value) const { return m_value.EqualsFixed(kKindFloat64, value); }
  virtual bool EqualsFloat(float value) const { return m_value.EqualsFixed(kKindFloat32, value); }
  virtual bool EqualsInt64(std::int64_t value) const { return m_value.EqualsFixed(kKindInt64, value); }
  virtual bool EqualsInt(std::int32_t value) const { return m_value.EqualsFixed(kKindInt32, value); }
  virtual bool EqualsBool(bool value) const { return m_value.EqualsBool(value); }
  virtual const char* GetTypeId() const { return ClassId; }

  // Writes the value under key with the stream's operation of its kind; false for the
  // none kind and for a missing object. A null text is handed on as null.
  virtual bool WriteToStream(IWriteDataStream& stream, const char* key) const;

  bool SerializeTo(IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const IReadDataStream& stream) override;

 private:
  void Release() noexcept;
  CMemDataObject& MakeObject();

  CTypedBytes m_value;
  CMemDataObject* m_object = nullptr;
  const IConstNamedAttributes* m_attributes;
};

}  // namespace Wexel::Serialization

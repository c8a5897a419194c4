// The persistence contract: objects write themselves item by item into keyed write
// streams and read themselves back from keyed read streams; data holders present one
// item of a stream as a single value.
#pragma once

#include "core/CharString.h"

#include <cstdint>

namespace Wexel::Containers {
class IConstNamedAttributes;
}

namespace Wexel::Serialization {

using Containers::IConstNamedAttributes;

class IReadDataStream;
class IWriteDataStream;

// Writes the object's items into the stream's current scope; true when every write
// the object considers essential succeeded. Does not change the object.
class ISerialize {
 public:
  virtual bool SerializeTo(IWriteDataStream& stream) const = 0;
  virtual ~ISerialize() = default;
};

// Reads the object's items from the stream's current scope and updates the object.
// A missing key means the default value, or the current one when the stream's
// incremental flag is set.
class IDeSerialize {
 public:
  virtual bool DeSerializeFrom(const IReadDataStream& stream) = 0;
  virtual ~IDeSerialize() = default;
};

class ISerializable : public virtual ISerialize, public virtual IDeSerialize {};

// A serialisable object that the object factory can create by its class identifier.
class ITypeSerializable : public virtual ISerializable {
 public:
  virtual const char* GetTypeId() const = 0;
};

// Reads items of one scope. A failed read returns false and leaves its out-parameters
// as they were. Arrays handed out are new[] arrays the caller frees with delete[].
class IReadDataStream {
 public:
  // True when the stream holds only part of a state: a missing key keeps the value.
  virtual bool GetStreamFlag() const = 0;
  // The object reads itself from the nested scope under key; false when it is missing.
  virtual bool ReadObject(const char* key, IDeSerialize& object) const = 0;
  virtual bool ReadData(const char* key, std::uint8_t*& data, std::uint64_t& size) const = 0;
  virtual bool ReadData(const char* key, std::uint8_t*& data, std::int32_t& size) const = 0;
  virtual bool ReadString(const char* key, char*& text) const = 0;
  virtual bool ReadDouble(const char* key, double& value) const = 0;
  virtual bool ReadFloat(const char* key, float& value) const = 0;
  virtual bool ReadInt64(const char* key, std::int64_t& value) const = 0;
  virtual bool ReadInt(const char* key, std::int32_t& value) const = 0;
  virtual bool ReadBool(const char* key, bool& value) const = 0;
  // Copies a data item into buffer, whose capacity is size on entry. A null buffer
  // only stores the needed size (true); too small a buffer stores it and fails;
  // otherwise size becomes the number of bytes copied.
  virtual bool ReadDataInto(const char* key, std::uint8_t* buffer, std::uint64_t& size) const = 0;
  // The context the stream was created with (not owned), possibly null.
  virtual const IConstNamedAttributes* GetAttributes() const = 0;
  virtual ~IReadDataStream() = default;
};

// Writes items of one scope; writing an existing key replaces its item.
class IWriteDataStream {
 public:
  // Opens a nested scope under key and lets the object write itself into it.
  virtual bool WriteObject(const char* key, const ISerialize& object) = 0;
  virtual bool WriteData(const char* key, const std::uint8_t* data, std::uint64_t size) = 0;
  virtual bool WriteString(const char* key, const char* text) = 0;
  virtual bool WriteDouble(const char* key, const double& value) = 0;
  virtual bool WriteFloat(const char* key, const float& value) = 0;
  virtual bool WriteInt64(const char* key, const std::int64_t& value) = 0;
  virtual bool WriteInt(const char* key, const std::int32_t& value) = 0;
  virtual bool WriteBool(const char* key, const bool& value) = 0;
  virtual const IConstNamedAttributes* GetAttributes() const = 0;
  virtual ~IWriteDataStream() = default;
};

class IReadWriteDataStream : public virtual IReadDataStream, public virtual IWriteDataStream {
 public:
  // One operation for both sides.
  const IConstNamedAttributes* GetAttributes() const override = 0;
};

// One value read through the stream operations without their key.
class IReadDataHolder {
 public:
  virtual bool GetStreamFlag() const = 0;
  virtual bool ReadObject(IDeSerialize& object) const = 0;
  virtual bool ReadData(std::uint8_t*& data, std::uint64_t& size) const = 0;
  virtual bool ReadData(std::uint8_t*& data, std::int32_t& size) const = 0;
  virtual bool ReadString(char*& text) const = 0;
  virtual bool ReadDouble(double& value) const = 0;
  virtual bool ReadFloat(float& value) const = 0;
  virtual bool ReadInt64(std::int64_t& value) const = 0;
  virtual bool ReadInt(std::int32_t& value) const = 0;
  virtual bool ReadBool(bool& value) const = 0;
  virtual const IConstNamedAttributes* GetAttributes() const = 0;
  virtual ~IReadDataHolder() = default;
};

// One value written through the stream operations without their key.
class IWriteDataHolder {
 public:
  virtual bool WriteObject(const ISerialize& object) = 0;
  virtual bool WriteData(const std::uint8_t* data, std::uint64_t size) = 0;
  virtual bool WriteString(const char* text) = 0;
  virtual bool WriteDouble(const double& value) = 0;
  virtual bool WriteFloat(const float& value) = 0;
  virtual bool WriteInt64(const std::int64_t& value) = 0;
  virtual bool WriteInt(const std::int32_t& value) = 0;
  virtual bool WriteBool(const bool& value) = 0;
  virtual ~IWriteDataHolder() = default;
};

class IReadWriteDataHolder : public virtual IReadDataHolder, public virtual IWriteDataHolder {};

// A stream with no items: every read and write fails. Reading an object from it
// returns the object to its defaults (each of its keys is missing).
class CEmptyDataObject : public virtual IReadWriteDataStream {
 public:
  explicit CEmptyDataObject(const IConstNamedAttributes* attributes = nullptr,
                            bool incremental = false) noexcept
      : m_incremental(incremental), m_attributes(attributes) {}

  bool GetStreamFlag() const override { return m_incremental; }
  bool ReadObject(const char*, IDeSerialize&) const override { return false; }
  bool ReadData(const char*, std::uint8_t*&, std::uint64_t&) const override { return false; }
  bool ReadData(const char*, std::uint8_t*&, std::int32_t&) const override { return false; }
  bool ReadString(const char*, char*&) const override { return false; }
  bool ReadDouble(const char*, double&) const override { return false; }
  bool ReadFloat(const char*, float&) const override { return false; }
  bool ReadInt64(const char*, std::int64_t&) const override { return false; }
  bool ReadInt(const char*, std::int32_t&) const override { return false; }
  bool ReadBool(const char*, bool&) const override { return false; }
  bool ReadDataInto(const char*, std::uint8_t*, std::uint64_t&) const override { return false; }

  bool WriteObject(const char*, const ISerialize&) override { return false; }
  bool WriteData(const char*, const std::uint8_t*, std::uint64_t) override { return false; }
  bool WriteString(const char*, const char*) override { return false; }
  bool WriteDouble(const char*, const double&) override { return false; }
  bool WriteFloat(const char*, const float&) override { return false; }
  bool WriteInt64(const char*, const std::int64_t&) override { return false; }
  bool WriteInt(const char*, const std::int32_t&) override { return false; }
  bool WriteBool(const char*, const bool&) override { return false; }

  const IConstNamedAttributes* GetAttributes() const override { return m_attributes; }

 private:
  bool m_incremental;
  const IConstNamedAttributes* m_attributes;
};

// The item of a read stream named by a key, as a holder. With an empty key an
// object reads itself directly from the stream's current scope.
class CReadDataStreamAttribute : public virtual IReadDataHolder {
 public:
  CReadDataStreamAttribute(const IReadDataStream& stream, const char* key) : m_key(key), m_stream(stream) {}

  bool GetStreamFlag() const override { return m_stream.GetStreamFlag(); }
  bool ReadObject(IDeSerialize& object) const override;
  bool ReadData(std::uint8_t*& data, std::uint64_t& size) const override {
    return m_stream.ReadData(m_key.CStr(), data, size);
  }
  bool ReadData(std::uint8_t*& data, std::int32_t& size) const override {
    return m_stream.ReadData(m_key.CStr(), data, size);
  }
  bool ReadString(char*& text) const override { return m_stream.ReadString(m_key.CStr(), text); }
  bool ReadDouble(double& value) const override { return m_stream.ReadDouble(m_key.CStr(), value); }
  bool ReadFloat(float& value) const override { return m_stream.ReadFloat(m_key.CStr(), value); }
  bool ReadInt64(std::int64_t& value) const override { return m_stream.ReadInt64(m_key.CStr(), value); }
  bool ReadInt(std::int32_t& value) const override { return m_stream.ReadInt(m_key.CStr(), value); }
  bool ReadBool(bool& value) const override { return m_stream.ReadBool(m_key.CStr(), value); }
  const IConstNamedAttributes* GetAttributes() const override { return m_stream.GetAttributes(); }

 private:
  Core::CCharString m_key;
  const IReadDataStream& m_stream;
};

// The item of a write stream named by a key, as a holder. With an empty key an
// object writes itself directly into the stream's current scope.
class CWriteDataStreamAttribute : public virtual IWriteDataHolder {
 public:
  CWriteDataStreamAttribute(IWriteDataStream& stream, const char* key) : m_key(key), m_stream(stream) {}

  bool WriteObject(const ISerialize& object) override;
  bool WriteData(const std::uint8_t* data, std::uint64_t size) override {
    return m_stream.WriteData(m_key.CStr(), data, size);
  }
  bool WriteString(const char* text) override { return m_stream.WriteString(m_key.CStr(), text); }
  bool WriteDouble(const double& value) override { return m_stream.WriteDouble(m_key.CStr(), value); }
  bool WriteFloat(const float& value) override { return m_stream.WriteFloat(m_key.CStr(), value); }
  bool WriteInt64(const std::int64_t& value) override { return m_stream.WriteInt64(m_key.CStr(), value); }
  bool WriteInt(const std::int32_t& value) override { return m_stream.WriteInt(m_key.CStr(), value); }
  bool WriteBool(const bool& value) override { return m_stream.WriteBool(m_key.CStr(), value); }

 private:
  Core::CCharString m_key;
  IWriteDataStream& m_stream;
};

}  // namespace Wexel::Serialization

/*
 * Keeps one typed value, changes its kind as it is written and carries it to and from keyed
 * streams. Plain values live in m_value; a nested stream lives in m_object while m_value only
 * marks the object kind, so both must change together, which Release and MakeObject ensure.
 * SerializeTo writes a "type" and "value" pair, and DeSerializeFrom uses the type to choose how
 * the value is read.
 */
#include "serialization/DataBuffer.h"

#include "serialization/MemDataObject.h"

#include <memory>

namespace Wexel::Serialization {

// The attributes pointer is kept, not owned, and handed to each nested stream made later.
CDataBuffer::CDataBuffer(std::uint64_t capacity, const IConstNamedAttributes* attributes)
    : m_attributes(attributes) {
  if (capacity) m_value.Allocate(capacity);
}

CDataBuffer::~CDataBuffer() { Release(); }

void CDataBuffer::Release() noexcept {
  delete m_object;
  m_object = nullptr;
  m_value.Free();
}

CMemDataObject& CDataBuffer::MakeObject() {
  if (m_object && m_value.HoldsObject()) return *m_object;
  Release();
  m_object = new CMemDataObject(m_attributes);
  // Marked only once the object exists: if the allocation throws, the buffer is left empty with
  // kind none.
  m_value.SetObjectKind();
  return *m_object;
}

bool CDataBuffer::ReadObject(IDeSerialize& object) const {
  if (!m_object || !m_value.HoldsObject()) return false;
  return object.DeSerializeFrom(*m_object);
}

bool CDataBuffer::WriteObject(const ISerialize& object) {
  // A nested stream already held is reused: items the object does not write again stay.
  object.SerializeTo(MakeObject());
  return true;
}

bool CDataBuffer::WriteData(const std::uint8_t* data, std::uint64_t size) {
  // Released only when a nested stream is held. Otherwise the old block stays for StoreBytes to
  // overwrite when kind and size match: 16 bytes over 16 bytes allocates nothing. The fixed-size
  // writes below gain the same way.
  if (m_object) Release();
  m_value.StoreBytes(data, size);
  return true;
}

bool CDataBuffer::WriteString(const char* text) {
  Release();
  m_value.StoreString(text);
  return true;
}

bool CDataBuffer::WriteDouble(const double& value) {
  if (m_object) Release();
  m_value.StoreFixed(kKindFloat64, value);
  return true;
}

bool CDataBuffer::WriteFloat(const float& value) {
  if (m_object) Release();
  m_value.StoreFixed(kKindFloat32, value);
  return true;
}

bool CDataBuffer::WriteInt64(const std::int64_t& value) {
  if (m_object) Release();
  m_value.StoreFixed(kKindInt64, value);
  return true;
}

bool CDataBuffer::WriteInt(const std::int32_t& value) {
  if (m_object) Release();
  m_value.StoreFixed(kKindInt32, value);
  return true;
}

bool CDataBuffer::WriteBool(const bool& value) {
  if (m_object) Release();
  m_value.StoreBool(value);
  return true;
}

bool CDataBuffer::WriteToStream(IWriteDataStream& stream, const char* key) const {
  // Fixed-size kinds are loaded first, so a value that fails the kind or size check writes nothing
  // and gives false.
  switch (m_value.GetKind()) {
    case kKindObject:
      return m_object && m_value.HoldsObject() && stream.WriteObject(key, CMemDataObjectWriter(*m_object));
    case kKindBool: {
      bool v = false;
      return m_value.LoadBool(v) && stream.WriteBool(key, v);
    }
    case kKindInt32: {
      std::int32_t v = 0;
      return m_value.LoadFixed(kKindInt32, v) && stream.WriteInt(key, v);
    }
    case kKindFloat32: {
      float v = 0;
      return m_value.LoadFixed(kKindFloat32, v) && stream.WriteFloat(key, v);
    }
    case kKindFloat64: {
      double v = 0;
      return m_value.LoadFixed(kKindFloat64, v) && stream.WriteDouble(key, v);
    }
    case kKindInt64: {
      std::int64_t v = 0;
      return m_value.LoadFixed(kKindInt64, v) && stream.WriteInt64(key, v);
    }
    case kKindString:
      // A null text is handed on as null: the memory streams keep it, the XML stream
      // writes an empty text.
      return stream.WriteString(
          key, m_value.GetBytes() ? reinterpret_cast<const char*>(m_value.GetBytes()) : nullptr);
    case kKindBytes:
      return stream.WriteData(key, m_value.GetBytes(), m_value.GetBytes() ? m_value.GetSize() : 0);
    default:
      return false;
  }
}

bool CDataBuffer::SerializeTo(IWriteDataStream& stream) const {
  const std::int32_t kind = m_value.GetKind();
  const bool typeWritten = stream.WriteString("type", DataKindName(kind));
  switch (kind) {
    case kKindNone:
      return typeWritten;
    case kKindObject:
      if (m_object) stream.WriteObject("value", *m_object);
      return typeWritten;
    default:
      // The value is written before typeWritten is tested, so a failed type write does not
      // suppress it.
      return WriteToStream(stream, "value") && typeWritten;
  }
}

bool CDataBuffer::DeSerializeFrom(const IReadDataStream& stream) {
  const bool incremental = stream.GetStreamFlag();
  char* typeText = nullptr;
  std::int32_t kind = -1;
  // A failed read leaves typeText null, which is harmless to delete[]; an unknown name gives -1,
  // just like a missing one.
  if (stream.ReadString("type", typeText)) kind = FindDataKind(typeText);
  delete[] typeText;
  const bool typeKnown = kind >= 0;
  if (!typeKnown) {
    // Without a usable type, a full state fails and leaves the buffer untouched. A partial one
    // assumes the current kind: a buffer holding Int32 5 that gets only a "value" of 7 becomes
    // Int32 7.
    if (!incremental) return false;
    kind = m_value.GetKind();
  }

  switch (kind) {
    case kKindNone:
      Release();
      return true;
    case kKindObject: {
      // Must be taken before MakeObject, after which an object is held in either case.
      const bool reused = m_object && m_value.HoldsObject();
      CMemDataObject& nested = MakeObject();
      if (stream.ReadObject("value", nested)) return true;
      // A partial state without a value keeps the earlier nested stream; one just created here is
      // dropped again below.
      if (incremental && reused) return true;
      Release();
      return false;
    }
    case kKindString: {
      char* text = nullptr;
      if (stream.ReadString("value", text)) {
        Release();
        m_value.StoreString(text);
        delete[] text;
        return typeKnown;
      }
      if (incremental && m_value.GetKind() == kKindString) return typeKnown;
      Release();
      return false;
    }
    case kKindBytes: {
      std::uint8_t* data = nullptr;
      std::int32_t size = 0;
      // A negative size must not reach the cast, where -1 would become a huge unsigned size.
      if (stream.ReadData("value", data, size) && size >= 0) {
        Release();
        // The array changes owner without a copy, so it is not deleted here.
        m_value.AdoptBytes(data, static_cast<std::uint64_t>(size));
        return typeKnown;
      }
      delete[] data;
      if (incremental && m_value.GetKind() == kKindBytes) return typeKnown;
      Release();
      return false;
    }
    default:
      break;
  }

  // The fixed-size kinds.
  bool read = false;
  switch (kind) {
    case kKindBool: {
      bool v = false;
      if ((read = stream.ReadBool("value", v))) WriteBool(v);
      break;
    }
    case kKindInt32: {
      std::int32_t v = 0;
      if ((read = stream.ReadInt("value", v))) WriteInt(v);
      break;
    }
    case kKindFloat32: {
      float v = 0;
      if ((read = stream.ReadFloat("value", v))) WriteFloat(v);
      break;
    }
    case kKindFloat64: {
      double v = 0;
      if ((read = stream.ReadDouble("value", v))) WriteDouble(v);
      break;
    }
    case kKindInt64: {
      std::int64_t v = 0;
      if ((read = stream.ReadInt64("value", v))) WriteInt64(v);
      break;
    }
    default:
      break;
  }
  if (read) return true;
  // The old value survives only in a partial state of the same kind. With type "Bool" and no
  // value, a stored Bool stays, while a stored Int32 is cleared.
  if (!(incremental && m_value.GetKind() == kind)) Release();
  return false;
}

}  // namespace Wexel::Serialization

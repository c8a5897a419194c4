#include "math/TypeSerializer.h"

#include "core/TextUtilities.h"

namespace Wexel::Serialization {

Core::CCharString ContentKey(const char* classId) {
  Core::CCharString text("content");
  text.Append(classId ? classId : "");
  Core::CCharString key;
  key.Attach(Core::Base64EncodeFileSafe(text.CStr(), text.Length()));
  return key;
}

bool ReadTypedContent(const IReadDataStream& stream, const char* classId, IDeSerialize& object) {
  if (stream.ReadObject(ContentKey(classId).CStr(), object)) return true;
  return stream.ReadObject("content", object);
}

bool CTypeSerializer::SerializeTo(IWriteDataStream& stream) const {
  if (!stream.WriteBool("isNull", m_object == nullptr)) return false;
  if (!m_object) return true;
  const char* classId = m_object->GetTypeId();
  if (!classId) return true;
  if (!stream.WriteString("type", classId)) return false;
  return stream.WriteObject(ContentKey(classId).CStr(), *m_object);
}

bool CTypeDeSerializerTester::DeSerializeFrom(const IReadDataStream& stream) {
  m_incremental = stream.GetStreamFlag();
  m_ran = true;
  if (!m_incremental) return true;
  bool isNull = false;
  m_hasIsNull = stream.ReadBool("isNull", isNull);
  char* type = nullptr;
  m_hasType = stream.ReadString("type", type);
  delete[] type;
  return true;
}

}  // namespace Wexel::Serialization

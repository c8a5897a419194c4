/*
 * Passes object reads and writes on to the stream under the holder's key, or straight to the
 * object when the key is empty.
 */
#include "serialization/DataStream.h"

namespace Wexel::Serialization {

bool CReadDataStreamAttribute::ReadObject(IDeSerialize& object) const {
  if (m_key.IsEmpty()) return object.DeSerializeFrom(m_stream);
  return m_stream.ReadObject(m_key.CStr(), object);
}

bool CWriteDataStreamAttribute::WriteObject(const ISerialize& object) {
  if (m_key.IsEmpty()) return object.SerializeTo(m_stream);
  return m_stream.WriteObject(m_key.CStr(), object);
}

}  // namespace Wexel::Serialization

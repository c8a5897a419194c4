/*
 * Handles a group as one nested object through a temporary content serializer handed to the
 * holder.
 */
#include "datamodel/ModelValueSerializer.h"

namespace Wexel::DataModel {

bool CObjectsGroupContentValueSerializer::SerializeValue(Serialization::IWriteDataHolder& holder) const {
  CObjectsGroupContentSerializer content(m_group, m_policy);
  return holder.WriteObject(content);
}

bool CObjectsGroupContentValueDeSerializer::DeSerializeValue(const Serialization::IReadDataHolder& holder) {
  CObjectsGroupContentDeSerializer content(m_writable, m_policy);
  const bool read = holder.ReadObject(content);
  // An empty object with the same stream flag stands in; the result stays that of the first read.
  if (!content.WasCalled()) {
    Serialization::CEmptyDataObject empty(holder.GetAttributes(), holder.GetStreamFlag());
    content.DeSerializeFrom(empty);
  }
  return read;
}

}  // namespace Wexel::DataModel

/*
 * Keeps a custom property's description together with a default value it owns, which starts as the
 * empty value and is otherwise a clone of another description's default.
 */
#include "datamodel/CustomPropertyInfo.h"

#include "datamodel/EmptyDynamicPropertyValue.h"

namespace Wexel::DataModel::Objects {

CCustomPropertyInfo::CCustomPropertyInfo(const char* name, const char* comment,
                                         const Runtime::IClonableNamedObjectsFactory* metadata)
    : CObjectInfo(name, comment, metadata), m_default(new CEmptyDynamicPropertyValue()) {}

CCustomPropertyInfo::CCustomPropertyInfo(const CCustomPropertyInfo& other)
    : IConstObjectInfo(),
      IObjectInfo(),
      IConstCustomPropertyInfo(),
      CObjectInfo(other),
      m_default(other.m_default->Clone()) {}

CCustomPropertyInfo::CCustomPropertyInfo(const IConstCustomPropertyInfo& other)
    : CObjectInfo(static_cast<const IConstObjectInfo&>(other)), m_default(other.GetDefaultValue().Clone()) {}

CCustomPropertyInfo::~CCustomPropertyInfo() { delete m_default; }

void CCustomPropertyInfo::CopyFrom(const IConstCustomPropertyInfo& other) {
  // Cloned before the old default is deleted, because other may be this object and its default the
  // one about to go.
  IDynamicPropertyValue* copy = other.GetDefaultValue().Clone();
  CopyMembersFrom(other);
  delete m_default;
  m_default = copy;
  // Sent last, so that listeners find the new members and default in place.
  NotifyChange();
}

}  // namespace Wexel::DataModel::Objects

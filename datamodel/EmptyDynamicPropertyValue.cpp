#include "datamodel/EmptyDynamicPropertyValue.h"

#include "core/ObjectFactory.h"

namespace Wexel::DataModel::Objects {

const void* CEmptyDynamicPropertyValue::GetConstInterface(const char* id) const {
  return id && Runtime::Detail::SameId(id, ClassId) ? this : nullptr;
}

}  // namespace Wexel::DataModel::Objects

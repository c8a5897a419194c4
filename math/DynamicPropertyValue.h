// The interface of custom property values: objects that the data model clones,
// compares, saves and restores without knowing their class.
#pragma once

#include "core/DynamicObject.h"
#include "serialization/DataStream.h"

namespace Wexel::DataModel::Objects {

class IDynamicPropertyValue : public virtual Runtime::IDynamicObject,
                              public virtual Serialization::ITypeSerializable {
 public:
  static constexpr char InterfaceId[] = "{DED55871-A4C3-4ccf-856E-9EBFB0637FD9}";
  // A new copy owned by the caller.
  virtual IDynamicPropertyValue* Clone() const = 0;
  virtual bool Equals(const IDynamicPropertyValue& other) const = 0;
};

}  // namespace Wexel::DataModel::Objects

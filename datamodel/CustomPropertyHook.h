// Hooks around the reading of typed values of custom properties: an object with two
// faces that the plug-in core hands out, one that sees the property's description
// before each read, one that sees every value object the reader creates.
#pragma once

#include "core/Ownership.h"
#include "datamodel/ObjectInfo.h"
#include "math/DynamicPropertyValue.h"
#include "math/TypeSerializer.h"

namespace Wexel::DataModel {

// Sees the description of the object about to be read.
class IObjectInfoPreparer {
 public:
  virtual void PrepareInfo(const IConstObjectInfo& info) = 0;
  virtual ~IObjectInfoPreparer() = default;
};

// Deleted through its IDestroy side by whoever received it from the factory.
class ICustomPropertyHook : public virtual Core::IDestroy,
                            public virtual IObjectInfoPreparer,
                            public virtual Serialization::ITypeCreationHook<Objects::IDynamicPropertyValue> {
};

// The hook factory of the capture serializer builder.
class ICustomPropertyFactory {
 public:
  // A new hook object owned by the caller, or null.
  virtual ICustomPropertyHook* CreateCustomPropertyHook() = 0;
  virtual ~ICustomPropertyFactory() = default;
};

}  // namespace Wexel::DataModel

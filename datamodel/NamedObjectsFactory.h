// Factories of objects bound to a named item: the metadata of every description.
#pragma once

#include "core/ValueIterator.h"

namespace Wexel::System {
class IThreadInvoker;
}

namespace Wexel::Runtime {

class INamedObjectsFactory {
 public:
  // A new object implementing the interface typeId, bound to the item name, or null
  // when this factory cannot provide it. context: for thread-safe proxies the consumer
  // side's invoker, may be null. The caller gives the object back through DestroyObject.
  virtual void* CreateObject(const char* name, const char* typeId, System::IThreadInvoker* context) const = 0;
  // Destroys an object this factory handed out for typeId; false (object left alone)
  // when the factory does not know typeId.
  virtual bool DestroyObject(void* object, const char* typeId) const = 0;
  // A new iterator over the item names (owned by the caller), or null.
  virtual Containers::IConstValueIterator<const char*>* CreateNamesIterator() const = 0;
  virtual ~INamedObjectsFactory() = default;
};

class IClonableNamedObjectsFactory : public virtual INamedObjectsFactory {
 public:
  // A new independent copy owned by the caller.
  virtual IClonableNamedObjectsFactory* Clone() const = 0;
};

}  // namespace Wexel::Runtime

// A named-objects factory that hands out thread-safe proxies of the objects of a source
// dictionary, chosen by the interface identifier asked for.
#pragma once

#include "datamodel/DynamicObjectsDictionary.h"
#include "datamodel/NamedObjectsFactory.h"

namespace Wexel::System {
class IThreadInvoker;
}

namespace Wexel::DataModel::Objects {

// Makes a new proxy of the named object for the interface; the caller owns it and gives
// it back to DestroyObject (or deletes it through that interface). The name is looked
// up on the calling thread; the proxy's own work on the source goes through the source
// invoker. Holds no state but its two pointers; any thread may use it.
class CNamedObjectsMTProxyFactory : public virtual Runtime::INamedObjectsFactory {
 public:
  CNamedObjectsMTProxyFactory(const Runtime::IConstDynamicObjectsDictionary* source,
                              System::IThreadInvoker* sourceInvoker);

  // context: the consumer invoker of the proxy (null: pull mode, or delivery on the
  // source side). Null for an absent name, a null or unknown identifier, or an object
  // without that interface.
  void* CreateObject(const char* name, const char* typeId, System::IThreadInvoker* context) const override;
  // True (and a non-null object deleted) when typeId is registered; false otherwise,
  // leaving the object alone.
  bool DestroyObject(void* object, const char* typeId) const override;
  // The source dictionary's names.
  Containers::IConstValueIterator<const char*>* CreateNamesIterator() const override;

  // Whether a proxy kind is registered for the identifier.
  static bool IsRegistered(const char* typeId);

 private:
  const Runtime::IConstDynamicObjectsDictionary* m_source;
  System::IThreadInvoker* m_sourceInvoker;
};

}  // namespace Wexel::DataModel::Objects

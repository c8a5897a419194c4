// Collections of the model: a counted sequence of items, each a small model of its own
// whose objects are reached by name, with events around every change of the count.
#pragma once

#include <cstdint>

#include "core/Collections.h"
#include "core/Disconnect.h"
#include "core/DynamicObject.h"
#include "core/EventProvider.h"
#include "core/TypeInfo.h"

namespace Wexel::DataModel {

// One item of a collection.
class ICollectionItem : public virtual Core::IDisconnect {
 public:
  // The object that the item registered under its own name + "." + relativeName, or
  // null; owned by the item.
  virtual Runtime::IDynamicObject* GetObject(const char* relativeName) = 0;
};

// A collection read by its users; its count changes only from inside.
class IConstCollection : public virtual Containers::IConstCount, public virtual Core::IDisconnect {
 public:
  static constexpr char InterfaceId[] = "{678763D0-382C-4946-A1B9-5F13ACD72127}";

  // Notified with the new count before the items change.
  virtual Core::TIArgEventProvider<int>& GetCountEventProvider() const = 0;
  // Notified after the items changed.
  virtual Core::IEventProvider& GetChangedEventProvider() const = 0;
  // Item index (owned by the collection), or null when there is none at that index.
  virtual ICollectionItem* GetItem(int index) const = 0;
  // Builds the one item that exists while the model is built, so that the items'
  // content is read even at a count of 0; true when it was built without errors.
  virtual bool BuildPrototype() = 0;
};

// A collection whose count its users set.
class ICollection : public virtual IConstCollection, public virtual Containers::ICount {
 public:
  static constexpr char InterfaceId[] = "{933F7F5A-E9E7-41f1-BD26-D139A3175F33}";
};

}  // namespace Wexel::DataModel

WEXEL_TYPE_NAME(Wexel::DataModel::IConstCollection, "IConstCollection")
WEXEL_TYPE_NAME(Wexel::DataModel::ICollection, "ICollection")

// A map from names to dynamic objects, with events for additions and removals: the
// container behind metadata sets, objects groups and the model dictionaries.
#pragma once

#include <boost/unordered_map.hpp>
#include <cstring>

#include "core/DynamicObject.h"
#include "core/EventProvider.h"
#include "core/HashCString.h"
#include "core/Iterator.h"
#include "core/Ownership.h"
#include "core/ValueIterator.h"

namespace Wexel::Core {
class IMessageLog;
}
namespace Wexel::DataModel {
class IConstStringInfo;
template <class T, class TConstInfo>
class TIConstCaptureObject;
}  // namespace Wexel::DataModel

namespace Wexel::Runtime {

class IConstDynamicObjectsDictionary {
 public:
  // The argument of the added and removed events, valid during the notification.
  struct Entry {
    const char* name;
    IDynamicObject* object;
  };
  using EntryEvents = Core::TIArgEventProvider<Entry&>;

  // The object stored under name (the dictionary keeps it), or null (also for null).
  virtual IDynamicObject* GetObject(const char* name) const = 0;
  // New iterators over the current entries, owned by the caller. Their order is the
  // map's: stable while the dictionary is unchanged. Changing the dictionary
  // invalidates them.
  virtual Containers::IIterator<IDynamicObject>* CreateObjectsIterator() const = 0;
  virtual Containers::IConstIterator<IDynamicObject>* CreateConstObjectsIterator() const = 0;
  virtual Containers::IConstValueIterator<const char*>* CreateNamesIterator() const = 0;
  virtual EntryEvents& GetObjectAddedEvents() const = 0;
  virtual EntryEvents& GetObjectRemovedEvents() const = 0;
  virtual ~IConstDynamicObjectsDictionary() = default;
};

class IDynamicObjectsDictionary : public virtual IConstDynamicObjectsDictionary {
 public:
  // Notifies a removal for every entry and destroys the owned objects.
  virtual void Clear() = 0;
  // ownership 1: the dictionary owns object. False when the name is present already
  // (or null): the dictionary is unchanged and an owned object is destroyed at once.
  virtual bool AddObject(const char* name, IDynamicObject* object, int ownership) = 0;
  // Notifies the removal (the entry is still found meanwhile), then removes the entry
  // and destroys an owned object. Nothing for a null or absent name.
  virtual void RemoveObject(const char* name) = 0;
};

// Not thread-safe: one thread modifies and reads it; listeners run synchronously on
// that thread. An object added as not owned must outlive its entry.
class CDynamicObjectsDictionary : public virtual IDynamicObjectsDictionary {
 public:
  CDynamicObjectsDictionary();
  CDynamicObjectsDictionary(const CDynamicObjectsDictionary&) = delete;
  CDynamicObjectsDictionary& operator=(const CDynamicObjectsDictionary&) = delete;
  // Clears (listeners hear of every remaining entry), then goes.
  ~CDynamicObjectsDictionary() override;

  // Takes the entry out without destroying its object, which is returned (null for a
  // null or absent name); owned receives whether the dictionary owned it, and the
  // caller decides about its destruction from it.
  virtual IDynamicObject* DetachObject(const char* name, bool& owned);

  IDynamicObject* GetObject(const char* name) const override;
  Containers::IIterator<IDynamicObject>* CreateObjectsIterator() const override;
  Containers::IConstIterator<IDynamicObject>* CreateConstObjectsIterator() const override;
  Containers::IConstValueIterator<const char*>* CreateNamesIterator() const override;
  EntryEvents& GetObjectAddedEvents() const override { return m_added; }
  EntryEvents& GetObjectRemovedEvents() const override { return m_removed; }

  // Each entry leaves the map before its removal is notified and before its object
  // is destroyed, so listeners never find an entry that is already gone.
  void Clear() override;
  bool AddObject(const char* name, IDynamicObject* object, int ownership) override;
  void RemoveObject(const char* name) override;

  int GetCount() const noexcept { return static_cast<int>(m_map.size()); }

  struct KeyEqual {
    bool operator()(const char* a, const char* b) const noexcept { return std::strcmp(a, b) == 0; }
  };
  using Holder = Core::TOwnership<IDynamicObject>;
  // Keys are owned copies of the names.
  using Map = boost::unordered_map<const char*, Holder*, CStringHash, KeyEqual>;

 private:
  Map m_map;
  mutable Core::TArgEventProvider<Entry&> m_added;
  mutable Core::TArgEventProvider<Entry&> m_removed;
};

// The read-only captured string stored under identifier, or null. With a log, a
// missing name logs identifier + ": Unknown identifier (object does not exist)." and
// an object of another kind identifier + ": Unknown " + kindWord + " identifier
// (wrong object type)." (errors, level 0).
DataModel::TIConstCaptureObject<const char*, DataModel::IConstStringInfo>* FindConstStringObject(
    const IConstDynamicObjectsDictionary& dictionary, const char* identifier, Core::IMessageLog* log,
    const char* kindWord);

}  // namespace Wexel::Runtime

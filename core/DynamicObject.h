// An object that hands out its parts by interface identifier.
#pragma once

#include <boost/unordered_map.hpp>
#include <cstring>

#include "core/Enable.h"
#include "core/HashCString.h"
#include "core/ObjectFactory.h"
#include "core/Ownership.h"

namespace Wexel::Runtime {

// Each operation returns the part of the object named by an interface or class
// identifier (compared byte for byte), or null when the object has no such part.
// The part stays owned by the object.
class IDynamicObject {
 public:
  virtual const void* GetConstInterface(const char* interfaceId) const = 0;
  virtual void* GetInterface(const char* interfaceId) = 0;
  virtual ~IDynamicObject() = default;
};

// IDynamicObject's identifier, named here rather than as a member so that classes that
// derive from it and from another interface keep one InterfaceId.
template <>
struct TInterfaceIdentifier<IDynamicObject> {
  static const char* Get() noexcept { return "{D8677D56-C42F-4831-BB39-F0F1036244A9}"; }
};

// The object's part of interface I, or null.
template <class I>
I* InterfaceOf(IDynamicObject& object) {
  return static_cast<I*>(object.GetInterface(TInterfaceIdentifier<I>::Get()));
}

// A dynamic object made of parts added one by one, each through a holder that says
// whether the dynamic object owns the part. Not thread-safe; parts are added while the
// object is built, before it is shared.
class CDynamicObject : public virtual IDynamicObject {
 public:
  // The identifier under which refresh-time objects answer.
  static constexpr char RefreshTimeId[] = "{27D125AE-F5BF-49a3-BFC1-50C5E94910B9}";

  explicit CDynamicObject(int expectedCount = 4);
  CDynamicObject(const CDynamicObject&) = delete;
  CDynamicObject& operator=(const CDynamicObject&) = delete;
  // Destroys every holder (and so the owned parts).
  ~CDynamicObject() override;

  const void* GetConstInterface(const char* interfaceId) const override;
  void* GetInterface(const char* interfaceId) override;

  // Takes the holder over. True when the identifier was new; otherwise the holder
  // (and its part, when owned) is destroyed at once and the result is false.
  bool AddInterface(Core::IVoid* holder, const char* interfaceId);
  // Wraps part in a holder (ownership 1 = owned) and adds it.
  template <class T>
  bool AddPart(T* part, int ownership, const char* interfaceId) {
    return AddInterface(new Core::TOwnership<T>(part, ownership), interfaceId);
  }

  // Adds a refresh-time object under RefreshTimeId; false (and, when owned, the
  // object destroyed) when the dynamic object already answers it.
  static bool AddRefreshTime(CDynamicObject& object, Core::IRefreshTime* refreshTime, int ownership);

  // The hash table's bucket count: 4, or the expected count rounded up to a power of
  // two, until the entries outgrow it (maximum load factor 1).
  std::size_t GetBucketCount() const noexcept { return m_parts.bucket_count(); }
  std::size_t GetCount() const noexcept { return m_parts.size(); }

 private:
  struct KeyEqual {
    bool operator()(const char* a, const char* b) const noexcept { return std::strcmp(a, b) == 0; }
  };
  // Keys are owned copies of the identifiers.
  boost::unordered_map<const char*, Core::IVoid*, CStringHash, KeyEqual> m_parts;
};

}  // namespace Wexel::Runtime

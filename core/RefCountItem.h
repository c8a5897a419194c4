// Reference-counted boxes around one value, and the pointer element types of
// containers (owned, borrowed, one reference each).
#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "core/CharString.h"

namespace Wexel::Core {

// A reference-counted holder of one value of type T (a pointer such as
// const char*, or a reference such as const IFunction&). A new item has a count
// of 1, the creator's reference; the Release that brings the count to 0 deletes
// the item and, through its holder, the value. Nobody deletes an item directly.
template <class T>
class IRefCountItem {
 public:
  virtual void AddRef() = 0;
  virtual void Release() = 0;
  virtual std::int32_t GetRefCount() const = 0;
  virtual T GetValue() const = 0;

 protected:
  virtual ~IRefCountItem() = default;
};

// Holder policy: owns one object and deletes it through its virtual destructor.
template <class U>
class OwnedPtr {
 public:
  explicit OwnedPtr(U* object = nullptr) noexcept : m_object(object) {}
  OwnedPtr(const OwnedPtr&) = delete;
  OwnedPtr& operator=(const OwnedPtr&) = delete;
  ~OwnedPtr() { delete m_object; }

  U* Get() const noexcept { return m_object; }

 private:
  U* m_object;
};

// What an item returns from its holder: the owned object, or the text of a
// CCharString holder (a private copy; never null, "" when empty).
template <class U>
U* RefCountHolderValue(const OwnedPtr<U>& holder) noexcept {
  return holder.Get();
}
inline const char* RefCountHolderValue(const CCharString& holder) noexcept { return holder.CStr(); }

namespace Detail {
template <class T, class V>
T RefCountValueAs(V* value) noexcept {
  if constexpr (std::is_reference_v<T>) {
    return *value;
  } else {
    return value;
  }
}
}  // namespace Detail

// Item counted with plain arithmetic: for one thread only.
template <class T, class THolder>
class RefCountItem : public virtual IRefCountItem<T> {
 public:
  template <class A>
  explicit RefCountItem(A&& value) : m_holder(std::forward<A>(value)) {}
  RefCountItem(const RefCountItem&) = delete;
  RefCountItem& operator=(const RefCountItem&) = delete;

  void AddRef() override { ++m_count; }
  void Release() override {
    if (--m_count == 0) delete this;
  }
  std::int32_t GetRefCount() const override { return m_count; }
  T GetValue() const override { return Detail::RefCountValueAs<T>(RefCountHolderValue(m_holder)); }

 protected:
  ~RefCountItem() override = default;

 private:
  THolder m_holder;
  std::int32_t m_count = 1;
};

// Item counted atomically: AddRef and Release may be called from any thread;
// exactly one thread, the one that removes the last reference, deletes it.
// GetValue is safe while the caller holds a reference.
template <class T, class THolder>
class MTRefCountItem : public virtual IRefCountItem<T> {
 public:
  template <class A>
  explicit MTRefCountItem(A&& value) : m_holder(std::forward<A>(value)) {}
  MTRefCountItem(const MTRefCountItem&) = delete;
  MTRefCountItem& operator=(const MTRefCountItem&) = delete;

  void AddRef() override { m_count.fetch_add(1, std::memory_order_relaxed); }
  void Release() override {
    // acq_rel: the deleting thread sees every write made under other references.
    if (m_count.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
  std::int32_t GetRefCount() const override { return m_count.load(std::memory_order_acquire); }
  T GetValue() const override { return Detail::RefCountValueAs<T>(RefCountHolderValue(m_holder)); }

 protected:
  ~MTRefCountItem() override = default;

 private:
  static_assert(std::atomic<std::int32_t>::is_always_lock_free);
  THolder m_holder;
  std::atomic<std::int32_t> m_count{1};
};

// Element type of vectors of borrowed objects: a plain pointer; a new element is
// null and destroying or overwriting one does nothing to the object.
template <class U>
class WrappedPtr {
 public:
  WrappedPtr() noexcept = default;
  WrappedPtr(U* object) noexcept : m_object(object) {}  // NOLINT: converts like a pointer
  WrappedPtr& operator=(U* object) noexcept {
    m_object = object;
    return *this;
  }

  U* Get() const noexcept { return m_object; }
  U* operator->() const noexcept { return m_object; }
  operator U*() const noexcept { return m_object; }  // NOLINT

 private:
  U* m_object = nullptr;
};

// Element holding one reference to an item, or null. Assignment takes the new
// reference before dropping the old one, so assigning an element its own item is
// safe and leaves the count unchanged.
template <class T>
class RefCountItemPtr {
 public:
  using Item = IRefCountItem<T>;

  RefCountItemPtr() noexcept = default;
  explicit RefCountItemPtr(Item* item) noexcept : m_item(item) {
    if (m_item) m_item->AddRef();
  }
  RefCountItemPtr(const RefCountItemPtr& other) noexcept : RefCountItemPtr(other.m_item) {}
  RefCountItemPtr(RefCountItemPtr&& other) noexcept : m_item(std::exchange(other.m_item, nullptr)) {}
  RefCountItemPtr& operator=(const RefCountItemPtr& other) noexcept { return Assign(other.m_item); }
  RefCountItemPtr& operator=(RefCountItemPtr&& other) noexcept {
    if (this != &other) {
      Item* old = std::exchange(m_item, std::exchange(other.m_item, nullptr));
      if (old) old->Release();
    }
    return *this;
  }
  RefCountItemPtr& operator=(Item* item) noexcept { return Assign(item); }
  ~RefCountItemPtr() {
    if (m_item) m_item->Release();
    m_item = nullptr;
  }

  Item* Get() const noexcept { return m_item; }
  Item* operator->() const noexcept { return m_item; }

 private:
  RefCountItemPtr& Assign(Item* item) noexcept {
    if (item) item->AddRef();
    Item* old = m_item;
    m_item = item;
    if (old) old->Release();
    return *this;
  }

  Item* m_item = nullptr;
};

}  // namespace Wexel::Core

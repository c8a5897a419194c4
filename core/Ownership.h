// Holders that state who deletes the object they keep.
#pragma once

#include <utility>

namespace Wexel::Core {

// The common base of framework interfaces: a type through which an owner deletes
// an object whose concrete class it does not know.
class IDestroy {
 public:
  virtual ~IDestroy() = default;
};

// An untyped view of a holder.
class IVoid : public virtual IDestroy {
 public:
  virtual const void* GetConstObject() const = 0;
  virtual void* GetObject() const = 0;
};

// Holds one pointer and whether the holder owns it. Only the ownership value 1
// ever causes a deletion; any other value means borrowed. Not thread-safe.
// Not copyable (two owners would delete twice); moving transfers the object.
template <class T>
class TOwnership : public virtual IVoid {
 public:
  TOwnership() noexcept = default;
  TOwnership(T* object, int ownership) noexcept : m_object(object), m_ownership(ownership) {}
  TOwnership(const TOwnership&) = delete;
  TOwnership& operator=(const TOwnership&) = delete;
  TOwnership(TOwnership&& other) noexcept
      : m_object(std::exchange(other.m_object, nullptr)), m_ownership(std::exchange(other.m_ownership, 0)) {}
  TOwnership& operator=(TOwnership&& other) noexcept {
    if (this != &other) {
      SetObject(other.m_object, other.m_ownership);
      other.m_object = nullptr;
      other.m_ownership = 0;
    }
    return *this;
  }
  ~TOwnership() override {
    if (m_ownership == 1 && m_object) delete m_object;
    m_object = nullptr;
    m_ownership = 1;
  }

  // Replaces the held object. An owned previous object is deleted unless it is the
  // same pointer as the new one: SetObject(held, 0) releases without deleting and
  // SetObject(held, 1) takes ownership of an object held so far as borrowed.
  void SetObject(T* object, int ownership) {
    if (m_ownership == 1 && m_object && m_object != object) delete m_object;
    m_object = object;
    m_ownership = ownership;
  }

  const void* GetConstObject() const override { return m_object; }
  void* GetObject() const override { return const_cast<void*>(static_cast<const void*>(m_object)); }

  T* Get() const noexcept { return m_object; }
  T* operator->() const noexcept { return m_object; }
  int GetOwnership() const noexcept { return m_ownership; }
  bool IsOwned() const noexcept { return m_ownership == 1; }

 private:
  T* m_object = nullptr;
  int m_ownership = 0;
};

// A TOwnership for types with a Clone operation (returning a new object owned by
// the caller). A copy always owns a clone of the source's object, whatever the
// source's ownership; a copy of an empty holder is empty with ownership 1.
template <class T>
class TOwnershipWithClone : public TOwnership<T> {
 public:
  TOwnershipWithClone() noexcept = default;
  TOwnershipWithClone(T* object, int ownership) noexcept : TOwnership<T>(object, ownership) {}
  TOwnershipWithClone(const TOwnershipWithClone& other) : TOwnership<T>() {
    this->SetObject(CloneOf(other.Get()), 1);
  }
  TOwnershipWithClone& operator=(const TOwnershipWithClone& other) {
    if (this != &other) this->SetObject(CloneOf(other.Get()), 1);
    return *this;
  }
  TOwnershipWithClone(TOwnershipWithClone&&) noexcept = default;
  TOwnershipWithClone& operator=(TOwnershipWithClone&&) noexcept = default;

 private:
  static T* CloneOf(T* source) { return source ? source->Clone() : nullptr; }
};

}  // namespace Wexel::Core

namespace Wexel::CoreUtilities {

// Turns any object into an IDestroy so that owners keeping heterogeneous lists of
// things to delete can take it. Always owns its object.
template <class T>
class TDestroyAdapter : public virtual Core::IDestroy {
 public:
  explicit TDestroyAdapter(T* object) noexcept : m_object(object) {}
  TDestroyAdapter(const TDestroyAdapter&) = delete;
  TDestroyAdapter& operator=(const TDestroyAdapter&) = delete;
  ~TDestroyAdapter() override { delete m_object; }

  T* Get() const noexcept { return m_object; }

 private:
  T* m_object;
};

}  // namespace Wexel::CoreUtilities

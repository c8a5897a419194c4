// Value vectors: values read and written by copy, stored through an element
// policy (a number, a private text copy, a borrowed pointer, or one reference to
// a shared item).
#pragma once

#include <type_traits>

#include "core/CharString.h"
#include "core/Collections.h"
#include "core/DynamicVector.h"
#include "core/RefCountItem.h"

namespace Wexel::Containers {

// How a value of type V is read from and written to an element of type P.
template <class V, class P>
struct TValueElementAccess {
  static V Get(const P& element) noexcept { return element; }
  static void Set(P& element, V value) { element = value; }
};

template <>
struct TValueElementAccess<const char*, Core::CCharString> {
  static const char* Get(const Core::CCharString& element) noexcept { return element.CStr(); }
  static void Set(Core::CCharString& element, const char* value) { element = value; }
};

template <class O>
struct TValueElementAccess<const O&, Core::WrappedPtr<const O>> {
  static const O& Get(const Core::WrappedPtr<const O>& element) noexcept { return *element.Get(); }
  static void Set(Core::WrappedPtr<const O>& element, const O& value) noexcept { element = &value; }
};

template <class T>
struct TValueElementAccess<Core::IRefCountItem<T>&, Core::RefCountItemPtr<T>> {
  static Core::IRefCountItem<T>& Get(const Core::RefCountItemPtr<T>& element) noexcept {
    return *element.Get();
  }
  // Takes a reference to the new item before releasing the previous one.
  static void Set(Core::RefCountItemPtr<T>& element, Core::IRefCountItem<T>& value) noexcept {
    element = &value;
  }
};

// A vector of values stored as elements P. New elements read as an empty text, a
// null pointer or a zero number. Reading an element that holds a null pointer as a
// reference is not allowed: check ElementAt(i).Get() first; ElementAt also lets
// the owner store null.
template <class V, class P>
class ValueVector : public IValueVector<V> {
 public:
  using Storage = Core::TDynamicVector<P, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>;

  explicit ValueVector(int count = 0) { SetCount(count); }

  std::int32_t GetCount() const override { return m_storage.GetCount(); }
  V GetAt(int index) const override { return TValueElementAccess<V, P>::Get(m_storage[index]); }
  void SetAt(int index, V value) override { TValueElementAccess<V, P>::Set(m_storage[index], value); }

  // Resizes to count elements, keeping the first min(count, old count).
  void SetCount(int count) {
    const int oldCount = m_storage.GetCount();
    m_storage.Resize(count, false);
    // Plain elements of a new block are not initialised: clear the new ones.
    for (int i = oldCount; i < m_storage.GetCount(); ++i) m_storage[i] = P{};
  }

  P& ElementAt(int index) noexcept { return m_storage[index]; }
  const P& ElementAt(int index) const noexcept { return m_storage[index]; }

 private:
  Storage m_storage;
};

// A value vector of borrowed object pointers, read as references.
template <class O>
class TPointersValueVector : public ValueVector<const O&, Core::WrappedPtr<const O>> {
 public:
  using ValueVector<const O&, Core::WrappedPtr<const O>>::ValueVector;
};

}  // namespace Wexel::Containers

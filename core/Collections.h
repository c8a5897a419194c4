// Sequences handed across module boundaries as interfaces (a count and an indexed
// accessor), and the containers behind them. Indices run from 0 to GetCount() - 1
// and are not checked.
#pragma once

#include <cstdint>
#include <type_traits>

#include "core/DynamicVector.h"

namespace Wexel::Containers {

class IConstCount {
 public:
  virtual std::int32_t GetCount() const = 0;
  virtual ~IConstCount() = default;
};

// A count that its owner lets others change (a list that grows with null or default
// entries, a collection of skin items).
class ICount : public virtual IConstCount {
 public:
  virtual void SetCount(std::int32_t count) = 0;
};

// A sequence of objects reached by reference.
template <class T>
class IConstVector : public virtual IConstCount {
 public:
  virtual const T& GetAt(int index) const = 0;
};

template <class T>
class IVector : public virtual IConstVector<T> {
 public:
  using IConstVector<T>::GetAt;
  virtual T& GetAt(int index) = 0;
};

// A sequence of values read and written by copy.
template <class V>
class IConstValueVector : public virtual IConstCount {
 public:
  virtual V GetAt(int index) const = 0;
};

template <class V>
class IValueVector : public virtual IConstValueVector<V> {
 public:
  virtual void SetAt(int index, V value) = 0;
};

// Shows two read-only vectors A and B as one: A's elements, then B's.
template <class T, class VI = IConstVector<T>>
class TConstVectorMux : public IConstVector<T> {
 public:
  TConstVectorMux(const VI& first, const VI& second) noexcept : m_first(&first), m_second(&second) {}

  std::int32_t GetCount() const override { return m_first->GetCount() + m_second->GetCount(); }
  const T& GetAt(int index) const override {
    const int firstCount = m_first->GetCount();
    return index < firstCount ? m_first->GetAt(index) : m_second->GetAt(index - firstCount);
  }
  // Exchanges the two parts.
  void Swap() noexcept { std::swap(m_first, m_second); }

 private:
  const VI* m_first;
  const VI* m_second;
};

}  // namespace Wexel::Containers

namespace Wexel::CoreUtilities {

// Elements of class E stored by value in a dynamic vector and shown as the vector
// interface VI of their interface I (an IVector or IConstVector of I). The owner
// fills and resizes the storage directly; new elements are default-constructed.
template <class E, class I, class VI = Containers::IVector<I>,
          class Storage = Core::TDynamicVector<E, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>>
class TDynamicCollection : public VI {
 public:
  TDynamicCollection() = default;
  explicit TDynamicCollection(int count) : m_storage(count) {}
  TDynamicCollection(const TDynamicCollection&) = default;
  TDynamicCollection& operator=(const TDynamicCollection&) = default;
  // From any vector of the element interface: resize, then assign each element.
  explicit TDynamicCollection(
      const Containers::IConstVector<I>& source) requires std::is_assignable_v<E&, const I&>
      : m_storage(source.GetCount()) {
    for (int i = 0; i < source.GetCount(); ++i) m_storage[i] = source.GetAt(i);
  }

  std::int32_t GetCount() const override { return m_storage.GetCount(); }
  const I& GetAt(int index) const override { return m_storage[index]; }
  // Writable access (an override when VI is an IVector).
  I& GetAt(int index) { return m_storage[index]; }

  // Resizes the storage, keeping the first elements.
  void SetCount(int count) { m_storage.Resize(count, false); }
  Storage& GetStorage() noexcept { return m_storage; }
  const Storage& GetStorage() const noexcept { return m_storage; }

 private:
  Storage m_storage;
};

// A fixed number of elements, each created on the heap at construction and owned
// by the collection, shown as the vector interface VI of their interface I.
template <class E, class I, class VI = Containers::IConstVector<I>>
class TCollection : public VI {
 public:
  // Element i is a copy of source[i] when a source is given, else a default E.
  explicit TCollection(int count = 0, const E* source = nullptr) : m_count(count > 0 ? count : 0) {
    m_elements = m_count > 0 ? new E*[std::size_t(m_count)]() : nullptr;
    try {
      for (int i = 0; i < m_count; ++i) m_elements[i] = source ? new E(source[i]) : new E();
    } catch (...) {
      Free();
      throw;
    }
  }
  TCollection(const TCollection&) = delete;
  TCollection& operator=(const TCollection&) = delete;
  // Deletes the elements in index order.
  ~TCollection() override { Free(); }

  std::int32_t GetCount() const override { return m_count; }
  const I& GetAt(int index) const override { return *m_elements[index]; }
  I& GetAt(int index) { return *m_elements[index]; }
  E& GetElement(int index) noexcept { return *m_elements[index]; }

 private:
  void Free() noexcept {
    for (int i = 0; i < m_count; ++i) delete m_elements[i];
    delete[] m_elements;
    m_elements = nullptr;
    m_count = 0;
  }

  E** m_elements = nullptr;
  std::int32_t m_count;
};

}  // namespace Wexel::CoreUtilities

// A side's parameter adapters, built once side by side in one allocation and never moved. A
// block reads every input's adapter; allocated one by one, between the strings of their
// descriptions, each sat on a page of its own.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace WexelExt {

template <typename T>
class TAdapterArray {
 public:
  TAdapterArray() = default;
  TAdapterArray(const TAdapterArray&) = delete;
  TAdapterArray& operator=(const TAdapterArray&) = delete;
  ~TAdapterArray() { Clear(); }

  // Drops what was built and makes room for count adapters.
  void Reset(std::size_t count) {
    Clear();
    m_items = std::allocator<T>().allocate(count);
    m_capacity = count;
  }
  // Builds the next adapter; at most as many as the last Reset made room for.
  template <typename... Args>
  T& Emplace(Args&&... args) {
    if (m_size == m_capacity) throw std::bad_array_new_length();
    T* item = ::new (static_cast<void*>(m_items + m_size)) T(std::forward<Args>(args)...);
    ++m_size;
    return *item;
  }

  std::size_t size() const noexcept { return m_size; }
  T& operator[](std::size_t i) noexcept { return m_items[i]; }
  const T& operator[](std::size_t i) const noexcept { return m_items[i]; }
  T* begin() noexcept { return m_items; }
  T* end() noexcept { return m_items + m_size; }

 private:
  void Clear() noexcept {
    while (m_size > 0) m_items[--m_size].~T();
    if (m_items != nullptr) std::allocator<T>().deallocate(m_items, m_capacity);
    m_items = nullptr;
    m_capacity = 0;
  }

  T* m_items = nullptr;
  std::size_t m_size = 0;
  std::size_t m_capacity = 0;
};

}  // namespace WexelExt

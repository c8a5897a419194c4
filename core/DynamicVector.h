// Growable arrays of the framework: a non-copying vector, a content-keeping vector,
// their growth policies and element copiers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

namespace Wexel::Core {

// Grows to exactly what is asked, at least by one step. An exact request gives
// memory back only when it is more than one step below the capacity.
class CStepGrowthStrategy {
 public:
  // True when the block must be replaced by one of newCapacity elements.
  bool NewCapacity(int capacity, int request, bool exact, int& newCapacity) const noexcept {
    if (request > capacity) {
      newCapacity = std::max(request, capacity + m_step);
      return true;
    }
    if (exact && request < capacity - m_step) {
      newCapacity = request;
      return true;
    }
    return false;
  }

  int m_step = 1;
};

// Grows by half the capacity, in multiples of four elements. An exact request gives
// memory back only when it is below two thirds of the capacity.
class CExpGrowthStrategy {
 public:
  static bool NewCapacity(int capacity, int request, bool exact, int& newCapacity) noexcept {
    if (request > capacity) {
      const std::int64_t n = std::max<std::int64_t>(request, (3 * std::int64_t(capacity)) / 2);
      newCapacity = static_cast<int>(std::min<std::int64_t>(RoundUp4(n), INT32_MAX));
      return true;
    }
    if (request >= (2 * std::int64_t(capacity)) / 3) return false;
    const std::int64_t candidate = RoundUp4(request);
    if (candidate >= capacity || !exact) return false;
    newCapacity = static_cast<int>(candidate);
    return true;
  }

 private:
  static std::int64_t RoundUp4(std::int64_t n) noexcept { return n > 0 ? ((n - 1) / 4) * 4 + 4 : 0; }
};

// Moves kept elements as raw bytes: only for trivially copyable elements.
struct TMemoryCopier {
  template <typename T>
  static void Copy(T* destination, T* source, int count) noexcept {
    static_assert(std::is_trivially_copyable_v<T>, "raw copies need trivially copyable elements");
    if (count > 0) std::memcpy(destination, source, sizeof(T) * std::size_t(count));
  }
};

// Moves kept elements one by one with the element's assignment. The old block is
// freed right after, so its elements are moved from.
struct TEqualOperatorCopier {
  template <typename T>
  static void Copy(T* destination, T* source, int count) {
    for (int i = 0; i < count; ++i) destination[i] = std::move(source[i]);
  }
};

template <typename T>
struct TDefaultGrowth {
  using Type = CStepGrowthStrategy;
};
template <>
struct TDefaultGrowth<char> {
  using Type = CExpGrowthStrategy;
};

template <typename T>
using TDefaultCopier =
    std::conditional_t<std::is_trivially_copyable_v<T>, TMemoryCopier, TEqualOperatorCopier>;

// The non-copying vector: a Resize that moves to a new block discards the contents
// (new class elements are default-constructed, new plain elements are uninitialised).
// Indexed access is unchecked: callers keep indices below GetCount().
template <typename T, typename Growth = typename TDefaultGrowth<T>::Type>
class TNCDynamicVector {
 public:
  explicit TNCDynamicVector(int count = 0, const T* initial = nullptr) { InitFrom(count, initial); }
  virtual ~TNCDynamicVector() { FreeBlock(); }

  TNCDynamicVector(TNCDynamicVector&& other) noexcept { Swap(other); }
  TNCDynamicVector& operator=(TNCDynamicVector&& other) noexcept {
    if (this != &other) {
      FreeBlock();
      Swap(other);
    }
    return *this;
  }

  // Sets the count to request; replaces the block when the growth policy asks for it.
  virtual void Resize(int count, bool exact) { ResizeBlock<void>(count, exact); }

  T* GetElements() noexcept { return m_pElements; }
  const T* GetElements() const noexcept { return m_pElements; }
  int GetCount() const noexcept { return m_count; }
  int GetCapacity() const noexcept { return m_capacity; }
  T& operator[](int index) noexcept { return m_pElements[index]; }
  const T& operator[](int index) const noexcept { return m_pElements[index]; }
  T* begin() noexcept { return m_pElements; }
  T* end() noexcept { return m_pElements + m_count; }
  const T* begin() const noexcept { return m_pElements; }
  const T* end() const noexcept { return m_pElements + m_count; }

  Growth& GetGrowthStrategy() noexcept { return m_growth; }

 protected:
  // Copying is left to TDynamicVector, which keeps contents.
  TNCDynamicVector(const TNCDynamicVector& other) { InitFrom(other.m_count, other.m_pElements); }
  TNCDynamicVector& operator=(const TNCDynamicVector& other) {
    if (this != &other) {
      ResizeBlock<void>(other.m_count, true);
      for (int i = 0; i < m_count; ++i) m_pElements[i] = other.m_pElements[i];
    }
    return *this;
  }

  // Copier void discards the old contents.
  template <typename Copier>
  void ResizeBlock(int count, bool exact) {
    if (count < 0) count = 0;
    const int oldCount = m_count;
    int newCapacity = 0;
    if (!m_growth.NewCapacity(m_capacity, count, exact, newCapacity)) {
      m_count = count;
      return;
    }
    // A failed allocation leaves the vector as it was.
    T* block = newCapacity > 0 ? new T[std::size_t(newCapacity)] : nullptr;
    if constexpr (!std::is_void_v<Copier>) Copier::Copy(block, m_pElements, std::min(newCapacity, oldCount));
    delete[] m_pElements;
    m_pElements = block;
    m_capacity = newCapacity;
    m_count = count;
  }

  void FreeBlock() noexcept {
    delete[] m_pElements;
    m_pElements = nullptr;
    m_count = 0;
    m_capacity = 0;
  }

  void Swap(TNCDynamicVector& other) noexcept {
    std::swap(m_pElements, other.m_pElements);
    std::swap(m_count, other.m_count);
    std::swap(m_capacity, other.m_capacity);
    std::swap(m_growth, other.m_growth);
  }

  T* m_pElements = nullptr;
  int m_count = 0;
  int m_capacity = 0;
  [[no_unique_address]] Growth m_growth{};

 private:
  void InitFrom(int count, const T* initial) {
    if (count < 0) count = 0;
    m_count = m_capacity = count;
    m_pElements = count > 0 ? new T[std::size_t(count)] : nullptr;
    if (initial)
      for (int i = 0; i < count; ++i) m_pElements[i] = initial[i];
  }
};

// The framework string lives in this specialisation; see core/CharString.h. A use
// without that header fails to compile instead of picking the plain vector.
template <>
class TNCDynamicVector<char, CExpGrowthStrategy>;

// The content-keeping vector: Resize keeps the first min(new capacity, old count)
// elements through the copier.
template <typename T, typename Growth = typename TDefaultGrowth<T>::Type, typename Copier = TDefaultCopier<T>>
class TDynamicVector : public TNCDynamicVector<T, Growth> {
  using Base = TNCDynamicVector<T, Growth>;

 public:
  using Base::Base;
  TDynamicVector() = default;
  TDynamicVector(const TDynamicVector& other) : Base(static_cast<const Base&>(other)) {}
  TDynamicVector(TDynamicVector&& other) noexcept : Base(std::move(static_cast<Base&>(other))) {}
  TDynamicVector& operator=(const TDynamicVector& other) {
    Base::operator=(static_cast<const Base&>(other));
    return *this;
  }
  TDynamicVector& operator=(TDynamicVector&& other) noexcept {
    Base::operator=(std::move(static_cast<Base&>(other)));
    return *this;
  }

  using Base::operator=;

  void Resize(int count, bool exact) override { this->template ResizeBlock<Copier>(count, exact); }
};

}  // namespace Wexel::Core

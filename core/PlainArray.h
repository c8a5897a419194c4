// A small array record without virtual operations, for scratch lists and fixed arrays
// of plain values, optionally served by a caller's allocator.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace Wexel::Core {

// Memory for array records, for callers that keep their blocks in a pool.
class IArrayAllocator {
 public:
  virtual void* Allocate(std::size_t bytes) = 0;
  virtual void Free(void* block, std::size_t bytes) noexcept = 0;

 protected:
  ~IArrayAllocator() = default;
};

// count elements of capacity are in use. countIsValid says that count, not capacity,
// bounds the valid elements. Plain values only: blocks are raw memory.
template <typename T>
struct PlainArray {
  static_assert(std::is_trivially_copyable_v<T>, "PlainArray holds plain values");

  PlainArray() noexcept = default;
  explicit PlainArray(IArrayAllocator* blockAllocator) noexcept : allocator(blockAllocator) {}
  PlainArray(const PlainArray&) = delete;
  PlainArray& operator=(const PlainArray&) = delete;
  ~PlainArray() { FreeBlock(data, capacity); }

  // Moves to a block of exactly n elements, keeping min(n, count); returns the old count.
  int Reallocate(int n) {
    if (n < 0) n = 0;
    const int oldCount = count;
    T* block = AllocateBlock(n);
    const int kept = std::min(n, oldCount);
    if (kept > 0) std::memcpy(block, data, sizeof(T) * std::size_t(kept));
    FreeBlock(data, capacity);
    data = block;
    capacity = n;
    count = kept;
    return oldCount;
  }

  // Grows to exactly n when n exceeds the capacity; new elements get fill.
  void SetCount(int n, const T& fill) {
    if (n < 0) n = 0;
    if (n > capacity) Reallocate(n);
    for (int i = count; i < n; ++i) data[i] = fill;
    count = n;
  }

  T& operator[](int index) noexcept { return data[index]; }
  const T& operator[](int index) const noexcept { return data[index]; }

  T* AllocateBlock(int n) {
    if (n <= 0) return nullptr;
    const std::size_t bytes = sizeof(T) * std::size_t(n);
    return static_cast<T*>(allocator ? allocator->Allocate(bytes) : ::operator new(bytes));
  }
  void FreeBlock(T* block, int n) noexcept {
    if (!block) return;
    if (allocator)
      allocator->Free(block, sizeof(T) * std::size_t(n));
    else
      ::operator delete(block);
  }

  int capacity = 0;
  int count = 0;
  bool countIsValid = false;
  T* data = nullptr;
  IArrayAllocator* allocator = nullptr;
};

// Makes array a fixed array of count 8-byte values: the initial values, or zeros.
// A previous block is freed; a count of 0 or less allocates nothing.
template <typename T>
void InitFixedArray(PlainArray<T>& array, int count, const T* initial = nullptr,
                    IArrayAllocator* allocator = nullptr) {
  static_assert(sizeof(T) == 8, "fixed arrays hold 8-byte values");
  array.FreeBlock(array.data, array.capacity);
  array.allocator = allocator;
  if (count < 0) count = 0;
  array.data = array.AllocateBlock(count);
  array.capacity = array.count = count;
  array.countIsValid = true;
  if (count == 0) return;
  if (initial)
    std::memcpy(array.data, initial, sizeof(T) * std::size_t(count));
  else
    std::memset(static_cast<void*>(array.data), 0, sizeof(T) * std::size_t(count));
}

inline void InitZeroDoubleArray(PlainArray<double>& array, int count) {
  InitFixedArray<double>(array, count, nullptr, array.allocator);
}

// Gives the array exactly newCapacity elements, keeping the first min(newCapacity,
// previous valid count); returns the previous valid count (count when countIsValid,
// else capacity).
inline int ResizeIntArray(PlainArray<int>& array, int newCapacity) {
  const int valid = array.countIsValid ? array.count : array.capacity;
  if (newCapacity < 0) newCapacity = 0;
  if (newCapacity != array.capacity) {
    int* block = array.AllocateBlock(newCapacity);
    const int kept = std::min(newCapacity, valid);
    if (kept > 0) std::memcpy(block, array.data, sizeof(int) * std::size_t(kept));
    array.FreeBlock(array.data, array.capacity);
    array.data = block;
    array.capacity = newCapacity;
    array.count = std::min(array.count, newCapacity);
  }
  return valid;
}

}  // namespace Wexel::Core

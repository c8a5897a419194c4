// Counts heap allocations made by the calling thread through the global operator new.
// Linking wexel_testing replaces the executable's global operator new with the counting one.
#pragma once

#include <cstddef>

namespace TestKit {

// Allocations made by this thread since it started.
std::size_t ThreadAllocations() noexcept;

// Bytes the whole process holds through the global operator new (usable sizes, so what the
// allocator really gives), for memory figures such as the cost of one more undo step.
long long LiveHeapBytes() noexcept;

// Counts the allocations made by this thread while it lives.
class AllocationScope {
 public:
  AllocationScope() noexcept : start_(ThreadAllocations()) {}
  std::size_t Count() const noexcept { return ThreadAllocations() - start_; }

 private:
  std::size_t start_;
};

// While it lives, this thread's allocations after the first `allowed` fail with
// std::bad_alloc: shows that a loader turns running out of memory into its own error. With
// `failing`, only that many fail and the later ones succeed again, as when one large request
// cannot be met: what cleans up after the failure gets its memory.
class AllocationFailureScope {
 public:
  explicit AllocationFailureScope(std::size_t allowed, std::size_t failing = ~std::size_t(0)) noexcept;
  ~AllocationFailureScope();
  AllocationFailureScope(const AllocationFailureScope&) = delete;
  AllocationFailureScope& operator=(const AllocationFailureScope&) = delete;

 private:
  std::size_t m_savedFrom;
  std::size_t m_savedUntil;
};

}  // namespace TestKit

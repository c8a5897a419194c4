// Counts heap allocations made by the calling thread through the global operator new.
// Link the object library wexel_alloc_counter into the test executable that uses it.
#pragma once

#include <cstddef>

namespace TestKit {

// Allocations made by this thread since it started.
std::size_t ThreadAllocations() noexcept;

// Counts the allocations made by this thread while it lives.
class AllocationScope {
 public:
  AllocationScope() noexcept : start_(ThreadAllocations()) {}
  std::size_t Count() const noexcept { return ThreadAllocations() - start_; }

 private:
  std::size_t start_;
};

}  // namespace TestKit

// Replaces the global allocation functions of the test executable to count, per thread,
// how often the heap is asked for memory.
#include "AllocCounter.h"

#include <cstdlib>
#include <new>

namespace {
// Being thread-local, it needs no lock. Its constant start value needs no code to run first, so
// operator new can use it even during program start.
thread_local std::size_t t_allocations = 0;

void* CountedAlloc(std::size_t size) {
  ++t_allocations;
  // malloc(0) may return null, which the next line would take for exhausted memory, while operator
  // new must return a non-null pointer for size 0.
  if (size == 0) size = 1;
  if (void* p = std::malloc(size)) return p;
  throw std::bad_alloc();
}

void* CountedAlignedAlloc(std::size_t size, std::align_val_t align) {
  ++t_allocations;
  std::size_t a = static_cast<std::size_t>(align);
  // posix_memalign refuses alignments below the size of a pointer, so 4 becomes 8 on a 64-bit
  // system.
  if (a < sizeof(void*)) a = sizeof(void*);
  if (size == 0) size = a;
  void* p = nullptr;
  if (posix_memalign(&p, a, size) != 0) throw std::bad_alloc();
  return p;
}
}  // namespace

namespace TestKit {
std::size_t ThreadAllocations() noexcept { return t_allocations; }
}  // namespace TestKit

void* operator new(std::size_t size) { return CountedAlloc(size); }
void* operator new[](std::size_t size) { return CountedAlloc(size); }
// This form reports failure as null, so the exception must not leave it.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return CountedAlloc(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return CountedAlloc(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t a) { return CountedAlignedAlloc(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return CountedAlignedAlloc(size, a); }
// free releases blocks from malloc and from posix_memalign alike, so each delete form can use it.
// Releases do not change the count.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

// Replaces the global allocation functions of the test executable to count, per thread,
// how often the heap is asked for memory, and the bytes the process holds through them.
#include "testing/AllocCounter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Counts attempts, not successes: a request that is made to fail has already been added.
thread_local std::size_t t_allocations = 0;
// An ordinal on the t_allocations scale; the largest value means no request is due to fail.
thread_local std::size_t t_failFrom = ~std::size_t(0);
thread_local std::size_t t_failUntil = ~std::size_t(0);  // the first allocation that succeeds again

// The count goes up first, so the request being judged has its own ordinal, starting at 1.
// Requests from t_failFrom up to, but not including, t_failUntil fail.
bool Failing() noexcept { return ++t_allocations >= t_failFrom && t_allocations < t_failUntil; }
// Shared by all threads, because a block may be freed by another thread than the one that
// allocated it.
std::atomic<long long> g_liveBytes{0};

void* Counted(void* p) {
  g_liveBytes.fetch_add(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
  return p;
}

void Free(void* p) noexcept {
  if (p == nullptr) return;
  // The size must be read before the block is released; it is the same measure Counted added, so
  // the two cancel out.
  g_liveBytes.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
  std::free(p);
}

void* CountedAlloc(std::size_t size) {
  if (Failing()) throw std::bad_alloc();
  // malloc(0) may return null, which would be taken for running out of memory.
  if (size == 0) size = 1;
  if (void* p = std::malloc(size)) return Counted(p);
  throw std::bad_alloc();
}

void* CountedAlignedAlloc(std::size_t size, std::align_val_t align) {
  if (Failing()) throw std::bad_alloc();
  std::size_t a = static_cast<std::size_t>(align);
  // posix_memalign refuses alignments below a pointer's size: with 8-byte pointers, a request for
  // 4 becomes 8.
  if (a < sizeof(void*)) a = sizeof(void*);
  if (size == 0) size = a;
  void* p = nullptr;
  if (posix_memalign(&p, a, size) != 0) throw std::bad_alloc();
  return Counted(p);
}
}  // namespace

namespace TestKit {
std::size_t ThreadAllocations() noexcept { return t_allocations; }
long long LiveHeapBytes() noexcept { return g_liveBytes.load(std::memory_order_relaxed); }
AllocationFailureScope::AllocationFailureScope(std::size_t allowed, std::size_t failing) noexcept
    : m_savedFrom(t_failFrom), m_savedUntil(t_failUntil) {
  t_failFrom = t_allocations + allowed + 1;
  // Saturates instead of wrapping, since the default for failing is already the largest value.
  t_failUntil = failing > ~std::size_t(0) - t_failFrom ? ~std::size_t(0) : t_failFrom + failing;
}
AllocationFailureScope::~AllocationFailureScope() {
  // Restoring the saved bounds lets scopes nest; the bounds are thread-local, so a scope must end
  // on the thread that began it.
  t_failFrom = m_savedFrom;
  t_failUntil = m_savedUntil;
}
}  // namespace TestKit

void* operator new(std::size_t size) { return CountedAlloc(size); }
void* operator new[](std::size_t size) { return CountedAlloc(size); }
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
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t) noexcept { Free(p); }
void operator delete(void* p, std::align_val_t) noexcept { Free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Free(p); }
// What a nothrow new calls when the constructor throws.
void operator delete(void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Free(p); }

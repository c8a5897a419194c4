// Debug checks of thread roles: which thread may touch an object directly.
//
// WEXEL_THREAD_CHECKS is on in debug builds and in sanitizer builds (address or
// thread), off in plain release builds, where the checks and the data they keep
// compile to nothing. A build may set it explicitly (0 or 1) for every file.
#pragma once

#if !defined(WEXEL_THREAD_CHECKS)
#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define WEXEL_THREAD_CHECKS 1
#else
#define WEXEL_THREAD_CHECKS 0
#endif
#endif

#include <thread>

namespace Wexel::System {

// Writes what went wrong to stderr and aborts: a thread-role fault is a programming
// error that would otherwise show up later as a use of freed memory.
[[noreturn]] void ThreadRoleViolation(const char* what) noexcept;

#if WEXEL_THREAD_CHECKS
// The thread that created the holder.
class COwnerThread {
 public:
  COwnerThread() noexcept : m_owner(std::this_thread::get_id()) {}
  bool IsCurrent() const noexcept { return m_owner == std::this_thread::get_id(); }

 private:
  std::thread::id m_owner;
};
#endif

}  // namespace Wexel::System

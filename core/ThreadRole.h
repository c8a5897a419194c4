// Debug checks of thread roles: which thread may touch an object directly.
//
// WEXEL_THREAD_CHECKS is on in debug builds and in sanitizer builds (address or
// thread), off in plain release builds, where the checks compile to nothing. The
// data they read is kept in every build: no class layout depends on the flag, as
// code built with and without it shares objects (two plug-in builds in one
// process, tools built with other flags).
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

// The thread that created the holder.
class COwnerThread {
 public:
  COwnerThread() noexcept : m_owner(std::this_thread::get_id()) {}
  bool IsCurrent() const noexcept { return m_owner == std::this_thread::get_id(); }

 private:
  std::thread::id m_owner;
};

}  // namespace Wexel::System

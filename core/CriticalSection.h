// Locks: the lock interface and the recursive critical section.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

#include "core/ThreadRole.h"

namespace Wexel::Core {

class ILock {
 public:
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
  virtual ~ILock() = default;
};

}  // namespace Wexel::Core

namespace Wexel::System {

// A recursive lock: the thread that holds it may enter it again and must leave it
// as often. Any thread may lock it.
class CCriticalSection : public virtual Core::ILock {
 public:
  CCriticalSection() = default;
  CCriticalSection(const CCriticalSection&) = delete;
  CCriticalSection& operator=(const CCriticalSection&) = delete;

  // True when the section was entered (always for the thread that holds it).
  virtual bool TryLock();
  void Lock() override;
  void Unlock() override;

  // Whether the calling thread holds the section (for thread-role checks).
  bool IsHeldByCurrentThread() const noexcept {
    return m_holder.load(std::memory_order_relaxed) == std::this_thread::get_id();
  }

 private:
  std::recursive_mutex m_mutex;
  // Kept in every build, so that the layout does not depend on the checks (objects
  // cross between code built with and without them). Only the holding thread
  // writes these; another thread may read a stale holder but never its own id.
  void Entered() noexcept {
    if (m_depth++ == 0) m_holder.store(std::this_thread::get_id(), std::memory_order_relaxed);
  }
  void Leaving() noexcept {
    if (--m_depth == 0) m_holder.store(std::thread::id(), std::memory_order_relaxed);
  }
  std::atomic<std::thread::id> m_holder{};
  int m_depth = 0;
};

// A critical section guarding one flag. Change the value only between Lock and Unlock;
// outside them a read is a glance that the holder may change at once.
class CLockableBool : public CCriticalSection {
 public:
  explicit CLockableBool(bool value = false) noexcept : m_value(value) {}

  bool GetValue() const noexcept { return m_value.load(std::memory_order_relaxed); }
  void SetValue(bool value) noexcept { m_value.store(value, std::memory_order_relaxed); }

 private:
  std::atomic<bool> m_value;
};

// Holds an ILock for the duration of a scope.
class CLockScope {
 public:
  explicit CLockScope(Core::ILock& lock) : m_lock(lock) { m_lock.Lock(); }
  CLockScope(const CLockScope&) = delete;
  CLockScope& operator=(const CLockScope&) = delete;
  ~CLockScope() { m_lock.Unlock(); }

 private:
  Core::ILock& m_lock;
};

}  // namespace Wexel::System

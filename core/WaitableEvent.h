// Waitable events over a mutex and a condition variable.
#pragma once

#include <condition_variable>
#include <mutex>

namespace Wexel::System {

// A manual-reset event: once set it satisfies every wait until Reset.
class CEvent {
 public:
  explicit CEvent(bool signalled = false) : m_signalled(signalled) {}
  CEvent(const CEvent&) = delete;
  CEvent& operator=(const CEvent&) = delete;
  virtual ~CEvent() = default;

  bool Set();
  bool Reset();
  // Waits until signalled; negative milliseconds wait without limit. Returns the
  // signalled state at the end (false on time-out). Does not clear it.
  bool Wait(int milliseconds);

 private:
  std::mutex m_mutex;
  std::condition_variable m_condition;
  bool m_signalled;
};

// An auto-reset event: each signal is consumed by exactly one successful wait.
class CWaitableEvent {
 public:
  explicit CWaitableEvent(bool signalled = false) : m_signalled(signalled) {}
  CWaitableEvent(const CWaitableEvent&) = delete;
  CWaitableEvent& operator=(const CWaitableEvent&) = delete;
  virtual ~CWaitableEvent() = default;

  bool Set();
  // As CEvent::Wait, but a successful wait clears the signal.
  bool Wait(int milliseconds);

 private:
  std::mutex m_mutex;
  std::condition_variable m_condition;
  bool m_signalled;
};

}  // namespace Wexel::System

#include "core/WaitableEvent.h"

#include <chrono>

namespace Wexel::System {

namespace {

// Waits on the condition until the flag is set or the time is up; the deadline is
// taken on the monotonic clock so that clock changes do not shorten the wait.
bool WaitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& condition, const bool& flag,
             int milliseconds) {
  auto signalled = [&flag] { return flag; };
  if (milliseconds < 0) {
    condition.wait(lock, signalled);
    return true;
  }
  return condition.wait_until(
      lock, std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds), signalled);
}

}  // namespace

bool CEvent::Set() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_signalled = true;
  }
  m_condition.notify_all();
  return true;
}

bool CEvent::Reset() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_signalled = false;
  return true;
}

bool CEvent::Wait(int milliseconds) {
  std::unique_lock<std::mutex> lock(m_mutex);
  return WaitFor(lock, m_condition, m_signalled, milliseconds);
}

bool CWaitableEvent::Set() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_signalled = true;
  }
  m_condition.notify_one();
  return true;
}

bool CWaitableEvent::Wait(int milliseconds) {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (!WaitFor(lock, m_condition, m_signalled, milliseconds)) return false;
  m_signalled = false;
  return true;
}

}  // namespace Wexel::System

#include "platform/TimerFd.h"

#include <sys/timerfd.h>
#include <unistd.h>

namespace Wexel::Platform {

CTimerFd::CTimerFd() : m_fd(::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK)) {}

CTimerFd::~CTimerFd() {
  if (m_fd >= 0) ::close(m_fd);
}

void CTimerFd::ArmIn(std::int64_t delayNs) noexcept {
  if (m_fd < 0) return;
  // An all-zero value would disarm: "at once" is the shortest delay there is.
  if (delayNs < 1) delayNs = 1;
  itimerspec spec{};
  spec.it_value.tv_sec = static_cast<time_t>(delayNs / 1'000'000'000);
  spec.it_value.tv_nsec = static_cast<long>(delayNs % 1'000'000'000);
  ::timerfd_settime(m_fd, 0, &spec, nullptr);
}

void CTimerFd::Disarm() noexcept {
  if (m_fd < 0) return;
  const itimerspec spec{};
  ::timerfd_settime(m_fd, 0, &spec, nullptr);
}

void CTimerFd::Drain() noexcept {
  if (m_fd < 0) return;
  std::uint64_t expirations;
  [[maybe_unused]] const ssize_t n = ::read(m_fd, &expirations, sizeof(expirations));
}

}  // namespace Wexel::Platform

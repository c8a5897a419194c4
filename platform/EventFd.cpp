#include "platform/EventFd.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace Wexel::Platform {

CEventFd::CEventFd() : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CEventFd::~CEventFd() {
  if (m_fd >= 0) ::close(m_fd);
}

void CEventFd::Signal() noexcept {
  if (m_fd < 0) return;
  const std::uint64_t one = 1;
  // A full counter (never in practice) is still readable: ignoring EAGAIN is fine.
  [[maybe_unused]] const ssize_t n = ::write(m_fd, &one, sizeof(one));
}

void CEventFd::Drain() noexcept {
  if (m_fd < 0) return;
  std::uint64_t value;
  [[maybe_unused]] const ssize_t n = ::read(m_fd, &value, sizeof(value));
}

}  // namespace Wexel::Platform

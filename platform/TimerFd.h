// A timer descriptor on the monotonic clock: readable once the armed time has
// passed. Run loops hand it to a host's loop beside their other descriptors, so
// that loop timers fire without the host polling us.
#pragma once

#include <cstdint>

namespace Wexel::Platform {

class CTimerFd {
 public:
  CTimerFd();
  CTimerFd(const CTimerFd&) = delete;
  CTimerFd& operator=(const CTimerFd&) = delete;
  ~CTimerFd();

  // -1 when the descriptor could not be made.
  int GetFd() const noexcept { return m_fd; }
  // Readable after the delay (0 or less: at once); replaces an earlier arming.
  void ArmIn(std::int64_t delayNs) noexcept;
  // Never readable until armed again.
  void Disarm() noexcept;
  // Makes it unreadable again (the expiry was seen).
  void Drain() noexcept;

 private:
  int m_fd;
};

}  // namespace Wexel::Platform

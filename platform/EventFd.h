// A wake-up descriptor: readable while signalled. Run loops (the host's, our X11
// loop) watch it to know that a message queue has work.
#pragma once

namespace Wexel::Platform {

class CEventFd {
 public:
  CEventFd();
  CEventFd(const CEventFd&) = delete;
  CEventFd& operator=(const CEventFd&) = delete;
  ~CEventFd();

  // -1 when the descriptor could not be made.
  int GetFd() const noexcept { return m_fd; }
  // Makes the descriptor readable (several signals merge into one).
  void Signal() noexcept;
  // Makes it unreadable again.
  void Drain() noexcept;

 private:
  int m_fd;
};

}  // namespace Wexel::Platform

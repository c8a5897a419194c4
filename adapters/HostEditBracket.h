// A user's edit of one parameter as the formats hand it to the host. The model's capture begins
// and ends as the gesture does; the host hears its begin only with the first value that changes,
// and its end only after such a begin. A touch that changes nothing (a plain click on a knob, a
// list left with Escape, a preset load's parameters that keep their values) reaches the host not
// at all: its touch and latch modes would record it.
#pragma once

#include <atomic>

namespace WexelExt {

class CHostEditBracket {
 public:
  // The model's capture begins; false when it had already.
  bool Begin() noexcept { return !m_capturing.exchange(true); }
  // A value changes: true when the host's begin goes first (inside a capture that has not
  // reached the host yet).
  bool OpenForChange() noexcept { return m_capturing.load() && !m_hostOpen.exchange(true); }
  // The model's capture ends: false when it had not begun; hostOpen says whether the host heard
  // a begin, which its end now follows.
  bool End(bool& hostOpen) noexcept {
    if (!m_capturing.exchange(false)) return false;
    hostOpen = m_hostOpen.exchange(false);
    return true;
  }
  bool IsCapturing() const noexcept { return m_capturing.load(); }
  bool IsOpenOnHost() const noexcept { return m_hostOpen.load(); }

 private:
  std::atomic<bool> m_capturing{false};
  std::atomic<bool> m_hostOpen{false};
};

}  // namespace WexelExt

/*
 * Acts as the frame and the Linux run loop for a plug-in's editor view, on the thread of the test
 * that calls it. The view registers descriptors and timers here, and nothing is called back until
 * the test runs Poll, PollUntil or RunFor. All three serve the descriptors through Dispatch; they
 * differ in the timers, which Poll fires at once and RunFor fires when due. Handlers may register
 * or unregister from inside a callback, so the loops that call them work on copies of the lists.
 */
#include "testing/vst3/VST3TestFrame.h"

#include <poll.h>

#include <algorithm>
#include <thread>

#include "platform/vst3/Iid.h"

namespace VST3TestHost {

using namespace Steinberg;

tresult PLUGIN_API CPlugFrame::queryInterface(const TUID iid, void** obj) {
  if (!obj) return kInvalidArgument;
  // The two bases sit at different addresses, so each interface needs its own cast; FUnknown is
  // answered through IPlugFrame.
  if (Wexel::VST3::IidEqual(iid, FUnknown::iid) || Wexel::VST3::IidEqual(iid, IPlugFrame::iid)) {
    *obj = static_cast<IPlugFrame*>(this);
  } else if (Wexel::VST3::IidEqual(iid, Linux::IRunLoop::iid)) {
    *obj = static_cast<Linux::IRunLoop*>(this);
  } else {
    *obj = nullptr;
    return kNoInterface;
  }
  addRef();
  return kResultOk;
}

uint32 PLUGIN_API CPlugFrame::release() {
  const uint32 left = --m_refCount;
  if (left == 0) delete this;
  // The count is returned from the local, since the object may be gone by now.
  return left;
}

// Only notes the requested size; the view gets no onSize call in return.
tresult PLUGIN_API CPlugFrame::resizeView(IPlugView*, ViewRect* size) {
  if (!size) return kInvalidArgument;
  m_resizes.push_back(*size);
  return kResultOk;
}

tresult PLUGIN_API CPlugFrame::registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) {
  if (!handler || fd < 0) return kInvalidArgument;
  handler->addRef();
  m_handlers.emplace_back(handler, fd);
  return kResultOk;
}

tresult PLUGIN_API CPlugFrame::unregisterEventHandler(Linux::IEventHandler* handler) {
  auto it =
      std::remove_if(m_handlers.begin(), m_handlers.end(), [&](const auto& h) { return h.first == handler; });
  for (auto i = it; i != m_handlers.end(); ++i) i->first->release();
  m_handlers.erase(it, m_handlers.end());
  return kResultOk;
}

tresult PLUGIN_API CPlugFrame::registerTimer(Linux::ITimerHandler* handler,
                                             Linux::TimerInterval milliseconds) {
  if (!handler) return kInvalidArgument;
  handler->addRef();
  // An interval of 0 becomes 1 ms; otherwise the timer would be due again at once and RunFor would
  // spin.
  const std::chrono::milliseconds interval(std::max<Linux::TimerInterval>(milliseconds, 1));
  m_timers.push_back({handler, interval, std::chrono::steady_clock::now() + interval});
  return kResultOk;
}

// Removes one registration: a handler registered twice stays in the list once.
tresult PLUGIN_API CPlugFrame::unregisterTimer(Linux::ITimerHandler* handler) {
  auto it =
      std::find_if(m_timers.begin(), m_timers.end(), [&](const Timer& t) { return t.handler == handler; });
  if (it == m_timers.end()) return kInvalidArgument;
  it->handler->release();
  m_timers.erase(it);
  return kResultOk;
}

void CPlugFrame::Dispatch(int timeoutMs) {
  std::vector<pollfd> fds;
  for (const auto& [handler, fd] : m_handlers) fds.push_back({fd, POLLIN, 0});
  // With no descriptors there is no wait at all, whatever the timeout.
  if (!fds.empty()) ::poll(fds.data(), fds.size(), timeoutMs);
  const auto handlers = m_handlers;
  for (std::size_t i = 0; i < fds.size(); ++i) {
    // Tests for any bit, because poll also reports errors and hang-ups that were not asked for.
    // Index i fits both lists, as they were filled in the same order.
    if (fds[i].revents != 0) handlers[i].first->onFDIsSet(handlers[i].second);
  }
}

void CPlugFrame::Poll(int timeoutMs) {
  Dispatch(timeoutMs);
  std::vector<Linux::ITimerHandler*> timers;
  for (const Timer& timer : m_timers) timers.push_back(timer.handler);
  for (Linux::ITimerHandler* timer : timers) timer->onTimer();
}

bool CPlugFrame::PollUntil(const std::function<bool()>& done, int rounds) {
  for (int i = 0; i < rounds; ++i) {
    // Tested before each round and once more after the last, so a condition met in the final round
    // still counts.
    if (done()) return true;
    Poll(10);
  }
  return done();
}

void CPlugFrame::RunFor(std::chrono::milliseconds duration) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + duration;
  for (Clock::time_point now = Clock::now(); now < end; now = Clock::now()) {
    Clock::time_point wake = end;
    for (const Timer& timer : m_timers) wake = std::min(wake, timer.due);
    // Rounded up: 0.4 ms left waits 1 ms, where rounding down would give 0 and a busy loop. An
    // overdue timer gives a negative difference, which is raised to 0.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(std::max(wake - now, Clock::duration(0)));
    if (m_handlers.empty())
      std::this_thread::sleep_for(wait);
    else
      Dispatch(int(wait.count()));
    // A handler the view takes away while its timers fire is not called again.
    std::vector<Linux::ITimerHandler*> due;
    now = Clock::now();
    for (Timer& timer : m_timers) {
      if (timer.due > now) continue;
      due.push_back(timer.handler);
      // Counts from the old due time to keep the beat: with a 10 ms interval due at 100, firing at
      // 103 sets 110. Firing at 125 sets 125, so a late timer catches up with one extra call, not
      // one for each missed beat.
      timer.due = std::max(timer.due + timer.interval, now);
    }
    for (Linux::ITimerHandler* handler : due) {
      const bool registered =
          std::any_of(m_timers.begin(), m_timers.end(), [&](const Timer& t) { return t.handler == handler; });
      if (registered) handler->onTimer();
    }
  }
}

}  // namespace VST3TestHost

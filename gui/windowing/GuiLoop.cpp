#include "gui/windowing/GuiLoop.h"

#include <poll.h>
#include <time.h>

#include <algorithm>

#include "gui/windowing/x11/XLoopConnection.h"
#include "platform/MonotonicClock.h"

namespace Wexel::GUI {

namespace {
thread_local CGuiLoop* t_loop = nullptr;

struct ThreadLoopHolder {
  std::unique_ptr<CGuiLoop> loop;
};
thread_local ThreadLoopHolder t_holder;
std::atomic<std::uint64_t> g_loopSerials{0};
}  // namespace

CGuiLoop::CGuiLoop(System::IMonotonicClock* clock)
    : m_clock(clock != nullptr ? clock : &System::GetSystemClock()),
      m_serial(++g_loopSerials),
      m_queue(System::CThreadMessageQueue::ForCurrentThread()),
      m_previous(t_loop) {
  t_loop = this;
}

CGuiLoop::~CGuiLoop() {
  if (t_loop == this) t_loop = m_previous;
}

CGuiLoop* CGuiLoop::Current() noexcept { return t_loop; }

CGuiLoop& CGuiLoop::ForCurrentThread() {
  if (t_loop != nullptr) return *t_loop;
  t_holder.loop = std::make_unique<CGuiLoop>();
  return *t_holder.loop;
}

std::int64_t CGuiLoop::Now() {
  const std::int64_t ticks = m_clock->GetTicks();
  const std::int64_t frequency = m_clock->GetFrequency();
  if (frequency == 1'000'000'000) return ticks;
  return static_cast<std::int64_t>(static_cast<long double>(ticks) * 1e9L / frequency);
}

CGuiLoop::TimerEntry* CGuiLoop::FindTimer(Core::ICommand* command) {
  auto it = std::find_if(m_timers.begin(), m_timers.end(),
                         [command](const TimerEntry& t) { return t.command == command; });
  return it == m_timers.end() ? nullptr : &*it;
}

std::int64_t CGuiLoop::FirstDue(Core::ICommand* command, std::int64_t periodNs) {
  const std::int64_t now = Now();
  for (const TimerEntry& t : m_timers) {
    if (t.command == command || t.periodNs == 0) continue;
    const std::int64_t step = std::min(t.periodNs, periodNs);
    if (std::max(t.periodNs, periodNs) % step != 0) continue;
    // The other timer's round (step apart) nearest to a period from now, so that from then on
    // one wake serves both.
    const std::int64_t offset = now + periodNs - t.dueNs + step / 2;
    const std::int64_t rounds = offset >= 0 ? offset / step : -((-offset + step - 1) / step);
    return t.dueNs + rounds * step;
  }
  return now + periodNs;
}

void CGuiLoop::AddTimer(Core::ICommand* command, int periodMs) { SetTimer(command, periodMs, 0); }

void CGuiLoop::AddTick(Core::ICommand* command, int periodMs) {
  constexpr std::int64_t kMostLateNs = 25'000'000;
  SetTimer(command, periodMs, std::min(std::max<std::int64_t>(periodMs, 1) * 1'000'000 / 4, kMostLateNs));
}

void CGuiLoop::SetTimer(Core::ICommand* command, int periodMs, std::int64_t lateNs) {
  if (command == nullptr) return;
  const std::int64_t period = std::max<std::int64_t>(periodMs, 1) * 1'000'000;
  const std::uint64_t serial = m_nextSerial++;
  const std::int64_t due = FirstDue(command, period);
  if (TimerEntry* t = FindTimer(command))
    *t = TimerEntry{command, period, due, serial, lateNs};
  else
    m_timers.push_back(TimerEntry{command, period, due, serial, lateNs});
  ArmTimerFd();
}

void CGuiLoop::RunOnceAt(Core::ICommand* command, std::int64_t dueNs) {
  if (command == nullptr) return;
  const TimerEntry entry{command, 0, dueNs, m_nextSerial++};
  if (TimerEntry* t = FindTimer(command))
    *t = entry;
  else
    m_timers.push_back(entry);
  ArmTimerFd();
}

void CGuiLoop::RemoveTimer(Core::ICommand* command) {
  m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(),
                                [command](const TimerEntry& t) { return t.command == command; }),
                 m_timers.end());
  ArmTimerFd();
}

void CGuiLoop::RunAtRoundEnd(Core::ICommand* command) {
  if (command == nullptr || std::find(m_roundEnd.begin(), m_roundEnd.end(), command) != m_roundEnd.end())
    return;
  m_roundEnd.push_back(command);
  // Outside a round (a host's timer called us): a host watching our descriptors
  // runs one for it.
  if (m_roundDepth == 0) m_queue->Wake();
}

void CGuiLoop::CancelRoundEnd(Core::ICommand* command) {
  m_roundEnd.erase(std::remove(m_roundEnd.begin(), m_roundEnd.end(), command), m_roundEnd.end());
}

bool CGuiLoop::RunRoundEnd() {
  // Commands asked for meanwhile run at the end of the next round.
  std::vector<Core::ICommand*> commands;
  commands.swap(m_roundEnd);
  for (Core::ICommand* command : commands) command->Execute();
  return !commands.empty();
}

int CGuiLoop::GetTimerFd() {
  if (!m_timerFd) {
    m_timerFd = std::make_unique<Platform::CTimerFd>();
    m_timerFdDue = -1;
    ArmTimerFd();
  }
  return m_timerFd->GetFd();
}

std::int64_t CGuiLoop::EarliestWake() const {
  if (m_timers.empty()) return -1;
  std::int64_t earliest = m_timers.front().dueNs + m_timers.front().lateNs;
  for (const TimerEntry& t : m_timers) earliest = std::min(earliest, t.dueNs + t.lateNs);
  return earliest;
}

void CGuiLoop::ArmTimerFd() {
  if (!m_timerFd) return;
  const std::int64_t earliest = EarliestWake();
  if (earliest == m_timerFdDue) return;
  m_timerFdDue = earliest;
  if (earliest < 0)
    m_timerFd->Disarm();
  else
    m_timerFd->ArmIn(earliest - Now());
}

std::vector<int> CGuiLoop::GetDescriptors() {
  std::vector<int> fds{m_queue->GetWakeFd(), GetTimerFd()};
  if (const int x = GetXConnectionFd(); x >= 0) fds.push_back(x);
  for (const WatchEntry& w : m_watches) fds.push_back(w.fd);
  return fds;
}

void CGuiLoop::AddDescriptor(int fd, Core::ICommand* command) {
  for (WatchEntry& w : m_watches)
    if (w.command == command) {
      w.fd = fd;
      return;
    }
  m_watches.push_back({fd, command, m_nextSerial++});
}

void CGuiLoop::RemoveDescriptor(Core::ICommand* command) {
  m_watches.erase(std::remove_if(m_watches.begin(), m_watches.end(),
                                 [command](const WatchEntry& w) { return w.command == command; }),
                  m_watches.end());
}

bool CGuiLoop::HasDescriptor(Core::ICommand* command) const {
  return std::any_of(m_watches.begin(), m_watches.end(),
                     [command](const WatchEntry& w) { return w.command == command; });
}

bool CGuiLoop::RunReadyDescriptors(const std::vector<int>& readable) {
  // The watches that were polled, by serial: one removed or replaced meanwhile is skipped.
  std::vector<std::pair<Core::ICommand*, std::uint64_t>> ready;
  for (const WatchEntry& w : m_watches)
    if (std::find(readable.begin(), readable.end(), w.fd) != readable.end())
      ready.emplace_back(w.command, w.serial);
  bool ran = false;
  for (const auto& entry : ready) {
    // Not a structured binding: C++20 lets a lambda capture those, clang 14 does not yet.
    const bool present = std::any_of(m_watches.begin(), m_watches.end(), [&entry](const WatchEntry& w) {
      return w.command == entry.first && w.serial == entry.second;
    });
    if (!present) continue;
    entry.first->Execute();
    ran = true;
  }
  return ran;
}

bool CGuiLoop::HasTimer(Core::ICommand* command) const {
  return std::any_of(m_timers.begin(), m_timers.end(),
                     [command](const TimerEntry& t) { return t.command == command; });
}

std::int64_t CGuiLoop::TimeToNextTimer() {
  if (m_timers.empty()) return -1;
  return std::max<std::int64_t>(EarliestWake() - Now(), 0);
}

bool CGuiLoop::RunDueTimers() {
  const std::int64_t now = Now();
  // Serials of the timers due now; each runs once, unless removed or re-added by
  // an earlier one meanwhile.
  std::vector<std::pair<Core::ICommand*, std::uint64_t>> due;
  for (TimerEntry& t : m_timers) {
    if (t.dueNs > now) continue;
    due.emplace_back(t.command, t.serial);
    if (t.periodNs == 0) continue;
    t.dueNs += t.periodNs;
    // A loop that fell behind skips the missed periods instead of bursting.
    if (t.dueNs <= now) t.dueNs = now + t.periodNs;
  }
  for (auto& [command, serial] : due) {
    TimerEntry* t = FindTimer(command);
    if (t == nullptr || t->serial != serial) continue;
    // Gone before it runs, so that it may ask for itself again.
    if (t->periodNs == 0) RemoveTimer(command);
    command->Execute();
  }
  return !due.empty();
}

bool CGuiLoop::RunOnce(std::int64_t timeoutNs) {
  const CXRoundScope errors;
  std::int64_t wait = timeoutNs;
  const std::int64_t timer = TimeToNextTimer();
  if (timer >= 0 && (wait < 0 || timer < wait)) wait = timer;
  // Before a wait the output goes out and what Xlib read already makes it none. A round that
  // does not wait (a host's, each time a descriptor is readable) leaves both to the events'
  // handling, whose look at the connection flushes too: one read of the socket less a round.
  if (wait != 0 && (FlushXConnection() || m_queue->GetPendingCount() > 0 || !m_roundEnd.empty())) wait = 0;

  const std::vector<int> readable = Wait(wait);

  ++m_roundDepth;
  // Only an arming that has come due can have made the descriptor readable.
  if (m_timerFd && m_timerFdDue >= 0 && m_timerFdDue <= Now()) {
    m_timerFd->Drain();
    m_timerFdDue = -2;
  }
  bool ran = HandleQueuedXEvents();
  if (!readable.empty() && RunReadyDescriptors(readable)) ran = true;
  if (m_queue->Pump() > 0) ran = true;
  if (RunDueTimers()) ran = true;
  // Last, so that what the events, calls and timers damaged reaches the screen now.
  if (RunRoundEnd()) ran = true;
  --m_roundDepth;
  // Events that Xlib read meanwhile sit in its queue, where no descriptor shows
  // them; and the timer descriptor follows the timers that ran.
  if (FlushXConnection() || !m_roundEnd.empty()) m_queue->Wake();
  ArmTimerFd();
  return ran;
}

bool CGuiLoop::RunOnceCaughtUp() {
  {
    // Errors the answer brings (a request on a window that went meanwhile) are contained.
    const CXRoundScope errors;
    SyncXConnection();
  }
  return RunOnce(0);
}

std::vector<int> CGuiLoop::Wait(std::int64_t waitNs) {
  std::vector<int> readable;
  // A round that does not wait polls only for the watched descriptors.
  if (waitNs == 0 && m_watches.empty()) return readable;
  std::vector<pollfd> fds;
  fds.reserve(2 + m_watches.size());
  fds.push_back(pollfd{m_queue->GetWakeFd(), POLLIN, 0});
  if (const int xfd = GetXConnectionFd(); xfd >= 0) fds.push_back(pollfd{xfd, POLLIN, 0});
  const std::size_t watched = fds.size();
  for (const WatchEntry& w : m_watches) fds.push_back(pollfd{w.fd, POLLIN, 0});
  timespec timeout{static_cast<time_t>(waitNs / 1'000'000'000), static_cast<long>(waitNs % 1'000'000'000)};
  ::ppoll(fds.data(), nfds_t(fds.size()), waitNs < 0 ? nullptr : &timeout, nullptr);
  for (std::size_t i = watched; i < fds.size(); ++i)
    if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) readable.push_back(fds[i].fd);
  return readable;
}

bool CGuiLoop::RunUntil(const std::function<bool()>& done, std::int64_t maxNs) {
  // Bounded by real time, so that a loop on a test clock still ends.
  const std::int64_t end = Platform::MonotonicNanoseconds() + maxNs;
  while (!done()) {
    const std::int64_t left = end - Platform::MonotonicNanoseconds();
    if (left <= 0) return done();
    RunOnce(std::min<std::int64_t>(left, 10'000'000));
  }
  return true;
}

void CGuiLoop::Run() {
  m_quit = false;
  while (!m_quit) RunOnce(-1);
  m_quit = false;
}

void CGuiLoop::Wake() { m_queue->Wake(); }

int CGuiLoop::GetDisplayFd() { return GetXConnectionFd(); }

}  // namespace Wexel::GUI

#include "core/MessageLoop.h"

#include <algorithm>
#include <limits>

namespace Wexel::System {

CMessageLoop::CMessageLoop(IMonotonicClock* clock)
    : m_clock(clock != nullptr ? clock : &GetSystemClock()),
      m_queue(CThreadMessageQueue::Create()),
      m_thread(&CMessageLoop::ThreadBody, this, false),
      m_serializer(this, true) {
  m_invoker.SetTarget(m_queue->CreateTarget(&m_invoker));
}

CMessageLoop::~CMessageLoop() {
  // The serializer leaves this provider before the timers go.
  m_serializer.SetTimerProvider(nullptr);
  Stop();
  m_thread.Wait(-1);
  CThreadMessageQueue::DestroyTarget(m_invoker.GetTarget());
  CLockScope lock(m_timersLock);
  m_ready.clear();
  m_timers.clear();
}

bool CMessageLoop::InvokeSync(Core::ICommand* command, bool owned) {
  return m_invoker.InvokeSync(command, owned);
}

bool CMessageLoop::InvokeAsync(Core::ICommand* command, bool owned) {
  return m_invoker.InvokeAsync(command, owned);
}

bool CMessageLoop::IsCurrentThread() {
  const std::uint32_t id = m_threadId.load();
  return id != 0 && m_alive.load() && id == CurrentThreadId();
}

void CMessageLoop::AddTimer(int periodMs, Core::ICommand* command) {
  if (command == nullptr) return;
  auto record = std::make_unique<TimerRecord>(m_clock);
  const std::int64_t periodTicks = static_cast<std::int64_t>(periodMs) * record->watch.GetFrequency() / 1000;
  {
    CLockScope lock(m_timersLock);
    auto it = m_timers.find(command);
    if (it != m_timers.end()) {
      TimerRecord& existing = *it->second;
      existing.watch.SetUserValue(0, periodTicks);
      existing.watch.Start();
      m_ready.erase(std::remove(m_ready.begin(), m_ready.end(), &existing), m_ready.end());
    } else {
      record->command = command;
      record->watch.SetUserValue(0, periodTicks);
      record->watch.Start();
      m_timers.emplace(command, std::move(record));
    }
  }
  Wake();
}

void CMessageLoop::RemoveTimer(Core::ICommand* command, bool destroy) {
  std::unique_ptr<TimerRecord> removed;
  {
    CLockScope lock(m_timersLock);
    auto it = m_timers.find(command);
    if (it != m_timers.end()) {
      removed = std::move(it->second);
      m_timers.erase(it);
      m_ready.erase(std::remove(m_ready.begin(), m_ready.end(), removed.get()), m_ready.end());
    }
  }
  if (removed) {
    std::unique_lock<std::mutex> tick(m_tickMutex);
    if (m_runningTimer == removed.get()) {
      if (IsCurrentThread()) {
        // Removed by a command running on the loop: the record (and the command,
        // when asked) goes once that command has returned.
        removed->removed = true;
        removed->destroyCommand = destroy;
        removed.release();
        return;
      }
      m_tickDone.wait(tick, [&] { return m_runningTimer != removed.get(); });
    }
  }
  if (destroy) delete command;
}

bool CMessageLoop::Start(float priority) {
  if (m_alive.load() && m_running.load()) return true;
  // A thread that was told to stop may still be on its way out.
  m_thread.Wait(-1);
  m_running = true;
  if (!m_thread.Start(priority)) {
    m_running = false;
    return false;
  }
  m_started.Wait(-1);
  return true;
}

void CMessageLoop::Stop() {
  if (!m_alive.load()) return;
  m_running = false;
  m_queue->Wake();
  if (IsCurrentThread()) return;
  m_thread.Wait(-1);
}

void CMessageLoop::Wake() { m_queue->Wake(); }

bool CMessageLoop::ThreadBody(void* self) {
  static_cast<CMessageLoop*>(self)->Run();
  return true;
}

void CMessageLoop::Run() {
  m_queue->Bind();
  m_threadId = CurrentThreadId();
  m_alive = true;
  m_started.Set();
  // Timers registered while the thread was stopped are looked at straight away.
  std::int64_t timeoutNs = 0;
  for (;;) {
    m_queue->WaitForMessages(timeoutNs);
    while (m_running.load()) {
      const bool call = m_queue->DispatchOne();
      const bool timer = RunDueTimer();
      if (!call && !timer) break;
    }
    if (!m_running.load()) break;
    timeoutNs = Schedule();
  }
  m_queue->Unbind();
  m_started.Reset();
  m_alive = false;
}

bool CMessageLoop::RunDueTimer() {
  TimerRecord* record;
  {
    CLockScope lock(m_timersLock);
    if (m_ready.empty()) return false;
    record = m_ready.front();
    m_ready.pop_front();
    {
      CLockScope recordLock(record->watch.GetLock());
      record->watch.Start();
    }
    std::lock_guard<std::mutex> tick(m_tickMutex);
    m_runningTimer = record;
  }
  record->command->Execute();
  std::unique_ptr<TimerRecord> removedMeanwhile;
  {
    std::lock_guard<std::mutex> tick(m_tickMutex);
    m_runningTimer = nullptr;
    if (record->removed) removedMeanwhile.reset(record);
  }
  m_tickDone.notify_all();
  if (removedMeanwhile && removedMeanwhile->destroyCommand) delete removedMeanwhile->command;
  return true;
}

std::int64_t CMessageLoop::Schedule() {
  const std::int64_t scanStart = m_clock->GetTicks();
  const std::int64_t frequency = m_clock->GetFrequency();
  std::int64_t smallest = std::numeric_limits<std::int64_t>::max();
  bool any;
  bool readyWaiting;
  {
    CLockScope lock(m_timersLock);
    for (auto& [command, record] : m_timers) {
      CLockScope recordLock(record->watch.GetLock());
      const std::int64_t period = record->watch.GetUserValue(0);
      std::int64_t remaining = period - record->watch.GetElapsedTicks();
      if (remaining < 1) {
        record->watch.RestartStopped();
        if (std::find(m_ready.begin(), m_ready.end(), record.get()) == m_ready.end())
          m_ready.push_back(record.get());
        remaining = 0;
      }
      smallest = std::min(smallest, remaining);
    }
    any = !m_timers.empty();
    readyWaiting = !m_ready.empty();
  }
  if (!any && !readyWaiting) return -1;
  const std::int64_t scanTime = m_clock->GetTicks() - scanStart;
  const std::int64_t waitTicks = (readyWaiting ? 0 : smallest) - scanTime;
  if (waitTicks <= 0) return 0;
  // Whole milliseconds, rounded to nearest, as the loop has always slept.
  const std::int64_t waitMs = static_cast<std::int64_t>(
      static_cast<double>(waitTicks) * 1000.0 / static_cast<double>(frequency) + 0.5);
  return waitMs * 1'000'000;
}

}  // namespace Wexel::System

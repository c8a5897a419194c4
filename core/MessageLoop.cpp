#include "core/MessageLoop.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <limits>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace Wexel::System {

class CMessageLoop::CCore : public virtual IThreadInvoker,
                            public virtual ITimerProvider,
                            public std::enable_shared_from_this<CCore> {
 public:
  explicit CCore(IMonotonicClock* clock);
  ~CCore() override;

  bool InvokeSync(Core::ICommand* command, bool owned) override {
    return m_invoker.InvokeSync(command, owned);
  }
  bool InvokeAsync(Core::ICommand* command, bool owned) override {
    return m_invoker.InvokeAsync(command, owned);
  }
  bool IsCurrentThread() override;
  void AddTimer(int periodMs, Core::ICommand* command) override;
  void RemoveTimer(Core::ICommand* command, bool destroy) override;

  bool Start(float priority);
  void Stop();
  bool IsRunning() const noexcept { return m_alive.load(); }
  void Wake() { m_queue->Wake(); }
  CTimerSerializer& GetTimerSerializer() noexcept { return m_serializer; }
  std::uint32_t GetThreadId() const noexcept { return m_threadId.load(); }
  bool SetThreadName(const char* name) { return m_thread.SetName(name); }

 private:
  struct TimerRecord {
    std::int64_t periodTicks = 0;
    std::int64_t dueTicks = 0;
    Core::ICommand* command = nullptr;
    bool removed = false;         // removed while its command ran on the loop
    bool destroyCommand = false;  // ... with destroy set
  };
  class CLoopInvoker : public CMessageTargetInvokerBase {};

  static bool ThreadBody(void* self);
  void Run();
  // Takes the first due timer and runs it; false when none was due.
  bool RunDueTimer();
  // Marks due timers; returns how long to wait in ns (-1: without limit).
  std::int64_t Schedule();
  // When a timer added now first falls due; under m_timersLock.
  std::int64_t FirstDue(const Core::ICommand* command, std::int64_t periodTicks, std::int64_t now) const;

  IMonotonicClock* m_clock;
  std::shared_ptr<CThreadMessageQueue> m_queue;
  CLoopInvoker m_invoker;

  std::unordered_map<Core::ICommand*, std::unique_ptr<TimerRecord>> m_timers;
  std::deque<TimerRecord*> m_ready;
  CCriticalSection m_timersLock;
  // The timer whose command runs now, and the threads waiting for it to return.
  TimerRecord* m_runningTimer = nullptr;
  std::vector<std::shared_ptr<CServedWait>> m_tickWaiters;
  std::mutex m_tickMutex;

  std::atomic<bool> m_running{false};
  std::atomic<bool> m_alive{false};
  CEvent m_started;
  CThread m_thread;
  std::atomic<std::uint32_t> m_threadId{0};
  CTimerSerializer m_serializer;
};

CMessageLoop::CCore::CCore(IMonotonicClock* clock)
    : m_clock(clock != nullptr ? clock : &GetSystemClock()),
      m_queue(CThreadMessageQueue::Create()),
      m_thread(&CCore::ThreadBody, this, false),
      m_serializer(this, true) {
  m_invoker.SetTarget(m_queue->CreateTarget(&m_invoker));
}

CMessageLoop::CCore::~CCore() {
  // The serializer leaves this provider before the timers go.
  m_serializer.SetTimerProvider(nullptr);
  // Runs on the loop's thread only when the loop was destroyed by one of its own
  // commands; the thread has left its loop then.
  Stop();
  CThreadMessageQueue::DestroyTarget(m_invoker.GetTarget());
  CLockScope lock(m_timersLock);
  m_ready.clear();
  m_timers.clear();
}

bool CMessageLoop::CCore::IsCurrentThread() {
  const std::uint32_t id = m_threadId.load();
  return id != 0 && m_alive.load() && id == CurrentThreadId();
}

void CMessageLoop::CCore::AddTimer(int periodMs, Core::ICommand* command) {
  if (command == nullptr) return;
  const std::int64_t periodTicks = static_cast<std::int64_t>(periodMs) * m_clock->GetFrequency() / 1000;
  {
    CLockScope lock(m_timersLock);
    const std::int64_t due = FirstDue(command, periodTicks, m_clock->GetTicks());
    auto it = m_timers.find(command);
    if (it != m_timers.end()) {
      TimerRecord& existing = *it->second;
      existing.periodTicks = periodTicks;
      existing.dueTicks = due;
      m_ready.erase(std::remove(m_ready.begin(), m_ready.end(), &existing), m_ready.end());
    } else {
      auto record = std::make_unique<TimerRecord>();
      record->command = command;
      record->periodTicks = periodTicks;
      record->dueTicks = due;
      m_timers.emplace(command, std::move(record));
    }
  }
  Wake();
}

void CMessageLoop::CCore::RemoveTimer(Core::ICommand* command, bool destroy) {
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
  std::shared_ptr<CServedWait> tickReturned;
  if (removed) {
    std::lock_guard<std::mutex> tick(m_tickMutex);
    if (m_runningTimer == removed.get()) {
      if (IsCurrentThread()) {
        // Removed by a command running on the loop: the record (and the command,
        // when asked) goes once that command has returned.
        removed->removed = true;
        removed->destroyCommand = destroy;
        removed.release();
        return;
      }
      tickReturned = std::make_shared<CServedWait>();
      m_tickWaiters.push_back(tickReturned);
    }
  }
  // The running command may call this thread synchronously before it returns.
  if (tickReturned) tickReturned->Wait(-1);
  if (destroy) delete command;
}

bool CMessageLoop::CCore::Start(float priority) {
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

void CMessageLoop::CCore::Stop() {
  if (m_alive.load()) {
    m_running = false;
    m_queue->Wake();
  }
  if (m_thread.IsCurrentThread()) return;
  // Also waits for a thread that is past its loop but has not ended yet, and
  // serves this thread's queue meanwhile: the loop's last command may call it.
  m_thread.Wait(-1);
}

bool CMessageLoop::CCore::ThreadBody(void* self) {
  static_cast<CCore*>(self)->Run();
  return true;
}

void CMessageLoop::CCore::Run() {
  // Held until the loop has ended, whoever drops the loop meanwhile.
  const std::shared_ptr<CCore> keepAlive = shared_from_this();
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
  // Synchronous calls still queued fail, and new ones are refused from now on.
  m_queue->Unbind();
  m_started.Reset();
  m_alive = false;
}

bool CMessageLoop::CCore::RunDueTimer() {
  TimerRecord* record;
  {
    CLockScope lock(m_timersLock);
    if (m_ready.empty()) return false;
    record = m_ready.front();
    m_ready.pop_front();
    std::lock_guard<std::mutex> tick(m_tickMutex);
    m_runningTimer = record;
  }
  record->command->Execute();
  std::unique_ptr<TimerRecord> removedMeanwhile;
  std::vector<std::shared_ptr<CServedWait>> waiters;
  {
    std::lock_guard<std::mutex> tick(m_tickMutex);
    m_runningTimer = nullptr;
    if (record->removed) removedMeanwhile.reset(record);
    waiters.swap(m_tickWaiters);
  }
  for (auto& waiter : waiters) waiter->Signal();
  if (removedMeanwhile && removedMeanwhile->destroyCommand) delete removedMeanwhile->command;
  return true;
}

std::int64_t CMessageLoop::CCore::Schedule() {
  const std::int64_t scanStart = m_clock->GetTicks();
  const std::int64_t frequency = m_clock->GetFrequency();
  std::int64_t smallest = std::numeric_limits<std::int64_t>::max();
  bool any;
  bool readyWaiting;
  {
    CLockScope lock(m_timersLock);
    for (auto& [command, record] : m_timers) {
      std::int64_t remaining = record->dueTicks - scanStart;
      if (remaining < 1) {
        if (std::find(m_ready.begin(), m_ready.end(), record.get()) == m_ready.end())
          m_ready.push_back(record.get());
        // The next round keeps the timer's phase; periods missed meanwhile are skipped.
        record->dueTicks += record->periodTicks;
        if (record->dueTicks <= scanStart) record->dueTicks = scanStart + record->periodTicks;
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
  // Whole milliseconds, rounded up: a wake before the time would only sleep again.
  const std::int64_t waitMs = (waitTicks * 1000 + frequency - 1) / frequency;
  return waitMs * 1'000'000;
}

std::int64_t CMessageLoop::CCore::FirstDue(const Core::ICommand* command, std::int64_t periodTicks,
                                           std::int64_t now) const {
  for (const auto& [other, record] : m_timers) {
    if (other == command || periodTicks <= 0 || record->periodTicks <= 0) continue;
    const std::int64_t step = std::min(record->periodTicks, periodTicks);
    if (std::max(record->periodTicks, periodTicks) % step != 0) continue;
    // The other timer's last round at or before a period from now: from then on one wake
    // serves both, and the first run never comes later than its period.
    const std::int64_t offset = now + periodTicks - record->dueTicks;
    const std::int64_t rounds = offset >= 0 ? offset / step : -((-offset + step - 1) / step);
    return record->dueTicks + rounds * step;
  }
  return now + periodTicks;
}

CMessageLoop::CMessageLoop(IMonotonicClock* clock) : m_core(std::make_shared<CCore>(clock)) {}

// On another thread the loop ends here and the core goes with the last reference;
// on the loop's own thread the core outlives this object until the loop has ended.
CMessageLoop::~CMessageLoop() { m_core->Stop(); }

bool CMessageLoop::InvokeSync(Core::ICommand* command, bool owned) {
  return m_core->InvokeSync(command, owned);
}

bool CMessageLoop::InvokeAsync(Core::ICommand* command, bool owned) {
  return m_core->InvokeAsync(command, owned);
}

bool CMessageLoop::IsCurrentThread() { return m_core->IsCurrentThread(); }

void CMessageLoop::AddTimer(int periodMs, Core::ICommand* command) { m_core->AddTimer(periodMs, command); }

void CMessageLoop::RemoveTimer(Core::ICommand* command, bool destroy) {
  m_core->RemoveTimer(command, destroy);
}

bool CMessageLoop::Start(float priority) { return m_core->Start(priority); }

void CMessageLoop::Stop() { m_core->Stop(); }

bool CMessageLoop::IsRunning() const noexcept { return m_core->IsRunning(); }

void CMessageLoop::Wake() { m_core->Wake(); }

CTimerSerializer& CMessageLoop::GetTimerSerializer() noexcept { return m_core->GetTimerSerializer(); }

std::uint32_t CMessageLoop::GetThreadId() const noexcept { return m_core->GetThreadId(); }

bool CMessageLoop::SetThreadName(const char* name) { return m_core->SetThreadName(name); }

}  // namespace Wexel::System

/*
 * Runs a body function on a std::thread and lets other threads wait for its end. Start and the new
 * thread shake hands through a shared State: the thread registers its identifier and reports
 * started, Start records the identifier and answers go, and then the body runs. Afterwards the
 * thread leaves the registry and Finish releases the waiters. Stop, Wait, StopAndJoin and
 * WaitForThread wait through State::WaitFinished, which serves the caller's queue meanwhile; a
 * bare join would not.
 */
#include "core/Thread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <system_error>
#include <vector>

#include "core/ProcessWide.h"
#include "core/ThreadMessageQueue.h"

namespace Wexel::System {

// Shared by the CThread object, its thread and the registry, so it outlives a CThread that its own
// body destroys. The mutex guards everything except stopRequested, which is atomic.
struct CThread::State {
  std::mutex mutex;
  std::condition_variable changed;
  bool started = false;
  bool finished = false;
  bool go = false;  // set once Start has recorded the identifier
  std::uint32_t threadId = 0;
  std::atomic<bool> stopRequested{false};
  // Threads waiting for the end; they serve their queues meanwhile.
  std::vector<std::shared_ptr<CServedWait>> waiters;

  // False when the thread has ended already or it is the calling thread.
  bool AddWaiter(const std::shared_ptr<CServedWait>& waiter) {
    std::lock_guard<std::mutex> lock(mutex);
    // Checked and added under one lock: Finish either finds the waiter in the list or has already
    // set finished, so no waiter is left unsignalled.
    if (finished || threadId == CurrentThreadId()) return false;
    waiters.push_back(waiter);
    return true;
  }
  void RemoveWaiter(const std::shared_ptr<CServedWait>& waiter) {
    std::lock_guard<std::mutex> lock(mutex);
    waiters.erase(std::remove(waiters.begin(), waiters.end(), waiter), waiters.end());
  }
  void Finish() {
    std::vector<std::shared_ptr<CServedWait>> released;
    {
      std::lock_guard<std::mutex> lock(mutex);
      finished = true;
      released.swap(waiters);
    }
    changed.notify_all();
    for (auto& waiter : released) waiter->Signal();
  }
  // Waits for the end while serving the calling thread's queue, so that a body
  // that calls this thread synchronously before it ends cannot deadlock with it.
  bool WaitFinished(int milliseconds) {
    auto waiter = std::make_shared<CServedWait>();
    if (!AddWaiter(waiter)) {
      std::lock_guard<std::mutex> lock(mutex);
      return finished;
    }
    if (waiter->Wait(milliseconds)) return true;
    RemoveWaiter(waiter);
    // Read again after a timeout, as the thread may have finished between the end of the wait and
    // the removal.
    std::lock_guard<std::mutex> lock(mutex);
    return finished;
  }
};

namespace {

// The running threads started by CThread, by identifier, for WaitForThread. Process-wide,
// not a static object: a thread may end after the static destructors ran (a host that
// releases an instance from its own), and it still takes itself off the list.
struct Registry {
  std::mutex mutex;
  std::map<std::uint32_t, std::shared_ptr<void>> threads;
  bool InUse() {
    std::lock_guard<std::mutex> lock(mutex);
    return !threads.empty();
  }
};

Registry& GetRegistry() { return TProcessWide<Registry>::Get(); }

void ApplyPriority(float priority) noexcept {
  const int level = ThreadPriorityLevel(priority);
  if (level == 0) {
    sched_param param{};
    param.sched_priority = 0;
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &param);
    return;
  }
  // Linux has per-thread nice values; raising above normal needs privileges and
  // then quietly stays at normal.
  static constexpr int kNice[7] = {19, 10, 5, 0, -5, -10, -20};
  // On Linux this changes the one thread with that id. Priority 0.9 gives level 5 and nice -10;
  // 0.5 gives level 3 and nice 0.
  setpriority(PRIO_PROCESS, static_cast<id_t>(CurrentThreadId()), kNice[level]);
}

}  // namespace

std::uint32_t CurrentThreadId() noexcept { return static_cast<std::uint32_t>(syscall(SYS_gettid)); }

bool IsSameThread(std::uint32_t a, std::uint32_t b) noexcept { return a == b; }

int ThreadPriorityLevel(float priority) noexcept {
  const float p = std::clamp(priority, 0.0f, 1.0f);
  // Truncates, so the top level needs the full 1.0: 0.99 gives 5.94, hence 5.
  return static_cast<int>(6.0f * p);
}

void WaitForThread(std::uint32_t threadId) {
  std::shared_ptr<CThread::State> state;
  {
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto it = registry.threads.find(threadId);
    if (it == registry.threads.end()) return;
    state = std::static_pointer_cast<CThread::State>(it->second);
  }
  if (threadId == CurrentThreadId()) return;
  // The registry lock must be gone by now: the ending thread takes it to remove itself before it
  // calls Finish, so waiting under it would deadlock.
  state->WaitFinished(-1);
}

CThread::CThread(ThreadBody body, void* userData, bool start) : m_body(body), m_userData(userData) {
  if (start) Start(-1.0f);
}

bool CThread::Start(float priority) {
  if (m_thread.joinable()) {
    if (IsRunning()) return false;
    // The earlier thread has finished but was not joined; assigning to a joinable std::thread
    // would terminate the process.
    m_thread.join();
  }
  auto state = std::make_shared<State>();
  // Copies the body, its data and the state instead of capturing this, since the body may destroy
  // its own CThread.
  auto main = [state, body = m_body, userData = m_userData, priority]() {
    const std::uint32_t id = CurrentThreadId();
    {
      Registry& registry = GetRegistry();
      std::lock_guard<std::mutex> lock(registry.mutex);
      registry.threads[id] = state;
    }
    if (priority >= 0.0f) ApplyPriority(priority);
    {
      std::lock_guard<std::mutex> lock(state->mutex);
      state->threadId = id;
      state->started = true;
    }
    state->changed.notify_all();
    {
      std::unique_lock<std::mutex> lock(state->mutex);
      // Holds the body back until Start has stored m_state and m_threadId, which IsStopRequested
      // and IsCurrentThread read when the body calls them.
      state->changed.wait(lock, [&] { return state->go; });
    }

    if (body) body(userData);

    {
      // Leaves the registry before Finish, so that whoever Finish releases no longer finds this
      // thread there.
      Registry& registry = GetRegistry();
      std::lock_guard<std::mutex> lock(registry.mutex);
      auto it = registry.threads.find(id);
      if (it != registry.threads.end() && it->second == state) registry.threads.erase(it);
    }
    state->Finish();
  };
  try {
    m_thread = std::thread(main);
  } catch (const std::system_error&) {
    return false;
  }
  m_state = state;
  {
    std::unique_lock<std::mutex> lock(state->mutex);
    state->changed.wait(lock, [&] { return state->started; });
    m_threadId = state->threadId;
    state->go = true;
  }
  state->changed.notify_all();
  return true;
}

bool CThread::Stop() {
  if (!m_state) return false;
  RequestStop();
  if (IsCurrentThread()) return false;
  m_state->WaitFinished(-1);
  if (m_thread.joinable()) m_thread.join();
  return true;
}

bool CThread::Wait(int milliseconds) {
  if (!m_state) return true;
  if (IsCurrentThread()) return false;
  if (!m_state->WaitFinished(milliseconds)) return false;
  if (m_thread.joinable()) m_thread.join();
  return true;
}

std::uint32_t CThread::GetThreadId() const { return m_threadId; }

bool CThread::SetName(const char* name) {
  if (!m_thread.joinable() || !name) return false;
  char kept[16] = {};
  // Linux rejects names above 16 bytes including the terminator, so 15 are copied and the zeroed
  // array supplies the terminator.
  std::strncpy(kept, name, sizeof kept - 1);
  return pthread_setname_np(m_thread.native_handle(), kept) == 0;
}

bool CThread::IsCurrentThread() const { return m_threadId != 0 && m_threadId == CurrentThreadId(); }

void CThread::RequestStop() noexcept {
  if (m_state) m_state->stopRequested.store(true, std::memory_order_release);
}

bool CThread::IsStopRequested() const noexcept {
  return m_state && m_state->stopRequested.load(std::memory_order_acquire);
}

bool CThread::IsRunning() const noexcept {
  if (!m_state) return false;
  std::lock_guard<std::mutex> lock(m_state->mutex);
  return !m_state->finished;
}

void CThread::StopAndJoin() noexcept {
  RequestStop();
  // A second call ends here, as when a derived destructor has already joined and the base
  // destructor calls again.
  if (!m_thread.joinable()) return;
  if (IsCurrentThread()) {
    // Destroyed by its own body: it cannot join itself; let it finish alone.
    m_thread.detach();
  } else {
    if (m_state) m_state->WaitFinished(-1);
    m_thread.join();
  }
}

CThread::~CThread() { StopAndJoin(); }

CCommandThread::CCommandThread(Core::ICommand* command, int ownership, bool start)
    : CThread(&CCommandThread::Run, this, false), m_command(command, ownership) {
  // Started here and not by the base constructor, because Run reads m_command, which is built
  // after the base.
  if (start) Start(-1.0f);
}

// The join must happen here: m_command is destroyed before the base destructor runs.
CCommandThread::~CCommandThread() { StopAndJoin(); }

bool CCommandThread::Run(void* self) {
  Core::ICommand* command = static_cast<CCommandThread*>(self)->m_command.Get();
  if (command) command->Execute();
  return false;
}

}  // namespace Wexel::System

#include "core/ThreadMessageQueue.h"

#include <algorithm>
#include <chrono>
#include <unordered_map>
#include <vector>

#include "core/ProcessWide.h"
#include "core/Thread.h"

namespace Wexel::System {

struct CThreadMessageQueue::SyncState {
  // The waiter's mutex and condition: those of its own queue, so that messages
  // sent to it wake it too, or the two below when it has no queue.
  std::mutex* mutex = nullptr;
  std::condition_variable* changed = nullptr;
  bool done = false;
  bool handled = false;
  std::mutex ownMutex;
  std::condition_variable ownChanged;
};

namespace {

struct TargetEntry {
  IMessageHandler* handler;
  std::weak_ptr<CThreadMessageQueue> queue;
  std::recursive_mutex dispatchLock;  // held while the handler runs
  bool alive = true;                  // guarded by dispatchLock
  // Threads waiting for a running handler to return; the handler's end releases
  // the dispatch lock and signals them under this mutex.
  std::mutex waitersMutex;
  std::vector<std::shared_ptr<CServedWait>> waiters;
};

struct TargetRegistry {
  std::mutex mutex;
  std::unordered_map<MessageTarget, std::shared_ptr<TargetEntry>> targets;
  MessageTarget next = 1;
  // Kept at the module's last exit while a target remains.
  bool InUse() const noexcept { return !targets.empty(); }
};

// Not a static object: targets may be used by threads that outlive static destruction.
TargetRegistry& GetTargetRegistry() { return TProcessWide<TargetRegistry>::Get(); }

std::shared_ptr<TargetEntry> FindTarget(MessageTarget target) {
  TargetRegistry& registry = GetTargetRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  auto it = registry.targets.find(target);
  return it == registry.targets.end() ? nullptr : it->second;
}

thread_local CThreadMessageQueue* t_current = nullptr;

// Keeps the queue that ForCurrentThread made and unbinds it when the thread ends.
struct ThreadQueueHolder {
  std::shared_ptr<CThreadMessageQueue> queue;
  ~ThreadQueueHolder() {
    if (queue) queue->Unbind();
  }
};
thread_local ThreadQueueHolder t_holder;

}  // namespace

std::shared_ptr<CThreadMessageQueue> CThreadMessageQueue::Create() {
  return std::shared_ptr<CThreadMessageQueue>(new CThreadMessageQueue());
}

std::shared_ptr<CThreadMessageQueue> CThreadMessageQueue::ForCurrentThread() {
  if (t_current != nullptr) return t_current->shared_from_this();
  if (!t_holder.queue) t_holder.queue = Create();
  t_holder.queue->Bind();
  return t_holder.queue;
}

CThreadMessageQueue* CThreadMessageQueue::Current() noexcept { return t_current; }

CThreadMessageQueue::~CThreadMessageQueue() {
  // Senders hold the queue while they wait, so none can be left here; posted
  // messages are simply dropped.
  if (t_current == this) t_current = nullptr;
}

bool CThreadMessageQueue::Bind() {
  const std::uint32_t self = CurrentThreadId();
  if (t_current != nullptr && t_current != this) return false;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_ownerThread != 0 && m_ownerThread != self) return false;
    m_ownerThread = self;
  }
  t_current = this;
  // Messages may have been posted while no thread owned the queue.
  m_wakeFd.Signal();
  return true;
}

void CThreadMessageQueue::Unbind() {
  if (!IsOwnerThread()) return;
  std::vector<SyncState*> failed;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ownerThread = 0;
    for (auto it = m_messages.begin(); it != m_messages.end();) {
      if (it->sync != nullptr) {
        failed.push_back(it->sync);
        it = m_messages.erase(it);
      } else {
        ++it;
      }
    }
  }
  if (t_current == this) t_current = nullptr;
  for (SyncState* sync : failed) Complete(sync, false);
}

bool CThreadMessageQueue::IsOwnerThread() const noexcept {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_ownerThread != 0 && m_ownerThread == CurrentThreadId();
}

std::uint32_t CThreadMessageQueue::GetOwnerThreadId() const noexcept {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_ownerThread;
}

MessageTarget CThreadMessageQueue::CreateTarget(IMessageHandler* handler) {
  auto entry = std::make_shared<TargetEntry>();
  entry->handler = handler;
  entry->queue = weak_from_this();
  TargetRegistry& registry = GetTargetRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  const MessageTarget target = registry.next++;
  registry.targets.emplace(target, std::move(entry));
  return target;
}

void CThreadMessageQueue::DestroyTarget(MessageTarget target) {
  std::shared_ptr<TargetEntry> entry;
  {
    TargetRegistry& registry = GetTargetRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto it = registry.targets.find(target);
    if (it == registry.targets.end()) return;
    entry = std::move(it->second);
    registry.targets.erase(it);
  }
  // A handler running on another thread may call this thread synchronously before
  // it returns: wait for it while serving this thread's queue.
  for (;;) {
    auto waiter = std::make_shared<CServedWait>();
    {
      std::lock_guard<std::mutex> waiters(entry->waitersMutex);
      if (entry->dispatchLock.try_lock()) break;
      entry->waiters.push_back(waiter);
    }
    waiter->Wait(-1);
  }
  entry->alive = false;
  entry->dispatchLock.unlock();
}

bool CThreadMessageQueue::TargetExists(MessageTarget target) {
  return target != 0 && FindTarget(target) != nullptr;
}

std::uint32_t CThreadMessageQueue::GetTargetThreadId(MessageTarget target) {
  auto entry = FindTarget(target);
  if (!entry) return 0;
  auto queue = entry->queue.lock();
  return queue ? queue->GetOwnerThreadId() : 0;
}

bool CThreadMessageQueue::Push(const Message& message) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Nobody would ever answer a send to a queue without an owner.
    if (message.sync != nullptr && m_ownerThread == 0) return false;
    m_messages.push_back(message);
    m_changed.notify_all();
  }
  m_wakeFd.Signal();
  return true;
}

bool CThreadMessageQueue::PostMessage(MessageTarget target, std::uint32_t message, std::uintptr_t param1,
                                      std::intptr_t param2) {
  auto entry = FindTarget(target);
  if (!entry) return false;
  auto queue = entry->queue.lock();
  return queue && queue->Push(Message{target, message, param1, param2, nullptr});
}

bool CThreadMessageQueue::SendMessage(MessageTarget target, std::uint32_t message, std::uintptr_t param1,
                                      std::intptr_t param2) {
  auto entry = FindTarget(target);
  if (!entry) return false;
  auto queue = entry->queue.lock();
  if (!queue) return false;
  if (queue->IsOwnerThread()) {
    SyncState inline_;
    inline_.mutex = &inline_.ownMutex;
    inline_.changed = &inline_.ownChanged;
    queue->Dispatch(Message{target, message, param1, param2, &inline_});
    return inline_.handled;
  }
  SyncState sync;
  CThreadMessageQueue* waiter = t_current;
  if (waiter != nullptr) {
    sync.mutex = &waiter->m_mutex;
    sync.changed = &waiter->m_changed;
  } else {
    sync.mutex = &sync.ownMutex;
    sync.changed = &sync.ownChanged;
  }
  if (!queue->Push(Message{target, message, param1, param2, &sync})) return false;
  if (waiter != nullptr) {
    waiter->WaitServing(sync);
  } else {
    std::unique_lock<std::mutex> lock(sync.ownMutex);
    sync.ownChanged.wait(lock, [&] { return sync.done; });
  }
  return sync.handled;
}

void CThreadMessageQueue::WaitServing(SyncState& sync) { WaitServing(sync.done, {}, false); }

bool CThreadMessageQueue::WaitServing(const bool& done, std::chrono::steady_clock::time_point deadline,
                                      bool limited) {
  std::unique_lock<std::mutex> lock(m_mutex);
  while (!done) {
    auto it = std::find_if(m_messages.begin(), m_messages.end(),
                           [](const Message& m) { return m.sync != nullptr; });
    if (it != m_messages.end()) {
      const Message message = *it;
      m_messages.erase(it);
      lock.unlock();
      Dispatch(message);
      lock.lock();
      continue;
    }
    if (!limited)
      m_changed.wait(lock);
    else if (m_changed.wait_until(lock, deadline) == std::cv_status::timeout)
      return done;
  }
  return true;
}

void CThreadMessageQueue::Complete(SyncState* sync, bool handled) {
  // Nothing of the state is touched after the waiter's mutex is released: the
  // waiter may return and drop it at once.
  std::lock_guard<std::mutex> lock(*sync->mutex);
  sync->handled = handled;
  sync->done = true;
  sync->changed->notify_all();
}

void CThreadMessageQueue::Dispatch(const Message& message) {
  struct CompleteOnExit {
    SyncState* sync;
    bool handled = false;
    ~CompleteOnExit() {
      if (sync != nullptr) Complete(sync, handled);
    }
  } completion{message.sync};
  auto entry = FindTarget(message.target);
  if (!entry) return;
  struct Unlock {
    TargetEntry& entry;
    ~Unlock() {
      std::vector<std::shared_ptr<CServedWait>> released;
      {
        std::lock_guard<std::mutex> waiters(entry.waitersMutex);
        entry.dispatchLock.unlock();
        released.swap(entry.waiters);
      }
      for (auto& waiter : released) waiter->Signal();
    }
  };
  entry->dispatchLock.lock();
  const Unlock unlock{*entry};
  if (!entry->alive) return;
  completion.handled = true;
  entry->handler->HandleMessage(message.target, message.message, message.param1, message.param2);
}

bool CThreadMessageQueue::DispatchOne() {
  Message message;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_messages.empty() || m_ownerThread != CurrentThreadId()) return false;
    message = m_messages.front();
    m_messages.pop_front();
  }
  Dispatch(message);
  return true;
}

std::size_t CThreadMessageQueue::Pump() {
  m_wakeFd.Drain();
  std::size_t count;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    count = m_messages.size();
  }
  std::size_t ran = 0;
  while (ran < count && DispatchOne()) ++ran;
  return ran;
}

bool CThreadMessageQueue::WaitForMessages(std::int64_t timeoutNs) {
  std::unique_lock<std::mutex> lock(m_mutex);
  auto ready = [this] { return !m_messages.empty() || m_wakeRequested; };
  if (timeoutNs < 0)
    m_changed.wait(lock, ready);
  else if (timeoutNs > 0)
    // No time at all is only a look: a wait would still cost a call into the kernel.
    m_changed.wait_for(lock, std::chrono::nanoseconds(timeoutNs), ready);
  m_wakeRequested = false;
  return !m_messages.empty();
}

void CThreadMessageQueue::Wake() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_wakeRequested = true;
    m_changed.notify_all();
  }
  m_wakeFd.Signal();
}

std::size_t CThreadMessageQueue::GetPendingCount() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_messages.size();
}

CServedWait::CServedWait() {
  if (CThreadMessageQueue* queue = CThreadMessageQueue::Current()) m_queue = queue->shared_from_this();
}

void CServedWait::Signal() {
  if (m_queue) {
    std::lock_guard<std::mutex> lock(m_queue->m_mutex);
    m_done = true;
    m_queue->m_changed.notify_all();
  } else {
    std::lock_guard<std::mutex> lock(m_ownMutex);
    m_done = true;
    m_ownChanged.notify_all();
  }
}

bool CServedWait::Wait(int milliseconds) {
  const bool limited = milliseconds >= 0;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(limited ? milliseconds : 0);
  // Only the owner serves its queue; a queue that lost its thread is just waited on.
  if (m_queue && m_queue->IsOwnerThread()) return m_queue->WaitServing(m_done, deadline, limited);
  std::mutex& mutex = m_queue ? m_queue->m_mutex : m_ownMutex;
  std::condition_variable& changed = m_queue ? m_queue->m_changed : m_ownChanged;
  std::unique_lock<std::mutex> lock(mutex);
  if (!limited) {
    changed.wait(lock, [&] { return m_done; });
    return true;
  }
  return changed.wait_until(lock, deadline, [&] { return m_done; });
}

}  // namespace Wexel::System

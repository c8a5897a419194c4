/*
 * Turns ticks on one thread into runs of commands on another. An adapter's tick posts a
 * CDeliveryCall to the invoker; there the call finds the owner through the liveness record, marks
 * the delivery, runs the command and clears the mark. Removing a command or destroying the object
 * first turns later calls into no-ops, then waits for a run in progress on another thread.
 */
#include "core/TimerWithThreadSynchronization.h"

#include "core/Command.h"
#include "core/Thread.h"

namespace Wexel::System {

namespace {

// The posted call: delivers the command through the synchronisation object while
// that object lives.
class CDeliveryCall : public virtual Core::ICommand {
 public:
  CDeliveryCall(std::weak_ptr<CTimerWithThreadSynchronization::Liveness> liveness, Core::ICommand* command)
      : m_liveness(std::move(liveness)), m_command(command) {}
  void Execute() override {
    CTimerWithThreadSynchronization* owner;
    {
      // Declared before the lock, so the record outlives the unlocking of its mutex.
      auto liveness = m_liveness.lock();
      if (!liveness) return;
      std::lock_guard<std::mutex> lock(liveness->mutex);
      owner = liveness->owner;
      // Marked as delivering before the lock goes, so a destructor waits for it.
      if (owner == nullptr || !owner->BeginDelivery(m_command)) return;
    }
    // Clears the mark also when the command throws, or waiters would never be released.
    struct Done {
      CTimerWithThreadSynchronization* owner;
      ~Done() { owner->EndDelivery(); }
    } done{owner};
    m_command->Execute();
  }

 private:
  std::weak_ptr<CTimerWithThreadSynchronization::Liveness> m_liveness;
  Core::ICommand* m_command;
};

}  // namespace

void CThreadSyncCommandAdapter::Execute() {
  {
    CLockScope lock(*this);
    // A posted call that never runs thus holds the command back for 16 ticks at most.
    if (!m_ready && m_skippedTicks < kMaxDroppedTicks) {
      ++m_skippedTicks;
      return;
    }
    // Cleared before posting: the call may run, and set it again, before InvokeAsync returns.
    m_ready = false;
    m_skippedTicks = 0;
  }
  auto* call = new CDeliveryCall(m_owner->GetLiveness(), m_command);
  // A call that cannot be posted will never set the flag back: do it now.
  if (m_owner->GetInvoker() == nullptr || !m_owner->GetInvoker()->InvokeAsync(call, true)) SetReady();
}

void CThreadSyncCommandAdapter::SetReady() {
  CLockScope lock(*this);
  m_ready = true;
}

CTimerWithThreadSynchronization::~CTimerWithThreadSynchronization() {
  {
    std::lock_guard<std::mutex> lock(m_liveness->mutex);
    m_liveness->owner = nullptr;
  }
  // A delivery running on another thread finishes first.
  WaitForDelivery([](Core::ICommand* delivering) { return delivering != nullptr; });
  CLockScope lock(m_mapLock);
  for (auto& [command, adapter] : m_adapters) {
    if (m_provider != nullptr)
      m_provider->RemoveTimer(adapter, true);
    else
      delete adapter;
  }
  m_adapters.clear();
}

void CTimerWithThreadSynchronization::AddTimer(int periodMs, Core::ICommand* command) {
  if (command == nullptr) return;
  CThreadSyncCommandAdapter* adapter;
  {
    CLockScope lock(m_mapLock);
    auto it = m_adapters.find(command);
    if (it == m_adapters.end())
      it = m_adapters.emplace(command, new CThreadSyncCommandAdapter(command, this)).first;
    adapter = it->second;
  }
  if (m_provider != nullptr) m_provider->AddTimer(periodMs, adapter);
}

void CTimerWithThreadSynchronization::RemoveTimer(Core::ICommand* command, bool destroy) {
  CThreadSyncCommandAdapter* adapter = nullptr;
  {
    CLockScope lock(m_mapLock);
    auto it = m_adapters.find(command);
    if (it != m_adapters.end()) {
      adapter = it->second;
      // Calls already posted find no entry in BeginDelivery and are dropped.
      m_adapters.erase(it);
    }
  }
  if (adapter != nullptr) {
    if (m_provider != nullptr)
      m_provider->RemoveTimer(adapter, true);
    else
      delete adapter;
  }
  // A delivery of this command running on another thread finishes first.
  if (command != nullptr)
    WaitForDelivery([command](Core::ICommand* delivering) { return delivering == command; });
  if (destroy) delete command;
}

// Takes the steps of CDeliveryCall without the liveness check, so the caller must keep this object
// alive.
void CTimerWithThreadSynchronization::Deliver(Core::ICommand* command) {
  if (!BeginDelivery(command)) return;
  struct Done {
    CTimerWithThreadSynchronization* self;
    ~Done() { self->EndDelivery(); }
  } done{this};
  command->Execute();
}

bool CTimerWithThreadSynchronization::BeginDelivery(Core::ICommand* command) {
  // Held until the mark is set: RemoveTimer either erases the entry first, so this returns false,
  // or finds the mark when it waits.
  CLockScope lock(m_mapLock);
  auto it = m_adapters.find(command);
  if (it == m_adapters.end()) return false;
  // Set before the run, so a tick during it can post the next call.
  it->second->SetReady();
  std::lock_guard<std::mutex> delivery(m_deliveryMutex);
  m_delivering = command;
  m_deliveringThread = CurrentThreadId();
  return true;
}

void CTimerWithThreadSynchronization::EndDelivery() {
  std::vector<std::shared_ptr<CServedWait>> waiters;
  {
    std::lock_guard<std::mutex> delivery(m_deliveryMutex);
    m_delivering = nullptr;
    m_deliveringThread = 0;
    waiters.swap(m_deliveryWaiters);
  }
  // Uses only the local list, as the object may be destroyed once the lock is gone.
  for (auto& waiter : waiters) waiter->Signal();
}

template <class Predicate>
void CTimerWithThreadSynchronization::WaitForDelivery(Predicate delivering) {
  for (;;) {
    // A new one each round, since a wait stays signalled and another delivery may have begun by
    // the time this thread wakes.
    auto waiter = std::make_shared<CServedWait>();
    {
      std::lock_guard<std::mutex> lock(m_deliveryMutex);
      // Waiting for a delivery on this very thread would never end. Test and registration share
      // one lock, so EndDelivery cannot slip in between.
      if (m_deliveringThread == CurrentThreadId() || !delivering(m_delivering)) return;
      m_deliveryWaiters.push_back(waiter);
    }
    waiter->Wait(-1);
  }
}

}  // namespace Wexel::System

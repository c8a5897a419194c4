// Timers that tick on one thread and run their commands on another.
#pragma once

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "core/CriticalSection.h"
#include "core/ThreadInvoker.h"
#include "core/ThreadMessageQueue.h"
#include "core/TimerProvider.h"

namespace Wexel::System {

class CTimerWithThreadSynchronization;

// Stands for one command at the ticking provider. At most one call of the command
// waits on the target thread at a time: while one waits, up to 16 ticks in a row
// are dropped and the 17th posts a new call anyway.
class CThreadSyncCommandAdapter : public virtual Core::ICommand, public CCriticalSection {
 public:
  static constexpr int kMaxDroppedTicks = 16;

  CThreadSyncCommandAdapter(Core::ICommand* command, CTimerWithThreadSynchronization* owner) noexcept
      : m_command(command), m_owner(owner) {}
  // On the ticking thread.
  void Execute() override;

  Core::ICommand* GetCommand() const noexcept { return m_command; }
  void SetReady();

 private:
  Core::ICommand* m_command;
  CTimerWithThreadSynchronization* m_owner;
  bool m_ready = true;
  int m_skippedTicks = 0;
};

// Registers an adapter per command at the underlying provider; the adapter's ticks
// become asynchronous calls on the invoker's thread. The command map is guarded:
// registration and delivery may happen on different threads, and removing a
// command waits for a delivery of it that runs now on another thread.
class CTimerWithThreadSynchronization : public virtual ITimerProvider {
 public:
  // Allocates its liveness record: not noexcept, so that running out of memory reaches the
  // caller as bad_alloc instead of ending the process.
  CTimerWithThreadSynchronization(ITimerProvider* provider, IThreadInvoker* invoker)
      : m_liveness(std::make_shared<Liveness>()), m_provider(provider), m_invoker(invoker) {
    m_liveness->owner = this;
  }
  CTimerWithThreadSynchronization(const CTimerWithThreadSynchronization&) = delete;
  CTimerWithThreadSynchronization& operator=(const CTimerWithThreadSynchronization&) = delete;
  // Removes and destroys every adapter (not the commands).
  ~CTimerWithThreadSynchronization() override;

  void AddTimer(int periodMs, Core::ICommand* command) override;
  void RemoveTimer(Core::ICommand* command, bool destroy) override;

  IThreadInvoker* GetInvoker() const noexcept { return m_invoker; }
  // On the invoker's thread: runs the command when it is still registered.
  void Deliver(Core::ICommand* command);

  // What posted calls hold: they run nothing once the object is gone.
  struct Liveness {
    std::mutex mutex;
    CTimerWithThreadSynchronization* owner;
  };
  std::weak_ptr<Liveness> GetLiveness() const { return m_liveness; }
  // Marks the command as being delivered when it is still registered (false
  // otherwise); EndDelivery ends the mark.
  bool BeginDelivery(Core::ICommand* command);
  void EndDelivery();

 private:
  std::shared_ptr<Liveness> m_liveness;
  ITimerProvider* m_provider;
  IThreadInvoker* m_invoker;
  std::unordered_map<Core::ICommand*, CThreadSyncCommandAdapter*> m_adapters;
  CCriticalSection m_mapLock;
  // Waits until no delivery of a command the predicate picks runs on another
  // thread, serving this thread's queue meanwhile (the delivery may call it).
  template <class Predicate>
  void WaitForDelivery(Predicate delivering);

  std::mutex m_deliveryMutex;
  std::vector<std::shared_ptr<CServedWait>> m_deliveryWaiters;
  Core::ICommand* m_delivering = nullptr;
  std::uint32_t m_deliveringThread = 0;
};

}  // namespace Wexel::System

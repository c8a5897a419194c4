// The update side of thread-safe proxies, and the guard that keeps calls posted to a
// consumer thread from running after their proxy is gone.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "core/Command.h"
#include "core/ThreadInvoker.h"

namespace Wexel::DataModel {

class IProxyValueUpdate {
 public:
  // Delivers the notifications that wait (on the calling thread).
  virtual void UpdateValue() = 0;
  // false holds copies and notifications back until it is set to true again.
  virtual void SetChanged(bool changed) = 0;
  virtual ~IProxyValueUpdate() = default;
};

// Calls that an owner posts to another thread go through this guard. Each call kind
// (a slot) is queued at most once at a time: a burst of posts before the call runs
// queues one call. After Revoke, queued calls find no owner and do nothing.
class CPostedCallGuard {
 public:
  static constexpr int kSlots = 4;
  using Call = void (*)(void* owner);

  explicit CPostedCallGuard(void* owner);
  CPostedCallGuard(const CPostedCallGuard&) = delete;
  CPostedCallGuard& operator=(const CPostedCallGuard&) = delete;
  // Revokes.
  ~CPostedCallGuard();

  // Queues call(owner) on the invoker unless a call of that slot is queued already.
  void Post(System::IThreadInvoker& invoker, int slot, Call call);
  // Waits for a posted call that runs now on another thread; later calls do nothing.
  void Revoke();

 private:
  struct State {
    std::recursive_mutex mutex;  // held while a posted call runs
    void* owner;
    std::atomic<bool> queued[kSlots];
  };
  class CPostedCall;

  std::shared_ptr<State> m_state;
};

}  // namespace Wexel::DataModel

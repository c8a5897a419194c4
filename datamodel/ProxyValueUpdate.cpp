/*
 * Lets an owner post calls to another thread and withdraw them when it goes away. The guard and
 * its posted calls share one state block, so the mutex and flags outlive the guard while a call is
 * still queued.
 */
#include "datamodel/ProxyValueUpdate.h"

namespace Wexel::DataModel {

class CPostedCallGuard::CPostedCall : public Core::ICommand {
 public:
  CPostedCall(std::shared_ptr<State> state, int slot, Call call)
      : m_state(std::move(state)), m_slot(slot), m_call(call) {}
  void Execute() override {
    // The mutex is recursive, so the call may itself revoke or destroy the guard on this thread.
    std::lock_guard<std::recursive_mutex> hold(m_state->mutex);
    // Cleared before the call, so that posts made from now on queue a new call.
    m_state->queued[m_slot].store(false, std::memory_order_release);
    if (m_state->owner) m_call(m_state->owner);
  }

 private:
  std::shared_ptr<State> m_state;
  int m_slot;
  Call m_call;
};

CPostedCallGuard::CPostedCallGuard(void* owner) : m_state(std::make_shared<State>()) {
  m_state->owner = owner;
  for (auto& q : m_state->queued) q.store(false);
}

CPostedCallGuard::~CPostedCallGuard() { Revoke(); }

void CPostedCallGuard::Post(System::IThreadInvoker& invoker, int slot, Call call) {
  // The exchange tests and sets in one step: of two threads posting together, one queues.
  if (m_state->queued[slot].exchange(true, std::memory_order_acq_rel)) return;
  // A refused call never runs to clear its flag, so the slot is freed here.
  if (!invoker.InvokeAsync(new CPostedCall(m_state, slot, call), true))
    m_state->queued[slot].store(false, std::memory_order_release);
}

void CPostedCallGuard::Revoke() {
  std::lock_guard<std::recursive_mutex> hold(m_state->mutex);
  m_state->owner = nullptr;
}

}  // namespace Wexel::DataModel

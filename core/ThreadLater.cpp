/*
 * Moves a function to the heap and posts its address to a message target belonging to the calling
 * thread, whose handler later runs and deletes it.
 */
#include "core/ThreadLater.h"

#include <cstdint>
#include <memory>

#include "core/ThreadMessageQueue.h"

namespace Wexel::System {

namespace {

constexpr std::uint32_t kRunLaterMessage = 0x8101;

// One target per thread, kept while the thread lives.
class CLaterTarget : public IMessageHandler {
 public:
  CLaterTarget() : m_queue(CThreadMessageQueue::ForCurrentThread()), m_target(m_queue->CreateTarget(this)) {}
  ~CLaterTarget() { CThreadMessageQueue::DestroyTarget(m_target); }
  MessageTarget Target() const noexcept { return m_target; }
  void HandleMessage(MessageTarget, std::uint32_t message, std::uintptr_t param1, std::intptr_t) override {
    if (message != kRunLaterMessage) return;
    // Taken over before the call, so the function is deleted even when it throws.
    std::unique_ptr<std::function<void()>> function(reinterpret_cast<std::function<void()>*>(param1));
    (*function)();
  }

 private:
  // Declared before m_target, whose initialiser uses it.
  std::shared_ptr<CThreadMessageQueue> m_queue;
  MessageTarget m_target;
};

}  // namespace

bool RunLaterOnThisThread(std::function<void()> function) {
  thread_local CLaterTarget target;
  auto owned = std::make_unique<std::function<void()>>(std::move(function));
  if (!CThreadMessageQueue::PostMessage(target.Target(), kRunLaterMessage,
                                        reinterpret_cast<std::uintptr_t>(owned.get()), 0))
    return false;
  // The message now owns the function. It cannot have run yet, as this same thread has to handle
  // it.
  owned.release();
  return true;
}

}  // namespace Wexel::System

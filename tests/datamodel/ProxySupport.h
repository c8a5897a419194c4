// A source side on a message-loop thread and a consumer side on the test's own queue,
// pumped by the test: no sleeps, every delivery is explicit.
#pragma once

#include <functional>

#include "core/Command.h"
#include "core/MessageLoop.h"
#include "core/MessageTargetInvoker.h"
#include "core/Thread.h"

namespace DataModelTest {

class CFnCommand : public Wexel::Core::ICommand {
 public:
  explicit CFnCommand(std::function<void()> fn) : m_fn(std::move(fn)) {}
  void Execute() override { m_fn(); }

 private:
  std::function<void()> m_fn;
};

struct CTwoSides {
  CTwoSides() { consumer.RebindToCurrentThread(); }
  // The thread's queue outlives the test: leave nothing in it for the next one.
  ~CTwoSides() { Pump(); }
  // Runs fn on the source thread and returns after it ran.
  void OnSource(std::function<void()> fn) { source.InvokeSync(new CFnCommand(std::move(fn)), true); }
  // Runs the calls queued for the consumer; returns how many ran.
  std::size_t Pump() { return consumer.GetQueue()->Pump(); }
  std::size_t Pending() { return consumer.GetQueue()->GetPendingCount(); }

  Wexel::System::CMessageLoopThread source;
  Wexel::GUI::CMainThreadInvoker consumer;
};

}  // namespace DataModelTest

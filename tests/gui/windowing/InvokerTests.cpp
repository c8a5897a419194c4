// The window thread invoker: calls made on the window's thread and from others,
// ordering, what happens to calls when the window goes, and two threads that call
// each other synchronously.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "core/Thread.h"
#include "gui/windowing/FunctionCommand.h"
#include "gui/windowing/GuiLoop.h"
#include "gui/windowing/WindowThreadInvoker.h"

namespace Wexel::GUI {
namespace {

constexpr std::int64_t kBound = 5'000'000'000;  // 5 s of pumping at most

// Counts runs and deletions, so tests see whether an owned command was released.
class CCountingCommand : public Core::ICommand {
 public:
  CCountingCommand(std::atomic<int>& runs, std::atomic<int>& deletes) : m_runs(runs), m_deletes(deletes) {}
  ~CCountingCommand() override { ++m_deletes; }
  void Execute() override { ++m_runs; }

 private:
  std::atomic<int>& m_runs;
  std::atomic<int>& m_deletes;
};

class InvokerTest : public ::testing::Test {
 protected:
  CGuiLoop loop;
  CWindowThreadInvoker invoker;
  void SetUp() override { invoker.SetWindow(0x1234); }
};

TEST_F(InvokerTest, SameThreadSyncRunsAtOnceAsyncAtTheNextRound) {
  std::vector<int> order;
  EXPECT_TRUE(invoker.IsCurrentThread());
  EXPECT_TRUE(invoker.InvokeAsync(new CFunctionCommand([&] { order.push_back(1); }), true));
  EXPECT_TRUE(invoker.InvokeSync(new CFunctionCommand([&] { order.push_back(2); }), true));
  EXPECT_EQ(order, (std::vector<int>{2}));
  loop.RunOnce(0);
  EXPECT_EQ(order, (std::vector<int>{2, 1}));
}

TEST_F(InvokerTest, WithoutWindowCallsFailAndOwnedCommandsAreReleased) {
  CWindowThreadInvoker unbound;
  std::atomic<int> runs{0}, deletes{0};
  EXPECT_FALSE(unbound.InvokeSync(new CCountingCommand(runs, deletes), true));
  EXPECT_FALSE(unbound.InvokeAsync(new CCountingCommand(runs, deletes), true));
  EXPECT_FALSE(unbound.IsCurrentThread());
  CCountingCommand borrowed(runs, deletes);
  EXPECT_FALSE(unbound.InvokeAsync(&borrowed, false));
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(deletes, 2);
}

TEST_F(InvokerTest, OtherThreadCallsRunOnTheWindowThreadInOrder) {
  const std::uint32_t windowThread = System::CurrentThreadId();
  std::vector<int> order;
  std::vector<std::uint32_t> threads;
  std::atomic<bool> syncReturned{false};
  std::thread caller([&] {
    EXPECT_FALSE(invoker.IsCurrentThread());
    for (int i = 0; i < 50; ++i) {
      invoker.InvokeAsync(new CFunctionCommand([&, i] {
                            order.push_back(i);
                            threads.push_back(System::CurrentThreadId());
                          }),
                          true);
    }
    // Runs after every call posted before it.
    EXPECT_TRUE(invoker.InvokeSync(new CFunctionCommand([&] { order.push_back(50); }), true));
    syncReturned = true;
  });
  EXPECT_TRUE(loop.RunUntil([&] { return syncReturned.load(); }, kBound));
  caller.join();
  ASSERT_EQ(order.size(), 51u);
  for (int i = 0; i <= 50; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
  for (std::uint32_t t : threads) EXPECT_EQ(t, windowThread);
}

TEST_F(InvokerTest, DetachRunsPendingCallsOnceInOrderAndLaterCallsFail) {
  std::vector<int> order;
  invoker.InvokeAsync(new CFunctionCommand([&] { order.push_back(1); }), true);
  invoker.InvokeAsync(new CFunctionCommand([&] { order.push_back(2); }), true);
  invoker.DetachWindow();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  std::atomic<int> runs{0}, deletes{0};
  EXPECT_FALSE(invoker.InvokeAsync(new CCountingCommand(runs, deletes), true));
  loop.RunOnce(0);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(deletes, 1);
}

TEST_F(InvokerTest, DestroyedInvokerDropsPendingCallsUnrun) {
  std::atomic<int> runs{0}, deletes{0};
  {
    CWindowThreadInvoker doomed;
    doomed.SetWindow(0x99);
    doomed.InvokeAsync(new CCountingCommand(runs, deletes), true);
    doomed.InvokeAsync(new CCountingCommand(runs, deletes), true);
  }
  loop.RunOnce(0);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(deletes, 2);

  invoker.InvokeAsync(new CCountingCommand(runs, deletes), true);
  invoker.DropPending();
  loop.RunOnce(0);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(deletes, 3);
}

TEST_F(InvokerTest, WaitingCallerIsReleasedWhenTheWindowGoes) {
  std::atomic<int> runs{0}, deletes{0};
  auto result = std::async(std::launch::async,
                           [&] { return invoker.InvokeSync(new CCountingCommand(runs, deletes), true); });
  // The call is queued once the loop has work.
  ASSERT_TRUE(loop.GetQueue().WaitForMessages(kBound));
  // The window goes before its thread serves the call: the call runs during
  // the destruction and the caller returns.
  invoker.DetachWindow();
  loop.RunOnce(0);
  ASSERT_EQ(result.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_TRUE(result.get());
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(deletes, 1);
}

TEST_F(InvokerTest, AWaitingCallerWhoseCallIsDroppedHearsFailure) {
  std::atomic<int> runs{0}, deletes{0};
  auto result = std::async(std::launch::async,
                           [&] { return invoker.InvokeSync(new CCountingCommand(runs, deletes), true); });
  ASSERT_TRUE(loop.GetQueue().WaitForMessages(kBound));
  // The invoker lets its calls go unrun (as a window's does when its object goes).
  invoker.SetWindow(0);
  invoker.DropPending();
  loop.RunOnce(0);
  ASSERT_EQ(result.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_FALSE(result.get());
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(deletes, 1);
}

TEST_F(InvokerTest, TwoThreadsCallingEachOtherSynchronouslyDoNotDeadlock) {
  std::promise<CWindowThreadInvoker*> otherReady;
  std::atomic<bool> stop{false};
  std::thread other([&] {
    CGuiLoop otherLoop;
    CWindowThreadInvoker otherInvoker;
    otherInvoker.SetWindow(0x5678);
    otherReady.set_value(&otherInvoker);
    otherLoop.RunUntil([&] { return stop.load(); }, kBound);
  });
  CWindowThreadInvoker* otherInvoker = otherReady.get_future().get();
  std::vector<std::string> trace;
  // This thread waits on the other, which calls back into this thread while it waits.
  const bool ok = otherInvoker->InvokeSync(
      new CFunctionCommand([&] {
        trace.push_back("other");
        invoker.InvokeSync(new CFunctionCommand([&] { trace.push_back("back"); }), true);
        trace.push_back("other done");
      }),
      true);
  stop = true;
  other.join();
  EXPECT_TRUE(ok);
  EXPECT_EQ(trace, (std::vector<std::string>{"other", "back", "other done"}));
}

}  // namespace
}  // namespace Wexel::GUI

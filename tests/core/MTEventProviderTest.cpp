#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <latch>
#include <thread>
#include <vector>

#include "core/MTEventProvider.h"

using namespace Wexel::Core;
using Wexel::System::CMTEventProvider;

namespace {

struct AtomicCounter : ICommand {
  std::atomic<int> runs{0};
  void Execute() override { runs.fetch_add(1, std::memory_order_relaxed); }
};

}  // namespace

TEST(MTEventProviderTest, ListenerMayUseTheProviderFromInsideNotify) {
  // The lock is recursive: a listener may add, remove and notify again.
  CMTEventProvider p;
  AtomicCounter other;
  struct Reentrant : ICommand {
    CMTEventProvider& p;
    ICommand& other;
    int runs = 0;
    Reentrant(CMTEventProvider& provider, ICommand& o) : p(provider), other(o) {}
    void Execute() override {
      ++runs;
      p.AddListener(&other);
      p.Notify();  // skips this running listener, runs other
      p.RemoveListener(&other);
    }
  } reentrant(p, other);
  p.AddListener(&reentrant);
  p.Notify();
  EXPECT_EQ(reentrant.runs, 1);
  EXPECT_EQ(other.runs.load(), 1);
  EXPECT_EQ(p.GetListenerCount(), 1);
}

TEST(MTEventProviderTest, ConcurrentAddRemoveNotify) {
  // Threads add, notify and remove their own listeners in lock-step rounds while
  // one permanent listener stays subscribed; no run is lost or added, and no
  // entry is touched after being freed (checked under ASan).
  constexpr int kThreads = 4;
  constexpr int kRounds = 300;
  CMTEventProvider p;
  AtomicCounter permanent;
  p.AddListener(&permanent);
  std::vector<AtomicCounter> own(kThreads);
  std::barrier sync(kThreads);
  std::latch done(kThreads);

  auto worker = [&](int index) {
    AtomicCounter& mine = own[index];
    for (int round = 0; round < kRounds; ++round) {
      sync.arrive_and_wait();
      p.AddListener(&mine);
      p.Notify();  // runs mine: it was added by this thread before notifying
      ICommand* self = &mine;
      p.RemoveListenerAndDelete(self, false);
    }
    done.count_down();
  };
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) threads.emplace_back(worker, i);
  done.wait();
  for (auto& t : threads) t.join();

  EXPECT_EQ(permanent.runs.load(), kThreads * kRounds);
  // Each thread's own listener is subscribed while its notification runs, and
  // possibly during other threads' notifications in the same round.
  for (auto& mine : own) {
    EXPECT_GE(mine.runs.load(), kRounds);
    EXPECT_LE(mine.runs.load(), kThreads * kRounds);
  }
  EXPECT_EQ(p.GetListenerCount(), 1);
}

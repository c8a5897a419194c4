#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <latch>
#include <memory>
#include <thread>

#include "core/CriticalSection.h"
#include "core/Thread.h"
#include "core/WaitableEvent.h"

using namespace Wexel::System;
using Wexel::Core::ICommand;

TEST(LockTest, CriticalSectionIsRecursiveWithTryLock) {
  CCriticalSection cs;
  cs.Lock();
  EXPECT_TRUE(cs.TryLock());  // recursive entry by the holder
  bool otherGotIt = true;
  std::thread([&] { otherGotIt = cs.TryLock(); }).join();
  EXPECT_FALSE(otherGotIt);
  cs.Unlock();
  cs.Unlock();
  std::thread([&] {
    otherGotIt = cs.TryLock();
    if (otherGotIt) cs.Unlock();
  }).join();
  EXPECT_TRUE(otherGotIt);

  CLockableBool flag(true);
  {
    CLockScope scope(flag);
    EXPECT_TRUE(flag.GetValue());
    flag.SetValue(false);
  }
  EXPECT_FALSE(flag.GetValue());
}

TEST(EventTest, ManualAndAutoReset) {
  CEvent manual;
  EXPECT_FALSE(manual.Wait(0));  // at once, not signalled
  manual.Set();
  EXPECT_TRUE(manual.Wait(0));
  EXPECT_TRUE(manual.Wait(-1));  // a set event satisfies any number of waits
  manual.Reset();
  EXPECT_FALSE(manual.Wait(0));

  CWaitableEvent automatic(true);
  EXPECT_TRUE(automatic.Wait(0));
  EXPECT_FALSE(automatic.Wait(0));  // consumed
  automatic.Set();
  automatic.Set();  // two sets before a wait are one signal
  EXPECT_TRUE(automatic.Wait(-1));
  EXPECT_FALSE(automatic.Wait(0));
}

TEST(EventTest, EachAutoSignalWakesExactlyOneWaiter) {
  constexpr int kWaiters = 4;
  CWaitableEvent event;
  std::atomic<int> woken{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < kWaiters; ++i) {
    waiters.emplace_back([&] {
      if (event.Wait(-1)) woken.fetch_add(1);
    });
  }
  // Each signal is handed to one waiter; waiting on a manual event from another
  // thread is not needed: Set may come before or after a waiter blocks.
  for (int i = 0; i < kWaiters; ++i) {
    event.Set();
    while (woken.load() < i + 1) std::this_thread::yield();
  }
  for (auto& t : waiters) t.join();
  EXPECT_EQ(woken.load(), kWaiters);
  EXPECT_FALSE(event.Wait(0));
}

TEST(ThreadTest, PriorityLevels) {
  const struct {
    float p;
    int level;
  } rows[] = {{-1.0f, 0}, {0.0f, 0},  {0.2f, 1}, {0.49f, 2}, {0.5f, 3},
              {0.7f, 4},  {0.99f, 5}, {1.0f, 6}, {3.0f, 6}};
  for (const auto& row : rows) EXPECT_EQ(ThreadPriorityLevel(row.p), row.level) << row.p;
}

namespace {

struct Body {
  CEvent release;
  std::atomic<std::uint32_t> seenId{0};
  std::atomic<int> nice{-100};
  std::atomic<int> runs{0};
  CThread* thread = nullptr;
  bool sawCurrent = false;

  static bool Run(void* self) {
    auto* b = static_cast<Body*>(self);
    b->runs.fetch_add(1);
    b->seenId = CurrentThreadId();
    b->nice = getpriority(PRIO_PROCESS, 0 + CurrentThreadId());
    if (b->thread) b->sawCurrent = b->thread->IsCurrentThread();
    b->release.Wait(-1);
    return true;
  }
  // Runs until asked to stop.
  static bool Loop(void* self) {
    auto* b = static_cast<Body*>(self);
    b->runs.fetch_add(1);
    while (!b->thread->IsStopRequested()) b->release.Wait(-1);
    return true;
  }
};

}  // namespace

TEST(ThreadTest, StartWaitAndIdentity) {
  Body body;
  CThread thread(&Body::Run, &body, false);
  body.thread = &thread;
  EXPECT_EQ(thread.GetThreadId(), 0u);
  EXPECT_FALSE(thread.IsCurrentThread());
  EXPECT_TRUE(thread.Wait(0));  // never started: nothing to wait for
  EXPECT_FALSE(thread.Stop());  // nothing to stop

  ASSERT_TRUE(thread.Start(0.2f));  // lowest: nice 10 (lowering needs no rights)
  EXPECT_NE(thread.GetThreadId(), 0u);
  EXPECT_FALSE(thread.IsCurrentThread());
  EXPECT_FALSE(thread.Start(-1.0f));  // refused while running
  EXPECT_FALSE(thread.Wait(0));
  body.release.Set();
  EXPECT_TRUE(thread.Wait(-1));
  EXPECT_EQ(body.seenId.load(), thread.GetThreadId());
  EXPECT_TRUE(body.sawCurrent);
  EXPECT_GE(body.nice.load(), 10);  // 10, or more when the process itself runs nicer
  EXPECT_EQ(body.runs.load(), 1);

  // An ended thread may be started anew; a negative priority keeps the default.
  ASSERT_TRUE(thread.Start(-1.0f));
  EXPECT_TRUE(thread.Wait(-1));
  EXPECT_EQ(body.runs.load(), 2);
  EXPECT_EQ(body.nice.load(), getpriority(PRIO_PROCESS, 0));
}

TEST(ThreadTest, StopAsksAndJoins) {
  Body body;
  CThread thread(&Body::Loop, &body, false);
  body.thread = &thread;
  ASSERT_TRUE(thread.Start(-1.0f));
  // The body waits on the event; Stop sets the request, the event wakes it.
  std::thread waker([&] {
    while (!thread.IsStopRequested()) std::this_thread::yield();
    body.release.Set();
  });
  EXPECT_TRUE(thread.Stop());
  waker.join();
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_EQ(body.runs.load(), 1);
}

TEST(ThreadTest, DestructorJoinsAndWaitForThread) {
  Body body;
  std::uint32_t id = 0;
  {
    CThread thread(&Body::Run, &body, true);
    id = thread.GetThreadId();
    std::latch waiting(1);
    std::atomic<bool> ended{false};
    std::thread watcher([&] {
      waiting.count_down();
      WaitForThread(id);
      ended = true;
    });
    waiting.wait();
    body.release.Set();
    watcher.join();
    EXPECT_TRUE(ended.load());
    EXPECT_FALSE(thread.IsRunning());
  }
  WaitForThread(id);  // no such thread any more: returns at once
}

TEST(ThreadTest, CommandThreadReleasesCommandAfterJoin) {
  // The destructor joins before deleting the owned command: the command is
  // still running when the thread object goes out of scope.
  struct Slow : ICommand {
    CEvent& started;
    CEvent& proceed;
    std::atomic<bool>& finished;
    bool& deletedWhileRunning;
    Slow(CEvent& s, CEvent& p, std::atomic<bool>& f, bool& d)
        : started(s), proceed(p), finished(f), deletedWhileRunning(d) {}
    void Execute() override {
      started.Set();
      proceed.Wait(-1);
      finished = true;
    }
    ~Slow() override { deletedWhileRunning = !finished.load(); }
  };
  CEvent started, proceed;
  std::atomic<bool> finished{false};
  bool deletedWhileRunning = true;
  std::thread releaser;
  {
    CCommandThread thread(new Slow(started, proceed, finished, deletedWhileRunning), 1, true);
    started.Wait(-1);
    releaser = std::thread([&] { proceed.Set(); });
  }
  releaser.join();
  EXPECT_TRUE(finished.load());
  EXPECT_FALSE(deletedWhileRunning);
}

#include "core/MessageTargetInvoker.h"
#include "testing/ThreadFakes.h"

// Every way of joining a thread keeps serving the joiner's queue: a body that
// calls the joining thread synchronously before it ends would otherwise deadlock.
TEST(ThreadTest, JoinsServeTheJoiningThreadsQueue) {
  using Wexel::GUI::CMainThreadInvoker;
  using Join = void (*)(std::unique_ptr<CCommandThread>&);
  const std::pair<const char*, Join> joins[] = {
      {"Stop", [](std::unique_ptr<CCommandThread>& t) { EXPECT_TRUE(t->Stop()); }},
      {"Wait", [](std::unique_ptr<CCommandThread>& t) { EXPECT_TRUE(t->Wait(-1)); }},
      {"WaitForThread", [](std::unique_ptr<CCommandThread>& t) { WaitForThread(t->GetThreadId()); }},
      {"destructor", [](std::unique_ptr<CCommandThread>& t) { t.reset(); }},
  };
  for (const auto& [name, join] : joins) {
    CMainThreadInvoker main;
    main.RebindToCurrentThread();
    WexelTest::FnCommand onMain;
    bool called = false;
    WexelTest::FnCommand body([&] { called = main.InvokeSync(&onMain, false); });
    auto thread = std::make_unique<CCommandThread>(&body, 0, true);
    join(thread);
    EXPECT_TRUE(called) << name;
    EXPECT_EQ(onMain.Runs(), 1) << name;
    EXPECT_EQ(onMain.Thread(), CurrentThreadId()) << name;
    thread.reset();
  }
}

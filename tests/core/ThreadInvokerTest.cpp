/*
 * Checks how a command gets from the calling thread to the one that should run it, through a
 * thread's message queue, a serializer that batches calls, a loop thread, or at once on the
 * caller. FnCommand counts its runs and records its thread, and can bump a counter on deletion, so
 * a test can tell run, refused and dropped calls apart. The bool passed with a command says
 * whether ownership goes with it; commands on the stack pass false. Cross-thread tests fix the
 * order of events with latches instead of sleeps. Many of them rely on a waiting thread serving
 * its own queue, without which calls in both directions would deadlock.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <latch>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "core/MessageLoop.h"
#include "core/MessageTargetInvoker.h"
#include "core/MutexThreadInvoker.h"
#include "core/ThreadInvokerSerializer.h"
#include "core/ThreadMessageQueue.h"
#include "testing/ThreadFakes.h"

using namespace Wexel::System;
using Wexel::GUI::CMainThreadInvoker;
using WexelTest::FakeClock;
using WexelTest::FakeTimerProvider;
using WexelTest::FnCommand;

namespace {

// Pumps the calling thread's queue until the condition holds.
template <class Condition>
void PumpUntil(CThreadMessageQueue& queue, Condition done) {
  // The condition is tested before blocking, and the wait has no timeout. Whatever makes the
  // condition true must therefore run inside Pump on this thread or be followed by a Wake, or the
  // loop sleeps for good.
  while (!done()) {
    queue.WaitForMessages(-1);
    queue.Pump();
  }
}

}  // namespace

TEST(MainThreadInvoker, SyncRunsInlineAsyncWaitsForThePump) {
  CMainThreadInvoker invoker;
  invoker.RebindToCurrentThread();
  ASSERT_NE(invoker.GetQueue(), nullptr);
  EXPECT_TRUE(invoker.IsCurrentThread());

  FnCommand sync, async;
  EXPECT_TRUE(invoker.InvokeSync(&sync, false));
  EXPECT_EQ(sync.Runs(), 1);
  EXPECT_TRUE(invoker.InvokeAsync(&async, false));
  EXPECT_EQ(async.Runs(), 0);
  // The count of one also shows that the synchronous call posted nothing: it ran inline, because
  // the caller is the bound thread.
  EXPECT_EQ(invoker.GetQueue()->Pump(), 1u);
  EXPECT_EQ(async.Runs(), 1);
  EXPECT_EQ(invoker.GetPendingCallCount(), 0u);
}

TEST(MainThreadInvoker, CallsInvokeOrderIsKept) {
  CMainThreadInvoker invoker;
  invoker.RebindToCurrentThread();
  std::vector<int> order;
  std::vector<std::unique_ptr<FnCommand>> commands;
  for (int i = 0; i < 5; ++i) {
    // The invoker is given raw pointers, so each command sits in its own heap block; growing the
    // vector moves the unique_ptrs but not the commands. The index is captured by value because
    // the loop variable changes before the pump runs anything.
    commands.push_back(std::make_unique<FnCommand>([&order, i] { order.push_back(i); }));
    invoker.InvokeAsync(commands.back().get(), false);
  }
  invoker.GetQueue()->Pump();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(MainThreadInvoker, UnboundInvokerRefusesAndDeletesOwnedCommands) {
  CMainThreadInvoker invoker;
  std::atomic<int> deleted{0};
  // Ownership passes even when the call is refused. The caller must not touch or delete the
  // command after a false return, and the two refused calls bring the counter to 2.
  EXPECT_FALSE(invoker.InvokeAsync(new FnCommand({}, &deleted), true));
  EXPECT_FALSE(invoker.InvokeSync(new FnCommand({}, &deleted), true));
  EXPECT_EQ(deleted.load(), 2);
  EXPECT_FALSE(invoker.IsCurrentThread());
}

TEST(MainThreadInvoker, ForeignOrStaleCallMessagesRunNothing) {
  CMainThreadInvoker invoker;
  invoker.RebindToCurrentThread();
  FnCommand command;
  ASSERT_TRUE(invoker.InvokeAsync(&command, false));
  const MessageTarget target = invoker.GetTarget();
  // A valid address that is no call record. It is posted with the right magic number, so only a
  // check of the record itself can reject it.
  int notARecord = 0;
  // A wrong magic number, a record that was never made, a null record.
  EXPECT_TRUE(CThreadMessageQueue::PostMessage(target, kInvokeMessage,
                                               reinterpret_cast<std::uintptr_t>(&command), 7));
  EXPECT_TRUE(CThreadMessageQueue::PostMessage(target, kInvokeMessage,
                                               reinterpret_cast<std::uintptr_t>(&notARecord), kInvokeMagic));
  EXPECT_TRUE(CThreadMessageQueue::PostMessage(target, kInvokeMessage, 0, kInvokeMagic));
  // Pump counts messages, not commands run: one real call and three bad messages give 4, while the
  // command runs once.
  EXPECT_EQ(invoker.GetQueue()->Pump(), 4u);
  EXPECT_EQ(command.Runs(), 1);
}

TEST(MainThreadInvoker, UndeliveredCallRunsOnceAtTheNextRebinding) {
  CMainThreadInvoker invoker;
  std::latch bound(1), rebound(1);
  // Starts at a value the pump is not expected to return, so a result that was never stored can't
  // pass for a count.
  std::atomic<std::size_t> pumpedLater{99};
  std::thread owner([&] {
    invoker.RebindToCurrentThread();
    bound.count_down();
    // Holds the owner off its queue until the invoker has moved. If it pumped earlier, it would
    // run the call itself and nothing would be left for the rebinding.
    rebound.wait();
    // The old target is gone: its message is dropped, nothing runs twice.
    pumpedLater = CThreadMessageQueue::ForCurrentThread()->Pump();
  });
  bound.wait();
  FnCommand command;
  EXPECT_FALSE(invoker.IsCurrentThread());
  ASSERT_TRUE(invoker.InvokeAsync(&command, false));
  // Rebinding runs the pending call on this thread before it returns; no Pump is needed here. The
  // message posted to the old owner stays in that thread's queue, which is why its later pump
  // still counts 1.
  invoker.RebindToCurrentThread();
  EXPECT_EQ(command.Runs(), 1);
  EXPECT_EQ(command.Thread(), CurrentThreadId());
  EXPECT_TRUE(invoker.IsCurrentThread());
  rebound.count_down();
  owner.join();
  EXPECT_EQ(pumpedLater.load(), 1u);
  EXPECT_EQ(command.Runs(), 1);
}

TEST(MainThreadInvoker, SyncCallFromAnotherThreadRunsOnTheOwner) {
  CMainThreadInvoker invoker;
  invoker.RebindToCurrentThread();
  FnCommand command;
  std::atomic<bool> returned{false};
  std::thread caller([&] {
    EXPECT_TRUE(invoker.InvokeSync(&command, false));
    EXPECT_EQ(command.Runs(), 1);
    returned = true;
    // Setting the flag does not end a blocked wait. The main thread may have run the command,
    // found the flag still false and gone back to sleep, so the flag is set first and the queue
    // woken after it.
    invoker.GetQueue()->Wake();
  });
  PumpUntil(*invoker.GetQueue(), [&] { return returned.load(); });
  caller.join();
  EXPECT_EQ(command.Thread(), CurrentThreadId());
}

// An invoker destroyed on one thread while a call runs on its owner thread, and
// that call calls the destroying thread synchronously: the destructor waits for the
// call while serving its own queue.
TEST(MainThreadInvoker, DestroyedWhileItsCallCallsTheDestroyingThread) {
  CMainThreadInvoker main;
  main.RebindToCurrentThread();
  auto invoker = std::make_unique<CMainThreadInvoker>();
  std::latch bound(1), running(1);
  // Held apart from the invoker, because the owner thread must still be woken through it after the
  // invoker is destroyed. It is assigned before the latch opens, so the test thread reads it only
  // once it is set.
  std::shared_ptr<CThreadMessageQueue> ownerQueue;
  FnCommand onMain;
  FnCommand callsBack([&] {
    running.count_down();
    EXPECT_TRUE(main.InvokeSync(&onMain, false));
  });
  std::atomic<bool> done{false};
  std::thread owner([&] {
    invoker->RebindToCurrentThread();
    ownerQueue = CThreadMessageQueue::ForCurrentThread();
    bound.count_down();
    while (!done.load()) {
      ownerQueue->WaitForMessages(-1);
      ownerQueue->Pump();
    }
  });
  bound.wait();
  ASSERT_TRUE(invoker->InvokeAsync(&callsBack, false));
  // Makes sure the call is already running when the invoker is destroyed. Otherwise the destructor
  // might find a call that has not begun, and the wait under test would not happen.
  running.wait();
  invoker.reset();
  EXPECT_EQ(onMain.Runs(), 1);
  done = true;
  // The owner sleeps without a timeout, so it needs this wake to see the flag; the join would hang
  // without it.
  ownerQueue->Wake();
  owner.join();
}

TEST(MutexThreadInvoker, RunsAtOnceOnEveryThread) {
  CMutexThreadInvoker invoker;
  std::atomic<int> deleted{0};
  FnCommand command;
  // Even the asynchronous form has finished when it returns. There is no queue to pump, and every
  // thread that asks is told it is the current one.
  EXPECT_TRUE(invoker.InvokeAsync(&command, false));
  EXPECT_EQ(command.Runs(), 1);
  EXPECT_TRUE(invoker.InvokeSync(new FnCommand({}, &deleted), true));
  EXPECT_EQ(deleted.load(), 1);
  std::thread other([&] {
    EXPECT_TRUE(invoker.IsCurrentThread());
    invoker.InvokeSync(&command, false);
    EXPECT_EQ(command.Thread(), CurrentThreadId());
  });
  other.join();
  EXPECT_TRUE(invoker.IsCurrentThread());
}

TEST(ThreadInvokerSerializer, ThreeAsyncCallsMakeOneDrainRequestAndRunInOrder) {
  CMainThreadInvoker target;
  target.RebindToCurrentThread();
  // With no timer provider, the serializer asks for its drains by posting to the target's queue.
  CThreadInvokerSerializer serializer(&target, nullptr, 50);
  serializer.Attach();
  std::vector<int> order;
  FnCommand a([&] { order.push_back(1); }), b([&] { order.push_back(2); }), c([&] { order.push_back(3); });
  std::thread producer([&] {
    EXPECT_TRUE(serializer.InvokeAsync(&a, false));
    EXPECT_TRUE(serializer.InvokeAsync(&b, false));
    EXPECT_TRUE(serializer.InvokeAsync(&c, false));
  });
  // Joining first means all three calls are queued before any drain runs. The first asks for a
  // drain and the next two rely on that request, so one message carries three commands.
  producer.join();
  EXPECT_EQ(target.GetQueue()->GetPendingCount(), 1u);
  EXPECT_EQ(target.GetQueue()->Pump(), 1u);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(serializer.GetQueueSize(), 0u);
  serializer.Detach();
}

TEST(ThreadInvokerSerializer, DetachedQueueWaitsUntilAttached) {
  CMainThreadInvoker target;
  target.RebindToCurrentThread();
  CThreadInvokerSerializer serializer(&target, nullptr, 50);
  FnCommand a;
  serializer.InvokeAsync(&a, false);
  target.GetQueue()->Pump();  // the drain runs, but detached it runs nothing
  EXPECT_EQ(a.Runs(), 0);
  // The earlier drain request has been used up by the first pump, so attaching has to ask for
  // another one; otherwise the waiting call would stay queued until some later call arrived.
  serializer.Attach();
  target.GetQueue()->Pump();
  EXPECT_EQ(a.Runs(), 1);
  serializer.Detach();
}

TEST(ThreadInvokerSerializer, TimerDrivenSerializerNeverPosts) {
  CMainThreadInvoker target;
  target.RebindToCurrentThread();
  FakeTimerProvider timer;
  CThreadInvokerSerializer serializer(&target, &timer, 30);
  serializer.Attach();
  ASSERT_EQ(timer.timers.size(), 1u);
  EXPECT_EQ(timer.timers[0].periodMs, 30);
  FnCommand a, b;
  serializer.InvokeAsync(&a, false);
  serializer.InvokeAsync(&b, false);
  EXPECT_EQ(target.GetQueue()->GetPendingCount(), 0u);
  timer.TickAll();
  EXPECT_EQ(a.Runs(), 1);
  EXPECT_EQ(b.Runs(), 1);
  // A new period replaces the registered timer instead of adding a second one: there is still one
  // entry, now at 60. Two entries would drain the queue twice as often as intended.
  serializer.SetRefreshTime(60);
  ASSERT_EQ(timer.timers.size(), 1u);
  EXPECT_EQ(timer.timers[0].periodMs, 60);
  serializer.Detach();
  EXPECT_TRUE(timer.timers.empty());
}

TEST(ThreadInvokerSerializer, FlushRunsTheQueueAndRefusesCallsMadeMeanwhile) {
  CMainThreadInvoker target;
  target.RebindToCurrentThread();
  CThreadInvokerSerializer serializer(&target, nullptr, 50);
  serializer.Attach();
  std::atomic<int> deleted{0};
  bool refused = false;
  // Calls back into the serializer from inside the flush. The refused command was handed over with
  // ownership, so it is deleted at once and the counter reads 1 before anything is discarded.
  FnCommand a([&] { refused = !serializer.InvokeAsync(new FnCommand({}, &deleted), true); });
  serializer.InvokeAsync(&a, false);
  serializer.Flush();
  EXPECT_EQ(a.Runs(), 1);
  EXPECT_TRUE(refused);
  EXPECT_EQ(deleted.load(), 1);
  serializer.InvokeAsync(new FnCommand({}, &deleted), true);
  serializer.DiscardPending();
  EXPECT_EQ(deleted.load(), 2);
  // A drain message may still be queued although its work is gone; pumping it must run nothing.
  target.GetQueue()->Pump();
  serializer.Detach();
}

TEST(ThreadInvokerSerializer, DrainAskedBeforeDestructionRunsNothing) {
  CMainThreadInvoker target;
  target.RebindToCurrentThread();
  std::atomic<int> deleted{0};
  // The first round destroys the serializer while it is attached, the second after Detach. Both
  // must revoke the drain already sitting in the target's queue.
  for (bool detachFirst : {false, true}) {
    // The serializer lives in storage that is wiped after its destruction, so a
    // drain that still reached it would call through a null vtable.
    alignas(CThreadInvokerSerializer) unsigned char storage[sizeof(CThreadInvokerSerializer)];
    auto* serializer = new (storage) CThreadInvokerSerializer(&target, nullptr, 50);
    serializer->Attach();
    FnCommand queued;
    ASSERT_TRUE(serializer->InvokeAsync(&queued, false));
    ASSERT_TRUE(serializer->InvokeAsync(new FnCommand({}, &deleted), true));
    ASSERT_EQ(target.GetQueue()->GetPendingCount(), 1u);
    if (detachFirst) serializer->Detach();
    // Placement new needs an explicit destructor call. It ends the object but leaves the bytes in
    // place, so they can be wiped while the drain message is still queued.
    serializer->~CThreadInvokerSerializer();
    std::memset(storage, 0, sizeof storage);
    // The message is still taken out and counted, but reaches no serializer. Each round deletes
    // one owned command unrun, which makes 2 in the end.
    EXPECT_EQ(target.GetQueue()->Pump(), 1u);
    EXPECT_EQ(queued.Runs(), 0);
  }
  EXPECT_EQ(deleted.load(), 2);
}

TEST(ThreadInvokerSerializer, DetachedThenAttachedRunsEachCallOnce) {
  CMainThreadInvoker target;
  target.RebindToCurrentThread();
  CThreadInvokerSerializer serializer(&target, nullptr, 50);
  serializer.Attach();
  FnCommand a, b;
  serializer.InvokeAsync(&a, false);
  serializer.Detach();  // the drain asked for a is revoked
  serializer.Attach();  // and a new one is asked for
  serializer.InvokeAsync(&b, false);
  target.GetQueue()->Pump();
  EXPECT_EQ(a.Runs(), 1);
  EXPECT_EQ(b.Runs(), 1);
  serializer.Detach();
}

// A timer-driven drain on a loop thread whose command calls the detaching thread
// synchronously: Detach waits for the drain and serves that call meanwhile.
TEST(ThreadInvokerSerializer, DetachWaitsForATimerDrainThatCallsBack) {
  CMainThreadInvoker main;
  main.RebindToCurrentThread();
  FakeClock clock;
  CMessageLoopThread loop(&clock);
  // The loop serves only as timer provider here. Drains run on the loop thread, although the
  // target is the invoker bound to this one.
  CThreadInvokerSerializer serializer(&main, &loop, 10);
  serializer.Attach();
  std::latch draining(1);
  FnCommand onMain;
  FnCommand callsBack([&] {
    draining.count_down();
    EXPECT_TRUE(main.InvokeSync(&onMain, false));
  });
  FnCommand later;
  serializer.InvokeAsync(&callsBack, false);
  clock.AdvanceMs(10);
  // The fake clock moves only when told to, and a sleeping loop does not notice the change by
  // itself. Waking it makes it look at its timers again.
  loop.Wake();
  draining.wait();
  // Arrives while the drain is under way, so timing decides whether that drain still takes it. The
  // final check therefore accepts either outcome, but neither a loss nor a second run.
  serializer.InvokeAsync(&later, false);
  serializer.Detach();
  EXPECT_EQ(onMain.Runs(), 1);
  EXPECT_FALSE(serializer.IsAttached());
  EXPECT_EQ(later.Runs() + int(serializer.GetQueueSize()), 1);  // run by that drain or still queued
}

TEST(MessageLoop, SyncCallsRunOnTheLoopAndInlineFromIt) {
  CMessageLoopThread loop;
  ASSERT_TRUE(loop.IsRunning());
  FnCommand inner;
  FnCommand outer([&] {
    EXPECT_TRUE(loop.IsCurrentThread());
    // Must not be queued: the loop is busy with the outer command and could never reach the inner
    // one while waiting for it.
    EXPECT_TRUE(loop.InvokeSync(&inner, false));
    EXPECT_EQ(inner.Runs(), 1);  // inline, before InvokeSync returned
  });
  EXPECT_TRUE(loop.InvokeSync(&outer, false));
  EXPECT_EQ(outer.Runs(), 1);
  EXPECT_EQ(outer.Thread(), loop.GetThreadId());
  EXPECT_FALSE(loop.IsCurrentThread());
}

TEST(MessageLoop, StoppedLoopRefusesSyncCallsAndKeepsAsyncOnes) {
  CMessageLoop loop;
  std::atomic<int> deleted{0};
  FnCommand async;
  // A synchronous caller would wait for a thread that does not exist, so the call fails at once.
  // An asynchronous call has nobody waiting and can stay queued until Start.
  EXPECT_FALSE(loop.InvokeSync(new FnCommand({}, &deleted), true));
  EXPECT_EQ(deleted.load(), 1);
  EXPECT_TRUE(loop.InvokeAsync(&async, false));
  ASSERT_TRUE(loop.Start(-1.0f));
  FnCommand sync;
  EXPECT_TRUE(loop.InvokeSync(&sync, false));  // queued after the async call
  EXPECT_EQ(async.Runs(), 1);
  loop.Stop();
  EXPECT_FALSE(loop.IsRunning());
  EXPECT_FALSE(loop.InvokeSync(&sync, false));
  // Asynchronous calls left when the loop goes are deleted unrun.
  loop.InvokeAsync(new FnCommand({}, &deleted), true);
}

TEST(MessageLoop, StopFromALoopCommandReturnsAtOnce) {
  CMessageLoopThread loop;
  // The loop's thread can't wait for its own end, so Stop returns while this command is still
  // running. The caller nevertheless gets true, because the command ran.
  FnCommand stop([&] { loop.Stop(); });
  EXPECT_TRUE(loop.InvokeSync(&stop, false));
  EXPECT_EQ(stop.Runs(), 1);
  // Restarting right after a stop made from inside must work, even if the old thread is still on
  // its way out.
  EXPECT_TRUE(loop.Start(-1.0f));
  FnCommand again;
  EXPECT_TRUE(loop.InvokeSync(&again, false));
}

TEST(SyncCalls, TwoThreadsCallingEachOtherDoNotDeadlock) {
  CMainThreadInvoker main;
  main.RebindToCurrentThread();
  CMessageLoopThread loop;
  // main -> loop -> main -> loop -> main, each a synchronous call.
  std::vector<std::uint32_t> threads;
  FnCommand deepest([&] { threads.push_back(CurrentThreadId()); });
  FnCommand third([&] {
    threads.push_back(CurrentThreadId());
    main.InvokeSync(&deepest, false);
  });
  FnCommand second([&] {
    threads.push_back(CurrentThreadId());
    loop.InvokeSync(&third, false);
  });
  FnCommand first([&] {
    threads.push_back(CurrentThreadId());
    main.InvokeSync(&second, false);
  });
  // Each thread is blocked in a synchronous call while it serves the next one, so the calls nest.
  // Only the innermost is active at a time, which is why the vector needs no lock and the order is
  // loop, main, loop, main.
  ASSERT_TRUE(loop.InvokeSync(&first, false));
  const std::uint32_t self = CurrentThreadId(), other = loop.GetThreadId();
  EXPECT_EQ(threads, (std::vector<std::uint32_t>{other, self, other, self}));
}

TEST(SyncCalls, CrossedSyncCallsFromBothSidesComplete) {
  CMainThreadInvoker main;
  main.RebindToCurrentThread();
  CMessageLoopThread loop;
  constexpr int kRounds = 200;
  std::atomic<int> mainRuns{0}, loopRuns{0};
  FnCommand onMain([&] { ++mainRuns; });
  FnCommand onLoop([&] { ++loopRuns; });
  // The loop calls the main thread while the main thread calls the loop.
  FnCommand loopSide([&] {
    for (int i = 0; i < kRounds; ++i) main.InvokeSync(&onMain, false);
  });
  // Asynchronous, so this thread is free to start its own 200 calls while the loop makes its 200
  // in the other direction.
  loop.InvokeAsync(&loopSide, false);
  for (int i = 0; i < kRounds; ++i) loop.InvokeSync(&onLoop, false);
  // No Wake is needed here, since the counter goes up inside Pump on this very thread. It serves
  // the loop's remaining calls once this side has finished its own.
  PumpUntil(*main.GetQueue(), [&] { return mainRuns.load() == kRounds; });
  EXPECT_EQ(loopRuns.load(), kRounds);
}

#include "core/SingletonInstance.h"

namespace {
// An empty tag, used only as a template argument, which gives this test an instantiation of its
// own with its own use count.
struct LoopOwner {};
}  // namespace

TEST(SingletonInstance, SharedLoopLivesFromFirstGetToLastRelease) {
  using Handle = TSingletonInstance<CMessageLoopThread, LoopOwner>;
  EXPECT_EQ(Handle::GetUseCount(), 0);
  auto first = std::make_unique<Handle>();
  Handle second;
  EXPECT_EQ(Handle::GetUseCount(), 0);  // nothing is made before it is asked for
  CMessageLoopThread* loop = first->Get();
  ASSERT_NE(loop, nullptr);
  EXPECT_TRUE(loop->IsRunning());
  EXPECT_EQ(first->Get(), loop);  // one reference per handle
  EXPECT_EQ(Handle::GetUseCount(), 1);
  EXPECT_EQ(second.Get(), loop);
  EXPECT_EQ(Handle::GetUseCount(), 2);
  // Destroying a handle gives up its reference, taking the count from 2 to 1. The loop must keep
  // running for the remaining handle, as the next call shows.
  first.reset();
  EXPECT_EQ(Handle::GetUseCount(), 1);
  FnCommand call;
  EXPECT_TRUE(second.Get()->InvokeSync(&call, false));
  second.Release();
  EXPECT_EQ(Handle::GetUseCount(), 0);
  Handle third;
  // After the count has dropped to 0, asking again makes an instance anew. The address is not
  // compared with the old one, since the allocator may hand out the same block.
  EXPECT_NE(third.Get(), nullptr);
}

TEST(MainThreadInvoker, PendingCallsRunInInvocationOrderWhenRebound) {
  CMainThreadInvoker invoker;
  std::latch bound(1), done(1);
  std::thread owner([&] {
    invoker.RebindToCurrentThread();
    bound.count_down();
    // Keeps the owner alive but never pumping, so the four calls are posted to a living thread and
    // are all still pending at the rebinding.
    done.wait();
  });
  bound.wait();
  std::vector<int> order;
  std::vector<std::unique_ptr<FnCommand>> commands;
  for (int i = 0; i < 4; ++i) {
    commands.push_back(std::make_unique<FnCommand>([&order, i] { order.push_back(i); }));
    ASSERT_TRUE(invoker.InvokeAsync(commands.back().get(), false));
  }
  invoker.RebindToCurrentThread();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
  done.count_down();
  owner.join();
  // The old owner thread has ended: its queue has no owner, sends to it fail.
  EXPECT_EQ(invoker.GetPendingCallCount(), 0u);
}

TEST(MessageLoop, DeletedByItsOwnCommandEndsAfterThatCommand) {
  auto* loop = new CMessageLoopThread;
  // Read now because the loop object will be gone when the id is needed for waiting and comparing.
  const std::uint32_t thread = loop->GetThreadId();
  std::atomic<int> deleted{0};
  bool sawItself = false;
  std::latch bothQueued(1);
  FnCommand deleter([&] {
    // Delays the deletion until the second command is queued. Without it the loop could be deleted
    // while the test thread is still calling into it.
    bothQueued.wait();
    delete loop;
    // Still on the loop's thread, which runs nothing more.
    sawItself = CurrentThreadId() == thread;
  });
  loop->InvokeAsync(&deleter, false);
  loop->InvokeAsync(new FnCommand({}, &deleted), true);
  bothQueued.count_down();
  // There is no object left to join, so the thread's end is awaited by id. Only after that are the
  // plain bool and the stack commands free of the other thread.
  WaitForThread(thread);
  EXPECT_EQ(deleter.Runs(), 1);
  EXPECT_TRUE(sawItself);
  EXPECT_EQ(deleted.load(), 1);  // deleted unrun with the loop
}

TEST(MessageLoop, TimerCommandDeletingItsLoopIsSafe) {
  FakeClock clock;
  auto* loop = new CMessageLoopThread(&clock);
  const std::uint32_t thread = loop->GetThreadId();
  FnCommand other;
  std::latch woken(1);
  FnCommand deleter([&] {
    // The loop may notice the advanced clock before it is woken. Holding the deletion back until
    // Wake has returned keeps that call from running on a deleted loop.
    woken.wait();
    delete loop;
  });
  // Through the loop's timer serializer, whose tick is on the stack meanwhile.
  loop->GetTimerSerializer().AddTimer(10, &deleter);
  // Registered with the same period, so both commands fall due in the same tick, and this one is
  // still outstanding when the first deletes the loop.
  loop->GetTimerSerializer().AddTimer(10, &other);
  clock.AdvanceMs(10);
  loop->Wake();
  woken.count_down();
  WaitForThread(thread);
  EXPECT_EQ(deleter.Runs(), 1);
  EXPECT_EQ(other.Runs(), 1);  // the rest of that tick still ran
}

// A loop command that calls the waiting thread synchronously: the waits of Stop
// and RemoveTimer serve the waiting thread's queue.
TEST(MessageLoop, StopAndRemoveTimerServeTheWaitingThread) {
  CMainThreadInvoker main;
  main.RebindToCurrentThread();
  {
    CMessageLoopThread loop;
    std::latch running(1);
    FnCommand onMain;
    FnCommand callsBack([&] {
      running.count_down();
      EXPECT_TRUE(main.InvokeSync(&onMain, false));
    });
    loop.InvokeAsync(&callsBack, false);
    running.wait();
    // Waits for a command that is itself waiting for this thread. Stop has to serve this queue for
    // either to finish, so the command on this thread has run by the time it returns.
    loop.Stop();
    EXPECT_EQ(onMain.Runs(), 1);
    EXPECT_FALSE(loop.IsRunning());
  }
  {
    WexelTest::FakeClock clock;
    CMessageLoopThread loop(&clock);
    std::latch inTick(1);
    FnCommand onMain;
    std::atomic<int> deleted{0};
    auto* timer = new FnCommand(
        [&] {
          inTick.count_down();
          EXPECT_TRUE(main.InvokeSync(&onMain, false));
        },
        &deleted);
    loop.AddTimer(10, timer);
    clock.AdvanceMs(10);
    loop.Wake();
    inTick.wait();
    // The command is deleted only once its running tick has finished, since its body is still in
    // use. Ownership is passed back here for deletion, hence a count of 1.
    loop.RemoveTimer(timer, true);
    EXPECT_EQ(onMain.Runs(), 1);
    EXPECT_EQ(deleted.load(), 1);
  }
}

// Callers on other threads while the loop stops: every call returns, true exactly
// when its command ran; calls made after the stop are refused.
TEST(MessageLoop, StoppingFailsQueuedSyncCallsAndRefusesNewOnes) {
  CMessageLoopThread loop;
  constexpr int kCallers = 4;
  std::atomic<int> mismatches{0}, refusedLater{0};
  std::latch calling(kCallers);
  std::vector<std::thread> callers;
  for (int c = 0; c < kCallers; ++c) {
    callers.emplace_back([&] {
      calling.count_down();
      for (bool ran = true; ran;) {
        // A fresh command for each call, so its run count is 0 or 1 because of this call alone and
        // can be compared with the result.
        FnCommand call;
        ran = loop.InvokeSync(&call, false);
        if (ran != (call.Runs() == 1)) ++mismatches;
      }
      FnCommand later;
      // The loop above ends only on a failed call, so the stop has begun by now and another call
      // must fail too, with its command unrun.
      if (!loop.InvokeSync(&later, false) && later.Runs() == 0) ++refusedLater;
    });
  }
  // Stops only after every caller thread has started, so that calls are likely to be queued or
  // arriving during the stop.
  calling.wait();
  loop.Stop();
  for (auto& caller : callers) caller.join();
  EXPECT_EQ(mismatches.load(), 0);
  EXPECT_EQ(refusedLater.load(), kCallers);
  std::atomic<int> deleted{0};
  EXPECT_FALSE(loop.InvokeSync(new FnCommand({}, &deleted), true));
  EXPECT_EQ(deleted.load(), 1);
}

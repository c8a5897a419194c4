/*
 * Checks the proxy that passes notifications from a source on one thread to listeners on another.
 * A notification is posted to the target's queue and reaches the listener when that queue is
 * pumped, or runs directly if there is no thread to cross. The tests own the target queue and pump
 * it by hand, which makes the moment of delivery visible.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "core/EventProvider.h"
#include "core/EventProviderMTProxy.h"
#include "core/MessageLoop.h"
#include "core/MessageTargetInvoker.h"
#include "testing/ThreadFakes.h"

using namespace Wexel::System;
using Wexel::Core::CEventProvider;
using Wexel::DataModel::CEventProviderMTProxy;
using Wexel::GUI::CMainThreadInvoker;
using WexelTest::FnCommand;

TEST(EventProviderMTProxy, NotifiesOncePerSourceNotificationOnTheTargetThread) {
  CMainThreadInvoker target;
  target.RebindToCurrentThread();
  CMessageLoopThread sourceThread;
  CEventProvider source;  // lives on the loop's thread
  CEventProviderMTProxy proxy(&source, &target, &sourceThread);
  FnCommand listener;
  proxy.AddListener(listener);

  FnCommand notifyThreeTimes([&] {
    source.Notify();
    source.Notify();
    source.Notify();
  });
  // Returns after the command has run on the source thread, so all three notifications are queued
  // by now, yet the listener has not run until the pump below.
  ASSERT_TRUE(sourceThread.InvokeSync(&notifyThreeTimes, false));
  EXPECT_EQ(listener.Runs(), 0);
  EXPECT_EQ(target.GetQueue()->Pump(), 3u);
  EXPECT_EQ(listener.Runs(), 3);
  EXPECT_EQ(listener.Thread(), CurrentThreadId());
  proxy.RemoveListener(&listener);
}

// With equal source and target threads, or a null target, the listener runs inside Notify and no
// pump is needed.
TEST(EventProviderMTProxy, SameThreadOrNoTargetNotifiesAtOnce) {
  CMainThreadInvoker target;
  target.RebindToCurrentThread();
  CEventProvider source;
  FnCommand listener;
  {
    CEventProviderMTProxy proxy(&source, &target, &target);
    proxy.AddListener(listener);
    source.Notify();
    EXPECT_EQ(listener.Runs(), 1);
    proxy.RemoveListener(&listener);
  }
  {
    CEventProviderMTProxy proxy(&source, nullptr, &target);
    proxy.AddListener(listener);
    source.Notify();
    EXPECT_EQ(listener.Runs(), 2);
    proxy.RemoveListener(&listener);
  }
  // Both proxies unsubscribed from the source.
  source.Notify();
  EXPECT_EQ(listener.Runs(), 2);
}

TEST(EventProviderMTProxy, NotificationsQueuedForADestroyedProxyAreDropped) {
  CMainThreadInvoker target;
  target.RebindToCurrentThread();
  CMessageLoopThread sourceThread;
  CEventProvider source;
  FnCommand listener;
  {
    CEventProviderMTProxy proxy(&source, &target, &sourceThread);
    proxy.AddListener(listener);
    FnCommand notify([&] { source.Notify(); });
    sourceThread.InvokeSync(&notify, false);
  }
  // The queued entry outlives the proxy and is still counted by the pump, but it no longer reaches
  // the listener.
  EXPECT_EQ(target.GetQueue()->Pump(), 1u);
  EXPECT_EQ(listener.Runs(), 0);
}

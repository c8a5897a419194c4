// The last controller message, stored on a MIDI thread and republished by a timer proxy.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "plugin/MIDICCMessageTimerProxy.h"
#include "testing/ThreadFakes.h"

using namespace Wexel;
using Audio::Plugin::CConstMIDICCMessageTimerProxy;
using Audio::Plugin::CMIDICCMessage;
using Audio::Plugin::MIDICCMessageData;

namespace {

// Counts its calls and, when given a clock, stamps each call with the next number of a counter
// that several listeners share. If received runs before changed, their orders become 1 and 2, so
// the sequence can be checked afterwards.
struct CCounter : Core::ICommand {
  int count = 0;
  int order = 0;
  int* clock = nullptr;
  void Execute() override {
    ++count;
    if (clock) order = ++*clock;
  }
};

// The source holds {1, 7, 64} before the proxy is made, and the listeners are added last, so the
// counts start from that message. The proxy is declared last and therefore destroyed first, while
// the source, the timers and the listeners it refers to still exist.
struct Fixture {
  CMIDICCMessage source;
  WexelTest::FakeTimerProvider timers;
  CCounter received, changed;
  int clock = 0;
  std::unique_ptr<CConstMIDICCMessageTimerProxy> proxy;
  Fixture() {
    source.Set({1, 7, 64}, false);
    proxy = std::make_unique<CConstMIDICCMessageTimerProxy>(&source, &timers);
    received.clock = changed.clock = &clock;
    proxy->GetReceivedEvents().AddListener(&received);
    proxy->GetChangedEvents().AddListener(&changed);
  }
};

std::int64_t ListenerCount(Core::IEventProvider& events) {
  return dynamic_cast<Core::CEventProvider&>(events).GetListenerCount();
}

}  // namespace

TEST(MIDICCMessageTimerProxy, TwoMessagesInOnePeriodGiveOneOfEachReceivedFirst) {
  Fixture f;
  std::thread midi([&] {
    f.source.Set({2, 10, 1}, false);
    f.source.Set({3, 11, 2}, false);
  });
  midi.join();
  // Both stores are finished once the thread is joined, so a zero here shows that storing alone
  // calls none of the proxy's listeners.
  EXPECT_EQ(f.received.count + f.changed.count, 0);
  f.timers.TickAll();
  EXPECT_EQ(f.received.count, 1);
  EXPECT_EQ(f.changed.count, 1);
  EXPECT_LT(f.received.order, f.changed.order);
  EXPECT_EQ(f.proxy->GetChannel(), 3);
  EXPECT_EQ(f.proxy->GetNumber(), 11);
  EXPECT_EQ(f.proxy->GetValue(), 2);
  // A second tick without a new message must stay silent, since the first one used up the pending
  // message.
  f.timers.TickAll();
  EXPECT_EQ(f.received.count, 1);
  EXPECT_EQ(f.changed.count, 1);
}

TEST(MIDICCMessageTimerProxy, IdenticalMessageIsOnlyReceived) {
  Fixture f;
  // These are the same three numbers the fixture stored, so the message counts as received but not
  // as a change.
  f.source.Set({1, 7, 64}, false);
  f.timers.TickAll();
  EXPECT_EQ(f.received.count, 1);
  EXPECT_EQ(f.changed.count, 0);
}

TEST(MIDICCMessageTimerProxy, MessageIsReadAsOneRecordWhileTheMIDIThreadStores) {
  Fixture f;
  std::atomic<bool> stop{false};
  // Every stored message has number == channel + 100 and value == channel + 200.
  std::thread midi([&] {
    for (int i = 0; !stop.load(); ++i) {
      // The channel runs from 1 to 16 and starts over: i = 17 gives {2, 102, 202}. A record mixed
      // from two different messages would break one of the two sums.
      const int c = 1 + i % 16;
      f.source.Set({c, c + 100, c + 200}, false);
    }
  });
  bool consistent = true;
  for (int round = 0; round < 5000; ++round) {
    f.timers.TickAll();
    const MIDICCMessageData m = f.proxy->GetMessage();
    if (m.channel == 1 && m.number == 7) continue;  // the first message, before any tick took one
    consistent = consistent && m.number == m.channel + 100 && m.value == m.channel + 200;
  }
  stop.store(true);
  midi.join();
  EXPECT_TRUE(consistent);
}

TEST(MIDICCMessageTimerProxy, RefreshTimeReplacesTheTimerWithAFloor) {
  Fixture f;
  EXPECT_EQ(f.proxy->GetRefreshTime(), 50);
  f.proxy->SetRefreshTime(20);
  ASSERT_EQ(f.timers.timers.size(), 1u);
  EXPECT_EQ(f.timers.timers[0].periodMs, 20);
  // Zero is raised to the smallest period, 10.
  f.proxy->SetRefreshTime(0);
  EXPECT_EQ(f.proxy->GetRefreshTime(), 10);
  ASSERT_EQ(f.timers.timers.size(), 1u);
  f.source.Set({5, 5, 5}, false);
  f.timers.TickAll();
  EXPECT_EQ(f.received.count, 1);
}

TEST(MIDICCMessageTimerProxy, DestroyedProxyLeavesNoListenerOnTheSource) {
  Fixture f;
  EXPECT_EQ(ListenerCount(f.source.GetReceivedEvents()), 1);
  std::atomic<bool> stop{false};
  std::thread midi([&] {
    for (int i = 0; !stop.load(); ++i) f.source.Set({1, i % 128, 0}, false);
  });
  // The proxy goes away while the other thread is still storing, so its listeners are removed in
  // the middle of ongoing notifications. Joining first would leave that overlap untested.
  f.proxy.reset();
  stop.store(true);
  midi.join();
  EXPECT_EQ(ListenerCount(f.source.GetReceivedEvents()), 0);
  EXPECT_EQ(ListenerCount(f.source.GetChangedEvents()), 0);
  EXPECT_TRUE(f.timers.timers.empty());
}

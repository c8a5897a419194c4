// Texts, curves and other copy-handed values changed on other threads, seen through
// timer proxies ticked by hand.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/MTRefCountCaptureObjectFactory.h"
#include "datamodel/CaptureObjectTimerProxy.h"
#include "datamodel/CurveInfo.h"
#include "datamodel/StringInfo.h"
#include "math/Constant.h"
#include "testing/ThreadFakes.h"

using namespace Wexel;
using DataModel::CConstCurveTimerProxy;
using DataModel::CConstStringTimerProxy;
using DataModel::CCurveTimerProxy;
using DataModel::CStringTimerProxy;
using DataModel::IConstCurveInfo;
using DataModel::IConstStringInfo;
using Math::CConstantFunction;
using Math::IFunction;

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace objectTimerProxyTest {

namespace {

using CStringSource = Audio::Plugin::TMTRefCountCaptureObjectFactory<const char*, IConstStringInfo,
                                                                     DataModel::Objects::CStringInfo>;
using CCurveSource = Audio::Plugin::TMTRefCountCaptureObjectFactory<const IFunction&, IConstCurveInfo,
                                                                    DataModel::Objects::CCurveInfo>;

// Records the proxy's events in order.
class CEventLog {
 public:
  // A template, because the read-only and the writable proxies are different types that offer the
  // same three event getters.
  template <class P>
  void Follow(P& proxy) {
    Listen(proxy.GetValueChangedEvents(), "value");
    Listen(proxy.GetBeginCaptureEvents(), "begin");
    Listen(proxy.GetEndCaptureEvents(), "end");
  }
  void Listen(Core::IEventProvider& events, std::string name) {
    // Each listener has its own allocation, so the raw pointer given to the event provider stays
    // valid when the vector grows and moves its elements.
    m_listeners.push_back(std::make_unique<CListener>(this, std::move(name)));
    events.AddListener(m_listeners.back().get());
  }
  // Joins the recorded names with single spaces and empties the log, so each check sees just what
  // happened since the previous one. A begin followed by a value gives "begin value", and no event
  // gives an empty text.
  std::string Take() {
    std::string all;
    for (const std::string& e : m_events) all += (all.empty() ? "" : " ") + e;
    m_events.clear();
    return all;
  }

 private:
  class CListener : public Core::ICommand {
   public:
    CListener(CEventLog* log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void Execute() override { m_log->m_events.push_back(m_name); }

   private:
    CEventLog* m_log;
    std::string m_name;
  };
  std::vector<std::unique_ptr<CListener>> m_listeners;
  std::vector<std::string> m_events;
};

// The cast is to a reference, so a provider of another class throws std::bad_cast instead of
// yielding a wrong count.
std::int64_t ListenerCount(Core::IEventProvider& events) {
  return dynamic_cast<Core::CEventProvider&>(events).GetListenerCount();
}

// The curves in these tests are constants, so the value at 0 is enough to tell which one was
// stored.
double CurveValue(const IFunction& f) { return f.Evaluate(0.0); }

// The source already holds "a" when a test makes its proxy, so a proxy has a first value to copy.
// Tests declare the proxy after the fixture, which makes it go before the source and the timers it
// uses.
struct StringFixture {
  CStringSource source;
  WexelTest::FakeTimerProvider timers;
  CEventLog log;
  StringFixture() { source.SetValue("a"); }
};

}  // namespace

TEST(ObjectTimerProxy, BurstOfChangesFromAnotherThreadIsOneNotificationAtTheNextTick) {
  CCurveSource source;
  source.SetValue(CConstantFunction(1.0));
  WexelTest::FakeTimerProvider timers;
  CConstCurveTimerProxy proxy(&source, &timers);
  CEventLog log;
  log.Follow(proxy);
  EXPECT_EQ(CurveValue(proxy.GetValue()), 1.0);

  std::thread writer([&] {
    // Stores 99 curves, 2 to 100. The tick below must merge them into one event and show the last.
    for (int i = 2; i <= 100; ++i) source.SetValue(CConstantFunction(double(i)));
  });
  writer.join();
  // Until the tick the cached copy stands.
  EXPECT_EQ(CurveValue(proxy.GetValue()), 1.0);
  EXPECT_EQ(log.Take(), "");
  timers.TickAll();
  EXPECT_EQ(log.Take(), "value");
  EXPECT_EQ(CurveValue(proxy.GetValue()), 100.0);
  timers.TickAll();
  EXPECT_EQ(log.Take(), "");
}

TEST(ObjectTimerProxy, ReadsAndTicksWhileAWriterThreadReplacesTheValue) {
  CCurveSource source;
  source.SetValue(CConstantFunction(0.0));
  WexelTest::FakeTimerProvider timers;
  CConstCurveTimerProxy proxy(&source, &timers);
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int i = 1; !stop.load(); ++i) {
      source.SetValue(CConstantFunction(double(i)));
      // Pending values are released now and then from the writer thread, so this too overlaps with
      // the ticks and copies made on the test's thread.
      if (i % 64 == 0) source.ReleasePending();
    }
  });
  double last = 0.0;
  bool monotonic = true;
  for (int round = 0; round < 2000; ++round) {
    timers.TickAll();
    const double now = CurveValue(proxy.GetValue());
    // The writer stores rising numbers, so a value below the previous one would mean that a tick
    // brought back an older curve. Equal values are fine, because a tick may come before the next
    // store.
    monotonic = monotonic && now >= last;
    last = now;
  }
  stop.store(true);
  writer.join();
  EXPECT_TRUE(monotonic);
}

TEST(ObjectTimerProxy, CaptureAndValueOfOneTickAreAnnouncedBeginValueEnd) {
  StringFixture f;
  CConstStringTimerProxy proxy(&f.source, &f.timers);
  f.log.Follow(proxy);

  // The capture is still open at the tick, so its begin is announced ahead of the value and no end
  // follows yet.
  f.source.BeginCapture();
  f.source.SetValue("b");
  f.timers.TickAll();
  EXPECT_EQ(f.log.Take(), "begin value");
  EXPECT_TRUE(proxy.IsCapturing());

  // Now the value and the end fall into the same period. The value must come first, so that a
  // listener of the end already sees the final "c".
  f.source.SetValue("c");
  f.source.EndCapture();
  f.timers.TickAll();
  EXPECT_EQ(f.log.Take(), "value end");
  EXPECT_STREQ(proxy.GetValue(), "c");

  // Begin and end between two ticks: nothing.
  f.source.BeginCapture();
  f.source.EndCapture();
  f.timers.TickAll();
  EXPECT_EQ(f.log.Take(), "");
}

TEST(ObjectTimerProxy, ProxyCreatedDuringACaptureAnnouncesOnlyItsEnd) {
  StringFixture f;
  // The capture is opened before the proxy exists. The proxy takes over the capturing state as its
  // starting point, and so has no begin to announce at the first tick.
  f.source.BeginCapture();
  CConstStringTimerProxy proxy(&f.source, &f.timers);
  f.log.Follow(proxy);
  EXPECT_TRUE(proxy.IsCapturing());
  f.timers.TickAll();
  EXPECT_EQ(f.log.Take(), "");
  f.source.EndCapture();
  f.timers.TickAll();
  EXPECT_EQ(f.log.Take(), "end");
}

TEST(ObjectTimerProxy, PausedProxyAnnouncesNothingAndOnlyTheNetStateAfterResuming) {
  StringFixture f;
  CConstStringTimerProxy proxy(&f.source, &f.timers);
  f.log.Follow(proxy);
  EXPECT_STREQ(proxy.GetValue(), "a");
  proxy.SetPaused(true);
  EXPECT_TRUE(proxy.IsPaused());
  f.source.BeginCapture();
  f.source.SetValue("b");
  f.source.SetValue("c");
  // Ticks still arrive while paused, but they neither announce anything nor refresh the cached
  // copy, which remains "a".
  f.timers.TickAll();
  EXPECT_EQ(f.log.Take(), "");
  EXPECT_STREQ(proxy.GetValue(), "a");
  f.source.EndCapture();
  proxy.SetPaused(false);
  f.timers.TickAll();
  // The capture began and ended while paused: only the value change is left.
  EXPECT_EQ(f.log.Take(), "value");
  EXPECT_STREQ(proxy.GetValue(), "c");
}

TEST(ObjectTimerProxy, WriteNotifiesOnceAtOnceAndNotAgainAtTheTick) {
  StringFixture f;
  CStringTimerProxy proxy(&f.source, &f.timers);
  f.log.Follow(proxy);
  // A write through the proxy is announced inside the call, with no tick needed. The next tick
  // must recognise the value as already known, or listeners would hear of the same change twice.
  proxy.SetValue("b");
  EXPECT_EQ(f.log.Take(), "value");
  EXPECT_STREQ(proxy.GetValue(), "b");
  f.timers.TickAll();
  EXPECT_EQ(f.log.Take(), "");
  // Text goes to the source as the value; paused writes still reach it.
  proxy.SetPaused(true);
  proxy.SetValueFromText("t");
  EXPECT_EQ(f.log.Take(), "value");
  // The text is a new array that belongs to the caller, hence the delete[] below.
  char* held = f.source.GetValueAsText();
  EXPECT_STREQ(held, "t");
  delete[] held;
}

namespace {

// A source on which another party stores a value while the proxy reads back its own write.
class CInterleavedSource : public CStringSource {
 public:
  // Runs once, just before the next copy of the value is made, and is empty afterwards.
  std::function<void()> onCopy;
  char* CreateValue() const override {
    // std::exchange empties the member before the call, so a copy made from inside the callback
    // does not start it again. The function it returns lives until the end of the statement, so it
    // is not destroyed while it runs. The cast is needed because CreateValue is const.
    if (onCopy) std::exchange(const_cast<CInterleavedSource*>(this)->onCopy, nullptr)();
    return CStringSource::CreateValue();
  }
};

}  // namespace

TEST(ObjectTimerProxy, HostChangeDuringAWriteIsAnnouncedAtTheNextTick) {
  CInterleavedSource source;
  source.SetValue("a");
  WexelTest::FakeTimerProvider timers;
  CStringTimerProxy proxy(&source, &timers);
  CEventLog log;
  log.Follow(proxy);
  // Set after the proxy is made, so that the copy taken during construction does not use up the
  // callback. It then fires within the write below: "mine" is stored, the proxy asks for a copy,
  // and "host" replaces the value before that copy is taken.
  source.onCopy = [&] { source.SetValue("host"); };
  proxy.SetValue("mine");
  EXPECT_EQ(log.Take(), "value");
  // The write's own event does not cover the foreign value, so the tick has to announce a second
  // one.
  timers.TickAll();
  EXPECT_EQ(log.Take(), "value");
  EXPECT_STREQ(proxy.GetValue(), "host");
}

TEST(ObjectTimerProxy, EditsAnnounceOneBeginAndForwardEveryEnd) {
  StringFixture f;
  CStringTimerProxy proxy(&f.source, &f.timers);
  f.log.Follow(proxy);
  // An end without a begin is not announced.
  proxy.EndCapture();
  EXPECT_EQ(f.log.Take(), "");
  proxy.BeginCapture();
  // The second begin arrives while the capture is already open, so it adds no event.
  proxy.BeginCapture();
  EXPECT_EQ(f.log.Take(), "begin");
  EXPECT_TRUE(f.source.IsCapturing());
  f.timers.TickAll();
  EXPECT_EQ(f.log.Take(), "");
  // One end closes the capture on the source although begin was called twice: the proxy does not
  // wait for a matching number of ends.
  proxy.EndCapture();
  EXPECT_EQ(f.log.Take(), "end");
  EXPECT_FALSE(f.source.IsCapturing());
  f.timers.TickAll();
  EXPECT_EQ(f.log.Take(), "");
}

TEST(ObjectTimerProxy, RefreshTimeReplacesTheTimerAndHasAFloor) {
  StringFixture f;
  CConstStringTimerProxy proxy(&f.source, &f.timers);
  EXPECT_EQ(proxy.GetRefreshTime(), 50);
  ASSERT_EQ(f.timers.timers.size(), 1u);
  // Setting the period it already has still replaces the timer: the old one is removed before the
  // new one is added, so there is one at the end.
  proxy.SetRefreshTime(50);
  ASSERT_EQ(f.timers.timers.size(), 1u);
  EXPECT_EQ(f.timers.log, (std::vector<std::string>{"add 50", "remove", "add 50"}));
  // The period 2 is raised to the floor of 10, both in the proxy's answer and in the timer.
  proxy.SetRefreshTime(2);
  EXPECT_EQ(proxy.GetRefreshTime(), 10);
  EXPECT_EQ(f.timers.timers[0].periodMs, 10);
  // Ticks still arrive, once each.
  f.log.Follow(proxy);
  f.source.SetValue("b");
  f.timers.TickAll();
  EXPECT_EQ(f.log.Take(), "value");
}

TEST(ObjectTimerProxy, ClosedUpdateGateHoldsChangesBack) {
  StringFixture f;
  CConstStringTimerProxy proxy(&f.source, &f.timers);
  f.log.Follow(proxy);
  // With the gate closed, ticks pass without announcing anything. The change is held back but not
  // lost: the first tick after reopening reports "b".
  proxy.SetChanged(false);
  f.source.SetValue("b");
  f.timers.TickAll();
  f.timers.TickAll();
  EXPECT_EQ(f.log.Take(), "");
  proxy.SetChanged(true);
  f.timers.TickAll();
  EXPECT_EQ(f.log.Take(), "value");
  EXPECT_STREQ(proxy.GetValue(), "b");
}

TEST(ObjectTimerProxy, DestroyedProxyLeavesNoListenerOrTimer) {
  StringFixture f;
  // Measured instead of taken as zero, so the check still holds if the source has listeners of its
  // own on this event.
  const auto before = ListenerCount(f.source.GetValueChangedEvents());
  {
    CStringTimerProxy proxy(&f.source, &f.timers);
    EXPECT_EQ(ListenerCount(f.source.GetValueChangedEvents()), before + 1);
  }
  EXPECT_EQ(ListenerCount(f.source.GetValueChangedEvents()), before);
  EXPECT_EQ(ListenerCount(f.source.GetBeginCaptureEvents()), 0);
  EXPECT_EQ(ListenerCount(f.source.GetEndCaptureEvents()), 0);
  EXPECT_TRUE(f.timers.timers.empty());
}

TEST(ObjectTimerProxy, DescriptionAndTextComeFromTheSource) {
  StringFixture f;
  f.source.SetValue("shown");
  CConstStringTimerProxy proxy(&f.source, &f.timers);
  // Addresses are compared, because the proxy must hand out the source's own description and not a
  // copy.
  EXPECT_EQ(&proxy.GetInfo(), &f.source.GetInfo());
  EXPECT_EQ(&proxy.GetConstInfo(), &f.source.GetInfo());
  char* text = proxy.GetValueAsText();
  EXPECT_STREQ(text, "shown");
  delete[] text;
}

TEST(ObjectTimerProxy, SourceWithoutAValueReadsAsItsDescriptionsDefault) {
  CCurveSource source;
  // The default is set before the proxy is made and the source gets no value of its own, so the
  // proxy's first copy has to come from the description: 3 here, then 4 once a value is stored and
  // a tick has passed.
  source.GetInfoObject().SetDefaultValue(CConstantFunction(3.0));
  WexelTest::FakeTimerProvider timers;
  CConstCurveTimerProxy proxy(&source, &timers);
  EXPECT_EQ(CurveValue(proxy.GetValue()), 3.0);
  source.SetValue(CConstantFunction(4.0));
  timers.TickAll();
  EXPECT_EQ(CurveValue(proxy.GetValue()), 4.0);
}
}  // namespace objectTimerProxyTest

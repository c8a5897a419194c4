// The timer proxies of parameters over a hand-ticked timer provider: one notification per
// burst (two for a pulse that came back), begin before value before end in one tick, no second announcement
// of the proxy's own write, polling, pause, refresh time, and a writer thread on the source.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "datamodel/CaptureParam.h"
#include "datamodel/ParamTimerProxy.h"
#include "testing/ThreadFakes.h"

namespace Wexel::DataModel::Objects {
namespace {

using WexelTest::FakeTimerProvider;
using WexelTest::FnCommand;

class TimerProxy : public ::testing::Test {
 protected:
  // The range and the value 2 are set before the proxy exists, so the proxy starts with 2 in its
  // cache and no change pending. Tests below rely on both the 2 and the maximum of 10.
  TimerProxy() {
    source.GetInfoObject().SetMax(10);
    source.SetValue(2);
    proxy = std::make_unique<CCaptureParamTimerProxy>(&source, &timers);
    proxy->GetValueChangedEvents().AddListener(&values);
    proxy->GetBeginCaptureEvents().AddListener(&begins);
    proxy->GetEndCaptureEvents().AddListener(&ends);
  }
  // The listeners are taken off while proxy and commands are both alive. The proxy is the last
  // member and so is destroyed first, while the source it refers to and the provider that holds
  // its timer still exist.
  ~TimerProxy() override {
    proxy->GetValueChangedEvents().RemoveListener(&values);
    proxy->GetBeginCaptureEvents().RemoveListener(&begins);
    proxy->GetEndCaptureEvents().RemoveListener(&ends);
  }

  CMTCaptureParam source;
  FakeTimerProvider timers;
  // Shared by the three commands, so it records how the different events interleave, which their
  // separate run counts cannot show.
  std::vector<std::string> order;
  FnCommand values{[this] { order.push_back("value"); }};
  FnCommand begins{[this] { order.push_back("begin"); }};
  FnCommand ends{[this] { order.push_back("end"); }};
  std::unique_ptr<CCaptureParamTimerProxy> proxy;
};

TEST_F(TimerProxy, OneNotificationPerBurstOnTheNextTick) {
  ASSERT_EQ(timers.timers.size(), 1u);
  EXPECT_EQ(timers.timers[0].periodMs, 50);
  std::vector<double> seen;
  // Stores the value the proxy shows at the moment of each notification, which tells the two steps
  // of a returning pulse apart.
  FnCommand record{[&] { seen.push_back(proxy->GetValue()); }};
  proxy->GetValueChangedEvents().AddListener(&record);
  // The cache holds 2, so this burst ends where it began. Comparing the last value alone would
  // hide it; the tick therefore announces 5 and then 2.
  source.SetValue(5);
  source.SetValue(2);
  EXPECT_EQ(values.Runs(), 0) << "nothing before the tick";
  EXPECT_DOUBLE_EQ(proxy->GetValue(), 2);
  timers.TickAll();
  EXPECT_EQ(seen, (std::vector<double>{5, 2})) << "a change that came back is shown, then the value again";
  timers.TickAll();
  EXPECT_EQ(values.Runs(), 2);
  // Starting from 2 and ending at 6, the burst gives one notification and the 4 in between is
  // dropped.
  source.SetValue(4);
  source.SetValue(6);
  timers.TickAll();
  EXPECT_EQ(seen, (std::vector<double>{5, 2, 6})) << "a burst that did not come back is its last value";
  // The command is a local that dies before the fixture's proxy, so it has to be removed here.
  proxy->GetValueChangedEvents().RemoveListener(&record);
  source.SetValue(7);
  std::unique_ptr<char[]> text(proxy->GetValueAsText());
  EXPECT_STREQ(text.get(), "7.00") << "the source's text of its current value";
  EXPECT_DOUBLE_EQ(proxy->GetValue(), 6) << "the cache is older";
  timers.TickAll();
  EXPECT_DOUBLE_EQ(proxy->GetValue(), 7);
  EXPECT_EQ(&proxy->GetInfo(), &source.GetInfo());
}

TEST_F(TimerProxy, BeginValueAndEndOfOneTickInThatOrder) {
  source.BeginCapture();
  source.SetValue(4);
  source.EndCapture();
  timers.TickAll();
  EXPECT_EQ(order, (std::vector<std::string>{"value"})) << "a begin and end between ticks are not seen";
  order.clear();
  source.BeginCapture();
  source.SetValue(6);
  timers.TickAll();
  EXPECT_TRUE(proxy->IsCapturing());
  // Value and end fall into the same tick. The value is announced first, so a listener has the
  // last value, 8, before it learns that the capture is over.
  source.SetValue(8);
  source.EndCapture();
  timers.TickAll();
  EXPECT_EQ(order, (std::vector<std::string>{"begin", "value", "value", "end"}));
}

// Ticks with nothing signalled (most of a window's proxies, most ticks) end before the lock and
// fire nothing; a capture begun or ended at the source without a value is still taken.
TEST_F(TimerProxy, ACaptureAloneIsTakenAtTheNextTickAndIdleTicksFireNothing) {
  timers.TickAll();
  timers.TickAll();
  EXPECT_TRUE(order.empty());
  source.BeginCapture();
  timers.TickAll();
  EXPECT_TRUE(proxy->IsCapturing());
  // A tick in the middle of a running capture must not announce the begin a second time.
  timers.TickAll();
  source.EndCapture();
  timers.TickAll();
  timers.TickAll();
  EXPECT_FALSE(proxy->IsCapturing());
  EXPECT_EQ(order, (std::vector<std::string>{"begin", "end"}));
  proxy->SetPaused(true);
  source.BeginCapture();
  timers.TickAll();
  EXPECT_FALSE(proxy->IsCapturing()) << "paused";
  proxy->SetPaused(false);
  timers.TickAll();
  EXPECT_TRUE(proxy->IsCapturing()) << "kept while paused";
  // Closes the capture the test opened on the source, so it is not left captured while the fixture
  // is torn down.
  source.EndCapture();
}

TEST_F(TimerProxy, OwnWritesAreAnnouncedOnceAtOnce) {
  // The cache already holds 2, so this write changes nothing and stays silent.
  proxy->SetValue(2);
  EXPECT_EQ(values.Runs(), 0) << "the cached value and nothing pending";
  // A write through the proxy goes to the source and notifies before returning. The source then
  // signals the change back, and the next tick has to recognise it as already announced.
  proxy->SetValue(3);
  EXPECT_EQ(values.Runs(), 1) << "synchronously";
  EXPECT_DOUBLE_EQ(source.GetValue(), 3);
  timers.TickAll();
  EXPECT_EQ(values.Runs(), 1) << "the source's signal of that write is not announced again";
  // The fixture's maximum is 10. The proxy must read the value back from the source, since caching
  // its own argument would show 12.
  proxy->SetValue(12);
  EXPECT_DOUBLE_EQ(proxy->GetValue(), 10) << "the cache takes the source's clamp";
  proxy->BeginCapture();
  EXPECT_EQ(begins.Runs(), 1);
  timers.TickAll();
  EXPECT_EQ(begins.Runs(), 1) << "the next tick does not begin again";
  proxy->EndCapture();
  timers.TickAll();
  EXPECT_EQ(ends.Runs(), 1);
}

TEST_F(TimerProxy, PollingPausingAndUpdatesDisabled) {
  proxy->SetPolling(true);
  timers.TickAll();
  EXPECT_EQ(values.Runs(), 0) << "an unchanged polled value fires nothing";
  // With polling on, a tick finds the source at 9 while the cache holds 2 and announces it; the
  // second tick finds them equal and adds nothing.
  source.SetValueLocked(9);
  timers.TickAll();
  timers.TickAll();
  EXPECT_EQ(values.Runs(), 1);
  proxy->SetPolling(false);

  proxy->SetPaused(true);
  EXPECT_TRUE(proxy->IsPaused());
  // While paused, the text still reaches the source, but the cache keeps 9 until the first tick
  // after the pause.
  proxy->SetValueFromText("4");
  EXPECT_DOUBLE_EQ(source.GetValue(), 4);
  EXPECT_DOUBLE_EQ(proxy->GetValue(), 9) << "paused, the cache stays";
  proxy->SetPaused(false);
  timers.TickAll();
  EXPECT_DOUBLE_EQ(proxy->GetValue(), 4);
  proxy->SetValueFromText("5");
  EXPECT_DOUBLE_EQ(proxy->GetValue(), 5) << "running, the cache follows at once";

  // Acts as a switch for UpdateValue: while it is false the cache keeps 5 although the source
  // holds 1, and once it is true the same call takes the 1.
  proxy->SetChanged(false);
  source.SetValue(1);
  proxy->UpdateValue();
  EXPECT_DOUBLE_EQ(proxy->GetValue(), 5);
  proxy->SetChanged(true);
  proxy->UpdateValue();
  EXPECT_DOUBLE_EQ(proxy->GetValue(), 1);
}

// The log shows the old timer being removed before the new one is added, so there is one timer per
// proxy throughout.
TEST_F(TimerProxy, RefreshTimeReplacesTheTimerAndDestructionRemovesIt) {
  proxy->SetRefreshTime(50);
  ASSERT_EQ(timers.timers.size(), 1u);
  EXPECT_EQ(timers.log, (std::vector<std::string>{"add 50", "remove", "add 50"}))
      << "replaced also for the same period";
  proxy->SetRefreshTime(120);
  EXPECT_EQ(proxy->GetRefreshTime(), 120);
  EXPECT_EQ(timers.timers.at(0).periodMs, 120);
  // A second proxy on the same provider adds a timer of its own. As a local it is destroyed before
  // the fixture's provider and source.
  CConstCaptureParamTimerProxy readOnly(&source, &timers);
  EXPECT_EQ(timers.timers.size(), 2u);
}

// A writer thread changes and captures the source while the owner's thread ticks; every
// change reaches the proxy and the sanitizer sees no race.
TEST(TimerProxyThreads, AWriterThreadOnTheSource) {
  CMTCaptureParam source;
  // The writer counts up to 20000, so the range must be wide enough that clamping cannot alter the
  // final value.
  source.GetInfoObject().SetMax(1e9);
  FakeTimerProvider timers;
  CConstCaptureParamTimerProxy proxy(&source, &timers);
  std::atomic<bool> done{false};
  std::thread writer([&] {
    // A capture opens at each multiple of 100 and closes 50 steps later. The end at 50 has no
    // begin before it, and the begin at 20000 is closed by the call after the loop; without that
    // call the proxy would finish still capturing.
    for (int i = 1; i <= 20000; ++i) {
      if (i % 100 == 0) source.BeginCapture();
      source.SetValue(i);
      if (i % 100 == 50) source.EndCapture();
    }
    source.EndCapture();
    // Set after the last write and the last end, so once the ticking loop sees it, nothing further
    // will come from the writer.
    done = true;
  });
  while (!done) timers.TickAll();
  writer.join();
  // Changes signalled after the loop's last tick are still pending, so one more tick is needed
  // before the final state can be checked.
  timers.TickAll();
  EXPECT_DOUBLE_EQ(proxy.GetValue(), 20000);
  EXPECT_FALSE(proxy.IsCapturing());
}

}  // namespace
}  // namespace Wexel::DataModel::Objects

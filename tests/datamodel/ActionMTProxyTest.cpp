// The thread-safe action proxy: runs on the source side, enabled state and running
// state delivered to the consumer.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "ProxySupport.h"
#include "TestSupport.h"
#include "datamodel/ActionMTProxy.h"

using namespace Wexel;
using DataModel::Objects::CAction;
using DataModel::Objects::CConstActionMTProxy;
using DataModelTest::CFnCommand;
using DataModelTest::CNotifyCounter;
using DataModelTest::CTwoSides;

namespace {

// Keeps the action on the source side: it is created, changed and destroyed inside OnSource, while
// the tests act as the consumer. The action's command records its thread and run count in atomics,
// because both sides touch them.
struct ActionProxyFixture : ::testing::Test {
  ActionProxyFixture() {
    sides.OnSource([&] {
      action = std::make_unique<CAction>(new CFnCommand([&] {
                                           ranOn = System::CurrentThreadId();
                                           ++runs;
                                         }),
                                         1);
      action->GetActionInfo().SetName("Save");
    });
  }
  ~ActionProxyFixture() override {
    // Destroys the action on its own side while the sides and the counters its command refers to
    // still exist; leaving it to member destruction would do it on the test's thread.
    sides.OnSource([&] { action.reset(); });
  }
  CTwoSides sides;
  std::unique_ptr<CAction> action;
  std::atomic<std::uint32_t> ranOn{0};
  std::atomic<int> runs{0};
};

}  // namespace

TEST_F(ActionProxyFixture, ExecuteRunsTheSourceOnItsSide) {
  CConstActionMTProxy proxy(action.get(), &sides.consumer, &sides.source);
  EXPECT_STREQ(proxy.GetInfo().GetName(), "Save");
  CNotifyCounter running(proxy.GetRunningStateEvent());
  proxy.Execute();
  // The count is read straight after Execute without pumping, so the call has to wait for the
  // source to finish. The two running notifications are the begin and the end.
  EXPECT_EQ(runs.load(), 1);
  EXPECT_EQ(ranOn.load(), sides.source.GetThreadId());
  EXPECT_EQ(running.Count(), 2);
  EXPECT_FALSE(proxy.IsRunning());
  EXPECT_EQ(sides.Pending(), 0u);  // the source's own running events were the proxy's run
}

TEST_F(ActionProxyFixture, EnabledStateAndDescriptionReachTheConsumer) {
  CConstActionMTProxy proxy(action.get(), &sides.consumer, &sides.source);
  CNotifyCounter enable(proxy.GetEnableEvents());
  CNotifyCounter info(proxy.GetInfo().GetChangedEventProvider());
  sides.OnSource([&] { action->Enable(false); });
  // The change is only queued so far; the proxy keeps its old state until the consumer pumps.
  EXPECT_TRUE(proxy.IsEnabled());
  sides.Pump();
  EXPECT_FALSE(proxy.IsEnabled());
  EXPECT_EQ(enable.Count(), 1);
  proxy.Execute();  // disabled: nothing runs, nothing changes
  EXPECT_EQ(runs.load(), 0);
  EXPECT_FALSE(proxy.IsRunning());

  sides.OnSource([&] { action->GetActionInfo().SetName("Save As"); });
  sides.Pump();
  EXPECT_EQ(info.Count(), 1);
  EXPECT_STREQ(proxy.GetInfo().GetName(), "Save As");

  // With SetChanged(false) the pumped change is held back and the proxy stays disabled. After
  // SetChanged(true), UpdateValue fetches the missed state and raises the second enable
  // notification.
  proxy.SetChanged(false);
  sides.OnSource([&] { action->Enable(true); });
  sides.Pump();
  EXPECT_FALSE(proxy.IsEnabled());
  proxy.SetChanged(true);
  proxy.UpdateValue();
  EXPECT_TRUE(proxy.IsEnabled());
  EXPECT_EQ(enable.Count(), 2);
}

TEST_F(ActionProxyFixture, SourceRunningByItself) {
  auto proxy = std::make_unique<CConstActionMTProxy>(action.get(), &sides.consumer, &sides.source);
  {
    // The inner block ends the counter before the proxy that owns its event is reset below.
    CNotifyCounter running(proxy->GetRunningStateEvent());
    sides.OnSource([&] { action->Execute(); });
    EXPECT_EQ(sides.Pending(), 2u);  // begin and end, posted
    EXPECT_EQ(sides.Pump(), 2u);
    EXPECT_EQ(running.Count(), 2);
    EXPECT_FALSE(proxy->IsRunning());
  }
  sides.OnSource([&] { action->Execute(); });
  proxy.reset();  // the queued calls find no proxy
  // Both posted calls are still taken from the queue and counted, though they have no proxy left
  // to update. The run count of 2 comes from the source's own two executions.
  EXPECT_EQ(sides.Pump(), 2u);
  EXPECT_EQ(runs.load(), 2);
}

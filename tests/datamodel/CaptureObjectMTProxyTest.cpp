// Thread-safe proxies: the source lives on a message-loop thread, the consumer is the
// test thread's queue, pumped explicitly.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "ProxySupport.h"
#include "TestSupport.h"
#include "core/WaitableEvent.h"
#include "datamodel/CaptureFunction.h"
#include "datamodel/CaptureObjectMTProxy.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureString.h"
#include "math/Constant.h"

using namespace Wexel;
using namespace Wexel::DataModel;
using DataModel::Objects::CMTCaptureParam;
using DataModel::Objects::CMTCaptureString;
using DataModelTest::CFnCommand;
using DataModelTest::CNotifyCounter;
using DataModelTest::CTwoSides;
using DataModelTest::Take;

namespace {

struct ProxyFixture : ::testing::Test {
  ProxyFixture() {
    sides.OnSource([&] {
      source = std::make_unique<CMTCaptureParam>();
      source->GetInfoObject().CopyFrom(Objects::CParamInfo(kReal, 0, 1, 0.25, "Gain", "dB"));
      source->SetValue(0.25);
    });
  }
  ~ProxyFixture() override {
    sides.OnSource([&] { source.reset(); });
  }
  void SetSource(double v) {
    sides.OnSource([&] { source->SetValue(v); });
  }
  std::int64_t SourceListeners() {
    std::int64_t n = 0;
    sides.OnSource([&] {
      n = dynamic_cast<System::CMTEventProvider&>(source->GetValueChangedEvents()).GetListenerCount();
    });
    return n;
  }

  CTwoSides sides;
  std::unique_ptr<CMTCaptureParam> source;
};

}  // namespace

TEST_F(ProxyFixture, PushModeDeliversOnTheConsumerThreadWithTheValueOfThatMoment) {
  CParamMTProxy proxy(source.get(), &sides.consumer, &sides.source);
  EXPECT_DOUBLE_EQ(proxy.GetValue(), 0.25);
  EXPECT_STREQ(proxy.GetInfo().GetName(), "Gain");
  std::vector<double> seen;
  std::vector<std::uint32_t> threads;
  DataModelTest::CFnCommand listener([&] {
    seen.push_back(proxy.GetValue());
    threads.push_back(System::CurrentThreadId());
  });
  proxy.GetValueChangedEvents().AddListener(&listener);

  SetSource(0.5);
  EXPECT_TRUE(seen.empty());  // nothing before the consumer runs its calls
  EXPECT_EQ(sides.Pump(), 1u);
  EXPECT_EQ(seen, std::vector<double>{0.5});
  EXPECT_EQ(threads, std::vector<std::uint32_t>{System::CurrentThreadId()});
  EXPECT_EQ(Take(proxy.GetValueAsText()), "0.50 dB");
  proxy.GetValueChangedEvents().RemoveListener(&listener);
}

TEST_F(ProxyFixture, BurstOfChangesQueuesOneUpdateAndNotifiesOnce) {
  CConstParamMTProxy proxy(source.get(), &sides.consumer, &sides.source);
  CNotifyCounter changes(proxy.GetValueChangedEvents());
  SetSource(0.5);
  SetSource(0.75);
  SetSource(0.875);
  EXPECT_EQ(sides.Pending(), 1u);
  sides.Pump();
  EXPECT_EQ(changes.Count(), 1);
  EXPECT_DOUBLE_EQ(proxy.GetValue(), 0.875);
  SetSource(0.125);  // a change after the update ran queues a new one
  EXPECT_EQ(sides.Pump(), 1u);
  EXPECT_EQ(changes.Count(), 2);
}

TEST_F(ProxyFixture, PullModeUpdatesOnlyWhenRead) {
  CConstParamMTProxy proxy(source.get(), nullptr, &sides.source);
  CNotifyCounter changes(proxy.GetValueChangedEvents());
  SetSource(0.5);
  EXPECT_EQ(sides.Pending(), 0u);
  EXPECT_EQ(changes.Count(), 0);
  EXPECT_DOUBLE_EQ(proxy.GetValue(), 0.5);
  EXPECT_EQ(changes.Count(), 1);  // notified on the reading thread, before the value returns
  EXPECT_DOUBLE_EQ(proxy.GetValue(), 0.5);
  EXPECT_EQ(changes.Count(), 1);
}

TEST_F(ProxyFixture, HeldBackUpdatesAreDeliveredOnceWhenReopened) {
  CConstParamMTProxy proxy(source.get(), &sides.consumer, &sides.source);
  CNotifyCounter changes(proxy.GetValueChangedEvents());
  proxy.SetChanged(false);
  SetSource(0.5);
  SetSource(0.6);
  sides.Pump();
  EXPECT_EQ(changes.Count(), 0);
  EXPECT_DOUBLE_EQ(proxy.GetValue(), 0.25);
  proxy.SetChanged(true);
  proxy.UpdateValue();
  EXPECT_EQ(changes.Count(), 1);
  EXPECT_DOUBLE_EQ(proxy.GetValue(), 0.6);
  proxy.UpdateValue();
  EXPECT_EQ(changes.Count(), 1);
}

TEST_F(ProxyFixture, WriteThroughTheProxyAndItsEcho) {
  CParamMTProxy proxy(source.get(), &sides.consumer, &sides.source);
  CNotifyCounter changes(proxy.GetValueChangedEvents());
  proxy.SetValue(0.3);
  EXPECT_EQ(changes.Count(), 1);  // at once, on the calling thread
  double atSource = 0;
  sides.OnSource([&] { atSource = source->GetValue(); });
  EXPECT_DOUBLE_EQ(atSource, 0.3);
  EXPECT_EQ(sides.Pending(), 0u);  // the echo of the proxy's own write posts nothing

  proxy.SetValue(0.3);  // the same value: no local notification
  EXPECT_EQ(changes.Count(), 1);

  // The echo left a notification pending: the next update (posted here by a
  // description change) delivers it once more.
  CNotifyCounter infoChanges(proxy.GetInfo().GetChangedEventProvider());
  sides.OnSource([&] { source->GetInfoObject().SetUnit("%"); });
  sides.Pump();
  EXPECT_EQ(changes.Count(), 2);
  EXPECT_EQ(infoChanges.Count(), 1);
  EXPECT_STREQ(proxy.GetInfo().GetUnit(), "%");
}

TEST_F(ProxyFixture, WrittenValueFollowsTheSourcesClamp) {
  CParamMTProxy proxy(source.get(), &sides.consumer, &sides.source);
  proxy.SetValue(5.0);
  EXPECT_DOUBLE_EQ(proxy.GetValue(), 1.0);
  proxy.SetValueFromText("0.5");
  sides.Pump();
  EXPECT_DOUBLE_EQ(proxy.GetValue(), 0.5);
  proxy.SetValueFromText("nonsense");
  sides.Pump();
  EXPECT_DOUBLE_EQ(proxy.GetValue(), 0.5);
  EXPECT_EQ(Take(proxy.GetValueAsText()), "0.50 dB");
}

TEST_F(ProxyFixture, CaptureDelivery) {
  CParamMTProxy proxy(source.get(), &sides.consumer, &sides.source);
  CNotifyCounter begins(proxy.GetBeginCaptureEvents());
  CNotifyCounter ends(proxy.GetEndCaptureEvents());

  // The source's own edit reaches the proxy after the posted delivery.
  sides.OnSource([&] { source->BeginCapture(); });
  EXPECT_FALSE(proxy.IsCapturing());
  sides.Pump();
  EXPECT_TRUE(proxy.IsCapturing());
  EXPECT_EQ(begins.Count(), 1);
  sides.OnSource([&] { source->EndCapture(); });
  sides.Pump();
  EXPECT_EQ(ends.Count(), 1);

  // Begin and end between two deliveries are not seen.
  sides.OnSource([&] {
    source->BeginCapture();
    source->EndCapture();
  });
  sides.Pump();
  EXPECT_EQ(begins.Count(), 1);
  EXPECT_EQ(ends.Count(), 1);

  // The proxy's own edit notifies at once, and not again when the source's event arrives.
  proxy.BeginCapture();
  EXPECT_EQ(begins.Count(), 2);
  bool atSource = false;
  sides.OnSource([&] { atSource = source->IsCapturing(); });
  EXPECT_TRUE(atSource);
  sides.Pump();
  EXPECT_EQ(begins.Count(), 2);
  proxy.EndCapture();
  sides.Pump();
  EXPECT_EQ(ends.Count(), 2);
  EXPECT_FALSE(proxy.IsCapturing());
}

TEST_F(ProxyFixture, SourceCapturingAtConstruction) {
  sides.OnSource([&] { source->BeginCapture(); });
  CConstParamMTProxy proxy(source.get(), &sides.consumer, &sides.source);
  EXPECT_TRUE(proxy.IsCapturing());
  sides.OnSource([&] { source->EndCapture(); });
}

TEST_F(ProxyFixture, ProxyDestroyedWhileItsUpdateIsQueued) {
  int delivered = 0;
  {
    auto proxy = std::make_unique<CConstParamMTProxy>(source.get(), &sides.consumer, &sides.source);
    DataModelTest::CFnCommand listener([&] { ++delivered; });
    proxy->GetValueChangedEvents().AddListener(&listener);
    EXPECT_EQ(sides.Pending(), 0u);
    SetSource(0.5);
    EXPECT_EQ(sides.Pending(), 1u);
    sides.OnSource([&] { source->BeginCapture(); });
    EXPECT_EQ(sides.Pending(), 2u);
    proxy.reset();
  }
  EXPECT_EQ(SourceListeners(), 0);
  EXPECT_EQ(sides.Pump(), 2u);  // the queued calls run and find no proxy
  EXPECT_EQ(delivered, 0);
  sides.OnSource([&] { source->EndCapture(); });
}

TEST_F(ProxyFixture, ConsumerOnALoopThread) {
  // The consumer is a second message-loop thread; the test waits on latches.
  System::CMessageLoopThread consumerLoop;
  std::unique_ptr<CConstParamMTProxy> proxy;
  consumerLoop.InvokeSync(
      new CFnCommand(
          [&] { proxy = std::make_unique<CConstParamMTProxy>(source.get(), &consumerLoop, &sides.source); }),
      true);
  System::CEvent delivered;
  std::atomic<double> seen{0};
  CFnCommand listener([&] {
    seen = proxy->GetValue();
    delivered.Set();
  });
  consumerLoop.InvokeSync(new CFnCommand([&] { proxy->GetValueChangedEvents().AddListener(&listener); }),
                          true);
  SetSource(0.75);
  ASSERT_TRUE(delivered.Wait(-1));
  EXPECT_DOUBLE_EQ(seen.load(), 0.75);
  consumerLoop.InvokeSync(new CFnCommand([&] { proxy.reset(); }), true);
}

TEST(StringProxy, TextsAndWrites) {
  CTwoSides sides;
  std::unique_ptr<CMTCaptureString> source;
  sides.OnSource([&] {
    source = std::make_unique<CMTCaptureString>();
    source->SetValue("first");
  });
  {
    CStringMTProxy proxy(source.get(), &sides.consumer, &sides.source);
    EXPECT_STREQ(proxy.GetValue(), "first");
    char* a = proxy.GetValueAsText();
    char* b = proxy.GetValueAsText();
    EXPECT_NE(a, b);
    delete[] a;
    EXPECT_STREQ(b, "first");
    delete[] b;
    CNotifyCounter changes(proxy.GetValueChangedEvents());
    proxy.SetValueFromText("second");
    EXPECT_EQ(changes.Count(), 0);  // the change comes back through the source
    EXPECT_STREQ(proxy.GetValue(), "second");
    proxy.SetValue("third");
    EXPECT_EQ(changes.Count(), 1);
    EXPECT_EQ(Take(proxy.GetValueAsText()), "third");
  }
  sides.OnSource([&] { source.reset(); });
}

TEST(CurveProxy, TheConsumerGetsItsOwnClone) {
  CTwoSides sides;
  std::unique_ptr<Objects::CMTCaptureCurve> source;
  sides.OnSource([&] {
    source = std::make_unique<Objects::CMTCaptureCurve>();
    source->SetValue(Math::CConstantFunction(2.0));
  });
  {
    CCurveMTProxy proxy(source.get(), &sides.consumer, &sides.source);
    const Math::IFunction* mine = &proxy.GetValue();
    const Math::IFunction* theirs = nullptr;
    sides.OnSource([&] { theirs = &source->GetValue(); });
    EXPECT_NE(mine, theirs);
    EXPECT_DOUBLE_EQ(proxy.GetValue().Evaluate(0.3), 2.0);
    CNotifyCounter changes(proxy.GetValueChangedEvents());
    sides.OnSource([&] { source->SetValue(Math::CConstantFunction(3.0)); });
    sides.Pump();
    EXPECT_EQ(changes.Count(), 1);
    EXPECT_DOUBLE_EQ(proxy.GetValue().Evaluate(0.3), 3.0);
  }
  sides.OnSource([&] { source.reset(); });
}

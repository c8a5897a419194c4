// A parameter as the host sees it: edit gestures that change values from the plug-in become one
// begin, perform and end edit each, delivered on the host's user-interface thread;
// what other threads ask for waits there, coalesced.
#include "adapters/vst3/VST3ParamAdapter.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/Command.h"
#include "testing/vst3/VST3TestHost.h"

using namespace WexelExt::VST3Plugin;
using VST3TestHost::CComponentHandler;

namespace {

struct Counter {
  void Count() { ++count; }
  int count = 0;
};

class VST3ParamAdapterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_calls.SetParameterCount(8);
    m_calls.BindToCurrentThread();
    m_handler = new CComponentHandler;
    m_calls.SetHandler(m_handler);
  }
  void TearDown() override {
    m_calls.SetHandler(nullptr);
    m_handler->release();
  }
  std::vector<CComponentHandler::EKind> Kinds() const {
    std::vector<CComponentHandler::EKind> kinds;
    for (const auto& call : m_handler->Calls()) kinds.push_back(call.kind);
    return kinds;
  }

  // A level from -20 to 20 dB with 0 as its default.
  Wexel::DataModel::Objects::CParamInfo m_info{2, -20.0, 20.0, 0.0};
  CVST3HostCalls m_calls;
  CComponentHandler* m_handler = nullptr;
};

}  // namespace

TEST_F(VST3ParamAdapterTest, OneGestureIsOneBeginPerformEnd) {
  CVST3ParamAdapter adapter(m_info, nullptr, 5, &m_calls);
  EXPECT_DOUBLE_EQ(adapter.GetNormalized(), 0.5);
  adapter.EndCapture();  // no gesture open: nothing
  adapter.BeginCapture();
  adapter.BeginCapture();
  adapter.SetValue(10.0);
  adapter.SetValue(10.0);
  adapter.EndCapture();
  adapter.EndCapture();
  using K = CComponentHandler::EKind;
  EXPECT_EQ(Kinds(), (std::vector<K>{K::kBegin, K::kPerform, K::kEnd}));
  const auto calls = m_handler->Calls();
  for (const auto& call : calls) EXPECT_EQ(call.id, 5u);
  EXPECT_DOUBLE_EQ(calls[1].value, 0.75);
}

// A plain click, a list left with Escape, a preset load that keeps the value: the gesture is the
// model's (its capture events fire), but the host, whose touch and latch modes would record it,
// hears nothing; a value set again inside the gesture is no change either.
TEST_F(VST3ParamAdapterTest, AGestureThatChangesNothingReachesTheHostNotAtAll) {
  CVST3ParamAdapter adapter(m_info, nullptr, 3, &m_calls);
  Counter begins, ends;
  Wexel::Core::TCommand<Counter> begun(&begins, &Counter::Count), ended(&ends, &Counter::Count);
  adapter.GetBeginCaptureEvents().AddListener(&begun);
  adapter.GetEndCaptureEvents().AddListener(&ended);
  adapter.BeginCapture();
  EXPECT_TRUE(adapter.IsCapturing());
  adapter.SetValue(0.0);
  adapter.EndCapture();
  EXPECT_TRUE(m_handler->Calls().empty());
  EXPECT_EQ(begins.count, 1);
  EXPECT_EQ(ends.count, 1);
  // The next gesture that changes the value is the host's edit again, begun with its change.
  adapter.BeginCapture();
  adapter.SetValue(-10.0);
  adapter.EndCapture();
  using K = CComponentHandler::EKind;
  EXPECT_EQ(Kinds(), (std::vector<K>{K::kBegin, K::kPerform, K::kEnd}));
  adapter.GetBeginCaptureEvents().RemoveListener(&begun);
  adapter.GetEndCaptureEvents().RemoveListener(&ended);
}

TEST_F(VST3ParamAdapterTest, EditsFromOtherThreadsWaitForTheUserInterfaceThread) {
  CVST3ParamAdapter adapter(m_info, nullptr, 2, &m_calls);
  std::thread other([&] {
    adapter.BeginCapture();
    adapter.SetValue(-10.0);
    adapter.SetValue(20.0);
    adapter.EndCapture();
  });
  other.join();
  EXPECT_TRUE(m_handler->Calls().empty());
  m_calls.Drain();
  const auto calls = m_handler->Calls();
  using K = CComponentHandler::EKind;
  EXPECT_EQ(Kinds(), (std::vector<K>{K::kBegin, K::kPerform, K::kEnd}));
  // The perform carries the latest value, and all arrive on this thread.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_DOUBLE_EQ(calls[1].value, 1.0);
  for (const auto& call : calls) EXPECT_EQ(call.thread, std::this_thread::get_id());
}

TEST_F(VST3ParamAdapterTest, HostValuesAreNotEchoedAndNotifyOnlyRealChanges) {
  CVST3ParamAdapter adapter(m_info, nullptr, 1, &m_calls);
  Counter changes;
  Wexel::Core::TCommand<Counter> listener(&changes, &Counter::Count);
  adapter.GetValueChangedEvents().AddListener(&listener);
  adapter.SetFromHost(0.75, true);
  EXPECT_DOUBLE_EQ(adapter.GetValue(), 10.0);
  EXPECT_EQ(changes.count, 1);
  adapter.SetFromHost(0.75, true);
  EXPECT_EQ(changes.count, 1);
  // The audio thread only marks the change; it is told later.
  adapter.SetFromHost(0.25, false);
  EXPECT_EQ(changes.count, 1);
  adapter.FlushNotifications();
  EXPECT_EQ(changes.count, 2);
  adapter.FlushNotifications();
  EXPECT_EQ(changes.count, 2);
  EXPECT_TRUE(m_handler->Calls().empty());
  adapter.GetValueChangedEvents().RemoveListener(&listener);
}

TEST_F(VST3ParamAdapterTest, WithoutAHandlerValuesStayLocalAndListenersHear) {
  m_calls.SetHandler(nullptr);
  CVST3ParamAdapter adapter(m_info, nullptr, 1, &m_calls);
  Counter changes;
  Wexel::Core::TCommand<Counter> listener(&changes, &Counter::Count);
  adapter.GetValueChangedEvents().AddListener(&listener);
  adapter.SetValue(5.0);
  EXPECT_EQ(changes.count, 1);
  EXPECT_DOUBLE_EQ(adapter.GetNormalized(), 0.625);
  EXPECT_TRUE(m_handler->Calls().empty());
  adapter.GetValueChangedEvents().RemoveListener(&listener);
}

// However long the user-interface thread is away, pending calls are coalesced, never
// dropped: each parameter's gesture arrives balanced with its latest value, restart flags
// as their union, the dirty mark once.
TEST_F(VST3ParamAdapterTest, PendingCallsCoalesceAndNothingIsLost) {
  using K = CComponentHandler::EKind;
  struct Case {
    const char* what;
    void (*calls)(CVST3HostCalls&);
    std::vector<K> delivered;
  };
  const Case cases[] = {
      {"ten thousand gestures",
       [](CVST3HostCalls& c) {
         for (int i = 0; i <= 10000; ++i) {
           c.BeginEdit(3);
           c.PerformEdit(3, i / 10000.0);
           c.EndEdit(3);
         }
       },
       {K::kBegin, K::kPerform, K::kEnd}},
      {"a gesture left open after one that ended",
       [](CVST3HostCalls& c) {
         c.BeginEdit(3);
         c.PerformEdit(3, 0.5);
         c.EndEdit(3);
         c.BeginEdit(3);
         c.PerformEdit(3, 1.0);
       },
       {K::kBegin, K::kPerform, K::kEnd, K::kBegin}},
      {"an end alone", [](CVST3HostCalls& c) { c.EndEdit(3); }, {K::kEnd}},
      {"values and restarts",
       [](CVST3HostCalls& c) {
         for (int i = 0; i < 5000; ++i) {
           c.PerformEdit(3, 1.0);
           c.Restart(i % 2 ? 8 : 1);
           c.SetDirty();
         }
       },
       {K::kPerform, K::kRestart, K::kDirty}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_handler->ClearCalls();
    std::thread other([&] { c.calls(m_calls); });
    other.join();
    EXPECT_TRUE(m_handler->Calls().empty());
    m_calls.Drain();
    EXPECT_EQ(Kinds(), c.delivered);
    for (const auto& call : m_handler->Calls()) {
      if (call.kind == K::kPerform) {
        EXPECT_DOUBLE_EQ(call.value, 1.0);
      }
      if (call.kind == K::kRestart) {
        EXPECT_EQ(call.flags, 9);
      }
    }
    m_calls.Drain();
    EXPECT_EQ(m_handler->Calls().size(), c.delivered.size()) << "delivered once";
  }
  EXPECT_EQ(m_calls.GetDroppedCount(), 0u);
}

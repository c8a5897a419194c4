// Direct reads of thread-safe text, curve, surface and custom-property objects happen
// on the object's own side; other threads go through the proxies. Builds with
// WEXEL_THREAD_CHECKS (debug and sanitizer builds) abort on a read from elsewhere.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "ProxySupport.h"
#include "TestSupport.h"
#include "core/MutexThreadInvoker.h"
#include "datamodel/CaptureCustomProperty.h"
#include "datamodel/CaptureFunction.h"
#include "datamodel/CaptureObjectMTProxy.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureString.h"
#include "math/Constant.h"

using namespace Wexel;
using namespace Wexel::DataModel;
using DataModelTest::CTwoSides;
using DataModelTest::Take;

namespace {

// Runs fn on a thread of its own and waits for it.
template <class F>
void OnOtherThread(F fn) {
  std::thread other(fn);
  other.join();
}

#if WEXEL_THREAD_CHECKS
constexpr char kViolation[] = "Thread role violation";

class ThreadRoleDeathTest : public ::testing::Test {
 protected:
  ThreadRoleDeathTest() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};
#endif

}  // namespace

// Always true in builds without the checks; in builds with them, the owner thread and
// a holder of the object's lock read directly.
TEST(ThreadRole, OwnerThreadAndLockHoldersReadDirectly) {
  Objects::CMTCaptureString mine;
  mine.SetValue("here");
  EXPECT_STREQ(mine.GetValue(), "here");
  EXPECT_EQ(Take(mine.GetValueAsText()), "here");

  System::CMutexThreadInvoker invoker;
  std::unique_ptr<Objects::CMTCaptureCurve> curve;
  OnOtherThread([&] { curve = std::make_unique<Objects::CMTCaptureCurve>(&invoker.GetLock()); });
  double y = 0;
  {
    System::CLockScope hold(invoker.GetLock());
    y = curve->GetValue().Evaluate(0.25);
  }
  EXPECT_DOUBLE_EQ(y, 0.25);  // the identity function
}

// Numbers are copied out, never handed out by reference: any thread may read them.
TEST(ThreadRole, NumbersAreNotChecked) {
  Objects::CMTCaptureParam param;
  param.GetInfoObject().CopyFrom(Objects::CParamInfo(kReal, 0, 1, 0, "Gain", ""));
  param.SetValue(0.5);
  double seen = -1;
  OnOtherThread([&] { seen = param.GetValue(); });
  EXPECT_DOUBLE_EQ(seen, 0.5);
}

// A proxy over a source on a message-loop thread: the copies are taken there.
TEST(ThreadRole, ProxyReadsOfASourceOnAnotherThreadPass) {
  CTwoSides sides;
  std::unique_ptr<Objects::CMTCaptureString> text;
  std::unique_ptr<Objects::CMTCaptureSurface> surface;
  std::unique_ptr<Objects::CMTCaptureCustomProperty> property;
  sides.OnSource([&] {
    text = std::make_unique<Objects::CMTCaptureString>();
    text->SetValue("source");
    surface = std::make_unique<Objects::CMTCaptureSurface>();
    property = std::make_unique<Objects::CMTCaptureCustomProperty>();
  });
  {
    CStringMTProxy textProxy(text.get(), &sides.consumer, &sides.source);
    CConstSurfaceMTProxy surfaceProxy(surface.get(), &sides.consumer, &sides.source);
    CConstCustomPropertyMTProxy propertyProxy(property.get(), &sides.consumer, &sides.source);
    EXPECT_STREQ(textProxy.GetValue(), "source");
    EXPECT_EQ(Take(textProxy.GetValueAsText()), "source");
    textProxy.SetValue("consumer");
    sides.OnSource([&] { EXPECT_STREQ(text->GetValue(), "consumer"); });
    (void)surfaceProxy.GetValue();
    (void)propertyProxy.GetValue();
    delete[] propertyProxy.GetValueAsText();
    sides.Pump();
  }
  sides.OnSource([&] {
    text.reset();
    surface.reset();
    property.reset();
  });
}

// A proxy whose source invoker is a mutex invoker sharing the object's lock: the
// copies are taken on the reading thread, under the lock.
TEST(ThreadRole, ProxyReadsUnderTheSharedLockPass) {
  System::CMutexThreadInvoker invoker;
  Objects::CMTCaptureString text(&invoker.GetLock());
  text.SetValue("shared");
  std::string seen;
  OnOtherThread([&] {
    CStringMTProxy proxy(&text, nullptr, &invoker);
    seen = proxy.GetValue();
    proxy.SetValue("written");
  });
  EXPECT_EQ(seen, "shared");
  EXPECT_STREQ(text.GetValue(), "written");
}

#if WEXEL_THREAD_CHECKS

TEST_F(ThreadRoleDeathTest, DirectReadsFromAnotherThreadAbort) {
  Objects::CMTCaptureString text;
  Objects::CMTCaptureCurve curve;
  Objects::CMTCaptureSurface surface;
  Objects::CMTCaptureCustomProperty property;
  EXPECT_DEATH(OnOtherThread([&] { (void)text.GetValue(); }), kViolation);
  EXPECT_DEATH(OnOtherThread([&] { delete[] text.GetValueAsText(); }), kViolation);
  EXPECT_DEATH(OnOtherThread([&] { (void)text.GetCurrentValue(); }), kViolation);
  EXPECT_DEATH(OnOtherThread([&] { (void)curve.GetValue(); }), kViolation);
  EXPECT_DEATH(OnOtherThread([&] { (void)surface.GetValue(); }), kViolation);
  EXPECT_DEATH(OnOtherThread([&] { (void)property.GetValue(); }), kViolation);
}

// Holding some other lock is not the object's side.
TEST_F(ThreadRoleDeathTest, AProxyThroughAnUnrelatedLockAborts) {
  System::CMutexThreadInvoker invoker;
  Objects::CMTCaptureString text;  // no lock: its side is this thread only
  EXPECT_DEATH(OnOtherThread([&] { CStringMTProxy proxy(&text, nullptr, &invoker); }), kViolation);

  System::CMutexThreadInvoker other;
  Objects::CMTCaptureString locked(&invoker.GetLock());
  EXPECT_DEATH(OnOtherThread([&] { CConstStringMTProxy proxy(&locked, nullptr, &other); }), kViolation);
}

// The lock counts only while it is held.
TEST_F(ThreadRoleDeathTest, AfterTheLockIsReleasedReadsAbortAgain) {
  System::CMutexThreadInvoker invoker;
  Objects::CMTCaptureString text(&invoker.GetLock());
  EXPECT_DEATH(OnOtherThread([&] {
                 {
                   System::CLockScope hold(invoker.GetLock());
                   (void)text.GetValue();
                 }
                 (void)text.GetValue();
               }),
               kViolation);
}

#else

TEST(ThreadRoleDeathTest, NeedsThreadChecks) { GTEST_SKIP() << "built without WEXEL_THREAD_CHECKS"; }

#endif

#include "LayoutProbe.h"

// Plug-ins of two builds share a process and tools link with other flags: the
// thread checks may change what runs, never a class layout.
TEST(ThreadRole, ClassLayoutsDoNotDependOnTheChecks) {
  EXPECT_EQ(DataModelTest::LayoutsWithThreadChecks(), DataModelTest::LayoutsWithoutThreadChecks());
}

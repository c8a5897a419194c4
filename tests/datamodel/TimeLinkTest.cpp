// Time links and animators driven by a manual timer and a manual clock.
#include <limits>

#include "TestSupport.h"
#include "datamodel/CaptureParamTimeLink.h"
#include "testing/LinkSupport.h"

namespace {

using namespace Wexel::DataModel;
using namespace Wexel::DataModel::Objects;
using DataModelTest::CManualClock;
using DataModelTest::CManualTimers;
using DataModelTest::CNotifyCounter;
using DataModelTest::MakeParam;

// These tests drive time links and animators without real waiting, by moving a manual clock and
// firing manual timers. A link listens to the source and moves the target a little on each tick,
// at a place worked out from elapsed time. The default glide takes 250 ms and the default tick is
// 50 ms, so five steps complete it. Links are created inside the tests and end before the clock,
// timers and parameters they point to.
struct TimeLinkFixture : testing::Test {
  CManualClock clock;
  CManualTimers timers;
  std::unique_ptr<CCaptureParam> source = MakeParam(0, 1, 0);
  std::unique_ptr<CCaptureParam> target = MakeParam(0, 1, 0);
};

TEST_F(TimeLinkFixture, GlidesOverTheDuration) {
  CCaptureParamTimeLink link(&timers, source.get(), target.get(), &clock);
  // The timer is registered by the constructor, before the link is enabled.
  ASSERT_EQ(timers.entries.size(), 1u);
  EXPECT_EQ(timers.entries[0].periodMs, 50);
  link.Enable(true);
  source->SetValue(1);
  // The source's change only starts the glide; the target first moves on the next tick.
  EXPECT_EQ(target->GetValue(), 0);
  const double expected[] = {0.2, 0.4, 0.6, 0.8, 1.0};
  for (double e : expected) {
    timers.Step(clock);
    EXPECT_NEAR(target->GetValue(), e, 1e-12);
  }
  EXPECT_FALSE(link.IsAnimating());
  // The counter is attached after the glide has ended, so it would count only a write made by the
  // extra tick.
  CNotifyCounter changes(target->GetValueChangedEvents());
  timers.Step(clock);
  EXPECT_EQ(changes.Count(), 0);
}

TEST_F(TimeLinkFixture, LateTickPlacesByElapsedTime) {
  CCaptureParamTimeLink link(&timers, source.get(), target.get(), &clock);
  link.Enable(true);
  source->SetValue(1);
  // One late tick after 125 of 250 ms lands at 0.5, because the place follows the time and not the
  // number of ticks.
  clock.AdvanceMs(125);
  timers.Fire();
  EXPECT_NEAR(target->GetValue(), 0.5, 1e-12);
  // Far beyond the end the value stops exactly at the destination.
  clock.AdvanceMs(1000);
  timers.Fire();
  EXPECT_EQ(target->GetValue(), 1.0);
}

TEST_F(TimeLinkFixture, ZeroDurationMovesAtOnce) {
  CCaptureParamTimeLink link(&timers, source.get(), target.get(), &clock);
  link.SetDuration(0);
  link.Enable(true);
  // With no duration the target moves inside this call and needs no tick.
  source->SetValue(0.7);
  EXPECT_EQ(target->GetValue(), 0.7);
  link.SetDuration(250);
  source->SetValue(0.2);
  // 50 of 250 ms is a fifth of the way from 0.7 to 0.2, so 0.7 - 0.1 = 0.6.
  timers.Step(clock);
  EXPECT_NEAR(target->GetValue(), 0.6, 1e-12);
  link.SetDuration(-5);  // a running glide ends at once
  EXPECT_EQ(target->GetValue(), 0.2);
}

TEST_F(TimeLinkFixture, NewChangeRestartsFromTheMomentaryValue) {
  CCaptureParamTimeLink link(&timers, source.get(), target.get(), &clock);
  link.Enable(true);
  source->SetValue(1);
  timers.Step(clock);
  timers.Step(clock);  // 0.4
  // The new glide starts at 0.4 and has the full duration again, so one step leaves four fifths of
  // 0.4, which is 0.32.
  source->SetValue(0);
  timers.Step(clock);
  EXPECT_NEAR(target->GetValue(), 0.4 * 0.8, 1e-12);
}

TEST_F(TimeLinkFixture, CaptureEndDeferredToTheEndOfTheGlide) {
  CCaptureParamTimeLink link(&timers, source.get(), target.get(), &clock);
  link.Enable(true);
  source->BeginCapture();
  EXPECT_TRUE(target->IsCapturing());
  source->SetValue(1);
  // The glide is still running, so the target's capture stays open and its end is only noted as
  // pending.
  source->EndCapture();
  EXPECT_TRUE(target->IsCapturing());
  EXPECT_TRUE(link.IsEndOfCapturePending());
  // A new capture while the end is pending keeps the target's capture open.
  source->BeginCapture();
  // Four steps reach 0.8 and keep the capture open. The fifth ends the glide and delivers the
  // pending end, although the source's second capture is still open.
  for (int i = 0; i < 4; ++i) timers.Step(clock);
  EXPECT_TRUE(target->IsCapturing());
  timers.Step(clock);
  EXPECT_FALSE(target->IsCapturing());
  source->EndCapture();
}

TEST_F(TimeLinkFixture, NoCaptureForwarding) {
  CCaptureParamTimeLink link(&timers, source.get(), target.get(), &clock);
  // Only the capture calls are held back; the value still glides to 1.
  link.m_captureEnabled = false;
  link.Enable(true);
  CNotifyCounter begins(target->GetBeginCaptureEvents());
  source->BeginCapture();
  source->SetValue(1);
  source->EndCapture();
  for (int i = 0; i < 6; ++i) timers.Step(clock);
  EXPECT_EQ(begins.Count(), 0);
  EXPECT_EQ(target->GetValue(), 1);
}

TEST_F(TimeLinkFixture, ClampedTargetStopsAtItsLimitAndClosesTheCapture) {
  // The third step would be 0.6, which the target clips to 0.5. The link must still finish, or the
  // capture would stay open.
  auto narrow = MakeParam(0, 0.5, 0);
  CCaptureParamTimeLink link(&timers, source.get(), narrow.get(), &clock);
  link.Enable(true);
  source->BeginCapture();
  source->SetValue(1);
  source->EndCapture();
  for (int i = 0; i < 5; ++i) timers.Step(clock);
  EXPECT_EQ(narrow->GetValue(), 0.5);
  EXPECT_FALSE(link.IsAnimating());
  EXPECT_FALSE(narrow->IsCapturing());  // the pending end is delivered
}

TEST_F(TimeLinkFixture, RefreshTimeIsClampedAndReRegistered) {
  CCaptureParamTimeLink link(&timers, source.get(), target.get(), &clock);
  // Periods below 10 ms are raised to 10. The single timer entry shows that a new period replaces
  // the old registration instead of adding to it.
  for (int requested : {0, -20, 5}) {
    link.SetRefreshTime(requested);
    EXPECT_EQ(link.GetRefreshTime(), 10);
    ASSERT_EQ(timers.entries.size(), 1u);
    EXPECT_EQ(timers.entries[0].periodMs, 10);
  }
  link.SetRefreshTime(40);
  EXPECT_EQ(timers.entries[0].periodMs, 40);
  {
    // A link with no parameters still registers its timer, and its destructor takes the entry
    // away.
    CCaptureParamTimeLink other(&timers, nullptr, nullptr, &clock);
    EXPECT_EQ(timers.entries.size(), 2u);
  }
  EXPECT_EQ(timers.entries.size(), 1u);
}

TEST_F(TimeLinkFixture, TriggerOnModifyWaitsForAChange) {
  target->SetValue(0.3);
  CCaptureParamTimeLink link(&timers, source.get(), nullptr, &clock);
  // Target 0.3 and source 0 differ, yet with this flag set neither connecting nor enabling starts
  // a glide.
  link.m_triggerOnModify = true;
  link.ConnectTarget(target.get());
  link.Enable(true);
  EXPECT_FALSE(link.IsAnimating());
}

TEST_F(TimeLinkFixture, AnimatorGlidesAndFollowsOutsideChanges) {
  CCaptureParamAnimation animator(&timers, target.get(), &clock);
  EXPECT_EQ(animator.GetValue(), 0);
  animator.SetValue(0.5);
  // The animator reports the destination at once, while the wrapped parameter lags behind.
  EXPECT_EQ(animator.GetValue(), 0.5);
  EXPECT_EQ(target->GetValue(), 0);
  timers.Step(clock);
  EXPECT_NEAR(target->GetValue(), 0.1, 1e-12);
  EXPECT_EQ(animator.GetValue(), 0.5);  // steps of the glide do not come back
  target->SetValue(0.2);                // the host moves the wrapped parameter
  // A change from outside becomes the animator's new value, so the next tick does not pull the
  // target back towards 0.5.
  EXPECT_EQ(animator.GetValue(), 0.2);
  timers.Step(clock);
  EXPECT_EQ(target->GetValue(), 0.2);  // the glide ended without a jump
  EXPECT_FALSE(animator.GetTimeLink().IsAnimating());
}

TEST_F(TimeLinkFixture, DisabledAnimatorMovesInOneStep) {
  CCaptureParamAnimation animator(&timers, target.get(), &clock);
  CNotifyCounter enableEvents(animator.GetEnableEvents());
  animator.Enable(false);
  EXPECT_EQ(enableEvents.Count(), 1);
  animator.SetValue(0.9);
  EXPECT_EQ(target->GetValue(), 0.9);
  animator.Enable(true);
  animator.SetDuration(100);
  animator.SetValue(0.1);
  // 50 of 100 ms is half the way from 0.9 to 0.1, hence 0.5.
  timers.Step(clock);
  EXPECT_NEAR(target->GetValue(), 0.5, 1e-12);
}

TEST_F(TimeLinkFixture, AnimatorTypeOverrideAndText) {
  CCaptureParamAnimation animator(&timers, nullptr, &clock);
  // The override is set before a target is connected. It must survive both the connection and a
  // later change of the target's range, while the new maximum still comes through.
  animator.SetTypeOverride(kBoolean);
  animator.Connect(target.get());
  EXPECT_EQ(animator.GetInfo().GetType(), kBoolean);
  DataModelTest::SetRange(*target, 0, 2);
  EXPECT_EQ(animator.GetInfo().GetType(), kBoolean);
  EXPECT_EQ(animator.GetInfo().GetMax(), 2);
  // 5 is clipped to the range's maximum of 2. A text that is no number leaves the value alone.
  animator.SetValueFromText("5");
  EXPECT_EQ(animator.GetValue(), 2);
  animator.SetValueFromText("junk");
  EXPECT_EQ(animator.GetValue(), 2);
  animator.BeginCapture();
  EXPECT_TRUE(target->IsCapturing());
  animator.EndCapture();
  // The text above started a glide, so the capture ends only when that glide has run out.
  for (int i = 0; i < 6; ++i) timers.Step(clock);
  EXPECT_FALSE(target->IsCapturing());
  // After this the target's change to 0 no longer reaches the animator, which keeps 2.
  animator.Disconnect();
  target->SetValue(0);
  EXPECT_EQ(animator.GetValue(), 2);
}

}  // namespace

// Single value links: transforms, enabling, pausing, trigger on modify, captures.
#include <cmath>
#include <cstring>

#include "TestSupport.h"
#include "datamodel/CaptureFunction.h"
#include "datamodel/CaptureParamLink.h"
#include "datamodel/CaptureString.h"
#include "datamodel/MappingFunctionPair.h"
#include "math/Functions.h"
#include "testing/LinkSupport.h"

namespace {

using namespace Wexel::DataModel;
using namespace Wexel::DataModel::Objects;
using DataModelTest::CNotifyCounter;
using DataModelTest::MakeParam;
using DataModelTest::SetRange;

// A mapping the link may own.
using CSquare = Wexel::Math::TFunction<&Wexel::Math::FunctionsLibrary::Square>;

// One row of the transform table: both ranges, the two switches, and the value expected in the
// target once the link is enabled.
struct TransformCase {
  const char* name;
  double srcMin, srcMax, tgtMin, tgtMax;
  bool reverse, normalized;
  double source;
  double expected;
};

TEST(ParamLink, TransformTable) {
  // Reversing mirrors within the target's range: 10 + 20 - 13 = 17. A normalized link goes by
  // position: 25 in 0..100 is 0.25, which in -1..1 gives -1 + 0.25 * 2 = -0.5; reversed, the
  // position 0.75 gives 0.5.
  const TransformCase cases[] = {
      {"identity", 0, 10, 0, 10, false, false, 3, 3},
      {"reverse keeps range", 0, 10, 0, 10, true, false, 3, 7},
      {"reverse offset range", 0, 20, 10, 20, true, false, 13, 17},
      {"not clamped", 0, 10, 0, 5, false, false, 8, 5},  // the target clamps itself
      {"normalized quarter", 0, 100, -1, 1, false, true, 25, -0.5},
      {"normalized reverse", 0, 100, -1, 1, true, true, 25, 0.5},
      {"normalized ends", 0, 100, 20, 40, false, true, 100, 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto src = MakeParam(c.srcMin, c.srcMax, c.source);
    // The target starts at its minimum, which differs from the expected value in every row, so a
    // link that writes nothing fails.
    auto tgt = MakeParam(c.tgtMin, c.tgtMax, c.tgtMin);
    CCaptureParamLink link(src.get(), tgt.get());
    link.SetReverse(c.reverse);
    link.SetNormalized(c.normalized);
    link.Enable(true);
    EXPECT_NEAR(tgt->GetValue(), c.expected, 1e-12);
  }
}

TEST(ParamLink, TransformIsNotClamped) {
  auto src = MakeParam(0, 10, 0);
  auto tgt = MakeParam(0, 10, 0);
  // Without clipping the target accepts 64 although its range ends at 10. With clipping, the test
  // could not tell who had limited the value.
  tgt->SetValueClipping(false);
  CCaptureParamLink link(src.get(), tgt.get());
  // Mode 1 hands the new function over to the link.
  link.SetMappingFunction(new CSquare, 1);
  link.Enable(true);
  src->SetValue(8);
  EXPECT_EQ(tgt->GetValue(), 64);
}

TEST(ParamLink, WritesNothingUntilEnabled) {
  auto src = MakeParam(0, 10, 4);
  auto tgt = MakeParam(0, 10, 1);
  CCaptureParamLink link(src.get(), tgt.get());
  EXPECT_EQ(tgt->GetValue(), 1);
  src->SetValue(5);
  EXPECT_EQ(tgt->GetValue(), 1);
  CNotifyCounter enableEvents(link.GetEnableEvents());
  link.Enable(true);
  EXPECT_EQ(tgt->GetValue(), 5);
  EXPECT_EQ(enableEvents.Count(), 1);
  // Enabling an enabled link is not a change and raises no event.
  link.Enable(true);
  EXPECT_EQ(enableEvents.Count(), 1);
  src->SetValue(6);
  EXPECT_EQ(tgt->GetValue(), 6);
  link.Enable(false);
  src->SetValue(7);
  EXPECT_EQ(tgt->GetValue(), 6);
  EXPECT_EQ(enableEvents.Count(), 2);
}

TEST(ParamLink, PauseAndResume) {
  auto src = MakeParam(0, 10, 2);
  auto tgt = MakeParam(0, 10, 0);
  CCaptureParamLink link(src.get(), tgt.get());
  link.Enable(true);
  CNotifyCounter enableEvents(link.GetEnableEvents());
  link.SetPaused(true);
  src->SetValue(3);
  // This capture begins while the link is paused, so it does not reach the target until the link
  // resumes.
  src->BeginCapture();
  EXPECT_EQ(tgt->GetValue(), 2);
  EXPECT_FALSE(tgt->IsCapturing());
  link.SetPaused(false);  // resynchronises and takes the open capture over
  EXPECT_EQ(tgt->GetValue(), 3);
  EXPECT_TRUE(tgt->IsCapturing());
  // Pausing and resuming leave the enabled state alone, so its listeners hear nothing.
  EXPECT_EQ(enableEvents.Count(), 0);
  src->EndCapture();
  EXPECT_FALSE(tgt->IsCapturing());

  // Resuming a disabled link writes nothing.
  link.Enable(false);
  link.SetPaused(true);
  // The link is both disabled and paused here, so 9 must not arrive, neither now nor on resuming.
  src->SetValue(9);
  link.SetPaused(false);
  EXPECT_EQ(tgt->GetValue(), 3);
}

TEST(ParamLink, TriggerOnModify) {
  auto src = MakeParam(0, 10, 4);
  auto tgt = MakeParam(0, 10, 1);
  // The target is connected only after the flag is set, since connecting it is one of the steps
  // that must not write.
  CCaptureParamLink link(src.get(), nullptr);
  link.m_triggerOnModify = true;
  link.ConnectTarget(tgt.get());
  link.Enable(true);
  // Pausing and resuming, reversing and a new target range would each write to the target of an
  // ordinary link. With the flag set, only a change of the source does, so the target stays at 1.
  link.SetPaused(true);
  link.SetPaused(false);
  link.SetReverse(true);
  SetRange(*tgt, 0, 20);
  EXPECT_EQ(tgt->GetValue(), 1);
  src->SetValue(5);
  // 0 + 20 - 5 = 15: the settings made without a write still count for the next one.
  EXPECT_EQ(tgt->GetValue(), 15);  // reversed over the new range
}

TEST(ParamLink, CaptureForwarding) {
  for (bool forwarding : {true, false}) {
    SCOPED_TRACE(forwarding);
    auto src = MakeParam(0, 10, 0);
    auto tgt = MakeParam(0, 10, 0);
    CCaptureParamLink link(src.get(), tgt.get());
    link.m_captureEnabled = forwarding;
    link.Enable(true);
    src->BeginCapture();
    EXPECT_EQ(tgt->IsCapturing(), forwarding);
    // The link keeps track of the source's capture even when it does not pass it on, so this is
    // true in both rounds while the target's state differs.
    EXPECT_TRUE(link.IsCaptureTaken());
    src->SetValue(4);
    // The flag concerns captures only; values are written either way.
    EXPECT_EQ(tgt->GetValue(), 4);
    src->EndCapture();
    EXPECT_FALSE(tgt->IsCapturing());
    EXPECT_FALSE(link.IsCaptureTaken());
  }
}

TEST(ParamLink, EnableDuringDragBeginsAndDisableEndsCapture) {
  auto src = MakeParam(0, 10, 0);
  auto tgt = MakeParam(0, 10, 0);
  CCaptureParamLink link(src.get(), tgt.get());
  src->BeginCapture();
  EXPECT_FALSE(tgt->IsCapturing());
  link.Enable(true);
  EXPECT_TRUE(tgt->IsCapturing());
  // The source is still captured, but a disabled link could not pass its end on, so disabling has
  // to end the target's capture itself.
  link.Enable(false);
  EXPECT_FALSE(tgt->IsCapturing());
  src->EndCapture();
}

TEST(ParamLink, DiffModeClampsAndStartsFromPresent) {
  auto src = MakeParam(0, 1, 0.2);
  auto tgt = MakeParam(0, 1, 0.9);
  CCaptureParamLink link(src.get(), tgt.get());
  link.SetDiffMode(true);
  link.Enable(true);
  EXPECT_DOUBLE_EQ(tgt->GetValue(), 0.9);  // enabling adds nothing
  src->SetValue(0.5);
  // The source rose by 0.3, and 0.9 + 0.3 = 1.2 is limited to the maximum of 1.
  EXPECT_DOUBLE_EQ(tgt->GetValue(), 1.0);
  src->SetValue(0.1);
  // The fall of 0.4 counts from the limited value: 1.0 - 0.4 = 0.6. The 0.2 that was cut off is
  // not remembered.
  EXPECT_NEAR(tgt->GetValue(), 0.6, 1e-12);
  link.SetDiffMode(false);  // back to absolute: writes the transformed value
  EXPECT_DOUBLE_EQ(tgt->GetValue(), 0.1);
}

TEST(ParamLink, TargetRangeChangeReapplies) {
  auto src = MakeParam(0, 10, 3);
  auto tgt = MakeParam(0, 10, 0);
  CCaptureParamLink link(src.get(), tgt.get());
  link.SetReverse(true);
  link.Enable(true);
  EXPECT_EQ(tgt->GetValue(), 7);
  SetRange(*tgt, 0, 20);
  // The source is still 3, but the mirror now runs over 0..20: 0 + 20 - 3 = 17. No change of the
  // source is needed for this write.
  EXPECT_EQ(tgt->GetValue(), 17);
}

TEST(ParamLink, SettersWriteWhileDisabled) {
  auto src = MakeParam(0, 10, 3);
  auto tgt = MakeParam(0, 10, 0);
  CCaptureParamLink link(src.get(), tgt.get());
  CNotifyCounter reverseEvents(link.GetReverseChangedEvent());
  // The link was never enabled, yet changing a setting writes the transformed value 10 - 3 = 7.
  // Changes of the source, by contrast, wait for the link to be enabled.
  link.SetReverse(true);
  EXPECT_EQ(tgt->GetValue(), 7);
  EXPECT_EQ(reverseEvents.Count(), 1);
  link.SetReverse(true);
  EXPECT_EQ(reverseEvents.Count(), 1);
  link.SetResponseCurve(kCurveSquare);
  const Wexel::Math::IFunction* square = nullptr;
  const Wexel::Math::IFunction* inverse = nullptr;
  GetMappingFunctionPair(kCurveSquare, square, inverse);
  // The addresses are compared: the link uses the very function that the pair look-up returns, not
  // a copy of it.
  EXPECT_EQ(&link.GetMappingFunction(), square);
}

TEST(ParamLink, ReplacingSourceAndDisconnect) {
  auto a = MakeParam(0, 10, 1);
  auto b = MakeParam(0, 10, 2);
  auto tgt = MakeParam(0, 10, 0);
  CCaptureParamLink link(a.get(), tgt.get());
  link.Enable(true);
  CNotifyCounter enableEvents(link.GetEnableEvents());
  a->BeginCapture();
  EXPECT_TRUE(tgt->IsCapturing());
  link.ConnectSource(b.get());
  // Replacing the source of an enabled link raises two enable events, and the link works with the
  // new source afterwards.
  EXPECT_EQ(enableEvents.Count(), 2);
  // The capture of a is still open, but a can no longer end it through this link, so the target's
  // capture has to end with the replacement.
  EXPECT_FALSE(tgt->IsCapturing());
  EXPECT_EQ(tgt->GetValue(), 2);
  a->SetValue(5);
  EXPECT_EQ(tgt->GetValue(), 2);
  link.Disconnect();
  // Disconnect drops both ends but leaves the link enabled.
  EXPECT_TRUE(link.IsEnabled());
  b->SetValue(8);
  EXPECT_EQ(tgt->GetValue(), 2);
  EXPECT_EQ(link.GetSource(), nullptr);
  EXPECT_EQ(link.GetTarget(), nullptr);
}

TEST(ParamLink, DestroyedLinkLeavesSourceClean) {
  auto src = MakeParam(0, 10, 1);
  auto tgt = MakeParam(0, 10, 0);
  {
    // The link lives shorter than both parameters, so its destructor has to take its listeners off
    // them.
    CCaptureParamLink link(src.get(), tgt.get());
    link.Enable(true);
  }
  src->SetValue(5);  // no listener of a dead link runs
  SetRange(*tgt, 0, 5);
  // The value 1 comes from enabling the link; neither the later source value nor the new range was
  // carried over.
  EXPECT_EQ(tgt->GetValue(), 1);
}

TEST(CopyLinks, StringAndCurve) {
  CCaptureString src("a");
  CCaptureString tgt("b");
  CCaptureStringLink link(&src, &tgt);
  link.Enable(true);
  EXPECT_STREQ(tgt.GetValue(), "a");
  src.SetValue("hello");
  EXPECT_STREQ(tgt.GetValue(), "hello");

  CCaptureCurve csrc;
  CCaptureCurve ctgt;
  CCaptureCurveLink clink(&csrc, &ctgt);
  clink.Enable(true);
  CSquare f;
  // The curve keeps a copy of f, and its change event makes the link copy the function on to the
  // target: 3 * 3 = 9.
  csrc.SetValue(f);
  EXPECT_EQ(ctgt.GetValue().Evaluate(3), 9);
  EXPECT_NE(&ctgt.GetValue(), &csrc.GetValue());  // the target keeps its own copy
}

// Two links feeding each other come to rest: a holder notifies only real changes.
TEST(ParamLink, LoopOfTwoLinksComesToRest) {
  auto a = MakeParam(0, 10, 1);
  auto b = MakeParam(0, 10, 2);
  CCaptureParamLink ab(a.get(), b.get());
  CCaptureParamLink ba(b.get(), a.get());
  // This writes 1 into b, so the second link finds both values equal when it is enabled.
  ab.Enable(true);
  ba.Enable(true);
  EXPECT_EQ(b->GetValue(), 1);
  // The 6 goes to a, whose change makes the first link write 6 back into b. As b already holds 6
  // it does not notify, and the loop ends.
  b->SetValue(6);
  EXPECT_EQ(a->GetValue(), 6);
}

TEST(ParamLink, TriggerOnModifyIgnoresAnUnchangedSource) {
  auto src = MakeParam(0, 10, 4);
  auto tgt = MakeParam(0, 10, 0);
  tgt->SetValueClipping(false);
  CCaptureParamLink link(src.get(), tgt.get());
  link.m_triggerOnModify = true;
  // Because of the flag nothing is written here, but the link notes the source value 4 as the
  // starting point for later differences.
  link.Enable(true);
  link.SetDiffMode(true);
  src->SetValue(6);  // +2 from the value seen at enabling
  EXPECT_EQ(tgt->GetValue(), 2);
  // The source is still 6, so there is nothing to add. Without this rule the difference of 2 could
  // be added again and give 4.
  link.Update();  // no change of the source: nothing written
  EXPECT_EQ(tgt->GetValue(), 2);
}

}  // namespace

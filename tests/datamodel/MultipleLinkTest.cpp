// Multiple-source links: multiplexing functions, group links, trigger bounds,
// normalized and reversed values, curve operations, joined strings, captures.
#include <cmath>
#include <vector>

#include "TestSupport.h"
#include "datamodel/CaptureFunction.h"
#include "datamodel/CaptureString.h"
#include "datamodel/MultipleCaptureObjectLink.h"
#include "math/Functions.h"
#include "math/FunctionsOperation.h"
#include "testing/LinkSupport.h"

namespace {

using namespace Wexel::DataModel;
using namespace Wexel::DataModel::Objects;
using DataModelTest::CNotifyCounter;
using DataModelTest::MakeParam;
using ParamPtr = std::unique_ptr<CCaptureParam>;

// The tests hold these parameters by unique_ptr and pass raw pointers to the link. The vector is
// declared before the link, so the link is destroyed while the parameters still exist.
std::vector<ParamPtr> MakeParams(std::initializer_list<double> values) {
  std::vector<ParamPtr> params;
  for (double v : values) params.push_back(MakeParam(-10, 10, v));
  return params;
}

// The order of the values matters: they are added as sources in this order, and the comparison
// words compare them along it.
struct MuxCase {
  const char* word;
  std::vector<double> values;
  double expected;
};

// Comparison words give 1 or 0 for the sequence as a whole: "<" over 0.2, 0.5, 0.7 is 1, but over
// 0.2, 0.7, 0.5 it is 0 because the last step falls. A single value has no neighbour to fail
// against and gives 1. The range -10 to 10 leaves room for the negated results, which a range of 0
// to 1 would clamp.
TEST(MultipleParamLink, MuxFunctionTable) {
  const MuxCase cases[] = {
      {"max", {0.2, 0.7, 0.5}, 0.7},
      {"min", {0.2, 0.7, 0.5}, 0.2},
      {"mean", {0.2, 0.7, 0.5}, (0.2 + 0.7 + 0.5) / 3},
      {"-max", {0.2, 0.7, 0.5}, -0.7},
      {"-min", {0.2, 0.7, 0.5}, -0.2},
      {"-mean", {0.2, 0.7, 0.5}, -(0.2 + 0.7 + 0.5) / 3},
      {"<", {0.2, 0.7, 0.5}, 0},
      {"<", {0.2, 0.5, 0.7}, 1},
      {"<", {0.2, 0.2}, 0},
      {"<=", {0.2, 0.2, 0.7}, 1},
      {">", {0.7, 0.5, 0.2}, 1},
      {">", {0.7, 0.7}, 0},
      {">=", {0.7, 0.7, 0.2}, 1},
      {">=", {0.7, 0.8}, 0},
      {"=", {0.2, 0.7, 0.5}, 0},
      {"=", {0.4, 0.4, 0.4}, 1},
      {"<", {0.3}, 1},
      {">", {0.3}, 1},
      {"=", {0.3}, 1},
      {"unknown word", {1, 2}, 1.5},  // falls back to the mean
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    std::vector<ParamPtr> sources;
    for (double v : c.values) sources.push_back(MakeParam(-10, 10, v));
    // No row expects 5, so a target that was never written fails its row.
    auto target = MakeParam(-10, 10, 5);
    CMultipleCaptureParamLink link;
    link.SetMuxFunction(GetMuxFunction(c.word));
    for (auto& s : sources) link.AddSource(s.get());
    link.AddTarget(target.get());
    // No source changes after this call, so the value checked below comes from the refresh that
    // enabling does.
    link.Enable(true);
    EXPECT_NEAR(target->GetValue(), c.expected, 1e-12);
  }
}

// In IEEE arithmetic 1 == NaN is false, so a plain chain of == over 1, NaN, 1 would give 0. The
// expected 1 pins down that a NaN does not break equality, and the second check that it does not
// become the maximum either.
TEST(MultipleParamLink, EqualityCountsNaNAsEqual) {
  const double nan = std::nan("");
  Wexel::Core::TValue<double, Wexel::Core::CEventProvider> a(1.0), b(nan), c(1.0);
  // An iterator over three held values through a one-source link is awkward;
  // drive the function directly.
  struct CIter : IDoubleValueIterator {
    std::vector<const IConstDoubleValue*> v;
    std::size_t i = 0;
    bool IsDone() const override { return i >= v.size(); }
    void End() override { i = v.size(); }
    void First() override { i = 0; }
    void Next() override { ++i; }
    // There is no bounds check here: the index is valid only while IsDone() is false.
    const IConstDoubleValue* Current() const override { return v[i]; }
  } it;
  it.v = {&a, &b, &c};
  EXPECT_EQ(MuxEqual(it), 1.0);
  // The iterator is passed on without a First() in between, so positioning it is left to the mux
  // functions.
  EXPECT_EQ(MuxMax(it), 1.0);
}

// Each parameter is both source and target. Enabling brings the three to the maximum 0.7. After
// that a change must reach the other two without being written back to the one that changed, which
// would notify its listeners again.
TEST(MultipleParamLink, GroupNeverWritesTheChangedOne) {
  auto params = MakeParams({0.2, 0.7, 0.5});
  CMultipleCaptureParamLink link;
  link.SetMuxFunction(&MuxMax);
  for (auto& p : params) {
    link.AddSource(p.get());
    link.AddTarget(p.get());
  }
  link.Enable(true);
  for (auto& p : params) EXPECT_EQ(p->GetValue(), 0.7);
  // Attached after Enable, so the initial refresh is not part of the count.
  CNotifyCounter changedOne(params[1]->GetValueChangedEvents());
  params[1]->SetValue(0.9);
  EXPECT_EQ(changedOne.Count(), 1);  // its own change only
  EXPECT_EQ(params[0]->GetValue(), 0.9);
  EXPECT_EQ(params[2]->GetValue(), 0.9);
  // The other two still hold 0.9 from the step before, so the maximum of 0.9, 0.1, 0.9 is 0.9 and
  // lowering one member does not pull them down.
  params[1]->SetValue(0.1);  // max of the group is now 0.9 again
  EXPECT_EQ(params[0]->GetValue(), 0.9);
}

// The bound acts differently on refresh and on a source change. On refresh the target's own value
// counts too: 0.2 lies below 0.5 and is raised to 0.55, while 0.8 is left alone. On a change the
// new source value decides.
TEST(MultipleParamLink, TriggerBounds) {
  auto source = MakeParam(0, 1, 0.55);
  auto low = MakeParam(0, 1, 0.2);
  auto high = MakeParam(0, 1, 0.8);
  CMultipleCaptureParamLink link;
  link.SetMinTriggerEnabled(true);
  link.SetMinTrigger(0.5);
  link.AddSource(source.get());
  link.AddTarget(low.get());
  link.AddTarget(high.get());
  link.Enable(true);  // refresh: only the target below the bound
  EXPECT_EQ(low->GetValue(), 0.55);
  EXPECT_EQ(high->GetValue(), 0.8);
  // 0.3 is below the bound of 0.5, so the change is not passed on.
  source->SetValue(0.3);
  EXPECT_EQ(low->GetValue(), 0.55);
  // 0.6 passes the bound and goes to both targets, even to the one at 0.8 that the refresh
  // skipped.
  source->SetValue(0.6);
  EXPECT_EQ(low->GetValue(), 0.6);
  EXPECT_EQ(high->GetValue(), 0.6);
}

// Values travel as a share of the range: 25 of 0 to 100 is 0.25, reversed 0.75. Each target then
// scales that to its own range, so the second one gets -10 + 0.75 * 20 = 5.
TEST(MultipleParamLink, NormalizedReverseAndClamp) {
  auto source = MakeParam(0, 100, 25);
  auto a = MakeParam(0, 1, 0);
  auto b = MakeParam(-10, 10, 0);
  CMultipleCaptureParamLink link;
  link.SetNormalized(true);
  link.SetReverse(true);
  link.AddSource(source.get());
  link.AddTarget(a.get());
  link.AddTarget(b.get());
  link.Enable(true);
  EXPECT_NEAR(a->GetValue(), 0.75, 1e-12);
  EXPECT_NEAR(b->GetValue(), 5, 1e-12);
  // A mapping result of 1.3 is clamped to 1 before the reverse.
  link.SetMappingFunction(new Wexel::Math::TFunction<&Wexel::Math::FunctionsLibrary::Exp>, 1);
  source->SetValue(26);  // exp(0.26) = 1.297
  // The clamped 1 reverses to 0, which is the lower end of each target range: 0 here and -10 for
  // the other.
  EXPECT_NEAR(a->GetValue(), 0, 1e-12);
  EXPECT_NEAR(b->GetValue(), -10, 1e-12);
}

// Without normalizing, the source value itself is mirrored inside the target's range: 3 becomes 10
// - 3 + 0 = 7, and 9 becomes 1.
TEST(MultipleParamLink, ReverseInValueModeMirrorsEachTargetRange) {
  auto source = MakeParam(0, 10, 3);
  auto a = MakeParam(0, 10, 0);
  auto b = MakeParam(10, 20, 10);
  CMultipleCaptureParamLink link;
  link.SetReverse(true);
  link.AddSource(source.get());
  link.AddTarget(a.get());
  link.AddTarget(b.get());
  // Attached after SetReverse(true), so that call is not counted. The count must also stay 0 when
  // another link is reversed further down.
  CNotifyCounter reverseEvents(link.GetReverseChangedEvent());
  link.Enable(true);
  EXPECT_EQ(a->GetValue(), 7);
  source->SetValue(9);
  EXPECT_EQ(a->GetValue(), 1);
  auto c = MakeParam(0, 20, 0);
  CMultipleCaptureParamLink other;
  other.SetReverse(true);
  EXPECT_EQ(reverseEvents.Count(), 0);
  other.AddSource(c.get());
  c->SetValue(13);
  // This target now belongs to two links. The first one's source does not change again, so the
  // value read below was written by the second: 20 - 13 + 10 = 17.
  other.AddTarget(b.get());
  other.Enable(true);
  EXPECT_EQ(b->GetValue(), 17);  // max - y + min of the target
}

// A null function is a valid setting: neither the refresh on enabling nor a later source change
// may touch the target.
TEST(MultipleParamLink, NoMuxFunctionWritesNothing) {
  auto source = MakeParam(0, 1, 0.4);
  auto target = MakeParam(0, 1, 0.1);
  CMultipleCaptureParamLink link;
  link.SetMuxFunction(nullptr);
  link.AddSource(source.get());
  link.AddTarget(target.get());
  link.Enable(true);
  source->SetValue(0.5);
  EXPECT_EQ(target->GetValue(), 0.1);
}

// With this flag set, neither enabling nor resuming writes the target; it waits for the next
// source change.
TEST(MultipleParamLink, EnablePauseAndTriggerOnModify) {
  auto source = MakeParam(0, 1, 0.4);
  auto target = MakeParam(0, 1, 0.1);
  CMultipleCaptureParamLink link;
  link.m_triggerOnModify = true;
  link.AddSource(source.get());
  link.AddTarget(target.get());
  CNotifyCounter enableEvents(link.GetEnableEvents());
  link.Enable(true);
  EXPECT_EQ(target->GetValue(), 0.1);
  link.SetPaused(true);
  source->SetValue(0.5);
  EXPECT_EQ(target->GetValue(), 0.1);
  // The 0.5 set during the pause is not caught up on: the target still holds 0.1 after resuming.
  link.SetPaused(false);
  // Enabling, pausing and resuming each raise the event once.
  EXPECT_EQ(enableEvents.Count(), 3);
  EXPECT_EQ(target->GetValue(), 0.1);
  source->SetValue(0.6);
  EXPECT_EQ(target->GetValue(), 0.6);
  link.Enable(false);
  source->SetValue(0.7);
  EXPECT_EQ(target->GetValue(), 0.6);
}

// A capture on one source spreads to the other parameters of the link. Disabling must end the
// captures that were spread, or those targets would stay captured with nobody left to end them.
TEST(MultipleParamLink, CapturesForwardedAndEndedOnDisable) {
  auto a = MakeParam(0, 1, 0);
  auto b = MakeParam(0, 1, 0);
  auto t = MakeParam(0, 1, 0);
  CMultipleCaptureParamLink link;
  link.AddSource(a.get());
  link.AddSource(b.get());
  link.AddTarget(a.get());
  link.AddTarget(b.get());
  link.AddTarget(t.get());
  link.Enable(true);
  a->BeginCapture();
  EXPECT_TRUE(b->IsCapturing());
  EXPECT_TRUE(t->IsCapturing());
  link.Enable(false);
  EXPECT_FALSE(t->IsCapturing());
  EXPECT_FALSE(b->IsCapturing());
  // This capture was begun by the test itself, so the test ends it; the link is disabled by now
  // and does not forward it.
  a->EndCapture();
  // Enabling during a drag begins the capture on the targets.
  b->BeginCapture();
  link.Enable(true);
  EXPECT_TRUE(t->IsCapturing());
  b->EndCapture();
  EXPECT_FALSE(t->IsCapturing());
  EXPECT_FALSE(a->IsCapturing());
}

// Disconnecting drops the parameters but leaves the enabled flag set. The target keeps the 0.4 it
// got on enabling, and the later 0.9 no longer reaches it.
TEST(MultipleParamLink, DisconnectForgetsSourcesAndTargets) {
  auto source = MakeParam(0, 1, 0.4);
  auto target = MakeParam(0, 1, 0.1);
  CMultipleCaptureParamLink link;
  link.AddSource(source.get());
  link.AddTarget(target.get());
  link.Enable(true);
  link.Disconnect();
  EXPECT_TRUE(link.IsEnabled());
  EXPECT_EQ(link.GetSourceCount(), 0u);
  source->SetValue(0.9);
  EXPECT_EQ(target->GetValue(), 0.4);
}

// Difference is not associative, so the order shows in the result: (f - g) - h is x * x - x -
// exp(x), whereas folding from the right would add exp(x) instead.
TEST(MultipleCurveLink, DifferenceFoldsLeftToRight) {
  using namespace Wexel::Math;
  CCaptureCurve f, g, h, target;
  f.SetValue(TFunction<&FunctionsLibrary::Square>());
  g.SetValue(TFunction<&FunctionsLibrary::Identity>());
  h.SetValue(TFunction<&FunctionsLibrary::Exp>());
  CMultipleCaptureCurveLink link;
  TFunctionsOperation<&FunctionsLibrary::Difference> difference;
  link.SetOperation(difference);
  link.AddSource(&f);
  link.AddSource(&g);
  link.AddSource(&h);
  link.AddTarget(&target);
  link.Enable(true);
  for (double x : {-1.0, 0.5, 2.0}) EXPECT_DOUBLE_EQ(target.GetValue().Evaluate(x), x * x - x - std::exp(x));
  // Replacing one source curve must rebuild the target: at 2 it is now 4 - (-2) - exp(2).
  g.SetValue(TFunction<&FunctionsLibrary::Negate>());
  EXPECT_DOUBLE_EQ(target.GetValue().Evaluate(2.0), 4 + 2 - std::exp(2.0));
}

// The separator goes between items only, so a single source yields "a" alone. Items follow the
// order in which sources were added.
TEST(MultipleStringLink, JoinsWithSeparator) {
  CCaptureString a("a"), b("b"), c("c"), target;
  CMultipleCaptureStringLink link;
  link.SetSeparator(", ");
  link.AddSource(&a);
  link.AddTarget(&target);
  link.Enable(true);
  EXPECT_STREQ(target.GetValue(), "a");
  // Adding a source to an enabled link refreshes the target at once, with no change of a source
  // value needed. Setting the separator below does the same.
  link.AddSource(&b);
  link.AddSource(&c);
  EXPECT_STREQ(target.GetValue(), "a, b, c");
  link.SetSeparator("-");
  EXPECT_STREQ(target.GetValue(), "a-b-c");
  b.SetValue("x");
  EXPECT_STREQ(target.GetValue(), "a-x-c");
}

}  // namespace

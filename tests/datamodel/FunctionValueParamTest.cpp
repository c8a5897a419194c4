// Values read from curves and surfaces: evaluation, defaults, merged captures,
// descriptions that follow the function's output axis.
#include "TestSupport.h"
#include "datamodel/CaptureFunction.h"
#include "datamodel/CaptureFunctionValueParam.h"
#include "math/BinaryFunctions.h"
#include "math/Functions.h"
#include "math/FunctionsOperation.h"
#include "testing/LinkSupport.h"

namespace {

using namespace Wexel::DataModel;
using namespace Wexel::DataModel::Objects;
using DataModelTest::CNotifyCounter;
using DataModelTest::MakeParam;
using DataModelTest::Take;

// y = 2x as the sum x + x.
Wexel::Math::TFunctionsOperation<&Wexel::Math::FunctionsLibrary::Sum> Doubling() {
  // Both of the two entries are the identity, so 0.25 gives 0.25 + 0.25 = 0.5. The result is
  // returned by value and owes nothing to a local object.
  Wexel::Math::TFunctionsOperation<&Wexel::Math::FunctionsLibrary::Sum> sum(2, 0);
  sum.SetEntry(0, &Wexel::Math::GetIdentityFunction());
  sum.SetEntry(1, &Wexel::Math::GetIdentityFunction());
  return sum;
}

// Sets only the Y axis, with a fixed range of -10..10. The description y is local, so the curve
// has to copy it.
void DescribeY(CCaptureCurve& curve, const char* name, double def, const char* unit = nullptr) {
  CParamInfo y(kReal, -10, 10, def, name, unit);
  curve.GetInfoObject().SetYInfo(y);
}

TEST(CurveValueParam, EvaluatesAtTheParameter) {
  CCaptureCurve curve;
  DescribeY(curve, "gain", 0.0, "dB");
  curve.SetValue(Doubling());
  auto x = MakeParam(0, 1, 0.25);
  CCaptureCurveValueParam value(&curve, x.get());
  EXPECT_DOUBLE_EQ(value.GetValue(), 0.5);
  CNotifyCounter changed(value.GetValueChangedEvents());
  x->SetValue(0.5);
  // One change of the parameter gives one notification, and replacing the curve below gives one
  // more.
  EXPECT_EQ(changed.Count(), 1);
  EXPECT_DOUBLE_EQ(value.GetValue(), 1.0);
  curve.SetValue(Wexel::Math::GetIdentityFunction());
  EXPECT_EQ(changed.Count(), 2);
  // The parameter is still 0.5, which the identity returns unchanged.
  EXPECT_DOUBLE_EQ(value.GetValue(), 0.5);
  EXPECT_NE(Take(value.GetValueAsText()).find("dB"), std::string::npos);
}

TEST(CurveValueParam, DefaultsAndDescriptionFollowsTheAxis) {
  CCaptureCurveValueParam empty;
  // With neither curve nor parameter, the value and the limits of the description are 0.
  EXPECT_EQ(empty.GetValue(), 0.0);
  EXPECT_EQ(empty.GetInfo().GetMax(), 0.0);

  CCaptureCurve curve;
  DescribeY(curve, "gain", 3.0);
  curve.SetValue(Doubling());
  CCaptureCurveValueParam value;
  value.ConnectCurve(&curve);
  EXPECT_EQ(value.GetValue(), 3.0);  // no parameter yet: the y axis default
  EXPECT_STREQ(value.GetInfo().GetName(), "gain");
  DescribeY(curve, "level", 3.0);
  EXPECT_STREQ(value.GetInfo().GetName(), "level");
  // The value keeps the last description it had, but later changes of the curve's axis no longer
  // reach it.
  value.Disconnect();
  DescribeY(curve, "other", 3.0);
  EXPECT_STREQ(value.GetInfo().GetName(), "level");
}

TEST(CurveValueParam, OverlappingCapturesAreOne) {
  CCaptureCurve curve;
  curve.SetValue(Doubling());
  auto x = MakeParam(0, 1, 0.25);
  CCaptureCurveValueParam value(&curve, x.get());
  CNotifyCounter begins(value.GetBeginCaptureEvents());
  CNotifyCounter ends(value.GetEndCaptureEvents());
  // The two captures overlap: only the first begin and the last end are passed on, so listeners
  // see one capture from here to the end of the curve's.
  x->BeginCapture();
  curve.BeginCapture();
  EXPECT_TRUE(value.IsCapturing());
  x->EndCapture();
  EXPECT_TRUE(value.IsCapturing());
  curve.EndCapture();
  EXPECT_FALSE(value.IsCapturing());
  EXPECT_EQ(begins.Count(), 1);
  EXPECT_EQ(ends.Count(), 1);
}

TEST(SurfaceValueParam, EvaluatesAndDefaults) {
  CCaptureSurface surface;
  CParamInfo z(kReal, -100, 100, 7.0, "z", nullptr);
  surface.GetInfoObject().SetZInfo(z);
  surface.SetValue(Wexel::Math::TBinaryFunction<&Wexel::Math::FunctionsLibrary::Product>());
  auto x = MakeParam(0, 10, 3);
  auto y = MakeParam(0, 10, 4);
  CCaptureSurfaceValueParam value(&surface, x.get(), nullptr);
  // One missing parameter is enough to fall back to the default of the Z axis, although X is
  // connected.
  EXPECT_EQ(value.GetValue(), 7.0);
  value.ConnectYParam(y.get());
  // Both parameters are present now, so the product 3 * 4 is used.
  EXPECT_EQ(value.GetValue(), 12.0);
  CNotifyCounter changed(value.GetValueChangedEvents());
  y->SetValue(5);
  EXPECT_EQ(changed.Count(), 1);
  EXPECT_EQ(value.GetValue(), 15.0);
  // Taking the parameter away raises no value event here, yet the value read afterwards is the
  // default 7 again. The later change of x is not heard.
  value.ConnectXParam(nullptr);
  x->SetValue(4);
  EXPECT_EQ(changed.Count(), 1);
  EXPECT_EQ(value.GetValue(), 7.0);
}

}  // namespace

// Two-way parameter connection: both directions, constraint, difference mode,
// pausing, mirrored captures, and no drift with a non-linear curve.
#include <cmath>

#include "TestSupport.h"
#include "datamodel/CaptureParamConnection.h"
#include "datamodel/MappingFunctionPair.h"
#include "testing/LinkSupport.h"

namespace {

using namespace Wexel::DataModel;
using namespace Wexel::DataModel::Objects;
using DataModelTest::CNotifyCounter;
using DataModelTest::MakeParam;

TEST(ParamConnection, EnablingCarriesFirstToSecond) {
  auto first = MakeParam(0, 1, 0.3);
  auto second = MakeParam(0, 1, 0.8);
  CCaptureParamConnection connection(second.get(), first.get());
  EXPECT_EQ(connection.GetFirst(), first.get());
  EXPECT_DOUBLE_EQ(second->GetValue(), 0.8);
  CNotifyCounter enableEvents(connection.GetEnableEvents());
  connection.Enable(true);
  EXPECT_DOUBLE_EQ(second->GetValue(), 0.3);
  EXPECT_EQ(enableEvents.Count(), 1);
  second->SetValue(0.6);
  EXPECT_DOUBLE_EQ(first->GetValue(), 0.6);
  first->SetValue(0.1);
  EXPECT_DOUBLE_EQ(second->GetValue(), 0.1);
}

struct MapCase {
  const char* name;
  bool normalized, reverse;
  double first, expectedSecond;
};

TEST(ParamConnection, MappingTableBothWays) {
  // First in 0..1, second in 0..10; each case also sends the second back.
  const MapCase cases[] = {
      {"plain", false, false, 0.5, 0.5},
      {"normalized", true, false, 0.5, 5},
      {"normalized reverse", true, true, 0.2, 8},
      {"reverse", false, true, 0.2, 9.8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto first = MakeParam(0, 1, c.first);
    auto second = MakeParam(0, 10, 0);
    CCaptureParamConnection connection(second.get(), first.get());
    connection.SetNormalized(c.normalized);
    connection.SetReverse(c.reverse);
    connection.Enable(true);
    EXPECT_NEAR(second->GetValue(), c.expectedSecond, 1e-12);
    // The way back inverts the way there.
    second->SetValue(c.normalized ? 1.0 : 9.9);
    second->SetValue(c.expectedSecond);
    EXPECT_NEAR(first->GetValue(), c.first, 1e-12);
  }
}

TEST(ParamConnection, ReverseSetterRewritesSecond) {
  auto first = MakeParam(0, 10, 2);
  auto second = MakeParam(0, 10, 0);
  CCaptureParamConnection connection(second.get(), first.get());
  connection.Enable(true);
  CNotifyCounter reverseEvents(connection.GetReverseChangedEvent());
  connection.SetReverse(true);
  EXPECT_DOUBLE_EQ(second->GetValue(), 8);
  EXPECT_EQ(reverseEvents.Count(), 1);
}

TEST(ParamConnection, ConstraintPushesBack) {
  for (bool constraint : {true, false}) {
    SCOPED_TRACE(constraint);
    auto first = MakeParam(0, 1, 0);
    auto second = MakeParam(0, 0.5, 0);
    CCaptureParamConnection connection(second.get(), first.get());
    connection.SetConstraint(constraint);
    connection.Enable(true);
    first->SetValue(0.8);
    EXPECT_DOUBLE_EQ(second->GetValue(), 0.5);
    EXPECT_DOUBLE_EQ(first->GetValue(), constraint ? 0.5 : 0.8);
  }
}

TEST(ParamConnection, DiffModeDropsExcess) {
  auto first = MakeParam(0, 1, 0.2);
  auto second = MakeParam(0, 1, 0.6);
  CCaptureParamConnection connection(second.get(), first.get());
  connection.SetDiffMode(true);
  connection.SetConstraint(true);
  connection.Enable(true);  // enabling in difference mode adds nothing
  EXPECT_DOUBLE_EQ(second->GetValue(), 0.6);
  first->SetValue(0.3);
  EXPECT_NEAR(second->GetValue(), 0.7, 1e-12);
  first->SetValue(0.9);
  EXPECT_DOUBLE_EQ(second->GetValue(), 1.0);
  EXPECT_DOUBLE_EQ(first->GetValue(), 0.9);  // nothing pushed back
  second->SetValue(0.8);
  EXPECT_NEAR(first->GetValue(), 0.7, 1e-12);
  // Switching difference mode off writes the absolute value.
  connection.SetDiffMode(false);
  EXPECT_NEAR(second->GetValue(), 0.7, 1e-12);
}

TEST(ParamConnection, DiffModeNormalized) {
  auto first = MakeParam(0, 1, 0.2);
  auto second = MakeParam(0, 100, 60);
  CCaptureParamConnection connection(second.get(), first.get());
  connection.SetNormalized(true);
  connection.SetDiffMode(true);
  connection.Enable(true);
  first->SetValue(0.3);
  EXPECT_NEAR(second->GetValue(), 70, 1e-9);
  first->SetValue(1.0);
  EXPECT_NEAR(second->GetValue(), 100, 1e-9);
}

TEST(ParamConnection, PauseAndResume) {
  auto first = MakeParam(0, 1, 0.1);
  auto second = MakeParam(0, 1, 0.1);
  CCaptureParamConnection connection(second.get(), first.get());
  connection.Enable(true);
  CNotifyCounter enableEvents(connection.GetEnableEvents());
  connection.SetPaused(true);
  first->SetValue(0.4);
  second->SetValue(0.7);
  EXPECT_DOUBLE_EQ(first->GetValue(), 0.4);
  first->BeginCapture();  // captures are still mirrored while paused
  EXPECT_TRUE(second->IsCapturing());
  first->EndCapture();
  EXPECT_FALSE(second->IsCapturing());
  connection.SetPaused(false);
  EXPECT_DOUBLE_EQ(second->GetValue(), 0.4);
  EXPECT_EQ(enableEvents.Count(), 2);
}

TEST(ParamConnection, CapturesMirroredAndEndedOnDisable) {
  auto first = MakeParam(0, 1, 0);
  auto second = MakeParam(0, 1, 0);
  CCaptureParamConnection connection(second.get(), first.get());
  connection.Enable(true);
  second->BeginCapture();
  EXPECT_TRUE(first->IsCapturing());
  second->EndCapture();
  EXPECT_FALSE(first->IsCapturing());

  first->BeginCapture();
  EXPECT_TRUE(second->IsCapturing());
  connection.Enable(false);
  EXPECT_FALSE(second->IsCapturing());  // the capture the connection opened
  EXPECT_TRUE(first->IsCapturing());    // the user's own capture goes on
  first->EndCapture();

  // Enabling during a drag of the second begins one on the first.
  second->BeginCapture();
  connection.Enable(true);
  EXPECT_TRUE(first->IsCapturing());
  second->EndCapture();
  EXPECT_FALSE(first->IsCapturing());
}

TEST(ParamConnection, DisconnectAndReplace) {
  auto first = MakeParam(0, 1, 0.2);
  auto second = MakeParam(0, 1, 0);
  auto other = MakeParam(0, 1, 0.9);
  CCaptureParamConnection connection;
  connection.Enable(true);
  EXPECT_TRUE(connection.IsEnabled());
  connection.SetFirst(first.get());
  connection.SetSecond(second.get());
  EXPECT_DOUBLE_EQ(second->GetValue(), 0.2);
  connection.SetFirst(other.get());
  EXPECT_DOUBLE_EQ(second->GetValue(), 0.9);
  first->SetValue(0.5);
  EXPECT_DOUBLE_EQ(second->GetValue(), 0.9);
  connection.Disconnect();
  EXPECT_TRUE(connection.IsEnabled());
  other->SetValue(0.1);
  second->SetValue(0.3);
  EXPECT_DOUBLE_EQ(other->GetValue(), 0.1);
  EXPECT_EQ(connection.GetFirst(), nullptr);
}

// A non-linear curve applies its inverse on the way back: round trips never drift.
TEST(ParamConnection, NoDriftOverRoundTrips) {
  for (std::int32_t code : {kCurveSquare, kCurveLog2, kCurveExp1}) {
    for (bool constraint : {false, true}) {
      SCOPED_TRACE(testing::Message() << "code " << code << " constraint " << constraint);
      auto first = MakeParam(0, 1, 0.6);
      auto second = MakeParam(0, 1, 0);
      CCaptureParamConnection connection(second.get(), first.get());
      connection.SetConstraint(constraint);
      connection.SetResponseCurve(code);
      connection.Enable(true);
      const double a = first->GetValue();
      const double b = second->GetValue();
      for (int i = 0; i < 1000; ++i) {
        first->SetValue(0.25);
        first->SetValue(a);
        second->SetValue(0.75);
        second->SetValue(b);
      }
      EXPECT_NEAR(first->GetValue(), a, 1e-9);
      EXPECT_NEAR(second->GetValue(), b, 1e-9);
    }
  }
}

TEST(ParamConnection, SquareCurveInverseOnTheWayBack) {
  auto first = MakeParam(0, 1, 0.5);
  auto second = MakeParam(0, 1, 0);
  CCaptureParamConnection connection(second.get(), first.get());
  connection.SetResponseCurve(kCurveSquare);
  connection.Enable(true);
  const Wexel::Math::IFunction* f = nullptr;
  const Wexel::Math::IFunction* inverse = nullptr;
  GetMappingFunctionPair(kCurveSquare, f, inverse);
  EXPECT_DOUBLE_EQ(second->GetValue(), f->Evaluate(0.5));
  second->SetValue(0.81);
  EXPECT_NEAR(first->GetValue(), inverse->Evaluate(0.81), 1e-12);
}

// Reverse over different ranges: the way back undoes the mirror of the second's
// range, and a value the first cannot take is pushed back consistently.
TEST(ParamConnection, ReverseAcrossRangesWithConstraint) {
  auto first = MakeParam(0, 1, 0.2);
  auto second = MakeParam(0, 10, 0);
  CCaptureParamConnection connection(second.get(), first.get());
  connection.SetReverse(true);
  connection.SetConstraint(true);
  connection.Enable(true);
  EXPECT_NEAR(second->GetValue(), 9.8, 1e-12);
  second->SetValue(9.5);
  EXPECT_NEAR(first->GetValue(), 0.5, 1e-12);
  second->SetValue(5);  // the first would need 5: it takes 1, the second follows
  EXPECT_DOUBLE_EQ(first->GetValue(), 1);
  EXPECT_DOUBLE_EQ(second->GetValue(), 9);
}

}  // namespace

// The bindings over live values of the data model: connecting and disconnecting, the
// events each raises, edits carried as one begin and one end, fine mode, the enabled
// state, the text and string controls, the action control and the curve and surface
// viewers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "datamodel/Action.h"
#include "datamodel/CaptureFunction.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureString.h"
#include "math/FormulaBuilder.h"
#include "testing/ThreadFakes.h"
#include "widgets/controls/bindings/ActionControl.h"
#include "widgets/controls/bindings/FunctionViewers.h"
#include "widgets/controls/bindings/ParamBindings.h"
#include "widgets/controls/bindings/TextBindings.h"

namespace Wexel::DataModel::Controls {
namespace {

using Objects::CCaptureParam;
using WexelTest::FnCommand;

// A parameter whose begins, ends and value changes are counted.
struct CountedParam {
  // The listeners are added last, so writing the description and the first value is not counted
  // and the counters start at 0. With the default arguments the value 3 in the range 0 to 10 lies
  // at position 0.3.
  explicit CountedParam(int type = kReal, double min = 0, double max = 10, double def = 5, double value = 3) {
    param.GetInfoObject().SetType(type);
    param.GetInfoObject().SetMax(max);
    param.GetInfoObject().SetMin(min);
    param.GetInfoObject().SetDefaultValue(def);
    param.SetValue(value);
    param.GetBeginCaptureEvents().AddListener(&begins);
    param.GetEndCaptureEvents().AddListener(&ends);
    param.GetValueChangedEvents().AddListener(&changes);
  }
  // The commands are declared after the parameter and so are destroyed before it; its event lists
  // must let go of them first.
  ~CountedParam() {
    param.GetBeginCaptureEvents().RemoveListener(&begins);
    param.GetEndCaptureEvents().RemoveListener(&ends);
    param.GetValueChangedEvents().RemoveListener(&changes);
  }
  CCaptureParam param;
  FnCommand begins, ends, changes;
};

TEST(ParamControl, FollowsTheParameterAndWritesPositions) {
  CountedParam p(kReal, 0, 10, 5, 3);
  CParamControl control(&p.param);
  EXPECT_DOUBLE_EQ(control.GetControlPosition(), 0.3) << "right after construction";
  FnCommand moved;
  control.GetControlPositionChangedEvents().AddListener(&moved);

  struct Case {
    double position, value;
  };
  // A position is scaled to the range, so 0.5 writes 5. Positions beyond the ends are clamped, 1.7
  // to the maximum and -2 to the minimum, and NaN ends at the maximum as well.
  const Case cases[] = {{0.5, 5}, {1.7, 10}, {-2, 0}, {std::numeric_limits<double>::quiet_NaN(), 10}};
  for (const Case& c : cases) {
    control.SetControlPosition(c.position);
    EXPECT_DOUBLE_EQ(p.param.GetValue(), c.value) << c.position;
    EXPECT_DOUBLE_EQ(control.GetControlPosition(), c.value / 10) << "follows through the value events";
  }
  // Each of the four cases really moves the position, 0.3 to 0.5 to 1 to 0 to 1, and raises one
  // event.
  EXPECT_EQ(moved.Runs(), 4);
  control.ResetToDefault();
  EXPECT_DOUBLE_EQ(p.param.GetValue(), 5);

  // Disabling blocks the way from the control to the parameter but not the way back: the value 2
  // set below still arrives as position 0.2.
  control.Enable(false);
  control.SetControlPosition(0.1);
  control.ResetToDefault();
  p.param.SetValue(2);
  EXPECT_DOUBLE_EQ(control.GetControlPosition(), 0.2) << "a disabled control still follows";
  control.ResetToDefault();
  EXPECT_DOUBLE_EQ(p.param.GetValue(), 2) << "but ignores positions and resets";

  control.Disconnect();
  EXPECT_EQ(control.GetParam(), nullptr);
  EXPECT_EQ(control.GetControlledParam(), nullptr);
  p.param.SetValue(9);
  EXPECT_DOUBLE_EQ(control.GetControlPosition(), 0.2) << "keeps its last position, follows nothing";
  // Enabling does not bring the connection back, so the parameter keeps its 9.
  control.Enable(true);
  control.SetControlPosition(1);
  EXPECT_DOUBLE_EQ(p.param.GetValue(), 9);
  // The command is destroyed before the control, whose event list would otherwise keep a pointer
  // to it.
  control.GetControlPositionChangedEvents().RemoveListener(&moved);
}

// Two capture states are told apart here: the control's own flag, set by its BeginCapture, and the
// mirror from GetParamCapture, which follows the parameter whoever began the edit.
TEST(ParamControl, CapturesReachTheParameterOnceAndIgnoreTheEnabledState) {
  CountedParam p;
  CParamControl control(&p.param);
  FnCommand begins, ends, mirrorBegins;
  control.GetBeginCaptureEvents().AddListener(&begins);
  control.GetEndCaptureEvents().AddListener(&ends);
  control.GetParamCapture().GetBeginCaptureEvents().AddListener(&mirrorBegins);

  control.EndCapture();
  EXPECT_EQ(p.ends.Runs(), 0) << "an end without a begin does nothing";
  // Unlike positions and resets, captures pass through a disabled control.
  control.Enable(false);
  control.BeginCapture();
  // The control's flag is already set, so the repeated begin reaches neither the parameter nor the
  // control's own listeners. The repeated end below is dropped in the same way.
  control.BeginCapture();
  EXPECT_EQ(p.begins.Runs(), 1);
  EXPECT_EQ(begins.Runs(), 1);
  EXPECT_TRUE(control.IsCapturing());
  EXPECT_TRUE(control.GetParamCapture().IsCapturing()) << "the mirror follows the parameter";
  control.EndCapture();
  control.EndCapture();
  EXPECT_EQ(p.ends.Runs(), 1);
  EXPECT_EQ(ends.Runs(), 1);
  EXPECT_FALSE(control.GetParamCapture().IsCapturing());

  // An edit from elsewhere shows in the mirror only.
  p.param.BeginCapture();
  EXPECT_TRUE(control.GetParamCapture().IsCapturing());
  EXPECT_FALSE(control.IsCapturing());
  // One begin came through the control and one directly from the parameter.
  EXPECT_EQ(mirrorBegins.Runs(), 2);
  p.param.EndCapture();

  CParamControl unbound;
  unbound.BeginCapture();
  EXPECT_TRUE(unbound.IsCapturing()) << "without a parameter only the flag changes";
  unbound.EndCapture();
  control.GetBeginCaptureEvents().RemoveListener(&begins);
  control.GetEndCaptureEvents().RemoveListener(&ends);
  control.GetParamCapture().GetBeginCaptureEvents().RemoveListener(&mirrorBegins);
}

// N positions enclose N - 1 steps, and fine mode splits each step by the fine factor, which gives
// (N - 1) * factor + 1 positions.
TEST(ParamControl, FineModeDividesEachStep) {
  CountedParam real(kReal, 0, 1, 0, 0);
  CParamControl control(&real.param);
  control.SetPositionsCount(11);
  FnCommand configChanges;
  control.GetConfigChangedEvents().AddListener(&configChanges);
  control.SetFineMode(true);
  // The factor has not been set yet and acts as 10: (11 - 1) * 10 + 1 = 101.
  EXPECT_EQ(control.GetPositionsCount(), 101);
  EXPECT_EQ(configChanges.Runs(), 1);
  control.SetFineMode(false);
  EXPECT_EQ(control.GetPositionsCount(), 11);
  EXPECT_EQ(configChanges.Runs(), 1) << "leaving fine mode raises no configuration change";
  control.SetFineMode(true);
  // A new factor takes effect while fine mode is on, and it works from the original 11 positions,
  // not from the 101 shown: 10 * 4 + 1 = 41. Leaving fine mode therefore returns to 11.
  control.SetFineFactor(4);
  EXPECT_TRUE(control.IsFineMode());
  EXPECT_EQ(control.GetPositionsCount(), 41);
  control.SetFineMode(false);
  EXPECT_EQ(control.GetPositionsCount(), 11);
  control.GetConfigChangedEvents().RemoveListener(&configChanges);

  // Factors below 1 are raised to 1, so fine mode cannot reduce the number of positions.
  for (int factor : {0, -3}) {
    control.SetFineFactor(factor);
    EXPECT_EQ(control.GetFineFactor(), 1) << factor;
  }
  EXPECT_DOUBLE_EQ(control.GetPageStepFactor(), 5.0);

  // A count of -1 means continuous: there are no steps to divide, so the count stays as it is.
  control.SetPositionsCount(-1);
  control.SetFineMode(true);
  EXPECT_TRUE(control.IsFineMode()) << "a continuous binding records the flag only";
  EXPECT_EQ(control.GetPositionsCount(), -1);

  CountedParam integer(kInteger, 0, 4, 0, 0);
  CParamControl stepped(&integer.param);
  stepped.SetFineMode(true);
  EXPECT_FALSE(stepped.IsFineMode()) << "all its values are shown already";
  // The whole numbers 0 to 4 make five positions.
  EXPECT_EQ(stepped.GetPositionsCount(), 5);

  CParamControl huge(&real.param);
  // About 2^30 steps times 1000 is far beyond the range of an int. The test asks for a positive
  // count and leaves the exact limit open.
  huge.SetPositionsCount(1 << 30);
  huge.SetFineFactor(1000);
  huge.SetFineMode(true);
  EXPECT_GT(huge.GetPositionsCount(), 0) << "no wrap-around";
}

TEST(ParamViewer, FollowsValueAndConfigurationUntilDisconnected) {
  CountedParam p(kReal, 0, 10, 5, 2);
  CParamViewer viewer;
  FnCommand moved;
  viewer.GetControlPositionChangedEvents().AddListener(&moved);
  viewer.Connect(&p.param);
  EXPECT_DOUBLE_EQ(viewer.GetControlPosition(), 0.2);
  // Reversing turns 0.2 into 1 - 0.2 = 0.8. With the maximum raised to 20 below, the value 2 lies
  // at 0.1, which reversed is 0.9.
  viewer.SetReverse(true);
  EXPECT_DOUBLE_EQ(viewer.GetControlPosition(), 0.8) << "a configuration change refreshes the position";
  p.param.GetInfoObject().SetMax(20);
  EXPECT_DOUBLE_EQ(viewer.GetControlPosition(), 0.9) << "so does a change of the description";
  // The connection, the reversal and the new maximum raised one event each.
  EXPECT_EQ(moved.Runs(), 3);
  viewer.Disconnect();
  EXPECT_EQ(viewer.GetParam(), nullptr);
  EXPECT_EQ(viewer.GetParamInfo(), nullptr);
  p.param.SetValue(7);
  EXPECT_EQ(moved.Runs(), 3) << "nothing followed after the disconnect";
  viewer.GetControlPositionChangedEvents().RemoveListener(&moved);
}

TEST(ParamControl, StepsOfOnePositionOrFewerAreZero) {
  struct Case {
    double positions, step;
  };
  // The step is 1 / (positions - 1), so 11 positions give 0.1 and 2 give 1. One position would
  // divide by zero and fewer would give a negative step, so these and NaN answer 0.
  const Case cases[] = {{11, 0.1}, {2, 1}, {1, 0}, {0.5, 0}, {0, 0}, {-1, 0}, {std::nan(""), 0}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(PositionStepOf(c.positions), c.step) << c.positions;
}

TEST(ParamControl, OutOfRangeAndBadDescriptions) {
  CParamControl unbound;
  EXPECT_FALSE(unbound.IsOutOfRange());
  Objects::CCaptureParam loose;
  // With clipping on, the parameter would not keep a value outside its range, and the viewer could
  // not be shown one.
  loose.SetValueClipping(false);
  loose.GetInfoObject().SetMax(1);
  loose.SetValue(3);
  CParamViewer viewer(&loose);
  EXPECT_TRUE(viewer.IsOutOfRange());
  // The value 3 lies beyond the maximum of 1: the viewer reports that separately and holds the
  // position at the end of the range.
  EXPECT_DOUBLE_EQ(viewer.GetControlPosition(), 1);
  // NaN counts as out of range, yet the position must stay a number that can be drawn.
  loose.SetValue(std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(viewer.IsOutOfRange());
  EXPECT_FALSE(std::isnan(viewer.GetControlPosition()));
  loose.SetValue(0.5);
  EXPECT_FALSE(viewer.IsOutOfRange());
  EXPECT_DOUBLE_EQ(viewer.GetControlPosition(), 0.5);
}

TEST(ParamTextControl, TypedTextsAreParsedAndUnreadableOnesReplaced) {
  CountedParam p(kReal, 0, 10, 5, 3);
  CParamTextControl control(&p.param);
  EXPECT_STREQ(control.GetValue(), "3.00") << "the description's own text";
  FnCommand texts;
  control.GetValueChangedEvents().AddListener(&texts);
  // The typed text is parsed and written to the parameter; what the control then shows is the
  // parameter's value formatted again, so "7" comes back as "7.00".
  control.SetValue("7");
  EXPECT_DOUBLE_EQ(p.param.GetValue(), 7);
  EXPECT_STREQ(control.GetValue(), "7.00");
  // Parsing fails, so the parameter is not written and keeps its 7.
  control.SetValue("banana");
  EXPECT_DOUBLE_EQ(p.param.GetValue(), 7);
  EXPECT_STREQ(control.GetValue(), "7.00") << "an unreadable text shows the value again";
  control.SetValue("99");
  EXPECT_DOUBLE_EQ(p.param.GetValue(), 10) << "clamped by the description";

  control.BeginCapture();
  control.BeginCapture();
  control.EndCapture();
  EXPECT_EQ(p.begins.Runs(), 1);
  EXPECT_EQ(p.ends.Runs(), 1);

  control.Disconnect();
  EXPECT_EQ(control.GetCaptureObject(), nullptr);
  // The count so far is kept because the earlier writes have already raised changes; the check is
  // that no more are added.
  const int before = p.changes.Runs();
  control.SetValue("1");
  EXPECT_EQ(p.changes.Runs(), before) << "unconnected it writes nothing";
  control.GetValueChangedEvents().RemoveListener(&texts);
}

TEST(ParamTextViewer, StepsFormatWithoutDecimalsOnlyWhenGivenAtConstruction) {
  CountedParam integer(kInteger, 0, 10, 0, 4);
  integer.param.GetInfoObject().SetValueToText(nullptr, 0);
  // Both viewers show the same parameter and differ only in when they got it. The constructor
  // picks a format without decimals for whole steps, while a later Connect leaves the one with a
  // decimal in place.
  CParamTextViewer atConstruction(&integer.param);
  CParamTextViewer later;
  later.Connect(&integer.param);
  EXPECT_STREQ(atConstruction.GetConverter().m_valueToText.GetFormat(), "%.0f");
  EXPECT_STREQ(later.GetConverter().m_valueToText.GetFormat(), "%.1f");
  FnCommand texts;
  later.GetValueChangedEvents().AddListener(&texts);
  integer.param.SetValue(4);
  integer.param.SetValue(5);
  integer.param.SetValue(5);
  // The parameter already held 4, and the second 5 repeats the first, so one of the three writes
  // changes the text.
  EXPECT_EQ(texts.Runs(), 1);
  later.Disconnect();
  // Copied into a string so that the later comparison is between texts and not between pointers.
  const std::string last = later.GetValue();
  integer.param.SetValue(6);
  EXPECT_EQ(later.GetValue(), last) << "disconnecting keeps the last text";
  later.GetValueChangedEvents().RemoveListener(&texts);
}

TEST(StringControl, WritesOnlyWhileConnectedAndNotifiesRealTextChanges) {
  Objects::CCaptureString a("abc"), b("abc"), c("xyz");
  CStringControl control;
  // With no string connected both writes are dropped, not kept for a later connection, and the
  // value stays null.
  control.SetValue("lost");
  control.SetValueFromText("lost");
  EXPECT_EQ(control.GetValue(), nullptr);
  EXPECT_STREQ(control.GetInfo().GetDefaultValue(), "") << "its own empty description";

  FnCommand texts, begins;
  control.GetValueChangedEvents().AddListener(&texts);
  a.GetBeginCaptureEvents().AddListener(&begins);
  control.Connect(&a);
  // Going from no text to "abc" counts as a change.
  EXPECT_EQ(texts.Runs(), 1);
  control.Connect(&b);
  EXPECT_EQ(texts.Runs(), 1) << "the same text shown: nothing";
  // Going back to the first string shows "abc" once more and raises nothing, so the second event
  // below comes from writing "def".
  control.Connect(&a);
  control.SetValue("def");
  EXPECT_STREQ(a.GetValue(), "def");
  EXPECT_EQ(texts.Runs(), 2);
  control.BeginCapture();
  // The begin is forwarded once, however often it is repeated before the end.
  control.BeginCapture();
  EXPECT_EQ(begins.Runs(), 1);
  control.EndCapture();
  control.Connect(&c);
  // The shown text went from "def" to "xyz". Events follow the text shown, not the object
  // connected.
  EXPECT_EQ(texts.Runs(), 3);
  control.Disconnect();
  EXPECT_EQ(texts.Runs(), 4) << "emptying the shown text is a change";
  control.SetValue("again");
  EXPECT_STREQ(c.GetValue(), "xyz");

  // The first string kept "def" after the control moved on to others, and a viewer connected at
  // construction shows it at once.
  CStringViewer viewer(&a);
  EXPECT_STREQ(viewer.GetValue(), "def");
  a.GetBeginCaptureEvents().RemoveListener(&begins);
  control.GetValueChangedEvents().RemoveListener(&texts);
}

TEST(ActionControl, EnabledOnlyWhileAConnectedActionIs) {
  Objects::CAction enabled, disabled;
  disabled.Enable(false);
  CActionControl control;
  // Without an action there is nothing to run, so the control starts disabled.
  EXPECT_FALSE(control.IsEnabled());
  FnCommand enableEvents, actionEvents, infoEvents;
  control.GetEnableEvents().AddListener(&enableEvents);
  control.GetActionChangedEvents().AddListener(&actionEvents);
  control.GetInfoChangedEvents().AddListener(&infoEvents);

  control.Connect(&enabled);
  EXPECT_TRUE(control.IsEnabled());
  EXPECT_EQ(enableEvents.Runs(), 1);
  EXPECT_EQ(actionEvents.Runs(), 1);
  EXPECT_EQ(infoEvents.Runs(), 1);
  enabled.Enable(false);
  EXPECT_FALSE(control.IsEnabled());
  EXPECT_EQ(enableEvents.Runs(), 2) << "the action's enable events are relayed";
  enabled.Enable(true);
  control.Connect(&disabled);
  // The third event came from enabling the first action again, the fourth from switching to the
  // disabled one.
  EXPECT_EQ(enableEvents.Runs(), 4);
  EXPECT_EQ(control.GetAction(), &disabled);
  // A change on the action connected before must not reach the control, or it would look enabled
  // while its present action is disabled.
  enabled.Enable(false);
  EXPECT_EQ(enableEvents.Runs(), 4) << "the old action is no longer followed";
  control.Disconnect();
  EXPECT_EQ(enableEvents.Runs(), 4) << "disconnecting raises nothing";
  // One for each of the two connections; the disconnect adds none.
  EXPECT_EQ(actionEvents.Runs(), 2);
  EXPECT_EQ(control.GetAction(), nullptr);

  // No action is connected at this point, so the capture runs on the control's own flag and still
  // raises one begin.
  FnCommand begins;
  control.GetBeginCaptureEvents().AddListener(&begins);
  control.BeginCapture();
  control.BeginCapture();
  EXPECT_EQ(begins.Runs(), 1);
  control.EndCapture();
  EXPECT_FALSE(control.IsCapturing());
  control.GetBeginCaptureEvents().RemoveListener(&begins);
  control.GetEnableEvents().RemoveListener(&enableEvents);
  control.GetActionChangedEvents().RemoveListener(&actionEvents);
  control.GetInfoChangedEvents().RemoveListener(&infoEvents);
}

TEST(CurveViewer, AnswersPositionsOfTheCurveAndRelaysChanges) {
  // Over x from 0 to 10 and y from 0 to 20, the curve 2*x maps each position to itself: 0.25 is x
  // = 2.5, y = 5, and 5 / 20 = 0.25.
  Objects::CCaptureCurve curve(Math::CreateFunctionFromFormula("2*x", "x"), 1);
  Objects::CParamInfo x(kReal, 0, 10, 0), y(kReal, 0, 20, 5);
  curve.GetInfoObject().SetXInfo(x);
  curve.GetInfoObject().SetYInfo(y);

  CCurveViewer viewer;
  EXPECT_DOUBLE_EQ(viewer.GetYPositionAt(0.3, true), 0.0) << "no description: position 0";
  FnCommand values, settings, scales;
  viewer.GetValueChangedEvents().AddListener(&values);
  viewer.GetSettingsChangedEvents().AddListener(&settings);
  viewer.GetScaleChangedEvents().AddListener(&scales);
  viewer.Connect(&curve);
  // Connecting may relay more than one change, so the number is left open and the checks below
  // count from the values saved after it.
  EXPECT_GE(values.Runs(), 1);
  EXPECT_DOUBLE_EQ(viewer.GetYPositionAt(0.25, true), 0.25);
  EXPECT_DOUBLE_EQ(viewer.GetYPositionAt(1.0, false), 1.0);

  const int settingsBefore = settings.Runs(), valuesBefore = values.Runs();
  viewer.SetVertical(true);
  // Setting the same direction again changes nothing, so both counters rise by one in total.
  viewer.SetVertical(true);
  EXPECT_EQ(settings.Runs(), settingsBefore + 1);
  EXPECT_EQ(values.Runs(), valuesBefore + 1);
  // Zoom belongs to the axis configuration; the viewer passes its change on both as a scale change
  // and as a settings change.
  viewer.GetYConfig().SetZoom(2);
  EXPECT_EQ(scales.Runs(), 1);
  EXPECT_EQ(settings.Runs(), settingsBefore + 2) << "a configuration change is a settings change";
  curve.SetOwnedValue(Math::CreateFunctionFromFormula("x", "x"), 1);
  // The switch to vertical gave the first of the three; the zoom and the new function bring the
  // other two.
  EXPECT_EQ(values.Runs(), valuesBefore + 3);
  curve.BeginCapture();
  // The viewer has no capture of its own here but reflects the curve's.
  EXPECT_TRUE(viewer.IsCapturing());
  curve.EndCapture();

  viewer.Disconnect();
  EXPECT_EQ(viewer.GetCurve(), nullptr);
  EXPECT_FALSE(viewer.IsCapturing());
  EXPECT_DOUBLE_EQ(viewer.GetYPositionAt(0.9, true), 0.0);
  viewer.GetValueChangedEvents().RemoveListener(&values);
  viewer.GetSettingsChangedEvents().RemoveListener(&settings);
  viewer.GetScaleChangedEvents().RemoveListener(&scales);
}

TEST(CurveViewer, ValuesThatAreNotFiniteLieOutsideTheAxis) {
  // The pole at x = 5 lies at position 0.5, where the division by zero gives plus infinity.
  Objects::CCaptureCurve curve(Math::CreateFunctionFromFormula("1/(x-5)", "x"), 1);
  curve.GetInfoObject().SetXInfo(Objects::CParamInfo(kReal, 0, 10, 0));
  curve.GetInfoObject().SetYInfo(Objects::CParamInfo(kReal, 0, 1, 0));
  CCurveViewer viewer(&curve);
  // With false as the second argument the answer may leave the range 0 to 1, so 2.0 marks a point
  // above the axis; with true the same point is held at 1.0.
  EXPECT_EQ(viewer.GetYPositionAt(0.5, false), 2.0) << "plus infinity above";
  EXPECT_EQ(viewer.GetYPositionAt(0.5, true), 1.0);
  curve.SetOwnedValue(Math::CreateFunctionFromFormula("0/0", "x"), 1);
  // NaN has no side of its own and is put below the axis at -1.0, which becomes 0.0 when limited
  // to the range.
  EXPECT_EQ(viewer.GetYPositionAt(0.2, false), -1.0) << "NaN below";
  EXPECT_EQ(viewer.GetYPositionAt(0.2, true), 0.0);
}

TEST(CurveViewer, WithoutACurveAnswersTheYDefaultAfterADisconnect) {
  Objects::CCaptureCurve curve(Math::CreateFunctionFromFormula("x", "x"), 1);
  // A default of 5 in the range 0 to 20 would lie at 0.25, so an answer of 0.0 shows that the
  // description is no longer used.
  Objects::CParamInfo y(kReal, 0, 20, 5);
  curve.GetInfoObject().SetYInfo(y);
  CCurveViewer viewer(&curve);
  // Connecting to null lets go of the curve as a disconnect does.
  viewer.Connect(nullptr);
  // The configurations dropped their descriptions: no default to show.
  EXPECT_DOUBLE_EQ(viewer.GetYPositionAt(0.5, true), 0.0);
}

TEST(SurfaceViewer, AnswersZPositionsAndZeroWithoutASurface) {
  std::unique_ptr<Math::IBinaryFunction> product(Math::CBinaryFunctionFormulaBuilder().Build("x*y"));
  // A formula that cannot be built stops the test here, before a null function is handed to the
  // surface.
  ASSERT_TRUE(product);
  // The unique_ptr gives up the function here, so it no longer deletes it.
  Objects::CCaptureSurface surface(product.release(), 1);
  // Both input axes run from 0 to 1, so a position on them equals the value itself.
  Objects::CParamInfo axis(kReal, 0, 1, 0), z(kReal, 0, 2, 0);
  surface.GetInfoObject().SetXInfo(axis);
  surface.GetInfoObject().SetYInfo(axis);
  surface.GetInfoObject().SetZInfo(z);

  CSurfaceViewer viewer;
  EXPECT_EQ(viewer.GetZPositionAt(0.5, 0.5, true), 0.0);
  FnCommand values, settings;
  viewer.GetValueChangedEvents().AddListener(&values);
  viewer.GetSettingsChangedEvents().AddListener(&settings);
  viewer.Connect(&surface);
  EXPECT_EQ(values.Runs(), 3) << "one relayed change per axis";
  EXPECT_EQ(settings.Runs(), 3);
  // 0.5 * 0.8 = 0.4, which lies at 0.4 / 2 = 0.2 of the z range.
  EXPECT_DOUBLE_EQ(viewer.GetZPositionAt(0.5, 0.8, true), 0.2);
  // A count is set first so that the reset has something to undo; -1 afterwards means continuous
  // again.
  viewer.GetZConfig().SetPositionsCount(3);
  viewer.ResetSteps();
  EXPECT_EQ(viewer.GetZConfig().GetPositionsCount(), -1);
  viewer.Disconnect();
  // After the disconnect the answer is 0 again, as before the first connection, and not the last
  // position of the old surface.
  EXPECT_EQ(viewer.GetZPositionAt(0.5, 0.5, true), 0.0);
  viewer.GetValueChangedEvents().RemoveListener(&values);
  viewer.GetSettingsChangedEvents().RemoveListener(&settings);
}

}  // namespace
}  // namespace Wexel::DataModel::Controls

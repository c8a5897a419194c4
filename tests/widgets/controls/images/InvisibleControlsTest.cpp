// The invisible controls: the gestures of the knob, button, switch, action and menu
// button families over a rectangle that draws nothing.
#include <gtest/gtest.h>

#include "datamodel/Action.h"
#include "tests/widgets/controls/HostedControl.h"
#include "widgets/controls/images/InvisibleControls.h"

namespace Wexel::DataModel::GUIWidgets {
namespace {

using namespace ControlTest;
using Objects::CCaptureParam;

void Describe(CCaptureParam& p, int type, double max, double def, double value) {
  p.GetInfoObject().SetType(type);
  p.GetInfoObject().SetMax(max);
  p.GetInfoObject().SetDefaultValue(def);
  p.SetValue(value);
}

// A 20 x 20 control at (10, 10) of the host: (15, 15) is inside it.
template <class TWidget>
struct Invisible {
  template <class... TArgs>
  explicit Invisible(TArgs... args) : widget(args...) {
    widget.GetEmptyGraphics().SetSize({20, 20});
  }
  CManualClockTimers timers;
  CCaptureParam param;
  Recorder rec{param};
  TWidget widget;
  Hosted hosted{widget};
};

TEST(InvisibleControls, KnobDragsAlongItsOrientationAndResets) {
  Invisible<CGUIInvisibleParamKnob> k;
  Describe(k.param, kReal, 1, 0.5, 0);
  k.widget.GetBinding().Connect(&k.param);
  k.widget.GetBinding().SetPositionsCount(-1);
  k.widget.SetOrientation(true);
  k.hosted.Down(15, 15);
  k.hosted.Move(15, -40, true);
  EXPECT_DOUBLE_EQ(k.param.GetValue(), 0) << "vertical moves change nothing";
  k.hosted.Move(45, -40, true);
  EXPECT_NEAR(k.param.GetValue(), 0.5, 1e-9) << "30 px right of 60";
  k.hosted.Up(45, -40);
  k.hosted.Down(15, 15, GUI::MouseKey::Shift);
  const GUI::Testing::CMouse fine(GUI::Message::MouseMove, 45, 15,
                                  GUI::MouseKey::Left | GUI::MouseKey::Shift);
  k.hosted.Mouse().OnMouseMove(fine.event);
  k.hosted.Mouse().OnMouseDrag(fine.event);
  k.hosted.Up(45, 15);
  EXPECT_NEAR(k.param.GetValue(), 0.55, 1e-9) << "with Shift, a tenth of the rate";
  EXPECT_EQ(k.rec.Take(), "begin end begin end");

  k.widget.GetMouseControl().SetResetModifierKey(kModifierCtrl);
  k.hosted.Down(15, 15, GUI::MouseKey::Control);
  k.hosted.Up(15, 15);
  EXPECT_DOUBLE_EQ(k.param.GetValue(), 0.5);
  k.param.SetValue(0.1);
  k.hosted.RightDown(15, 15);
  k.hosted.RightUp(15, 15);
  EXPECT_DOUBLE_EQ(k.param.GetValue(), 0.5) << "a right click resets";
  EXPECT_EQ(k.rec.Take(), "begin end begin end");
}

TEST(InvisibleControls, KnobWheelNotchesAreOneEdit) {
  Invisible<CGUIInvisibleParamKnob> k(nullptr, nullptr);
  CGUIInvisibleParamKnob knob(&k.param, &k.timers);
  Describe(k.param, kInteger, 10, 0, 2);
  knob.GetBinding().SetPositionsCount(11);
  for (int at : {0, 50, 100}) {
    k.timers.AdvanceTo(at);
    knob.GetMouseHandler()->OnMouseWheel(CFakeWheel(1));
  }
  k.timers.AdvanceTo(299);
  EXPECT_EQ(k.rec.Take(), "begin");
  k.timers.AdvanceTo(400);
  EXPECT_EQ(k.rec.Take(), "end");
  EXPECT_EQ(k.param.GetValue(), 5);
}

TEST(InvisibleControls, ButtonCyclesAndSwitchHoldsWhileInside) {
  struct Case {
    bool loop;
    std::vector<double> values;
  };
  for (const Case& c : {Case{true, {0.5, 1, 0}}, Case{false, {0.5, 1, 1}}}) {
    Invisible<CGUIInvisibleParamButton> b;
    Describe(b.param, kReal, 1, 0, 0);
    b.widget.GetBinding().Connect(&b.param);
    b.widget.GetBinding().SetPositionsCount(3);
    b.widget.SetLoop(c.loop);
    for (double v : c.values) {
      b.hosted.Click(15, 15);
      EXPECT_DOUBLE_EQ(b.param.GetValue(), v) << c.loop;
    }
    b.param.SetValue(1);
    b.hosted.RightDown(15, 15);
    b.hosted.RightUp(15, 15);
    EXPECT_DOUBLE_EQ(b.param.GetValue(), 0) << "a right click resets";
  }

  Invisible<CGUIInvisibleParamToggleSwitch> s;
  Describe(s.param, kBoolean, 1, 0, 0);
  s.widget.GetBinding().Connect(&s.param);
  s.hosted.Down(15, 15);
  EXPECT_EQ(s.param.GetValue(), 1);
  s.hosted.Move(60, 60, true);
  EXPECT_EQ(s.param.GetValue(), 0) << "dragged out";
  s.hosted.Move(15, 15, true);
  EXPECT_EQ(s.param.GetValue(), 1) << "and back in";
  s.hosted.Up(15, 15);
  EXPECT_EQ(s.param.GetValue(), 0);
  s.hosted.RightDown(15, 15);
  s.hosted.RightUp(15, 15);
  EXPECT_EQ(s.param.GetValue(), 0) << "the right button does nothing";
  EXPECT_EQ(s.rec.Take(), "begin end begin end");
}

TEST(InvisibleControls, ActionButtonFollowsItsActionAndMenuButtonSteps) {
  int runs = 0;
  FnCommand run{[&] { ++runs; }};
  Objects::CAction action(&run);
  action.Enable(false);
  Invisible<CGUIInvisibleActionButton> a(&action, nullptr);
  EXPECT_FALSE(a.widget.IsEnabled());
  action.Enable(true);
  EXPECT_TRUE(a.widget.IsEnabled());
  a.hosted.Click(15, 15);
  EXPECT_EQ(runs, 1);

  Invisible<CGUIInvisibleParamDropDownList> m;
  Describe(m.param, kInteger, 2, 1, 0);
  m.widget.GetBinding().Connect(&m.param);
  m.widget.GetBinding().SetPositionsCount(3);
  m.widget.GetDropDownUserControl().SetEndCaptureDelay(0);
  m.widget.GetMouseHandler()->OnMouseWheel(CFakeWheel(1));
  EXPECT_EQ(m.param.GetValue(), 1) << "one item per notch";
  m.param.SetValue(2);
  m.hosted.RightDown(15, 15);
  m.hosted.RightUp(15, 15);
  EXPECT_EQ(m.param.GetValue(), 1) << "a right click resets";
  EXPECT_EQ(m.rec.Take(), "begin end begin end");
}

}  // namespace
}  // namespace Wexel::DataModel::GUIWidgets

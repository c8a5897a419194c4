// The pushable state follows the widget's enabled state, hover and focus and the pressed
// flag, in that order of precedence, and tells its listeners only real changes.
#include <gtest/gtest.h>

#include "testing/ThreadFakes.h"
#include "tests/gui/lightwidgets/LightTestSupport.h"
#include "widgets/controls/input/PushableWidgetState.h"

namespace Wexel::DataModel::GUIWidgets {
namespace {

using namespace PushableWidget;
using GUI::Testing::CMouse;

class PushableState : public ::testing::Test {
 protected:
  PushableState() { state.GetValueChangedEvents().AddListener(&changes); }
  // The listener is a member declared after the state, so it is destroyed first. It has to be
  // taken off here, before the state could call a listener that is gone.
  ~PushableState() override { state.GetValueChangedEvents().RemoveListener(&changes); }
  // Goes straight to the widget's mouse target, so no hit test or real pointer is involved.
  void Enter() {
    CMouse m(GUI::Message::MouseMove, 5, 5);
    widget.GetMouseTarget()->OnMouseEnter(m.event);
  }
  // What the host does once its window has the focus: the widget hears it.
  void Focus(bool focus) {
    // The flag changes before the event goes out, so whoever asks HasFocus on hearing it gets the
    // new answer.
    widget.SetFocus(focus);
    CMouse m(GUI::Message::MouseMove, 0, 0);
    if (focus)
      widget.GetKeyboardTarget()->OnFocusGained(m.event);
    else
      widget.GetKeyboardTarget()->OnFocusLost(m.event);
  }
  void Leave() {
    CMouse m(GUI::Message::MouseMove, 50, 50);
    widget.GetMouseTarget()->OnMouseLeave(m.event);
  }

  GUI::Testing::CTestWidget widget{{20, 20}};
  GUI::Testing::CTestHost host{&widget, 0};
  CPushableWidgetState state{&widget};
  WexelTest::FnCommand changes;
};

TEST_F(PushableState, FollowsTheWidgetWithDisabledWinning) {
  EXPECT_EQ(state.GetValue(), kNormal);
  Focus(true);
  ASSERT_TRUE(widget.HasFocus());
  EXPECT_EQ(state.GetValue(), kFocused);
  Enter();
  EXPECT_EQ(state.GetValue(), kHover) << "hover over focus";
  state.SetPressed(true);
  EXPECT_EQ(state.GetValue(), kPushed) << "pushed over hover";
  widget.Enable(false);
  EXPECT_EQ(state.GetValue(), kDisabled) << "disabled even while pressed";
  // Nothing shows while the widget is disabled, but the flag must still be cleared: enabling would
  // otherwise bring back the pushed state, which wins over hover.
  state.SetPressed(false);
  EXPECT_EQ(state.GetValue(), kDisabled);
  widget.Enable(true);
  EXPECT_EQ(state.GetValue(), kHover) << "released over the widget after enabling";
  Leave();
  EXPECT_EQ(state.GetValue(), kFocused);
  Focus(false);
  EXPECT_EQ(state.GetValue(), kNormal);
  // Focused, hover, pushed, disabled, hover, focused, normal: seven changes. The release while
  // disabled is not among them.
  EXPECT_EQ(changes.Runs(), 7);
}

TEST_F(PushableState, PressedEventsAndRepeatedUpdatesAreQuiet) {
  WexelTest::FnCommand pressed;
  state.GetPressedChangedEvents().AddListener(&pressed);
  state.SetPressed(true);
  // Neither setting the same flag again nor an explicit update changes anything, so both counts
  // stay at 1.
  state.SetPressed(true);
  state.Update();
  EXPECT_EQ(pressed.Runs(), 1);
  EXPECT_EQ(changes.Runs(), 1);
  state.SetPressed(false);
  EXPECT_EQ(pressed.Runs(), 2);
  EXPECT_EQ(state.GetValue(), kNormal);
  // This listener is local to the test while the state belongs to the fixture and outlives it.
  state.GetPressedChangedEvents().RemoveListener(&pressed);
}

}  // namespace
}  // namespace Wexel::DataModel::GUIWidgets

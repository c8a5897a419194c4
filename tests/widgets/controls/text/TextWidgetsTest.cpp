// The text widgets: a parameter's text and its formats, the text control turned like a
// knob with its five state colours, and the string viewer and field with the field's
// right-click reset.
#include <gtest/gtest.h>

#include "datamodel/CaptureString.h"
#include "tests/widgets/controls/HostedControl.h"
#include "widgets/controls/text/TextWidgets.h"

namespace Wexel::DataModel::GUIWidgets {
namespace {

using namespace ControlTest;
using Graphics::CRGBColor;
using Objects::CCaptureParam;

// The value goes in last, once the type and range it belongs to are in place. The default of 0 is
// what the reset key later returns to.
void Describe(CCaptureParam& p, int type, double max, double value) {
  p.GetInfoObject().SetType(type);
  p.GetInfoObject().SetMax(max);
  p.GetInfoObject().SetDefaultValue(0);
  p.GetInfoObject().SetValueToText(nullptr, 0);
  p.SetValue(value);
}

TEST(ParamTextWidget, ShowsTheValueInItsFormatAndTakesNoInput) {
  CCaptureParam param;
  Describe(param, kReal, 10000, 2.34);
  CGUIParamTextWidget widget;
  widget.GetViewer().Connect(&param);
  EXPECT_STREQ(widget.GetViewer().GetValue(), "2.34") << "the description's own text";
  // Giving a text format moves the text from the description to the widget's own number format, so
  // 2.34 is rounded to one decimal.
  widget.GetViewer().GetConverter().SetTextFormat("{value}");
  EXPECT_STREQ(widget.GetViewer().GetValue(), "2.3") << "a widget bound later keeps %.1f";
  // Copies of the size are kept because the widget resizes itself whenever its text changes. This
  // one belongs to "2.3", three characters against the four of "1234".
  const Core::C2DSize narrow = widget.GetSize();
  widget.GetViewer().GetConverter().m_valueToText.SetValueFormat(".0");
  EXPECT_STREQ(widget.GetViewer().GetValue(), "2");
  param.SetValue(1234.0);
  EXPECT_STREQ(widget.GetViewer().GetValue(), "1234");
  EXPECT_GT(widget.GetSize().width, narrow.width) << "sized to its text";
  EXPECT_FALSE(widget.IsMouseSensitive());
  GUI::Testing::CTestWidget root{{100, 100}};
  root.AddChild(&widget, 0, nullptr);
  GUI::Testing::CTestHost host{&root, 0};
  EXPECT_FALSE(host.HitTest({1, 1})) << "clicks go through it";
  // The widget is a local that the root merely refers to, so it is taken out before either goes.
  root.RemoveChild(&widget);
}

// Distinct colours per state: disabled, normal, focused, hover, pushed.
const CRGBColor kStateColors[5] = {{128, 128, 128}, {0, 0, 0}, {0, 0, 255}, {0, 160, 0}, {255, 0, 0}};

struct TextControlFixture {
  TextControlFixture() {
    Describe(param, kInteger, 10, 2);
    control.Connect(&param);
    control.GetTextGraphics().SetSize({40, 20});
    // The state's value is the index into the colour table, so the order of the table must match
    // the PushableWidget constants.
    for (int s = 0; s < 5; ++s) control.SetStateColor(s, kStateColors[s]);
  }
  CRGBColor Shown() { return control.GetTextGraphics().GetTextDrawer().GetTextColor(); }

  CManualClockTimers timers;
  CCaptureParam param;
  Recorder rec{param};
  // Built with no parameter and connected in the constructor body. The timers and the parameter
  // are declared earlier and so outlive the control.
  CGUIParamTextControl control{nullptr, &timers};
  Hosted hosted{control};
};

TEST(ParamTextControl, TextColourFollowsTheState) {
  TextControlFixture t;
  EXPECT_EQ(t.Shown(), kStateColors[PushableWidget::kNormal]);
  t.hosted.Move(15, 15);
  EXPECT_EQ(t.Shown(), kStateColors[PushableWidget::kHover]);
  t.hosted.Down(15, 15);
  EXPECT_EQ(t.Shown(), kStateColors[PushableWidget::kPushed]);
  // The control covers 40 by 20 from (10, 10), so this point is well outside. The held button
  // keeps it pushed.
  t.hosted.Move(80, 80, true);
  EXPECT_EQ(t.Shown(), kStateColors[PushableWidget::kPushed]) << "pushed until the release, also outside";
  t.hosted.Up(80, 80);
  // A move without a button, still outside, leaves neither pushed nor hover. What remains is the
  // focus gained by the press, which is asserted first because the colour check depends on it.
  t.hosted.Move(81, 81);
  ASSERT_TRUE(t.control.HasFocus());
  EXPECT_EQ(t.Shown(), kStateColors[PushableWidget::kFocused]);
  t.control.Enable(false);
  EXPECT_EQ(t.Shown(), kStateColors[PushableWidget::kDisabled]);
}

TEST(ParamTextControl, TurnsLikeAKnobAndShowsTheText) {
  TextControlFixture t;
  EXPECT_STREQ(t.control.GetViewer().GetValue(), "2") << "an integer as its description writes it";
  t.hosted.Down(15, 15);
  // The pointer goes up from 15 to -15, which is 30 px. Half of the 60 px range is 5 of the 10
  // values: 2 + 5 = 7.
  t.hosted.Move(15, -15, true);
  t.hosted.Up(15, -15);
  EXPECT_EQ(t.param.GetValue(), 7) << "30 px of 60 over 0..10";
  EXPECT_STREQ(t.control.GetViewer().GetValue(), "7");
  EXPECT_EQ(t.rec.Take(), "begin end");
  t.control.GetMouseHandler()->OnMouseWheel(CFakeWheel(1));
  // The wheel's edit stays open until its timer runs out. Without moving the clock the log would
  // show a "begin" alone.
  t.timers.AdvanceTo(400);
  EXPECT_EQ(t.param.GetValue(), 8);
  EXPECT_EQ(t.rec.Take(), "begin end");
  // A reset opens and closes its edit on the key press itself, so no release is needed.
  t.control.GetKeyboardHandler()->OnKeyDown(Char('d'));
  EXPECT_EQ(t.param.GetValue(), 0);
  EXPECT_EQ(t.rec.Take(), "begin end");

  // The mouse and keyboard controls each have a switch of their own here, and both must be off for
  // neither gesture to open a dialog.
  t.control.GetMouseControl().SetFineEditEnabled(false);
  t.control.GetKeyboardControl().SetFineEditEnabled(false);
  t.hosted.DoubleClick(15, 15);
  t.control.GetKeyboardHandler()->OnKeyDown(Char('E'));
  EXPECT_EQ(t.control.GetMouseControl().GetFineEditDialog(), nullptr);
  EXPECT_EQ(t.control.GetKeyboardControl().GetFineEditDialog(), nullptr);
}

TEST(ParamTextControl, WithoutAWidthGrowsWithTheTextOnOneLine) {
  CCaptureParam param;
  Describe(param, kReal, 100000, 1);
  CGUIParamTextControl control(nullptr, nullptr, false, true);
  control.Connect(&param);
  const Core::C2DSize small = control.GetSize();
  param.SetValue(12345.5);
  const Core::C2DSize large = control.GetSize();
  EXPECT_GT(large.width, small.width);
  EXPECT_EQ(large.height, small.height) << "one line";
  param.SetValue(1);
  // The size goes back down with a shorter text, so the control does not just keep its greatest
  // width.
  EXPECT_EQ(control.GetSize(), small);
  EXPECT_FALSE(control.GetTextGraphics().IsTransparent()) << "a settings dialog's opaque background";
}

TEST(StringWidgets, ViewerFollowsAndFieldResetsWithOneCapture) {
  Objects::CCaptureString text("first");
  CGUIStringViewer viewer;
  viewer.GetViewer().Connect(&text);
  EXPECT_STREQ(viewer.GetViewer().GetValue(), "first");
  text.SetValue("second");
  EXPECT_STREQ(viewer.GetViewer().GetValue(), "second");

  Objects::CCaptureString field("typed");
  field.GetInfoObject().SetDefaultValue("abc");
  int begins = 0, ends = 0;
  // Plain counters suffice, as the test asks how many captures there were. The listeners are
  // destroyed before the field they listen to, so they are removed at the end.
  FnCommand begin{[&] { ++begins; }}, end{[&] { ++ends; }};
  field.GetBeginCaptureEvents().AddListener(&begin);
  field.GetEndCaptureEvents().AddListener(&end);
  CGUIStringEditableViewer editable;
  editable.GetControl().Connect(&field);
  editable.GetTextDrawer().SetSize({60, 20});
  {
    Hosted hosted{editable};
    // The press alone does the whole reset, with both ends of the capture; no release is sent.
    hosted.RightDown(15, 15);
    EXPECT_STREQ(field.GetValue(), "abc");
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
    // Without a connected string the same click finds nothing to reset and must not open a
    // capture.
    editable.GetControl().Disconnect();
    hosted.RightDown(15, 15);
    EXPECT_EQ(begins, 1) << "an unbound field changes nothing";
  }
  field.GetBeginCaptureEvents().RemoveListener(&begin);
  field.GetEndCaptureEvents().RemoveListener(&end);
}

}  // namespace
}  // namespace Wexel::DataModel::GUIWidgets

// The stepping button, the momentary switch and the action button, driven through a
// light-widget host by native mouse messages and by key events: their value sequences,
// and exactly one begin and one end of capture per gesture, also when the pointer or the
// focus leaves in the middle of one.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "datamodel/Action.h"
#include "tests/gui/graphics/GraphicsTestSupport.h"
#include "tests/widgets/controls/HostedControl.h"
#include "widgets/controls/images/ImageButtons.h"

namespace Wexel::DataModel::GUIWidgets {
namespace {

using namespace ControlTest;
using Objects::CCaptureParam;

std::unique_ptr<Graphics::CSharedBitmap> Solid(int w, int h, std::uint32_t argb) {
  return Graphics::Test::MakeBitmap(w, h, std::vector<std::uint32_t>(std::size_t(w * h), argb));
}

// The value goes in last, when type, range and default are already in place.
void Describe(CCaptureParam& p, int type, double min, double max, double def, double value) {
  p.GetInfoObject().SetType(type);
  p.GetInfoObject().SetMax(max);
  p.GetInfoObject().SetMin(min);
  p.GetInfoObject().SetDefaultValue(def);
  p.SetValue(value);
}

// A 20 x 20 button at (10, 10): (15, 15) is over it, (60, 60) outside.
struct ButtonFixture {
  // Gives each of the five widget states the same strip, so a change of state never changes the
  // size. The body runs after all members are built, so the strip and the host already exist here.
  ButtonFixture(int type, double min, double max, double def, double value, int images) {
    Describe(param, type, min, max, def, value);
    button.GetBinding().Connect(&param);
    button.GetKnobGraphics().SetImagesCount(images);
    for (int s = 0; s < 5; ++s) button.GetKnobGraphics().SetImage(s, *strip, nullptr);
    button.GetKnobGraphics().UpdateSize();
  }
  GUI::IKeyboardTarget& Keys() { return *button.GetKeyboardHandler(); }

  // The order of the members matters. They are destroyed from the last to the first, so the host
  // lets go of the button, and the button of the parameter, while each still exists.
  std::unique_ptr<Graphics::CSharedBitmap> strip = Solid(20, 200, 0xFF336699);
  CCaptureParam param;
  Recorder rec{param};
  CGUIImageParamButton button;
  Hosted hosted{button};
};

TEST(ImageParamButton, ClicksStepThroughThePositions) {
  struct Case {
    const char* name;
    int type;
    double max;
    int images;
    bool loop;
    std::vector<double> values;
  };
  // Without a positions count of its own the button takes one position per frame. Range 0..5 with
  // two frames therefore has only 0 and 5, and a real 0..1 with three frames has 0, 0.5 and 1. The
  // values listed are those after each click, starting from 0.
  const Case cases[] = {
      {"boolean, two frames", kBoolean, 1, 2, true, {1, 0, 1}},
      {"0..3, four frames", kInteger, 3, 4, true, {1, 2, 3, 0}},
      {"0..3, no loop", kInteger, 3, 4, false, {1, 2, 3, 3}},
      {"0..5, default two frames", kInteger, 5, 2, true, {5, 0}},
      {"real, three frames", kReal, 1, 3, true, {0.5, 1, 0}},
  };
  for (const Case& c : cases) {
    ButtonFixture b(c.type, 0, c.max, 0, 0, c.images);
    b.button.SetLoop(c.loop);
    for (double v : c.values) {
      b.hosted.Click(15, 15);
      EXPECT_DOUBLE_EQ(b.param.GetValue(), v) << c.name;
      // Every click is one capture, also the last one without loop, which leaves the value at 3.
      EXPECT_EQ(b.rec.Take(), "begin end") << c.name;
    }
    // The frame is the position scaled to the last frame and rounded. For 0..3 without loop the
    // position ends at 1, so 1 * 3 + 0.5 is cut to frame 3.
    EXPECT_EQ(b.button.GetKnobGraphics().GetFrameIndex(),
              int(b.button.GetBinding().GetControlPosition() * (c.images - 1) + 0.5))
        << c.name;
  }
}

TEST(ImageParamButton, PushesThePointerLeavesAndComesBackTo) {
  ButtonFixture b(kInteger, 0, 3, 0, 0, 4);
  // Out and released outside: no step; the capture ends at the leave.
  b.hosted.Down(15, 15);
  EXPECT_EQ(b.button.GetState().GetValue(), PushableWidget::kPushed);
  // The third argument of Move tells whether the left button is held during the motion.
  b.hosted.Move(60, 60, true);
  EXPECT_EQ(b.rec.Take(), "begin end");
  EXPECT_NE(b.button.GetState().GetValue(), PushableWidget::kPushed);
  b.hosted.Up(60, 60);
  EXPECT_EQ(b.param.GetValue(), 0);
  EXPECT_EQ(b.rec.Take(), "");
  // Out and back in with the button held: one step, in two captures.
  b.hosted.Down(15, 15);
  b.hosted.Move(60, 60, true);
  b.hosted.Move(16, 16, true);
  EXPECT_EQ(b.button.GetState().GetValue(), PushableWidget::kPushed);
  // The step belongs to the release, so it falls in the second capture, which began when the
  // pointer came back. The first one ended at the leave without an edit.
  b.hosted.Up(16, 16);
  EXPECT_EQ(b.param.GetValue(), 1);
  EXPECT_EQ(b.rec.Take(), "begin end begin end");
  // Out pushed, released where the handler never heard it, back in: not pushed again.
  b.hosted.Down(15, 15);
  b.hosted.Move(60, 60, true);
  // The motion reports no button held, which is how the button learns of a release it did not
  // receive. It drops the push, so no second capture begins.
  b.hosted.Move(16, 16, false);
  EXPECT_NE(b.button.GetState().GetValue(), PushableWidget::kPushed);
  EXPECT_EQ(b.rec.Take(), "begin end");
}

TEST(ImageParamButton, DoubleClickStepsTwice) {
  // The second press counts as a full click of its own: 0 to 1 to 2, with a capture for each.
  ButtonFixture b(kInteger, 0, 3, 0, 0, 4);
  b.hosted.DoubleClick(15, 15);
  EXPECT_EQ(b.param.GetValue(), 2);
  EXPECT_EQ(b.rec.Take(), "begin end begin end");
}

TEST(ImageParamButton, ResetsWithTheModifierAndTheRightButton) {
  // The default is 2 and the value starts at 0, so a reset (2) and a single step (1) cannot be
  // confused.
  ButtonFixture b(kInteger, 0, 3, 2, 0, 4);
  b.hosted.Down(15, 15, GUI::MouseKey::Control);
  b.hosted.Up(15, 15);
  EXPECT_EQ(b.param.GetValue(), 1) << "Alt is the default reset key: a Ctrl click steps";
  // Discards the step's record, so that the checks below see the reset alone.
  b.rec.Take();
  b.button.GetUserControl().SetResetModifierKey(kModifierCtrl);
  b.param.SetValue(0);
  b.hosted.Down(15, 15, GUI::MouseKey::Control);
  // The reset takes effect at the press, and its capture is already closed before the button is
  // released.
  EXPECT_EQ(b.param.GetValue(), 2);
  EXPECT_EQ(b.rec.Take(), "begin end") << "the reset is an edit of its own";
  b.hosted.Up(15, 15);
  EXPECT_EQ(b.param.GetValue(), 2) << "and no step follows";
  EXPECT_EQ(b.rec.Take(), "");

  // Back to 0, since otherwise the value would be 2 already and the right button's reset would not
  // show.
  b.param.SetValue(0);
  b.hosted.RightDown(15, 15);
  EXPECT_EQ(b.param.GetValue(), 2);
  EXPECT_EQ(b.rec.Take(), "begin");
  b.hosted.RightUp(15, 15);
  EXPECT_EQ(b.rec.Take(), "end") << "the right reset spans press to release";
}

TEST(ImageParamButton, FineModeStepsAFineFraction) {
  ButtonFixture b(kReal, 0, 1, 0, 0, 2);
  // Overrides the two positions that the two frames would give. Five positions over 0..1 are 0.25
  // apart, and the fine step is a tenth of that, 0.025, which is the 1/40 below.
  b.button.GetBinding().SetPositionsCount(5);
  b.hosted.Down(15, 15, GUI::MouseKey::Shift);
  // The release is passed straight to the mouse handler so that it carries the Shift key as well,
  // because the step is made at the release.
  b.hosted.Mouse().OnLeftButtonUp(
      GUI::Testing::CMouse(GUI::Message::LButtonUp, 15, 15, GUI::MouseKey::Shift).event);
  EXPECT_NEAR(b.param.GetValue(), 1.0 / 40, 1e-6);
  b.hosted.Click(15, 15);
  // The click goes from 0.025 to 0.25 and not to 0.275: a normal step lands on the next position
  // instead of adding a full step.
  EXPECT_NEAR(b.param.GetValue(), 0.25, 1e-6) << "without Shift, the next of five positions";
}

TEST(ImageParamButton, KeysStepAtTheReleaseAndCanBeSwitchedOff) {
  ButtonFixture b(kInteger, 0, 3, 2, 0, 4);
  const CFakeKey enter(GUI::Key::Enter);
  b.Keys().OnKeyDown(enter);
  b.Keys().OnKeyDown(enter);
  b.Keys().OnKeyDown(enter);
  EXPECT_EQ(b.param.GetValue(), 0) << "auto-repeat finds the button pushed";
  b.Keys().OnKeyUp(enter);
  EXPECT_EQ(b.param.GetValue(), 1);
  // The value is 1 after Enter, so three keys lead over 2 and 3 round to 0, the downward keys
  // included.
  for (int key : {GUI::Key::ArrowUp, GUI::Key::ArrowDown, GUI::Key::PgDn}) {
    b.Keys().OnKeyDown(CFakeKey(key));
    b.Keys().OnKeyUp(CFakeKey(key));
  }
  EXPECT_EQ(b.param.GetValue(), 0) << "every step key steps forward, with the loop";
  // The reset key acts when pressed and needs no release. With it the record holds five captures:
  // one for Enter, three for the other step keys and one for this.
  b.Keys().OnKeyDown(Char('d'));
  EXPECT_EQ(b.param.GetValue(), 2);
  EXPECT_EQ(b.rec.Take(), "begin end begin end begin end begin end begin end");

  // Switched off, the keys are not only ignored but also no longer claimed by HandlesKey.
  b.button.GetUserControl().Enable(false);
  b.Keys().OnKeyDown(enter);
  b.Keys().OnKeyUp(enter);
  b.Keys().OnKeyDown(Char('d'));
  EXPECT_FALSE(b.Keys().HandlesKey(enter));
  EXPECT_FALSE(b.Keys().HandlesKey(Char('d')));
  EXPECT_EQ(b.param.GetValue(), 2);
  EXPECT_EQ(b.rec.Take(), "");
}

TEST(ImageParamButton, LosingTheFocusReleasesWithoutAStep) {
  // Starting at 0 with a default of 2, a step would give 1, so the value shows whether any release
  // still stepped.
  ButtonFixture b(kInteger, 0, 3, 2, 0, 4);
  const CDummyEvent focus;
  b.Keys().OnKeyDown(CFakeKey(GUI::Key::Enter));
  b.Keys().OnFocusLost(focus);
  // The focus loss has already ended the push, so this release finds nothing to finish, neither a
  // step nor an end of capture.
  b.Keys().OnKeyUp(CFakeKey(GUI::Key::Enter));
  EXPECT_EQ(b.param.GetValue(), 0);
  EXPECT_EQ(b.rec.Take(), "begin end");
  b.hosted.Down(15, 15);
  // Losing the keyboard focus also ends a push made with the mouse, and below, one made with the
  // right button.
  b.Keys().OnFocusLost(focus);
  b.hosted.Up(15, 15);
  EXPECT_EQ(b.param.GetValue(), 0);
  EXPECT_EQ(b.rec.Take(), "begin end");
  EXPECT_NE(b.button.GetState().GetValue(), PushableWidget::kPushed);
  b.hosted.RightDown(15, 15);
  b.Keys().OnFocusLost(focus);
  EXPECT_EQ(b.rec.Take(), "begin end");
  b.hosted.RightUp(15, 15);
  EXPECT_EQ(b.rec.Take(), "");
}

// Holds the switch with a boolean parameter that starts at 0. As in the button's fixture, the
// parameter comes before the switch and the host after it, so each outlives what points to it.
struct SwitchFixture {
  SwitchFixture() {
    Describe(param, kBoolean, 0, 1, 0, 0);
    sw.GetBinding().Connect(&param);
    for (int s = 0; s < 5; ++s) sw.GetImageGraphics().SetImage(s, *image, nullptr);
    sw.GetImageGraphics().UpdateSize();
  }
  GUI::IKeyboardTarget& Keys() { return *sw.GetKeyboardHandler(); }
  std::unique_ptr<Graphics::CSharedBitmap> image = Solid(20, 20, 0xFF00FF00);
  CCaptureParam param;
  Recorder rec{param};
  CGUIImageParamToggleSwitch sw;
  Hosted hosted{sw};
};

TEST(ImageParamToggleSwitch, OnExactlyWhileHeld) {
  SwitchFixture s;
  s.hosted.Down(15, 15);
  EXPECT_EQ(s.param.GetValue(), 1);
  s.hosted.Up(15, 15);
  EXPECT_EQ(s.param.GetValue(), 0);
  EXPECT_EQ(s.rec.Take(), "begin end");
  // Left while held: off at the leave; back in with the button down: on again.
  s.hosted.Down(15, 15);
  // Leaving counts as a release: the value falls back and the capture ends. Coming back with the
  // button held starts a second capture, hence two pairs for one press.
  s.hosted.Move(60, 60, true);
  EXPECT_EQ(s.param.GetValue(), 0);
  s.hosted.Move(15, 15, true);
  EXPECT_EQ(s.param.GetValue(), 1);
  s.hosted.Up(15, 15);
  EXPECT_EQ(s.param.GetValue(), 0);
  EXPECT_EQ(s.rec.Take(), "begin end begin end");
  // Released outside: the release changes nothing more.
  s.hosted.Down(15, 15);
  s.hosted.Move(60, 60, true);
  s.hosted.Up(60, 60);
  EXPECT_EQ(s.param.GetValue(), 0);
  EXPECT_EQ(s.rec.Take(), "begin end");
  s.hosted.DoubleClick(15, 15);
  EXPECT_EQ(s.rec.Take(), "begin end begin end");
}

TEST(ImageParamToggleSwitch, KeysHoldAndTheReverseBindingHoldsTheMinimum) {
  SwitchFixture s;
  for (int key : {GUI::Key::Enter, GUI::Key::ArrowUp, GUI::Key::PgDn}) {
    s.Keys().OnKeyDown(CFakeKey(key));
    // The second key down stands for auto-repeat. It must not begin another capture, and the
    // record of a single pair below confirms that.
    s.Keys().OnKeyDown(CFakeKey(key));
    EXPECT_EQ(s.param.GetValue(), 1) << key;
    s.Keys().OnKeyUp(CFakeKey(key));
    EXPECT_EQ(s.param.GetValue(), 0) << key;
    EXPECT_EQ(s.rec.Take(), "begin end") << key;
  }
  s.sw.GetBinding().SetReverse(true);
  // With the binding reversed the switch rests at 1 and goes to 0 while held, so the parameter is
  // first brought to its resting value.
  s.param.SetValue(1);
  s.hosted.Down(15, 15);
  EXPECT_EQ(s.param.GetValue(), 0);
  s.Keys().OnFocusLost(CDummyEvent());
  EXPECT_EQ(s.param.GetValue(), 1) << "the focus going releases it";
  EXPECT_EQ(s.rec.Take(), "begin end");
  // The focus loss has already restored the value and ended the capture, so the real release adds
  // nothing.
  s.hosted.Up(15, 15);
  EXPECT_EQ(s.rec.Take(), "");

  // Automation does not push the image; switched-off keys are not claimed.
  s.sw.GetBinding().SetReverse(false);
  // The value is set on the parameter and not through the switch. It is at its maximum, yet the
  // state stays unpushed, because only a push by the user changes it.
  s.param.SetValue(1);
  EXPECT_NE(s.sw.GetState().GetValue(), PushableWidget::kPushed);
  s.sw.GetUserControl().Enable(false);
  EXPECT_FALSE(s.Keys().HandlesKey(CFakeKey(GUI::Key::Enter)));
  s.Keys().OnKeyDown(CFakeKey(GUI::Key::Enter));
  EXPECT_EQ(s.rec.Take(), "");
}

// An action that counts its runs, and the begin and end of the button's captures.
struct ActionFixture {
  // The captures are reported by the action binding, as there is no parameter here. The commands
  // for begin, end and run all write to one log, so the tests see their order and not just their
  // number.
  ActionFixture() {
    button.GetActionBinding().GetBeginCaptureEvents().AddListener(&begin);
    button.GetActionBinding().GetEndCaptureEvents().AddListener(&end);
    for (int s = 0; s < 5; ++s) button.GetImageGraphics().SetImage(s, *image, nullptr);
    button.GetImageGraphics().UpdateSize();
  }
  // Runs while all members still exist, so the binding forgets both listeners before any of them
  // is destroyed.
  ~ActionFixture() {
    button.GetActionBinding().GetBeginCaptureEvents().RemoveListener(&begin);
    button.GetActionBinding().GetEndCaptureEvents().RemoveListener(&end);
  }
  // Returns the entries joined by spaces and empties the log, so each check covers only what
  // happened since the last one.
  std::string Take() {
    std::string s;
    for (const std::string& e : log) s += (s.empty() ? "" : " ") + e;
    log.clear();
    return s;
  }
  // Declared before the commands that write to it, as the commands come before the actions that
  // hold their addresses and the actions before the button. Destruction then runs the other way
  // round.
  std::vector<std::string> log;
  FnCommand run{[this] { log.push_back("run"); }};
  FnCommand runRight{[this] { log.push_back("right"); }};
  FnCommand begin{[this] { log.push_back("begin"); }};
  FnCommand end{[this] { log.push_back("end"); }};
  Objects::CAction action{&run};
  Objects::CAction rightAction{&runRight};
  std::unique_ptr<Graphics::CSharedBitmap> image = Solid(20, 20, 0xFF0000FF);
  CGUIImageActionButton button{&action};
  Hosted hosted{button};
};

TEST(ImageActionButton, RunsAtTheReleaseOverIt) {
  ActionFixture a;
  a.hosted.Click(15, 15);
  EXPECT_EQ(a.Take(), "begin run end");
  a.hosted.Down(15, 15);
  a.hosted.Move(60, 60, true);
  a.hosted.Up(60, 60);
  EXPECT_EQ(a.Take(), "begin end") << "released outside: nothing runs";
  a.hosted.Down(15, 15);
  a.hosted.Move(60, 60, true);
  a.hosted.Move(15, 15, true);
  a.hosted.Up(15, 15);
  EXPECT_EQ(a.Take(), "begin end begin run end") << "back in: runs once";
  // From here on the action runs at the press, while the capture still lasts until the release.
  a.button.GetUserControl().SetExecuteOnMouseDown(true);
  a.hosted.Down(15, 15);
  EXPECT_EQ(a.Take(), "begin run");
  a.hosted.Up(15, 15);
  EXPECT_EQ(a.Take(), "end");
  a.hosted.DoubleClick(15, 15);
  EXPECT_EQ(a.Take(), "begin run end begin run end");
}

// The action runs a pop-up's loop, as the slot's menu does: the pop-up's grab takes the pointer
// from the button, and no motion tells it the pointer is back when the pop-up ends. A second
// press within the time of a double click then comes as a double click, and its own release
// reaches the button inside the action the double click ran.
TEST(ImageActionButton, ADoubleClickAfterAPopUpRunsTheActionOnce) {
  ActionFixture a;
  std::function<void()> inside;
  FnCommand popup{[&] {
    a.log.push_back("run");
    // The step is taken out of the variable before it is called. It runs once, and an action run
    // again from within it, or by a later click, finds nothing to do.
    if (auto step = std::exchange(inside, nullptr)) step();
  }};
  Objects::CAction modal{&popup};
  // Replaces the fixture's own action, so each run entered in the log now comes from the command
  // above.
  a.button.GetActionBinding().Connect(&modal);
  // Delivers the leave while the action is still running, so the button believes that the pointer
  // is gone although the next press lands on it.
  inside = [&] { a.hosted.Mouse().OnMouseLeave(GUI::Testing::CMouse(GUI::Message::MouseLeave, 0, 0).event); };
  a.hosted.Click(15, 15);
  EXPECT_EQ(a.Take(), "begin run end");
  // The release now arrives from inside the action. The button must take it as the end of this
  // push and not as a reason to run the action again.
  inside = [&] { a.hosted.Up(15, 15); };
  // Sent directly to the handler, without a first press and release before it, since that is all
  // the button receives in this case.
  a.hosted.Mouse().OnLeftDoubleClick(
      GUI::Testing::CMouse(GUI::kLButtonDoubleClick, 15, 15, GUI::MouseKey::Left).event);
  EXPECT_EQ(a.Take(), "begin run end") << "the double click runs the action once, its release no more";
  // An ordinary click still gives the full sequence, so the release inside the action left no push
  // behind.
  a.hosted.Click(15, 15);
  EXPECT_EQ(a.Take(), "begin run end");
  // The action and its command are locals declared after the fixture, so they are destroyed before
  // the button and have to be disconnected first.
  a.button.GetActionBinding().Disconnect();
}

TEST(ImageActionButton, RightClicksEnterAndEnablement) {
  ActionFixture a;
  a.hosted.RightDown(15, 15);
  EXPECT_EQ(a.button.GetState().GetValue(), PushableWidget::kPushed);
  a.hosted.RightUp(15, 15);
  EXPECT_EQ(a.Take(), "begin end") << "no right-click action: only the look and the captures";
  a.button.GetRightClickActionBinding().Connect(&a.rightAction);
  a.hosted.RightDown(15, 15);
  a.hosted.RightUp(15, 15);
  EXPECT_EQ(a.Take(), "begin right end");

  GUI::IKeyboardTarget& keys = *a.button.GetKeyboardHandler();
  // Takes the pointer off the button, so the run below cannot depend on hovering.
  a.hosted.Move(60, 60);
  keys.OnKeyDown(CFakeKey(GUI::Key::Enter));
  keys.OnKeyUp(CFakeKey(GUI::Key::Enter));
  EXPECT_EQ(a.Take(), "begin run end") << "Enter runs wherever the mouse is";
  keys.OnKeyDown(CFakeKey(GUI::Key::Enter));
  keys.OnFocusLost(CDummyEvent());
  keys.OnKeyUp(CFakeKey(GUI::Key::Enter));
  EXPECT_EQ(a.Take(), "begin end") << "the focus going releases without running";
  a.button.GetUserControl().Enable(false);
  EXPECT_FALSE(keys.HandlesKey(CFakeKey(GUI::Key::Enter)));

  // The user control was switched off just above, yet the button counts as enabled: that depends
  // on its action alone.
  EXPECT_TRUE(a.button.IsEnabled());
  a.action.Enable(false);
  EXPECT_FALSE(a.button.IsEnabled());
  EXPECT_EQ(a.button.GetState().GetValue(), PushableWidget::kDisabled);
  EXPECT_EQ(a.button.GetImageGraphics().GetImageIndex(), 0);
  // After this the button no longer follows the action, so enabling the action again must leave it
  // disabled.
  a.button.GetActionBinding().Disconnect();
  a.action.Enable(true);
  EXPECT_FALSE(a.button.IsEnabled()) << "a disconnected action no longer enables it";
  CGUIImageActionButton none;
  EXPECT_FALSE(none.IsEnabled()) << "no action: disabled";
}

TEST(PushableImageGraphics, ShowsTheStateImageAndTakesTheLargestSize) {
  CGUIImageParamToggleSwitch sw;
  CPushableImageWidgetGraphics& g = sw.GetImageGraphics();
  const auto normal = Solid(40, 20, 0xFF112233);
  const auto hover = Solid(30, 25, 0xFF445566);
  g.SetImage(PushableWidget::kNormal, *normal, nullptr);
  g.SetImage(PushableWidget::kHover, *hover, nullptr);
  g.UpdateSize();
  // Width and height are taken separately: 40 from the normal image and 25 from the hover image,
  // although neither image is 40 x 25.
  EXPECT_EQ(g.GetSize(), (Core::C2DSize{40, 25}));
  std::vector<Core::C2DRectangle> invalidated;
  struct Sink {
    std::vector<Core::C2DRectangle>* out;
    void On(const Core::C2DRectangle& r) { out->push_back(r); }
  } sink{&invalidated};
  Core::TArgCommand<Sink, const Core::C2DRectangle&> listener{&sink, &Sink::On};
  g.GetInvalidateEvents().AddListener(&listener);
  {
    Hosted hosted{sw};
    // Moving onto the switch changes the state once, and that must ask for exactly one redraw of
    // the whole area.
    hosted.Move(15, 15);
    EXPECT_EQ(g.GetImageIndex(), PushableWidget::kHover);
    ASSERT_EQ(invalidated.size(), 1u);
    EXPECT_EQ(invalidated[0], (Core::C2DRectangle{0, 0, 40, 25}));
    Graphics::Test::Canvas canvas(40, 25);
    g.Draw(*canvas.surface);
    // The hover image is 30 x 25, so (29, 24) is its last pixel and x 35 lies beyond it, where
    // nothing is drawn.
    EXPECT_EQ(canvas.Pixel(29, 24), 0xFF445566u);
    EXPECT_EQ(canvas.Pixel(35, 5), 0u) << "a smaller image is drawn from the top-left corner";
    g.GetDrawer().SetImageIndex(PushableWidget::kHover);
    EXPECT_EQ(invalidated.size(), 1u) << "the same index does not redraw";
    EXPECT_TRUE(g.SetOpacity(0.5));
    // Setting the opacity reports a change through its return value but asks for no redraw.
    EXPECT_EQ(invalidated.size(), 1u);
    sw.Enable(false);
    // No image was set for the disabled state, so there is nothing to draw and no point takes the
    // mouse.
    EXPECT_EQ(g.GetImageIndex(), PushableWidget::kDisabled);
    EXPECT_TRUE(g.IsTransparent()) << "an empty entry";
    EXPECT_FALSE(g.IsOpaque({1, 1}));
  }
  // The graphics belong to the switch, which outlives the listener because it was declared first,
  // so the listener must be removed here.
  g.GetInvalidateEvents().RemoveListener(&listener);
}

TEST(PushableImageGraphics, MouseMaskDecidesWhatIsOpaque) {
  Graphics::CMultiImageDrawer d;
  d.GetCatalog().SetCount(1);
  const auto image = Solid(4, 1, 0xFF808080);
  // The threshold of 0.2 is 51 of 255. Grey 0x30 is 48, about 0.19, and lets the mouse through,
  // while 0x34 is 52, about 0.204, and counts as opaque.
  const auto mask = Graphics::Test::MakeBitmap(4, 1, {0xFF000000, 0xFF303030, 0xFF343434, 0xFFFFFFFF});
  d.GetCatalog().SetImage(0, *image, mask.get());
  d.FitToImages();
  EXPECT_FALSE(d.IsOpaque({0, 0}));
  EXPECT_FALSE(d.IsOpaque({1, 0})) << "grey below 0.2";
  EXPECT_TRUE(d.IsOpaque({2, 0}));
  EXPECT_TRUE(d.IsOpaque({3, 0}));
  // Without a mask the pixel that was let through before becomes opaque. Points outside the 4 x 1
  // image still are not.
  d.GetCatalog().SetImage(0, *image, nullptr);
  EXPECT_TRUE(d.IsOpaque({1, 0}));
  EXPECT_FALSE(d.IsOpaque({4, 0}));
  // An empty catalogue gives a size of zero instead of keeping the last one.
  d.GetCatalog().SetCount(0);
  d.FitToImages();
  EXPECT_EQ(d.GetSize(), (Core::C2DSize{0, 0}));
}

}  // namespace
}  // namespace Wexel::DataModel::GUIWidgets

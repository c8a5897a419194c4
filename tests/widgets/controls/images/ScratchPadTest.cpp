// The scratch pad and the click pad driven by synthetic events: relative drags on x and
// y, fine mode switched mid-drag, clamping and the way back, the reset gestures, wheel
// bursts on z as one edit, stepped axes, keys with repeat counts, and the captures each
// gesture opens and closes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "datamodel/CaptureParam.h"
#include "tests/widgets/controls/HostedControl.h"
#include "widgets/controls/images/ScratchPad.h"

namespace Wexel::DataModel::GUIWidgets {
namespace {

using GUI::Private::CDummyEvent;
using Objects::CCaptureParam;
using namespace ControlTest;

// Three real parameters 0..1 (defaults 0.5, 0.25, 0.75) on continuous axes.
template <class TPad>
struct PadFixture {
  // Every parameter starts at 0, which differs from its default, so a reset shows on all three.
  // The defaults differ from one another too, so a reset that mixed up the axes would fail.
  PadFixture() {
    const double defaults[] = {0.5, 0.25, 0.75};
    for (int i = 0; i < 3; ++i) {
      params[i].GetInfoObject().SetType(kReal);
      params[i].GetInfoObject().SetMax(1);
      params[i].GetInfoObject().SetDefaultValue(defaults[i]);
      params[i].SetValue(0);
    }
    Controls::CParamControl* axes[] = {&pad.GetX(), &pad.GetY(), &pad.GetZ()};
    for (int i = 0; i < 3; ++i) {
      axes[i]->Connect(&params[i]);
      axes[i]->SetPositionsCount(-1);
    }
  }
  GUI::IMouseTarget& Mouse() { return *pad.GetMouseHandler(); }
  GUI::IKeyboardTarget& Keys() { return *pad.GetKeyboardHandler(); }
  double X() const { return params[0].GetValue(); }
  double Y() const { return params[1].GetValue(); }
  double Z() const { return params[2].GetValue(); }
  // Sends the release as well as the press. An arrow key holds its capture open until then, so a
  // press alone would leave an edit without its end.
  void Press(CFakeKey key) {
    Keys().OnKeyDown(key);
    Keys().OnKeyUp(key);
  }

  // The order of these members matters. The pad holds the address of the timers and is connected
  // to the parameters, so it comes last: members are destroyed in reverse, and the pad goes while
  // the others still exist.
  CManualClockTimers timers;
  CCaptureParam params[3];
  Recorder xr{params[0]}, yr{params[1]}, zr{params[2]};
  TPad pad{nullptr, nullptr, nullptr, &timers};
};
using Pad = PadFixture<CParamScratchPad>;

TEST(ScratchPad, DragsMoveXAndYRelativeToThePress) {
  Pad p;
  // The press sets the anchor: both values at the press and the point (100, 100). Later positions
  // are worked out from that, at 1/40 of the range per pixel.
  p.Mouse().OnLeftButtonDown(CFakeMouse(100, 100));
  EXPECT_EQ(p.pad.GetState().GetValue(), PushableWidget::kPushed);
  p.Mouse().OnMouseDrag(CFakeMouse(140, 100));
  EXPECT_DOUBLE_EQ(p.X(), 1.0) << "40 px right of the default 40";
  EXPECT_DOUBLE_EQ(p.Y(), 0.0);
  // y grows upwards while pixel rows grow downwards: (100 - 80) / 40 = 0.5.
  p.Mouse().OnMouseDrag(CFakeMouse(140, 80));
  EXPECT_DOUBLE_EQ(p.Y(), 0.5) << "up increases y";
  // Both axes move in one event: x is (120 - 100) / 40 = 0.5 and y is (100 - 90) / 40 = 0.25.
  p.Mouse().OnMouseDrag(CFakeMouse(120, 90));
  EXPECT_DOUBLE_EQ(p.X(), 0.5);
  EXPECT_DOUBLE_EQ(p.Y(), 0.25) << "down lowers it";
  p.Mouse().OnLeftButtonUp(CFakeMouse(120, 90));
  EXPECT_NE(p.pad.GetState().GetValue(), PushableWidget::kPushed);
  EXPECT_EQ(p.xr.Take(), "begin end");
  EXPECT_EQ(p.yr.Take(), "begin end");
  EXPECT_EQ(p.zr.Take(), "") << "a drag leaves z alone";

  // Beyond the range the values stay clamped; the anchor does not move, so the way back
  // retraces the way out.
  p.Mouse().OnLeftButtonDown(CFakeMouse(0, 0));
  // This drag starts from x 0.5 and y 0.25. 300 px would add 7.5 to each, so both stop at 1.
  p.Mouse().OnMouseDrag(CFakeMouse(300, -300));
  EXPECT_DOUBLE_EQ(p.X(), 1.0);
  EXPECT_DOUBLE_EQ(p.Y(), 1.0);
  // Counted from the press, x is 0.5 + 10 / 40 = 0.75 and y is 0.25 + 10 / 40 = 0.5. Had the
  // clamped values become the new anchor, coming back 290 px would have taken both down to 0.
  p.Mouse().OnMouseDrag(CFakeMouse(10, -10));
  EXPECT_DOUBLE_EQ(p.X(), 0.75);
  EXPECT_DOUBLE_EQ(p.Y(), 0.5);
  p.Mouse().OnLeftButtonUp(CFakeMouse(10, -10));

  // A zero range switches that axis off.
  p.pad.SetXPixelRange(0);
  p.Mouse().OnLeftButtonDown(CFakeMouse(0, 0));
  // x would lose 30 / 40 but keeps 0.75, while y still gains 4 / 40 and goes from 0.5 to 0.6.
  p.Mouse().OnMouseDrag(CFakeMouse(-30, -4));
  p.Mouse().OnLeftButtonUp(CFakeMouse(-30, -4));
  EXPECT_DOUBLE_EQ(p.X(), 0.75);
  EXPECT_DOUBLE_EQ(p.Y(), 0.6);
}

TEST(ScratchPad, ShiftMidDragChangesTheRateWithoutAJump) {
  Pad p;
  const Mods shift{.shift = true};
  p.Mouse().OnLeftButtonDown(CFakeMouse(0, 0));
  p.Mouse().OnMouseDrag(CFakeMouse(8, 0));
  EXPECT_DOUBLE_EQ(p.X(), 0.2);
  // The pointer has not moved; the modifier alone differs. Applying the fine rate to the whole way
  // from the press would give 8 / 400 = 0.02, a jump back from 0.2.
  p.Mouse().OnMouseDrag(CFakeMouse(8, 0, shift));
  EXPECT_DOUBLE_EQ(p.X(), 0.2) << "re-anchored where Shift went down";
  // From the new anchor at 8 px the pointer goes 20 px at 1/400 each: 0.2 + 0.05 = 0.25.
  p.Mouse().OnMouseDrag(CFakeMouse(28, 0, shift));
  EXPECT_NEAR(p.X(), 0.25, 1e-12) << "20 px at a tenth of the rate";
  // Releasing Shift needs a new anchor just the same. Measured from the press at the full rate, 28
  // px would give 0.7.
  p.Mouse().OnMouseDrag(CFakeMouse(28, 0));
  EXPECT_NEAR(p.X(), 0.25, 1e-12) << "and again where it went up";
  // 4 px at the full rate from the anchor at 28: 0.25 + 4 / 40 = 0.35.
  p.Mouse().OnMouseDrag(CFakeMouse(32, 0));
  EXPECT_NEAR(p.X(), 0.35, 1e-12);
  p.Mouse().OnLeftButtonUp(CFakeMouse(32, 0));
  EXPECT_FALSE(p.pad.GetX().IsFineMode());
  EXPECT_EQ(p.xr.Take(), "begin end") << "one edit for the whole drag";
}

TEST(ScratchPad, ResetGesturesResetAllThreeAsOneEditEach) {
  // The gesture runs on a pad whose parameters are all 0. Checks that hold halfway through a
  // gesture sit inside its lambda; those on the outcome are shared by the loop below.
  struct Case {
    const char* name;
    int modifier;  // the reset modifier key
    std::function<void(Pad&)> gesture;
  };
  const Case cases[] = {
      {"alt click", kModifierAlt,
       [](Pad& p) {
         // The modifier counts at the press; the release that follows carries none.
         p.Mouse().OnLeftButtonDown(CFakeMouse(5, 5, Mods{.alt = true}));
         EXPECT_FALSE(p.pad.GetMouseControl().IsDragging()) << "no drag starts";
         p.Mouse().OnLeftButtonUp(CFakeMouse(5, 5));
       }},
      {"ctrl click", kModifierCtrl,
       [](Pad& p) {
         p.Mouse().OnLeftButtonDown(CFakeMouse(5, 5, Mods{.ctrl = true}));
         p.Mouse().OnLeftButtonUp(CFakeMouse(5, 5));
       }},
      {"right click", kModifierAlt,
       [](Pad& p) {
         // After the press the log holds just the "begin"; the release adds the "end". The
         // modifier of this case plays no part, as the click carries none.
         p.Mouse().OnRightButtonDown(CFakeMouse(5, 5));
         EXPECT_EQ(p.xr.log.size(), 1u) << "held until the release";
         p.Mouse().OnRightButtonUp(CFakeMouse(5, 5));
       }},
      {"D key", kModifierAlt, [](Pad& p) { p.Press(Char('D')); }},
      {"d key", kModifierAlt, [](Pad& p) { p.Press(Char('d')); }},
  };
  for (const Case& c : cases) {
    // A new pad for each case, since the last gesture has already moved the values to their
    // defaults and a second reset would show nothing.
    Pad p;
    p.pad.GetMouseControl().SetResetModifierKey(c.modifier);
    c.gesture(p);
    EXPECT_DOUBLE_EQ(p.X(), 0.5) << c.name;
    EXPECT_DOUBLE_EQ(p.Y(), 0.25) << c.name;
    EXPECT_DOUBLE_EQ(p.Z(), 0.75) << c.name;
    // One pair per parameter: a capture opened twice, or left open, would show up here for the
    // axis concerned.
    for (Recorder* r : {&p.xr, &p.yr, &p.zr}) EXPECT_EQ(r->Take(), "begin end") << c.name;
  }
  // With Ctrl as the reset key, Alt starts a drag.
  Pad p;
  p.pad.GetMouseControl().SetResetModifierKey(kModifierCtrl);
  // Alt counts as a reset only while it is the chosen key. Here the press is an ordinary one, and
  // z stays at 0 instead of going to 0.75.
  p.Mouse().OnLeftButtonDown(CFakeMouse(5, 5, Mods{.alt = true}));
  EXPECT_TRUE(p.pad.GetMouseControl().IsDragging());
  EXPECT_DOUBLE_EQ(p.Z(), 0.0);
}

TEST(ScratchPad, WheelBurstIsOneEditOnZ) {
  Pad p;
  // Moves the clock on and then puts a time mark into z's own log, so that one string shows on
  // which side of that moment the edit ended.
  auto at = [&](int ms) {
    p.timers.AdvanceTo(ms);
    p.zr.log.push_back("@" + std::to_string(ms));
  };
  // The notches come 50 ms apart, sooner than the end delay runs out, so they join the capture the
  // first one opened. Each adds 1/40, 0.075 in all.
  for (int ms : {0, 50, 100}) {
    p.timers.AdvanceTo(ms);
    p.Mouse().OnMouseWheel(CFakeWheel(1));
  }
  EXPECT_DOUBLE_EQ(p.Z(), 3.0 / 40);
  // The last notch was at 100 ms. At 299 the edit has been idle for 199 ms and is still open; by
  // 400 it has ended.
  at(299);
  at(400);
  EXPECT_EQ(p.zr.Take(), "begin @299 end @400") << "ends 200 to 400 ms after the last notch";
  EXPECT_EQ(p.timers.Count(), 0u);

  // An event of no notches must not even open a capture, or an empty edit would be recorded.
  p.Mouse().OnMouseWheel(CFakeWheel(0));
  EXPECT_EQ(p.zr.Take(), "") << "less than a notch does nothing";
  p.pad.GetMouseControl().SetReverseMouseWheel(true);
  // With no delay the capture closes within the wheel call itself, so the clock need not move for
  // the "end" to appear.
  p.pad.GetMouseControl().SetEndCaptureDelay(0);
  p.Mouse().OnMouseWheel(CFakeWheel(1));
  EXPECT_DOUBLE_EQ(p.Z(), 2.0 / 40) << "reversed";
  EXPECT_EQ(p.zr.Take(), "begin end") << "without a delay each notch is a whole edit";
  // Four notches down on a reversed wheel count as four up, and Shift makes each a tenth of a
  // step: 2 / 40 + 0.4 / 40 = 2.4 / 40. Fine mode lasts for this event and is off again
  // afterwards.
  p.Mouse().OnMouseWheel(CFakeWheel(-4, Mods{.shift = true}));
  EXPECT_NEAR(p.Z(), 2.4 / 40, 1e-12) << "fine";
  EXPECT_FALSE(p.pad.GetZ().IsFineMode());
  EXPECT_EQ(p.xr.Take() + p.yr.Take(), "");
}

// A stepped z moves one position per notch or key, whatever its range; one position
// gives no step at all.
TEST(ScratchPad, SteppedAxesMoveOnePositionPerStep) {
  struct Case {
    int positions;
    double afterNotch, afterPlus;
  };
  // Five positions have four gaps, so a notch is 0.25 and the key makes it 0.5. Two positions have
  // one gap: the notch reaches 1 and the key is clamped there.
  for (const Case& c : {Case{5, 0.25, 0.5}, Case{2, 1, 1}, Case{1, 0, 0}}) {
    Pad p;
    p.pad.GetZ().SetPositionsCount(c.positions);
    // On a continuous axis a range of 1000 would make a step 0.001, so a step taken from the pixel
    // range could not pass.
    p.pad.SetZPixelRange(1000);
    p.pad.GetMouseControl().SetEndCaptureDelay(0);
    p.Mouse().OnMouseWheel(CFakeWheel(1));
    EXPECT_DOUBLE_EQ(p.Z(), c.afterNotch) << c.positions;
    p.Press(Char('+'));
    EXPECT_DOUBLE_EQ(p.Z(), c.afterPlus) << c.positions;
    // Both inputs open and close an edit even where the value cannot move, as with a single
    // position.
    EXPECT_EQ(p.zr.Take(), "begin end begin end") << c.positions;
  }
}

// One pad runs through all the cases, so each row gives the running total after its key, not the
// effect of that key alone. Moving or removing a row changes those after it.
TEST(ScratchPad, KeysStepEachAxisByTheirRepeatCount) {
  struct Case {
    const char* name;
    CFakeKey key;
    double x, y, z;  // in steps of 1 / 40
  };
  const Mods shift{.shift = true};
  // Page keys move y by five steps. Page down twice would take ten from the five there are, so y
  // stops at 0. Fine plus adds a tenth of a step, and minus then leaves 0.1.
  const Case cases[] = {
      {"right x3", CFakeKey(GUI::Key::ArrowRight, 0xFF, {}, 3), 3, 0, 0},
      {"left", CFakeKey(GUI::Key::ArrowLeft), 2, 0, 0},
      {"up", CFakeKey(GUI::Key::ArrowUp), 2, 1, 0},
      {"down", CFakeKey(GUI::Key::ArrowDown), 2, 0, 0},
      {"page up", CFakeKey(GUI::Key::PgUp), 2, 5, 0},
      {"page down x2", CFakeKey(GUI::Key::PgDn, 0xFF, {}, 2), 2, 0, 0},
      {"plus", Char('+'), 2, 0, 1},
      {"fine plus", Char('+', shift), 2, 0, 1.1},
      {"minus", Char('-'), 2, 0, 0.1},
  };
  Pad p;
  for (const Case& c : cases) {
    p.Press(c.key);
    EXPECT_NEAR(p.X(), c.x / 40, 1e-12) << c.name;
    EXPECT_NEAR(p.Y(), c.y / 40, 1e-12) << c.name;
    EXPECT_NEAR(p.Z(), c.z / 40, 1e-12) << c.name;
  }
  EXPECT_EQ(p.zr.Take(), "begin end begin end begin end");

  // "+" on a reversed z lowers it; the keyboard switched off handles nothing.
  p.pad.GetZ().SetReverse(true);
  // Reversing z keeps its value at 0.1 / 40 but turns its position into 1 - 0.1 / 40. Plus then
  // takes one step of 1 / 40 off that position.
  p.Press(Char('+'));
  EXPECT_NEAR(p.pad.GetZ().GetControlPosition(), 1 - 0.1 / 40 - 1.0 / 40, 1e-12);
  p.pad.GetKeyboardControl().Enable(false);
  EXPECT_FALSE(p.Keys().HandlesKey(CFakeKey(GUI::Key::ArrowUp)));
  p.Press(CFakeKey(GUI::Key::ArrowUp));
  EXPECT_DOUBLE_EQ(p.Y(), 0.0);
}

TEST(ScratchPad, LosingTheFocusEndsEveryCaptureItOpened) {
  Pad p;
  const CDummyEvent focus;
  // Arrow keys held on x and y, a wheel edit on z, and a drag.
  p.Keys().OnKeyDown(CFakeKey(GUI::Key::ArrowRight));
  // No release is sent for either key, so both captures are still open when the focus goes.
  p.Keys().OnKeyDown(CFakeKey(GUI::Key::ArrowUp));
  // The wheel's capture is open too, waiting for its timer. The clock is never moved in this test,
  // so just the loss of focus can end it.
  p.Mouse().OnMouseWheel(CFakeWheel(1));
  p.Keys().OnFocusLost(focus);
  for (Recorder* r : {&p.xr, &p.yr, &p.zr}) EXPECT_EQ(r->Take(), "begin end");
  EXPECT_EQ(p.timers.Count(), 0u) << "the wheel timer is gone";

  p.Mouse().OnLeftButtonDown(CFakeMouse(0, 0));
  p.Mouse().OnMouseDrag(CFakeMouse(4, 0));
  p.Keys().OnFocusLost(focus);
  EXPECT_FALSE(p.pad.GetMouseControl().IsDragging());
  EXPECT_NE(p.pad.GetState().GetValue(), PushableWidget::kPushed);
  // No button release came, yet this move must do nothing. x stays at 1 / 40 from the arrow plus 4
  // / 40 from the drag; a live drag would make it 0.025 + 30 / 40 = 0.775.
  p.Mouse().OnMouseDrag(CFakeMouse(30, 0));
  EXPECT_DOUBLE_EQ(p.X(), 0.025 + 0.1) << "the arrow step and the drag, which is over";
  EXPECT_EQ(p.xr.Take(), "begin end");

  // A pending wheel edit ends with the pad.
  {
    // The parameter and its recorder live outside the inner block, so they are still there to log
    // the "end" that the pad's destructor causes. A timer left behind would later call into a
    // destroyed pad.
    CCaptureParam z;
    Recorder zr{z};
    {
      CParamScratchPad pad(nullptr, nullptr, &z, &p.timers);
      pad.GetMouseHandler()->OnMouseWheel(CFakeWheel(1));
    }
    EXPECT_EQ(zr.Take(), "begin end");
    EXPECT_EQ(p.timers.Count(), 0u);
  }
}

TEST(ScratchPad, PixelRangesReachBothHandlersAndFineEditFollowsItsSwitch) {
  Pad p;
  p.pad.SetXPixelRange(80);
  p.pad.SetYPixelRange(20);
  p.pad.SetZPixelRange(10);
  EXPECT_EQ(p.pad.GetXPixelRange(), 80);
  // A key step is one over the pixel range of its axis: 1 / 80 for x, 1 / 20 for y and 1 / 10 for
  // z.
  p.Press(CFakeKey(GUI::Key::ArrowRight));
  p.Press(CFakeKey(GUI::Key::ArrowUp));
  p.Press(Char('+'));
  EXPECT_DOUBLE_EQ(p.X(), 1.0 / 80);
  EXPECT_DOUBLE_EQ(p.Y(), 1.0 / 20);
  EXPECT_DOUBLE_EQ(p.Z(), 1.0 / 10);

  p.pad.SetFineEditEnabled(false);
  // With the switch off neither handler creates a dialog, but the pad still claims the key.
  p.Press(Char('E'));
  p.Mouse().OnLeftDoubleClick(CFakeMouse(5, 5));
  EXPECT_EQ(p.pad.GetKeyboardControl().GetFineEditDialog(), nullptr);
  EXPECT_EQ(p.pad.GetMouseControl().GetFineEditDialog(), nullptr);
  EXPECT_TRUE(p.Keys().HandlesKey(Char('e'))) << "the key is still the pad's";
}

// The click pad jumps x and y to the press before the relative drag begins.
TEST(InvisiblePad, ClickJumpsToThePointerThenDragsAndFollowsItsSize) {
  PadFixture<CGUIInvisibleParamPad> p;
  Hosted hosted{p.pad};
  p.pad.GetEmptyGraphics().SetSize({100, 100});
  // The 10 is the pad's offset within its host, and the second number is the point inside the pad.
  // (50, 50) of 100 by 100 gives 0.5 on both axes, y being counted from the bottom.
  hosted.Down(10 + 50, 10 + 50);
  EXPECT_DOUBLE_EQ(p.X(), 0.5);
  EXPECT_DOUBLE_EQ(p.Y(), 0.5) << "the centre";
  // From here on the drag is relative, with the pad's size as its pixel range: 0.5 + 25 / 100 for
  // x and 0.5 + 10 / 100 for y.
  hosted.Move(10 + 75, 10 + 40, true);
  EXPECT_DOUBLE_EQ(p.X(), 0.75) << "a drag across the pad covers the range";
  EXPECT_DOUBLE_EQ(p.Y(), 0.6);
  hosted.Up(10 + 75, 10 + 40);
  EXPECT_EQ(p.xr.Take(), "begin end") << "the jump and the drag are one edit";

  p.pad.GetEmptyGraphics().SetSize({200, 50});
  // x is 20 / 200 = 0.1, and y is 1 - 10 / 50 = 0.8.
  hosted.Down(10 + 20, 10 + 10);
  EXPECT_DOUBLE_EQ(p.X(), 0.1);
  EXPECT_DOUBLE_EQ(p.Y(), 0.8);
  // 20 px of 200 add 0.1. With the earlier width of 100 they would add 0.2.
  hosted.Move(10 + 40, 10 + 10, true);
  EXPECT_DOUBLE_EQ(p.X(), 0.2) << "the ranges follow the size";
  hosted.Up(10 + 40, 10 + 10);

  // A reset press does not jump; a right click resets all three.
  p.pad.GetMouseControl().SetResetModifierKey(kModifierCtrl);
  // A jump to this point would give x 0.45 and y 0.2, so the defaults 0.5 and 0.25 show that the
  // reset took its place.
  hosted.Down(10 + 90, 10 + 40, GUI::MouseKey::Control);
  hosted.Up(10 + 90, 10 + 40);
  EXPECT_DOUBLE_EQ(p.X(), 0.5);
  EXPECT_DOUBLE_EQ(p.Y(), 0.25);
  // The Ctrl click has already reset z, so it is moved away again to let the right click show its
  // own effect.
  p.params[2].SetValue(0);
  hosted.RightDown(10 + 5, 10 + 5);
  hosted.RightUp(10 + 5, 10 + 5);
  EXPECT_DOUBLE_EQ(p.Z(), 0.75);

  // Without z the fine-edit dialog stays shut; a pad with no size jumps to 0.
  p.pad.SetZEnabled(false);
  hosted.DoubleClick(10 + 5, 10 + 5);
  EXPECT_EQ(p.pad.GetMouseControl().GetFineEditDialog(), nullptr);
  p.pad.GetEmptyGraphics().SetSize({0, 0});
  // Sent straight to the handler, without the host's hit test. A size of zero leaves nothing to
  // divide by, and both axes go to 0, y included although it counts from the bottom.
  p.pad.GetMouseHandler()->OnLeftButtonDown(CFakeMouse(3, 3));
  p.pad.GetMouseHandler()->OnLeftButtonUp(CFakeMouse(3, 3));
  EXPECT_DOUBLE_EQ(p.X(), 0.0);
  EXPECT_DOUBLE_EQ(p.Y(), 0.0);
}

}  // namespace
}  // namespace Wexel::DataModel::GUIWidgets

// The image knob driven by synthetic events: drags, fine mode, the reset gestures,
// wheel edits ended by a manual clock, keys, frames of the strip, and the rule that
// every gesture reaches the parameter as exactly one begin and one end.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "datamodel/CaptureParam.h"
#include "testing/ThreadFakes.h"
#include "tests/gui/graphics/GraphicsTestSupport.h"
#include "tests/gui/lightwidgets/LightTestSupport.h"
#include "tests/widgets/controls/HostedControl.h"
#include "widgets/controls/images/ImageParamKnob.h"

namespace Wexel::DataModel::GUIWidgets {
namespace {

using GUI::Private::CDummyEvent;
using Objects::CCaptureParam;
using namespace ControlTest;

// A knob on its own parameter, driven through its mouse and keyboard targets without a host. The
// recorder logs the begin and end of each edit, and Take returns what was logged since the last
// call. The knob is declared last so that it is destroyed first, while the parameter and the
// timers it uses still exist.
struct KnobFixture {
  KnobFixture(int type, double min, double max, double def, double value, int images) {
    param.GetInfoObject().SetType(type);
    param.GetInfoObject().SetMax(max);
    param.GetInfoObject().SetMin(min);
    param.GetInfoObject().SetDefaultValue(def);
    param.SetValue(value);
    // Connected once the type, range and value are in place, so the knob starts from a finished
    // parameter.
    knob.GetBinding().Connect(&param);
    knob.GetKnobGraphics().SetImagesCount(images);
  }
  GUI::IMouseTarget& Mouse() { return *knob.GetMouseHandler(); }
  GUI::IKeyboardTarget& Keys() { return *knob.GetKeyboardHandler(); }
  // One whole gesture: press, a single move and release. A positive dy moves up, since y grows
  // downwards, and so raises the value.
  void Drag(int dy, Mods mods = {}) {
    Mouse().OnLeftButtonDown(CFakeMouse(20, 100, mods));
    Mouse().OnMouseDrag(CFakeMouse(20, 100 - dy, mods));
    Mouse().OnLeftButtonUp(CFakeMouse(20, 100 - dy, mods));
  }
  double Position() { return knob.GetBinding().GetControlPosition(); }

  CManualClockTimers timers;
  CCaptureParam param;
  Recorder rec{param};
  CGUIImageParamKnob knob{nullptr, &timers};
};

TEST(ImageKnob, DragsFromTheAnchorWithFineModeAndClamping) {
  KnobFixture k(kReal, 0, 1, 0.5, 0.2, 128);
  // 30 / 60 adds half the range to 0.2. The tolerance is half a step of the 127 between 128
  // positions, as the result lies on that grid.
  k.Drag(30);
  EXPECT_NEAR(k.param.GetValue(), 0.7, 0.5 / 127) << "30 px of 60 on 128 positions";
  EXPECT_EQ(k.rec.Take(), "begin end");

  k.param.SetValue(0.2);
  k.Drag(30, Mods{.shift = true});
  EXPECT_NEAR(k.param.GetValue(), 0.25, 0.5 / 1270 + 1e-9) << "Shift: a tenth of the rate";
  // Each of the 127 steps is split in ten: 127 * 10 + 1. The finer grid is still in force after
  // the release, so 0.25 is not rounded back to a coarse position.
  EXPECT_EQ(k.knob.GetBinding().GetEffectivePositionsCount(), 1271);

  // Shift pressed mid-drag: from the previous move's point on, without a jump.
  k.param.SetValue(0.2);
  // The 6 px before Shift count at the full rate, 0.1, and the 30 px after it at a tenth, 0.05.
  // Measuring all the travel from the press at the new rate would make the knob jump back when
  // Shift goes down.
  k.Mouse().OnLeftButtonDown(CFakeMouse(0, 100));
  k.Mouse().OnMouseDrag(CFakeMouse(0, 94));
  const double before = k.Position();
  k.Mouse().OnMouseDrag(CFakeMouse(0, 94, Mods{.shift = true}));
  EXPECT_DOUBLE_EQ(k.Position(), before) << "re-anchored, no jump";
  k.Mouse().OnMouseDrag(CFakeMouse(0, 64, Mods{.shift = true}));
  EXPECT_NEAR(k.Position(), before + 0.05, 1e-3);
  // Shift released: re-anchored at 64. Beyond the top it clamps; the anchor still holds.
  const double anchored = k.Position();
  k.Mouse().OnMouseDrag(CFakeMouse(0, -500, Mods{}));
  EXPECT_DOUBLE_EQ(k.Position(), 1.0);
  // 65 is one pixel below the anchor at 64, so the position is 1/60 below the anchored one. Had
  // the clamped move to -500 become the anchor, coming back 565 px would have run the knob down to
  // 0.
  k.Mouse().OnMouseDrag(CFakeMouse(0, 65, Mods{}));
  EXPECT_NEAR(k.Position(), anchored - 1.0 / 60, 0.5 / 127 + 1e-9) << "no dead travel back";
  k.Mouse().OnLeftButtonUp(CFakeMouse(0, 65));
  // The first pair is the Shift drag above; the second is this whole gesture, in which changing
  // the modifier opens no new edit.
  EXPECT_EQ(k.rec.Take(), "begin end begin end");
}

TEST(ImageKnob, PressedStateAndFramesFollowTheDrag) {
  KnobFixture k(kReal, 0, 1, 0.5, 0.0, 11);
  CParamKnobGraphics& g = k.knob.GetKnobGraphics();
  EXPECT_EQ(g.GetFrameIndex(), 0);
  struct Counter {
    void On(const Core::C2DRectangle&) { ++count; }
    int count = 0;
  } invalidated;
  Core::TArgCommand<Counter, const Core::C2DRectangle&> listener{&invalidated, &Counter::On};
  // Attached before the press, so the count also takes in any redraw from the state change; the
  // test then compares counts around a repeated move.
  g.GetInvalidateEvents().AddListener(&listener);
  k.Mouse().OnLeftButtonDown(CFakeMouse(0, 50));
  EXPECT_EQ(k.knob.GetState().GetValue(), PushableWidget::kPushed);
  EXPECT_EQ(g.GetImageIndex(), PushableWidget::kPushed);
  k.Mouse().OnMouseDrag(CFakeMouse(0, 20));
  EXPECT_EQ(g.GetFrameIndex(), 5) << "position 0.5 of 11 frames";
  const int afterMove = invalidated.count;
  EXPECT_GE(afterMove, 1) << "a new frame invalidates";
  k.Mouse().OnMouseDrag(CFakeMouse(0, 20));
  EXPECT_EQ(invalidated.count, afterMove) << "the same frame does not";
  k.Mouse().OnLeftButtonUp(CFakeMouse(0, 20));
  EXPECT_NE(k.knob.GetState().GetValue(), PushableWidget::kPushed);
  // The listener is a local destroyed before the fixture, so it must leave the knob's event list
  // first.
  g.GetInvalidateEvents().RemoveListener(&listener);
}

TEST(ImageKnob, HorizontalDragsIgnoreVerticalMoves) {
  KnobFixture k(kReal, 0, 1, 0.5, 0.2, 128);
  k.knob.SetDragOrientation(true);
  k.Mouse().OnLeftButtonDown(CFakeMouse(10, 10));
  // 210 px of vertical travel must not move the knob; the 30 px to the right that follow add 30 /
  // 60 to 0.2.
  k.Mouse().OnMouseDrag(CFakeMouse(10, -200));
  EXPECT_NEAR(k.Position(), 0.2, 0.5 / 127);
  k.Mouse().OnMouseDrag(CFakeMouse(40, -200));
  EXPECT_NEAR(k.Position(), 0.7, 0.5 / 127);
  k.Mouse().OnLeftButtonUp(CFakeMouse(40, -200));
  k.knob.SetPixelRange(0);
  k.Drag(30);
  EXPECT_NEAR(k.Position(), 0.7, 0.5 / 127) << "a pixel range of 0 disables dragging";
}

TEST(ImageKnob, ResetGestures) {
  struct Case {
    const char* name;
    bool ctrlSetting;
    Mods mods;
    bool resets;
  };
  const Case cases[] = {{"Alt click", false, Mods{.alt = true}, true},
                        {"Ctrl click, Alt setting", false, Mods{.ctrl = true}, false},
                        {"Ctrl click, ctrl setting", true, Mods{.ctrl = true}, true},
                        {"Alt click, ctrl setting", true, Mods{.alt = true}, false}};
  for (const Case& c : cases) {
    // A fresh knob for each case, so no value, open drag or log entry carries over.
    KnobFixture k(kReal, 0, 1, 0.5, 0.2, 128);
    k.knob.GetMouseControl().SetResetModifierKey(c.ctrlSetting ? kModifierCtrl : kModifierAlt);
    k.Mouse().OnLeftButtonDown(CFakeMouse(0, 100, c.mods));
    EXPECT_EQ(k.knob.GetMouseControl().IsDragging(), !c.resets) << c.name;
    // A reset opens and closes its edit within the press and starts no drag. An ordinary press
    // leaves the edit open until the release.
    EXPECT_EQ(k.rec.Take(), c.resets ? "begin end" : "begin") << c.name;
    // The same 30 px go to both kinds of case: they take a drag from 0.2 to 0.7, but must leave a
    // reset knob at its default with nothing more logged.
    k.Mouse().OnMouseDrag(CFakeMouse(0, 70, c.mods));
    k.Mouse().OnLeftButtonUp(CFakeMouse(0, 70, c.mods));
    EXPECT_NEAR(k.param.GetValue(), c.resets ? 0.5 : 0.7, 0.5 / 127) << c.name;
    EXPECT_EQ(k.rec.Take(), c.resets ? "" : "end") << c.name;
  }
  // The right button resets; its capture spans press to release.
  KnobFixture k(kReal, 0, 1, 0.5, 0.2, 128);
  k.Mouse().OnRightButtonDown(CFakeMouse(0, 0));
  EXPECT_NEAR(k.param.GetValue(), 0.5, 0.5 / 127);
  EXPECT_EQ(k.rec.Take(), "begin");
  k.Mouse().OnRightButtonUp(CFakeMouse(0, 0));
  EXPECT_EQ(k.rec.Take(), "end");
  // "D" resets from the keyboard as one edit.
  k.param.SetValue(0.1);
  k.Keys().OnKeyDown(Char('d'));
  k.Keys().OnKeyUp(Char('d'));
  EXPECT_NEAR(k.param.GetValue(), 0.5, 0.5 / 127);
  EXPECT_EQ(k.rec.Take(), "begin end");
}

TEST(ImageKnob, WheelNotchesFormOneEditEndedByTheClock) {
  KnobFixture k(kInteger, 0, 10, 5, 2, 11);
  // The clock is advanced before the mark is logged, so whatever a timer does up to that time
  // stands ahead of its mark: "end @400" means the edit ended after 399 and no later than 400.
  auto at = [&](int ms) {
    k.timers.AdvanceTo(ms);
    k.rec.log.push_back("@" + std::to_string(ms));
  };
  k.Mouse().OnMouseWheel(CFakeWheel(1));
  at(50);
  k.Mouse().OnMouseWheel(CFakeWheel(1));
  at(100);
  k.Mouse().OnMouseWheel(CFakeWheel(1));
  at(399);
  // Still open at 399, although the last notch came at 100: later notches do not restart the
  // timer. The tick at 200 sees that notches arrived and waits another 200 ms.
  EXPECT_EQ(k.param.GetValue(), 5) << "one value per notch";
  at(400);
  EXPECT_EQ(k.rec.Take(), "begin @50 @100 @399 end @400") << "the 200 ms tick only re-arms";
  EXPECT_EQ(k.timers.Count(), 0u);

  // Reversed: an upward notch lowers; below one notch nothing opens.
  k.knob.GetMouseControl().SetReverseMouseWheel(true);
  k.Mouse().OnMouseWheel(CFakeWheel(0));
  EXPECT_EQ(k.rec.Take(), "");
  EXPECT_EQ(k.timers.Count(), 0u);
  // The clock stands at 400 here, so with no further notch the first tick, at 600, ends the edit.
  k.Mouse().OnMouseWheel(CFakeWheel(1));
  EXPECT_EQ(k.param.GetValue(), 4);
  at(600);
  EXPECT_EQ(k.rec.Take(), "begin end @600");

  // Without delay (or timers) every notch is a whole edit.
  k.knob.GetMouseControl().SetEndCaptureDelay(0);
  // Two notches down, reversed, raise 4 to 6. Both arrive in one event and so make one edit.
  k.Mouse().OnMouseWheel(CFakeWheel(-2));
  EXPECT_EQ(k.param.GetValue(), 6);
  EXPECT_EQ(k.rec.Take(), "begin end");
}

TEST(ImageKnob, WheelOnRealParameters) {
  KnobFixture two(kReal, 0, 1, 0.5, 0.0, 2);
  two.knob.GetMouseControl().SetEndCaptureDelay(0);
  two.Mouse().OnMouseWheel(CFakeWheel(1));
  EXPECT_DOUBLE_EQ(two.Position(), 1.0) << "two positions, 0 and 1";

  KnobFixture cont(kReal, 0, 1, 0.5, 0.2, 2);
  // Set after the fixture, whose images count also gives the binding its number of positions; -1
  // frees the position from the two images.
  cont.knob.GetBinding().SetPositionsCount(-1);
  cont.knob.GetMouseControl().SetEndCaptureDelay(0);
  // One notch counts as one pixel of the 60: 3 / 60 adds 0.05. With Shift, 6 notches are worth 6 /
  // 600, or 0.01.
  cont.Mouse().OnMouseWheel(CFakeWheel(3));
  EXPECT_NEAR(cont.Position(), 0.25, 1e-12) << "continuous: notches over the pixel range";
  cont.Mouse().OnMouseWheel(CFakeWheel(6, Mods{.shift = true}));
  EXPECT_NEAR(cont.Position(), 0.26, 1e-12) << "fine";
  EXPECT_FALSE(cont.knob.GetBinding().IsFineMode()) << "fine mode ends with the notch";
}

TEST(ImageKnob, KeysStepOneValueAndPage) {
  KnobFixture k(kInteger, 0, 10, 5, 2, 11);
  struct Case {
    CFakeKey key;
    double value;
  };
  // The cases share one knob, so each expected value builds on the one before, starting from 2,
  // and their order matters. A page is five steps, and the last key carries a repeat count of 3,
  // which moves three steps in one event.
  const Case cases[] = {{CFakeKey(GUI::Key::ArrowUp), 3},
                        {CFakeKey(GUI::Key::ArrowRight), 4},
                        {CFakeKey(GUI::Key::ArrowDown), 3},
                        {CFakeKey(GUI::Key::ArrowLeft), 2},
                        {Char('+'), 3},
                        {Char('-'), 2},
                        {CFakeKey(GUI::Key::PgUp), 7},
                        {CFakeKey(GUI::Key::PgDn), 2},
                        {CFakeKey(GUI::Key::ArrowUp, 0xFF, {}, 3), 5}};
  for (const Case& c : cases) {
    k.Keys().OnKeyDown(c.key);
    k.Keys().OnKeyUp(c.key);
    EXPECT_EQ(k.param.GetValue(), c.value) << c.key.GetKey() << " " << c.key.GetChar();
    EXPECT_EQ(k.rec.Take(), "begin end");
  }
  // "+" follows the binding's reverse; the arrows do not.
  k.knob.GetBinding().SetReverse(true);
  // "+" raises the value from 5 to 6. The arrow raises the position, which on a reversed binding
  // lowers the value back to 5.
  k.Keys().OnKeyDown(Char('+'));
  EXPECT_EQ(k.param.GetValue(), 6) << "reversed: position down is value up";
  k.Keys().OnKeyDown(CFakeKey(GUI::Key::ArrowUp));
  EXPECT_EQ(k.param.GetValue(), 5);
  // "+" is never released, yet the arrow's release closes the edit that both keys share.
  k.Keys().OnKeyUp(CFakeKey(GUI::Key::ArrowUp));
  EXPECT_EQ(k.rec.Take(), "begin end") << "held keys are one edit";

  k.knob.GetKeyboardControl().Enable(false);
  k.Keys().OnKeyDown(CFakeKey(GUI::Key::ArrowUp));
  EXPECT_EQ(k.param.GetValue(), 5);
  EXPECT_FALSE(k.Keys().HandlesKey(CFakeKey(GUI::Key::ArrowUp)));
  EXPECT_EQ(k.rec.Take(), "");
}

TEST(ImageKnob, PageStepsOnContinuousParameters) {
  KnobFixture k(kReal, 0, 1, 0.5, 0.2, 2);
  k.knob.GetBinding().SetPositionsCount(-1);
  k.Keys().OnKeyDown(CFakeKey(GUI::Key::PgUp));
  EXPECT_NEAR(k.Position(), 0.2 + 5.0 / 60, 1e-12);
  // No key is released in between, so the second page continues the first edit: 5 units up, then 5
  // tenths of a unit down, leave 4.5 / 60.
  k.Keys().OnKeyDown(CFakeKey(GUI::Key::PgDn, 0xFF, Mods{.shift = true}));
  EXPECT_NEAR(k.Position(), 0.2 + 4.5 / 60, 1e-12) << "five fine units";
  k.Keys().OnKeyUp(CFakeKey(GUI::Key::PgDn));
  EXPECT_EQ(k.rec.Take(), "begin end");
}

TEST(ImageKnob, LosingTheFocusEndsEveryOpenGesture) {
  KnobFixture k(kReal, 0, 1, 0.5, 0.2, 128);
  const CDummyEvent focus;
  // A drag.
  k.Mouse().OnLeftButtonDown(CFakeMouse(0, 100));
  k.Mouse().OnMouseDrag(CFakeMouse(0, 90));
  k.Keys().OnFocusLost(focus);
  EXPECT_NE(k.knob.GetState().GetValue(), PushableWidget::kPushed);
  const double after = k.Position();
  // The late move and release must neither change the value nor log a second end.
  k.Mouse().OnMouseDrag(CFakeMouse(0, 40));
  k.Mouse().OnLeftButtonUp(CFakeMouse(0, 40));
  EXPECT_DOUBLE_EQ(k.Position(), after) << "the drag is over";
  EXPECT_EQ(k.rec.Take(), "begin end");
  // A wheel edit waiting for its timer.
  k.Mouse().OnMouseWheel(CFakeWheel(1));
  k.Keys().OnFocusLost(focus);
  // Well past the delay: the focus loss has already closed the edit and removed its timer, so the
  // clock has nothing left to fire.
  k.timers.AdvanceTo(1000);
  EXPECT_EQ(k.rec.Take(), "begin end");
  EXPECT_EQ(k.timers.Count(), 0u);
  // A held key.
  k.Keys().OnKeyDown(CFakeKey(GUI::Key::ArrowUp));
  k.Keys().OnFocusLost(focus);
  k.Keys().OnKeyUp(CFakeKey(GUI::Key::ArrowUp));
  EXPECT_EQ(k.rec.Take(), "begin end");
}

// The parameter, recorder and timers outlive the knob's inner scope, so they can show what its
// destruction does: it closes the open edit and removes the timer, which would otherwise fire for
// a knob that is gone.
TEST(ImageKnob, DestroyedWithAPendingWheelEditEndsIt) {
  CManualClockTimers timers;
  CCaptureParam param;
  param.GetInfoObject().SetType(kReal);
  param.GetInfoObject().SetMax(1);
  Recorder rec(param);
  {
    CGUIImageParamKnob knob(&param, &timers);
    knob.GetMouseHandler()->OnMouseWheel(CFakeWheel(1));
  }
  EXPECT_EQ(rec.Take(), "begin end");
  EXPECT_EQ(timers.Count(), 0u);
}

TEST(ImageKnob, ImagesCountBelowOneCountsAsOneWithOneWarning) {
  struct RecordingLog : Core::IMessageLog {
    void Log(std::int32_t type, const char* text, std::int32_t) override {
      lines.push_back(std::to_string(type) + " " + text);
    }
    std::vector<std::string> lines;
  } log;
  for (int count : {0, -3}) {
    KnobFixture k(kReal, 0, 1, 0.5, 0.7, 2);
    // The log is shared by both counts, so it is emptied for each; the fixture's own images count
    // was set without a log.
    log.lines.clear();
    k.knob.GetKnobGraphics().SetImagesCount(count, &log);
    ASSERT_EQ(log.lines.size(), 1u) << count;
    EXPECT_EQ(log.lines[0].substr(0, 2), "1 ") << "a warning";
    EXPECT_EQ(k.knob.GetKnobGraphics().GetImagesCount(), 1);
    EXPECT_EQ(k.knob.GetKnobGraphics().GetFrameIndex(), 0);
    k.knob.GetKnobGraphics().UpdateSize();
    k.knob.GetMouseControl().SetEndCaptureDelay(0);
    // One image gives one position, so there is nowhere to step to. The edits must still come in
    // pairs, or the parameter would stay captured.
    k.Mouse().OnMouseWheel(CFakeWheel(1));
    k.Keys().OnKeyDown(CFakeKey(GUI::Key::ArrowUp));
    k.Keys().OnKeyUp(CFakeKey(GUI::Key::ArrowUp));
    EXPECT_EQ(k.rec.Take(), "begin end begin end") << "steps of 0 still close their edits";
  }
}

// Frame k of an 11-frame vertical strip of 10 x 10 frames: one opaque colour each.
std::uint32_t FrameColor(int k) { return 0xFF000080u | std::uint32_t(k * 20) << 16; }

std::unique_ptr<Graphics::CSharedBitmap> MakeStrip(int frames) {
  std::vector<std::uint32_t> pixels;
  // Rows are grouped by ten: rows 60 to 69 take the colour of frame 6, whose red is 6 * 20 = 120.
  // Eleven frames reach red 200, which still fits the byte.
  for (int y = 0; y < 10 * frames; ++y)
    for (int x = 0; x < 10; ++x) pixels.push_back(FrameColor(y / 10));
  return Graphics::Test::MakeBitmap(10, 10 * frames, pixels);
}

// Through a light-widget host: the knob at (10, 10) of the host's root, dragged and
// wheeled by native mouse messages, shows the frame of its value.
TEST(ImageKnob, InAHostDragsAndWheelsToTheFrameOfTheValue) {
  using namespace GUI;
  CCaptureParam param;
  param.GetInfoObject().SetType(kInteger);
  param.GetInfoObject().SetMax(10);
  Recorder rec(param);
  const std::unique_ptr<Graphics::CSharedBitmap> strip = MakeStrip(11);
  // Built without a timer provider, which is why each notch below ends its own edit at once.
  CGUIImageParamKnob knob(&param);
  CParamKnobGraphics& g = knob.GetKnobGraphics();
  g.SetImagesCount(11);
  for (int state = 0; state < 5; ++state) g.SetImage(state, *strip, nullptr);
  // Needs both the count and the strip: 110 rows over 11 frames make the knob 10 x 10.
  g.UpdateSize();
  ASSERT_EQ(knob.GetSize(), (Core::C2DSize{10, 10}));
  Testing::CTestWidget root{{100, 100}};
  root.content.opaque = false;
  root.AddChild(&knob, 0, nullptr);
  knob.SetPosition({10, 10});
  Testing::CTestHost host{&root, 0};
  IMouseTarget& mouse = *host.GetMouseTarget();

  const std::uintptr_t left = MouseKey::Left;
  // (15, 15) in the root is (5, 5) in the knob. The moves end at y = -15, outside both the knob
  // and the root, and the drag must go on there: 30 px up in all.
  mouse.OnLeftButtonDown(Testing::CMouse(Message::LButtonDown, 15, 15, left).event);
  // The native widget passes a move with a button down as a move, then a drag.
  for (int y : {0, -15}) {
    const Testing::CMouse move(Message::MouseMove, 15, y, left);
    mouse.OnMouseMove(move.event);
    mouse.OnMouseDrag(move.event);
  }
  mouse.OnLeftButtonUp(Testing::CMouse(Message::LButtonUp, 15, -15).event);
  EXPECT_EQ(param.GetValue(), 5) << "30 px of 60 over 0..10";
  EXPECT_EQ(rec.Take(), "begin end");
  EXPECT_EQ(g.GetFrameIndex(), 5);

  auto wheel = [&](int raw) {
    // The wheel distance travels in the high word of the first message parameter. Going through 16
    // bits keeps a negative distance from spreading its sign over the bits above.
    CNativeEvent native(0, Message::MouseWheel, std::uintptr_t(std::uint16_t(raw)) << 16, PackPoint(15, 15));
    mouse.OnMouseWheel(CMouseWheelEvent(native));
  };
  wheel(kWheelDelta / 2);
  EXPECT_EQ(rec.Take(), "") << "below one notch: no gesture";
  wheel(kWheelDelta);
  EXPECT_EQ(param.GetValue(), 6);
  EXPECT_EQ(rec.Take(), "begin end") << "no timer provider: each notch is a whole edit";

  Graphics::Test::Canvas canvas(10, 10);
  g.Draw(*canvas.surface);
  // The value is 6 after the drag to 5 and the one full notch, so the canvas must show the seventh
  // band of the strip.
  EXPECT_EQ(canvas.Pixel(5, 5), FrameColor(6));
  // The knob is a local that outlives the root, so it is taken out of the tree while both still
  // exist.
  root.RemoveChild(&knob);
}

}  // namespace
}  // namespace Wexel::DataModel::GUIWidgets

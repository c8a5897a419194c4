// The joystick: thumb placement from x and y inside the margins, the thumb as the only
// thing drawn and hit (its mask included), the thumb box, ranges that follow the travel
// so a drag moves the thumb with the pointer, and redraws of the old and new thumb only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datamodel/CaptureParam.h"
#include "tests/gui/graphics/GraphicsTestSupport.h"
#include "tests/widgets/controls/HostedControl.h"
#include "widgets/controls/images/ImageJoystick.h"

namespace Wexel::DataModel::GUIWidgets {
// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace imageJoystickTest {
namespace {

using Objects::CCaptureParam;
using namespace ControlTest;

std::unique_ptr<Graphics::CSharedBitmap> Solid(int w, int h, std::uint32_t argb) {
  return Graphics::Test::MakeBitmap(w, h, std::vector<std::uint32_t>(std::size_t(w * h), argb));
}

struct Sink {
  void On(const Core::C2DRectangle& r) { rects.push_back(r); }
  std::vector<Core::C2DRectangle> rects;
};

// A 200 x 100 joystick, margins 10, a red 20 x 20 thumb; x, y, z real 0..1 at 0.
struct StickFixture {
  StickFixture() {
    for (CCaptureParam& p : params) {
      p.GetInfoObject().SetType(kReal);
      p.GetInfoObject().SetMax(1);
      p.GetInfoObject().SetDefaultValue(0.5);
      p.SetValue(0);
    }
    Controls::CParamControl* axes[] = {&stick.GetX(), &stick.GetY(), &stick.GetZ()};
    for (int i = 0; i < 3; ++i) {
      axes[i]->Connect(&params[i]);
      axes[i]->SetPositionsCount(-1);
    }
    for (int s = 0; s < 5; ++s) g().SetImage(s, *thumb, nullptr);
    g().SetHorizontalMargin(10);
    g().SetVerticalMargin(10);
    g().SetSize({200, 100});
    g().GetInvalidateEvents().AddListener(&listener);
  }
  ~StickFixture() { g().GetInvalidateEvents().RemoveListener(&listener); }
  CImageJoystickGraphics& g() { return stick.GetJoystickGraphics(); }
  void Set(double x, double y) {
    params[0].SetValue(x);
    params[1].SetValue(y);
  }
  double X() const { return params[0].GetValue(); }
  double Y() const { return params[1].GetValue(); }

  CManualClockTimers timers;
  CCaptureParam params[3];
  std::unique_ptr<Graphics::CSharedBitmap> thumb = Solid(20, 20, 0xFFFF0000);
  CGUIImageParamJoystick stick{nullptr, nullptr, nullptr, &timers};
  Sink sink;
  Core::TArgCommand<Sink, const Core::C2DRectangle&> listener{&sink, &Sink::On};
};

TEST(ImageJoystick, ThumbPlacementAndDrawing) {
  struct Case {
    double x, y;
    Core::C2DPoint box;
  };
  StickFixture s;
  for (const Case& c :
       {Case{0, 0, {0, 80}}, Case{1, 1, {180, 0}}, Case{0.5, 0.5, {90, 40}}, Case{0.25, 0.75, {45, 20}}}) {
    s.Set(c.x, c.y);
    EXPECT_EQ(s.g().GetThumbPosition(), c.box) << c.x << " " << c.y;
  }
  s.Set(0.5, 0.5);
  Graphics::Test::Canvas canvas(200, 100);
  s.g().Draw(*canvas.surface);
  EXPECT_EQ(Graphics::Test::InkBox(canvas), (Core::C2DRectangle{90, 40, 20, 20})) << "only the thumb";
  EXPECT_TRUE(s.g().IsTransparent());
}

TEST(ImageJoystick, OnlyTheThumbAndItsMaskTakeThePointer) {
  StickFixture s;
  s.Set(0.5, 0.5);
  EXPECT_TRUE(s.g().IsOpaque({90, 40}));
  EXPECT_TRUE(s.g().IsOpaque({109, 59}));
  EXPECT_FALSE(s.g().IsOpaque({110, 50}));
  EXPECT_FALSE(s.g().IsOpaque({5, 5}));

  // A mask whose left half is black: the masked-out half does not hit.
  std::vector<std::uint32_t> mask;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) mask.push_back(x < 10 ? 0xFF000000u : 0xFFFFFFFFu);
  const auto m = Graphics::Test::MakeBitmap(20, 20, mask);
  for (int st = 0; st < 5; ++st) s.g().SetImage(st, *s.thumb, m.get());
  EXPECT_FALSE(s.g().IsOpaque({95, 50}));
  EXPECT_TRUE(s.g().IsOpaque({105, 50}));

  // In a host: a press beside the thumb reaches nothing; one on it starts a drag.
  Hosted hosted{s.stick};
  hosted.root.content.SetSize({300, 200});
  hosted.Down(10 + 20, 10 + 20);
  EXPECT_FALSE(s.stick.GetMouseControl().IsDragging());
  hosted.Up(10 + 20, 10 + 20);
  hosted.Down(10 + 105, 10 + 50);
  EXPECT_TRUE(s.stick.GetMouseControl().IsDragging());
  hosted.Up(10 + 105, 10 + 50);
}

TEST(ImageJoystick, ABoxLargerThanTheImageHoldsItAtItsBottomRight) {
  StickFixture s;
  s.g().SetThumbSize(30, 30);
  s.Set(0.5, 0.5);
  const Core::C2DPoint p = s.g().GetThumbPosition();
  EXPECT_EQ(p, (Core::C2DPoint{85, 35}));
  Graphics::Test::Canvas canvas(200, 100);
  s.g().Draw(*canvas.surface);
  EXPECT_EQ(Graphics::Test::InkBox(canvas), (Core::C2DRectangle{95, 45, 20, 20}));
  EXPECT_TRUE(s.g().IsOpaque({85, 35})) << "the whole box takes the pointer";
  EXPECT_TRUE(s.g().IsOpaque({114, 64}));
  EXPECT_FALSE(s.g().IsOpaque({115, 50}));
}

TEST(ImageJoystick, DragsMoveTheThumbWithThePointer) {
  StickFixture s;
  s.Set(0.5, 0.5);
  s.stick.GetMouseHandler()->OnLeftButtonDown(CFakeMouse(100, 50));
  for (int dx : {30, 90, 150, 60}) {
    s.stick.GetMouseHandler()->OnMouseDrag(CFakeMouse(100 + dx, 50));
    EXPECT_EQ(s.g().GetThumbPosition().x, std::min(180, 90 + dx)) << dx << ": pixel for pixel, then held";
  }
  s.stick.GetMouseHandler()->OnMouseDrag(CFakeMouse(160, 10));
  EXPECT_DOUBLE_EQ(s.Y(), 0.5 + 40.0 / 80);
  s.stick.GetMouseHandler()->OnLeftButtonUp(CFakeMouse(160, 10));
  EXPECT_DOUBLE_EQ(s.X(), 0.5 + 60.0 / 180) << "no spring back";

  // Arrow steps of a continuous axis move one pixel.
  s.Set(0, 0);
  s.stick.GetKeyboardHandler()->OnKeyDown(CFakeKey(GUI::Key::ArrowRight, 0xFF, {}, 3));
  EXPECT_EQ(s.g().GetThumbPosition().x, 3);
}

TEST(ImageJoystick, MarginsChangeTheTravelAndNeverReverseIt) {
  StickFixture s;
  EXPECT_EQ(s.stick.GetMouseControl().GetXPixelRange(), 180);
  EXPECT_EQ(s.stick.GetKeyboardControl().GetYPixelRange(), 80);
  s.sink.rects.clear();
  s.g().SetHorizontalMargin(40);
  EXPECT_EQ(s.stick.GetMouseControl().GetXPixelRange(), 120);
  EXPECT_EQ(s.stick.GetKeyboardControl().GetXPixelRange(), 120);
  ASSERT_EQ(s.sink.rects.size(), 1u);
  EXPECT_EQ(s.sink.rects[0], (Core::C2DRectangle{0, 0, 200, 100})) << "redrawn whole";
  s.g().SetHorizontalMargin(40);
  EXPECT_EQ(s.sink.rects.size(), 1u) << "the same margin changes nothing";

  // Margins wider than the joystick: the axis stands still instead of running backwards.
  s.g().SetHorizontalMargin(150);
  EXPECT_EQ(s.stick.GetMouseControl().GetXPixelRange(), 0);
  s.Set(1, 0);
  EXPECT_EQ(s.g().GetThumbPosition().x, 150 - 10);
  s.stick.GetMouseHandler()->OnLeftButtonDown(CFakeMouse(100, 50));
  s.stick.GetMouseHandler()->OnMouseDrag(CFakeMouse(60, 30));
  s.stick.GetMouseHandler()->OnLeftButtonUp(CFakeMouse(60, 30));
  EXPECT_DOUBLE_EQ(s.X(), 1.0);
  EXPECT_DOUBLE_EQ(s.Y(), 0.25);
}

TEST(ImageJoystick, AutomationRedrawsTheOldAndTheNewThumbOnly) {
  StickFixture s;
  s.Set(0.5, 0.5);
  s.sink.rects.clear();
  s.params[0].SetValue(0.75);
  ASSERT_EQ(s.sink.rects.size(), 2u);
  EXPECT_EQ(s.sink.rects[0], (Core::C2DRectangle{90, 40, 20, 20}));
  EXPECT_EQ(s.sink.rects[1], (Core::C2DRectangle{135, 40, 20, 20}));
  s.sink.rects.clear();
  s.stick.GetState().SetPressed(true);
  ASSERT_EQ(s.sink.rects.size(), 1u);
  EXPECT_EQ(s.sink.rects[0], (Core::C2DRectangle{0, 0, 200, 100})) << "a state change redraws all";
  s.stick.GetState().SetPressed(false);
}

// Without z (or without any parameter) the z gestures do nothing and open no dialog.
TEST(ImageJoystick, WithoutParametersNothingChanges) {
  StickFixture s;
  s.stick.GetZ().Enable(false);
  s.stick.SetFineEditEnabled(false);
  s.stick.GetMouseControl().SetEndCaptureDelay(0);
  s.stick.GetMouseHandler()->OnMouseWheel(CFakeWheel(2));
  for (char c : {'+', '-', 'E'}) {
    s.stick.GetKeyboardHandler()->OnKeyDown(Char(c));
    s.stick.GetKeyboardHandler()->OnKeyUp(Char(c));
  }
  s.stick.GetMouseHandler()->OnLeftDoubleClick(CFakeMouse(100, 50));
  EXPECT_EQ(s.params[2].GetValue(), 0);
  EXPECT_EQ(s.stick.GetMouseControl().GetFineEditDialog(), nullptr);
  EXPECT_EQ(s.stick.GetKeyboardControl().GetFineEditDialog(), nullptr);

  CGUIImageParamJoystick bare;
  bare.GetJoystickGraphics().SetSize({50, 50});
  EXPECT_FALSE(bare.GetJoystickGraphics().IsOpaque({25, 25})) << "no thumb image, no hit";
  bare.GetMouseHandler()->OnLeftButtonDown(CFakeMouse(25, 25));
  bare.GetMouseHandler()->OnMouseDrag(CFakeMouse(45, 5));
  bare.GetMouseHandler()->OnLeftButtonUp(CFakeMouse(45, 5));
  bare.GetKeyboardHandler()->OnKeyDown(Char('D'));
  EXPECT_EQ(bare.GetJoystickGraphics().GetThumbPosition(), (Core::C2DPoint{0, 50}));
}

}  // namespace
}  // namespace imageJoystickTest
}  // namespace Wexel::DataModel::GUIWidgets

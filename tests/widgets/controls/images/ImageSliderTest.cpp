// The linear slider: presses on the track jump the value, presses on the thumb keep it,
// drags, resets and the pixel range from the track; and the invisible slider's range
// following its size.
#include <gtest/gtest.h>

#include "tests/gui/graphics/GraphicsTestSupport.h"
#include "tests/widgets/controls/HostedControl.h"
#include "widgets/controls/images/ImageSlider.h"

namespace Wexel::DataModel::GUIWidgets {
// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace imageSliderTest {
namespace {

using namespace ControlTest;

std::unique_ptr<Graphics::CSharedBitmap> Solid(int w, int h, std::uint32_t argb) {
  return Graphics::Test::MakeBitmap(w, h, std::vector<std::uint32_t>(std::size_t(w * h), argb));
}

// A slider at (10, 10) of the host: track 110 long with margins 5 and 5, thumb 11 x 11.
struct SliderFixture {
  explicit SliderFixture(bool horizontal) {
    param.GetInfoObject().SetType(kReal);
    param.GetInfoObject().SetMax(1);
    param.GetInfoObject().SetDefaultValue(0.5);
    slider.GetBinding().Connect(&param);
    slider.GetBinding().SetPositionsCount(-1);
    slider.SetHorizontal(horizontal);
    track = horizontal ? Solid(110, 8, 0xFF808080) : Solid(8, 110, 0xFF808080);
    CSkinParamLinearSliderGraphics& g = slider.GetSliderGraphics();
    for (int s = 0; s < 4; ++s) {
      g.GetTrack().GetUnselectedCatalog().SetImage(s, *track, nullptr);
      g.GetTrack().GetSelectedCatalog().SetImage(s, *track, nullptr);
      g.GetThumb().GetCatalog().SetImage(s, *thumb, nullptr);
    }
    g.GetTrack().SetMarginBefore(5);
    g.GetTrack().SetMarginAfter(5);
    g.GetTrack().FitToImages();
    g.GetThumb().FitToImages();
    g.SetSize(g.ComputeExtent());
  }
  // A press and release at a point of the slider.
  void Press(int x, int y, std::uintptr_t keys = 0) {
    hosted.Down(10 + x, 10 + y, keys);
    hosted.Up(10 + x, 10 + y);
  }
  double Position() { return slider.GetBinding().GetControlPosition(); }

  Objects::CCaptureParam param;
  Recorder rec{param};
  std::unique_ptr<Graphics::CSharedBitmap> track;
  std::unique_ptr<Graphics::CSharedBitmap> thumb = Solid(11, 11, 0xFFFF0000);
  CSkinLinearParamSlider slider;
  Hosted hosted{slider};
};

TEST(ImageSlider, PressesOnTheTrackJumpThere) {
  SliderFixture h(true);
  h.param.SetValue(0);
  h.Press(60, 5);
  EXPECT_NEAR(h.Position(), 0.55, 1e-9);
  EXPECT_EQ(h.slider.GetSliderGraphics().GetThumbPosition().x, 54) << "its centre at 59";
  EXPECT_EQ(h.rec.Take(), "begin end") << "the jump and the drag are one edit";
  h.Press(2, 5);
  EXPECT_DOUBLE_EQ(h.Position(), 0) << "inside the margin before";
  h.Press(108, 5);
  EXPECT_DOUBLE_EQ(h.Position(), 1);

  SliderFixture v(false);
  v.param.SetValue(0.5);
  v.Press(5, 5);
  EXPECT_DOUBLE_EQ(v.Position(), 1);
  v.Press(5, 105);
  EXPECT_DOUBLE_EQ(v.Position(), 0);
}

TEST(ImageSlider, ThePressOnTheThumbKeepsTheValueAndDrags) {
  SliderFixture h(true);
  h.param.SetValue(0.2);
  const int thumbX = h.slider.GetSliderGraphics().GetThumbPosition().x;
  EXPECT_EQ(h.slider.GetMouseControl().IsDragging(), false);
  h.hosted.Down(10 + thumbX + 3, 15);
  EXPECT_DOUBLE_EQ(h.param.GetValue(), 0.2);
  EXPECT_TRUE(h.slider.GetMouseControl().IsDragging());
  h.hosted.Move(10 + thumbX + 13, 15, true);
  EXPECT_NEAR(h.param.GetValue(), 0.3, 1e-9) << "10 px of the 100 px usable length";
  h.hosted.Up(10 + thumbX + 13, 15);
  EXPECT_EQ(h.rec.Take(), "begin end");

  // With Alt (the default reset key) the press resets and neither jumps nor drags.
  h.Press(60, 5, GUI::MouseKey::Control);
  h.slider.GetMouseControl().SetResetModifierKey(kModifierCtrl);
  h.param.SetValue(0.1);
  h.hosted.Down(70, 15, GUI::MouseKey::Control);
  EXPECT_DOUBLE_EQ(h.param.GetValue(), 0.5);
  EXPECT_FALSE(h.slider.GetMouseControl().IsDragging());
  h.hosted.Up(70, 15);
}

TEST(ImageSlider, PixelRangeFollowsTheTrackUntilSet) {
  SliderFixture h(true);
  h.param.SetValue(0.5);
  auto dragFromThumb = [&](int dx, std::uintptr_t keys) {
    const int thumbX = h.slider.GetSliderGraphics().GetThumbPosition().x;
    h.hosted.Down(10 + thumbX + 5, 15, keys);
    const GUI::Testing::CMouse move(GUI::Message::MouseMove, 10 + thumbX + 5 + dx, 15,
                                    GUI::MouseKey::Left | keys);
    h.hosted.Mouse().OnMouseMove(move.event);
    h.hosted.Mouse().OnMouseDrag(move.event);
    h.hosted.Up(10 + thumbX + 5 + dx, 15);
  };
  dragFromThumb(10, GUI::MouseKey::Shift);
  EXPECT_NEAR(h.param.GetValue(), 0.51, 1e-9) << "Shift: a tenth";
  h.param.SetValue(0.5);
  h.slider.SetPixelRange(200);
  dragFromThumb(20, 0);
  EXPECT_NEAR(h.param.GetValue(), 0.6, 1e-9) << "\"pixel_range\" 200";
  h.slider.GetSliderGraphics().SetSize({160, 11});
  h.param.SetValue(0.5);
  dragFromThumb(15, 0);
  EXPECT_NEAR(h.param.GetValue(), 0.6, 1e-9) << "a resize gives the range of the new track, 150";

  h.slider.Enable(false);
  EXPECT_EQ(h.slider.GetSliderGraphics().GetTrack().GetImageIndex(), 0);
  EXPECT_EQ(h.slider.GetSliderGraphics().GetThumb().GetImageIndex(), 0);
}

TEST(InvisibleSlider, JumpsOverItsSizeAndItsRangeFollowsIt) {
  Objects::CCaptureParam param;
  param.GetInfoObject().SetType(kReal);
  param.GetInfoObject().SetMax(1);
  CGUIInvisibleParamLinearSlider slider(&param);
  slider.GetBinding().SetPositionsCount(-1);
  slider.SetOrientation(true);
  slider.GetEmptyGraphics().SetSize({200, 20});
  slider.SetPixelRange(50);
  Hosted hosted{slider};
  hosted.Down(10 + 100, 15);
  EXPECT_DOUBLE_EQ(param.GetValue(), 0.5) << "a click in the middle";
  hosted.Move(10 + 110, 15, true);
  EXPECT_NEAR(param.GetValue(), 0.7, 1e-9) << "50 pixels per full range";
  hosted.Up(10 + 110, 15);
  slider.GetEmptyGraphics().SetSize({100, 20});
  hosted.Down(10 + 50, 15);
  hosted.Move(10 + 60, 15, true);
  hosted.Up(10 + 60, 15);
  EXPECT_NEAR(param.GetValue(), 0.6, 1e-9) << "then at its new width";
  param.GetInfoObject().SetDefaultValue(0.25);
  hosted.RightDown(10 + 90, 15);
  hosted.RightUp(10 + 90, 15);
  EXPECT_DOUBLE_EQ(param.GetValue(), 0.25) << "a right click resets";
}

}  // namespace
}  // namespace imageSliderTest
}  // namespace Wexel::DataModel::GUIWidgets

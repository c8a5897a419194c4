// The meters: the frame of a film strip per position and the band it draws, the images
// of the enabled and disabled states, and the linear meter's filled track.
#include <gtest/gtest.h>

#include "tests/gui/graphics/GraphicsTestSupport.h"
#include "tests/widgets/controls/HostedControl.h"
#include "widgets/controls/images/ImageMeters.h"

namespace Wexel::DataModel::GUIWidgets {
namespace {

using Objects::CCaptureParam;

// Frame k of the strip: colour 0xFF0000k0, bands along y (vertical) or x.
std::unique_ptr<Graphics::CSharedBitmap> Strip(int across, int along, int frames, bool vertical,
                                               std::uint32_t base) {
  // The along length is the strip's full length, not one frame's: a vertical strip of 20 by 500 is
  // 20 wide and 500 high.
  const int w = vertical ? across : along, h = vertical ? along : across;
  std::vector<std::uint32_t> pixels;
  // Whole division gives the band number: at 230 of 500 with 5 frames, 230 * 5 / 500 is 2, so the
  // blue byte is 0x40. Eight or more frames would fill that byte, and a ninth would spill into
  // green.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      pixels.push_back(base | std::uint32_t(((vertical ? y : x) * frames / along) * 0x20));
  return Graphics::Test::MakeBitmap(w, h, pixels);
}

TEST(ImageMeter, FramesFollowThePositionAndDrawTheirBand) {
  CCaptureParam param;
  param.GetInfoObject().SetType(kReal);
  param.GetInfoObject().SetMax(1);
  CGUIImageParamMeter meter(&param);
  CGUIImageParamMeterGraphics& g = meter.GetMeterGraphics();
  g.SetImagesCount(5);
  // 0.6 falls at 0.6 * 4 = 2.4 between the five positions and goes to 2. Cutting 0.6 * 5 down
  // would give 3, so this value tells the two rules apart.
  for (auto [value, frame] : {std::pair{0.0, 0}, {0.25, 1}, {0.5, 2}, {0.75, 3}, {1.0, 4}, {0.6, 2}}) {
    param.SetValue(value);
    EXPECT_EQ(g.GetFrameIndex(), frame) << value << (value == 0.6 ? ": quantised to five positions" : "");
  }
  for (bool vertical : {true, false}) {
    const auto enabled = Strip(20, 500, 5, vertical, 0xFF000000),
               disabled = Strip(20, 500, 5, vertical, 0xFFFF0000);
    g.SetVertical(vertical);
    g.GetCatalog().SetImage(InactiveWidget::kEnabled, *enabled, nullptr);
    g.GetCatalog().SetImage(InactiveWidget::kDisabled, *disabled, nullptr);
    // The size comes from the images, the orientation and the count together, so it is updated
    // after all three are set: 500 / 5 gives 100 along the strip.
    g.UpdateSize();
    EXPECT_EQ(g.GetSize(), vertical ? (Core::C2DSize{20, 100}) : (Core::C2DSize{100, 20}));
    param.SetValue(0.5);
    Graphics::Test::Canvas canvas(g.GetSize().width, g.GetSize().height);
    g.Draw(*canvas.surface);
    // The two opposite corners pin both ends of the band; one pixel too early would show 0x20, one
    // too late 0x60. The disabled strip has red set, so the wrong state would fail here too.
    EXPECT_EQ(canvas.Pixel(0, 0), 0xFF000040u) << "the band 200..300: frame 2";
    EXPECT_EQ(canvas.Pixel(vertical ? 19 : 99, vertical ? 99 : 19), 0xFF000040u);
  }
  // A single image leaves no steps between frames, so even the maximum must stay on frame 0.
  g.SetImagesCount(1);
  param.SetValue(1);
  EXPECT_EQ(g.GetFrameIndex(), 0);
}

TEST(ImageMeter, OnlyDisablingChangesTheImages) {
  CCaptureParam param;
  CGUIImageParamMeter meter(&param);
  CGUIImageParamLinearMeter linear(&param);
  const auto image = Strip(10, 10, 1, true, 0xFF000000);
  meter.GetMeterGraphics().GetCatalog().SetImage(1, *image, nullptr);
  meter.GetMeterGraphics().UpdateSize();
  EXPECT_FALSE(meter.IsMouseSensitive());
  EXPECT_FALSE(linear.IsMouseSensitive());
  {
    // The pointer is moved over the meter and the focus given to it, the two things that could
    // select another image in a pushable widget.
    ControlTest::Hosted hosted(meter);
    hosted.Move(12, 12);
    meter.SetFocus(true);
    EXPECT_EQ(meter.GetMeterGraphics().GetImageIndex(), InactiveWidget::kEnabled);
  }
  meter.Enable(false);
  linear.Enable(false);
  EXPECT_EQ(meter.GetMeterGraphics().GetImageIndex(), InactiveWidget::kDisabled);
  EXPECT_EQ(linear.GetMeterGraphics().GetTrack().GetImageIndex(), 0);
  meter.Enable(true);
  EXPECT_EQ(meter.GetMeterGraphics().GetImageIndex(), InactiveWidget::kEnabled);
}

TEST(ImageLinearMeter, HalfwayFillsHalfTheTrackFromTheSelectedImages) {
  CCaptureParam param;
  param.GetInfoObject().SetType(kReal);
  param.GetInfoObject().SetMax(1);
  param.SetValue(0.5);
  CGUIImageParamLinearMeter meter(&param);
  // -1 makes the position continuous, so 0.5 is not rounded to a step before the track is filled.
  meter.GetViewer().SetPositionsCount(-1);
  CGUIImageParamLinearMeterGraphics& g = meter.GetMeterGraphics();
  // One frame means band 0 throughout, so both strips are plain: black for the empty part and
  // green for the filled part.
  const auto off = Strip(4, 100, 1, false, 0xFF000000), on = Strip(4, 100, 1, false, 0xFF00FF00);
  g.GetTrack().GetUnselectedCatalog().SetImage(1, *off, nullptr);
  g.GetTrack().GetSelectedCatalog().SetImage(1, *on, nullptr);
  g.GetTrack().SetHorizontal(true);
  g.GetTrack().FitToImages();
  g.GetThumb().FitToImages();
  // The parts are fitted first, because the extent is computed from their sizes. The thumb has no
  // images here, and the canvas below is just the track's 100 x 4.
  g.SetSize(g.ComputeExtent());
  Graphics::Test::Canvas canvas(100, 4);
  g.Draw(*canvas.surface);
  // Half of 100 pixels fills columns 0 to 49; column 50 is the first empty one.
  EXPECT_EQ(canvas.Pixel(0, 1), 0xFF00FF00u);
  EXPECT_EQ(canvas.Pixel(49, 1), 0xFF00FF00u);
  EXPECT_EQ(canvas.Pixel(50, 1), 0xFF000000u);
  EXPECT_EQ(canvas.Pixel(99, 1), 0xFF000000u);
}

}  // namespace
}  // namespace Wexel::DataModel::GUIWidgets

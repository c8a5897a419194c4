// The slider and the meters drawn on image surfaces against pictures ImageMagick
// composes from the same images (crops of the selected and unselected tracks, the thumb
// laid on top, the strip's frame), with the geometry worked out by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Value.h"
#include "datamodel/CaptureParam.h"
#include "tests/gui/graphics/GraphicsTestSupport.h"
#include "tests/widgets/controls/MagickReference.h"
#include "widgets/controls/images/ImageMeters.h"
#include "widgets/controls/images/LinearMeterGraphics.h"

namespace Wexel::DataModel::GUIWidgets {
namespace {

using namespace ControlTest;
using Objects::CCaptureParam;

// Every pixel its own opaque colour: red from x, green from y, blue the base.
std::unique_ptr<Graphics::CSharedBitmap> Pattern(int w, int h, std::uint32_t blue) {
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      pixels.push_back(0xFF000000u | std::uint32_t(x * 2 % 256) << 16 | std::uint32_t(y * 20 % 256) << 8 |
                       blue);
  return Graphics::Test::MakeBitmap(w, h, pixels);
}

class CNormalState : public Core::TValue<GUI::IWidgetBase::EWidgetState, Core::CEventProvider> {
 public:
  CNormalState() : TValue(GUI::IWidgetBase::kNormal) {}
};

std::string Crop(const std::string& image, int w, int h, int x, int y) {
  return " \\( " + image + " -crop " + std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(x) +
         "+" + std::to_string(y) + " +repage \\)";
}

std::string At(int x, int y) {
  return " -geometry +" + std::to_string(x) + "+" + std::to_string(y) + " -composite";
}

// Runs convert with the arguments, and compares the drawing with what it wrote.
void ExpectMatches(const std::string& dir, Graphics::Test::Canvas& canvas, const std::string& convertArgs) {
  canvas.Save((dir + "/ours.png").c_str());
  const std::string command = "convert " + convertArgs + " " + dir + "/reference.png";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  EXPECT_EQ(DifferingPixels(dir + "/ours.png", dir + "/reference.png"), 0) << command;
}

// A horizontal 110 x 8 track, margins 5 and 5, an 11 x 11 thumb: the thumb's centre (5)
// sits on the margin, the track 2 pixels down so that the centre lines meet (3 and 5).
TEST(ControlsGolden, SliderMatchesTheComposedTrackAndThumb) {
  if (!HasImageMagick()) GTEST_SKIP() << "no ImageMagick";
  struct Case {
    double value;
    int split, thumbX;  // 5 + 100 r; trunc(99 r + 0.5) + 5 - 5
  };
  for (const Case& c : {Case{0.5, 55, 50}, Case{0.25, 30, 25}, Case{1.0, 110, 99}, Case{0.0, 0, 0}}) {
    const std::string dir = MagickDir("slider-golden");
    CCaptureParam param;
    param.GetInfoObject().SetType(kReal);
    param.GetInfoObject().SetMax(1);
    param.SetValue(c.value);
    Controls::CParamViewer viewer(&param);
    viewer.SetPositionsCount(-1);
    CNormalState state;
    CSkinParamLinearSliderGraphics g(&viewer, &state);
    const auto off = Pattern(110, 8, 0x40), on = Pattern(110, 8, 0xC0), thumb = Pattern(11, 11, 0xFF);
    for (int s = 0; s < 4; ++s) {
      g.GetTrack().GetUnselectedCatalog().SetImage(s, *off, nullptr);
      g.GetTrack().GetSelectedCatalog().SetImage(s, *on, nullptr);
      g.GetThumb().GetCatalog().SetImage(s, *thumb, nullptr);
    }
    g.GetTrack().SetHorizontal(true);
    g.GetTrack().SetMarginBefore(5);
    g.GetTrack().SetMarginAfter(5);
    g.GetTrack().FitToImages();
    g.GetThumb().FitToImages();
    g.SetSize(g.ComputeExtent());
    ASSERT_EQ(g.ComputeExtent(), (Core::C2DSize{110, 11}));
    Graphics::Test::Canvas canvas(110, 11);
    g.Draw(*canvas.surface);
    const std::string offPng = SavePNG(*off, dir + "/off.png"), onPng = SavePNG(*on, dir + "/on.png"),
                      thumbPng = SavePNG(*thumb, dir + "/thumb.png");
    std::string args = "-size 110x11 xc:none";
    if (c.split > 0) args += Crop(onPng, c.split, 8, 0, 0) + At(0, 2);
    if (c.split < 110) args += Crop(offPng, 110 - c.split, 8, c.split, 0) + At(c.split, 2);
    args += " " + thumbPng + At(c.thumbX, 0);
    ExpectMatches(dir, canvas, args);
  }
}

// The vertical linear meter fills from the bottom: margin after at the top, before at
// the bottom, 100 pixels between.
TEST(ControlsGolden, LinearMeterMatchesTheComposedTrack) {
  if (!HasImageMagick()) GTEST_SKIP() << "no ImageMagick";
  const std::string dir = MagickDir("linear-meter-golden");
  CCaptureParam param;
  param.GetInfoObject().SetType(kReal);
  param.GetInfoObject().SetMax(1);
  param.SetValue(0.3);
  CGUIImageParamLinearMeter meter(&param);
  meter.GetViewer().SetPositionsCount(-1);
  CGUIImageParamLinearMeterGraphics& g = meter.GetMeterGraphics();
  const auto off = Pattern(8, 110, 0x40), on = Pattern(8, 110, 0xC0);
  g.GetTrack().GetUnselectedCatalog().SetImage(1, *off, nullptr);
  g.GetTrack().GetSelectedCatalog().SetImage(1, *on, nullptr);
  g.GetTrack().SetMarginBefore(5);
  g.GetTrack().SetMarginAfter(5);
  g.GetTrack().FitToImages();
  g.GetThumb().FitToImages();
  g.SetSize(g.ComputeExtent());
  Graphics::Test::Canvas canvas(8, 110);
  g.Draw(*canvas.surface);
  const std::string offPng = SavePNG(*off, dir + "/off.png"), onPng = SavePNG(*on, dir + "/on.png");
  // Selected: the bottom margin and 30 of the 100 pixels, rows 75..110.
  ExpectMatches(
      dir, canvas,
      "-size 8x110 xc:none" + Crop(offPng, 8, 75, 0, 0) + At(0, 0) + Crop(onPng, 8, 35, 0, 75) + At(0, 75));
}

// Five frames in a 500-pixel strip: 0.5 shows frame 2, the band 200..300.
TEST(ControlsGolden, ImageMeterMatchesTheStripsFrame) {
  if (!HasImageMagick()) GTEST_SKIP() << "no ImageMagick";
  for (bool vertical : {true, false}) {
    const std::string dir = MagickDir("meter-golden");
    CCaptureParam param;
    param.GetInfoObject().SetType(kReal);
    param.GetInfoObject().SetMax(1);
    param.SetValue(0.5);
    CGUIImageParamMeter meter(&param);
    CGUIImageParamMeterGraphics& g = meter.GetMeterGraphics();
    g.SetImagesCount(5);
    g.SetVertical(vertical);
    const auto strip = vertical ? Pattern(20, 500, 0x80) : Pattern(500, 20, 0x80);
    g.GetCatalog().SetImage(InactiveWidget::kEnabled, *strip, nullptr);
    g.UpdateSize();
    const Core::C2DSize size = g.GetSize();
    Graphics::Test::Canvas canvas(size.width, size.height);
    g.Draw(*canvas.surface);
    const std::string png = SavePNG(*strip, dir + "/strip.png");
    ExpectMatches(dir, canvas, vertical ? Crop(png, 20, 100, 0, 200) : Crop(png, 100, 20, 200, 0));
  }
}

}  // namespace
}  // namespace Wexel::DataModel::GUIWidgets

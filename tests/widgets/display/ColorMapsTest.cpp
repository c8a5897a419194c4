// The two-colour scale against Python's colorsys (hue x 6, value x 255), the colour bar
// and the surface colour map drawn on cairo image surfaces, with premultiplied pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "datamodel/CaptureFunction.h"
#include "math/FormulaBuilder.h"
#include "tests/gui/graphics/GraphicsTestSupport.h"
#include "widgets/display/ColorMaps.h"

namespace Wexel::DataModel::GUIWidgets {
namespace {

using Graphics::CRGBColor;
using Graphics::Test::Canvas;

// Checks the colour conversions as plain functions, then draws the bar and the surface map onto
// image surfaces and compares pixels. ScaleBar and Map each hold the data together with the widget
// that shows it, so a test changes settings, draws onto a Canvas of the widget's size and reads
// pixels back. A pixel is a 32-bit word with alpha in the top byte, then red, green and blue;
// Channel shifts the wanted byte down and masks it. Colours in a pixel are already multiplied by
// alpha, which is why half-opaque results look darker than the colour that was set.
int Channel(std::uint32_t pixel, int shift) { return int(pixel >> shift & 0xFF); }

TEST(HSVColorScale, ConvertsLikeColorsys) {
  struct Case {
    CRGBColor color;
    double hue, saturation, value;
  };
  // Hue counts sixths of the circle from red, and value stays on the 0 to 255 scale. For (200,
  // 100, 50) the spread is 200 - 50 = 150, so saturation is 150 / 200 = 0.75 and hue is (100 - 50)
  // / 150 = 0.333. Greys and black have no spread, and black also has a maximum of 0, so both
  // divisions need a defined result: 0.
  const Case cases[] = {
      {{255, 0, 0}, 0, 1, 255},
      {{0, 255, 0}, 2, 1, 255},
      {{0, 0, 255}, 4, 1, 255},
      {{255, 255, 0}, 1, 1, 255},
      {{0, 255, 255}, 3, 1, 255},
      {{255, 0, 255}, 5, 1, 255},
      {{128, 128, 128}, 0, 0, 128},
      {{200, 100, 50}, 0.33333333333333337, 0.75, 200},
      {{10, 20, 200}, 3.947368421052632, 0.95, 200},
      {{255, 128, 0}, 0.5019607843137255, 1, 255},
      {{0, 0, 0}, 0, 0, 0},
      {{51, 204, 153}, 2.6666666666666665, 0.75, 204},
  };
  for (const Case& c : cases) {
    const CHSV hsv = ToHSV(c.color);
    EXPECT_NEAR(hsv.hue, c.hue, 1e-12)
        << int(c.color.red) << "," << int(c.color.green) << "," << int(c.color.blue);
    EXPECT_NEAR(hsv.saturation, c.saturation, 1e-12);
    EXPECT_NEAR(hsv.value, c.value, 1e-12);
  }
  struct Back {
    CHSV hsv;
    double r, g, b;  // colorsys, before truncation
  };
  // In {4.5, 0.5, 200} blue holds the full value, green drops to 200 x (1 - 0.5) = 100, and red is
  // halfway between them at 150.
  const Back backs[] = {{{0.5, 1, 255}, 255, 127.5, 0},
                        {{3, 1, 255}, 0, 255, 255},
                        {{4.5, 0.5, 200}, 150, 100, 200},
                        {{1.25, 0.8, 100}, 80, 100, 20},
                        {{5.9, 0.3, 250}, 250, 175, 182.5}};
  for (const Back& b : backs) {
    const CRGBColor c = FromHSV(b.hsv);
    // One step of tolerance covers the loss to whole channels, such as 127.5 becoming 127.
    EXPECT_LE(std::abs(c.red - b.r), 1) << b.hsv.hue;
    EXPECT_LE(std::abs(c.green - b.g), 1) << b.hsv.hue;
    EXPECT_LE(std::abs(c.blue - b.b), 1) << b.hsv.hue;
  }
}

TEST(HSVColorScale, InterpolatesStraightAndClamps) {
  CHSVColorScale scale;
  // The straight mean of hues 5.5 and 0.5 is 3, which is cyan. Going the short way round the
  // circle would pass through red at 0 instead.
  scale.SetLowColor(FromHSV({5.5, 1, 255}));
  scale.SetHighColor(FromHSV({0.5, 1, 255}));
  const CRGBColor middle = scale.Map(0.5);
  EXPECT_LE(middle.red, 2) << "the hues meet at cyan, not red";
  EXPECT_GE(middle.green, 250);
  EXPECT_GE(middle.blue, 250);
  // Positions outside 0 to 1 take the nearer end. NaN compares false with everything, so it needs
  // its own outcome, and that is the low end.
  const CRGBColor low = scale.Map(-5), high = scale.Map(7), nan = scale.Map(std::nan(""));
  EXPECT_EQ(low, scale.Map(0));
  EXPECT_EQ(high, scale.Map(1));
  EXPECT_EQ(nan, scale.Map(0));
  double r, g, b;
  // Both end colours lose the same half step in 8 bits, which moves their hues to about 5.502 and
  // 0.498. The shifts cancel, the mean stays at 3, and green is still full there.
  scale.MapToUnit(0.5, r, g, b);
  EXPECT_NEAR(g, 1.0, 1e-9);
}

TEST(HSVColorScale, PremultipliedPixels) {
  EXPECT_EQ(PremultipliedPixel({255, 255, 255}, 255), 0xFFFFFFFFu);
  // Alpha 128 is 0x80; red becomes 255 x 128 / 255 = 128 (0x80) and green 128 x 128 / 255 = 64
  // (0x40).
  EXPECT_EQ(PremultipliedPixel({255, 128, 0}, 128), 0x80804000u);
  EXPECT_EQ(PremultipliedPixel({10, 20, 30}, 0), 0u);
  // 0.5 x 255 is 127.5 and goes up to 128, unlike the colour channels, which are truncated.
  EXPECT_EQ(AlphaOfOpacity(0.5), 128);
  EXPECT_EQ(AlphaOfOpacity(7), 255);
  EXPECT_EQ(AlphaOfOpacity(std::nan("")), 0);
}

// The bar is bound to the address of info, so info is declared first: it is built before the bar
// and destroyed after it. The last constructor argument of info is the default value, set here to
// the minimum.
struct ScaleBar {
  ScaleBar(int width, int height, double min = 0, double max = 1) : info(kReal, min, max, min), bar(&info) {
    bar.GetDrawing().SetSize({width, height});
  }
  Objects::CParamInfo info;
  CGUIColorScaleViewer bar;
};

TEST(ColorScale, ThreePositionsAreThreeGreysStretchedSmoothly) {
  ScaleBar s(200, 10);
  s.bar.GetConfig().SetPositionsCount(3);
  Canvas canvas(200, 10);
  s.bar.GetDrawing().Draw(*canvas.surface);
  EXPECT_EQ(s.bar.GetDrawing().GetLastSamples(), 3);
  // The cast serves reading only. This image holds the samples before stretching, one pixel for
  // each of the three positions 0, 0.5 and 1.
  auto& image = const_cast<CPlotImage&>(s.bar.GetDrawing().GetImage());
  EXPECT_EQ(image.Row(0)[0], 0xFF000000u);
  EXPECT_EQ(image.Row(0)[1], 0xFF7F7F7Fu) << "grey 127, truncated";
  EXPECT_EQ(image.Row(0)[2], 0xFFFFFFFFu);
  EXPECT_EQ(canvas.Pixel(0, 5), 0xFF000000u);
  EXPECT_EQ(canvas.Pixel(199, 5), 0xFFFFFFFFu);
  int previous = -1;
  for (int x = 0; x < 200; x += 10) {
    // Shift 8 picks green; in a grey pixel the three colour channels are equal, so one is enough.
    const int grey = Channel(canvas.Pixel(x, 5), 8);
    EXPECT_GE(grey, previous) << x;
    previous = grey;
  }
  EXPECT_NEAR(Channel(canvas.Pixel(100, 5), 8), 127, 3) << "a gradient, not steps";
}

TEST(ColorScale, DegenerateRangeVerticalAndOpacity) {
  // With both limits at 3 the range has no length to divide by. The last column is checked because
  // it would show the high colour in an ordinary range.
  ScaleBar flat(50, 10, 3, 3);
  flat.bar.GetDrawing().SetLowColor({255, 0, 0});
  Canvas canvas(50, 10);
  flat.bar.GetDrawing().Draw(*canvas.surface);
  EXPECT_EQ(canvas.Pixel(49, 5), 0xFFFF0000u) << "min equal to max: the low colour everywhere";

  ScaleBar vertical(10, 100);
  vertical.bar.GetDrawing().SetOrientation(1);
  Canvas tall(10, 100);
  vertical.bar.GetDrawing().Draw(*tall.surface);
  EXPECT_EQ(tall.Pixel(5, 0), 0xFFFFFFFFu) << "the high colour at the top";
  EXPECT_EQ(tall.Pixel(5, 99), 0xFF000000u);

  ScaleBar faint(20, 4);
  // The high colour is white by default, so this makes the whole bar white and leaves opacity as
  // the only influence on the pixel.
  faint.bar.GetDrawing().SetLowColor({255, 255, 255});
  faint.bar.GetDrawing().SetOpacity(0.5);
  Canvas blank(20, 4);
  faint.bar.GetDrawing().Draw(*blank.surface);
  EXPECT_EQ(blank.Pixel(10, 2), 0x80808080u) << "alpha 128 over nothing, premultiplied";

  ScaleBar huge(400, 4);
  Canvas wide(400, 4);
  huge.bar.GetDrawing().Draw(*wide.surface);
  // The request is cut to the image limit, but the samples still span the whole range: the last
  // column must stay close to white.
  huge.bar.GetConfig().SetPositionsCount(65536);
  huge.bar.GetDrawing().Draw(*wide.surface);
  EXPECT_EQ(huge.bar.GetDrawing().GetLastSamples(), kMaxImageSide) << "one image row holds the samples";
  EXPECT_GE(Channel(wide.Pixel(399, 2), 8), 250);

  CGUIColorScaleViewer unbound;
  unbound.GetDrawing().SetSize({20, 4});
  Canvas untouched(20, 4);
  unbound.GetDrawing().Draw(*untouched.surface);
  EXPECT_EQ(untouched.Pixel(10, 2), 0u) << "no description: nothing";
}

// The surface is declared before the widget that connects to it, so it outlives the widget. All
// three axes run from 0 to 1, so the formula's value is directly the fraction between the low
// colour, blue, and the high colour, red.
struct Map {
  Map(int width, int height, const char* formula = "x") {
    std::unique_ptr<Math::IBinaryFunction> f(Math::CBinaryFunctionFormulaBuilder().Build(formula));
    // release() gives up the pointer, so from here on the surface is responsible for the function.
    surface = std::make_unique<Objects::CCaptureSurface>(f.release(), 1);
    const Objects::CParamInfo unit(kReal, 0, 1, 0);
    surface->GetInfoObject().SetXInfo(unit);
    surface->GetInfoObject().SetYInfo(unit);
    surface->GetInfoObject().SetZInfo(unit);
    map.GetDrawing().SetSize({width, height});
    map.GetDrawing().SetLowColor({0, 0, 255});
    map.GetDrawing().SetHighColor({255, 0, 0});
  }
  std::unique_ptr<Objects::CCaptureSurface> surface;
  CGUISurfaceColorMap map;
};

TEST(SurfaceColorMap, SamplesAGridAndStretchesIt) {
  Map m(100, 50);
  Canvas canvas(100, 50);
  m.map.GetDrawing().Draw(*canvas.surface);
  EXPECT_EQ(canvas.Pixel(50, 25), 0xFF0000FFu) << "no surface bound: the low colour";

  m.map.GetViewer().Connect(m.surface.get());
  // Half a sample per pixel gives 100 x 0.5 = 50 columns and 50 x 0.5 = 25 rows, which are then
  // stretched to the widget.
  m.map.GetDrawing().SetSampleRate(0.5f);
  m.map.GetDrawing().Draw(*canvas.surface);
  EXPECT_EQ(m.map.GetDrawing().GetLastColumns(), 50);
  EXPECT_EQ(m.map.GetDrawing().GetLastRows(), 25);
  EXPECT_EQ(canvas.Pixel(0, 25), 0xFF0000FFu) << "x = 0 is the low colour";
  EXPECT_EQ(canvas.Pixel(99, 25), 0xFFFF0000u) << "x = 1 the high colour";

  m.map.GetViewer().GetXConfig().SetPositionsCount(5);
  m.map.GetDrawing().Draw(*canvas.surface);
  EXPECT_EQ(m.map.GetDrawing().GetLastColumns(), 5) << "a discrete axis gives its columns";
}

TEST(SurfaceColorMap, VerticalOrientationRunsXUpward) {
  Map m(40, 40);
  m.map.GetViewer().Connect(m.surface.get());
  m.map.GetDrawing().SetOrientation(1);
  Canvas canvas(40, 40);
  m.map.GetDrawing().Draw(*canvas.surface);
  EXPECT_EQ(canvas.Pixel(20, 39), 0xFF0000FFu) << "x = 0 at the bottom";
  EXPECT_EQ(canvas.Pixel(20, 0), 0xFFFF0000u) << "x = 1 at the top";

  m.map.GetDrawing().SetOrientation(0);
  m.map.GetDrawing().SetOpacity(0.5);
  // A fresh canvas is needed: half-opaque pixels drawn over the earlier opaque picture would blend
  // with it.
  Canvas blank(40, 40);
  m.map.GetDrawing().Draw(*blank.surface);
  EXPECT_EQ(blank.Pixel(39, 20), 0x80800000u) << "premultiplied: the colour at half opacity";
}

TEST(SurfaceColorMap, NonFiniteValuesAndHugeRatesStayBounded) {
  // In IEEE arithmetic this is NaN all over the unit square: 0/0 on the axes and infinity minus
  // infinity elsewhere.
  Map m(30, 30, "x/0-y/0");
  m.map.GetViewer().Connect(m.surface.get());
  m.map.GetDrawing().SetSampleRate(1e9f);
  EXPECT_EQ(m.map.GetDrawing().GetSampleRate(), kMaxSampleRate);
  Canvas canvas(30, 30);
  m.map.GetDrawing().Draw(*canvas.surface);
  // 240 columns for 30 pixels are 8 per pixel, the clamped rate; the requested rate would ask for
  // 30 billion.
  EXPECT_EQ(m.map.GetDrawing().GetLastColumns(), 240);
  EXPECT_EQ(canvas.Pixel(0, 0) >> 24, 0xFFu) << "every pixel written";
}

}  // namespace
}  // namespace Wexel::DataModel::GUIWidgets

/*
 * Draws tiny images through CImageGraphics onto canvases and checks the painted pixels in plain,
 * repeated and stretched mode, along with hit testing, opacity and redraw requests. A test sets
 * image, size and mode, then draws on a fresh canvas, so that ink from an earlier draw cannot hide
 * a gap. InkBox gives the painted extent and Pixel the exact colour. The image is read when
 * drawing rather than copied by SetImage, as the last test shows, so the tests keep it alive until
 * they have drawn.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "gui/graphics/images/Bitmap.h"
#include "gui/graphics/images/ImageGraphics.h"
#include "gui/graphics/surface/NativeBridge.h"
#include "tests/gui/graphics/GraphicsTestSupport.h"

namespace Wexel::Graphics::Test {
namespace {

// The colour expected from MakeGradient at a position: red steps with x and green with y, so every
// pixel tells where it came from. (2, 1) gives 0xFF502800. Coordinates must stay at 6 or below,
// since 7 * 40 = 280 would spill into the next channel.
std::uint32_t GradientPixel(int x, int y) {
  return 0xFF000000u | std::uint32_t(x * 40) << 16 | std::uint32_t(y * 40) << 8;
}

TEST(ImageGraphics, PlainAndTiledDrawingCoverTheAreaPixelExact) {
  auto image = MakeGradient(3, 2);
  CImageGraphics graphics;
  graphics.SetImage(*image, nullptr);
  graphics.SetSize({7, 5});

  Canvas plain(9, 9);
  graphics.Draw(*plain.surface);
  // Plain mode paints the image once at its own size, although the area is 7 by 5.
  EXPECT_EQ(InkBox(plain), (Core::C2DRectangle{0, 0, 3, 2}));
  EXPECT_EQ(plain.Pixel(2, 1), GradientPixel(2, 1));

  graphics.SetDrawMode(CImageGraphics::kRepeat);
  Canvas tiled(9, 9);
  graphics.Draw(*tiled.surface);
  EXPECT_EQ(InkBox(tiled), (Core::C2DRectangle{0, 0, 7, 5}));
  // Seven columns are two whole tiles of three and one cut tile, so the wrap and the crop are both
  // seen: (5, 3) shows image pixel (2, 1).
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_EQ(tiled.Pixel(x, y), GradientPixel(x % 3, y % 2)) << x << "," << y;

  // A smaller area crops the plain image.
  graphics.SetDrawMode(CImageGraphics::kPlain);
  graphics.SetSize({2, 1});
  Canvas cropped(4, 4);
  graphics.Draw(*cropped.surface);
  EXPECT_EQ(InkBox(cropped), (Core::C2DRectangle{0, 0, 2, 1}));
}

// An opaque picture answers opaque only where it paints all of the area: drawn plainly over a
// larger area it leaves the rest unpainted, and what lies under must be drawn there.
TEST(ImageGraphics, APlainPictureSmallerThanItsAreaIsTransparent) {
  auto image = MakeGradient(3, 2);
  CImageGraphics graphics;
  graphics.SetImage(*image, nullptr);
  // Plain drawing of the 3 by 2 image covers any area up to that size; one more column (4 by 2) or
  // row (3 by 3) is enough to turn the answer. Repeating and stretching fill 7 by 5.
  struct Case {
    Core::C2DSize size;
    int mode;
    bool transparent;
  } cases[] = {{{3, 2}, CImageGraphics::kPlain, false},  {{2, 1}, CImageGraphics::kPlain, false},
               {{4, 2}, CImageGraphics::kPlain, true},   {{3, 3}, CImageGraphics::kPlain, true},
               {{7, 5}, CImageGraphics::kRepeat, false}, {{7, 5}, CImageGraphics::kStretch, false}};
  for (const Case& c : cases) {
    graphics.SetSize(c.size);
    graphics.SetDrawMode(c.mode);
    EXPECT_EQ(graphics.IsTransparent(), c.transparent)
        << c.size.width << "x" << c.size.height << " " << c.mode;
  }
  CImageGraphics empty;
  EXPECT_TRUE(empty.IsTransparent());
}

TEST(ImageGraphics, StretchFollowsImageAndSizeChanges) {
  auto red = MakeBitmap(1, 1, {0xFFFF0000});
  auto green = MakeBitmap(1, 1, {0xFF00FF00});
  auto clear = MakeBitmap(1, 1, {0x00000000});
  CImageGraphics graphics;
  graphics.SetDrawMode(CImageGraphics::kStretch);
  graphics.SetImage(*red, nullptr);
  graphics.SetSize({4, 3});

  Canvas first(6, 6);
  graphics.Draw(*first.surface);
  EXPECT_EQ(InkBox(first), (Core::C2DRectangle{0, 0, 4, 3}));
  // The far corner of the 4 by 3 area must have the full colour, so scaling may not fade towards
  // the edges.
  EXPECT_EQ(first.Pixel(3, 2), 0xFFFF0000u);

  graphics.SetImage(*green, nullptr);  // the cache is rebuilt for a new image...
  graphics.SetSize({5, 5});            // ...and for a new size
  Canvas second(6, 6);
  graphics.Draw(*second.surface);
  EXPECT_EQ(InkBox(second), (Core::C2DRectangle{0, 0, 5, 5}));
  EXPECT_EQ(second.Pixel(4, 4), 0xFF00FF00u);

  // A transparent image replaces the old picture instead of showing it through.
  graphics.SetAlphaImage(*clear, nullptr, 255);
  Canvas third(6, 6);
  graphics.Draw(*third.surface);
  EXPECT_TRUE(InkBox(third).IsEmpty());
}

// Half opacity of a white pixel is 255 * 0.5 = 127.5, rounded to 128. Only (0, 0) is read because
// plain mode paints just that one pixel of the 2 by 2 area.
TEST(ImageGraphics, OpacityAppliesInEveryMode) {
  auto image = MakeBitmap(1, 1, {0xFFFFFFFF});
  CImageGraphics graphics;
  graphics.SetImage(*image, nullptr);
  graphics.SetSize({2, 2});
  EXPECT_TRUE(graphics.SetOpacity(0.5));
  for (int mode : {CImageGraphics::kPlain, CImageGraphics::kRepeat, CImageGraphics::kStretch}) {
    graphics.SetDrawMode(mode);
    Canvas canvas(2, 2);
    graphics.Draw(*canvas.surface);
    EXPECT_EQ(canvas.Pixel(0, 0) >> 24, 128u) << "mode " << mode;
  }
  // Beyond 1 an alpha image still draws fully, not wrapped around a byte.
  graphics.SetAlphaImage(*image, nullptr, 255);
  // 1.5 * 255 is about 382, which would become 126 if cut to a byte; the value must be limited to
  // full opacity instead.
  graphics.SetOpacity(1.5);
  Canvas canvas(2, 2);
  graphics.Draw(*canvas.surface);
  // The loop left the mode at stretch, so the one-pixel image reaches (1, 1).
  EXPECT_EQ(canvas.Pixel(1, 1), 0xFFFFFFFFu);
}

TEST(ImageGraphics, HitsFollowTheModeAndTheMask) {
  auto image = MakeGradient(2, 2);
  // White mask pixels take hits and black ones do not. Both have full alpha, so it is the mask's
  // colour that decides.
  auto mask = MakeBitmap(2, 2, {0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFFFFFFFF});
  CImageGraphics graphics;
  EXPECT_TRUE(graphics.IsTransparent());  // the initial empty alpha image
  EXPECT_FALSE(graphics.IsOpaque({0, 0}));
  graphics.SetImage(*image, mask.get());
  EXPECT_FALSE(graphics.IsTransparent());
  graphics.SetSize({6, 6});

  EXPECT_TRUE(graphics.IsOpaque({0, 0}));
  EXPECT_FALSE(graphics.IsOpaque({1, 0}));
  EXPECT_FALSE(graphics.IsOpaque({2, 2}));  // outside the image
  graphics.SetDrawMode(CImageGraphics::kRepeat);
  // Repeating maps a point back by the image size before asking the mask: (2, 2) is mask pixel (0,
  // 0), (5, 4) is (1, 0) and (5, 5) is (1, 1).
  EXPECT_TRUE(graphics.IsOpaque({2, 2}));
  EXPECT_FALSE(graphics.IsOpaque({5, 4}));
  EXPECT_TRUE(graphics.IsOpaque({5, 5}));
  graphics.SetDrawMode(CImageGraphics::kStretch);
  // Stretched to 6 by 6, each mask pixel spans 3 by 3 points, so (1, 0) now falls on the white
  // pixel (0, 0).
  EXPECT_TRUE(graphics.IsOpaque({1, 0}));
}

TEST(ImageGraphics, SizeAndRedrawRequests) {
  auto image = MakeGradient(3, 2);
  CImageGraphics graphics;
  struct Recorder : Core::TIArgCommand<const Core::C2DRectangle&> {
    std::vector<Core::C2DRectangle> rects;
    void Execute(const Core::C2DRectangle& r) override { rects.push_back(r); }
  } recorder;
  auto& redraws = recorder.rects;
  graphics.GetInvalidateEvents().AddListener(&recorder);
  graphics.SetImage(*image, nullptr);
  graphics.FitSizeToImage();
  EXPECT_EQ(graphics.GetSize(), (Core::C2DSize{3, 2}));
  graphics.SetOpacity(0.3);
  graphics.SetDrawMode(CImageGraphics::kPlain);  // unchanged
  // Neither setting the image, fitting the size, changing the opacity nor choosing the current
  // mode again sends a request; only the real mode change below does, for the whole area.
  EXPECT_TRUE(redraws.empty());
  graphics.SetDrawMode(CImageGraphics::kStretch);
  ASSERT_EQ(redraws.size(), 1u);
  EXPECT_EQ(redraws[0], (Core::C2DRectangle{0, 0, 3, 2}));
  // The recorder is declared after the graphics and is destroyed first, so it must be taken off
  // the listener list.
  graphics.GetInvalidateEvents().RemoveListener(&recorder);
}

}  // namespace
}  // namespace Wexel::Graphics::Test

namespace Wexel::Graphics {
namespace {

// The scaled copy is drawn from the image once per image or size: repainting the image's
// own pixels in between shows only after the size changes.
TEST(ImageGraphics, TheStretchedCopyIsBuiltOncePerImageAndSize) {
  CImageGraphics graphics;
  EXPECT_TRUE(graphics.IsTransparent()) << "no image yet";
  auto image = Wexel::Graphics::Test::MakeBitmap(1, 1, {0xFFFF0000});
  graphics.SetDrawMode(CImageGraphics::kStretch);
  graphics.SetImage(*image, nullptr);
  EXPECT_FALSE(graphics.IsTransparent());
  graphics.SetSize({4, 4});
  Wexel::Graphics::Test::Canvas first(4, 4);
  graphics.Draw(*first.surface);
  // Writes the pixel directly without telling the graphics, so only a rebuilt copy can show the
  // blue.
  reinterpret_cast<std::uint32_t*>(image->GetHandle()->Row(0))[0] = 0xFF0000FF;
  Wexel::Graphics::Test::Canvas second(4, 4);
  graphics.Draw(*second.surface);
  EXPECT_EQ(second.Pixel(2, 2), 0xFFFF0000u) << "the same size draws the copy made before";
  graphics.SetSize({3, 3});
  Wexel::Graphics::Test::Canvas third(4, 4);
  graphics.Draw(*third.surface);
  EXPECT_EQ(third.Pixel(1, 1), 0xFF0000FFu) << "a new size draws the image again";
}

}  // namespace
}  // namespace Wexel::Graphics

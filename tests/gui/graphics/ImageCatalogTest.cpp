/*
 * Checks an image catalog, a row of indexed slots that each hold an image with an optional mask
 * and alpha. The tests fill slots, then draw from them onto a small canvas, hit-test points or
 * read the share counts of the bitmaps. Gradient images give each pixel a colour that tells its
 * source position, so one pixel read shows which part was drawn. Empty slots and indexes outside
 * the range are tried as well.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "gui/graphics/images/Bitmap.h"
#include "gui/graphics/images/ImageCatalog.h"
#include "gui/graphics/surface/NativeBridge.h"
#include "tests/gui/graphics/GraphicsTestSupport.h"

namespace Wexel::Graphics::Test {
namespace {

TEST(ImageCatalog, EntriesDrawTheirPartWithTheirAlpha) {
  auto image = MakeGradient(4, 4);
  CImageCatalog catalog(3);
  catalog.SetImage(0, *image, nullptr);
  catalog.SetAlphaImage(1, *image, nullptr, 128);

  {  // normal entry, part (1, 1, 2, 2) at (5, 6); the request reaches past the image
    Canvas canvas(10, 10);
    // From (1, 1) only 3 x 3 of the 5 x 5 request lies in the 4 x 4 image. Canvas (5, 6) shows
    // image pixel (1, 1), 40 = 0x28, and (7, 8) shows (3, 3), 120 = 0x78.
    catalog.DrawPart(0, *canvas.surface, {1, 1, 5, 5}, {5, 6}, 1.0);
    EXPECT_EQ(canvas.Pixel(5, 6), 0xFF282800u);
    EXPECT_EQ(canvas.Pixel(7, 8), 0xFF787800u);
    EXPECT_EQ(InkBox(canvas), (Core::C2DRectangle{5, 6, 3, 3}));
  }
  {  // opacity 0.5 on a normal entry; alpha 128 times opacity 0.5 on an alpha entry
    Canvas half(2, 2), quarter(2, 2);
    // The source pixel is opaque, so the alphas are 255 * 0.5, rounded to 128, and 128 * 0.5 = 64.
    catalog.DrawPart(0, *half.surface, {3, 0, 1, 1}, {0, 0}, 0.5);
    catalog.DrawPart(1, *quarter.surface, {3, 0, 1, 1}, {0, 0}, 0.5);
    EXPECT_EQ(half.Pixel(0, 0) >> 24, 128u);
    EXPECT_EQ(quarter.Pixel(0, 0) >> 24, 64u);
  }
  {  // DrawFrom puts the image area (2, 1, 2, 3) at (1, 1); an alpha entry's own alpha is not used
    Canvas canvas(6, 6);
    catalog.DrawFrom(1, *canvas.surface, {{2, 1}, {2, 3}}, {1, 1}, 1.0);
    EXPECT_EQ(canvas.Pixel(1, 1), 0xFF502800u);
    EXPECT_EQ(canvas.Pixel(2, 3), 0xFF787800u);
    EXPECT_EQ(InkBox(canvas), (Core::C2DRectangle{1, 1, 2, 3}));
  }
  {  // no entry, index outside: nothing
    Canvas canvas(4, 4);
    // Slot 2 exists but was never set; 3 is the first index past the end.
    catalog.DrawPart(2, *canvas.surface, {0, 0, 4, 4}, {0, 0}, 1.0);
    catalog.DrawPart(3, *canvas.surface, {0, 0, 4, 4}, {0, 0}, 1.0);
    catalog.DrawFrom(-1, *canvas.surface, {{0, 0}, {4, 4}}, {0, 0}, 1.0);
    EXPECT_TRUE(InkBox(canvas).IsEmpty());
  }
}

TEST(ImageCatalog, HitTestFollowsTheMaskOrTheImageArea) {
  auto image = MakeGradient(4, 3);
  // Grey levels (r + 2g + b) / 4: 50, 51, 255 and black.
  auto mask = MakeBitmap(2, 2, {0xFF323232, 0xFF333333, 0xFFFFFFFF, 0xFF000000});
  CImageCatalog catalog(3);
  catalog.SetImage(0, *image, mask.get());
  catalog.SetImage(1, *image, nullptr);
  struct Case {
    int index;
    Core::C2DPoint point;
    Core::C2DPoint origin;
    bool hit;
  };
  // With a mask, the point less the origin picks a mask pixel: (10, 11) from (10, 10) is (0, 1),
  // level 255, a hit. Levels 50 and 51 lie on either side of the threshold. Without a mask the 4 x
  // 3 image area decides, so (3, 2) hits and (4, 0) misses.
  const Case cases[] = {
      {0, {0, 0}, {0, 0}, false},     {0, {1, 0}, {0, 0}, true},  {0, {10, 11}, {10, 10}, true},
      {0, {11, 11}, {10, 10}, false}, {0, {3, 0}, {0, 0}, false},  // outside the mask, inside the image
      {1, {3, 2}, {0, 0}, true},      {1, {4, 0}, {0, 0}, false}, {1, {-1, 0}, {0, 0}, false},
      {2, {0, 0}, {0, 0}, false},     {7, {0, 0}, {0, 0}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(catalog.HitTest(c.index, c.point, kImageHitThreshold, c.origin), c.hit)
        << c.index << " at " << c.point.x << "," << c.point.y;
}

TEST(ImageCatalog, HoldsItsOwnReferencesAndResizes) {
  auto a = MakeGradient(4, 3);
  auto b = MakeGradient(2, 2);
  {
    CDynamicImageCatalog catalog(2);
    catalog.SetImage(0, *a, nullptr);
    catalog.SetAlphaImage(1, *a, b.get(), 255);
    // The test's own reference and two entries make 3 for a; b has the test's and one as a mask.
    EXPECT_EQ(a->GetShareCount(), 3);
    EXPECT_EQ(b->GetShareCount(), 2);
    EXPECT_TRUE(catalog.IsSameImage(0, 1));
    EXPECT_FALSE(catalog.IsSameImage(0, 2));
    EXPECT_FALSE(catalog.HasAlpha(0));
    EXPECT_TRUE(catalog.HasAlpha(1));
    EXPECT_EQ(catalog.GetImage(0)->GetHandle(), a->GetHandle());

    catalog.SetImage(1, *b, nullptr);  // replacing releases the old entry's bitmaps
    EXPECT_EQ(a->GetShareCount(), 2);
    // b is released as the old mask and taken as the new image, so its count stays at 2.
    EXPECT_EQ(b->GetShareCount(), 2);

    catalog.SetCount(4);
    Core::C2DSize size;
    catalog.GetImageSize(size, 0);
    EXPECT_EQ(size, (Core::C2DSize{4, 3}));
    // The size still holds 4 x 3 from the call before, so 0 x 0 shows that an empty slot
    // overwrites it.
    catalog.GetImageSize(size, 3);
    EXPECT_EQ(size, (Core::C2DSize{0, 0}));
    EXPECT_TRUE(catalog.HasAlpha(3));
    EXPECT_EQ(catalog.GetImage(3), nullptr);

    // Shrinking drops entry 1 and with it the catalog's reference to b; entry 0 keeps a until the
    // catalog is destroyed at the end of the block.
    catalog.SetCount(1);
    EXPECT_EQ(catalog.GetCount(), 1);
    EXPECT_EQ(b->GetShareCount(), 1);
    EXPECT_EQ(catalog.GetImage(0)->GetHandle(), a->GetHandle());
  }
  EXPECT_EQ(a->GetShareCount(), 1);
}

}  // namespace
}  // namespace Wexel::Graphics::Test

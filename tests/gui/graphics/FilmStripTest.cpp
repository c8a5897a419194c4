// The film-strip drawer and the drawing surface adapted over a device context.
#include <gtest/gtest.h>

#include <memory>

#include "gui/graphics/images/Bitmap.h"
#include "gui/graphics/images/FilmStripDrawer.h"
#include "gui/graphics/surface/AdaptedCairoSurface.h"
#include "gui/graphics/surface/NativeBridge.h"
#include "tests/gui/graphics/GraphicsTestSupport.h"

namespace Wexel::Graphics::Test {
namespace {

// Frame f of the strip is filled with grey level 10 + 40 f; pixels of row or column
// index 0 of each frame are transparent.
std::unique_ptr<CSharedBitmap> MakeStrip(int frameWidth, int frameHeight, int frames, bool vertical) {
  const int width = vertical ? frameWidth : frameWidth * frames;
  const int height = vertical ? frameHeight * frames : frameHeight;
  NativeBitmap* b = CreateDIB({width, height}, 32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int frame = vertical ? y / frameHeight : x / frameWidth;
      const std::uint32_t grey = std::uint32_t(10 + 40 * frame);
      // The clear line marks where a frame begins, so a frame offset wrong by one pixel shows up
      // in the tests.
      const bool clear = (vertical ? y % frameHeight : x % frameWidth) == 0;
      reinterpret_cast<std::uint32_t*>(b->Row(y))[x] =
          clear ? 0u : 0xFF000000u | grey << 16 | grey << 8 | grey;
    }
  return std::make_unique<CSharedBitmap>(b);
}

// Must use the same formula as MakeStrip. Frame 3, for example, has the level 130, which is
// 0xFF828282.
std::uint32_t Grey(int frame) {
  const std::uint32_t g = std::uint32_t(10 + 40 * frame);
  return 0xFF000000u | g << 16 | g << 8 | g;
}

TEST(FilmStripDrawer, AVerticalStripShowsOneFrameOfItsHeight) {
  auto strip = MakeStrip(32, 32, 5, true);
  CMultiFilmStripDrawer drawer;
  drawer.m_catalog.SetCount(1);
  drawer.m_catalog.SetAlphaImage(0, *strip, strip.get(), 255);
  drawer.m_frameCount = 5;
  // The size comes from the image and the frame count, so both have to be set first: 160 rows over
  // 5 frames give 32.
  drawer.UpdateSize();
  EXPECT_EQ(drawer.GetSize(), (Core::C2DSize{32, 32}));
  drawer.SetFrameIndex(3);
  Canvas canvas(40, 40);
  drawer.Draw(*canvas.surface);
  EXPECT_EQ(canvas.Pixel(5, 5), Grey(3)) << "source rows 96 to 127";
  EXPECT_EQ(canvas.Pixel(5, 0), 0u) << "row 96 is the frame's clear row";
  EXPECT_EQ(canvas.Pixel(35, 5), 0u);
  // Hits follow the frame's mask (here the strip itself) and stop at the drawer's edge.
  EXPECT_FALSE(drawer.IsOpaque({5, 0}));
  EXPECT_TRUE(drawer.IsOpaque({5, 1}));
  // Column 32 is the first one past the frame. The strip goes on below the frame, so the hit test
  // needs these limits besides the mask.
  EXPECT_FALSE(drawer.IsOpaque({32, 5}));
  EXPECT_FALSE(drawer.IsOpaque({5, -1}));
}

TEST(FilmStripDrawer, AHorizontalStripThatDoesNotDivideEvenlyDrawsFromTheFractionalOffset) {
  auto strip = MakeStrip(33, 10, 3, false);  // 99 wide; the drawer is told 100
  // Copies the 99 columns and adds an opaque white one, so the width of 100 does not divide by 3.
  // The frame's size is the whole part, 33, while drawing steps by 33.33.
  NativeBitmap* wide = CreateDIB({100, 10}, 32);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 100; ++x)
      reinterpret_cast<std::uint32_t*>(wide->Row(y))[x] =
          x < 99 ? reinterpret_cast<std::uint32_t*>(strip->GetHandle()->Row(y))[x] : 0xFFFFFFFFu;
  CSharedBitmap image(wide);
  CMultiFilmStripDrawer drawer;
  drawer.m_catalog.SetCount(1);
  drawer.m_catalog.SetAlphaImage(0, image, &image, 255);
  drawer.m_frameCount = 3;
  drawer.m_vertical = 0;
  drawer.UpdateSize();
  EXPECT_EQ(drawer.GetSize(), (Core::C2DSize{33, 10}));
  drawer.SetFrameIndex(2);
  // The hit test starts at source x 66 (integer division), where frame 2's clear
  // column is; drawing starts at 66.67, between it and the next column.
  EXPECT_FALSE(drawer.IsOpaque({0, 5}));
  EXPECT_TRUE(drawer.IsOpaque({1, 5}));
  Canvas canvas(40, 10);
  drawer.Draw(*canvas.surface);
  // The first pixel's centre samples at about 67.17, between the clear column's centre at 66.5 and
  // the grey one's at 67.5, so its alpha lies strictly between the two ends.
  EXPECT_GT(canvas.Pixel(0, 5) >> 24, 0u);
  EXPECT_LT(canvas.Pixel(0, 5) >> 24, 255u) << "a third of the clear column blends in";
  // Further in, both blended columns have the same grey, so the result is exact again.
  EXPECT_EQ(canvas.Pixel(10, 5), Grey(2));
}

TEST(FilmStripDrawer, ChangesRedrawOnlyWhenTheyShowSomethingElse) {
  auto strip = MakeStrip(8, 8, 2, true);
  CMultiFilmStripDrawer drawer;
  drawer.m_catalog.SetCount(3);
  drawer.m_catalog.SetImage(0, *strip, nullptr);
  drawer.m_catalog.SetImage(1, *strip, nullptr);
  // The pixels equal those of the first strip but the native bitmap is another one, so the redraw
  // expected below follows from the image's identity and not from its content.
  auto other = MakeStrip(8, 8, 2, true);
  drawer.m_catalog.SetImage(2, *other, nullptr);
  drawer.m_frameCount = 2;
  drawer.UpdateSize();
  int redraws = 0;
  // A listener that counts invalidations into the test's own variable and ignores the area.
  struct Count : Core::TIArgCommand<const Core::C2DRectangle&> {
    int& n;
    explicit Count(int& c) : n(c) {}
    void Execute(const Core::C2DRectangle&) override { ++n; }
  } count(redraws);
  drawer.GetInvalidateEvents().AddListener(&count);
  drawer.SetImageIndex(1);
  EXPECT_EQ(redraws, 0) << "the same native image";
  drawer.SetImageIndex(2);
  EXPECT_EQ(redraws, 1);
  // The first call moves from frame 0 to 1 and redraws; the repeat changes nothing and must not
  // count.
  drawer.SetFrameIndex(1);
  drawer.SetFrameIndex(1);
  EXPECT_EQ(redraws, 2);
  // The listener lives on the stack and is destroyed before the drawer, so it is taken off while
  // both still exist.
  drawer.GetInvalidateEvents().RemoveListener(&count);
  drawer.m_frameCount = 0;  // never divides by it
  drawer.UpdateSize();
  Canvas canvas(8, 8);
  drawer.Draw(*canvas.surface);
  // With a frame count of 0 the whole strip, 8 x 16, serves as the size.
  EXPECT_EQ(drawer.GetSize(), (Core::C2DSize{8, 16}));
}

TEST(AdaptedCairoSurface, HandsItsDeviceContextBackOnceFlushed) {
  EXPECT_EQ(CreateAdaptedSurface(nullptr), nullptr);
  NativeDC* dc = CreateMemoryDC();
  NativeBitmap* bitmap = CreateDIB({4, 4}, 32);
  // The bitmap selected before is kept so that it can be put back at the end.
  NativeBitmap* previous = SelectBitmap(dc, bitmap);
  std::unique_ptr<IAdaptedDrawSurface> surface(CreateAdaptedSurface(dc));
  ASSERT_NE(surface, nullptr);
  surface->GetSource().SetRGB(0, 1, 0);
  surface->Paint();
  // Detaching ends the surface's use of the device context and completes pending drawing, so the
  // bitmap's memory can be read directly on the next line.
  EXPECT_EQ(surface->DetachNativeContext(), dc);
  EXPECT_EQ(reinterpret_cast<std::uint32_t*>(bitmap->Row(2))[2], 0xFF00FF00u);
  // The context is handed back once; a second call has nothing left to give.
  EXPECT_EQ(surface->DetachNativeContext(), nullptr);
  surface.reset();
  // The old bitmap goes back in first, so the test's own bitmap is no longer selected when it is
  // deleted.
  SelectBitmap(dc, previous);
  ReleaseNativeDC(dc);
  DeleteNativeObject(bitmap);
}

}  // namespace
}  // namespace Wexel::Graphics::Test

/*
 * Checks clip regions, offscreen buffers and the base class of drawing objects. Region results are
 * compared through their bounding rectangles, given as x, y, width and height. Drawing results are
 * read back as 32-bit pixels, from a Canvas or straight from the offscreen buffer, where a zero
 * pixel means that nothing was painted.
 */
#include <gtest/gtest.h>

#include <memory>

#include "GraphicsTestSupport.h"
#include "gui/graphics/surface/Drawer.h"
#include "gui/graphics/surface/Offscreen.h"
#include "gui/graphics/surface/Region.h"

namespace Wexel::Graphics::Test {
namespace {

Core::C2DRectangle Bounds(const ISimple2DRegion& r) {
  Core::C2DRectangle b;
  return r.GetBounds(b);
}

TEST(Region, Operations) {
  CSimple2DRegion r({10, 20, 30, 40});
  EXPECT_EQ(Bounds(r), Core::C2DRectangle(10, 20, 30, 40));
  EXPECT_FALSE(r.IsEmpty());
  Core::C2DRectangle out;
  // The region spans x 10 to 40 and y 20 to 60, so the query up to 15 and 25 leaves 5 by 5 at its
  // corner.
  EXPECT_EQ(r.GetIntersectionBounds(out, {0, 0, 15, 25}), Core::C2DRectangle(10, 20, 5, 5));
  r.GetIntersectionBounds(out, {100, 100, 5, 5});
  EXPECT_TRUE(out.width == 0 || out.height == 0);
  EXPECT_EQ(Bounds(r), Core::C2DRectangle(10, 20, 30, 40));  // unchanged
  std::unique_ptr<ISimple2DRegion> copy(r.Clone());
  // Cuts x to 20..40 and y to 30..35. The clone taken before must keep the old bounds, which shows
  // that it shares no state.
  r.Intersect({20, 30, 100, 5});
  EXPECT_EQ(Bounds(r), Core::C2DRectangle(20, 30, 20, 5));
  r.Offset({-20, 5});
  EXPECT_EQ(Bounds(r), Core::C2DRectangle(0, 35, 20, 5));
  EXPECT_EQ(Bounds(*copy), Core::C2DRectangle(10, 20, 30, 40));
  r.Intersect({500, 500, 1, 1});
  EXPECT_TRUE(r.IsEmpty());
  EXPECT_EQ(Bounds(r), Core::C2DRectangle(0, 0, 0, 0));
  EXPECT_TRUE(CSimple2DRegion(Core::C2DRectangle{5, 5, 0, 10}).IsEmpty());
}

TEST(Offscreen, DrawsIntoItsBufferAndIsEmptyWithoutOne) {
  // A zero width gives no buffer, and the size then reads 0 by 0 instead of the requested 0 by 5.
  CDDBOffscreen none({0, 5}, nullptr);
  EXPECT_EQ(none.GetHandle(), nullptr);
  EXPECT_EQ(none.CreateDrawSurface(nullptr), nullptr);
  EXPECT_EQ(none.GetSize(), Core::C2DSize(0, 0));
  Canvas screen(4, 4);
  CDDBOffscreen off({3, 2}, screen.surface.get());
  EXPECT_EQ(off.GetSize(), Core::C2DSize(3, 2));
  std::unique_ptr<IDrawSurface> s(off.CreateDrawSurface(nullptr));
  ASSERT_TRUE(s);
  s->GetSource().SetRGB(0, 0, 1);
  s->Paint();
  // Pending drawing must reach the buffer before its memory is read directly.
  s->Flush();
  EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(off.GetHandle()->Row(1))[2], 0xFF0000FFu);
}

// A solid drawing object removes its area from the clip; a transparent one does not.
struct Solid : C2DGraphicsBase {
  bool transparent = false;
  void Draw(IDrawSurface&) override {}
  bool IsOpaque(const Core::C2DPoint&) override { return true; }
  bool IsTransparent() override { return transparent; }
};

TEST(GraphicsBase, ExcludeOpaqueAreaAndInvalidation) {
  Solid g;
  g.SetSize({4, 4});
  Canvas c(20, 20);
  // The object covers x and y from 2 to 5, but the given area ends at x 4. Pixel (5, 3) therefore
  // lies in the object and is still painted, while (3, 3) is clipped out.
  g.ExcludeOpaqueArea(*c.surface, {2, 2}, {0, 0, 5, 20});  // only x 2..4 remains of it
  c.surface->Paint();
  EXPECT_EQ(c.Pixel(3, 3), 0u);
  EXPECT_EQ(c.Pixel(5, 3), 0xFF000000u);
  EXPECT_EQ(c.Pixel(1, 3), 0xFF000000u);
  Canvas t(20, 20);
  g.transparent = true;
  g.ExcludeOpaqueArea(*t.surface, {2, 2}, {0, 0, 20, 20});
  t.surface->Paint();
  EXPECT_EQ(t.Pixel(3, 3), 0xFF000000u);
  EXPECT_FALSE(g.SetOpacity(0.5));

  struct Last : Core::TIArgCommand<const Core::C2DRectangle&> {
    // Starts at values no real notice would carry, so a missing call fails the check.
    Core::C2DRectangle rect{-1, -1, -1, -1};
    void Execute(const Core::C2DRectangle& r) override { rect = r; }
  } last;
  g.GetInvalidateEvents().AddListener(&last);
  g.InvalidateAll();
  EXPECT_EQ(last.rect, Core::C2DRectangle(0, 0, 4, 4));
  g.GetInvalidateEvents().RemoveListener(&last);
}

}  // namespace
}  // namespace Wexel::Graphics::Test

/*
 * Draws through the drawing-surface interface onto small in-memory canvases and compares the
 * resulting pixels, extents and cairo state with values worked out by hand. The usual path is to
 * set source, transformation and settings, build a path, fill or stroke it, then read pixels back.
 * Shapes mostly lie on whole pixel edges, so exact equality is possible; tolerances appear where
 * curves, gradients or font units bring in rounding. Some checks go past the interface to the
 * cairo context underneath, for its matrix, status or current point. The text tests near the end
 * share a helper that fixes font face, size and metrics options.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "GraphicsTestSupport.h"
#include "gui/graphics/surface/CairoDrawSurface.h"
#include "gui/graphics/text/Font.h"

namespace Wexel::Graphics::Test {
namespace {

// Pixels are compared as 0xAARRGGBB with the colour premultiplied by alpha, so red at half opacity
// reads 0x80800000 and not 0x80FF0000.
constexpr std::uint32_t kBlack = 0xFF000000, kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;
constexpr std::uint32_t kClear = 0;

TEST(DrawSurface, FreshSurfaceHasLibraryDefaults) {
  Canvas c(8, 8);
  cairo_t* cr = c.Context();
  EXPECT_EQ(cairo_get_line_width(cr), 2.0);
  EXPECT_EQ(cairo_get_operator(cr), CAIRO_OPERATOR_OVER);
  EXPECT_EQ(cairo_get_fill_rule(cr), CAIRO_FILL_RULE_WINDING);
  EXPECT_DOUBLE_EQ(cairo_get_tolerance(cr), 0.1);
  EXPECT_TRUE(c.surface->GetClipping().IsInClip(0, 0));
  EXPECT_TRUE(c.surface->GetClipping().IsInClip(7.5, 7.5));
  c.surface->Paint();  // opaque black source
  EXPECT_EQ(c.Pixel(3, 3), kBlack);
}

TEST(DrawSurface, FillKeepsPathForStrokeAndRectangleIsPixelExact) {
  Canvas c(20, 20);
  IDrawSurface& s = *c.surface;
  s.GetSource().SetRGB(1, 0, 0);
  // The arguments are x, y, width and height, so this covers columns 2 to 6 and rows 3 to 6.
  // Whole-number edges leave no partly covered pixels, which is what allows the exact comparison
  // below.
  s.GetPath().Rectangle(2, 3, 5, 4);
  s.FillPath();
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      ASSERT_EQ(c.Pixel(x, y), (x >= 2 && x < 7 && y >= 3 && y < 7) ? kRed : kClear) << x << "," << y;
  // The path survives the fill: a 1-wide stroke of it in blue covers the rectangle's edges.
  s.GetSource().SetRGB(0, 0, 1);
  // A stroke lies half on each side of its path. At width 2 the left edge x = 2 paints columns 1
  // and 2 and the top edge y = 3 paints rows 2 and 3, so (1, 2) is the outer corner.
  s.GetSettings().SetLineWidth(2);
  s.StrokePath();
  EXPECT_EQ(c.Pixel(1, 2), kBlue);  // outside corner
  EXPECT_EQ(c.Pixel(4, 5), kRed);   // inside, untouched
  EXPECT_EQ(c.Pixel(7, 6), kBlue);  // right edge
}

TEST(DrawSurface, OneWideLineAtPixelCentresCoversOneRow) {
  Canvas c(12, 6);
  IDrawSurface& s = *c.surface;
  s.GetSettings().SetLineWidth(1);
  s.GetSource().SetRGB(0, 1, 0);
  // A 1-wide line at y = 2.5 spans y 2 to 3, exactly row 2. At y = 2 it would spread half coverage
  // over rows 1 and 2. The default butt caps end it at x = 1 and x = 9, so column 8 is the last
  // one painted.
  s.GetPath().MoveTo(1, 2.5);
  s.GetPath().LineTo(9, 2.5);
  s.StrokePath();
  for (int x = 0; x < 12; ++x) {
    EXPECT_EQ(c.Pixel(x, 2), (x >= 1 && x < 9) ? kGreen : kClear) << x;
    EXPECT_EQ(c.Pixel(x, 1), kClear);
    EXPECT_EQ(c.Pixel(x, 3), kClear);
  }
}

TEST(DrawSurface, FilledArcCoversTheDiscArea) {
  Canvas c(64, 64);
  IDrawSurface& s = *c.surface;
  // Angles are in degrees here, unlike cairo's own radians.
  s.GetPath().Arc(32, 32, 20, 0, 360);
  s.FillPath();
  double covered = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // The source is the default opaque black, so a pixel's alpha is the share of it that the
      // disc covers.
      const double a = (c.Pixel(x, y) >> 24) / 255.0;
      covered += a;
      // Distance is taken from the pixel's centre. Pixels between 19 and 21 from the middle may be
      // cut by the edge of radius 20, so they count towards the sum but are not checked singly.
      const double d = std::hypot(x + 0.5 - 32, y + 0.5 - 32);
      if (d < 19) {
        ASSERT_EQ(a, 1.0);
      }
      if (d > 21) {
        ASSERT_EQ(a, 0.0);
      }
    }
  // The coverage adds up to the disc's area, pi times 20 squared or about 1256.6. The margin of 4
  // allows for flattened curves and alpha rounded to 8 bits.
  EXPECT_NEAR(covered, M_PI * 400, 4.0);
  // A half arc of decreasing angle from 0 to -180 fills the upper half only.
  Canvas h(64, 64);
  // Angles grow towards positive y, which is downwards, so going from 0 to -180 passes -90 above
  // the centre. The two probes lie 12 pixels above and 12 below it.
  h.surface->GetPath().ArcNegative(32, 32, 20, 0, -180);
  h.surface->FillPath();
  EXPECT_EQ(h.Pixel(32, 20) >> 24, 255u);
  EXPECT_EQ(h.Pixel(32, 44) >> 24, 0u);
}

// Returns the matrix that a single rotation leaves on a fresh canvas. It is copied out by value,
// as the canvas and its context end with the function.
cairo_matrix_t MatrixAfterRotate(double degrees) {
  Canvas c(4, 4);
  c.surface->GetTransform().Rotate(degrees);
  cairo_matrix_t m;
  cairo_get_matrix(c.Context(), &m);
  return m;
}

// Compared with EXPECT_EQ on purpose: the cosine of a quarter turn computed in radians is about
// 6e-17 and not 0, which would put rectangle edges slightly off the pixel grid. The angles -90,
// 450 and 720 show that negative angles and those beyond a full turn get the same exact values.
TEST(DrawSurface, QuarterTurnsAreExactMatrices) {
  struct Case {
    // The order is that of cairo's matrix: x' = xx * x + xy * y and y' = yx * x + yy * y. A turn
    // by 90 thus sends (1, 0) to (0, 1).
    double degrees, xx, yx, xy, yy;
  } cases[] = {{90, 0, 1, -1, 0},  {180, -1, 0, 0, -1}, {270, 0, -1, 1, 0}, {-90, 0, -1, 1, 0},
               {450, 0, 1, -1, 0}, {720, 1, 0, 0, 1},   {0, 1, 0, 0, 1},    {360, 1, 0, 0, 1}};
  for (const Case& k : cases) {
    const cairo_matrix_t m = MatrixAfterRotate(k.degrees);
    EXPECT_EQ(m.xx, k.xx) << k.degrees;
    EXPECT_EQ(m.yx, k.yx) << k.degrees;
    EXPECT_EQ(m.xy, k.xy) << k.degrees;
    EXPECT_EQ(m.yy, k.yy) << k.degrees;
  }
  const cairo_matrix_t m = MatrixAfterRotate(30);
  EXPECT_NEAR(m.yx, 0.5, 1e-15);
  // A rotated fill lands where the exact matrix puts it: (2, 1, 3, 2) turned by 90
  // degrees covers x in [-3, -1], y in [2, 5].
  Canvas c(10, 10);
  // The transformation set last applies to the points first, so the rectangle is turned and then
  // moved by 5. It ends up at x 2 to 4 and y 2 to 5, which makes (4, 3) and (2, 5) the first
  // pixels outside. With the two calls swapped it would land elsewhere.
  c.surface->GetTransform().Translate(5, 0);
  c.surface->GetTransform().Rotate(90);
  c.surface->GetPath().Rectangle(2, 1, 3, 2);
  c.surface->FillPath();
  EXPECT_EQ(c.Pixel(2, 2), kBlack);
  EXPECT_EQ(c.Pixel(3, 4), kBlack);
  EXPECT_EQ(c.Pixel(4, 3), kClear);
  EXPECT_EQ(c.Pixel(2, 5), kClear);
}

TEST(DrawSurface, DeviceScaleFollowsTheTransformation) {
  Canvas c(4, 4);
  c.surface->GetTransform().Scale(2, 3);
  XYCoordinates d = c.surface->GetDeviceScale();
  EXPECT_EQ(d.x, 2);
  EXPECT_EQ(d.y, 3);
  Canvas r(4, 4);
  r.surface->GetTransform().Rotate(90);
  d = r.surface->GetDeviceScale();
  // The scale is signed and not a length. The vector (1, 1) turned by 90 degrees becomes (-1, 1),
  // so a caller that needs a magnitude has to take the absolute value.
  EXPECT_EQ(d.x, -1);
  EXPECT_EQ(d.y, 1);
}

TEST(DrawSurface, RestoreBringsBackStateButKeepsPathAndMask) {
  Canvas c(10, 10);
  IDrawSurface& s = *c.surface;
  std::unique_ptr<IDrawPattern> mask(s.GetPatterns().NewRGBA(0, 0, 0, 0.5));
  mask->SelectAsMask();
  s.SaveState();
  s.GetSource().SetRGB(1, 0, 0);
  s.GetTransform().Translate(5, 5);
  s.GetPath().Rectangle(0, 0, 2, 2);  // device (5,5)-(7,7)
  // Without this the extents below would still include the 2 x 2 rectangle, since a new rectangle
  // is added to the path already there.
  s.GetPath().Clear();
  s.GetPath().Rectangle(0, 0, 1, 1);  // device (5,5)-(6,6)
  // Clipping keeps the path, which is why its extents can still be read after the restore.
  s.ClipWithPath();
  s.RestoreState();
  // Clip gone, transformation gone, source black again, path still the one rectangle.
  EXPECT_TRUE(s.GetClipping().IsInClip(0, 0));
  double x1, y1, x2, y2;
  // Cairo holds the path in device space, outside the saved state. With the translation undone,
  // user and device coordinates agree again, so the unit rectangle drawn at the origin now reads
  // as (5, 5) to (6, 6).
  s.GetPath().GetExtents(x1, y1, x2, y2);
  EXPECT_EQ(x1, 5);
  EXPECT_EQ(y1, 5);
  EXPECT_EQ(x2, 6);
  EXPECT_EQ(y2, 6);
  mask.reset();  // the surface keeps its own reference
  // The mask was selected before the save and still applies. Opaque black through alpha 0.5 gives
  // 127.5, rounded to 0x80, with colour channels of 0.
  s.PaintWithMask();
  EXPECT_EQ(c.Pixel(0, 0), 0x80000000u);
}

TEST(DrawSurface, PaintWithMaskWithoutMaskPaints) {
  Canvas c(4, 4);
  c.surface->GetSource().SetRGB(0, 0, 1);
  c.surface->PaintWithMask();
  EXPECT_EQ(c.Pixel(2, 2), kBlue);
}

TEST(DrawSurface, PaintWithAlphaAndClip) {
  Canvas c(10, 10);
  IDrawSurface& s = *c.surface;
  s.GetPath().Rectangle(2, 2, 4, 3);
  s.ClipWithPath();
  // The clip is reported as origin and size, not as two corners: columns 2 to 5 and rows 2 to 4
  // give the size 4 x 3.
  const Rectangle e = s.GetClipping().GetClipExtents();
  EXPECT_EQ(e.origin.x, 2);
  EXPECT_EQ(e.origin.y, 2);
  EXPECT_EQ(e.size.x, 4);
  EXPECT_EQ(e.size.y, 3);
  EXPECT_TRUE(s.GetClipping().IsInClip(3, 3));
  EXPECT_FALSE(s.GetClipping().IsInClip(1, 3));
  s.GetSource().SetRGB(1, 0, 0);
  s.PaintWithAlpha(0.5);
  // Red is premultiplied, so both the alpha and the red channel become 0x80. Column 6 is the first
  // one right of the clip and stays clear.
  EXPECT_EQ(c.Pixel(3, 3), 0x80800000u);
  EXPECT_EQ(c.Pixel(1, 1), kClear);
  EXPECT_EQ(c.Pixel(6, 3), kClear);
}

TEST(DrawSurface, GroupBecomesAPatternThatDrawsItsContent) {
  Canvas c(10, 10);
  IDrawSurface& s = *c.surface;
  s.GetSource().SetRGB(0, 1, 0);
  // Until the matching pop, drawing goes to a temporary surface. Push and pop also save and
  // restore the state, so the red chosen inside the group is gone afterwards and green is the
  // source again.
  s.PushGroup();
  s.GetSource().SetRGB(1, 0, 0);
  s.GetPath().Rectangle(0, 0, 5, 10);
  s.FillPath();
  // The popped pattern belongs to the caller, hence the unique_ptr.
  std::unique_ptr<IDrawPattern> group(s.PopGroup());
  ASSERT_TRUE(group);
  EXPECT_EQ(c.Pixel(1, 1), kClear);  // nothing reached the target yet
  // The source is what it was before the group.
  s.Paint();
  EXPECT_EQ(c.Pixel(7, 1), kGreen);
  group->SelectAsSource();
  s.Paint();
  EXPECT_EQ(c.Pixel(1, 1), kRed);
  EXPECT_EQ(c.Pixel(7, 1), kGreen);  // the group's transparent half painted over nothing
  // This has to come last in the test: a cairo error is sticky, and a context in that state
  // ignores further drawing.
  EXPECT_EQ(s.PopGroup(), nullptr);  // a pop without a push fails without a crash
  s.Paint();                         // the context is in its error state now
}

TEST(DrawSurface, LinearGradientExtendModes) {
  // A gradient from black at x = 0 to white at x = 10, read at x = 15 (beyond the end)
  // and x = -5: pad keeps the end colours, repeat wraps, reflect mirrors, none is clear.
  struct Case {
    PatternExtend extend;
    // One unit of x is worth 255 / 10 = 25.5 grey levels. Repeat takes both 15.5 and -4.5 to 5.5,
    // about 140; reflect takes both to 4.5, about 115. The value -1 marks the case where the pixel
    // must be transparent.
    int after, before;  // grey level at centre x = 15.5 and x = -4.5 (shifted canvas)
  } cases[] = {{kExtendPad, 255, 0},
               {kExtendRepeat, int(std::lround(5.5 * 25.5)), int(std::lround(5.5 * 25.5))},
               {kExtendReflect, int(std::lround(4.5 * 25.5)), int(std::lround(4.5 * 25.5))},
               {kExtendNone, -1, -1}};
  for (const Case& k : cases) {
    Canvas c(30, 1);
    IDrawSurface& s = *c.surface;
    // The gradient's coordinates follow this shift, so the centre of pixel 25 is gradient x 15.5,
    // that of pixel 5 is -4.5 and that of pixel 15 is 5.5.
    s.GetTransform().Translate(10, 0);
    std::unique_ptr<IGradientDrawPattern> g(s.GetPatterns().NewLinearGradient(0, 0, 10, 0));
    g->AddColorStopRGB(0, 0, 0, 0);
    g->AddColorStopRGB(1, 1, 1, 1);
    g->SetExtend(k.extend);
    g->SelectAsSource();
    s.Paint();
    auto grey = [&](int x) { return int(c.Pixel(x, 0) & 0xFF); };
    auto alpha = [&](int x) { return int(c.Pixel(x, 0) >> 24); };
    // Alpha is tested here because a grey level of 0 could just as well be opaque black.
    if (k.after < 0) {
      EXPECT_EQ(alpha(25), 0);
      EXPECT_EQ(alpha(5), 0);
      continue;
    }
    EXPECT_NEAR(grey(25), k.after, 2) << k.extend;
    EXPECT_NEAR(grey(5), k.before, 2) << k.extend;
    // Inside the gradient the extend mode makes no difference, so the three modes that get here
    // share one value.
    EXPECT_NEAR(grey(15), int(std::lround(5.5 * 25.5)), 2);
  }
}

TEST(DrawSurface, RadialGradientRunsBetweenTheCircles) {
  Canvas c(41, 41);
  std::unique_ptr<IGradientDrawPattern> g(
      c.surface->GetPatterns().NewRadialGradient(20.5, 20.5, 0, 20.5, 20.5, 20));
  ASSERT_TRUE(g);
  // Both stops are white and differ in alpha alone, so alpha measures the distance from the
  // centre. Pixel 30 has its centre 10 units out of 20, hence about 128.
  g->AddColorStopRGBA(0, 1, 1, 1, 1);
  g->AddColorStopRGBA(1, 1, 1, 1, 0);
  g->SelectAsSource();
  c.surface->Paint();
  EXPECT_NEAR(int(c.Pixel(20, 20) >> 24), 255, 1);
  EXPECT_NEAR(int(c.Pixel(30, 20) >> 24), 128, 2);  // halfway out
  EXPECT_EQ(c.Pixel(0, 0) >> 24, 0u);
}

TEST(DrawSurface, BitmapPatternsPlaceTheCornerInOppositeSenses) {
  CDIBBitmap dot({2, 2}, 32);
  {
    // The inner scope ends the drawing surface before the bitmap is used as a pattern.
    std::unique_ptr<IDrawSurface> d(dot.CreateDrawSurface());
    d->GetSource().SetRGB(1, 0, 0);
    d->Paint();
  }
  Canvas a(40, 40);
  // NewBitmap places the bitmap's corner at (10, 20), so the red square shows up there.
  std::unique_ptr<IDrawPattern> p(a.surface->GetPatterns().NewBitmap(dot, 10, 20));
  ASSERT_TRUE(p);
  p->SelectAsSource();
  a.surface->Paint();
  EXPECT_EQ(InkBox(a), Core::C2DRectangle(10, 20, 2, 2));

  Canvas b(40, 40);
  b.surface->GetTransform().Translate(20, 30);
  // SetBitmap instead puts the bitmap's point (10, 20) on the user origin. With the origin at (20,
  // 30) the corner lands at (20 - 10, 30 - 20) = (10, 10).
  b.surface->GetSource().SetBitmap(dot, 10, 20, kExtendNone, kFilterNearest);
  b.surface->Paint();
  EXPECT_EQ(InkBox(b), Core::C2DRectangle(10, 10, 2, 2));

  // A bitmap with no raster image leaves the source as it was.
  CDIBBitmap empty({0, 0}, 32);
  Canvas e(4, 4);
  e.surface->GetSource().SetRGB(0, 0, 1);
  e.surface->GetSource().SetBitmap(empty, 0, 0, kExtendNone, kFilterBilinear);
  // The empty bitmap must not become a mask either; with no mask set, PaintWithMask paints the
  // blue source everywhere.
  e.surface->GetMask().SetBitmap(empty, 0, 0, kExtendNone, kFilterBilinear);
  e.surface->PaintWithMask();
  EXPECT_EQ(e.Pixel(1, 1), kBlue);
  // Creating a pattern from such a bitmap gives null, so callers have to check the result before
  // using it.
  EXPECT_EQ(e.surface->GetPatterns().NewBitmap(empty, 0, 0), nullptr);
}

TEST(DrawSurface, MaskBitmapIsPlacedAtItsOffset) {
  CDIBBitmap m({2, 2}, 32);
  {
    std::unique_ptr<IDrawSurface> d(m.CreateDrawSurface());
    // The default source is opaque black, and a mask counts by its alpha alone, so these pixels
    // let the green through in full.
    d->Paint();
  }
  Canvas c(10, 10);
  c.surface->GetSource().SetRGB(0, 1, 0);
  // Like the source: the bitmap point (4, 6) falls on the user origin.
  c.surface->GetTransform().Translate(10, 10);
  // The corner lands at (10 - 4, 10 - 6) = (6, 4), and outside the 2 x 2 mask nothing is painted.
  c.surface->GetMask().SetBitmap(m, 4, 6, kExtendNone, kFilterNearest);
  c.surface->PaintWithMask();
  EXPECT_EQ(InkBox(c), Core::C2DRectangle(6, 4, 2, 2));
}

TEST(DrawSurface, InterfaceLookupIsExact) {
  Canvas c(2, 2);
  EXPECT_EQ(c.surface->GetInterface(CairoContextInterfaceId), c.Context());
  EXPECT_NE(c.Context(), nullptr);
  EXPECT_EQ(c.surface->GetInterface("{eff15238-b378-4259-bf2a-958202b7f8a2}"), nullptr);
  EXPECT_EQ(c.surface->GetInterface(nullptr), nullptr);
  // A bitmap's surface has its memory device context; the target bitmap shows the pixels.
  EXPECT_NE(c.surface->GetInterface(NativeDCInterfaceId), nullptr);
  // The lookup returns an untyped pointer, and the id alone tells its type. The cast holds only if
  // the surface stored an IBitmap pointer under this id.
  auto* target = static_cast<IBitmap*>(c.surface->GetInterface(TargetBitmapInterfaceId));
  ASSERT_NE(target, nullptr);
  // A second lookup yields the same object, not a new wrapper.
  EXPECT_EQ(target, c.surface->GetInterface(TargetBitmapInterfaceId));
  EXPECT_EQ(target->GetBits(), c.bitmap.GetBits());
}

TEST(DrawSurface, DestroyingTheSurfaceLeavesTheCreatorsContextUsable) {
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
  cairo_t* cr = cairo_create(image);
  // Runs just the constructor and the destructor. The creator's context has to outlive the wrapper
  // with its reference count unharmed, or the drawing below would use freed memory.
  delete new CairoDrawSurface(cr);
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_paint(cr);
  EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
  // Cairo requires a flush before the image data is read directly.
  cairo_surface_flush(image);
  EXPECT_EQ(*reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(image)), kRed);
  cairo_destroy(cr);
  cairo_surface_destroy(image);
}

TEST(DrawSurface, DashesAndCapsChangeTheStroke) {
  Canvas c(20, 3);
  IDrawSurface& s = *c.surface;
  const double dash[] = {2, 2};
  s.GetSettings().SetLineWidth(1);
  // Two units on and two off from offset 0 repeat every 4 pixels, so columns 0, 1, 4, 5 and so on
  // are painted.
  s.GetSettings().SetDash(dash, 2, 0);
  s.GetPath().MoveTo(0, 1.5);
  s.GetPath().LineTo(20, 1.5);
  s.StrokePath();
  for (int x = 0; x < 20; ++x) EXPECT_EQ(c.Pixel(x, 1), (x % 4 < 2) ? kBlack : kClear) << x;
  // Square caps extend a dot-free stroke by half the width at each end.
  Canvas q(20, 3);
  q.surface->GetSettings().SetLineWidth(2);
  // The number is cairo's value for square caps. Half of the width 2 is added at each end, so the
  // line from 5 to 10 covers 4 to 11, seven columns, on rows 0 and 1.
  q.surface->GetSettings().SetLineCap(2);
  q.surface->GetPath().MoveTo(5, 1);
  q.surface->GetPath().LineTo(10, 1);
  q.surface->StrokePath();
  EXPECT_EQ(InkBox(q), Core::C2DRectangle(4, 0, 7, 2));
}

TEST(DrawSurface, EvenOddFillLeavesTheInnerSquareEmpty) {
  Canvas c(10, 10);
  // The inner square is enclosed twice, an even count, so rule 1 leaves it empty. Both rectangles
  // run in the same direction, so the default winding rule would fill it.
  c.surface->GetSettings().SetFillRule(1);
  c.surface->GetPath().Rectangle(0, 0, 10, 10);
  c.surface->GetPath().Rectangle(3, 3, 4, 4);
  c.surface->FillPath();
  EXPECT_EQ(c.Pixel(1, 1), kBlack);
  EXPECT_EQ(c.Pixel(5, 5), kClear);
}

TEST(DrawSurface, BlendModesComposeAsCairoDefinesThem) {
  Canvas c(2, 1);
  c.surface->GetSource().SetRGB(1, 0, 0);
  c.surface->Paint();
  c.surface->GetSettings().SetBlendMode(kDrawOpAdd);
  c.surface->GetSource().SetRGB(0, 0, 1);
  c.surface->Paint();
  // Adding sums the channels and clamps them: red and blue both stay at 255, and the two opaque
  // alphas saturate at 255.
  EXPECT_EQ(c.Pixel(0, 0), 0xFFFF00FFu);
  c.surface->GetSettings().SetBlendMode(0);  // clear
  c.surface->Paint();
  EXPECT_EQ(c.Pixel(0, 0), kClear);
}

// ---- text ----

// Unhinted metrics, so that sizes follow the font's own units exactly.
void UseTestFont(IDrawSurface& s, double size) {
  s.GetFont().SelectFontFace(kTestFamily, kFontSlantNormal, kFontWeightNormal);
  s.GetFont().SetFontSize(size);
  auto* cr = static_cast<cairo_t*>(s.GetInterface(CairoContextInterfaceId));
  cairo_font_options_t* o = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, o);
  // The context keeps its own copy of the options, so this object can be freed at once.
  cairo_font_options_destroy(o);
}

TEST(DrawSurfaceText, TypographicLineExtentsAreTheFontsLine) {
  Canvas c(4, 4);
  UseTestFont(*c.surface, 20);
  cairo_font_extents_t f;
  cairo_font_extents(c.Context(), &f);
  // DejaVu Sans: ascender 1901 and descender 483 of 2048 units per em.
  EXPECT_NEAR(f.ascent, 1901.0 / 2048 * 20, 1e-3);
  EXPECT_NEAR(f.descent, 483.0 / 2048 * 20, 1e-3);
  const Rectangle a = c.surface->GetFont().GetTextExtents("a", kTextAsTypographicLine);
  const Rectangle ag = c.surface->GetFont().GetTextExtents("Ag", kTextAsTypographicLine);
  // Coordinates start at the baseline with y pointing down, so the line's top is minus the ascent.
  // At size 20 that is about -18.56 with a height of 23.28, whatever the letters.
  EXPECT_EQ(a.origin.y, -f.ascent);
  EXPECT_EQ(a.size.y, f.ascent + f.descent);
  EXPECT_EQ(ag.origin.y, a.origin.y);
  EXPECT_EQ(ag.size.y, a.size.y);
  // The ink boundaries do depend on the letters: "A" rises above "a" and "g" reaches below the
  // baseline.
  const Rectangle a0 = c.surface->GetFont().GetTextExtents("a", kTextBoundaries);
  const Rectangle ag0 = c.surface->GetFont().GetTextExtents("Ag", kTextBoundaries);
  EXPECT_NE(a0.size.y, ag0.size.y);
  EXPECT_NE(a0.origin.y, ag0.origin.y);
  const Rectangle empty = c.surface->GetFont().GetTextExtents("", kTextAsTypographicLine);
  EXPECT_EQ(empty.origin.x, 0);
  EXPECT_EQ(empty.size.x, 0);
  // Empty text still has the full line height, so a blank line keeps its place in a layout.
  EXPECT_EQ(empty.size.y, f.ascent + f.descent);
  // Advance widths of DejaVu Sans: "H" is 1540/2048 em, so ten of them at size 20.48
  // advance 154 pixels.
  c.surface->GetFont().SetFontSize(20.48);
  EXPECT_NEAR(c.surface->GetFont().GetTextSize("HHHHHHHHHH", kTextAsTypographicLine).x, 154.0, 1e-3);
}

TEST(DrawSurfaceText, InvalidUtf8NeitherBreaksTheContextNorDisappears) {
  Canvas c(60, 30);
  UseTestFont(*c.surface, 16);
  // The bytes EF BF BD are the replacement character U+FFFD. The literal is split because the hex
  // escape would otherwise take the B as a further digit.
  const double valid = c.surface->GetFont()
                           .GetTextSize(
                               "A\xEF\xBF\xBD"
                               "B",
                               kTextAsTypographicLine)
                           .x;
  const double broken = c.surface->GetFont()
                            .GetTextSize(
                                "A\xFF"
                                "B",
                                kTextAsTypographicLine)
                            .x;
  // Equal widths show that the bad byte is measured as one replacement character and not dropped.
  EXPECT_EQ(broken, valid);
  c.surface->GetPath().MoveTo(2, 20);
  // A lead byte without its continuation, then a three-byte sequence cut short. The next call adds
  // a stray continuation byte through the text path. Passed on unchanged, such strings would put
  // the cairo context into a lasting error.
  c.surface->WriteText("\xC3(\xE2\x82");
  c.surface->GetPath().Text("x\x80");
  EXPECT_EQ(cairo_status(c.Context()), CAIRO_STATUS_SUCCESS);
  EXPECT_GT(c.surface->GetFont().GetTextSize("A", kTextAsTypographicLine).x, 5);
  EXPECT_GT(InkBox(c).width, 0);
}

TEST(DrawSurfaceText, WriteTextMovesTheCurrentPointByTheAdvance) {
  Canvas c(100, 30);
  UseTestFont(*c.surface, 16);
  c.surface->GetPath().MoveTo(5, 20);
  c.surface->WriteText("Hi");
  double x, y;
  cairo_get_current_point(c.Context(), &x, &y);
  // The x size is the advance even when boundaries are asked for, so it can be used to place the
  // next piece of text.
  EXPECT_NEAR(x, 5 + c.surface->GetFont().GetTextSize("Hi", kTextBoundaries).x, 1e-9);
  EXPECT_EQ(y, 20);
}

TEST(DrawSurfaceText, FontQualityAppliesToTextOnly) {
  CFontDescription d;
  d.SetFaceName(kTestFamily);
  d.SetSize(20, kFontSizeCharacter);
  d.SetQuality(kFontQualityNoAntiAlias);
  CFont font(d);
  Canvas c(80, 40);
  c.surface->GetFont().SetFont(&font);
  c.surface->GetPath().MoveTo(2, 30);
  c.surface->WriteText("Os");
  // Text leaves a current point behind, and an arc added to it would be joined to it by a straight
  // line.
  c.surface->GetPath().Clear();
  c.surface->GetPath().Arc(60, 20, 10, 0, 360);
  c.surface->FillPath();
  bool textPartial = false, shapePartial = false;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 80; ++x) {
      const std::uint32_t a = c.Pixel(x, y) >> 24;
      // The conditional picks which flag to set. The text lies left of x = 45 and the disc spans
      // 50 to 70; an alpha other than 0 or 255 is a smoothed edge.
      if (a != 0 && a != 255) (x < 45 ? textPartial : shapePartial) = true;
    }
  EXPECT_FALSE(textPartial);
  EXPECT_TRUE(shapePartial);
}

TEST(DrawSurfaceText, DescriptionOnlyFontKeepsTheSizeAndNativeFontSetsIt) {
  Canvas c(4, 4);
  c.surface->GetFont().SetFontSize(33);
  CFontDescription d;
  d.SetFaceName(kTestFamily);
  d.SetSize(12, kFontSizeCharacter);
  // A font without a native handle selects the face by name only.
  struct DescriptionOnly : CFont {
    using CFont::CFont;
    // The missing handle forces the route by face name, so size 33 stays although the description
    // says 12.
    NativeFont* GetHandle() const override { return nullptr; }
  } described(d);
  c.surface->GetFont().SetFont(&described);
  cairo_matrix_t m;
  cairo_get_font_matrix(c.Context(), &m);
  EXPECT_EQ(m.xx, 33);
  CFont native(d);
  c.surface->GetFont().SetFont(&native);
  cairo_get_font_matrix(c.Context(), &m);
  // With a native handle the font's own size replaces the earlier one.
  EXPECT_EQ(m.xx, 12);
  c.surface->GetFont().SetFont(nullptr);
  EXPECT_EQ(cairo_status(c.Context()), CAIRO_STATUS_SUCCESS);
}

}  // namespace
}  // namespace Wexel::Graphics::Test

/*
 * Checks the drawing helpers in two ways. A recording surface notes each interface call as text,
 * which pins down the order and arguments of the calls, and a real canvas shows that those calls
 * produce the intended pixels. The recorder's clip extents can be set by hand, which steers the
 * helpers into their clipping shortcuts and rounding cases. Many expectations refer to a call by
 * its index, so an added or dropped call in a helper shifts them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "GraphicsTestSupport.h"
#include "RecordingSurface.h"
#include "gui/graphics/surface/DrawingRoutines.h"

namespace Wexel::Graphics::Test {
namespace {

using Calls = std::vector<std::string>;

TEST(DrawingRoutines, BitmapPlacementCallSequences) {
  CDIBBitmap b({4, 4}, 32);
  RecordingSurface r;
  // The arguments are the source offset, the destination, the size and an opacity from 0 to 255,
  // where 255 becomes alpha 1. The clip keeps the paint within the 3 x 4 part, and save and
  // restore keep translation and clip from leaking to the caller.
  DrawBitmapAt(r, b, {1, 2}, {10, 20}, {3, 4}, 255);
  EXPECT_EQ(r.calls, (Calls{"SaveState", "Translate 10 20", "SetBitmap 1 2 0 4", "Clear", "Rectangle 0 0 3 4",
                            "ClipWithPath", "PaintWithAlpha 1", "RestoreState"}));
  r.calls.clear();
  DrawBitmapAt(r, b, {0, 0}, {0, 0}, {1, 1});
  // With no opacity given, a plain Paint stands where PaintWithAlpha was.
  EXPECT_EQ(r.calls[6], "Paint");
  r.calls.clear();
  // The scale is destination over source: 8 / 2 = 4 across and 2 / 4 = 0.5 down. The clip is set
  // after scaling, so it is written in source units, 2 x 4.
  DrawBitmapScaled(r, b, {1, 1, 2, 4}, {5, 6, 8, 2}, kFilterNearest, 1.0);
  EXPECT_EQ(r.calls, (Calls{"SaveState", "Translate 5 6", "Scale 4 0.5", "SetBitmap 1 1 3 3", "Clear",
                            "Rectangle 0 0 2 4", "ClipWithPath", "Paint", "RestoreState"}));
  r.calls.clear();
  DrawBitmapScaled(r, b, {0, 0, 2, 2}, {0, 0, 2, 2}, kFilterBilinear, 0.999);
  // Just under full opacity still takes the alpha route. The index is 7 here because Scale adds a
  // call.
  EXPECT_EQ(r.calls[7], "PaintWithAlpha 0.999");
  r.calls.clear();
  // A source width or height of 0 would make the scale a division by zero, so nothing is called at
  // all, not even SaveState.
  DrawBitmapScaled(r, b, {0, 0, 0, 2}, {0, 0, 2, 2}, kFilterBilinear, 1.0);
  DrawBitmapScaled(r, b, {0, 0, 2, 0}, {0, 0, 2, 2}, kFilterBilinear, 1.0);
  EXPECT_TRUE(r.calls.empty());
  // A negative source width is not refused: it scales by a negative factor.
  DrawBitmapScaled(r, b, {0, 0, -2, 2}, {0, 0, 4, 2}, kFilterBilinear, 1.0);
  EXPECT_EQ(r.calls[2], "Scale -2 1");
}

TEST(DrawingRoutines, BitmapOpacityOnPixels) {
  CDIBBitmap b({2, 2}, 32);
  // Sixteen bytes are four pixels of 4 bytes, which makes the bitmap opaque white.
  std::memset(b.GetBits(), 0xFF, 16);
  Canvas c(8, 8);
  DrawBitmapAt(*c.surface, b, {0, 0}, {1, 1}, {2, 2}, 0);
  EXPECT_EQ(c.Pixel(1, 1), 0u);
  DrawBitmapAt(*c.surface, b, {1, 0}, {4, 4}, {2, 2}, 255);
  // Only the source's column 1 exists from offset (1, 0); extend none leaves the rest clear.
  EXPECT_EQ(c.Pixel(4, 4), 0xFFFFFFFFu);
  EXPECT_EQ(c.Pixel(5, 4), 0u);
  // The 2 x 2 bitmap is stretched to 8 x 2 at the bottom of the canvas, so (7, 7) is its last
  // pixel and row 5 lies just above it. Premultiplied white at half opacity has 0x80 in every
  // channel.
  DrawBitmapScaled(*c.surface, b, {0, 0, 2, 2}, {0, 6, 8, 2}, kFilterNearest, 0.5);
  EXPECT_EQ(c.Pixel(7, 7), 0x80808080u);
  EXPECT_EQ(c.Pixel(7, 5), 0u);
}

// A repaint of a small area over a large picture: a clip that lies inside the part drawn is
// not narrowed to the part again, and the part's pixels land where they did.
TEST(DrawingRoutines, AClipInsideTheBitmapsPartIsNotNarrowedAgain) {
  CDIBBitmap b({4, 4}, 32);
  auto* bits = static_cast<std::uint32_t*>(b.GetBits());
  // Every pixel gets its own grey, so a shift by one would show. The largest step, 15 * 15 = 225,
  // fits a channel without carrying into the next.
  for (int i = 0; i < 16; ++i) bits[i] = 0xFF000000u | std::uint32_t(i * 0x0F0F0F);
  RecordingSurface r;
  // This clip, (1, 1) to (2, 3), lies inside the 3 x 4 part, so the Rectangle and ClipWithPath
  // calls drop out while the path is still cleared.
  r.clipExtents = {{1, 1}, {1, 2}};
  DrawBitmapAt(r, b, {1, 0}, {10, 20}, {3, 4}, 255);
  EXPECT_EQ(r.calls, (Calls{"SaveState", "Translate 10 20", "SetBitmap 1 0 0 4", "Clear", "PaintWithAlpha 1",
                            "RestoreState"}));
  Canvas c(8, 8);
  ClipToRectangle(*c.surface, {3, 3, 2, 3});
  DrawBitmapAt(*c.surface, b, {1, 0}, {2, 2}, {3, 4});
  for (int y = 2; y < 8; ++y)
    for (int x = 2; x < 8; ++x) {
      const bool inClip = x >= 3 && x < 5 && y >= 3 && y < 6;
      // The part starts at (2, 2) and reads from source column 1. Pixel (3, 3) is therefore row 1,
      // column 2 of the bitmap, bits[6].
      EXPECT_EQ(c.Pixel(x, y), inClip ? bits[(y - 2) * 4 + (x - 2) + 1] : 0u) << x << "," << y;
    }
}

// A widget and the containers around a small repaint: clipping to a rectangle that holds the
// whole clip changes nothing, so it is not done; a clip reaching past any side is narrowed.
TEST(DrawingRoutines, AClipInsideTheRectangleIsLeftAsItIs) {
  RecordingSurface r;
  r.clipExtents = {{10, 20}, {30, 5}};
  // A rectangle equal to the clip counts as holding it. The result says whether the clip was
  // narrowed, and the path is cleared either way, so a caller must not rely on a path built
  // before.
  EXPECT_FALSE(ClipToRectangle(r, {10, 20, 30, 5}));
  EXPECT_FALSE(ClipToArea(r, {{9.5, 0}, {31, 25}}));
  EXPECT_EQ(r.calls, (Calls{"Clear", "Clear"}));
  // Each rectangle cuts into the clip on a single side: left, top, right, then bottom.
  for (const Core::C2DRectangle& reaching :
       {Core::C2DRectangle{11, 20, 30, 5}, {10, 21, 30, 5}, {10, 20, 29, 5}, {10, 20, 30, 4}}) {
    r.calls.clear();
    EXPECT_TRUE(ClipToRectangle(r, reaching));
    EXPECT_EQ(r.calls.size(), 3u);
    EXPECT_EQ(r.calls.back(), "ClipWithPath");
  }
  Canvas c(8, 8);
  ClipToRectangle(*c.surface, {2, 2, 3, 3});
  // This one holds the current clip of 2 to 5 and changes nothing. The next one starts at x = 3,
  // which leaves columns 3 and 4 of rows 2 to 4.
  ClipToRectangle(*c.surface, {1, 1, 5, 5});
  ClipToRectangle(*c.surface, {3, 0, 8, 8});
  c.surface->GetSource().SetRGB(1, 1, 1);
  c.surface->Paint();
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool inClip = x >= 3 && x < 5 && y >= 2 && y < 5;
      EXPECT_EQ(c.Pixel(x, y), inClip ? 0xFFFFFFFFu : 0u) << x << "," << y;
    }
}

TEST(DrawingRoutines, LinesAndRectangleOutlinesSitOnPixelCentres) {
  RecordingSurface r;
  // Half a pixel is added across the line, so a 1-wide stroke fills one row or column instead of
  // smearing over two.
  DrawPixelLine(r, {0, 5}, {10, 5});
  DrawPixelLine(r, {5, 0}, {5, 10});
  // The outline runs through the border pixels' centres, so width and height shrink by 1: 1 x 4
  // becomes 0 x 3. A width of 0 makes no calls at all, as the next line shows.
  StrokeRectangle(r, {2, 3, 1, 4});
  StrokeRectangle(r, {2, 3, 0, 4});
  // DrawLine passes its coordinates on without the half-pixel shift.
  DrawLine(r, {0.25, 1}, {2, 3});
  EXPECT_EQ(r.calls,
            (Calls{"Clear", "MoveTo 0 5.5", "LineTo 10.5 5.5", "StrokePath", "Clear", "MoveTo 5.5 0.5",
                   "LineTo 5.5 10.5", "StrokePath", "Clear", "Rectangle 2.5 3.5 0 3", "StrokePath", "Clear",
                   "MoveTo 0.25 1", "LineTo 2 3", "StrokePath"}));
  // On pixels a 1-wide outline covers exactly the rectangle's border pixels.
  Canvas c(10, 10);
  c.surface->GetSettings().SetLineWidth(1);
  StrokeRectangle(*c.surface, {2, 2, 5, 4});
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      const bool inside = x >= 2 && x < 7 && y >= 2 && y < 6;
      const bool border = inside && (x == 2 || x == 6 || y == 2 || y == 5);
      EXPECT_EQ(c.Pixel(x, y), border ? 0xFF000000u : 0u) << x << "," << y;
    }
}

TEST(DrawingRoutines, ClipRectangleRounding) {
  struct Case {
    // The origin is cut towards zero, so -1.5 gives -1, and the size is rounded up on its own, not
    // by the far edge: 0.5 with size 3.0 stays 3, although the edge lies at 3.5. The last case has
    // an origin too large for an int.
    Rectangle extents;
    Core::C2DRectangle expected;
  } cases[] = {{{{0.5, 0.5}, {10.25, 3.0}}, {0, 0, 11, 3}},
               {{{-0.5, 0}, {2.5, 2}}, {0, 0, 3, 2}},
               {{{-1.5, -2.25}, {1, 0}}, {-1, -2, 1, 0}},
               {{{3e9, 0}, {1, 1}}, {INT_MIN, 0, 1, 1}}};
  for (const Case& k : cases) {
    RecordingSurface r;
    r.clipExtents = k.extents;
    EXPECT_EQ(GetClipRectangle(r), k.expected);
  }
  RecordingSurface r;
  // One side of length 0 is enough to make the clip empty.
  r.clipExtents = {{1, 1}, {0, 5}};
  EXPECT_TRUE(IsClipEmpty(r));
  r.clipExtents = {{1, 1}, {5, 5}};
  EXPECT_FALSE(IsClipEmpty(r));
  Canvas c(10, 10);
  ClipToRectangle(*c.surface, {3, 3, 0, 4});
  EXPECT_TRUE(IsClipEmpty(*c.surface));
}

TEST(DrawingRoutines, ExcludeRectangleCutsAHoleInTheClip) {
  RecordingSurface r;
  r.clipExtents = {{0, 0}, {50, 40}};
  // The hole starts at its right edge, 5 + 7 = 12, and runs with width -7, opposite to the outer
  // rectangle. Under the winding rule the two directions cancel inside it, which is why that rule
  // is set first.
  ExcludeRectangleFromClip(r, {5, 6, 7, 8});
  EXPECT_EQ(r.calls,
            (Calls{"SetFillRule 0", "Clear", "Rectangle 0 0 50 40", "Rectangle 12 6 -7 8", "ClipWithPath"}));
  Canvas c(20, 20);
  // Starting from the other rule shows that the helper switches it and leaves winding in force
  // afterwards.
  c.surface->GetSettings().SetFillRule(1);
  ExcludeRectangleFromClip(*c.surface, {5, 5, 4, 3});
  EXPECT_EQ(cairo_get_fill_rule(c.Context()), CAIRO_FILL_RULE_WINDING);
  c.surface->Paint();
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      EXPECT_EQ(c.Pixel(x, y), (x >= 5 && x < 9 && y >= 5 && y < 8) ? 0u : 0xFF000000u) << x << "," << y;
  // A rectangle over the whole clip leaves none of it, through an empty path.
  r.calls.clear();
  // With no path, clipping leaves an empty area, so the later paint has no effect.
  ExcludeRectangleFromClip(r, {0, -1, 50, 41});
  EXPECT_EQ(r.calls, (Calls{"SetFillRule 0", "Clear", "ClipWithPath"}));
  Canvas d(20, 20);
  ClipToRectangle(*d.surface, {3, 3, 5, 5});
  ExcludeRectangleFromClip(*d.surface, {2, 3, 6, 5});
  EXPECT_TRUE(IsClipEmpty(*d.surface));
  d.surface->Paint();
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) EXPECT_EQ(d.Pixel(x, y), 0u) << x << "," << y;
}

TEST(DrawingRoutines, SourceColourUsesSinglePrecisionConstants) {
  RecordingSurface r;
  // An opacity of 1 or more takes the opaque call. The odd digits come from a single-precision 1 /
  // 255: in double precision 128 / 255 is 0.50196078, not 0.50196081.
  SetSourceColor(r, {255, 128, 0}, 1.5);
  SetSourceColor(r, {255, 128, 0}, 0.5);
  EXPECT_EQ(r.calls, (Calls{"SetRGB 1 0.50196081399917603 0", "SetRGBA 1 0.50196081399917603 0 0.5"}));
  RecordingSurface f;
  FillRectangle(f, {1, 2, 3, 4});
  EXPECT_EQ(f.calls, (Calls{"Clear", "Rectangle 1 2 3 4", "FillPath"}));
}

TEST(DrawingRoutines, TextInBoxAlignments) {
  // Extents x -1, y -10, width 30, height 13 in a 100 x 40 box at (5, 6).
  struct Case {
    int h, v;
    // Centred, x is (100 - 30) / 2 + 1 = 36 and y is (40 - 13) / 2 + 10 = 23.5; subtracting the
    // extents' origin turns the box corner into a pen position. The unknown value 7 acts as left
    // across and as centre down.
    double x, y;
  } cases[] = {{0, 0, 1, 10}, {1, 1, 36, 23.5}, {2, 2, 71, 37}, {7, 7, 1, 23.5}};
  for (const Case& k : cases) {
    RecordingSurface r;
    CTextFormat f;
    f.hAlign = k.h, f.vAlign = k.v;
    DrawTextInBox(r, "T", {5, 6, 100, 40}, f, nullptr);
    EXPECT_EQ(r.calls, (Calls{"SaveState", "Translate 5 6", "GetTextExtents T 1",
                              "MoveTo " + RecordingSurface::Num(k.x) + " " + RecordingSurface::Num(k.y),
                              "WriteText T", "RestoreState"}));
  }
  // Given extents are used as they are.
  RecordingSurface r;
  const CTextExtents given{{0, -5}, {10, 5}};
  DrawTextInBox(r, "T", {0, 0, 20, 10}, CTextFormat{}, &given);
  // No measuring call is recorded, so MoveTo moves up to index 2. The default format centres both
  // ways: (20 - 10) / 2 = 5 and (10 - 5) / 2 + 5 = 7.5.
  EXPECT_EQ(r.calls[2], "MoveTo 5 7.5");
}

TEST(DrawingRoutines, TextInBoxAngles) {
  // Box 40 x 100: at 90 degrees the text box is 100 x 40 turned, its corner at (0, w).
  RecordingSurface r;
  CTextFormat f;
  f.angle = 90;
  DrawTextInBox(r, "T", {0, 0, 40, 100}, f, nullptr);
  ASSERT_GE(r.calls.size(), 5u);
  double ox, oy;
  ASSERT_EQ(std::sscanf(r.calls[2].c_str(), "Translate %lf %lf", &ox, &oy), 2);
  EXPECT_NEAR(ox, 0, 1e-9);
  EXPECT_NEAR(oy, 100, 1e-9);
  // The format's angle runs opposite to the surface's rotation, so 90 is passed on as -90.
  EXPECT_EQ(r.calls[3], "Rotate -90");
  // Near 45 degrees the height is the text's line height and the width H / c - h.
  for (double angle : {45.0, 135.0, 225.0, 315.0}) {
    RecordingSurface q;
    f.angle = angle;
    DrawTextInBox(q, "T", {0, 0, 60, 60}, f, nullptr);
    const double c = std::fabs(std::cos(angle * 0.017453292519943295));
    // At 45 degrees w is 60 / 0.7071 - 13, about 71.85. The turned box then spans c * w + s * 13 =
    // 60, exactly the outer box's side.
    const double w = 60 / c - 13, s = std::fabs(std::sin(angle * 0.017453292519943295));
    double ex = 0, ey = s * w;
    // The text box's corner moves from side to side with the angle: left edge at 45, bottom at
    // 135, right at 225 and top at 315.
    if (angle == 135) ex = c * w, ey = 60;
    if (angle == 225) ex = 60, ey = 60 - s * w;
    if (angle == 315) ex = 60 - c * w, ey = 0;
    ASSERT_EQ(std::sscanf(q.calls[3].c_str(), "Translate %lf %lf", &ox, &oy), 2) << angle;
    EXPECT_NEAR(ox, ex, 1e-9) << angle;
    EXPECT_NEAR(oy, ey, 1e-9) << angle;
    // Centred in a w x 13 box.
    double mx, my;
    ASSERT_EQ(std::sscanf(q.calls[6].c_str(), "MoveTo %lf %lf", &mx, &my), 2) << angle;
    EXPECT_NEAR(mx, (w - 30) / 2 + 1, 1e-9);
    // The box is as high as the text, so no space is left to share out and the baseline sits at
    // 10.
    EXPECT_NEAR(my, 10, 1e-9);
  }
  // -400 degrees leaves a remainder of -40: the first corner case.
  RecordingSurface n;
  f.angle = -400;
  DrawTextInBox(n, "T", {0, 0, 50, 50}, f, nullptr);
  ASSERT_EQ(std::sscanf(n.calls[2].c_str(), "Translate %lf %lf", &ox, &oy), 2);
  EXPECT_EQ(ox, 0);
  // The reduced angle serves to choose the corner; the rotation itself gets the full angle with
  // its sign turned.
  EXPECT_EQ(n.calls[3], "Rotate 400");
}

}  // namespace
}  // namespace Wexel::Graphics::Test

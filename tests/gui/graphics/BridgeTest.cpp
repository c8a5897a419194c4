/*
 * Drives the functions that carry state between device contexts, DIBs, fonts and regions on one
 * side and cairo on the other, and checks exact pixels, regions and font records. A cairo context
 * made for a DC starts with the DC's viewport and clip; ApplyCairoTransformToDC and
 * ApplyCairoClipToDC go the other way, transform first, because the clip is placed by the
 * viewport. Further tests cover bitmap operations built on this and the cairo surface kept with a
 * bitmap. The last one forks, since what it watches happens during process exit.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "GraphicsTestSupport.h"
#include "gui/graphics/images/BitmapOperations.h"
#include "gui/graphics/surface/CairoDrawSurface.h"
#include "gui/graphics/surface/DrawingRoutines.h"
#include "gui/graphics/surface/NativeBridge.h"
#include "gui/graphics/text/Font.h"

namespace Wexel::Graphics::Test {
namespace {

// Releases the DC at the end of the scope, also when a failed ASSERT returns early. A copy would
// release the same DC twice, so holders are not copied.
struct DCHolder {
  NativeDC* dc;
  ~DCHolder() { ReleaseNativeDC(dc); }
};

TEST(Bridge, ContextOverADCWithASelectedBitmapHonoursViewportAndClip) {
  CDIBBitmap target({40, 40}, 32);
  DCHolder h{CreateMemoryDC()};
  SelectBitmap(h.dc, target.GetHandle());
  SetViewportOrigin(h.dc, 10, 20);
  // The viewport has to be set before this call, because the rectangle is shifted by it.
  IntersectDCClipRect(h.dc, {0, 0, 5, 5});  // logical, so device (10, 20) .. (15, 25)
  cairo_t* cr = CreateCairoContextForDC(h.dc);
  ASSERT_TRUE(cr);
  // The origin has moved into the context's transform: the DC now reads (0, 0), yet user (0, 0)
  // still lands on device (10, 20).
  EXPECT_EQ(GetViewportOrigin(h.dc), Core::C2DPoint(0, 0));
  EXPECT_EQ(GetContextDC(cr), h.dc);
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_rectangle(cr, 0, 0, 1, 1);
  cairo_fill(cr);
  // Paints all that the clip lets through. Half red over nothing gives 0x80800000 at (14, 24),
  // while (10, 20) was already solid red and stays so.
  cairo_paint_with_alpha(cr, 0.5);
  cairo_destroy(cr);
  auto px = [&](int x, int y) {
    return reinterpret_cast<const std::uint32_t*>(target.GetHandle()->Row(y))[x];
  };
  EXPECT_EQ(px(10, 20), 0xFFFF0000u);
  EXPECT_EQ(px(14, 24), 0x80800000u);
  EXPECT_EQ(px(15, 24), 0u);
  EXPECT_EQ(px(9, 20), 0u);
}

TEST(Bridge, WindowDCPaintsIntoItsBackBuffer) {
  cairo_surface_t* back = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
  DCHolder h{CreateWindowDC(back)};
  // The DC goes on using the back buffer after this, so it holds a reference of its own.
  cairo_surface_destroy(back);
  cairo_t* cr = CreateCairoContextForDC(h.dc);
  ASSERT_TRUE(cr);
  cairo_paint(cr);
  std::unique_ptr<IBitmap> view(GetContextTargetBitmap(cr));
  cairo_destroy(cr);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->GetHandle(), nullptr);  // a cairo bitmap, not a selected DIB
  EXPECT_EQ(GetPixelColor(*view, {3, 3}), CRGBColor{});
  // An untouched pixel would read as black too; only the alpha byte proves that the paint arrived.
  EXPECT_EQ(*static_cast<const std::uint32_t*>(view->GetBits()), 0xFF000000u);
  EXPECT_EQ(CreateCairoContextForDC(nullptr), nullptr);
  DCHolder empty{CreateMemoryDC()};
  EXPECT_EQ(CreateCairoContextForDC(empty.dc), nullptr);
}

TEST(Bridge, AnAttachedWindowDCIsTheSurfacesOwnAndGoesWithIt) {
  cairo_surface_t* back = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
  // Not put in a DCHolder, because the surface releases this DC; a second release would free it
  // twice.
  NativeDC* dc = AttachWindowDC(back);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(AttachWindowDC(back), dc) << "one device context per surface";
  cairo_t* direct = cairo_create(back);
  {
    CairoDrawSurface surface(direct);
    EXPECT_EQ(surface.GetInterface(NativeDCInterfaceId), dc) << "found by whatever draws into the buffer";
  }
  cairo_destroy(direct);
  SetViewportOrigin(dc, 2, 3);
  cairo_t* cr = CreateCairoContextForDC(dc);
  ASSERT_TRUE(cr);
  cairo_rectangle(cr, 0, 0, 1, 1);
  cairo_fill(cr);
  cairo_destroy(cr);
  // The pixels are read straight from memory next, so cairo must have finished writing them.
  cairo_surface_flush(back);
  const auto* pixels = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(back));
  // Row 3 of 8 pixels, then column 2: the user origin landed on the viewport origin (2, 3).
  EXPECT_EQ(pixels[3 * 8 + 2], 0xFF000000u) << "drawn at the viewport origin";
  EXPECT_EQ(AttachWindowDC(nullptr), nullptr);
  cairo_surface_destroy(back);  // the device context goes with it (asan)
}

TEST(Bridge, TransformAndClipGoBackToTheDC) {
  Canvas c(100, 100);
  cairo_t* cr = c.Context();
  DCHolder h{CreateMemoryDC()};
  // A DC origin is whole pixels, so halves are rounded away from zero: 2.5 gives 3 and -2.5 gives
  // -3.
  c.surface->GetTransform().Translate(2.5, -2.5);
  ApplyCairoTransformToDC(cr, h.dc);
  EXPECT_EQ(GetViewportOrigin(h.dc), Core::C2DPoint(3, -3));

  // A rotated clip is no union of rectangles: the DC takes one box around it, placed
  // by the viewport that the translation gave.
  DCHolder r{CreateMemoryDC()};
  // Added to the first translation this gives 2.5 + 47.5 = 50 and -2.5 + 52.5 = 50.
  c.surface->GetTransform().Translate(47.5, 52.5);
  c.surface->GetTransform().Rotate(45);
  c.surface->GetPath().Rectangle(-10, -10, 20, 20);
  c.surface->ClipWithPath();
  ApplyCairoTransformToDC(cr, r.dc);
  EXPECT_EQ(GetViewportOrigin(r.dc), Core::C2DPoint(50, 50));
  ApplyCairoClipToDC(cr, r.dc);
  ASSERT_TRUE(r.dc->clip);
  EXPECT_EQ(cairo_region_num_rectangles(r.dc->clip), 1);
  cairo_rectangle_int_t e;
  cairo_region_get_extents(r.dc->clip, &e);
  // Half the diagonal of the 20 x 20 square is about 14.1, so its true extent is roughly 35.9 to
  // 64.1. The checks ask only that the box covers 40 to 60.
  EXPECT_LE(e.x, 40);
  EXPECT_LE(e.y, 40);
  EXPECT_GE(e.x + e.width, 60);
  EXPECT_GE(e.y + e.height, 60);
  // Null arguments change nothing.
  ApplyCairoClipToDC(nullptr, r.dc);
  ApplyCairoTransformToDC(cr, nullptr);
}

TEST(Bridge, RectangularClipAndSavedDCState) {
  Canvas c(50, 50);
  c.surface->GetPath().Rectangle(5, 6, 10, 4);
  c.surface->GetPath().Rectangle(30, 30, 2, 2);
  c.surface->ClipWithPath();
  DCHolder h{CreateMemoryDC()};
  // The clip is shifted by this origin on its way into the DC: the rectangle at x = 5 arrives at
  // 105.
  SetViewportOrigin(h.dc, 100, 0);
  SaveNativeDC(h.dc);
  ApplyCairoClipToDC(c.Context(), h.dc);
  ASSERT_TRUE(h.dc->clip);
  EXPECT_EQ(cairo_region_num_rectangles(h.dc->clip), 2);
  cairo_rectangle_int_t r;
  cairo_region_get_rectangle(h.dc->clip, 0, &r);
  EXPECT_EQ(r.x, 105);
  EXPECT_EQ(r.y, 6);
  EXPECT_EQ(r.width, 10);
  // The state was saved before the clip was applied, so restoring it leaves the DC with no clip at
  // all.
  RestoreNativeDC(h.dc);
  EXPECT_EQ(h.dc->clip, nullptr);
  // Clip back into a fresh context from the region.
  Canvas d(50, 50);
  cairo_region_t* region = cairo_region_create();
  const cairo_rectangle_int_t ri{1, 2, 3, 4};
  cairo_region_union_rectangle(region, &ri);
  ClipCairoToRegion(region, d.Context());
  EXPECT_TRUE(d.surface->GetClipping().IsInClip(1.5, 2.5));
  // The region starts at x = 1 and is 3 wide, so it ends at 4 and 4.5 lies outside.
  EXPECT_FALSE(d.surface->GetClipping().IsInClip(4.5, 2.5));
  EXPECT_FALSE(IsNativeRegionEmpty(region));
  DeleteNativeObject(region);
  cairo_region_t* none = cairo_region_create();
  ClipCairoToRegion(none, d.Context());  // empty: no change
  EXPECT_TRUE(d.surface->GetClipping().IsInClip(1.5, 2.5));
  EXPECT_TRUE(IsNativeRegionEmpty(none));
  cairo_region_destroy(none);
}

TEST(Bridge, CreateDIBLayouts) {
  EXPECT_EQ(CreateDIB({3, 0}, 32), nullptr);
  EXPECT_EQ(CreateDIB({-1, 3}, 32), nullptr);
  struct Case {
    // Rows are padded to 4 bytes. Three pixels take 1 byte at 1 bit, giving 4; 6 bytes at 16 bits,
    // giving 8; and 9 bytes at 24 bits, giving 12.
    int depth, stride;
    std::size_t palette;
  } cases[] = {{1, 4, 2}, {8, 4, 256}, {16, 8, 0}, {24, 12, 0}, {32, 12, 0}};
  for (const Case& k : cases) {
    NativeBitmap* b = CreateDIB({3, 2}, k.depth);
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->topDown);
    EXPECT_EQ(b->stride, k.stride) << k.depth;
    EXPECT_EQ(b->palette.size(), k.palette) << k.depth;
    if (k.depth == 8) {
      // The 8-bit palette is a grey ramp: entry 200 is 0xC8 in each channel.
      EXPECT_EQ(b->palette[200], 0xC8C8C8u);
    }
    if (k.depth == 1) {
      EXPECT_EQ(b->palette[1], 0xFFFFFFu);
    }
    // At 8, 16 and 24 bits there is no cairo format for the DIB's memory, so such bitmaps cannot
    // be handed to cairo as they are.
    EXPECT_EQ(CairoFormatForDepth(k.depth), k.depth == 32  ? CAIRO_FORMAT_ARGB32
                                            : k.depth == 1 ? CAIRO_FORMAT_A1
                                                           : CAIRO_FORMAT_INVALID);
    DeleteNativeObject(b);
  }
}

TEST(Bridge, NativeFontRecords) {
  CFontDescription d;
  d.SetFaceName("0123456789012345678901234567890123456789");  // 40 bytes
  d.SetSize(12, kFontSizeCharacter);
  d.SetWeight(700);
  d.SetItalic(true);
  d.SetQuality(kFontQualityClearType);
  NativeFont* f = CreateNativeFont(d);
  ASSERT_TRUE(f);
  // The record holds 31 characters and a terminator, so the longer name is cut, not refused.
  EXPECT_EQ(std::string(f->faceName), "0123456789012345678901234567890");
  // The sign carries the size mode: negative is a character height, positive a cell height.
  EXPECT_EQ(f->height, -12);
  EXPECT_EQ(f->quality, 5);
  CFontDescription back;
  DescribeNativeFont(f, back);
  EXPECT_EQ(back.GetSize(), 12);
  EXPECT_EQ(back.GetSizeMode(), kFontSizeCharacter);
  EXPECT_EQ(back.GetWeight(), 700);
  EXPECT_TRUE(back.IsItalic());
  EXPECT_EQ(back.GetQuality(), kFontQualityClearType);
  DeleteNativeObject(f);
  // Heights: character heights read back as they are; a cell height maps through the
  // face's metrics (DejaVu Sans: 2048 units per em over 1901 + 483).
  struct Case {
    int height;
    int size, mode;
    // For the cell height 16 this is 16 * 2048 / 2384, about 13.74, as the cell also holds ascent
    // and descent. Height 0 stands for a default of 11.
    double em;
  } cases[] = {{-13, 13, kFontSizeCharacter, 13},
               {-11, 11, kFontSizeCharacter, 11},
               {16, 16, kFontSizeCell, 16 * 2048.0 / 2384},
               {0, 0, kFontSizeCharacter, 11}};
  for (const Case& k : cases) {
    CFontDescription e;
    e.SetFaceName(kTestFamily);
    // Rebuilds the description behind each record height: -13 becomes size 13 in character mode,
    // 16 stays 16 in cell mode, and 0 counts as character mode.
    e.SetSize(k.height < 0 ? -k.height : k.height, k.height > 0 ? kFontSizeCell : kFontSizeCharacter);
    NativeFont* n = CreateNativeFont(e);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->height, k.height);
    CFontDescription r;
    DescribeNativeFont(n, r);
    EXPECT_EQ(r.GetSize(), k.size);
    EXPECT_EQ(r.GetSizeMode(), k.mode);
    EXPECT_NEAR(GetNativeFontHeight(n, nullptr), k.em, 1e-9) << k.height;
    DeleteNativeObject(n);
  }
  EXPECT_EQ(GetNativeFontHeight(nullptr, nullptr), 0);
}

TEST(Bridge, CombineColorAndMask) {
  CDIBBitmap color({2, 1}, 32), mask({2, 1}, 32);
  auto* c = static_cast<std::uint32_t*>(color.GetBits());
  auto* m = static_cast<std::uint32_t*>(mask.GetBits());
  c[0] = 0x00C08040, c[1] = 0xFF102030;  // the colour's own alpha is ignored
  // White in the mask makes a pixel opaque and black makes it transparent. The second pixel comes
  // out as 0, colour included, because the result is premultiplied.
  m[0] = 0xFFFFFFFF, m[1] = 0xFF000000;
  std::unique_ptr<IBitmap> out(CombineColorAndMask(color, mask));
  const auto* o = static_cast<const std::uint32_t*>(out->GetBits());
  EXPECT_EQ(o[0], 0xFFC08040u);
  EXPECT_EQ(o[1], 0u);
  // A 24-bit mask is converted first: grey 128 gives alpha 128.
  CDIBBitmap grey({2, 1}, 24);
  std::memset(grey.GetBits(), 128, 6);
  std::unique_ptr<IBitmap> half(CombineColorAndMask(color, grey));
  // Premultiplied by 128 / 255: 0xC0 becomes 0x60, 0x80 becomes 0x40 and 0x40 becomes 0x20.
  EXPECT_EQ(static_cast<const std::uint32_t*>(half->GetBits())[0], 0x80604020u);
}

TEST(Bridge, ExtractAlphaScaledCopyAndPixelColor) {
  CDIBBitmap b({10, 10}, 32);
  static_cast<std::uint32_t*>(b.GetBits())[0] = 0x80400000;
  std::unique_ptr<IBitmap> alpha(ExtractAlphaAsGrey(b));
  EXPECT_EQ(alpha->GetBitsPerPixel(), 8);
  EXPECT_EQ(GetPixelColor(*alpha, {0, 0}), (CRGBColor{128, 128, 128}));
  EXPECT_EQ(GetPixelColor(*alpha, {1, 0}), (CRGBColor{0, 0, 0}));
  std::unique_ptr<IBitmap> small(CreateScaledCopy(b, 0.25));
  // A quarter of 10 is 2.5, which becomes 3 whole pixels.
  EXPECT_EQ(small->GetSize(), Core::C2DSize(3, 3));
  EXPECT_EQ(small->GetBitsPerPixel(), 32);
  // Fills all 10 * 10 * 4 bytes with white, so that black at (10, 0) or (-1, 0) can only be the
  // answer for a point outside.
  std::memset(b.GetBits(), 0xFF, 400);
  EXPECT_EQ(GetPixelColor(b, {10, 0}), CRGBColor{});
  EXPECT_EQ(GetPixelColor(b, {-1, 0}), CRGBColor{});
  EXPECT_EQ(GetPixelColor(b, {9, 9}), (CRGBColor{255, 255, 255}));
  // A scaled copy of a 16-bit bitmap keeps its depth and its picture.
  CDIBBitmap s16({4, 4}, 16);
  std::unique_ptr<IRGBPixelAccess> a(s16.CreatePixelAccess());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) a->SetPixel({x, y}, {255, 0, 0});
  std::unique_ptr<IBitmap> big(CreateScaledCopy(s16, 2));
  EXPECT_EQ(big->GetBitsPerPixel(), 16);
  // The last pixel of the 8 x 8 copy: scaling must not fade the picture at its edge.
  EXPECT_EQ(GetPixelColor(*big, {7, 7}), (CRGBColor{255, 0, 0}));
}

TEST(Bridge, DrawBitmapWithAlphaAndOnto) {
  CDIBBitmap src({2, 2}, 32), dst({4, 4}, 32);
  std::memset(src.GetBits(), 0xFF, 16);
  DrawBitmapOnto(src, dst, {1, 1});
  // Two pixels placed at 1 cover 1 and 2, so (2, 2) is the last one drawn.
  EXPECT_EQ(GetPixelColor(dst, {2, 2}), (CRGBColor{255, 255, 255}));
  EXPECT_EQ(GetPixelColor(dst, {0, 0}), CRGBColor{});
  Canvas c(4, 4);
  DrawBitmap(src, *c.surface, {0, 0}, 0.5);
  EXPECT_EQ(c.Pixel(0, 0), 0x80808080u);
  DrawBitmapPart(src, *c.surface, {1, 1, 5, 5}, {3, 3}, 1.0);  // the part is cut to the bitmap
  EXPECT_EQ(c.Pixel(3, 3), 0xFFFFFFFFu);
  // Cutting the part down must not move it: its one remaining pixel goes to (3, 3) and nothing
  // lands to the left.
  EXPECT_EQ(c.Pixel(2, 3), 0u);
}

// A bitmap drawn onto an image keeps one surface over its memory from its first draw on, and
// shows at each draw the pixels it has then: written into its memory, set through pixel access,
// drawn into through a surface of its own.
TEST(Bridge, ABitmapDrawnAgainShowsItsNewPixelsThroughTheOneSurfaceItKeeps) {
  CDIBBitmap bitmap({3, 2}, 32);
  Canvas c(3, 2);
  // Sets the source anew at each call, which is where new pixels have to be noticed, then returns
  // pixel (1, 1). In memory that is index 1 * 3 + 1 = 4 while the rows run top down.
  const auto drawn = [&] {
    c.surface->GetSource().SetBitmap(bitmap, 0, 0, kExtendNone, kFilterNearest);
    c.surface->Paint();
    return c.Pixel(1, 1);
  };
  auto* pixels = static_cast<std::uint32_t*>(bitmap.GetBits());
  std::fill(pixels, pixels + 6, 0xFFFF0000u);
  EXPECT_EQ(drawn(), 0xFFFF0000u);
  cairo_surface_t* target = cairo_get_target(c.Context());
  cairo_surface_t* first = CreateCairoSurfaceForBitmap(bitmap, target);
  cairo_surface_t* again = CreateCairoSurfaceForBitmap(bitmap, target);
  EXPECT_EQ(first, again) << "one surface, kept with the bitmap";
  // Drawn where a picture of it may be kept (no image to go by), it gets a surface of its own.
  cairo_surface_t* own = CreateCairoSurfaceForBitmap(bitmap, nullptr);
  EXPECT_NE(own, first);
  // Each call gave a reference to release, so the shared surface is destroyed twice here, once for
  // first and once for again.
  for (cairo_surface_t* s : {first, again, own}) cairo_surface_destroy(s);

  pixels[4] = 0xFF00FF00u;
  EXPECT_EQ(drawn(), 0xFF00FF00u);
  {
    // The accessor is gone before the next draw, as is the draw surface further down.
    std::unique_ptr<IRGBPixelAccess> access{bitmap.CreatePixelAccess()};
    access->SetPixel({1, 1}, CRGBColor{0, 0, 255});
  }
  EXPECT_EQ(drawn(), 0xFF0000FFu);
  {
    std::unique_ptr<IDrawSurface> into{bitmap.CreateDrawSurface()};
    SetSourceColor(*into, {255, 255, 0}, 1.0);
    FillRectangle(*into, {0, 0, 3, 2});
    into->Flush();
  }
  EXPECT_EQ(drawn(), 0xFFFFFF00u);
  // Its rows read the other way round now: the kept surface no longer fits it and is not used.
  pixels[1] = 0xFF102030u;
  // With two rows, picture row 1 is now memory row 0, so pixel (1, 1) is found at index 1, which
  // was given its own colour just before.
  bitmap.GetHandle()->topDown = false;
  EXPECT_EQ(drawn(), 0xFF102030u);
}

TEST(Bridge, WritesPNGAndBlits) {
  CDIBBitmap b({3, 3}, 24);
  std::memset(b.GetBits(), 0x40, std::size_t(b.GetHandle()->stride) * 3);
  const std::string path = ::testing::TempDir() + "wexel_bridge.png";
  EXPECT_TRUE(WriteBitmapToPNG(b, path.c_str()));
  cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
  EXPECT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(png), 3);
  cairo_surface_destroy(png);
  std::remove(path.c_str());
  CDIBBitmap empty({0, 0}, 32);
  EXPECT_FALSE(WriteBitmapToPNG(empty, path.c_str()));

  CDIBBitmap target({6, 6}, 32);
  DCHolder h{CreateMemoryDC()};
  SelectBitmap(h.dc, target.GetHandle());
  SetViewportOrigin(h.dc, 1, 0);
  // Logical (2, 2) with the origin at (1, 0) is device (3, 2). Two pixels each way end at (4, 3),
  // so (5, 3) stays black.
  BlitNativeBitmap(h.dc, b.GetHandle(), {1, 1}, {2, 2}, {2, 2});
  // The blit must leave the viewport as it found it.
  EXPECT_EQ(GetViewportOrigin(h.dc), Core::C2DPoint(1, 0));
  EXPECT_EQ(GetPixelColor(target, {3, 2}), (CRGBColor{0x40, 0x40, 0x40}));
  EXPECT_EQ(GetPixelColor(target, {4, 3}), (CRGBColor{0x40, 0x40, 0x40}));
  EXPECT_EQ(GetPixelColor(target, {5, 3}), CRGBColor{});
}

// cairo is shared with the host: nothing of ours may reset its static data, not even at
// exit. A face held from before must still be the one cairo hands out in an exit handler
// that runs after every handler our code could register.
TEST(Bridge, CairoStaticDataSurvivesToTheEnd) {
  // The child's answer comes back through this pipe, because it is only known inside an exit
  // handler.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    // Static, because a function given to atexit can capture nothing.
    static int out = fds[1];
    // Holding a reference keeps the face alive. cairo returns the same face for the same name,
    // slant and weight as long as its table of faces stands, so a different pointer means the
    // table was reset.
    static cairo_font_face_t* held =
        cairo_toy_font_face_create("Wexel Probe", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    // Exit handlers run in reverse order of registration. This one must be registered before any
    // of our code runs, so that it is called after whatever that code registers.
    std::atexit([] {
      cairo_font_face_t* again =
          cairo_toy_font_face_create("Wexel Probe", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
      const char same = again == held ? 1 : 0;
      (void)!write(out, &same, 1);
    });
    EnsureCairoInitialized();
    Canvas c(4, 4);
    c.surface->WriteText("x");
    // Runs the exit handlers and keeps the child from going on into the remaining tests.
    std::exit(0);
  }
  // With the parent's write end still open, read would wait for ever if the child died without
  // writing.
  close(fds[1]);
  char same = 0;
  EXPECT_EQ(read(fds[0], &same, 1), 1);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(same, 1);
}

}  // namespace
}  // namespace Wexel::Graphics::Test

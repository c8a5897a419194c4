/*
 * Checks bitmap classes over a DIB handle or a cairo surface by writing pixels one way and reading
 * them another: raw memory, pixel access or a draw surface. The routes must agree on stride, row
 * order, bit order and premultiplied alpha. Accessors, draw surfaces, clones and images come back
 * as new objects that the caller deletes, hence the unique_ptrs. Drawing is finished, by a flush
 * or by ending the draw surface, before the pixels are read. The handle tests follow one
 * NativeBitmap through several holders, the last of which deletes it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "GraphicsTestSupport.h"
#include "gui/graphics/images/Bitmap.h"
#include "gui/graphics/surface/NativeBridge.h"

namespace Wexel::Graphics::Test {
namespace {

CRGBColor Read(IRGBPixelAccess& a, int x, int y) {
  CRGBColor c;
  return a.GetPixel(c, {x, y});
}

TEST(Bitmap, PixelAccessAtEveryDepth) {
  // Written colour, and what reads back at that depth.
  struct Case {
    int depth;
    // At 16 bits 0x80 keeps its top five bits, 16, and reads back as 16 * 8 + 16 / 4 = 0x84; at 8
    // bits pure red gives 255 / 4 = 63 in all three channels.
    CRGBColor written, read;
  } cases[] = {
      {32, {200, 100, 50}, {200, 100, 50}},
      {24, {200, 100, 50}, {200, 100, 50}},
      {16, {255, 255, 255}, {255, 255, 255}},  // five bits expand to eight
      {16, {0x80, 0x40, 0x08}, {0x84, 0x42, 0x08}},
      {8, {255, 0, 0}, {63, 63, 63}},  // grey level (r + 2g + b) / 4
      {8, {10, 20, 30}, {20, 20, 20}},
      {1, {255, 255, 255}, {255, 255, 255}},
      {1, {100, 100, 100}, {0, 0, 0}},
  };
  for (const Case& k : cases) {
    CDIBBitmap b({5, 3}, k.depth);
    ASSERT_EQ(b.GetBitsPerPixel(), k.depth);
    std::unique_ptr<IRGBPixelAccess> a(b.CreatePixelAccess());
    ASSERT_TRUE(a) << k.depth;
    // The last pixel of the last row is written; its left and upper neighbours must stay black,
    // which shows up a write that is too wide or a wrong stride.
    a->SetPixel({4, 2}, k.written);
    EXPECT_EQ(Read(*a, 4, 2), k.read) << "depth " << k.depth;
    EXPECT_EQ(Read(*a, 3, 2), CRGBColor{}) << "depth " << k.depth;
    EXPECT_EQ(Read(*a, 4, 1), CRGBColor{}) << "depth " << k.depth;
  }
}

TEST(Bitmap, ThirtyTwoBitWritesAreOpaqueAndReadTheStoredColour) {
  CDIBBitmap b({2, 1}, 32);
  std::unique_ptr<IRGBPixelAccess> a(b.CreatePixelAccess());
  a->SetPixel({1, 0}, {1, 2, 3});
  EXPECT_EQ(static_cast<const std::uint32_t*>(b.GetBits())[1], 0xFF010203u);
  // No division by alpha on reading: 0x40 comes back as 0x40, not as the 0x80 it would be at full
  // opacity.
  static_cast<std::uint32_t*>(b.GetBits())[0] = 0x80402010u;  // premultiplied, half alpha
  EXPECT_EQ(Read(*a, 0, 0), (CRGBColor{0x40, 0x20, 0x10}));
}

TEST(Bitmap, RowOrderDecidesWhichMemoryRowIsRowZero) {
  for (bool topDown : {true, false}) {
    NativeBitmap* h = CreateDIB({3, 4}, 16);
    // Only the flag changes, not the memory, and it is set before the accessor is created.
    h->topDown = topDown;
    CDIBBitmap b({0, 0}, 16);
    b.SetHandle(h);
    std::unique_ptr<IRGBPixelAccess> a(b.CreatePixelAccess());
    a->SetPixel({1, 0}, {255, 0, 0});
    const int memoryRow = topDown ? 0 : 3;
    std::uint16_t w;
    // Row 0 of a bottom-up bitmap with 4 rows starts at 3 * stride; the 2 skips one 16-bit pixel.
    // Red is the top five colour bits, 31 << 10 = 0x7C00.
    std::memcpy(&w, h->bits + memoryRow * h->stride + 2, 2);
    EXPECT_EQ(w, 0x7C00) << topDown;
    EXPECT_EQ(Read(*a, 1, 0), (CRGBColor{255, 0, 0}));
  }
}

TEST(Bitmap, OneBitStoreIsCairosA1) {
  // cairo draws a single pixel at x = 37 of row 1; our accessor must find exactly that one.
  CDIBBitmap b({40, 3}, 1);
  {
    std::unique_ptr<IDrawSurface> s(b.CreateDrawSurface());
    ASSERT_TRUE(s);
    s->GetPath().Rectangle(37, 1, 1, 1);
    s->FillPath();
  }
  // Pixel 37 lies in the second 32-bit word of its row, so a wrong word or bit order would find it
  // elsewhere.
  std::unique_ptr<IRGBPixelAccess> a(b.CreatePixelAccess());
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 40; ++x)
      EXPECT_EQ(Read(*a, x, y).red, (x == 37 && y == 1) ? 255 : 0) << x << "," << y;
  // And a pixel we set is one cairo paints through as mask.
  a->SetPixel({5, 0}, {255, 255, 255});
  Canvas c(40, 3);
  c.surface->GetMask().SetBitmap(b, 0, 0, kExtendNone, kFilterNearest);
  c.surface->PaintWithMask();
  EXPECT_EQ(c.Pixel(5, 0), 0xFF000000u);
  EXPECT_EQ(c.Pixel(37, 1), 0xFF000000u);
  EXPECT_EQ(c.Pixel(6, 0), 0u);
}

TEST(Bitmap, EmptyBitmapCopesWithEveryOperation) {
  // One zero extent is enough to leave the bitmap without a handle; the size then reads (0, 0),
  // but the depth is kept.
  CDIBBitmap b({0, 10}, 24);
  EXPECT_EQ(b.GetHandle(), nullptr);
  EXPECT_EQ(b.GetSize(), Core::C2DSize(0, 0));
  EXPECT_EQ(b.GetBitsPerPixel(), 24);
  EXPECT_EQ(b.CreateDrawSurface(), nullptr);
  EXPECT_EQ(b.CreatePixelAccess(), nullptr);
  b.Clear();
}

TEST(Bitmap, SharingAndSetHandle) {
  CSharedBitmap a(CreateDIB({2, 2}, 32));
  std::unique_ptr<ISharedBitmap> b(a.Clone());
  EXPECT_EQ(a.GetShareCount(), 2);
  EXPECT_EQ(b->GetShareCount(), 2);
  NativeBitmap* old = a.GetHandle();
  EXPECT_EQ(b->GetHandle(), old);
  // A new handle takes only this holder out of the group: a keeps the old bitmap and its count
  // falls from 2 to 1.
  dynamic_cast<CSharedBitmap&>(*b).SetHandle(CreateDIB({1, 1}, 32));
  EXPECT_EQ(a.GetShareCount(), 1);
  EXPECT_EQ(a.GetHandle(), old);
  // The image is one more holder of the same handle, so the count rises to 2 again.
  std::unique_ptr<ISharedImage> image(a.CreateImage());
  EXPECT_EQ(image->GetHandle(), old);
  EXPECT_EQ(a.GetShareCount(), 2);
  EXPECT_EQ(image->GetSize(), Core::C2DSize(2, 2));
}

TEST(Bitmap, HandleDiesOnceAndNeverWhenDisownedOrDetached) {
  NativeBitmap* h = CreateDIB({1, 1}, 32);
  {
    CBitmapAdapter adapter(h);
    adapter.DisownHandle();
  }
  h->bits[0] = 7;  // still alive
  NativeBitmap* detached;
  {
    CBitmapAdapter adapter(h);
    // Detach hands the bitmap back and empties the adapter, so its destructor has nothing to
    // delete.
    detached = adapter.Detach();
    EXPECT_EQ(adapter.GetHandle(), nullptr);
  }
  EXPECT_EQ(detached, h);
  EXPECT_EQ(h->bits[0], 7);
  // The last of several holders deletes it (checked under the address sanitizer).
  auto* first = new CSharedBitmap(h);
  std::unique_ptr<ISharedBitmap> second(first->Clone());
  delete first;
  EXPECT_EQ(second->GetShareCount(), 1);
}

TEST(Bitmap, SetSizeKeepsReplacesOrEmpties) {
  CDIBBitmap b({4, 4}, 8);
  static_cast<unsigned char*>(b.GetBits())[0] = 9;
  // The same size keeps the memory and the 9 in it; another size brings new, zeroed memory at the
  // same depth.
  b.SetSize({4, 4});
  EXPECT_EQ(static_cast<unsigned char*>(b.GetBits())[0], 9);
  b.SetSize({6, 5});
  EXPECT_EQ(b.GetSize(), Core::C2DSize(6, 5));
  EXPECT_EQ(b.GetBitsPerPixel(), 8);
  EXPECT_EQ(static_cast<unsigned char*>(b.GetBits())[0], 0);
  b.SetSize({0, 0});
  EXPECT_EQ(b.GetHandle(), nullptr);
  EXPECT_EQ(b.GetBitsPerPixel(), 8);
}

TEST(Bitmap, ClearZeroesThePixels) {
  CDIBBitmap b({3, 2}, 24);
  // Three 24-bit pixels take 9 bytes, padded to a stride of 12, so the check covers the padding as
  // well.
  std::memset(b.GetBits(), 0xAB, std::size_t(b.GetHandle()->stride) * 2);
  b.Clear();
  const auto* p = static_cast<const unsigned char*>(b.GetBits());
  for (int i = 0; i < b.GetHandle()->stride * 2; ++i) ASSERT_EQ(p[i], 0) << i;
}

TEST(Bitmap, CairoBitmapReportsDepthByFormat) {
  struct Case {
    cairo_format_t format;
    int depth;
  } cases[] = {{CAIRO_FORMAT_ARGB32, 32},
               {CAIRO_FORMAT_RGB24, 24},
               {CAIRO_FORMAT_A8, 8},
               {CAIRO_FORMAT_A1, 1},
               {CAIRO_FORMAT_RGB16_565, 16}};
  for (const Case& k : cases) {
    cairo_surface_t* s = cairo_image_surface_create(k.format, 8, 4);
    CCairoBitmap b(s);
    // Gives up the test's own reference; the bitmap must hold one, since the surface is used
    // below.
    cairo_surface_destroy(s);
    EXPECT_EQ(b.GetBitsPerPixel(), k.depth);
    EXPECT_EQ(b.GetSize(), Core::C2DSize(8, 4));
    EXPECT_EQ(b.GetHandle(), nullptr);
    EXPECT_EQ(b.CreateImage(), nullptr);
    std::unique_ptr<IDrawSurface> d(b.CreateDrawSurface());
    EXPECT_TRUE(d);
    std::unique_ptr<IRGBPixelAccess> a(b.CreatePixelAccess());
    if (!a) {
      EXPECT_TRUE(k.format == CAIRO_FORMAT_A1 || k.format == CAIRO_FORMAT_RGB16_565);
      continue;
    }
    // Pixels cairo painted read back through the access object.
    d->GetSource().SetRGB(1, 0.5, 0);
    d->Paint();
    // cairo may hold back drawing until a flush, and the accessor reads the memory directly.
    d->Flush();
    CRGBColor c;
    a->GetPixel(c, {7, 3});
    if (k.format == CAIRO_FORMAT_A8) {
      EXPECT_EQ(c, (CRGBColor{255, 255, 255}));  // the alpha level
    } else {
      EXPECT_EQ(c, (CRGBColor{255, 128, 0})) << k.depth;
    }
  }
}

TEST(Bitmap, DrawingIntoDepthsCairoCannotAddressLandsInTheBitmap) {
  for (int depth : {8, 16, 24}) {
    // The block ends the draw surface before the pixels are read, so that the drawing has reached
    // the bitmap.
    CDIBBitmap b({4, 2}, depth);
    {
      std::unique_ptr<IDrawSurface> s(b.CreateDrawSurface());
      ASSERT_TRUE(s) << depth;
      s->GetSource().SetRGB(1, 1, 1);
      s->GetPath().Rectangle(1, 0, 2, 1);
      s->FillPath();
    }
    std::unique_ptr<IRGBPixelAccess> a(b.CreatePixelAccess());
    EXPECT_EQ(Read(*a, 1, 0), (CRGBColor{255, 255, 255})) << depth;
    EXPECT_EQ(Read(*a, 0, 0), CRGBColor{}) << depth;
    EXPECT_EQ(Read(*a, 1, 1), CRGBColor{}) << depth;
  }
}

}  // namespace
}  // namespace Wexel::Graphics::Test

/*
 * Builds new bitmaps from existing ones (colour joined with a mask, alpha turned into grey, a
 * scaled copy), draws bitmaps or parts of them onto surfaces, and reads single pixels for colour
 * and hit tests. The conversions bring their input to 32 bits where needed by drawing it onto a
 * temporary bitmap, then work on whole pixel words. Opacity comes either as a fraction or as a
 * byte. A draw surface made here lives only for the one draw that needs it, and a missing surface
 * skips that draw.
 */
#include "gui/graphics/images/BitmapOperations.h"

#include <cmath>
#include <cstdint>
#include <memory>

#include "gui/graphics/images/Bitmap.h"
#include "gui/graphics/surface/DrawSurface.h"
#include "gui/graphics/surface/DrawingRoutines.h"
#include "gui/graphics/surface/GraphicsMath.h"

namespace Wexel::Graphics {

namespace {

// The bitmap itself when it is 32-bit with memory, else a 32-bit copy (kept in holder).
IBitmap& As32Bit(IBitmap& b, const Core::C2DSize& size, std::unique_ptr<IBitmap>& holder) {
  if (b.GetBitsPerPixel() == 32 && b.GetBits()) return b;
  // The copy takes the size passed in, not the bitmap's own, so a converted mask gets the colour
  // image's size and is cut off where it was larger.
  holder = std::make_unique<CDIBBitmap>(size, 32);
  DrawBitmapOnto(b, *holder, {0, 0});
  return *holder;
}

// Steps y times width whole pixels from the start of the bits, so it holds only for 32-bit bitmaps
// whose rows follow each other without padding. The bits must not be null.
std::uint32_t* Row32(IBitmap& b, int y) {
  return static_cast<std::uint32_t*>(b.GetBits()) + std::size_t(y) * b.GetSize().width;
}

}  // namespace

IBitmap* CombineColorAndMask(IBitmap& color, IBitmap& mask) {
  const Core::C2DSize size = color.GetSize();
  std::unique_ptr<IBitmap> colorCopy, maskCopy;
  IBitmap& c = As32Bit(color, size, colorCopy);
  IBitmap& m = As32Bit(mask, size, maskCopy);
  auto* out = new CDIBBitmap(size, 32);
  if (!out->GetBits() || !c.GetBits() || !m.GetBits()) return out;
  // A smaller mask is read over its own area only; the rest stays clear.
  const Core::C2DSize ms = m.GetSize();
  for (int y = 0; y < std::min(size.height, ms.height); ++y) {
    const std::uint32_t* cr = Row32(c, y);
    const std::uint32_t* mr = static_cast<const std::uint32_t*>(m.GetBits()) + std::size_t(y) * ms.width;
    std::uint32_t* o = Row32(*out, y);
    for (int x = 0; x < std::min(size.width, ms.width); ++x) {
      const std::uint32_t mp = mr[x], cp = cr[x];
      // Green counts twice and the sum is divided by four, so white gives 1020 >> 2 = 255 and the
      // result fits a byte. A mask pixel 0x00FF8040 gives (64 + 256 + 255) >> 2 = 143.
      const std::uint32_t d = ((mp & 0xFF) + 2 * (mp >> 8 & 0xFF) + (mp >> 16 & 0xFF)) >> 2;
      // Scaling by d / 255 keeps each colour byte at or below d, so the shifted bytes cannot run
      // into each other: 200 under d = 143 gives 112. The colour image's own alpha byte is not
      // read.
      o[x] = d << 24 | ((cp >> 16 & 0xFF) * d / 255) << 16 | ((cp >> 8 & 0xFF) * d / 255) << 8 |
             (cp & 0xFF) * d / 255;
    }
  }
  return out;
}

IBitmap* ExtractAlphaAsGrey(IBitmap& bitmap) {
  const Core::C2DSize size = bitmap.GetSize();
  CDIBBitmap temp(size, 32);
  temp.Clear();
  // The surface is released when this statement ends, before the pixels are read below.
  if (std::unique_ptr<IDrawSurface> s{temp.CreateDrawSurface()})
    DrawBitmapAt(*s, bitmap, {0, 0}, {0, 0}, size, 255);
  if (temp.GetBits()) {
    for (int y = 0; y < size.height; ++y) {
      std::uint32_t* row = Row32(temp, y);
      // The multiplication copies the alpha into the three colour bytes: alpha 0x80 becomes
      // 0xFF808080.
      for (int x = 0; x < size.width; ++x) row[x] = 0xFF000000u + (row[x] >> 24) * 0x010101u;
    }
  }
  auto* out = new CDIBBitmap(size, 8);
  if (std::unique_ptr<IDrawSurface> s{out->CreateDrawSurface()})
    DrawBitmapAtFullOpacity(*s, temp, {0, 0}, {0, 0}, size);
  return out;
}

IBitmap* CreateScaledCopy(IBitmap& bitmap, double factor) {
  const Core::C2DSize size = bitmap.GetSize();
  // For example 101 x 50 at factor 1.5 gives 151.5 and 75, so a bitmap of 152 x 75.
  const Core::C2DSize scaled{RoundHalfAway(size.width * factor), RoundHalfAway(size.height * factor)};
  auto* out = new CDIBBitmap(scaled, bitmap.GetBitsPerPixel());
  out->Clear();
  if (std::unique_ptr<IDrawSurface> s{out->CreateDrawSurface()})
    DrawBitmapScaled(*s, bitmap, {0, 0, size.width, size.height}, {0, 0, scaled.width, scaled.height},
                     kFilterBilinear, 1.0);
  return out;
}

void DrawBitmap(IBitmap& bitmap, IDrawSurface& surface, const Core::C2DPoint& destination, double alpha) {
  // The added 0.5 rounds to the nearest byte: 0.5 becomes int(128.0) = 128. From 1 upwards the
  // full-opacity routine is used and no byte is computed.
  if (alpha < 1)
    DrawBitmapWithAlpha(bitmap, surface, destination, int(alpha * 255 + 0.5));
  else
    DrawBitmapAtFullOpacity(surface, bitmap, {0, 0}, destination, bitmap.GetSize());
}

void DrawBitmapWithAlpha(IBitmap& bitmap, IDrawSurface& surface, const Core::C2DPoint& destination,
                         int alpha) {
  DrawBitmapAt(surface, bitmap, {0, 0}, destination, bitmap.GetSize(), alpha);
}

void DrawBitmapPart(IBitmap& bitmap, IDrawSurface& surface, const Core::C2DRectangle& source,
                    const Core::C2DPoint& destination, double alpha) {
  Core::C2DRectangle part;
  Core::Intersect(part, source, {{0, 0}, bitmap.GetSize()});
  if (alpha < 1)
    DrawBitmapAt(surface, bitmap, part.GetPosition(), destination, part.GetSize(), int(alpha * 255 + 0.5));
  else
    DrawBitmapAtFullOpacity(surface, bitmap, part.GetPosition(), destination, part.GetSize());
}

void DrawBitmapPartWithAlpha(IBitmap& bitmap, IDrawSurface& surface, const Core::C2DRectangle& source,
                             const Core::C2DPoint& destination, int alpha) {
  Core::C2DRectangle part;
  Core::Intersect(part, source, {{0, 0}, bitmap.GetSize()});
  DrawBitmapAt(surface, bitmap, part.GetPosition(), destination, part.GetSize(), alpha);
}

void DrawBitmapOnto(IBitmap& bitmap, IBitmap& target, const Core::C2DPoint& destination) {
  if (std::unique_ptr<IDrawSurface> s{target.CreateDrawSurface()}) DrawBitmap(bitmap, *s, destination, 1.0);
}

CRGBColor GetPixelColor(IBitmap& bitmap, const Core::C2DPoint& p) {
  const Core::C2DSize size = bitmap.GetSize();
  if (p.x < 0 || p.y < 0 || p.x >= size.width || p.y >= size.height) return {};
  std::unique_ptr<IRGBPixelAccess> access(bitmap.CreatePixelAccess());
  CRGBColor c;
  return access ? access->GetPixel(c, p) : CRGBColor{};
}

bool IsCoveredAt(IBitmap& bitmap, const Core::C2DPoint& p) {
  const Core::C2DSize size = bitmap.GetSize();
  // This has to come first, because the 32-bit path below indexes the row memory directly.
  if (p.x < 0 || p.y < 0 || p.x >= size.width || p.y >= size.height) return false;
  constexpr int kThreshold = 51;  // 0.2 of 255
  const NativeBitmap* native = bitmap.GetHandle();
  if (bitmap.GetBitsPerPixel() == 32 && native && native->bits) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(native->Row(p.y));
    // The comparison is strict: alpha 51 is not covered, 52 is.
    return int(row[p.x] >> 24) > kThreshold;
  }
  const CRGBColor c = GetPixelColor(bitmap, p);
  return (c.red + 2 * c.green + c.blue) / 4 > kThreshold;
}

}  // namespace Wexel::Graphics

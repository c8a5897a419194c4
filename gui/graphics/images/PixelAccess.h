// Per-pixel reading and writing of bitmaps.
#pragma once

#include <cstdint>

#include "core/Geometry2D.h"

namespace Wexel::Graphics {

struct NativeBitmap;

struct CRGBColor {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
};
constexpr bool operator==(const CRGBColor& a, const CRGBColor& b) noexcept {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// The point must lie in the bitmap: callers check it. An access object must not
// outlive its bitmap nor a change of the bitmap's handle.
class IRGBPixelAccess {
 public:
  virtual CRGBColor& GetPixel(CRGBColor& out, const Core::C2DPoint& point) = 0;
  virtual void SetPixel(const Core::C2DPoint& point, const CRGBColor& color) = 0;
  virtual ~IRGBPixelAccess() = default;
};

// The memory of one bitmap as seen by the pixel iterators.
struct PixelRows {
  unsigned char* bits = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
  bool topDown = true;
  const std::uint32_t* palette = nullptr;  // 0x00RRGGBB, for 8 and 1 bits; null: grey levels
  int paletteSize = 0;

  unsigned char* Row(int y) const noexcept {
    return bits + std::ptrdiff_t(topDown ? y : height - 1 - y) * stride;
  }
};

// 0xAARRGGBB words; reads the stored (premultiplied) colour, writes opaque pixels.
struct CDIB32BGRIterator {
  static CRGBColor Read(const PixelRows& m, int x, int y) noexcept;
  static void Write(const PixelRows& m, int x, int y, const CRGBColor& c) noexcept;
};
// Blue, green, red bytes.
struct CDIB24BGRIterator {
  static CRGBColor Read(const PixelRows& m, int x, int y) noexcept;
  static void Write(const PixelRows& m, int x, int y, const CRGBColor& c) noexcept;
};
// 0RRRRRGGGGGBBBBB words; the 5-bit fields read back expanded to 8 bits.
struct CDIB16BGRIterator {
  static CRGBColor Read(const PixelRows& m, int x, int y) noexcept;
  static void Write(const PixelRows& m, int x, int y, const CRGBColor& c) noexcept;
};
// One index byte; reads through the palette, writes the grey level (r + 2g + b) / 4.
struct CDIB8MonoIterator {
  static CRGBColor Read(const PixelRows& m, int x, int y) noexcept;
  static void Write(const PixelRows& m, int x, int y, const CRGBColor& c) noexcept;
};
// cairo's A1 store: pixel x of a row is bit x % 32 of 32-bit word x / 32, counted from
// the low end on a little-endian host and from the high end on a big-endian one.
// Reads go through the palette (none: 0 black, 1 white); a write sets the bit when the grey level is 128 or
// more.
struct CDIB1A1Iterator {
  static bool GetBit(const PixelRows& m, int x, int y) noexcept;
  static void SetBit(const PixelRows& m, int x, int y, bool on) noexcept;
  static CRGBColor Read(const PixelRows& m, int x, int y) noexcept;
  static void Write(const PixelRows& m, int x, int y, const CRGBColor& c) noexcept;
};

template <class Iterator>
class TDIBPixelAccess : public IRGBPixelAccess {
 public:
  explicit TDIBPixelAccess(const PixelRows& rows) noexcept : m_rows(rows) {}
  CRGBColor& GetPixel(CRGBColor& out, const Core::C2DPoint& p) override {
    out = Iterator::Read(m_rows, p.x, p.y);
    return out;
  }
  void SetPixel(const Core::C2DPoint& p, const CRGBColor& c) override {
    Iterator::Write(m_rows, p.x, p.y, c);
  }

 private:
  PixelRows m_rows;
};

// A pixel access over a native bitmap by its depth; null without memory or for a depth
// no iterator reads.
IRGBPixelAccess* CreateNativeBitmapPixelAccess(const NativeBitmap* bitmap);
// The same over raw memory (cairo image surfaces, rows top-down).
IRGBPixelAccess* CreatePixelAccessForRows(const PixelRows& rows, int depth);

}  // namespace Wexel::Graphics

/*
 * Reads and writes single pixels of bitmaps stored at 32, 24, 16, 8 or 1 bits each. A factory
 * picks the iterator for a depth and binds it to a PixelRows description; the access object then
 * turns each point into a Read or Write on the bitmap's own memory. PixelRows::Row settles
 * top-down or bottom-up storage, so the iterators only work out the offset inside a row. They
 * check no coordinates, and the access object keeps borrowed pointers, so pixels and palette must
 * outlive it.
 */
#include "gui/graphics/images/PixelAccess.h"

#include <bit>
#include <cstring>

#include "gui/graphics/surface/NativeObjects.h"

namespace Wexel::Graphics {

namespace {

// The weights add up to 4, so white gives 1020 >> 2 = 255 and the result fits a byte; pure green
// gives 127.
std::uint8_t Grey(const CRGBColor& c) noexcept { return std::uint8_t((c.red + 2 * c.green + c.blue) >> 2); }

// Copying by memcpy allows an address that is not aligned for Word, which a plain pointer cast
// would not.
template <class Word>
Word LoadWord(const unsigned char* p) noexcept {
  Word w;
  std::memcpy(&w, p, sizeof w);
  return w;
}
template <class Word>
void StoreWord(unsigned char* p, Word w) noexcept {
  std::memcpy(p, &w, sizeof w);
}

}  // namespace

CRGBColor CDIB32BGRIterator::Read(const PixelRows& m, int x, int y) noexcept {
  const auto w = LoadWord<std::uint32_t>(m.Row(y) + 4 * x);
  return {std::uint8_t(w >> 16), std::uint8_t(w >> 8), std::uint8_t(w)};
}
void CDIB32BGRIterator::Write(const PixelRows& m, int x, int y, const CRGBColor& c) noexcept {
  // Alpha is set to 255, where premultiplied and plain colour are equal, so the channels need no
  // scaling.
  StoreWord<std::uint32_t>(m.Row(y) + 4 * x, 0xFF000000u | c.red << 16 | c.green << 8 | c.blue);
}

CRGBColor CDIB24BGRIterator::Read(const PixelRows& m, int x, int y) noexcept {
  const unsigned char* p = m.Row(y) + 3 * x;
  return {p[2], p[1], p[0]};
}
void CDIB24BGRIterator::Write(const PixelRows& m, int x, int y, const CRGBColor& c) noexcept {
  unsigned char* p = m.Row(y) + 3 * x;
  p[0] = c.blue;
  p[1] = c.green;
  p[2] = c.red;
}

CRGBColor CDIB16BGRIterator::Read(const PixelRows& m, int x, int y) noexcept {
  const auto w = LoadWord<std::uint16_t>(m.Row(y) + 2 * x);
  // Five bits to eight: the top bits repeat in the low ones, so 31 reads 255.
  auto expand = [](unsigned v) { return std::uint8_t(v << 3 | v >> 2); };
  return {expand(w >> 10 & 31), expand(w >> 5 & 31), expand(w & 31)};
}
void CDIB16BGRIterator::Write(const PixelRows& m, int x, int y, const CRGBColor& c) noexcept {
  // Each channel loses its low three bits: 200 is stored as 25 and reads back as 206.
  StoreWord<std::uint16_t>(m.Row(y) + 2 * x,
                           std::uint16_t((c.red >> 3) << 10 | (c.green >> 3) << 5 | c.blue >> 3));
}

CRGBColor CDIB8MonoIterator::Read(const PixelRows& m, int x, int y) noexcept {
  const std::uint8_t i = m.Row(y)[x];
  // An index past the end of a short palette is taken as a grey level instead.
  if (m.palette && i < m.paletteSize) {
    const std::uint32_t e = m.palette[i];
    return {std::uint8_t(e >> 16), std::uint8_t(e >> 8), std::uint8_t(e)};
  }
  return {i, i, i};
}
void CDIB8MonoIterator::Write(const PixelRows& m, int x, int y, const CRGBColor& c) noexcept {
  m.Row(y)[x] = Grey(c);
}

bool CDIB1A1Iterator::GetBit(const PixelRows& m, int x, int y) noexcept {
  const auto w = LoadWord<std::uint32_t>(m.Row(y) + 4 * (x / 32));
  // Pixel 35 lies in word 1 with remainder 3: bit 3 on a little-endian host, bit 28 on a
  // big-endian one.
  const int bit = std::endian::native == std::endian::little ? x % 32 : 31 - x % 32;
  return (w >> bit & 1u) != 0;
}
void CDIB1A1Iterator::SetBit(const PixelRows& m, int x, int y, bool on) noexcept {
  unsigned char* p = m.Row(y) + 4 * (x / 32);
  const int bit = std::endian::native == std::endian::little ? x % 32 : 31 - x % 32;
  auto w = LoadWord<std::uint32_t>(p);
  // The whole word is written back, so the other 31 pixels in it keep their values.
  w = on ? w | 1u << bit : w & ~(1u << bit);
  StoreWord(p, w);
}
CRGBColor CDIB1A1Iterator::Read(const PixelRows& m, int x, int y) noexcept {
  const int i = GetBit(m, x, y) ? 1 : 0;
  if (m.palette && i < m.paletteSize) {
    const std::uint32_t e = m.palette[i];
    return {std::uint8_t(e >> 16), std::uint8_t(e >> 8), std::uint8_t(e)};
  }
  const std::uint8_t v = i ? 255 : 0;
  return {v, v, v};
}
void CDIB1A1Iterator::Write(const PixelRows& m, int x, int y, const CRGBColor& c) noexcept {
  SetBit(m, x, y, Grey(c) >= 128);
}

// The caller owns the new object and deletes it.
IRGBPixelAccess* CreatePixelAccessForRows(const PixelRows& rows, int depth) {
  if (!rows.bits) return nullptr;
  switch (depth) {
    case 32:
      return new TDIBPixelAccess<CDIB32BGRIterator>(rows);
    case 24:
      return new TDIBPixelAccess<CDIB24BGRIterator>(rows);
    case 16:
      return new TDIBPixelAccess<CDIB16BGRIterator>(rows);
    case 8:
      return new TDIBPixelAccess<CDIB8MonoIterator>(rows);
    case 1:
      return new TDIBPixelAccess<CDIB1A1Iterator>(rows);
    default:
      return nullptr;
  }
}

IRGBPixelAccess* CreateNativeBitmapPixelAccess(const NativeBitmap* b) {
  if (!b || !b->bits) return nullptr;
  PixelRows rows{b->bits, b->width, b->height, b->stride, b->topDown, nullptr, 0};
  if ((b->depth == 8 || b->depth == 1) && !b->palette.empty()) {
    // Only the address is taken, so the palette must not be replaced or resized while the access
    // object lives.
    rows.palette = b->palette.data();
    rows.paletteSize = int(b->palette.size());
  }
  return CreatePixelAccessForRows(rows, b->depth);
}

}  // namespace Wexel::Graphics

// Our own reader of bitmap (BMP) files: the info header and its later versions, 1, 4, 8,
// 16, 24 and 32 bits, uncompressed or with bit fields. Compressed (RLE) files are refused.
#include <bit>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/LittleEndian.h"
#include "gui/graphics/images/ImageFile.h"
#include "gui/graphics/images/PixelAccess.h"
#include "gui/graphics/surface/NativeBridge.h"
#include "platform/FileSystem.h"

namespace Wexel::Graphics {

namespace {

// Limits both sides, so negating a top-down height cannot overflow, and the largest 32-bit picture
// has rows of 131072 bytes and 4 GiB in all, which needs a 64-bit size.
constexpr int kMaxSide = 32768;
// The largest picture the image readers take, as 32-bit rows, and a header.
constexpr std::size_t kMaxBitmapFileBytes = std::size_t(kMaxImagePixels) * 4 + (64u << 10);

// A channel under a bit mask, scaled to 8 bits.
std::uint8_t Channel(std::uint32_t pixel, std::uint32_t mask) {
  // An absent channel reads as 0; going on would divide by a max of 0.
  if (!mask) return 0;
  const int shift = std::countr_zero(mask);
  const int bits = std::popcount(mask);
  const std::uint32_t v = (pixel & mask) >> shift;
  // Shifting a 32-bit 1 by 32 is undefined, so a full mask is handled apart.
  const std::uint32_t max = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
  // Adding max / 2 rounds to the nearest value: 16 in a 5-bit channel gives (4080 + 15) / 31 =
  // 132, and 31 gives 255.
  return std::uint8_t((std::uint64_t(v) * 255 + max / 2) / max);
}

struct Header {
  int width = 0;
  int height = 0;  // always positive
  bool topDown = false;
  int depth = 0;
  std::uint32_t compression = 0;
  std::uint32_t masks[4] = {};  // red, green, blue, alpha
  std::vector<std::uint32_t> palette;
  std::size_t pixels = 0;  // offset of the pixel rows
};

// Fills h and proves that the palette and all pixel rows lie inside the data. The decoders below
// read rows without bounds checks of their own, so they may run only after this has returned true.
bool ReadHeader(const unsigned char* d, std::size_t size, Header& h) {
  if (size < 14 + 40 || d[0] != 'B' || d[1] != 'M') return false;
  const std::uint32_t infoSize = Core::ReadLE32(d + 14);
  if (infoSize < 40 || 14 + std::size_t(infoSize) > size) return false;
  const auto width = std::int32_t(Core::ReadLE32(d + 18));
  const auto height = std::int32_t(Core::ReadLE32(d + 22));
  h.depth = Core::ReadLE16(d + 28);
  h.compression = Core::ReadLE32(d + 30);
  const std::uint32_t used = Core::ReadLE32(d + 46);
  if (width <= 0 || width > kMaxSide || height == 0 || height < -kMaxSide || height > kMaxSide) return false;
  h.width = width;
  h.height = height < 0 ? -height : height;
  h.topDown = height < 0;
  h.pixels = Core::ReadLE32(d + 10);
  // Where the data behind the info header starts: bit masks for short headers, or the palette.
  std::size_t after = 14 + infoSize;
  if (h.compression == 3 || h.compression == 6) {  // bit fields
    if (h.depth != 16 && h.depth != 32) return false;
    const int count = h.compression == 6 ? 4 : 3;
    // Headers of 52 bytes or more contain the masks, at 14 + 40 = 54; shorter ones have them right
    // behind the header. With 40 bytes and compression 6, the four masks take 54 to 69 and after
    // becomes 70.
    const unsigned char* m = infoSize >= 52 ? d + 54 : d + after;
    if (infoSize < 52) after += 4 * count;
    // A 52-55 byte header holds three masks: the alpha one of compression 6 follows it.
    if (after > size || std::size_t(m - d) + 4 * std::size_t(count) > size) return false;
    for (int i = 0; i < count; ++i) h.masks[i] = Core::ReadLE32(m + 4 * i);
    // Longer headers have an alpha mask field at 54 + 12 = 66, and it is used for compression 3
    // too, where the loop reads just three masks.
    if (infoSize >= 56) h.masks[3] = Core::ReadLE32(d + 66);
  } else if (h.compression != 0) {
    return false;
  } else if (h.depth == 16) {
    h.masks[0] = 0x7C00, h.masks[1] = 0x03E0, h.masks[2] = 0x001F;
  } else if (h.depth == 32) {
    h.masks[0] = 0xFF0000, h.masks[1] = 0xFF00, h.masks[2] = 0xFF, h.masks[3] = 0xFF000000;
  }
  if (h.depth == 1 || h.depth == 4 || h.depth == 8) {
    // A count of 0 means the full table, 256 entries at 8 bits. A larger count than the depth can
    // index is refused.
    const std::size_t entries = used ? used : std::size_t(1) << h.depth;
    if (entries > (std::size_t(1) << h.depth) || after + 4 * entries > size) return false;
    for (std::size_t i = 0; i < entries; ++i)
      h.palette.push_back(Core::ReadLE32(d + after + 4 * i) & 0xFFFFFF);
  } else if (h.depth != 16 && h.depth != 24 && h.depth != 32) {
    return false;
  }
  const std::size_t stride = ((std::size_t(h.width) * h.depth + 31) / 32) * 4;
  // The offset is tested first, so size - h.pixels cannot wrap below zero.
  return h.pixels <= size && stride * h.height <= size - h.pixels;
}

// File row of picture row y.
const unsigned char* FileRow(const unsigned char* d, const Header& h, int y) {
  // Rows are padded to 4 bytes: 3 pixels at 24 bits are 72 bits, so a row takes 12 bytes. In a
  // bottom-up file of 10 rows, picture row 0 is stored row 9.
  const std::size_t stride = ((std::size_t(h.width) * h.depth + 31) / 32) * 4;
  return d + h.pixels + stride * std::size_t(h.topDown ? y : h.height - 1 - y);
}

// 32 bits: premultiplied top-down ARGB. A file whose alpha is all 0 (or has no alpha
// mask) has an unused alpha byte: it loads opaque.
NativeBitmap* Decode32(const unsigned char* d, const Header& h, bool& hasAlpha) {
  NativeBitmap* b = CreateDIB({h.width, h.height}, 32);
  if (!b) return nullptr;
  bool anyAlpha = false;
  // The whole picture is scanned before a pixel is written, because one nonzero alpha anywhere
  // decides how all of them are read.
  for (int y = 0; y < h.height && h.masks[3]; ++y)
    for (int x = 0; x < h.width; ++x)
      anyAlpha |= (Core::ReadLE32(FileRow(d, h, y) + 4 * x) & h.masks[3]) != 0;
  hasAlpha = anyAlpha;
  for (int y = 0; y < h.height; ++y) {
    auto* out = reinterpret_cast<std::uint32_t*>(b->Row(y));
    const unsigned char* row = FileRow(d, h, y);
    for (int x = 0; x < h.width; ++x) {
      const std::uint32_t p = Core::ReadLE32(row + 4 * x);
      const std::uint32_t a = anyAlpha ? Channel(p, h.masks[3]) : 255;
      // Dividing downwards keeps each colour at or below its alpha, as premultiplied pixels
      // require: 200 at alpha 128 gives 100, and 255 gives 128. At alpha 255 colours are
      // unchanged.
      const std::uint32_t r = Channel(p, h.masks[0]) * a / 255;
      const std::uint32_t g = Channel(p, h.masks[1]) * a / 255;
      const std::uint32_t bl = Channel(p, h.masks[2]) * a / 255;
      out[x] = a << 24 | r << 16 | g << 8 | bl;
    }
  }
  return b;
}

NativeBitmap* Decode24(const unsigned char* d, const Header& h) {
  NativeBitmap* b = CreateDIB({h.width, h.height}, 24);
  if (!b) return nullptr;
  // Copies the pixels without the row padding, so the file's padding bytes never reach the bitmap.
  for (int y = 0; y < h.height; ++y) std::memcpy(b->Row(y), FileRow(d, h, y), std::size_t(h.width) * 3);
  return ConvertTo32BitDIB(b);
}

// 16 bits stay 16 bits in the 5-5-5 layout, in the file's row order.
NativeBitmap* Decode16(const unsigned char* d, const Header& h) {
  NativeBitmap* b = CreateDIB({h.width, h.height}, 16);
  if (!b) return nullptr;
  b->topDown = h.topDown;
  // Pixels already in 5-5-5 are copied as they are. Others are scaled to 8 bits and cut to 5: a
  // 6-bit green of 32 becomes 130, then 16.
  const bool plain = h.masks[0] == 0x7C00 && h.masks[1] == 0x03E0 && h.masks[2] == 0x001F;
  for (int y = 0; y < h.height; ++y) {
    const unsigned char* row = FileRow(d, h, y);
    unsigned char* out = b->Row(y);
    for (int x = 0; x < h.width; ++x) {
      std::uint16_t p = Core::ReadLE16(row + 2 * x);
      if (!plain)
        p = std::uint16_t((Channel(p, h.masks[0]) >> 3) << 10 | (Channel(p, h.masks[1]) >> 3) << 5 |
                          Channel(p, h.masks[2]) >> 3);
      std::memcpy(out + 2 * x, &p, 2);
    }
  }
  return b;
}

// 4 and 8 bits become 8-bit indices with the file's palette, in the file's row order.
NativeBitmap* DecodeIndexed(const unsigned char* d, const Header& h) {
  NativeBitmap* b = CreateDIB({h.width, h.height}, 8);
  if (!b) return nullptr;
  b->topDown = h.topDown;
  b->palette = h.palette;
  for (int y = 0; y < h.height; ++y) {
    const unsigned char* row = FileRow(d, h, y);
    unsigned char* out = b->Row(y);
    // At 4 bits the high half of a byte is the left pixel: 0x3A gives index 3, then 10.
    for (int x = 0; x < h.width; ++x) out[x] = h.depth == 8 ? row[x] : (row[x / 2] >> (x % 2 ? 0 : 4)) & 15;
  }
  return b;
}

// 1 bit: the file's bits come first-pixel-highest; the store is cairo's A1 order, top-down.
NativeBitmap* Decode1(const unsigned char* d, const Header& h) {
  NativeBitmap* b = CreateDIB({h.width, h.height}, 1);
  if (!b) return nullptr;
  b->palette = h.palette;
  PixelRows rows{b->bits, b->width, b->height, b->stride, true, nullptr, 0};
  for (int y = 0; y < h.height; ++y) {
    const unsigned char* row = FileRow(d, h, y);
    // Pixel 10 is in byte 1, shifted right by 5. SetBit gets zeros as well as ones, so the result
    // does not depend on what the new bitmap held.
    for (int x = 0; x < h.width; ++x) CDIB1A1Iterator::SetBit(rows, x, y, (row[x / 8] >> (7 - x % 8)) & 1);
  }
  return b;
}

}  // namespace

NativeBitmap* DecodeBitmapFile(const unsigned char* data, std::size_t size, bool& hasAlpha) {
  // Only the 32-bit decoder sets this, so failures before it and all other depths report no alpha.
  hasAlpha = false;
  Header h;
  try {
    if (!data || !ReadHeader(data, size, h)) return nullptr;
    // The pixel count is charged before a decoder allocates the picture, so a refused size costs
    // no pixel memory. Cursor pictures come through here too.
    if (!ChargeDecodedPixels((long long)h.width * h.height)) return nullptr;
    switch (h.depth) {
      case 32:
        return Decode32(data, h, hasAlpha);
      case 24:
        return Decode24(data, h);
      case 16:
        return Decode16(data, h);
      case 8:
      case 4:
        return DecodeIndexed(data, h);
      case 1:
        return Decode1(data, h);
      default:
        return nullptr;
    }
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

NativeBitmap* LoadNativeBitmapFile(const char* path, bool& hasAlpha) {
  // Set here as well, because an empty path or a failed read returns before DecodeBitmapFile can
  // reset it.
  hasAlpha = false;
  if (!path || !*path) return nullptr;
  std::string data;
  if (Platform::ReadRegularFile(path, kMaxBitmapFileBytes, data) != Platform::FileReadResult::kRead)
    return nullptr;
  return DecodeBitmapFile(reinterpret_cast<const unsigned char*>(data.data()), data.size(), hasAlpha);
}

}  // namespace Wexel::Graphics

/*
 * Turns one picture of a cursor file into premultiplied pixels by handing its colour half to the
 * bitmap file reader. DecodeCursorFile has PickEntry check the directory and choose an entry,
 * refuses PNG data and passes the entry's bytes to DecodeEntry. That builds a bitmap file in
 * memory, decodes it with DecodeBitmapFile and then applies the transparency mask from the entry's
 * own bytes. Each step relies on the bounds checked by the one before it.
 */
#include "gui/graphics/cursors/CursorFile.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "core/LittleEndian.h"
#include "gui/graphics/images/Bitmap.h"
#include "gui/graphics/surface/NativeBridge.h"

namespace Wexel::Graphics {

namespace {

void Put32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

struct Entry {
  int hotX = 0, hotY = 0;
  std::size_t offset = 0, length = 0;
  int size = 0;
};

// The directory: reserved 0, type 2 (cursor), count, then 16 bytes per entry.
bool PickEntry(const unsigned char* d, std::size_t size, int preferred, Entry& best) {
  if (size < 6 || Core::ReadLE16(d) != 0 || Core::ReadLE16(d + 2) != 2) return false;
  const int count = Core::ReadLE16(d + 4);
  if (count == 0 || 6 + std::size_t(count) * 16 > size) return false;
  bool found = false;
  for (int i = 0; i < count; ++i) {
    const unsigned char* e = d + 6 + 16 * i;
    Entry entry;
    // The directory keeps the width in one byte, so 256 is stored as 0.
    entry.size = e[0] ? e[0] : 256;
    entry.hotX = Core::ReadLE16(e + 4);
    entry.hotY = Core::ReadLE16(e + 6);
    entry.length = Core::ReadLE32(e + 8);
    entry.offset = Core::ReadLE32(e + 12);
    // Comparing with size - offset avoids a sum that could wrap. An entry reaching past the data
    // is skipped, and the others can still be chosen.
    if (entry.offset > size || entry.length > size - entry.offset) continue;
    // Only a strictly nearer size replaces the choice, so a tie keeps the earlier entry: with 32
    // preferred, 16 followed by 48 gives 16.
    if (!found || std::abs(entry.size - preferred) < std::abs(best.size - preferred)) best = entry;
    found = true;
  }
  return found;
}

// The colour picture of a cursor entry as a bitmap file: the entry's header says twice
// the height (colour rows, then the transparency mask rows).
bool DecodeEntry(const unsigned char* dib, std::size_t length, const Entry& entry, CursorImage& image) {
  if (length < 40 || Core::ReadLE32(dib) < 40 || Core::ReadLE32(dib) > length) return false;
  const std::uint32_t infoSize = Core::ReadLE32(dib);
  const auto width = std::int32_t(Core::ReadLE32(dib + 4));
  const auto doubled = std::int32_t(Core::ReadLE32(dib + 8));
  const int depth = Core::ReadLE16(dib + 14);
  if (width <= 0 || width > 256 || doubled <= 0 || doubled % 2 || doubled / 2 > 256) return false;
  const int height = doubled / 2;
  std::size_t paletteEntries = 0;
  if (depth <= 8) {
    const std::uint32_t used = Core::ReadLE32(dib + 32);
    paletteEntries = used ? used : std::size_t(1) << depth;
    if (paletteEntries > 256) return false;
  }
  // Example: 32 x 32 at 4 bits with a 40-byte header and 16 colours has its pixels at 104, colour
  // rows of 16 bytes, mask rows of 4, the mask at 616, and needs 744 bytes.
  const std::size_t pixels = infoSize + 4 * paletteEntries;
  const std::size_t colourStride = ((std::size_t(width) * depth + 31) / 32) * 4;
  const std::size_t maskStride = ((std::size_t(width) + 31) / 32) * 4;
  const std::size_t maskOffset = pixels + colourStride * std::size_t(height);
  if (maskOffset + maskStride * std::size_t(height) > length) return false;

  std::vector<unsigned char> file(14 + maskOffset);
  file[0] = 'B', file[1] = 'M';
  Put32(&file[2], std::uint32_t(file.size()));
  Put32(&file[10], std::uint32_t(14 + pixels));
  std::memcpy(&file[14], dib, maskOffset);
  // The copied header still has the doubled height; left so, the reader would look for twice the
  // colour rows.
  Put32(&file[14 + 8], std::uint32_t(height));
  bool alpha = false;
  CBitmap colour(DecodeBitmapFile(file.data(), file.size(), alpha));
  if (!colour.GetHandle()) return false;
  std::unique_ptr<IRGBPixelAccess> access(colour.CreatePixelAccess());
  if (!access) return false;

  image.width = width, image.height = height;
  // A hot spot outside the picture moves to its last column or row: 40 in a width of 32 becomes
  // 31.
  image.hotX = std::min(entry.hotX, width - 1), image.hotY = std::min(entry.hotY, height - 1);
  // Everything starts transparent, so the loop writes just the visible pixels.
  image.pixels.assign(std::size_t(width) * height, 0);
  const NativeBitmap* native = colour.GetHandle();
  for (int y = 0; y < height; ++y) {
    // Mask rows are stored bottom-up like the colour rows; a set bit is transparent.
    const unsigned char* maskRow = dib + maskOffset + maskStride * std::size_t(height - 1 - y);
    for (int x = 0; x < width; ++x) {
      std::uint32_t& out = image.pixels[std::size_t(y) * width + x];
      if (depth == 32 && alpha) {
        // Real alpha replaces the mask; these rows are already premultiplied and top-down.
        out = reinterpret_cast<const std::uint32_t*>(native->Row(y))[x];
      } else if (!(maskRow[x / 8] & (0x80 >> (x % 8)))) {
        CRGBColor c;
        access->GetPixel(c, {x, y});
        out = 0xFF000000u | std::uint32_t(c.red) << 16 | std::uint32_t(c.green) << 8 | c.blue;
      }
    }
  }
  return true;
}

}  // namespace

bool DecodeCursorFile(const unsigned char* data, std::size_t size, int preferredSize, CursorImage& image) {
  Entry entry;
  if (!data || !PickEntry(data, size, preferredSize, entry)) return false;
  static const unsigned char kPng[] = {0x89, 'P', 'N', 'G'};
  if (entry.length >= 4 && std::memcmp(data + entry.offset, kPng, 4) == 0) return false;
  try {
    return DecodeEntry(data + entry.offset, entry.length, entry, image);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace Wexel::Graphics

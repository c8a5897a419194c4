/*
 * Checks the BMP decoder and file loader against pictures assembled in memory, so every header
 * field and pixel byte is known. MakeBmp lays out a file and Decode runs it through the decoder.
 * The tests then read pixels back in two ways: At gives colours whatever the store's depth, while
 * Word gives the raw 32-bit value and so shows alpha and premultiplying. Damaged input must give a
 * null handle and clear the alpha flag. Only the last test puts a picture on disk.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gui/graphics/images/Bitmap.h"
#include "gui/graphics/surface/NativeBridge.h"

namespace Wexel::Graphics::Test {
namespace {

using Bytes = std::vector<unsigned char>;

// BMP fields are little-endian, so the low byte goes first; Put32 relies on the same order for its
// two halves.
void Put16(Bytes& b, unsigned v) { b.push_back(v & 0xFF), b.push_back(v >> 8 & 0xFF); }
void Put32(Bytes& b, std::uint32_t v) { Put16(b, v & 0xFFFF), Put16(b, v >> 16); }

// A BMP file written byte by byte: a 40-byte info header, bit masks after it for bit
// field files, the palette (0x00RRGGBB entries), then the rows. pictureRows holds the
// picture's rows top first, unpadded; they are stored bottom-up unless height < 0.
Bytes MakeBmp(int width, int height, int bpp, unsigned compression, std::vector<std::uint32_t> masks,
              std::vector<std::uint32_t> palette, std::vector<Bytes> pictureRows) {
  // Rows are padded to a multiple of 4 bytes: 3 pixels at 24 bits give (72 + 31) / 32 = 3 words,
  // so 9 bytes of colour take 12.
  const std::size_t stride = ((std::size_t(width) * bpp + 31) / 32) * 4;
  // The pixels start after the 14-byte file header, the info header, the masks and the palette:
  // six palette entries and no masks give 54 + 24 = 78.
  const std::size_t offset = 14 + 40 + 4 * masks.size() + 4 * palette.size();
  Bytes f = {'B', 'M'};
  Put32(f, std::uint32_t(offset + stride * pictureRows.size()));
  Put32(f, 0);
  Put32(f, std::uint32_t(offset));
  Put32(f, 40);
  Put32(f, std::uint32_t(width));
  // A negative height keeps its two's complement bits, -2 becoming 0xFFFFFFFE, which is how BMP
  // marks rows stored top first.
  Put32(f, std::uint32_t(height));
  Put16(f, 1);
  Put16(f, unsigned(bpp));
  Put32(f, compression);
  Put32(f, 0), Put32(f, 2835), Put32(f, 2835), Put32(f, std::uint32_t(palette.size())), Put32(f, 0);
  for (auto m : masks) Put32(f, m);
  for (auto p : palette) Put32(f, p);
  const int n = int(pictureRows.size());
  for (int i = 0; i < n; ++i) {
    // With two rows and a positive height, i = 0 takes picture row 1, so the bottom row is stored
    // first.
    Bytes row = pictureRows[height < 0 ? i : n - 1 - i];
    row.resize(stride, 0);
    f.insert(f.end(), row.begin(), row.end());
  }
  return f;
}

struct Loaded {
  std::unique_ptr<CBitmap> bitmap;
  bool hasAlpha = false;
};

// A refused file leaves bitmap null, so callers test it before reading pixels.
Loaded Decode(const Bytes& file) {
  Loaded l;
  l.hasAlpha = true;  // must be overwritten
  NativeBitmap* h = DecodeBitmapFile(file.data(), file.size(), l.hasAlpha);
  if (h) l.bitmap = std::make_unique<CBitmap>(h);
  return l;
}

CRGBColor At(const CBitmap& b, int x, int y) {
  std::unique_ptr<IRGBPixelAccess> a(b.CreatePixelAccess());
  CRGBColor c;
  return a->GetPixel(c, {x, y});
}

// Meaningful only for a 32-bit store: at a smaller depth one word would span several pixels.
std::uint32_t Word(const CBitmap& b, int x, int y) {
  return reinterpret_cast<const std::uint32_t*>(b.GetHandle()->Row(y))[x];
}

TEST(BitmapFile, EachDepthReadsThePictureTheRightWayUp) {
  // Every fixture is 3 x 2: top row red, green, blue; bottom row white, black, grey.
  const CRGBColor expected[2][3] = {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}},
                                    {{255, 255, 255}, {0, 0, 0}, {128, 128, 128}}};
  const std::vector<std::uint32_t> palette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x808080};
  struct Case {
    const char* name;
    Bytes file;
    // The depth of the decoded store, not of the file: 24-bit files become 32-bit and 4-bit ones
    // become 8-bit.
    int depth;
    bool exact;  // 16-bit fields lose the low bits
  } cases[] = {
      {"24 bottom-up",
       MakeBmp(3, 2, 24, 0, {}, {},
               {{0, 0, 255, 0, 255, 0, 255, 0, 0}, {255, 255, 255, 0, 0, 0, 128, 128, 128}}),
       32, true},
      {"24 top-down",
       MakeBmp(3, -2, 24, 0, {}, {},
               {{0, 0, 255, 0, 255, 0, 255, 0, 0}, {255, 255, 255, 0, 0, 0, 128, 128, 128}}),
       32, true},
      {"8 indexed", MakeBmp(3, 2, 8, 0, {}, palette, {{0, 1, 2}, {3, 4, 5}}), 8, true},
      {"4 indexed", MakeBmp(3, 2, 4, 0, {}, palette, {{0x01, 0x20}, {0x34, 0x50}}), 8, true},
      {"16 plain 5-5-5",
       MakeBmp(3, 2, 16, 0, {}, {},
               {{0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00}, {0xFF, 0x7F, 0x00, 0x00, 0x10, 0x42}}),
       16, false},
      {"16 fields 5-6-5",
       MakeBmp(3, 2, 16, 3, {0xF800, 0x07E0, 0x001F}, {},
               {{0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00}, {0xFF, 0xFF, 0x00, 0x00, 0x10, 0x84}}),
       16, false},
      {"32 fields",
       MakeBmp(
           3, 2, 32, 3, {0xFF0000, 0xFF00, 0xFF}, {},
           {{0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0}, {255, 255, 255, 0, 0, 0, 0, 0, 128, 128, 128, 0}}),
       32, true},
  };
  for (const Case& k : cases) {
    Loaded l = Decode(k.file);
    ASSERT_TRUE(l.bitmap) << k.name;
    EXPECT_FALSE(l.hasAlpha) << k.name;
    EXPECT_EQ(l.bitmap->GetBitsPerPixel(), k.depth) << k.name;
    EXPECT_EQ(l.bitmap->GetSize(), Core::C2DSize(3, 2)) << k.name;
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        const CRGBColor c = At(*l.bitmap, x, y), e = expected[y][x];
        // Five bits hold white as 31, which is 248 if merely shifted up: 7 short of 255 and within
        // the tolerance of 8.
        const int tolerance = k.exact ? 0 : 8;
        EXPECT_NEAR(c.red, e.red, tolerance) << k.name << " " << x << "," << y;
        EXPECT_NEAR(c.green, e.green, tolerance) << k.name << " " << x << "," << y;
        EXPECT_NEAR(c.blue, e.blue, tolerance) << k.name << " " << x << "," << y;
      }
    // Files without alpha must still come out opaque, so the top byte is 255.
    if (k.depth == 32) {
      EXPECT_EQ(Word(*l.bitmap, 0, 0) >> 24, 255u) << k.name;
    }
  }
}

TEST(BitmapFile, ThirtyTwoBitAlphaIsPremultipliedUnlessItIsAllZero) {
  // Pixel (alpha 128, red 255) and a transparent one.
  Loaded withAlpha = Decode(MakeBmp(2, 1, 32, 0, {}, {}, {{0, 0, 255, 128, 0, 0, 0, 0}}));
  ASSERT_TRUE(withAlpha.bitmap);
  EXPECT_TRUE(withAlpha.hasAlpha);
  // Red is scaled by alpha, 255 * 128 / 255 = 128, so both bytes are 0x80.
  EXPECT_EQ(Word(*withAlpha.bitmap, 0, 0), 0x80800000u);
  EXPECT_EQ(Word(*withAlpha.bitmap, 1, 0), 0u);
  // Writers that leave the fourth byte unused write 0 everywhere: that picture is opaque.
  Loaded unused = Decode(MakeBmp(2, 1, 32, 0, {}, {}, {{0, 0, 255, 0, 10, 20, 30, 0}}));
  ASSERT_TRUE(unused.bitmap);
  EXPECT_FALSE(unused.hasAlpha);
  EXPECT_EQ(Word(*unused.bitmap, 0, 0), 0xFFFF0000u);
  // The file stores blue, green, red: 10, 20, 30 become 0x1E140A under a full alpha.
  EXPECT_EQ(Word(*unused.bitmap, 1, 0), 0xFF1E140Au);
}

TEST(BitmapFile, OneBitFilesLandInTheA1StoreWithTheirPalette) {
  // 10 pixels: the file's first pixel is its row byte's highest bit.
  Loaded l = Decode(MakeBmp(10, 1, 1, 0, {}, {0x000000, 0xFFFFFF}, {{0b10100000, 0b01000000}}));
  ASSERT_TRUE(l.bitmap);
  EXPECT_EQ(l.bitmap->GetBitsPerPixel(), 1);
  for (int x = 0; x < 10; ++x)
    EXPECT_EQ(At(*l.bitmap, x, 0).red, (x == 0 || x == 2 || x == 9) ? 255 : 0) << x;
  // An inverted palette reads inverted.
  Loaded inv = Decode(MakeBmp(2, 1, 1, 0, {}, {0xFFFFFF, 0x000000}, {{0b10000000}}));
  EXPECT_EQ(At(*inv.bitmap, 0, 0).red, 0);
  EXPECT_EQ(At(*inv.bitmap, 1, 0).red, 255);
}

TEST(BitmapFile, IndexedFilesKeepTheirRowOrder) {
  Loaded up = Decode(MakeBmp(1, 2, 8, 0, {}, {0, 0xFFFFFF}, {{1}, {0}}));
  Loaded down = Decode(MakeBmp(1, -2, 8, 0, {}, {0, 0xFFFFFF}, {{1}, {0}}));
  // The store keeps the file's row order and records it in topDown; At must give the same picture
  // for both.
  EXPECT_FALSE(up.bitmap->GetHandle()->topDown);
  EXPECT_TRUE(down.bitmap->GetHandle()->topDown);
  EXPECT_EQ(At(*up.bitmap, 0, 0).red, 255);
  EXPECT_EQ(At(*down.bitmap, 0, 0).red, 255);
}

TEST(BitmapFile, DamagedFilesGiveNothing) {
  Bytes good = MakeBmp(2, 2, 24, 0, {}, {}, {{1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}});
  // Two 24-bit pixels fill 6 of a row's 8 bytes, so the byte cut off is only padding, yet the file
  // is still refused.
  Bytes truncated(good.begin(), good.end() - 1);
  Bytes badMagic = good;
  badMagic[0] = 'X';
  Bytes rle = MakeBmp(2, 2, 8, 1, {}, {0, 1}, {{0, 0}, {0, 0}});
  Bytes zeroWidth = MakeBmp(0, 2, 24, 0, {}, {}, {{}, {}});
  // Three palette entries, where one bit can index only two.
  Bytes hugePalette = MakeBmp(1, 1, 1, 0, {}, {0, 1, 2}, {{0}});
  Bytes badDepth = MakeBmp(1, 1, 7, 0, {}, {}, {{0}});
  // A 52-55 byte info header with compression 6 names four masks but holds three: the
  // file ends where the fourth would be.
  std::vector<Bytes> shortMaskHeaders;
  for (std::uint32_t infoSize = 52; infoSize <= 55; ++infoSize) {
    Bytes f = MakeBmp(1, 1, 32, 6, {}, {}, {});
    f.resize(14 + infoSize, 0);
    // Patches the low bytes of the info header's size and of the pixel offset; both values are
    // below 256, so the other bytes stay 0.
    f[14] = std::uint8_t(infoSize);
    f[10] = std::uint8_t(14 + infoSize);
    shortMaskHeaders.push_back(f);
  }
  std::vector<const Bytes*> damaged = {&truncated, &badMagic, &rle, &zeroWidth, &hugePalette, &badDepth};
  // Pointers are taken only once the vector is complete, since growing it would move its elements.
  for (const Bytes& f : shortMaskHeaders) damaged.push_back(&f);
  for (const Bytes* f : damaged) {
    bool alpha = true;
    // An exact copy on the heap, so that a read past its end is seen.
    const std::unique_ptr<unsigned char[]> exact(new unsigned char[f->size()]);
    std::memcpy(exact.get(), f->data(), f->size());
    EXPECT_EQ(DecodeBitmapFile(exact.get(), f->size(), alpha), nullptr);
    // The flag starts true, so this shows that the decoder clears it even when it fails.
    EXPECT_FALSE(alpha);
  }
  bool alpha;
  EXPECT_EQ(LoadNativeBitmapFile("", alpha), nullptr);
  EXPECT_EQ(LoadNativeBitmapFile(nullptr, alpha), nullptr);
  EXPECT_EQ(LoadNativeBitmapFile("/nonexistent/file.bmp", alpha), nullptr);
}

TEST(BitmapFile, LoadsFromAFile) {
  const Bytes file = MakeBmp(1, 1, 24, 0, {}, {}, {{3, 2, 1}});
  const std::string path = ::testing::TempDir() + "wexel_one_pixel.bmp";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  std::fwrite(file.data(), 1, file.size(), f);
  // Closing flushes the buffered bytes, so the loader finds the whole file.
  std::fclose(f);
  bool alpha = true;
  CBitmap b(LoadNativeBitmapFile(path.c_str(), alpha));
  std::remove(path.c_str());
  EXPECT_FALSE(alpha);
  EXPECT_EQ(Word(b, 0, 0), 0xFF010203u);
}

}  // namespace
}  // namespace Wexel::Graphics::Test

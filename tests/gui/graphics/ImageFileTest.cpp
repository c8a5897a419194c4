/*
 * Writes PNG fixtures to the temp directory, loads them through the image readers and checks
 * pixels, the alpha flag and the debug output. Fixtures come in two ways: WritePng encodes a
 * PngSpec with libpng, while WriteClaim assembles bytes by hand, because its header promises an
 * image that the file does not hold. Good files must give a 32-bit bitmap, which the test frees
 * with DeleteNativeObject; bad ones must give null. The out parameter for alpha is usually preset
 * to the opposite of the expected answer, so that a reader which never sets it fails.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/DebugOutput.h"
#include "gui/graphics/images/ImageFile.h"
#include "gui/graphics/surface/NativeBridge.h"
#include "gui/graphics/svg/SvgImage.h"
#include "testing/SpecialFiles.h"

namespace Wexel::Graphics::Test {
namespace {

using Bytes = std::vector<unsigned char>;

// Describes one fixture for WritePng. An empty palette or trns means that chunk is left out of the
// file. Rows must hold one entry for each image row, each long enough for width, depth and colour
// type, as libpng reads them through bare pointers.
struct PngSpec {
  int width = 0, height = 0;
  int colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  int depth = 8;
  std::vector<Bytes> rows;  // packed as libpng writes them
  std::vector<png_color> palette;
  Bytes trns;
  bool interlaced = false;
};

PngSpec Spec(int width, int height, int colorType, int depth, std::vector<Bytes> rows) {
  PngSpec s;
  s.width = width, s.height = height, s.colorType = colorType, s.depth = depth, s.rows = std::move(rows);
  return s;
}

// Takes and returns the spec by value, as Interlaced does, so these helpers can wrap a Spec call
// inside a case table.
PngSpec Paletted(PngSpec s, std::vector<png_color> palette, Bytes trns) {
  s.palette = std::move(palette), s.trns = std::move(trns);
  return s;
}

PngSpec Interlaced(PngSpec s) {
  s.interlaced = true;
  return s;
}

// Bitwise CRC-32 as PNG chunks use it: start from all ones, shift right with the reflected
// polynomial, complement at the end. A wrong sum would get the file refused for its checksum
// rather than for the size it claims.
std::uint32_t Crc(const unsigned char* p, std::size_t n) {
  std::uint32_t c = 0xFFFFFFFF;
  for (std::size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >> 1) : c >> 1;
  }
  return ~c;
}

void PutBE(Bytes& b, std::uint32_t v) {
  // PNG numbers have the high byte first: 1000 becomes 00 00 03 E8.
  for (int s = 24; s >= 0; s -= 8) b.push_back(std::uint8_t(v >> s));
}

// The head of a decompression bomb: a valid header claiming the size, then the start
// of the compressed data, cut off.
void WriteClaim(const std::string& path, std::uint32_t width, std::uint32_t height) {
  Bytes f = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes ihdr = {'I', 'H', 'D', 'R'};
  PutBE(ihdr, width), PutBE(ihdr, height);
  // Depth 8, RGB, then zero for compression, filter and interlace methods. With the two 4-byte
  // sides this makes the 13 data bytes of an IHDR chunk.
  ihdr.insert(ihdr.end(), {8, PNG_COLOR_TYPE_RGB, 0, 0, 0});
  // The chunk length counts data only, so 13, although ihdr holds 17 bytes: the checksum below
  // also covers the four letters of the type.
  PutBE(f, 13);
  f.insert(f.end(), ihdr.begin(), ihdr.end());
  PutBE(f, Crc(ihdr.data(), ihdr.size()));
  // The chunk promises 1000 bytes but only the two-byte zlib header follows, so a reader that
  // accepts the size runs out of file.
  PutBE(f, 1000);
  f.insert(f.end(), {'I', 'D', 'A', 'T', 0x78, 0x9C});
  std::FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::fwrite(f.data(), 1, f.size(), out);
  std::fclose(out);
}

std::string TempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("wexel-image-" + name)).string();
}

// Writes the file through libpng's writer, so every colour type and depth is at hand.
void WritePng(const std::string& path, const PngSpec& s) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // No error callbacks were given above, so libpng reports a failure by jumping back here with a
  // nonzero value.
  if (setjmp(png_jmpbuf(png))) {
    std::fclose(f);
    FAIL() << "writing the fixture failed";
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, png_uint_32(s.width), png_uint_32(s.height), s.depth, s.colorType,
               s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Palette and transparency must be set before png_write_info, which writes the chunks that
  // precede the image data.
  if (!s.palette.empty()) png_set_PLTE(png, info, s.palette.data(), int(s.palette.size()));
  if (!s.trns.empty()) png_set_tRNS(png, info, s.trns.data(), int(s.trns.size()), nullptr);
  png_write_info(png, info);
  std::vector<png_bytep> rows;
  for (auto& r : s.rows) rows.push_back(const_cast<png_bytep>(r.data()));
  // Takes the whole image at once and makes all Adam7 passes itself, so interlaced fixtures list
  // their rows in plain order.
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

std::uint32_t Pixel(const NativeBitmap* b, int x, int y) {
  return reinterpret_cast<const std::uint32_t*>(b->Row(y))[x];
}

struct DecodeCase {
  const char* name;
  PngSpec spec;
  std::vector<std::uint32_t> expected;  // row by row, premultiplied 0xAARRGGBB
  // Tells whether any pixel is less than opaque, not whether the file has an alpha channel: the
  // 16-bit RGBA case has one, but its alpha is full, so false is expected.
  bool hasAlpha;
};

// Colours are scaled by alpha and rounded: 200 at alpha 128 gives 200 * 128 / 255 = 100, or 0x64,
// and grey 100 at alpha 51 gives 20, or 0x14. 16-bit samples come down to 8 bits, 0x1234 to 0x12.
// The palette case lists transparency for entry 0 only, so entry 1 stays opaque, and the
// transparent entry loses its colour altogether.
TEST(PngFile, DecodesEveryColourTypeToPremultipliedPixels) {
  const std::vector<DecodeCase> cases = {
      {"rgba",
       Spec(2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {{255, 0, 0, 255, 200, 100, 50, 128}}),
       {0xFFFF0000, 0x80643219},
       true},
      {"rgb",
       Spec(2, 2, PNG_COLOR_TYPE_RGB, 8, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 250, 251, 252}}),
       {0xFF010203, 0xFF040506, 0xFF070809, 0xFFFAFBFC},
       false},
      {"grey 1 bit",
       Spec(3, 1, PNG_COLOR_TYPE_GRAY, 1, {{0b10100000}}),
       {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF},
       false},
      {"grey alpha", Spec(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {{100, 51}}), {0x33141414}, true},
      {"rgba 16 bit",
       Spec(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, {{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xFF, 0xFF}}),
       {0xFF12569A},
       false},
      {"palette with transparency",
       Paletted(Spec(2, 1, PNG_COLOR_TYPE_PALETTE, 8, {{0, 1}}), {{10, 20, 30}, {255, 255, 255}}, {0}),
       {0x00000000, 0xFFFFFFFF},
       true},
      {"interlaced",
       Interlaced(
           Spec(3, 3, PNG_COLOR_TYPE_RGB, 8,
                {{1, 0, 0, 2, 0, 0, 3, 0, 0}, {4, 0, 0, 5, 0, 0, 6, 0, 0}, {7, 0, 0, 8, 0, 0, 9, 0, 0}})),
       {0xFF010000, 0xFF020000, 0xFF030000, 0xFF040000, 0xFF050000, 0xFF060000, 0xFF070000, 0xFF080000,
        0xFF090000},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = TempPath("decode.png");
    WritePng(path, c.spec);
    bool hasAlpha = !c.hasAlpha;
    NativeBitmap* b = LoadPNGFile(path.c_str(), hasAlpha);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(GetNativeBitmapDepth(b), 32);
    // Fatal on a mismatch, because the loop below reads pixels by the expected size and Pixel
    // checks no bounds.
    ASSERT_EQ(GetNativeBitmapSize(b), (Core::C2DSize{c.spec.width, c.spec.height}));
    for (int y = 0; y < c.spec.height; ++y)
      for (int x = 0; x < c.spec.width; ++x)
        EXPECT_EQ(Pixel(b, x, y), c.expected[std::size_t(y * c.spec.width + x)]) << x << "," << y;
    EXPECT_EQ(hasAlpha, c.hasAlpha);
    DeleteNativeObject(b);
    std::filesystem::remove(path);
  }
}

// Debug sink that appends a copy of each line to the vector passed as context.
void Capture(const char* line, void* context) {
  static_cast<std::vector<std::string>*>(context)->push_back(line);
}

TEST(PngFile, RefusesBadFilesWithAReasonAndNoImage) {
  const std::string path = TempPath("bad.png");
  const PngSpec good = Spec(4, 4, PNG_COLOR_TYPE_RGB, 8, std::vector<Bytes>(4, Bytes(12, 77)));
  struct BadCase {
    const char* name;
    std::function<void()> write;
    const char* reason;
  };
  // The first two claims part the limits: 40000 by 2 is only 80000 pixels, so its long side must
  // refuse it, while 10000 by 10000 has shorter sides but 100 million pixels.
  const std::vector<BadCase> cases = {
      {"side over the cap", [&] { WriteClaim(path, 40000, 2); }, "image too large (40000 x 2 pixels)"},
      {"area over the cap", [&] { WriteClaim(path, 10000, 10000); }, "image too large"},
      {"truncated data",
       [&] {
         WritePng(path, good);
         // The closing IEND chunk takes 12 bytes, so cutting 30 also cuts into the image data
         // chunk before it.
         std::filesystem::resize_file(path, std::filesystem::file_size(path) - 30);
       },
       ""},
      {"header only", [&] { WriteClaim(path, 4, 4); }, ""},
      {"not a png",
       [&] {
         std::FILE* f = std::fopen(path.c_str(), "wb");
         std::fputs("BM this is no picture at all", f);
         std::fclose(f);
       },
       "Not a PNG"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.write();
    std::vector<std::string> lines;
    System::DebugSink previous = nullptr;
    void* previousContext = nullptr;
    System::SetDebugSink(Capture, &lines, &previous, &previousContext);
    bool hasAlpha = true;
    NativeBitmap* b = LoadPNGFile(path.c_str(), hasAlpha);
    // Put back before the checks, since a fatal one leaves the test and the sink would go on
    // pointing at the destroyed vector.
    System::SetDebugSink(previous, previousContext);
    EXPECT_EQ(b, nullptr);
    EXPECT_FALSE(hasAlpha);
    // Exactly one line for each refusal; fatal because lines[0] is read next.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("not loaded"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
  }
  std::filesystem::remove(path);
  bool hasAlpha = true;
  EXPECT_EQ(LoadPNGFile(path.c_str(), hasAlpha), nullptr);  // missing file
}

TEST(ImageFile, ChoosesTheReaderByExtension) {
  const std::string png = TempPath("pick.PnG");
  // Opaque blue in a file with an alpha channel, so the flag must come back false here too.
  WritePng(png, Spec(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {{0, 0, 255, 255}}));
  bool hasAlpha = true;
  NativeBitmap* b = LoadImageFromFile(png.c_str(), hasAlpha);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Pixel(b, 0, 0), 0xFF0000FFu);
  EXPECT_FALSE(hasAlpha);
  DeleteNativeObject(b);

  // A PNG named otherwise goes to the bitmap reader, which refuses it.
  const std::string other = TempPath("pick.bmp");
  std::filesystem::rename(png, other);
  EXPECT_EQ(LoadImageFromFile(other.c_str(), hasAlpha), nullptr);
  std::filesystem::remove(other);

  hasAlpha = true;
  EXPECT_EQ(LoadImageFromFile(nullptr, hasAlpha), nullptr);
  EXPECT_EQ(LoadImageFromFile("", hasAlpha), nullptr);
  EXPECT_TRUE(hasAlpha);  // untouched for no path
}

// Picture paths come from skins: a FIFO without a writer, /dev/zero and a folder under
// a picture's name are refused at once by every reader, which neither blocks nor reads
// without end.
TEST(ImageFile, ReadersTakeOnlyRegularFiles) {
  WexelTest::CSpecialFiles special;
  for (const char* extension : {".png", ".bmp", ".svg"}) {
    for (const std::string& path : special.Make(extension)) {
      EXPECT_TRUE(special.ReturnsByItself([&] {
        bool hasAlpha = false;
        EXPECT_EQ(LoadImageFromFile(path.c_str(), hasAlpha), nullptr) << path;
        // Calling the bitmap and SVG readers directly also tries them on paths whose extension
        // would lead LoadImageFromFile to another reader.
        EXPECT_EQ(LoadNativeBitmapFile(path.c_str(), hasAlpha), nullptr) << path;
        std::string reason;
        EXPECT_EQ(Svg::ParseFile(path.c_str(), "px", 96, &reason), nullptr) << path;
        EXPECT_EQ(reason, path + ": not a regular file");
      })) << path;
    }
  }
}

}  // namespace
}  // namespace Wexel::Graphics::Test

// PNG decoding over libpng. libpng reports errors by long-jumping back to the setjmp
// in LoadPNGFile, so everything that must be released after a jump lives in a plain
// heap record, and no object with a destructor is alive across that frame.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/DebugOutput.h"
#include "gui/graphics/images/ImageFile.h"
#include "gui/graphics/surface/NativeBridge.h"
#include "platform/FileSystem.h"

namespace Wexel::Graphics {

namespace {

// Compressed rows of the largest picture we take fit well within this.
constexpr std::size_t kMaxPngFileBytes = std::size_t(kMaxImagePixels) * 4 + (1u << 20);

// Zeroed by calloc, so a null field means its step was not reached, and the cleanup in LoadPNGFile
// can test each one. An empty message means no error was reported.
struct PngRead {
  std::FILE* file;
  png_structp png;
  png_infop info;
  NativeBitmap* dib;
  png_bytep* rows;
  char message[256];
};

// libpng requires that this handler does not return. The text is copied into the record first,
// because the jump abandons the frames in which it may live.
[[noreturn]] void OnPngError(png_structp png, png_const_charp text) {
  auto* read = static_cast<PngRead*>(png_get_error_ptr(png));
  std::snprintf(read->message, sizeof read->message, "%s", text ? text : "decoding error");
  png_longjmp(png, 1);
}

// Warnings do not stop the decoding; the empty handler replaces libpng's own, which prints them.
void OnPngWarning(png_structp, png_const_charp) {}

[[noreturn]] void Fail(png_structp png, const char* text) { png_error(png, text); }

// Sets up the conversions that bring every colour type to four bytes per pixel.
// png_read_update_info must come last: only after it does png_get_rowbytes give the converted size
// that Decode tests.
void AskForRGBA(png_structp png, png_infop info) {
  const int type = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  png_set_strip_16(png);
  png_set_packing(png);
  // Pictures without alpha get an opaque fourth byte, which Premultiply then counts as opaque.
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
}

// Decoded red, green, blue, alpha bytes become premultiplied 0xAARRGGBB words in place.
bool Premultiply(NativeBitmap* dib) {
  bool opaque = true;
  for (int y = 0; y < dib->height; ++y) {
    auto* px = reinterpret_cast<std::uint32_t*>(dib->Row(y));
    const unsigned char* bytes = dib->Row(y);
    for (int x = 0; x < dib->width; ++x) {
      // All four bytes are read before px[x] is stored, since both name the same memory.
      const std::uint32_t r = bytes[4 * x], g = bytes[4 * x + 1], b = bytes[4 * x + 2], a = bytes[4 * x + 3];
      opaque &= a == 255;
      // Rounds to the nearest value: 200 at alpha 128 gives (25600 + 127) / 255 = 100.
      px[x] = a << 24 | (r * a + 127) / 255 << 16 | (g * a + 127) / 255 << 8 | (b * a + 127) / 255;
    }
  }
  return !opaque;
}

// Steps that may long-jump; on return the pixels are in read->dib.
void Decode(PngRead* read) {
  png_init_io(read->png, read->file);
  png_read_info(read->png, read->info);
  const png_uint_32 width = png_get_image_width(read->png, read->info);
  const png_uint_32 height = png_get_image_height(read->png, read->info);
  if (width > png_uint_32(kMaxImageSide) || height > png_uint_32(kMaxImageSide) ||
      (long long)width * height > kMaxImagePixels) {
    std::snprintf(read->message, sizeof read->message, "image too large (%u x %u pixels)", unsigned(width),
                  unsigned(height));
    // Jumps directly because the message is already written; going through Fail would replace it.
    png_longjmp(read->png, 1);
  }
  if (!ChargeDecodedPixels((long long)width * height)) {
    std::snprintf(read->message, sizeof read->message,
                  "image past the skin's picture budget (%u x %u pixels)", unsigned(width), unsigned(height));
    png_longjmp(read->png, 1);
  }
  AskForRGBA(read->png, read->info);
  // libpng writes straight into the bitmap's rows, so a row longer than four bytes per pixel would
  // run past its end.
  if (png_get_rowbytes(read->png, read->info) != std::size_t(width) * 4)
    Fail(read->png, "unexpected pixel layout");
  // Both allocations go into the record at once, so that LoadPNGFile can release them after a jump
  // from any later step.
  read->dib = CreateDIB({int(width), int(height)}, 32);
  read->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
  if (!read->dib || !read->rows) Fail(read->png, "out of memory");
  for (png_uint_32 r = 0; r < height; ++r) read->rows[r] = read->dib->Row(int(r));
  png_read_image(read->png, read->rows);
  // Reads on to the end of the file's chunks, so an error after the last row still fails the
  // picture.
  png_read_end(read->png, nullptr);
}

}  // namespace

// Returns a premultiplied 32-bit bitmap that the caller owns, or null on any failure. hasAlpha
// becomes true only if at least one pixel is not fully opaque.
NativeBitmap* LoadPNGFile(const char* path, bool& hasAlpha) {
  hasAlpha = false;
  if (!path || !*path) return nullptr;
  auto* read = static_cast<PngRead*>(std::calloc(1, sizeof(PngRead)));
  if (!read) return nullptr;
  read->file = Platform::OpenRegularFile(path, kMaxPngFileBytes);
  if (read->file) read->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, read, OnPngError, OnPngWarning);
  if (read->png) read->info = png_create_info_struct(read->png);
  NativeBitmap* result = nullptr;
  if (read->info) {
    // A jump from Decode lands here with a nonzero value. result is assigned only after Decode has
    // returned, so it is still null then.
    if (setjmp(png_jmpbuf(read->png)) == 0) {
      Decode(read);
      result = read->dib;
      // Ownership has passed to result; otherwise the cleanup below would delete the finished
      // bitmap.
      read->dib = nullptr;
    }
  }
  if (read->png) png_destroy_read_struct(&read->png, read->info ? &read->info : nullptr, nullptr);
  if (read->dib) DeleteNativeObject(read->dib);
  std::free(read->rows);
  if (read->file) std::fclose(read->file);
  // A file that could not be opened leaves no message, so it gives null without a debug line.
  if (read->message[0]) {
    char line[512];
    std::snprintf(line, sizeof line, "PNG file \"%s\" not loaded: %s", path, read->message);
    System::OutputDebugLine(line);
  }
  std::free(read);
  if (result) hasAlpha = Premultiply(result);
  return result;
}

}  // namespace Wexel::Graphics

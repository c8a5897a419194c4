// Shared helpers of the graphics tests: a 32-bit canvas with pixel reads, and the
// pinned test font.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "gui/graphics/images/Bitmap.h"
#include "gui/graphics/surface/DrawSurface.h"
#include "gui/graphics/surface/NativeBridge.h"

namespace Wexel::Graphics::Test {

// The family every font test uses; the process's fontconfig holds only its files.
inline constexpr char kTestFamily[] = "DejaVu Sans";

// A cleared 32-bit bitmap and a drawing surface over it.
struct Canvas {
  Canvas(int width, int height);
  ~Canvas();
  // 0xAARRGGBB, premultiplied; the surface is flushed first.
  std::uint32_t Pixel(int x, int y) const;
  cairo_t* Context() const;
  // Writes the picture to a PNG file (for a look at it).
  void Save(const char* path) const;

  CDIBBitmap bitmap;
  std::unique_ptr<IDrawSurface> surface;
};

// The box of pixels whose alpha exceeds threshold, as (x, y, width, height); empty
// when there are none.
Core::C2DRectangle InkBox(const Canvas& canvas, int threshold = 0);

// A 32-bit bitmap whose pixel (x, y) is pixels[y * width + x] (premultiplied ARGB).
inline std::unique_ptr<CSharedBitmap> MakeBitmap(int width, int height,
                                                 const std::vector<std::uint32_t>& pixels) {
  NativeBitmap* b = CreateDIB({width, height}, 32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      reinterpret_cast<std::uint32_t*>(b->Row(y))[x] = pixels[std::size_t(y * width + x)];
  return std::make_unique<CSharedBitmap>(b);
}

// Every pixel (x, y) a distinct opaque colour: red x * 40, green y * 40.
inline std::unique_ptr<CSharedBitmap> MakeGradient(int width, int height) {
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels.push_back(0xFF000000u | std::uint32_t(x * 40) << 16 | std::uint32_t(y * 40) << 8);
  return MakeBitmap(width, height, pixels);
}

}  // namespace Wexel::Graphics::Test

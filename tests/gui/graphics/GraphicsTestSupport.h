// Shared helpers of the graphics tests: a 32-bit canvas with pixel reads, and the
// pinned test font.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>

#include "gui/graphics/Bitmap.h"
#include "gui/graphics/DrawSurface.h"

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

}  // namespace Wexel::Graphics::Test

// The native layer on Linux. The framework's drawing goes through cairo; the objects
// that a windowing system would own are records of our own:
// - A device context (NativeDC) is its target image surface (or a selected bitmap),
//   a clip (cairo_region_t in device pixels, none = unclipped) and a viewport origin.
//   Each X window paints into one image back buffer that its device context targets;
//   nothing in this layer opens a display.
// - A device-independent bitmap (NativeBitmap) owns its memory and knows its width,
//   height, depth (1, 8, 16, 24 or 32), stride, row order and palette. 32-bit pixels are
//   cairo's ARGB32 and 1-bit pixels cairo's A1 (bit order of the host), so cairo draws
//   into both directly; other depths are read through pixel access only.
// - Regions are cairo_region_t.
// - A native font is a fontconfig match of (family, weight, slant) opened with cairo-ft;
//   a positive (cell) height maps to the em size through the face's own metrics.
// - cairo is the system's shared library: its static data is never reset, since a
//   plug-in shares it with its host.
#pragma once

#include <cairo.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "core/Geometry2D.h"

namespace Wexel::Graphics {

struct NativeBitmap {
  int width = 0;
  int height = 0;
  int depth = 0;
  int stride = 0;                      // bytes per memory row, a multiple of 4
  bool topDown = true;                 // memory row 0 is picture row 0
  std::vector<std::uint32_t> palette;  // 0x00RRGGBB entries for 1 and 8 bits
  unsigned char* bits = nullptr;       // owned
  // A cairo surface over bits, made at the first draw onto an image and kept for the next
  // ones: it copies nothing, so it shows the pixels as they are at each draw. Released with
  // the bitmap.
  std::atomic<cairo_surface_t*> view{nullptr};

  // Memory row of picture row y.
  unsigned char* Row(int y) const noexcept {
    return bits + std::size_t(topDown ? y : height - 1 - y) * stride;
  }
};

struct NativeDC {
  struct Saved {
    cairo_region_t* clip;
    Core::C2DPoint viewport;
  };
  cairo_surface_t* target = nullptr;  // a window's back buffer (referenced), or null
  NativeBitmap* selected = nullptr;   // memory device context: the bitmap drawn into
  cairo_region_t* clip = nullptr;     // owned; null: no clip
  Core::C2DPoint viewport;
  std::vector<Saved> saved;
  bool memory = false;  // made by CreateMemoryDC (deleted on release)
};

// What a logical font record holds, plus the opened face.
struct NativeFont {
  char faceName[32] = {};
  int height = 0;  // negative: character (em) height; positive: cell height; 0: default
  int weight = 400;
  unsigned char italic = 0;
  unsigned char underline = 0;
  unsigned char strikeOut = 0;
  unsigned char quality = 0;          // 0 default, 3 non-antialiased, 4 antialiased, 5 subpixel
  cairo_font_face_t* face = nullptr;  // one reference held
  double emPerCell = 1;               // units per em / (ascender - descender) of the matched face
};

}  // namespace Wexel::Graphics

// The layout options of a single-line text.
#pragma once

#include <cstdint>

#include "gui/graphics/surface/DrawSurface.h"

namespace Wexel::Graphics {

struct CTextFormat {
  enum Flags : std::uint8_t { kSingleLine = 1, kWordBreak = 2 };
  // Stored and handed back; texts are always laid out as one line.
  std::uint8_t flags = kSingleLine;
  int vAlign = 1;    // 0 top, 1 centre, 2 bottom
  int hAlign = 1;    // 0 left, 1 centre, 2 right
  double angle = 0;  // degrees, counter-clockwise on screen
};

// x, y, width, height of a text's line box relative to its pen position.
using CTextExtents = Rectangle;

}  // namespace Wexel::Graphics

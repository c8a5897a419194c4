// Cursor files in the icon-directory form (".cur"): one picture with its hot spot,
// decoded to premultiplied 32-bit pixels ready for the windowing layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Wexel::Graphics {

struct CursorImage {
  int width = 0;
  int height = 0;
  int hotX = 0;
  int hotY = 0;
  std::vector<std::uint32_t> pixels;  // 0xAARRGGBB premultiplied, rows top-down
};

// The entry whose size is nearest to preferredSize. Bitmap entries of 1, 4, 8, 24 and
// 32 bits with their transparency mask are read; compressed (PNG) entries and anything
// malformed give false.
bool DecodeCursorFile(const unsigned char* data, std::size_t size, int preferredSize, CursorImage& image);

}  // namespace Wexel::Graphics

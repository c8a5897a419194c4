// The picture readers. The first byte chooses the reader, the rest is the file: 0 the
// bitmap reader, 1 PNG (through a file), 2 SVG, 3 cursor files; others wrap around.
#include <memory>
#include <string>

#include "gui/graphics/cursors/CursorFile.h"
#include "gui/graphics/images/ImageFile.h"
#include "gui/graphics/surface/NativeBridge.h"
#include "gui/graphics/svg/SvgImage.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Wexel::Graphics;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t* file = data + 1;
  const std::size_t length = size - 1;
  bool alpha = false;
  switch (data[0] % 4) {
    case 0:
      if (NativeBitmap* b = DecodeBitmapFile(file, length, alpha)) DeleteNativeObject(b);
      break;
    case 1: {
      const std::string path = WexelFuzz::WriteFile("picture.png", file, length);
      if (NativeBitmap* b = LoadPNGFile(path.c_str(), alpha)) DeleteNativeObject(b);
      break;
    }
    case 2: {
      const std::string text(reinterpret_cast<const char*>(file), length);
      std::string error;
      Svg::Parse(text.c_str(), "px", 96, 0, &error);
      break;
    }
    default: {
      CursorImage image;
      DecodeCursorFile(file, length, 32, image);
      break;
    }
  }
  return 0;
}

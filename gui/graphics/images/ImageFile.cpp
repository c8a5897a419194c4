#include "gui/graphics/images/ImageFile.h"

#include <cctype>
#include <cstring>
#include <string>

#include "gui/graphics/surface/NativeBridge.h"
#include "gui/graphics/svg/SvgGraphics.h"

namespace Wexel::Graphics {

namespace {

std::string LowerExtension(const char* path) {
  const char* dot = std::strrchr(path, '.');
  std::string extension = dot ? dot : "";
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

}  // namespace

NativeBitmap* LoadImageFromFile(const char* path, bool& hasAlpha) {
  if (!path || !*path) return nullptr;
  const std::string extension = LowerExtension(path);
  if (extension == ".png") return LoadPNGFile(path, hasAlpha);
  if (extension == ".svg") return LoadSVGFileAsBitmap(path, 1.0, &hasAlpha);
  return LoadNativeBitmapFile(path, hasAlpha);
}

}  // namespace Wexel::Graphics

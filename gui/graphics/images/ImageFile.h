// Image files to native bitmaps: PNG through our libpng decoder, bitmap files through
// the BMP reader. Every PNG comes out as a 32-bit top-down premultiplied DIB.
#pragma once

#include "gui/graphics/surface/NativeObjects.h"

namespace Wexel::Graphics {

// Larger pictures are refused before any pixel memory is taken: a small file can
// claim a huge size and decompress to gigabytes.
inline constexpr int kMaxImageSide = 16384;
inline constexpr long long kMaxImagePixels = 64LL * 1024 * 1024;

// Null when the file cannot be opened or decoded; hasAlpha is true when any pixel is
// not fully opaque. The reason of a refusal goes to the debug output.
NativeBitmap* LoadPNGFile(const char* path, bool& hasAlpha);

// Chooses the reader by the extension (case-insensitive). A null or empty path gives
// null and leaves hasAlpha untouched.
NativeBitmap* LoadImageFromFile(const char* path, bool& hasAlpha);

}  // namespace Wexel::Graphics

// Image files to native bitmaps: PNG through our libpng decoder, bitmap files through
// the BMP reader. Every PNG comes out as a 32-bit top-down premultiplied DIB.
#pragma once

#include <cstdint>

#include "gui/graphics/surface/NativeObjects.h"

namespace Wexel::Graphics {

// Larger pictures are refused before any pixel memory is taken: a small file can
// claim a huge size and decompress to gigabytes.
inline constexpr int kMaxImageSide = 16384;
inline constexpr long long kMaxImagePixels = 64LL * 1024 * 1024;

// The bytes that pictures made on this thread may still take while a skin loads them
// against its budget: a reader counts a picture's declared size before it takes the
// memory, and refuses it past what is left. Outside such a scope nothing is counted.
class CDecodeAllowance {
 public:
  explicit CDecodeAllowance(std::int64_t bytes) noexcept;
  ~CDecodeAllowance();
  CDecodeAllowance(const CDecodeAllowance&) = delete;
  CDecodeAllowance& operator=(const CDecodeAllowance&) = delete;
  std::int64_t Left() const noexcept { return m_left; }
  // Whether a picture was refused for it.
  bool Refused() const noexcept { return m_refused; }

 private:
  friend bool ChargeDecodedPixels(long long pixels, int bytesPerPixel) noexcept;
  std::int64_t m_left;
  bool m_refused = false;
  CDecodeAllowance* m_outer;
};

// Counts a picture about to be made against the allowance in force (none: true); false,
// with nothing counted, past it.
bool ChargeDecodedPixels(long long pixels, int bytesPerPixel = 4) noexcept;
// Whether the allowance in force refused a picture: a cache keeps no such result.
bool DecodeRefused() noexcept;

// Null when the file cannot be opened or decoded; hasAlpha is true when any pixel is
// not fully opaque. The reason of a refusal goes to the debug output.
NativeBitmap* LoadPNGFile(const char* path, bool& hasAlpha);

// Chooses the reader by the extension (case-insensitive). A null or empty path gives
// null and leaves hasAlpha untouched.
NativeBitmap* LoadImageFromFile(const char* path, bool& hasAlpha);

}  // namespace Wexel::Graphics

/*
 * Picks an image reader by file extension and keeps a per-thread byte allowance for decoded
 * pixels. Allowances nest as scopes: constructing one puts it in force and remembers the previous
 * one, which its destructor brings back, so they must end in reverse order. Only the innermost is
 * charged.
 */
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
  // A negative char passed to tolower would be undefined, hence the cast.
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

thread_local CDecodeAllowance* t_allowance = nullptr;

}  // namespace

CDecodeAllowance::CDecodeAllowance(std::int64_t bytes) noexcept : m_left(bytes), m_outer(t_allowance) {
  t_allowance = this;
}

CDecodeAllowance::~CDecodeAllowance() { t_allowance = m_outer; }

bool ChargeDecodedPixels(long long pixels, int bytesPerPixel) noexcept {
  CDecodeAllowance* allowance = t_allowance;
  if (!allowance) return true;
  const std::int64_t bytes = std::int64_t(pixels) * bytesPerPixel;
  // A refusal leaves the balance alone: from 50000 bytes, 100 x 100 pixels at 4 bytes take 40000,
  // and a second such picture is refused with 10000 left.
  if (pixels < 0 || bytes > allowance->m_left) {
    allowance->m_refused = true;
    return false;
  }
  allowance->m_left -= bytes;
  return true;
}

bool DecodeRefused() noexcept { return t_allowance && t_allowance->Refused(); }

NativeBitmap* LoadImageFromFile(const char* path, bool& hasAlpha) {
  if (!path || !*path) return nullptr;
  const std::string extension = LowerExtension(path);
  if (extension == ".png") return LoadPNGFile(path, hasAlpha);
  if (extension == ".svg") return LoadSVGFileAsBitmap(path, 1.0, &hasAlpha);
  return LoadNativeBitmapFile(path, hasAlpha);
}

}  // namespace Wexel::Graphics

/*
 * Measures text, computes the box it needs and maps letter case. Measuring uses the caller's
 * surface or, without one, a shared small surface that is created on demand and used under the
 * measuring lock. Both MeasureText overloads go through one Measure, which differs only in whether
 * a glyph run keeps the result. Case mapping decodes UTF-8, maps single code points and encodes
 * them again.
 */
#include "gui/graphics/text/TextMeasure.h"

#include <locale.h>
#include <wctype.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "gui/graphics/images/Bitmap.h"
#include "gui/graphics/surface/GraphicsMath.h"
#include "gui/graphics/text/GlyphRun.h"
#include "gui/graphics/text/Utf8.h"

namespace Wexel::Graphics {

namespace {

struct MeasuringSurface {
  // The surface is destroyed before its bitmap.
  std::unique_ptr<CDIBBitmap> bitmap;
  std::unique_ptr<IDrawSurface> surface;

  void Make() {
    // The old surface has to go before the assignment below destroys the bitmap it draws on.
    surface.reset();
    bitmap = std::make_unique<CDIBBitmap>(Core::C2DSize{2, 2}, 32);
    surface.reset(bitmap->CreateDrawSurface());
  }
  // Needs a surface, so the caller tests for null first. A cairo context never leaves its error
  // state, which is why a broken one is replaced.
  bool Broken() const {
    auto* cr = static_cast<cairo_t*>(surface->GetInterface(CairoContextInterfaceId));
    return !cr || cairo_status(cr) != CAIRO_STATUS_SUCCESS;
  }
};

MeasuringSurface& Measuring() {
  static MeasuringSurface m;
  return m;
}

// A private UTF-8 character-type locale: case mapping beyond ASCII without touching the
// process's own locale. Null when the system has none (then ASCII only).
locale_t CaseLocale() {
  // Initialised once, on first use, and kept for the life of the process.
  static const locale_t locale = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (!l) l = newlocale(LC_CTYPE_MASK, "en_US.UTF-8", static_cast<locale_t>(0));
    return l;
  }();
  return locale;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    // U+00E9 becomes C3 A9: the top bits give C0 | 3, the low six give 80 | 29.
    out += char(0xC0 | c >> 6), out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | c >> 12), out += char(0x80 | (c >> 6 & 0x3F)), out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | c >> 18), out += char(0x80 | (c >> 12 & 0x3F)), out += char(0x80 | (c >> 6 & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

char* MapCase(const char* text, bool upper) {
  std::string buffer, out;
  // The decoding below combines continuation bytes without checking them, so the text has to be
  // valid UTF-8 first.
  const char* s = ValidUtf8(text, buffer);
  const std::size_t length = std::strlen(s);
  const locale_t locale = CaseLocale();
  for (std::size_t i = 0; i < length;) {
    const std::size_t n = Utf8SequenceLength(s + i, length - i);
    const auto* p = reinterpret_cast<const unsigned char*>(s + i);
    char32_t c = n == 1   ? p[0]
                 : n == 2 ? (p[0] & 0x1F) << 6 | (p[1] & 0x3F)
                 : n == 3 ? (p[0] & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F)
                          : (p[0] & 0x07) << 18 | (p[1] & 0x3F) << 12 | (p[2] & 0x3F) << 6 | (p[3] & 0x3F);
    // One code point maps to one code point, so a letter whose upper case needs two cannot expand.
    // The byte length may still change, hence the separate output string. Without a locale,
    // characters from 0x80 up stay as they are.
    if (locale)
      c = char32_t(upper ? towupper_l(wint_t(c), locale) : towlower_l(wint_t(c), locale));
    else if (c < 0x80)
      c = char32_t(upper ? std::toupper(int(c)) : std::tolower(int(c)));
    AppendUtf8(out, c);
    i += n;
  }
  char* result = new char[out.size() + 1];
  std::memcpy(result, out.c_str(), out.size() + 1);
  return result;
}

}  // namespace

Core::ILock& GetMeasuringLock() {
  static System::CCriticalSection lock;
  return lock;
}

IDrawSurface* GetMeasuringSurface() {
  MeasuringSurface& m = Measuring();
  if (!m.surface || m.Broken()) m.Make();
  return m.surface.get();
}

namespace {

Rectangle& Measure(Rectangle& out, const char* text, const IFont* font, IDrawSurface* surface,
                   CGlyphRun* run) {
  const bool shared = surface == nullptr;
  // Only the shared surface needs the lock; a surface passed in is the caller's to protect.
  if (shared) {
    GetMeasuringLock().Lock();
    surface = GetMeasuringSurface();
  }
  surface->SaveState();
  if (font) surface->GetFont().SetFont(font);
  auto* cr = run ? static_cast<cairo_t*>(surface->GetInterface(CairoContextInterfaceId)) : nullptr;
  out = cr ? run->Measure(cr, text, kTextAsTypographicLine)
           : surface->GetFont().GetTextExtents(text, kTextAsTypographicLine);
  surface->RestoreState();
  // Released after RestoreState, so the next user finds the shared surface in its earlier state.
  // The result is already in the caller's out.
  if (shared) GetMeasuringLock().Unlock();
  return out;
}

}  // namespace

Rectangle& MeasureText(Rectangle& out, const char* text, const IFont* font, IDrawSurface* surface) {
  return Measure(out, text, font, surface, nullptr);
}

Rectangle& MeasureText(Rectangle& out, const char* text, const IFont* font, IDrawSurface* surface,
                       CGlyphRun& run) {
  return Measure(out, text, font, surface, &run);
}

Core::C2DSize& TextBoxSize(Core::C2DSize& out, const XYCoordinates& size, const CTextFormat& format) {
  // An extent of 40.2 by 13 gives a box of 43 by 16.
  const int w0 = RoundHalfAway(size.x + 3), h0 = RoundHalfAway(size.y + 3);
  out = {w0, h0};
  // NaN counts as no rotation, since converting a NaN result to int would be undefined.
  if (format.angle == 0 || std::isnan(format.angle)) return out;
  const float a = float(format.angle) * (3.14159265358979323846f / 180.0f);
  // Absolute values make the bounding box right in every quadrant. At 90 degrees s is 1 and c
  // almost 0, so 43 by 16 becomes 16 by 43.
  const double s = std::fabs(std::sin(a)), c = std::fabs(std::cos(a));
  out = {int(c * w0 + s * h0 + 0.5), int(s * w0 + c * h0 + 0.5)};
  return out;
}

char* ToLowerCase(const char* text) { return MapCase(text, false); }
char* ToUpperCase(const char* text) { return MapCase(text, true); }

}  // namespace Wexel::Graphics

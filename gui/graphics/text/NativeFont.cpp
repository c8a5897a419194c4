/*
 * Turns a font description into a native font with a cairo face, and back. CreateNativeFont copies
 * the settings, lets fontconfig choose a font file, reads the em ratio from that file and builds
 * the face from the same match. The sign of the height carries the size mode, which
 * DescribeNativeFont and GetNativeFontHeight both read back.
 */
#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstring>
#include <mutex>

#include "gui/graphics/surface/NativeBridge.h"
#include "gui/graphics/text/Font.h"

namespace Wexel::Graphics {

namespace {

constexpr double kDefaultFontHeight = 11;

// Units per em over the face's ascender - descender: a cell height times this is the
// em size that gives that cell.
double EmPerCell(FcPattern* match) {
  static std::mutex lock;
  static FT_Library library = nullptr;
  FcChar8* file = nullptr;
  int index = 0;
  // A failure here or below gives 1, so a cell height is then used as the em size unchanged.
  if (FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch) return 1;
  FcPatternGetInteger(match, FC_INDEX, 0, &index);
  // The library is shared by all calls, and FreeType wants opening and closing of faces on one
  // library serialised; the guard also covers its creation.
  std::lock_guard<std::mutex> guard(lock);
  if (!library && FT_Init_FreeType(&library) != 0) return 1;
  FT_Face face = nullptr;
  if (FT_New_Face(library, reinterpret_cast<const char*>(file), index, &face) != 0) return 1;
  // The descender is normally negative, so subtracting adds its depth. Ascender 1900, descender
  // -500 and 2048 units per em give a span of 2400 and a ratio of about 0.853.
  const double span = double(face->ascender) - double(face->descender);
  const double ratio = span > 0 && face->units_per_EM > 0 ? face->units_per_EM / span : 1;
  FT_Done_Face(face);
  return ratio;
}

// The fontconfig match for the font's family, weight and slant; null when none.
FcPattern* MatchFont(const NativeFont& f) {
  FcPattern* pattern = FcPatternCreate();
  const char* family = f.faceName[0] ? f.faceName : "sans-serif";
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(f.weight > 0 ? f.weight : 400));
  FcPatternAddInteger(pattern, FC_SLANT, f.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // Both substitutions have to run before FcFontMatch, which expects a pattern completed by them.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  return match;
}

}  // namespace

NativeFont* CreateNativeFont(const IFontDescription& d) {
  EnsureCairoInitialized();
  auto* f = new NativeFont;
  std::strncpy(f->faceName, d.GetFaceName(), sizeof f->faceName - 1);
  // Character size 12 is stored as -12, cell size 12 as 12.
  f->height = d.GetSizeMode() == kFontSizeCharacter ? -d.GetSize() : d.GetSize();
  f->weight = d.GetWeight();
  f->italic = d.IsItalic();
  f->underline = d.IsUnderline();
  f->strikeOut = d.IsStrikeOut();
  // DescribeNativeFont reverses these numbers, so the two switches must change together.
  switch (d.GetQuality()) {
    case kFontQualityAntiAlias:
      f->quality = 4;
      break;
    case kFontQualityClearType:
      f->quality = 5;
      break;
    case kFontQualityNoAntiAlias:
      f->quality = 3;
      break;
    default:
      f->quality = 0;
      break;
  }
  FcPattern* match = MatchFont(*f);
  if (!match) {
    delete f;
    return nullptr;
  }
  f->emPerCell = EmPerCell(match);
  // The matched pattern names its file, so cairo opens it without matching again.
  f->face = cairo_ft_font_face_create_for_pattern(match);
  FcPatternDestroy(match);
  // cairo reports failure through the status of a face object, not through null, and that object
  // still has to be destroyed.
  if (cairo_font_face_status(f->face) != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(f->face);
    delete f;
    return nullptr;
  }
  return f;
}

void DescribeNativeFont(const NativeFont* f, IFontDescription& d) {
  if (!f) return;
  d.SetFaceName(f->faceName);
  d.SetSize(std::abs(f->height), f->height <= 0 ? kFontSizeCharacter : kFontSizeCell);
  switch (f->quality) {
    case 3:
      d.SetQuality(kFontQualityNoAntiAlias);
      break;
    case 4:
      d.SetQuality(kFontQualityAntiAlias);
      break;
    case 5:
      d.SetQuality(kFontQualityClearType);
      break;
    default:
      d.SetQuality(kFontQualityDefault);
      break;
  }
  d.SetWeight(f->weight);
  d.SetItalic(f->italic == 1);
  d.SetUnderline(f->underline == 1);
  d.SetStrikeOut(f->strikeOut == 1);
}

double GetNativeFontHeight(const NativeFont* f, NativeDC*) {
  if (!f) return 0;
  // Height 0 asks for the default size; an em size of 0 would draw nothing.
  if (f->height == 0) return kDefaultFontHeight;
  if (f->height < 0) return -f->height;
  // A cell height of 24 with a ratio of 0.853 gives an em size of about 20.5.
  return f->height * f->emPerCell;
}

void DeleteNativeObject(NativeFont* f) {
  if (!f) return;
  if (f->face) cairo_font_face_destroy(f->face);
  delete f;
}

}  // namespace Wexel::Graphics

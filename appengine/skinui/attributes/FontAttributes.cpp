/*
 * Applies an element's font attributes to a font description as it comes in, so a style, weight or
 * size that is absent or not understood keeps its present value. A size may be absolute, a
 * percentage or a signed change, and the last two start from the size the font already has.
 */
#include "appengine/skinui/attributes/FontAttributes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "appengine/skinui/attributes/SkinUIAttributes.h"
#include "core/NumberText.h"

namespace Wexel::AppEngine::SkinUI {

namespace {

bool Is(const char* text, const char* word) { return text && std::strcmp(text, word) == 0; }

bool LeadingInt(const char* text, int& value) { return text && Core::ParseInt(text, value, 10) > 0; }

// A skin cannot ask for a font beyond any screen, nor overflow the sums below.
int Bounded(double size) {
  // NaN is caught first because clamp would let it through and its conversion to int is undefined.
  constexpr double kLimit = kMaxDevicePixels;
  if (!(size == size)) return 0;
  return static_cast<int>(std::clamp(size, -kLimit, kLimit));
}

// Halves go away from zero, as the conversion truncates: 16.5 becomes 17 and -16.5 becomes -17.
int RoundAway(double value) { return Bounded(value >= 0.0 ? value + 0.5 : value - 0.5); }

void ReadSize(Graphics::IFontDescription& font, const Containers::IConstNamedAttributes& a, double scale,
              int inheritedMode, int mode, const std::function<void(const std::string&)>& warn) {
  int number = 0;
  const char* text = a.GetAttribute("font_size");
  // "font_height" is the fallback when "font_size" is missing or has no leading number; if neither
  // has one, size and mode of the font stay untouched.
  if (!LeadingInt(text, number)) text = a.GetAttribute("font_height");
  if (!LeadingInt(text, number)) return;
  const bool percent = std::strchr(text, '%') != nullptr;
  const bool signed_ = std::strchr(text, '+') != nullptr || std::strchr(text, '-') != nullptr;
  const int current = font.GetSize();
  // The product is taken in 64 bits since two large ints could overflow. The division truncates:
  // 110% of 15 is 16. Only a number in pixels is scaled; the current size is used as it is.
  int size = percent ? Bounded(static_cast<double>(static_cast<std::int64_t>(current) * number / 100))
                     : RoundAway(number * scale);
  // At scale 1.5, "+2" on a size of 12 adds 3 and gives 15. At scale 1, "-20" on 12 gives -8,
  // which becomes 0.
  if (signed_) {
    size = RoundAway(number * scale) + current;
    if (size < 1) size = 0;
  }
  // The current size was set in the inherited mode, so a size derived from it means something else
  // in a new one.
  if ((percent || signed_) && mode != inheritedMode && warn)
    warn(std::string(" font_size=") + text + ": mixing font size modes may result in unexpected font size");
  font.SetSize(size, mode);
}

}  // namespace

int ReadFontAttributes(Graphics::IFontDescription& font, const Containers::IConstNamedAttributes& a,
                       double pixelScale, int inheritedMode,
                       const std::function<void(const std::string&)>& warn) {
  if (const char* face = a.GetAttribute("font_face")) font.SetFaceName(face);
  const int mode = Is(a.GetAttribute("font_size_mode"), "character") ? 1 : inheritedMode;
  ReadSize(font, a, pixelScale, inheritedMode, mode, warn);
  const char* weight = a.GetAttribute("font_weight");
  if (Is(weight, "bold")) font.SetWeight(700);
  if (Is(weight, "normal")) font.SetWeight(400);
  const char* decoration = a.GetAttribute("text_decoration");
  if (Is(decoration, "underline")) font.SetUnderline(true);
  if (Is(decoration, "none")) font.SetUnderline(false);
  const char* style = a.GetAttribute("font_style");
  if (Is(style, "italic")) font.SetItalic(true);
  if (Is(style, "normal")) font.SetItalic(false);
  const char* quality = a.GetAttribute("font_quality");
  // The position in this array is the number given to SetQuality, so the order matters.
  const char* const qualities[] = {"default", "anti_alias", "cleartype", "no_anti_alias"};
  for (int i = 0; i < 4; ++i) {
    if (Is(quality, qualities[i])) font.SetQuality(i);
  }
  return mode;
}

}  // namespace Wexel::AppEngine::SkinUI

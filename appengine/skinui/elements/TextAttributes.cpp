/*
 * Copies text styling from a skin element onto a text drawer or a native edit box. Both readers
 * take the font and text colour from the handler's current state, so that state must be set before
 * they run. The drawer is only configured, while the edit box is also handed to the host and
 * placed in the layout.
 */
#include "appengine/skinui/elements/TextAttributes.h"

#include <cstring>

#include "appengine/skinui/attributes/SkinUIAttributes.h"

namespace Wexel::AppEngine::SkinUI {

namespace {

// Null matches no word, so an absent attribute ends up at WordIndex's fallback.
bool Equals(const char* text, const char* word) { return text && std::strcmp(text, word) == 0; }

// The index of text among the words (exact and case sensitive), else fallback.
int WordIndex(const char* text, std::initializer_list<std::pair<const char*, int>> words, int fallback) {
  for (const auto& [word, value] : words)
    if (Equals(text, word)) return value;
  return fallback;
}

}  // namespace

// The casts keep the low byte of each shift: 0x336699 gives 0x33, 0x66, 0x99, and bits above the
// 24th are dropped.
Graphics::CRGBColor ToRGB(std::uint32_t color) noexcept {
  return {static_cast<std::uint8_t>(color >> 16), static_cast<std::uint8_t>(color >> 8),
          static_cast<std::uint8_t>(color)};
}

bool ReadTextAttributes(CSkinUIElementsHandler& h, Graphics::CTextDrawer& drawer,
                        const Containers::IConstNamedAttributes& a) {
  drawer.SetFont(Graphics::CSharedFont(&Graphics::GetFontManager(), h.GetCurrentFont()));
  drawer.SetTextColor(ToRGB(h.GetCurrentTextColor()));
  const char* background = a.GetAttribute("background_color");
  const bool transparent = !background || !*background;
  if (!transparent) drawer.SetBackgroundColor(ToRGB(ReadColor(background, 0)));
  drawer.SetTransparent(transparent);
  drawer.SetTextTransform(
      WordIndex(a.GetAttribute("text_transform"), {{"lowercase", 1}, {"uppercase", 2}}, 0));
  drawer.SetFitMode(
      WordIndex(a.GetAttribute("fit_text"), {{"truncate", 1}, {"ellipsis", 2}, {"abbreviate", 3}}, 0));
  Graphics::CTextFormat format;
  format.flags = 0;
  if (!IsTrue(a.GetAttribute("multiline"))) format.flags |= Graphics::CTextFormat::kSingleLine;
  if (IsTrue(a.GetAttribute("word_break"))) format.flags |= Graphics::CTextFormat::kWordBreak;
  // Centring is the fallback, not a listed word: an absent or unrecognised alignment gives 1,
  // between 0 and 2.
  format.hAlign = WordIndex(a.GetAttribute("text_h_align"), {{"left", 0}, {"right", 2}}, 1);
  format.vAlign = WordIndex(a.GetAttribute("text_v_align"), {{"top", 0}, {"bottom", 2}}, 1);
  format.angle = h.GetCurrentEscapement();
  drawer.SetTextFormat(format);
  return true;
}

bool ReadEditBoxAttributes(CSkinUIElementsHandler& h, GUI::Widgets::CTextEditBoxBase& box,
                           const Containers::IConstNamedAttributes& a) {
  box.SetTextColor(ToRGB(h.GetCurrentTextColor()));
  const char* background = a.GetAttribute("background_color");
  if (background) box.SetBackgroundColor(ToRGB(ReadColor(background, 0)));
  const char* edit = a.GetAttribute("background_edit_color");
  // The text area follows the general background unless it has a colour of its own; with neither
  // attribute the box keeps its existing colours.
  if (!edit) edit = background;
  if (edit) box.SetTextBackgroundColor(ToRGB(ReadColor(edit, 0)));
  box.SetShowEdges(!IsFalse(a.GetAttribute("show_edges")));
  box.SetFont(Graphics::CSharedFont(&Graphics::GetFontManager(), h.GetCurrentFont()));
  box.SetChangeOnType(IsTrue(a.GetAttribute("change_on_type")));
  box.SetMouseSensitive(true);
  // The box joins the host before placement, so a false result from placing it does not hand it
  // back to the caller.
  h.GetHost().AddWidget(&box);
  double width = 100, height = 20;
  ReadNumber(a.GetAttribute("width"), width);
  ReadNumber(a.GetAttribute("height"), height);
  const double scale = h.GetPixelScale();
  return h.PlaceNativeWidget(&box, &box, nullptr, a,
                             {CSkinUIElementsHandler::ToDevicePixels(width, scale),
                              CSkinUIElementsHandler::ToDevicePixels(height, scale)},
                             false, false, true);
}

}  // namespace Wexel::AppEngine::SkinUI

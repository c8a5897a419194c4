// One line of text turned into glyphs once, for measuring it and for drawing it.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "gui/graphics/surface/DrawSurface.h"

namespace Wexel::Graphics {

// Keeps the glyphs of the last text it was given with the scaled font (face, size,
// transformation and options) they were made for; a text measured and then drawn, or
// drawn again unchanged, is converted only once. Measure and Show give what
// cairo_text_extents and cairo_show_text give at the context's current point.
class CGlyphRun {
 public:
  CGlyphRun() = default;
  CGlyphRun(const CGlyphRun&) = delete;
  CGlyphRun& operator=(const CGlyphRun&) = delete;
  ~CGlyphRun();

  // As IDrawFont::GetTextExtents on a surface over cr.
  Rectangle Measure(cairo_t* cr, const char* text, TextExtentMode mode);
  // Baseline at the current point, which moves to the end of the text.
  void Show(cairo_t* cr, const char* text);

 private:
  // False when cairo could not convert the text (cr then left for cairo's own calls).
  bool Prepare(cairo_t* cr, const char* text);
  void Forget();

  cairo_scaled_font_t* m_font = nullptr;  // one reference held
  std::string m_text;
  std::string m_buffer;
  std::vector<cairo_glyph_t> m_glyphs;  // from the origin
  std::vector<cairo_glyph_t> m_placed;
  cairo_text_extents_t m_extents{};
};

}  // namespace Wexel::Graphics

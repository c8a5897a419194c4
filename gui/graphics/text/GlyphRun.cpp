/*
 * Converts a line of text to cairo glyphs and reuses them while the scaled font and the text stay
 * the same. Measure and Show both start with Prepare, which fills or confirms the kept glyphs, and
 * fall back to cairo's own text calls when it fails.
 */
#include "gui/graphics/text/GlyphRun.h"

#include "gui/graphics/surface/CairoDrawSurface.h"
#include "gui/graphics/text/Utf8.h"

namespace Wexel::Graphics {

CGlyphRun::~CGlyphRun() { Forget(); }

void CGlyphRun::Forget() {
  if (m_font) cairo_scaled_font_destroy(m_font);
  m_font = nullptr;
  m_text.clear();
  m_glyphs.clear();
}

bool CGlyphRun::Prepare(cairo_t* cr, const char* text) {
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) return false;
  cairo_scaled_font_t* font = cairo_get_scaled_font(cr);
  if (cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS) return false;
  const char* valid = ValidUtf8(text, m_buffer);
  // Comparing pointers is enough: the reference held in m_font keeps that font alive, so its
  // address cannot pass to another font.
  if (font == m_font && m_text == valid) return true;
  // Clearing before the conversion means that a failure leaves an empty run, not glyphs of the
  // previous text.
  Forget();
  cairo_glyph_t* glyphs = nullptr;
  int count = 0;
  if (cairo_scaled_font_text_to_glyphs(font, 0, 0, valid, -1, &glyphs, &count, nullptr, nullptr, nullptr) !=
      CAIRO_STATUS_SUCCESS)
    return false;
  m_glyphs.assign(glyphs, glyphs + count);
  cairo_glyph_free(glyphs);
  cairo_scaled_font_glyph_extents(font, m_glyphs.data(), count, &m_extents);
  m_font = cairo_scaled_font_reference(font);
  m_text = valid;
  return true;
}

Rectangle CGlyphRun::Measure(cairo_t* cr, const char* text, TextExtentMode mode) {
  if (!Prepare(cr, text)) {
    cairo_text_extents_t e;
    cairo_text_extents(cr, ValidUtf8(text, m_buffer), &e);
    return TextExtentsRectangle(e, cairo_get_scaled_font(cr), mode);
  }
  return TextExtentsRectangle(m_extents, m_font, mode);
}

void CGlyphRun::Show(cairo_t* cr, const char* text) {
  if (!Prepare(cr, text)) {
    cairo_show_text(cr, ValidUtf8(text, m_buffer));
    return;
  }
  if (m_glyphs.empty()) return;
  double x = 0, y = 0;
  cairo_get_current_point(cr, &x, &y);
  // Moved copies: the kept glyphs stay at the origin for the next call.
  m_placed.assign(m_glyphs.begin(), m_glyphs.end());
  for (cairo_glyph_t& g : m_placed) g.x += x, g.y += y;
  cairo_show_glyphs(cr, m_placed.data(), int(m_placed.size()));
  // cairo_show_glyphs does not move the current point. With the pen at x 10 and an advance of 42,
  // it ends at 52.
  cairo_move_to(cr, x + m_extents.x_advance, y + m_extents.y_advance);
}

}  // namespace Wexel::Graphics

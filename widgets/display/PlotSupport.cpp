/*
 * Bounds the numbers that plots work with and manages the pixel image they paint into. Reserve has
 * to succeed first; Row writes then go between BeginWrite and EndWrite, and DrawScaled stretches
 * the written region onto the surface. That region may be smaller than the image, which only
 * grows.
 */
#include "widgets/display/PlotSupport.h"

#include <cmath>

#include "gui/graphics/surface/DrawingRoutines.h"

namespace Wexel::DataModel::GUIWidgets {

float ClampSampleRate(float rate) noexcept {
  if (!(rate > 0)) return 0;
  return rate < kMaxSampleRate ? rate : kMaxSampleRate;
}

double SanitizePosition(double position) noexcept {
  if (std::isfinite(position)) return position;
  return position > 0 ? 2.0 : -1.0;
}

int PlotPositions(double shown) noexcept {
  // NaN and the cap are dealt with before the cast, because converting a double outside the range
  // of int is undefined. -1 passes through unchanged, and 2.9 becomes 2.
  if (std::isnan(shown)) return 0;
  if (shown > kMaxPlotPositions) return kMaxPlotPositions;
  if (shown < -1) return -1;
  return static_cast<int>(shown);
}

bool CPlotImage::Reserve(int width, int height) {
  if (width <= m_width && height <= m_height) return m_bitmap != nullptr;
  // Each side grows on its own: a 100 x 50 image asked for 80 x 200 becomes 100 x 200. The old
  // pixels are not carried over, so the region must be written again.
  const int w = width > m_width ? width : m_width;
  const int h = height > m_height ? height : m_height;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    // The smaller image stays, but it cannot hold what was asked.
    cairo_surface_destroy(surface);
    return false;
  }
  m_bitmap = std::make_unique<Graphics::CCairoBitmap>(surface);
  cairo_surface_destroy(surface);
  m_width = w;
  m_height = h;
  return true;
}

// Needs the bitmap of a successful Reserve. The stride counts bytes, so the offset is added before
// the cast to words.
std::uint32_t* CPlotImage::Row(int y) noexcept {
  cairo_surface_t* s = m_bitmap->GetSurface();
  return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s) +
                                          std::ptrdiff_t(y) * cairo_image_surface_get_stride(s));
}

void CPlotImage::BeginWrite() noexcept {
  if (m_bitmap) cairo_surface_flush(m_bitmap->GetSurface());
}

void CPlotImage::EndWrite(int columns, int rows) noexcept {
  if (!m_bitmap || columns <= 0 || rows <= 0) return;
  if (columns < m_width) {
    for (int y = 0; y < rows; ++y) Row(y)[columns] = Row(y)[columns - 1];
  }
  if (rows < m_height) {
    // Includes the column just repeated, so the outer corner is filled too: a 4 x 3 region in a 10
    // x 10 image copies five pixels into row 3.
    const int copied = columns < m_width ? columns + 1 : columns;
    for (int x = 0; x < copied; ++x) Row(rows)[x] = Row(rows - 1)[x];
  }
  cairo_surface_mark_dirty(m_bitmap->GetSurface());
}

void CPlotImage::DrawScaled(Graphics::IDrawSurface& surface, int columns, int rows, int width, int height) {
  if (!m_bitmap || columns <= 0 || rows <= 0 || width <= 0 || height <= 0) return;
  Graphics::DrawBitmapScaled(surface, *m_bitmap, {0, 0, columns, rows}, {0, 0, width, height},
                             Graphics::kFilterBilinear, 1.0);
}

}  // namespace Wexel::DataModel::GUIWidgets

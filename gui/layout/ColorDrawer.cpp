/*
 * Fills the drawer's rectangle with a stored colour and opacity. The setters just store what the
 * next Draw reads, but a new colour also invalidates the area, and opacity has no effect on the
 * reported opaqueness.
 */
#include "gui/layout/ColorDrawer.h"

#include "gui/graphics/surface/DrawingRoutines.h"

namespace Wexel::Graphics {

CColorDrawer::CColorDrawer(const CRGBColor& color, bool opaque) : m_color(color), m_opaque(opaque) {}

void CColorDrawer::Draw(IDrawSurface& surface) {
  const Core::C2DSize size = GetSize();
  SetSourceColor(surface, m_color, m_opacity);
  FillRectangle(surface, {0, 0, size.width, size.height});
}

bool CColorDrawer::IsOpaque(const Core::C2DPoint&) { return m_opaque; }

bool CColorDrawer::SetOpacity(double opacity) {
  m_opacity = opacity;
  return true;
}

void CColorDrawer::SetColor(const CRGBColor& color) {
  if (color == m_color) return;
  m_color = color;
  InvalidateAll();
}

}  // namespace Wexel::Graphics

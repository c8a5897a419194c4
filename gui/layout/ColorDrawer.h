// Paints its whole area with one colour at a given opacity: the background
// graphics of widgets and panes.
#pragma once

#include "gui/graphics/images/PixelAccess.h"
#include "gui/graphics/surface/Drawer.h"

namespace Wexel::Graphics {

class CColorDrawer : public C2DGraphicsBase {
 public:
  // opaque: what IsOpaque reports, whatever the opacity.
  CColorDrawer(const CRGBColor& color, bool opaque);

  void Draw(IDrawSurface& surface) override;
  bool IsOpaque(const Core::C2DPoint& point) override;
  // Takes effect at the next Draw; asks for no redraw.
  bool SetOpacity(double opacity) override;
  bool IsTransparent() override { return !m_opaque; }

  // A different colour redraws the whole area.
  void SetColor(const CRGBColor& color);
  CRGBColor GetColor() const noexcept { return m_color; }
  double GetOpacity() const noexcept { return m_opacity; }

 private:
  CRGBColor m_color;
  bool m_opaque;
  double m_opacity = 1.0;
};

}  // namespace Wexel::Graphics

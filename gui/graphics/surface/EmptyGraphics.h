// A drawing object that draws nothing: a widget area that only takes the mouse.
#pragma once

#include "gui/graphics/surface/Drawer.h"

namespace Wexel::Graphics {

class C2DEmptyGraphics : public C2DGraphicsBase {
 public:
  // opaque: every point inside the size takes the mouse; transparent: what lies below shows.
  C2DEmptyGraphics(bool opaque, bool transparent) noexcept : m_opaque(opaque), m_transparent(transparent) {}

  void Draw(IDrawSurface&) override {}
  bool IsOpaque(const Core::C2DPoint& point) override {
    const Core::C2DSize size = GetCurrentSize();
    return m_opaque && point.x >= 0 && point.y >= 0 && point.x < size.width && point.y < size.height;
  }
  bool IsTransparent() override { return m_transparent; }

 private:
  bool m_opaque;
  bool m_transparent;
};

}  // namespace Wexel::Graphics

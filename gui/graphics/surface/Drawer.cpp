/*
 * Holds a drawer's size at zero or above and cuts opaque drawers out of the clip, so later
 * painting leaves their pixels alone.
 */
#include "gui/graphics/surface/Drawer.h"

#include "gui/graphics/surface/DrawingRoutines.h"

namespace Wexel::Graphics {

void C2DGraphicsBase::SetSize(const Core::C2DSize& size) {
  // A negative dimension is no size at all.
  const Core::C2DSize next(size.width < 0 ? 0 : size.width, size.height < 0 ? 0 : size.height);
  if (next == m_size) return;
  // Stored before the notification, so a listener that asks for the size gets the new one.
  m_size = next;
  m_sizeEvents.Notify();
}

void C2DGraphicsBase::ExcludeOpaqueArea(IDrawSurface& surface, const Core::C2DPoint& origin,
                                        const Core::C2DRectangle& clip) {
  if (IsTransparent()) return;
  Core::C2DRectangle area;
  Core::Intersect(area, {origin, m_size}, clip);
  if (area.width >= 1 && area.height >= 1) ExcludeRectangleFromClip(surface, area);
}

}  // namespace Wexel::Graphics

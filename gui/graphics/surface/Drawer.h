// The drawing objects that widgets own, and their size interfaces.
#pragma once

#include "core/EventProvider.h"
#include "core/Geometry2D.h"
#include "core/Size2D.h"

namespace Wexel::Graphics {

class IDrawSurface;

class I2DDrawer {
 public:
  // Top-left corner at the surface's user origin; state changes bracketed by save/restore.
  virtual void Draw(IDrawSurface& surface) = 0;
  // Whether the point counts as solid (takes the mouse).
  virtual bool IsOpaque(const Core::C2DPoint& point) = 0;
  // True when the drawer applies the opacity itself; false: the caller must.
  virtual bool SetOpacity(double opacity) = 0;
  virtual ~I2DDrawer() = default;
};

class I2DGraphics : public virtual I2DDrawer, public virtual I2DSize {
 public:
  // Notified with each rectangle of the object's own area that needs a redraw.
  virtual Core::TIArgEventProvider<const Core::C2DRectangle&>& GetInvalidateEvents() = 0;
  virtual bool IsTransparent() = 0;
  // When not transparent, removes (origin, size) intersected with clip from the surface's
  // clip, if that is at least 1 x 1.
  virtual void ExcludeOpaqueArea(IDrawSurface& surface, const Core::C2DPoint& origin,
                                 const Core::C2DRectangle& clip) = 0;
};

// The base of concrete drawing objects: the size with its events and the invalidate events.
class C2DGraphicsBase : public virtual I2DGraphics {
 public:
  C2DGraphicsBase() = default;
  C2DGraphicsBase(const C2DGraphicsBase&) = delete;
  C2DGraphicsBase& operator=(const C2DGraphicsBase&) = delete;

  Core::C2DSize GetSize() override { return m_size; }
  // The same, for const members of derived drawers.
  Core::C2DSize GetCurrentSize() const noexcept { return m_size; }
  Core::IEventProvider& GetSizeEvents() override { return m_sizeEvents; }
  // Notifies only when the size changes.
  void SetSize(const Core::C2DSize& size) override;
  Core::TIArgEventProvider<const Core::C2DRectangle&>& GetInvalidateEvents() override { return m_invalidate; }
  void ExcludeOpaqueArea(IDrawSurface& surface, const Core::C2DPoint& origin,
                         const Core::C2DRectangle& clip) override;
  bool SetOpacity(double) override { return false; }

  void Invalidate(const Core::C2DRectangle& rect) { m_invalidate.Notify(rect); }
  // (0, 0, width, height).
  void InvalidateAll() { Invalidate({0, 0, m_size.width, m_size.height}); }

 private:
  Core::C2DSize m_size;
  mutable Core::CEventProvider m_sizeEvents;
  Core::TArgEventProvider<const Core::C2DRectangle&> m_invalidate;
};

}  // namespace Wexel::Graphics

// The drawing surface that window code makes over a device context it owns: it
// draws through cairo and hands the device context back, flushed, when done.
#pragma once

#include "gui/graphics/surface/CairoDrawSurface.h"
#include "gui/graphics/surface/NativeObjects.h"

namespace Wexel::Graphics {

class IAdaptedDrawSurface : public virtual IDrawSurface {
 public:
  // Flushes and returns the device context (null on a second call); afterwards the
  // surface may only be destroyed. The device context stays the caller's.
  virtual NativeDC* DetachNativeContext() = 0;
};

class CAdaptedCairoSurface : public CairoDrawSurface, public virtual IAdaptedDrawSurface {
 public:
  CAdaptedCairoSurface(cairo_t* context, NativeDC* dc) : CairoDrawSurface(context), m_dc(dc) {}
  // Flushes unless detached.
  ~CAdaptedCairoSurface() override;
  NativeDC* DetachNativeContext() override;

 private:
  NativeDC* m_dc;
  bool m_attached = true;
};

// A new surface owned by the caller; null for a null device context or when no cairo
// context can be made over it.
IAdaptedDrawSurface* CreateAdaptedSurface(NativeDC* dc);

}  // namespace Wexel::Graphics

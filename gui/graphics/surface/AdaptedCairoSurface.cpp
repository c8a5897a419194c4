#include "gui/graphics/surface/AdaptedCairoSurface.h"

#include "gui/graphics/surface/NativeBridge.h"

namespace Wexel::Graphics {

CAdaptedCairoSurface::~CAdaptedCairoSurface() {
  if (m_attached) Flush();
}

// The cairo context itself goes with the surface; a detached one draws nothing more.
NativeDC* CAdaptedCairoSurface::DetachNativeContext() {
  if (!m_attached) return nullptr;
  Flush();
  m_attached = false;
  NativeDC* dc = m_dc;
  m_dc = nullptr;
  return dc;
}

IAdaptedDrawSurface* CreateAdaptedSurface(NativeDC* dc) {
  if (dc == nullptr) return nullptr;
  cairo_t* cr = CreateCairoContextForDC(dc);
  if (cr == nullptr) return nullptr;
  auto* surface = new CAdaptedCairoSurface(cr, dc);
  cairo_destroy(cr);
  return surface;
}

}  // namespace Wexel::Graphics

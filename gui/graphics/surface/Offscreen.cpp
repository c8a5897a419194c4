/*
 * Holds a bitmap in a shared record that deletes it with the last holder, and opens cairo drawing
 * surfaces over it on request. Without a bitmap the size is the default one and no drawing surface
 * is made.
 */
#include "gui/graphics/surface/Offscreen.h"

#include "gui/graphics/surface/CairoDrawSurface.h"
#include "gui/graphics/surface/NativeBridge.h"

namespace Wexel::Graphics {

COffscreen::COffscreen(NativeBitmap* handle)
    : m_record(NewSharedHandle(handle, [](void* h) { DeleteNativeObject(static_cast<NativeBitmap*>(h)); })) {}
COffscreen::~COffscreen() { ReleaseSharedHandle(m_record); }

NativeBitmap* COffscreen::GetHandle() const { return static_cast<NativeBitmap*>(m_record->handle); }
NativeBitmap* COffscreen::GetHandle() { return static_cast<NativeBitmap*>(m_record->handle); }
Core::C2DSize COffscreen::GetSize() const { return GetNativeBitmapSize(GetHandle()); }

IDrawSurface* COffscreen::CreateDrawSurface(Runtime::IDynamicObject*) const {
  cairo_surface_t* s = CreateCairoSurfaceForNativeBitmap(GetHandle(), nullptr);
  if (!s) return nullptr;
  cairo_t* cr = cairo_create(s);
  // The cairo context keeps the surface alive from here on; the bitmap itself must outlive the
  // drawing.
  cairo_surface_destroy(s);
  IDrawSurface* result = nullptr;
  if (cairo_status(cr) == CAIRO_STATUS_SUCCESS) result = new CairoDrawSurface(cr);
  cairo_destroy(cr);
  return result;
}

// A negative size passes this test, but CreateDIB turns it down, so there is no buffer either.
CDDBOffscreen::CDDBOffscreen(const Core::C2DSize& size, Runtime::IDynamicObject*)
    : COffscreen(size.width != 0 && size.height != 0 ? CreateDIB(size, 32) : nullptr) {}

}  // namespace Wexel::Graphics

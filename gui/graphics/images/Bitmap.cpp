/*
 * Wraps native bitmaps and cairo image surfaces behind the same bitmap interface. CBitmap and
 * CImage reach the native bitmap through a counted record, so clones and images made from a bitmap
 * share its pixels, and the record's deleter frees them after the last holder. CCairoBitmap has no
 * such record: it holds a cairo reference and asks the surface for size, format and memory.
 * Drawing surfaces for both come from SurfaceOver, and pixel access is chosen by the pixel layout.
 */
#include "gui/graphics/images/Bitmap.h"

#include <cstring>

#include "gui/graphics/surface/CairoDrawSurface.h"
#include "gui/graphics/surface/NativeBridge.h"

namespace Wexel::Graphics {

namespace {

void DeleteBitmapHandle(void* handle) { DeleteNativeObject(static_cast<NativeBitmap*>(handle)); }

// The record must not be null. A bitmap without pixels still has a record, and it is the handle
// inside that is null.
NativeBitmap* HandleOf(const CSharedHandle* record) { return static_cast<NativeBitmap*>(record->handle); }

// A drawing surface over a cairo surface; the caller's surface reference is kept.
IDrawSurface* SurfaceOver(cairo_surface_t* surface) {
  if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return nullptr;
  cairo_t* cr = cairo_create(surface);
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    // On failure cairo_create returns a context in an error state, not null, so it has to be
    // destroyed too.
    cairo_destroy(cr);
    return nullptr;
  }
  auto* result = new CairoDrawSurface(cr);
  // Drops the reference from cairo_create; the drawing surface must hold its own for the context
  // to outlive this call.
  cairo_destroy(cr);
  return result;
}

}  // namespace

// Rows of 8 and 24 bits are rounded up to 4 bytes: 5 pixels at 24 bits are 120 bits, giving 16
// bytes. At 16 bits an odd width gains one pixel, so 5 pixels give 12 bytes.
int ClearRowBytes(int width, int depth) {
  switch (depth) {
    case 8:
    case 24:
      return ((width * depth + 31) / 32) * 4;
    case 32:
      return width * 4;
    case 16:
      return (width + width % 2) * 2;
    default:
      return 0;
  }
}

CBitmap::CBitmap(NativeBitmap* handle) : m_record(NewSharedHandle(handle, DeleteBitmapHandle)) {}
// Counts the new holder itself, so callers such as Clone pass the record without acquiring it
// first.
CBitmap::CBitmap(CSharedHandle* joined) : m_record(joined) { AcquireSharedHandle(joined); }
CBitmap::~CBitmap() { ReleaseSharedHandle(m_record); }

NativeBitmap* CBitmap::GetHandle() const { return HandleOf(m_record); }
Core::C2DSize CBitmap::GetSize() const { return GetNativeBitmapSize(GetHandle()); }
int CBitmap::GetBitsPerPixel() const { return GetNativeBitmapDepth(GetHandle()); }
const void* CBitmap::GetBits() const { return GetNativeBitmapBits(GetHandle()); }
void* CBitmap::GetBits() { return GetNativeBitmapBits(GetHandle()); }

IDrawSurface* CBitmap::CreateDrawSurface() const {
  cairo_surface_t* surface = CreateCairoSurfaceForBitmapWithDC(const_cast<CBitmap&>(*this));
  IDrawSurface* result = SurfaceOver(surface);
  // The cairo context keeps its own reference to its target, so the local one can go even when a
  // drawing surface was made.
  if (surface) cairo_surface_destroy(surface);
  return result;
}

void CBitmap::Clear() {
  NativeBitmap* b = GetHandle();
  if (!b || !b->bits) return;
  const int rowBytes = ClearRowBytes(b->width, b->depth);
  // One fill covers all rows, which relies on them lying back to back, each exactly rowBytes long.
  // Depths with 0 row bytes, such as 1 bit, are left unchanged.
  if (rowBytes > 0) std::memset(b->bits, 0, std::size_t(rowBytes) * b->height);
}

// The image shares the pixels, so later changes to them show in it, but a later SetHandle on the
// bitmap does not reach it.
ISharedImage* CBitmap::CreateImage() const { return new CSharedImage(m_record); }
IRGBPixelAccess* CBitmap::CreatePixelAccess() const { return CreateNativeBitmapPixelAccess(GetHandle()); }

void CBitmap::SetHandle(NativeBitmap* handle) {
  CSharedHandle* old = m_record;
  // The new record is made before the old one is released, so if making it throws, the bitmap
  // still has its old record.
  m_record = NewSharedHandle(handle, DeleteBitmapHandle);
  ReleaseSharedHandle(old);
}

ISharedBitmap* CSharedBitmap::Clone() const { return new CSharedBitmap(m_record); }
int CSharedBitmap::GetShareCount() const { return m_record->count.load(std::memory_order_relaxed); }

CDIBBitmap::CDIBBitmap(const Core::C2DSize& size, int bitsPerPixel) : m_depth(bitsPerPixel) {
  // The base version leaves m_depth as asked for, whatever CreateDIB returns.
  CBitmap::SetHandle(CreateDIB(size, bitsPerPixel));
}

int CDIBBitmap::GetBitsPerPixel() const { return m_depth; }

void CDIBBitmap::SetHandle(NativeBitmap* handle) {
  CBitmap::SetHandle(handle);
  // Null keeps the last depth, so a bitmap emptied by SetSize comes back with the same depth when
  // it is given a real size again.
  if (handle) m_depth = handle->depth;
}

void CDIBBitmap::SetSize(const Core::C2DSize& size) {
  // An equal size keeps the current pixels; they are not blanked.
  if (size == GetSize()) return;
  if (size.width > 0 && size.height > 0)
    SetHandle(CreateDIB(size, GetBitsPerPixel()));
  else
    SetHandle(nullptr);
}

CCairoBitmap::CCairoBitmap(cairo_surface_t* surface) : m_surface(surface) {
  if (m_surface) cairo_surface_reference(m_surface);
}
CCairoBitmap::~CCairoBitmap() {
  if (m_surface) cairo_surface_destroy(m_surface);
}

Core::C2DSize CCairoBitmap::GetSize() const {
  if (!m_surface) return {};
  return {cairo_image_surface_get_width(m_surface), cairo_image_surface_get_height(m_surface)};
}

int CCairoBitmap::GetBitsPerPixel() const {
  if (!m_surface) return 0;
  switch (cairo_image_surface_get_format(m_surface)) {
    case CAIRO_FORMAT_ARGB32:
      return 32;
    case CAIRO_FORMAT_RGB24:
    case CAIRO_FORMAT_RGB30:
      return 24;
    case CAIRO_FORMAT_A8:
      return 8;
    case CAIRO_FORMAT_A1:
      return 1;
    case CAIRO_FORMAT_RGB16_565:
      return 16;
    default:
      return 0;
  }
}

const void* CCairoBitmap::GetBits() const {
  return m_surface ? cairo_image_surface_get_data(m_surface) : nullptr;
}
void* CCairoBitmap::GetBits() { return m_surface ? cairo_image_surface_get_data(m_surface) : nullptr; }

IDrawSurface* CCairoBitmap::CreateDrawSurface() const { return SurfaceOver(m_surface); }

void CCairoBitmap::Clear() {
  unsigned char* bits = m_surface ? cairo_image_surface_get_data(m_surface) : nullptr;
  if (!bits) return;
  const Core::C2DSize size = GetSize();
  const int rowBytes = ClearRowBytes(size.width, GetBitsPerPixel());
  if (rowBytes <= 0) return;
  // Cairo may hold drawing back, so it is flushed before the memory is written directly, and told
  // afterwards that the memory changed.
  cairo_surface_flush(m_surface);
  const int stride = cairo_image_surface_get_stride(m_surface);
  for (int y = 0; y < size.height; ++y) std::memset(bits + std::size_t(y) * stride, 0, rowBytes);
  cairo_surface_mark_dirty(m_surface);
}

IRGBPixelAccess* CCairoBitmap::CreatePixelAccess() const {
  if (!m_surface) return nullptr;
  // By the memory layout, not the nominal depth: RGB24 keeps one 32-bit word a pixel
  // (read like ARGB32, its unused byte ignored), and no iterator reads 5-6-5 or 10-bit words.
  int layout;
  switch (cairo_image_surface_get_format(m_surface)) {
    case CAIRO_FORMAT_ARGB32:
    case CAIRO_FORMAT_RGB24:
      layout = 32;
      break;
    case CAIRO_FORMAT_A8:
      layout = 8;
      break;
    default:
      return nullptr;
  }
  // Pending drawing must reach the memory before the iterator reads it.
  cairo_surface_flush(m_surface);
  const Core::C2DSize size = GetSize();
  PixelRows rows{cairo_image_surface_get_data(m_surface),
                 size.width,
                 size.height,
                 cairo_image_surface_get_stride(m_surface),
                 true,
                 nullptr,
                 0};
  return CreatePixelAccessForRows(rows, layout);
}

NativeBitmap* CBitmapAdapter::Detach() {
  NativeBitmap* handle = GetHandle();
  // Without this the record would delete a handle that the caller now owns. Images sharing the
  // record see null from here on as well.
  m_record->handle = nullptr;
  return handle;
}

CImage::CImage(NativeBitmap* handle) : m_record(NewSharedHandle(handle, DeleteBitmapHandle)) {}
CImage::CImage(CSharedHandle* joined) : m_record(joined) { AcquireSharedHandle(joined); }
CImage::~CImage() { ReleaseSharedHandle(m_record); }
NativeBitmap* CImage::GetHandle() const { return HandleOf(m_record); }
NativeBitmap* CImage::GetHandle() { return HandleOf(m_record); }
Core::C2DSize CImage::GetSize() const { return GetNativeBitmapSize(GetHandle()); }
int CImage::GetBitsPerPixel() const { return GetNativeBitmapDepth(GetHandle()); }

ISharedImage* CSharedImage::Clone() const { return new CSharedImage(m_record); }
int CSharedImage::GetShareCount() const { return m_record->count.load(std::memory_order_relaxed); }

}  // namespace Wexel::Graphics

/*
 * Lets cairo draw into device contexts and bitmaps, and carries clip and translation between the
 * two. A bitmap is wrapped in place when cairo can address its rows; otherwise a 32-bit shadow
 * copy stands in, and a writable shadow reaches the bitmap only when its surface is finally
 * released. Surfaces made for a device context carry a plain pointer to it as user data, which is
 * how later calls get from a cairo context back to the native one. Callers must therefore drop
 * contexts and surfaces before they release the device context or delete the bitmap.
 */
#include "gui/graphics/surface/NativeBridge.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "gui/graphics/images/Bitmap.h"
#include "gui/graphics/images/PixelAccess.h"
#include "gui/graphics/surface/GraphicsMath.h"

namespace Wexel::Graphics {

namespace {

// The device context behind a surface (no release function).
const cairo_user_data_key_t kSurfaceDCKey{};
// A memory device context made for a bitmap surface, released with the surface.
const cairo_user_data_key_t kMemoryDCKey{};

// An image surface over the bitmap's own memory, or null when cairo cannot address it.
cairo_surface_t* ImageSurfaceOver(const NativeBitmap* b) {
  // Cairo reads rows from the first memory row downwards, so a bottom-up bitmap cannot be wrapped
  // and takes the shadow path.
  if (!b || !b->bits || !b->topDown) return nullptr;
  const cairo_format_t format = CairoFormatForDepth(b->depth);
  // Cairo demands its own stride. At 1 bit and width 33 the rows are (33 + 31) / 32 * 4 = 8 bytes.
  if (format == CAIRO_FORMAT_INVALID || cairo_format_stride_for_width(format, b->width) != b->stride)
    return nullptr;
  cairo_surface_t* s = cairo_image_surface_create_for_data(b->bits, format, b->width, b->height, b->stride);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  return s;
}

// Whether a view made earlier still shows the bitmap's memory as it is laid out now.
bool ShowsMemoryOf(cairo_surface_t* view, const NativeBitmap* b) {
  return cairo_image_surface_get_data(view) == b->bits && cairo_image_surface_get_width(view) == b->width &&
         cairo_image_surface_get_height(view) == b->height &&
         cairo_image_surface_get_stride(view) == b->stride &&
         cairo_image_surface_get_format(view) == CairoFormatForDepth(b->depth) && b->topDown;
}

// The bitmap's kept view (referenced for the caller); a view of the caller's own when the kept
// one no longer fits the memory or another thread made one first; null where cairo cannot
// address the memory.
cairo_surface_t* KeptViewOver(NativeBitmap* b) {
  // The acquire load pairs with the exchange below, so a view made by another thread is seen fully
  // built.
  cairo_surface_t* kept = b->view.load(std::memory_order_acquire);
  if (kept != nullptr && ShowsMemoryOf(kept, b)) return cairo_surface_reference(kept);
  cairo_surface_t* made = ImageSurfaceOver(b);
  // A kept view that no longer fits is not replaced here: it stays in the field until the bitmap
  // is deleted, and the caller gets a surface nobody else holds.
  if (made == nullptr || kept != nullptr) return made;
  // If the exchange succeeds, the field owns the first reference and the caller needs a second
  // one. The thread that loses the race hands out its own surface with its single reference.
  if (!b->view.compare_exchange_strong(kept, made, std::memory_order_acq_rel)) return made;
  return cairo_surface_reference(made);
}

void ReleaseMemoryDC(void* dc) { ReleaseNativeDC(static_cast<NativeDC*>(dc)); }

// A device context attached to its own target: the surface is going, so it is not released.
const cairo_user_data_key_t kAttachedDCKey{};
void ReleaseAttachedDC(void* p) {
  auto* dc = static_cast<NativeDC*>(p);
  dc->target = nullptr;
  ReleaseNativeDC(dc);
}

// Depths cairo cannot address (8, 16, 24 bits, bottom-up rows) are drawn through an
// opaque 32-bit copy. A copy made for drawing into writes its pixels back when its last
// reference goes, as a drawing into a memory device context would land in the bitmap.
struct Shadow {
  // Borrowed: the release function still reads it, so the bitmap must outlive the shadow's
  // surface.
  NativeBitmap* bitmap;
  unsigned char* data;
  bool writeBack;
};
const cairo_user_data_key_t kShadowKey{};

// Converts pixel by pixel through the two accessors, over the size given by the source rows.
// Without an accessor for either side nothing is copied; deleting the null one is harmless.
void CopyPixels(const PixelRows& from, int fromDepth, const PixelRows& to, int toDepth) {
  IRGBPixelAccess* in = CreatePixelAccessForRows(from, fromDepth);
  IRGBPixelAccess* out = CreatePixelAccessForRows(to, toDepth);
  if (in && out) {
    CRGBColor c;
    for (int y = 0; y < from.height; ++y)
      for (int x = 0; x < from.width; ++x) out->SetPixel({x, y}, in->GetPixel(c, {x, y}));
  }
  delete in;
  delete out;
}

// The palette pointer is borrowed from the bitmap's vector, so the result is good only while that
// palette is left unchanged.
PixelRows RowsOf(const NativeBitmap* b) {
  PixelRows rows{b->bits, b->width, b->height, b->stride, b->topDown, nullptr, 0};
  if (!b->palette.empty()) rows.palette = b->palette.data(), rows.paletteSize = int(b->palette.size());
  return rows;
}

// Runs when cairo drops the surface. Cairo does not own memory passed to create_for_data, so the
// pixels are freed here, after the write-back has read them.
void ReleaseShadow(void* p) {
  auto* shadow = static_cast<Shadow*>(p);
  const NativeBitmap* b = shadow->bitmap;
  if (shadow->writeBack)
    CopyPixels({shadow->data, b->width, b->height, b->width * 4, true, nullptr, 0}, 32, RowsOf(b), b->depth);
  std::free(shadow->data);
  delete shadow;
}

cairo_surface_t* ShadowSurface(NativeBitmap* b, bool writeBack) {
  if (!b || !b->bits || b->width <= 0 || b->height <= 0) return nullptr;
  if (b->depth != 8 && b->depth != 16 && b->depth != 24 && b->depth != 32) return nullptr;
  // The copy has its own stride of width * 4, whatever the bitmap's row padding.
  auto* shadow = new Shadow{b, static_cast<unsigned char*>(std::calloc(std::size_t(b->width) * 4, b->height)),
                            writeBack};
  if (!shadow->data) {
    delete shadow;
    return nullptr;
  }
  CopyPixels(RowsOf(b), b->depth, {shadow->data, b->width, b->height, b->width * 4, true, nullptr, 0}, 32);
  cairo_surface_t* s = cairo_image_surface_create_for_data(shadow->data, CAIRO_FORMAT_ARGB32, b->width,
                                                           b->height, b->width * 4);
  // When the user data cannot be attached, cairo does not call the release function, so the copy
  // is freed by hand, after the surface that points into it.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(s, &kShadowKey, shadow, ReleaseShadow) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    std::free(shadow->data);
    delete shadow;
    return nullptr;
  }
  // From here the surface owns the shadow: destroying its last reference releases both.
  return s;
}

}  // namespace

void EnsureCairoInitialized() {
  static std::once_flag once;
  std::call_once(once, [] {});
}

cairo_format_t CairoFormatForDepth(int depth) {
  EnsureCairoInitialized();
  if (depth == 32) return CAIRO_FORMAT_ARGB32;
  if (depth == 1) return CAIRO_FORMAT_A1;
  return CAIRO_FORMAT_INVALID;
}

// ---- contexts and surfaces ----

cairo_t* CreateCairoContextForDC(NativeDC* dc) {
  EnsureCairoInitialized();
  if (!dc) return nullptr;
  // A selected bitmap wins over a window target: first wrapped in place, then through a writable
  // shadow, and only without a bitmap is the back buffer used.
  NativeBitmap* dib = GetDIBSelectedInDC(dc);
  cairo_surface_t* surface = ImageSurfaceOver(dib);
  if (!surface && dib) surface = ShadowSurface(dib, true);
  if (!surface && dc->target) surface = cairo_surface_reference(dc->target);
  if (!surface) return nullptr;
  cairo_surface_set_user_data(surface, &kSurfaceDCKey, dc, nullptr);
  cairo_t* cr = cairo_create(surface);
  // The context holds its own reference, so a shadow is written back when the caller destroys the
  // last context on it, not here.
  cairo_surface_destroy(surface);
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr);
    return nullptr;
  }
  // The viewport origin moves into the cairo matrix. An origin of (5, 7) becomes a translation by
  // (5, 7) and the device context is left at (0, 0), so a later ApplyCairoTransformToDC does not
  // count it twice. The clip is in device pixels and has to be applied before the translation.
  const Core::C2DPoint origin = dc->viewport;
  dc->viewport = {0, 0};
  ClipCairoToDCClip(dc, cr);
  cairo_translate(cr, origin.x, origin.y);
  return cr;
}

cairo_surface_t* CreateCairoSurfaceForBitmap(IBitmap& bitmap, cairo_surface_t* similar) {
  EnsureCairoInitialized();
  NativeBitmap* handle = bitmap.GetHandle();
  // Without a native handle the pixels live in a cairo surface, which is shared by reference, not
  // copied.
  if (handle == nullptr) {
    auto* cairoBitmap = dynamic_cast<CCairoBitmap*>(&bitmap);
    cairo_surface_t* s = cairoBitmap != nullptr ? cairoBitmap->GetSurface() : nullptr;
    return s && cairo_surface_status(s) == CAIRO_STATUS_SUCCESS ? cairo_surface_reference(s) : nullptr;
  }
  // Drawn onto an image, the view is read at the draw and nothing keeps a picture of it; other
  // targets (a recording, a document) may take one that the view's later pixels must not change.
  const bool ontoImage = similar != nullptr && cairo_surface_get_type(similar) == CAIRO_SURFACE_TYPE_IMAGE;
  if (cairo_surface_t* s = ontoImage ? KeptViewOver(handle) : ImageSurfaceOver(handle)) return s;
  // No write-back: this is a picture of the pixels at this moment, and drawing into it never
  // reaches the bitmap.
  return ShadowSurface(handle, false);
}

cairo_surface_t* CreateCairoSurfaceForBitmapWithDC(IBitmap& bitmap) {
  NativeBitmap* handle = bitmap.GetHandle();
  if (!handle) return CreateCairoSurfaceForBitmap(bitmap, nullptr);
  cairo_surface_t* s = ImageSurfaceOver(handle);
  // This surface is meant to be drawn into, so a shadow here writes back.
  if (!s) s = ShadowSurface(handle, true);
  if (!s) return nullptr;
  NativeDC* dc = CreateMemoryDC();
  // Selecting only borrows the bitmap. The device context goes with the surface, and
  // ReleaseNativeDC leaves the selected bitmap alone.
  SelectBitmap(dc, handle);
  cairo_surface_set_user_data(s, &kMemoryDCKey, dc, ReleaseMemoryDC);
  cairo_surface_set_user_data(s, &kSurfaceDCKey, dc, nullptr);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  return s;
}

// Bypasses the kept view, so each successful call makes a new surface. The second argument has no
// effect.
cairo_surface_t* CreateCairoSurfaceForNativeBitmap(NativeBitmap* bitmap, cairo_surface_t*) {
  EnsureCairoInitialized();
  if (cairo_surface_t* s = ImageSurfaceOver(bitmap)) return s;
  return ShadowSurface(bitmap, false);
}

IBitmap* GetSurfaceBitmap(cairo_surface_t* surface) {
  EnsureCairoInitialized();
  if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return nullptr;
  // A bitmap behind the surface's device context is preferred to the surface itself. It stays with
  // whoever selected it, hence the disowned adapter.
  if (NativeBitmap* dib = GetDIBSelectedInDC(GetSurfaceDC(surface))) {
    auto* adapter = new CBitmapAdapter(dib);
    adapter->DisownHandle();
    return adapter;
  }
  return new CCairoBitmap(surface);
}

IBitmap* GetContextTargetBitmap(cairo_t* cr) { return cr ? GetSurfaceBitmap(cairo_get_target(cr)) : nullptr; }

NativeDC* GetSurfaceDC(cairo_surface_t* surface) {
  return surface ? static_cast<NativeDC*>(cairo_surface_get_user_data(surface, &kSurfaceDCKey)) : nullptr;
}
NativeDC* GetContextDC(cairo_t* cr) { return cr ? GetSurfaceDC(cairo_get_target(cr)) : nullptr; }

// ---- clip and translation ----

void ApplyCairoTransformToDC(cairo_t* cr, NativeDC* dc) {
  // Only the translation is carried over, since a device context has no scale. A user translation
  // of (10, 4) with device scale 2 and device offset (3, 0) gives 10 * 2 + 3 = 23 and 4 * 2 + 0 =
  // 8. The result is added to the viewport, so a second call moves it again.
  if (!cr || !dc) return;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (cairo_surface_t* target = cairo_get_target(cr)) {
    double sx = 1, sy = 1, ox = 0, oy = 0;
    cairo_surface_get_device_scale(target, &sx, &sy);
    cairo_surface_get_device_offset(target, &ox, &oy);
    cairo_matrix_t s;
    cairo_matrix_init(&s, sx, 0, 0, sy, ox, oy);
    cairo_matrix_multiply(&m, &m, &s);
  }
  OffsetViewportOrigin(dc, RoundHalfAway(m.x0), RoundHalfAway(m.y0));
}

void ApplyCairoClipToDC(cairo_t* cr, NativeDC* dc) {
  if (!cr || !dc) return;
  cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
  std::vector<cairo_rectangle_t> rects;
  // Cairo reports an error when the clip is not made of user-space rectangles, as with a rounded
  // path; its bounding box is used then, which may let through more than the clip does.
  if (list && list->status == CAIRO_STATUS_SUCCESS) {
    rects.assign(list->rectangles, list->rectangles + list->num_rectangles);
  } else {
    double x1, y1, x2, y2;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    if (x2 - x1 != 0 && y2 - y1 != 0) rects.push_back({x1, y1, x2 - x1, y2 - y1});
  }
  if (list) cairo_rectangle_list_destroy(list);
  if (rects.empty()) return;
  // The rectangles are in user space, so the viewport must already hold the context's translation:
  // apply the transform before the clip.
  const Core::C2DPoint v = dc->viewport;
  cairo_region_t* region = cairo_region_create();
  for (const cairo_rectangle_t& r : rects) {
    // Both edges are rounded, not the width, so rectangles that touch still touch afterwards. With
    // the viewport at 0, x 0.4 and width 1.2 run from 0 to 2, and a neighbour starting at 1.6
    // begins at 2.
    const int x1 = v.x + RoundHalfAway(r.x), y1 = v.y + RoundHalfAway(r.y);
    const cairo_rectangle_int_t ri{x1, y1, v.x + RoundHalfAway(r.x + r.width) - x1,
                                   v.y + RoundHalfAway(r.y + r.height) - y1};
    cairo_region_union_rectangle(region, &ri);
  }
  // Replaces the old clip rather than narrowing it, and copies the region, so the local one is
  // destroyed next.
  SelectClipRegion(dc, region);
  cairo_region_destroy(region);
}

void ClipCairoToDCClip(NativeDC* dc, cairo_t* cr) {
  if (dc && dc->clip) ClipCairoToRegion(dc->clip, cr);
}

void ClipCairoToRegion(cairo_region_t* region, cairo_t* cr) {
  if (!region || !cr) return;
  const int n = cairo_region_num_rectangles(region);
  if (n < 1) return;
  // Drops any path the caller was building. All rectangles go into one path because cairo_clip
  // intersects: clipping to separate rectangles in turn would leave nothing.
  cairo_new_path(cr);
  for (int i = 0; i < n; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(region, i, &r);
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  }
  cairo_clip(cr);
}

// ---- device contexts ----

NativeDC* CreateWindowDC(cairo_surface_t* backBuffer) {
  auto* dc = new NativeDC;
  dc->target = backBuffer ? cairo_surface_reference(backBuffer) : nullptr;
  return dc;
}

NativeDC* AttachWindowDC(cairo_surface_t* surface) {
  if (!surface) return nullptr;
  if (NativeDC* dc = GetSurfaceDC(surface)) return dc;
  auto* dc = new NativeDC;
  // Not referenced: the surface frees this device context, so a reference back would keep both
  // alive for good.
  dc->target = surface;
  if (cairo_surface_set_user_data(surface, &kAttachedDCKey, dc, ReleaseAttachedDC) != CAIRO_STATUS_SUCCESS) {
    // A plain delete, because ReleaseNativeDC would give up a surface reference that was never
    // taken.
    delete dc;
    return nullptr;
  }
  // The lookup key has no release function; the device context is freed once, through the attached
  // key.
  cairo_surface_set_user_data(surface, &kSurfaceDCKey, dc, nullptr);
  return dc;
}

NativeDC* CreateMemoryDC() {
  auto* dc = new NativeDC;
  dc->memory = true;
  return dc;
}

// Neither bitmap is copied or deleted. The caller keeps the new one alive while it is selected and
// still answers for the old one.
NativeBitmap* SelectBitmap(NativeDC* dc, NativeBitmap* bitmap) {
  if (!dc) return nullptr;
  NativeBitmap* previous = dc->selected;
  dc->selected = bitmap;
  return previous;
}

void ReleaseNativeDC(NativeDC* dc) {
  if (!dc) return;
  if (dc->target) cairo_surface_destroy(dc->target);
  if (dc->clip) cairo_region_destroy(dc->clip);
  // States saved but never restored still own their clip copies.
  for (auto& s : dc->saved)
    if (s.clip) cairo_region_destroy(s.clip);
  delete dc;
}

Core::C2DPoint GetViewportOrigin(NativeDC* dc) { return dc ? dc->viewport : Core::C2DPoint{}; }
void SetViewportOrigin(NativeDC* dc, int x, int y) {
  if (dc) dc->viewport = {x, y};
}
void OffsetViewportOrigin(NativeDC* dc, int x, int y) {
  if (dc) dc->viewport += Core::C2DPoint{x, y};
}

void SelectClipRegion(NativeDC* dc, const cairo_region_t* region) {
  if (!dc) return;
  // The old clip goes before the copy is made, so the region passed in must not be the device
  // context's own clip.
  if (dc->clip) cairo_region_destroy(dc->clip);
  dc->clip = region ? cairo_region_copy(region) : nullptr;
}

void IntersectDCClipRect(NativeDC* dc, const Core::C2DRectangle& r) {
  if (!dc) return;
  // The rectangle is in logical units: the viewport origin moves it to device pixels.
  const cairo_rectangle_int_t ri{r.x + dc->viewport.x, r.y + dc->viewport.y, std::max(r.width, 0),
                                 std::max(r.height, 0)};
  // No clip means unlimited, so the first rectangle becomes the clip as it stands. A negative size
  // counts as 0 and clips everything away.
  if (!dc->clip) {
    dc->clip = cairo_region_create_rectangle(&ri);
    return;
  }
  cairo_region_intersect_rectangle(dc->clip, &ri);
}

void SaveNativeDC(NativeDC* dc) {
  // The clip is copied because IntersectDCClipRect changes the live one in place and
  // SelectClipRegion destroys it.
  if (dc) dc->saved.push_back({dc->clip ? cairo_region_copy(dc->clip) : nullptr, dc->viewport});
}

void RestoreNativeDC(NativeDC* dc) {
  if (!dc || dc->saved.empty()) return;
  if (dc->clip) cairo_region_destroy(dc->clip);
  // Ownership of the saved clip moves to the device context, so popping the entry must not destroy
  // it.
  dc->clip = dc->saved.back().clip;
  dc->viewport = dc->saved.back().viewport;
  dc->saved.pop_back();
}

bool IsNativeRegionEmpty(const cairo_region_t* region) {
  // Null counts as empty here, whereas a null clip in a device context means unclipped.
  if (!region) return true;
  cairo_rectangle_int_t r;
  cairo_region_get_extents(region, &r);
  return r.width == 0 || r.height == 0;
}

// ---- bitmaps ----

NativeBitmap* CreateDIB(const Core::C2DSize& size, int depth) {
  if (size.width <= 0 || size.height <= 0) return nullptr;
  if (depth != 1 && depth != 8 && depth != 16 && depth != 24 && depth != 32) return nullptr;
  // Rows are padded to 4 bytes: width 5 at 24 bits is (120 + 31) / 32 * 4 = 16. The 64-bit
  // arithmetic keeps large widths from overflowing before the limit check.
  const std::int64_t stride = ((std::int64_t(size.width) * depth + 31) / 32) * 4;
  if (stride > INT32_MAX || stride * size.height > (std::int64_t(1) << 31)) return nullptr;
  auto* b = new NativeBitmap;
  b->width = size.width;
  b->height = size.height;
  b->depth = depth;
  b->stride = int(stride);
  b->bits = static_cast<unsigned char*>(std::calloc(std::size_t(stride) * size.height, 1));
  if (!b->bits) {
    delete b;
    return nullptr;
  }
  if (depth == 1) b->palette = {0x000000, 0xFFFFFF};
  if (depth == 8) {
    b->palette.resize(256);
    // Entry i is the grey with all three channels at i: 0x80 gives 0x808080.
    for (std::uint32_t i = 0; i < 256; ++i) b->palette[i] = i * 0x010101u;
  }
  return b;
}

NativeBitmap* GetDIBSelectedInDC(NativeDC* dc) {
  return dc && dc->selected && dc->selected->bits ? dc->selected : nullptr;
}
int GetNativeBitmapDepth(const NativeBitmap* b) { return b ? b->depth : 0; }
void* GetNativeBitmapBits(const NativeBitmap* b) { return b ? b->bits : nullptr; }
Core::C2DSize GetNativeBitmapSize(const NativeBitmap* b) {
  return b ? Core::C2DSize{b->width, b->height} : Core::C2DSize{};
}

NativeBitmap* ConvertTo32BitDIB(NativeBitmap* b) {
  // Callers must go on with the returned pointer, as the input may be gone. If the new bitmap
  // cannot be made, the 24-bit input comes back.
  if (!b || !b->bits || b->depth != 24 || b->width <= 0 || b->height <= 0) return b;
  NativeBitmap* out = CreateDIB({b->width, b->height}, 32);
  if (!out) return b;
  for (int y = 0; y < b->height; ++y) {
    const unsigned char* s = b->Row(y);
    auto* d = reinterpret_cast<std::uint32_t*>(out->Row(y));
    // Bytes lie blue, green, red: 10 20 30 in hex becomes 0xFF302010. With full alpha the
    // premultiplied value equals the plain one.
    for (int x = 0; x < b->width; ++x, s += 3) d[x] = 0xFF000000u | s[2] << 16 | s[1] << 8 | s[0];
  }
  DeleteNativeObject(b);
  return out;
}

void BlitNativeBitmap(NativeDC* destination, NativeBitmap* bitmap, const Core::C2DPoint& source,
                      const Core::C2DPoint& to, const Core::C2DSize& size) {
  if (!destination || !bitmap) return;
  cairo_surface_t* s = CreateCairoSurfaceForNativeBitmap(bitmap, nullptr);
  if (!s) return;
  // Making the context zeroes the viewport origin; a blit leaves the device context as it was.
  const Core::C2DPoint viewport = destination->viewport;
  if (cairo_t* cr = CreateCairoContextForDC(destination)) {
    // Replaces the destination pixels, alpha included, instead of blending over them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    // Places the bitmap so that the source point lands on the target point. For source (2, 3) and
    // target (10, 10) its corner sits at (8, 7).
    cairo_set_source_surface(cr, s, to.x - source.x, to.y - source.y);
    cairo_rectangle(cr, to.x, to.y, size.width, size.height);
    cairo_fill(cr);
    // For a shadowed destination this is the moment the pixels reach the bitmap.
    cairo_destroy(cr);
  }
  destination->viewport = viewport;
  cairo_surface_destroy(s);
}

bool WriteBitmapToPNG(IBitmap& bitmap, const char* path) {
  cairo_surface_t* s = CreateCairoSurfaceForBitmap(bitmap, nullptr);
  if (!s) return false;
  const bool ok = path && cairo_surface_write_to_png(s, path) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  return ok;
}

void DeleteNativeObject(NativeBitmap* b) {
  if (!b) return;
  // The view points into the pixel memory, so it goes first. Surfaces handed out earlier must be
  // gone by now too.
  if (cairo_surface_t* view = b->view.exchange(nullptr)) cairo_surface_destroy(view);
  std::free(b->bits);
  delete b;
}

void DeleteNativeObject(cairo_region_t* region) {
  if (region) cairo_region_destroy(region);
}

}  // namespace Wexel::Graphics

// Joins cairo and the native records (NativeObjects.h): contexts and surfaces over
// device contexts and bitmaps, clip and translation in both directions, bitmap
// creation and loading, native fonts, and a few device-context services.
#pragma once

#include <cairo.h>

#include "core/Geometry2D.h"
#include "gui/graphics/surface/NativeObjects.h"

namespace Wexel::Graphics {

class IBitmap;
class IFontDescription;

// Once per process. cairo initialises itself and its static data is never reset (the
// host may be using the same library), so this only marks the first use.
void EnsureCairoInitialized();

// ARGB32 for 32 bits, A1 for 1 bit, CAIRO_FORMAT_INVALID otherwise.
cairo_format_t CairoFormatForDepth(int depth);

// Each result carries one reference for the caller.
cairo_t* CreateCairoContextForDC(NativeDC* dc);
cairo_surface_t* CreateCairoSurfaceForBitmapWithDC(IBitmap& bitmap);
cairo_surface_t* CreateCairoSurfaceForBitmap(IBitmap& bitmap, cairo_surface_t* similar);
cairo_surface_t* CreateCairoSurfaceForNativeBitmap(NativeBitmap* bitmap, cairo_surface_t* similar);

// A new bitmap view of a raster target, owned by the caller; null for other targets.
IBitmap* GetContextTargetBitmap(cairo_t* cr);
IBitmap* GetSurfaceBitmap(cairo_surface_t* surface);
NativeDC* GetContextDC(cairo_t* cr);
NativeDC* GetSurfaceDC(cairo_surface_t* surface);

void ApplyCairoTransformToDC(cairo_t* cr, NativeDC* dc);
void ApplyCairoClipToDC(cairo_t* cr, NativeDC* dc);
void ClipCairoToDCClip(NativeDC* dc, cairo_t* cr);
void ClipCairoToRegion(cairo_region_t* region, cairo_t* cr);

// Device contexts. A window device context targets the window's back buffer (one
// reference taken); a memory device context draws into the bitmap selected in it.
NativeDC* CreateWindowDC(cairo_surface_t* backBuffer);
NativeDC* CreateMemoryDC();
// Gives an image surface (a window's back buffer) the device context that everything
// drawing into it finds as its native context; the same one on every call. It does not
// reference the surface and goes with it. Null for a null surface.
NativeDC* AttachWindowDC(cairo_surface_t* surface);
// The previously selected bitmap.
NativeBitmap* SelectBitmap(NativeDC* dc, NativeBitmap* bitmap);
void ReleaseNativeDC(NativeDC* dc);
Core::C2DPoint GetViewportOrigin(NativeDC* dc);
void OffsetViewportOrigin(NativeDC* dc, int x, int y);
void SetViewportOrigin(NativeDC* dc, int x, int y);
void IntersectDCClipRect(NativeDC* dc, const Core::C2DRectangle& rect);
// Replaces the device context's clip by a copy of the region (null: no clip).
void SelectClipRegion(NativeDC* dc, const cairo_region_t* region);
void SaveNativeDC(NativeDC* dc);
void RestoreNativeDC(NativeDC* dc);
bool IsNativeRegionEmpty(const cairo_region_t* region);

// Bitmaps. CreateDIB gives top-down rows, a grey palette for 8 bits and black/white for
// 1 bit; null for a width or height of 0 or less.
NativeBitmap* CreateDIB(const Core::C2DSize& size, int depth);
NativeBitmap* GetDIBSelectedInDC(NativeDC* dc);
int GetNativeBitmapDepth(const NativeBitmap* bitmap);
void* GetNativeBitmapBits(const NativeBitmap* bitmap);
Core::C2DSize GetNativeBitmapSize(const NativeBitmap* bitmap);
// A 24-bit bitmap becomes a new opaque 32-bit one (the input is deleted); anything else
// is returned unchanged.
NativeBitmap* ConvertTo32BitDIB(NativeBitmap* bitmap);
// BMP files: 1, 4, 8, 16, 24 and 32 bits, uncompressed or with bit fields. 32-bit
// results are premultiplied (opaque when every alpha byte is 0, as writers that leave
// the byte unused produce), 24-bit ones become opaque 32-bit, others stay as loaded.
NativeBitmap* LoadNativeBitmapFile(const char* path, bool& hasAlpha);
NativeBitmap* DecodeBitmapFile(const unsigned char* data, std::size_t size, bool& hasAlpha);
void BlitNativeBitmap(NativeDC* destination, NativeBitmap* bitmap, const Core::C2DPoint& source,
                      const Core::C2DPoint& destinationPoint, const Core::C2DSize& size);
bool WriteBitmapToPNG(IBitmap& bitmap, const char* path);

// Fonts.
NativeFont* CreateNativeFont(const IFontDescription& description);
void DescribeNativeFont(const NativeFont* font, IFontDescription& description);
// The character (em) height in pixels; 0 for no font.
double GetNativeFontHeight(const NativeFont* font, NativeDC* dc);

void DeleteNativeObject(NativeBitmap* bitmap);
void DeleteNativeObject(NativeFont* font);
void DeleteNativeObject(cairo_region_t* region);

}  // namespace Wexel::Graphics

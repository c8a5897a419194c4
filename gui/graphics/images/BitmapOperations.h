// Operations on whole bitmaps. Every bitmap result is new and owned by the caller.
#pragma once

#include "core/Geometry2D.h"
#include "gui/graphics/images/PixelAccess.h"

namespace Wexel::Graphics {

class IBitmap;
class IDrawSurface;

// A 32-bit bitmap of the colour's size whose alpha is the mask's grey level
// (b + 2g + r) / 4 and whose colour is the colour image's, premultiplied by it.
IBitmap* CombineColorAndMask(IBitmap& color, IBitmap& mask);
// An 8-bit grey bitmap whose levels are the bitmap's alpha.
IBitmap* ExtractAlphaAsGrey(IBitmap& bitmap);
// Same depth; the size scaled and rounded half away from zero.
IBitmap* CreateScaledCopy(IBitmap& bitmap, double factor);

// alpha 0..1; below 1 goes through the byte form.
void DrawBitmap(IBitmap& bitmap, IDrawSurface& surface, const Core::C2DPoint& destination, double alpha);
void DrawBitmapPart(IBitmap& bitmap, IDrawSurface& surface, const Core::C2DRectangle& source,
                    const Core::C2DPoint& destination, double alpha);
void DrawBitmapWithAlpha(IBitmap& bitmap, IDrawSurface& surface, const Core::C2DPoint& destination,
                         int alpha);
void DrawBitmapPartWithAlpha(IBitmap& bitmap, IDrawSurface& surface, const Core::C2DRectangle& source,
                             const Core::C2DPoint& destination, int alpha);
void DrawBitmapOnto(IBitmap& bitmap, IBitmap& target, const Core::C2DPoint& destination);
// Black outside the bitmap or without pixel access.
CRGBColor GetPixelColor(IBitmap& bitmap, const Core::C2DPoint& point);
// Whether the pixel counts as solid for the mouse: in 32-bit bitmaps an alpha above 0.2
// (premultiplied colours say nothing: an opaque black pixel is solid); in the others,
// which carry coverage as grey, a grey level (r + 2g + b) / 4 above 0.2. False outside.
bool IsCoveredAt(IBitmap& bitmap, const Core::C2DPoint& point);

}  // namespace Wexel::Graphics

// Composed drawing operations over any drawing surface. Routines that build a shape
// start a new path and leave it as the current path. DrawBitmapAt, DrawBitmapScaled and
// DrawTextInBox leave the caller's state as it was; the clip routines change the clip.
#pragma once

#include "core/Geometry2D.h"
#include "gui/graphics/images/PixelAccess.h"
#include "gui/graphics/surface/DrawSurface.h"
#include "gui/graphics/text/TextFormat.h"

namespace Wexel::Graphics {

class IBitmap;
class CGlyphRun;

// opacity 0..255.
void DrawBitmapAt(IDrawSurface& surface, IBitmap& bitmap, const Core::C2DPoint& source,
                  const Core::C2DPoint& destination, const Core::C2DSize& size, int opacity);
void DrawBitmapAt(IDrawSurface& surface, IBitmap& bitmap, const Core::C2DPoint& source,
                  const Core::C2DPoint& destination, const Core::C2DSize& size);
inline void DrawBitmapAtFullOpacity(IDrawSurface& surface, IBitmap& bitmap, const Core::C2DPoint& source,
                                    const Core::C2DPoint& destination, const Core::C2DSize& size) {
  DrawBitmapAt(surface, bitmap, source, destination, size);
}
// Nothing when the source width or height is 0.
void DrawBitmapScaled(IDrawSurface& surface, IBitmap& bitmap, const Core::C2DRectangle& source,
                      const Core::C2DRectangle& destination, int filter, double opacity);
// One line aligned in the box by its line box, turned by the format's angle; extents
// may be null (then measured with the surface's font).
void DrawTextInBox(IDrawSurface& surface, const char* text, const Core::C2DRectangle& box,
                   const CTextFormat& format, const CTextExtents* extents);
// The same, drawing through run (on a cairo surface) with the glyphs it kept when it measured
// or last drew the same text in the same font.
void DrawTextInBox(IDrawSurface& surface, const char* text, const Core::C2DRectangle& box,
                   const CTextFormat& format, const CTextExtents* extents, CGlyphRun& run);
void DrawLine(IDrawSurface& surface, const XYCoordinates& from, const XYCoordinates& to);
// On pixel centres.
void DrawPixelLine(IDrawSurface& surface, const Core::C2DPoint& from, const Core::C2DPoint& to);
void StrokeRectangle(IDrawSurface& surface, const Core::C2DRectangle& rect);
void FillRectangle(IDrawSurface& surface, const Core::C2DRectangle& rect);
// A clip already inside the rectangle is left as it is (then false); either way no path is left.
bool ClipToRectangle(IDrawSurface& surface, const Core::C2DRectangle& rect);
bool ClipToArea(IDrawSurface& surface, const Rectangle& area);
// Leaves the fill rule at winding.
void ExcludeRectangleFromClip(IDrawSurface& surface, const Core::C2DRectangle& rect);
Core::C2DRectangle GetClipRectangle(IDrawSurface& surface);
bool IsClipEmpty(IDrawSurface& surface);
// Opaque when opacity is 1 or more.
void SetSourceColor(IDrawSurface& surface, const CRGBColor& color, double opacity);

}  // namespace Wexel::Graphics

// Measuring texts before anything is drawn, the box a text needs, and case conversion.
#pragma once

#include "core/CriticalSection.h"
#include "core/Geometry2D.h"
#include "gui/graphics/surface/DrawSurface.h"
#include "gui/graphics/text/TextFormat.h"

namespace Wexel::Graphics {

class IFont;
class CGlyphRun;

// Guards every use of the measuring surface.
Core::ILock& GetMeasuringLock();
// The process-wide surface that only carries fonts for measuring; hold the lock while
// using it. A surface that an earlier use left in cairo's error state is made anew.
IDrawSurface* GetMeasuringSurface();

// The typographic line extents of text with font (null: the surface's default) on
// surface, or on the measuring surface when surface is null; the surface's state is
// left as it was.
Rectangle& MeasureText(Rectangle& out, const char* text, const IFont* font, IDrawSurface* surface);
// The same through run, which keeps the glyphs for drawing the text (DrawTextInBox).
Rectangle& MeasureText(Rectangle& out, const char* text, const IFont* font, IDrawSurface* surface,
                       CGlyphRun& run);
// (w + 3, h + 3) rounded, and for an angle the bounding box of that box turned by it.
Core::C2DSize& TextBoxSize(Core::C2DSize& out, const XYCoordinates& extentsSize, const CTextFormat& format);

// New UTF-8 arrays (delete[]) with every letter's case mapped, non-ASCII letters included;
// the process locale is not touched.
char* ToLowerCase(const char* text);
char* ToUpperCase(const char* text);

}  // namespace Wexel::Graphics

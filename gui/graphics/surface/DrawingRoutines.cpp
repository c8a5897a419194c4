#include "gui/graphics/surface/DrawingRoutines.h"

#include <climits>
#include <cmath>
#include <cstdint>

#include "gui/graphics/images/Bitmap.h"
#include "gui/graphics/surface/GraphicsMath.h"
#include "gui/graphics/text/GlyphRun.h"

namespace Wexel::Graphics {

namespace {

void PaintBitmapPart(IDrawSurface& s, IBitmap& bitmap, const Core::C2DPoint& source,
                     const Core::C2DPoint& destination, const Core::C2DSize& size) {
  s.GetTransform().Translate(destination.x, destination.y);
  s.GetSource().SetBitmap(bitmap, source.x, source.y, kExtendNone, kFilterBilinear);
  // A repaint of a small area over a large picture keeps its clip.
  ClipToRectangle(s, {0, 0, size.width, size.height});
}

Rectangle AreaOf(const Core::C2DRectangle& r) {
  return {{double(r.x), double(r.y)}, {double(r.width), double(r.height)}};
}

// Whether the area holds all of the other (a clip's extents).
bool Holds(const Rectangle& area, const Rectangle& other) {
  return other.origin.x >= area.origin.x && other.origin.y >= area.origin.y &&
         other.origin.x + other.size.x <= area.origin.x + area.size.x &&
         other.origin.y + other.size.y <= area.origin.y + area.size.y;
}

// A clip extent as an int; values beyond 32 bits become INT_MIN.
int ClipInt(double v) {
  if (!(v >= double(INT_MIN) && v <= double(INT_MAX))) return INT_MIN;
  return int(v);
}

}  // namespace

void DrawBitmapAt(IDrawSurface& s, IBitmap& bitmap, const Core::C2DPoint& source,
                  const Core::C2DPoint& destination, const Core::C2DSize& size, int opacity) {
  s.SaveState();
  PaintBitmapPart(s, bitmap, source, destination, size);
  s.PaintWithAlpha(opacity * 0.00392156862745098);
  s.RestoreState();
}

void DrawBitmapAt(IDrawSurface& s, IBitmap& bitmap, const Core::C2DPoint& source,
                  const Core::C2DPoint& destination, const Core::C2DSize& size) {
  s.SaveState();
  PaintBitmapPart(s, bitmap, source, destination, size);
  s.Paint();
  s.RestoreState();
}

void DrawBitmapScaled(IDrawSurface& s, IBitmap& bitmap, const Core::C2DRectangle& src,
                      const Core::C2DRectangle& dst, int filter, double opacity) {
  if (src.width == 0 || src.height == 0) return;
  s.SaveState();
  s.GetTransform().Translate(dst.x, dst.y);
  s.GetTransform().Scale(double(dst.width) / src.width, double(dst.height) / src.height);
  s.GetSource().SetBitmap(bitmap, src.x, src.y, kExtendPad, static_cast<PatternFilter>(filter));
  s.GetPath().Clear();
  s.GetPath().Rectangle(0, 0, src.width, src.height);
  s.ClipWithPath();
  if (opacity == 1.0)
    s.Paint();
  else
    s.PaintWithAlpha(opacity);
  s.RestoreState();
}

namespace {

void PlaceTextInBox(IDrawSurface& s, const char* text, const Core::C2DRectangle& box,
                    const CTextFormat& format, const CTextExtents* extents, CGlyphRun* run) {
  s.SaveState();
  s.GetTransform().Translate(box.x, box.y);
  double W = box.width, H = box.height;
  if (format.angle != 0) {
    const double r = format.angle * kRadiansPerDegree;
    const double c = std::fabs(std::cos(r)), sn = std::fabs(std::sin(r));
    double w, h;
    // The unturned box whose turned bounding box is W x H; near 45 degrees that system
    // is singular, and the text's own line height decides.
    if (std::fabs(c - sn) >= 1e-6) {
      h = (c * H - sn * W) / (c * c - sn * sn);
      w = (c * W - sn * H) / (c * c - sn * sn);
    } else {
      h = s.GetFont().GetTextExtents(text, kTextAsTypographicLine).size.y;
      w = H / c - h;
    }
    const double a = std::fmod(format.angle + 360, 360);
    double ox, oy;
    if (a <= 90)
      ox = 0, oy = sn * w;
    else if (a <= 180)
      ox = c * w, oy = H;
    else if (a <= 270)
      ox = W, oy = H - sn * w;
    else
      ox = W - c * w, oy = 0;
    s.GetTransform().Translate(ox, oy);
    s.GetTransform().Rotate(-format.angle);
    W = w;
    H = h;
  }
  const CTextExtents e = extents ? *extents : s.GetFont().GetTextExtents(text, kTextAsTypographicLine);
  const double x = format.hAlign == 1 ? (W - e.size.x) / 2 : format.hAlign == 2 ? W - e.size.x : 0;
  const double y = format.vAlign == 0 ? 0 : format.vAlign == 2 ? H - e.size.y : (H - e.size.y) / 2;
  s.GetPath().MoveTo(x - e.origin.x, y - e.origin.y);
  auto* cr = run ? static_cast<cairo_t*>(s.GetInterface(CairoContextInterfaceId)) : nullptr;
  if (cr)
    run->Show(cr, text);
  else
    s.WriteText(text);
  s.RestoreState();
}

}  // namespace

void DrawTextInBox(IDrawSurface& s, const char* text, const Core::C2DRectangle& box,
                   const CTextFormat& format, const CTextExtents* extents) {
  PlaceTextInBox(s, text, box, format, extents, nullptr);
}

void DrawTextInBox(IDrawSurface& s, const char* text, const Core::C2DRectangle& box,
                   const CTextFormat& format, const CTextExtents* extents, CGlyphRun& run) {
  PlaceTextInBox(s, text, box, format, extents, &run);
}

void DrawLine(IDrawSurface& s, const XYCoordinates& from, const XYCoordinates& to) {
  s.GetPath().Clear();
  s.GetPath().MoveTo(from.x, from.y);
  s.GetPath().LineTo(to.x, to.y);
  s.StrokePath();
}

void DrawPixelLine(IDrawSurface& s, const Core::C2DPoint& from, const Core::C2DPoint& to) {
  s.GetPath().Clear();
  if (from.y == to.y)
    s.GetPath().MoveTo(from.x, from.y + 0.5);
  else
    s.GetPath().MoveTo(from.x + 0.5, from.y + 0.5);
  s.GetPath().LineTo(to.x + 0.5, to.y + 0.5);
  s.StrokePath();
}

void StrokeRectangle(IDrawSurface& s, const Core::C2DRectangle& r) {
  if (r.width < 1 || r.height < 1) return;
  s.GetPath().Clear();
  s.GetPath().Rectangle(r.x + 0.5, r.y + 0.5, r.width - 1, r.height - 1);
  s.StrokePath();
}

void FillRectangle(IDrawSurface& s, const Core::C2DRectangle& r) {
  s.GetPath().Clear();
  s.GetPath().Rectangle(r.x, r.y, r.width, r.height);
  s.FillPath();
}

bool ClipToRectangle(IDrawSurface& s, const Core::C2DRectangle& r) { return ClipToArea(s, AreaOf(r)); }

bool ClipToArea(IDrawSurface& s, const Rectangle& r) {
  s.GetPath().Clear();
  // A clip whose pixels all lie inside the rectangle (a small repaint reaching a widget and
  // the containers around it) would stay as it is, at the cost of a path and a clip.
  if (Holds(r, s.GetClipping().GetClipExtents())) return false;
  s.GetPath().Rectangle(r.origin.x, r.origin.y, r.size.x, r.size.y);
  s.ClipWithPath();
  return true;
}

void ExcludeRectangleFromClip(IDrawSurface& s, const Core::C2DRectangle& r) {
  s.GetSettings().SetFillRule(0);
  s.GetPath().Clear();
  const Rectangle clip = s.GetClipping().GetClipExtents();
  // A rectangle over the whole clip (an opaque picture under a small repaint) leaves nothing:
  // an empty path clips all away at a fraction of the cost of the two rectangles.
  if (Holds(AreaOf(r), clip)) {
    s.ClipWithPath();
    return;
  }
  s.GetPath().Rectangle(clip.origin.x, clip.origin.y, clip.size.x, clip.size.y);
  // Traced the other way round, it cancels the clip's rectangle under the winding rule.
  const auto right = std::int32_t(std::uint32_t(r.x) + std::uint32_t(r.width));
  s.GetPath().Rectangle(right, r.y, -double(r.width), r.height);
  s.ClipWithPath();
}

Core::C2DRectangle GetClipRectangle(IDrawSurface& s) {
  const Rectangle e = s.GetClipping().GetClipExtents();
  return {ClipInt(std::trunc(e.origin.x)), ClipInt(std::trunc(e.origin.y)), ClipInt(std::ceil(e.size.x)),
          ClipInt(std::ceil(e.size.y))};
}

bool IsClipEmpty(IDrawSurface& s) {
  const Rectangle e = s.GetClipping().GetClipExtents();
  return e.size.x == 0 || e.size.y == 0;
}

void SetSourceColor(IDrawSurface& s, const CRGBColor& c, double opacity) {
  constexpr float k = 1.0f / 255.0f;
  const double r = float(c.red) * k, g = float(c.green) * k, b = float(c.blue) * k;
  if (opacity >= 1)
    s.GetSource().SetRGB(r, g, b);
  else
    s.GetSource().SetRGBA(r, g, b, opacity);
}

}  // namespace Wexel::Graphics

/*
 * Draws through one cairo context. Paths, sources, fonts, transforms and clips are all set on that
 * context, and the paint, stroke and fill calls use whatever state has gathered there. The
 * surface, its path and its source selector each hold a reference to it. The mask is the
 * exception: cairo has no current mask, so the surface keeps that pattern itself until
 * PaintWithMask passes it on. Pattern objects point back at their surface, so selecting one needs
 * the surface to be alive. Strings go through ValidUtf8 before cairo gets them.
 */
#include "gui/graphics/surface/CairoDrawSurface.h"

#include <cmath>
#include <cstring>

#include "gui/graphics/images/Bitmap.h"
#include "gui/graphics/surface/GraphicsMath.h"
#include "gui/graphics/surface/NativeBridge.h"
#include "gui/graphics/text/Font.h"
#include "gui/graphics/text/Utf8.h"

namespace Wexel::Graphics {

namespace {

// The pattern itself, or null (and dropped) when cairo refused it.
cairo_pattern_t* Checked(cairo_pattern_t* pattern) {
  // On failure cairo returns a pattern in an error state rather than null, so the status has to be
  // asked. Callers then need to test only for null and have nothing to release.
  if (pattern && cairo_pattern_status(pattern) != CAIRO_STATUS_SUCCESS) {
    cairo_pattern_destroy(pattern);
    return nullptr;
  }
  return pattern;
}

}  // namespace

// ---- path ----

CairoPath::CairoPath(cairo_t* context) : m_context(cairo_reference(context)) {}
CairoPath::~CairoPath() { cairo_destroy(m_context); }

void CairoPath::MoveTo(double x, double y) { cairo_move_to(m_context, x, y); }
void CairoPath::LineTo(double x, double y) { cairo_line_to(m_context, x, y); }
void CairoPath::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  cairo_curve_to(m_context, x1, y1, x2, y2, x3, y3);
}
// Angles are in degrees. Cairo raises angle2 by full turns until it is not below angle1, so 270 to
// 90 sweeps 180 degrees through 0.
void CairoPath::Arc(double xc, double yc, double radius, double angle1, double angle2) {
  cairo_arc(m_context, xc, yc, radius, angle1 * kRadiansPerDegree, angle2 * kRadiansPerDegree);
}
// Sweeps towards smaller angles: 90 to 270 runs from 90 down to -90.
void CairoPath::ArcNegative(double xc, double yc, double radius, double angle1, double angle2) {
  cairo_arc_negative(m_context, xc, yc, radius, angle1 * kRadiansPerDegree, angle2 * kRadiansPerDegree);
}
void CairoPath::Rectangle(double x, double y, double w, double h) { cairo_rectangle(m_context, x, y, w, h); }
// The relative calls need a current point, left by MoveTo or an earlier segment. Without one cairo
// puts the context into an error state, and later drawing on it has no effect.
void CairoPath::RelMoveTo(double dx, double dy) { cairo_rel_move_to(m_context, dx, dy); }
void CairoPath::RelLineTo(double dx, double dy) { cairo_rel_line_to(m_context, dx, dy); }
void CairoPath::RelCurveTo(double dx1, double dy1, double dx2, double dy2, double dx3, double dy3) {
  cairo_rel_curve_to(m_context, dx1, dy1, dx2, dy2, dx3, dy3);
}
// Adds the glyph outlines in the font the context has at this moment, so the font must be selected
// first.
void CairoPath::Text(const char* text) { cairo_text_path(m_context, ValidUtf8(text, m_text)); }
// Leaves no current point, so a following Arc is not joined to the earlier part by a line.
void CairoPath::NewSubPath() { cairo_new_sub_path(m_context); }
void CairoPath::Close() { cairo_close_path(m_context); }
void CairoPath::Clear() { cairo_new_path(m_context); }
// Covers the geometry alone, in user space: line width and clip do not count, and an empty path
// gives four zeros.
void CairoPath::GetExtents(double& x1, double& y1, double& x2, double& y2) {
  cairo_path_extents(m_context, &x1, &y1, &x2, &y2);
}

// ---- patterns ----

CairoPattern::CairoPattern(CairoDrawSurface* surface, cairo_pattern_t* pattern) noexcept
    : m_surface(surface), m_pattern(pattern) {}
CairoPattern::~CairoPattern() { cairo_pattern_destroy(m_pattern); }

// The context takes its own reference, so this object may be deleted while its pattern is still
// the source.
void CairoPattern::SelectAsSource() { cairo_set_source(m_surface->GetContext(), m_pattern); }
void CairoPattern::SelectAsMask() { m_surface->SetMaskPattern(m_pattern); }
void CairoPattern::SetExtend(PatternExtend extend) {
  cairo_pattern_set_extend(m_pattern, static_cast<cairo_extend_t>(extend));
}
void CairoPattern::SetFilter(PatternFilter filter) {
  cairo_pattern_set_filter(m_pattern, static_cast<cairo_filter_t>(filter));
}

// The matrix leads from user space to pattern space, so xx = yy = 2 shows a bitmap at half size. A
// matrix without an inverse is ignored and the earlier one stays in force.
void CairoPattern::SetMatrix(double xx, double yx, double xy, double yy, double x0, double y0) {
  cairo_matrix_t matrix;
  cairo_matrix_init(&matrix, xx, yx, xy, yy, x0, y0);
  // Cairo refuses a matrix it cannot invert and then draws nothing with the pattern.
  if (cairo_matrix_invert(&matrix) != CAIRO_STATUS_SUCCESS) return;
  // The test above overwrote the matrix with its inverse, so it is built again.
  cairo_matrix_init(&matrix, xx, yx, xy, yy, x0, y0);
  cairo_pattern_set_matrix(m_pattern, &matrix);
}

// Offsets run from 0 at the gradient's start to 1 at its end. Stops at the same offset keep the
// order in which they were added, which makes a sharp edge.
void CairoGradientPattern::AddColorStopRGB(double offset, double r, double g, double b) {
  cairo_pattern_add_color_stop_rgb(m_pattern, offset, r, g, b);
}
void CairoGradientPattern::AddColorStopRGBA(double offset, double r, double g, double b, double a) {
  cairo_pattern_add_color_stop_rgba(m_pattern, offset, r, g, b, a);
}

// ---- selectors ----

void CairoDrawSurface::CairoMaskPatternSelector::SetRGB(double r, double g, double b) {
  SetRGBA(r, g, b, 1.0);
}
// Cairo masks by alpha alone, so r, g and b do not affect the result, and SetRGB amounts to a mask
// that lets everything through.
void CairoDrawSurface::CairoMaskPatternSelector::SetRGBA(double r, double g, double b, double a) {
  cairo_pattern_t* p = Checked(cairo_pattern_create_rgba(r, g, b, a));
  if (!p) return;
  m_surface->SetMaskPattern(p);
  // SetMaskPattern has taken its own reference; this drops the one from creation.
  cairo_pattern_destroy(p);
}
// (x, y) is the bitmap point that falls on the user origin: with x = 10, user column 0 reads
// bitmap column 10. If the surface or pattern cannot be made, the previous mask stays.
void CairoDrawSurface::CairoMaskPatternSelector::SetBitmap(IBitmap& bitmap, double x, double y,
                                                           PatternExtend extend, PatternFilter filter) {
  cairo_surface_t* s = m_surface->BitmapSurface(bitmap);
  if (!s) return;
  cairo_pattern_t* p = Checked(cairo_pattern_create_for_surface(s));
  // The pattern holds its own reference to the surface, so ours can go before the pattern is used.
  cairo_surface_destroy(s);
  if (!p) return;
  cairo_matrix_t m;
  cairo_matrix_init_translate(&m, x, y);
  cairo_pattern_set_matrix(p, &m);
  cairo_pattern_set_filter(p, static_cast<cairo_filter_t>(filter));
  cairo_pattern_set_extend(p, static_cast<cairo_extend_t>(extend));
  m_surface->SetMaskPattern(p);
  cairo_pattern_destroy(p);
}

CairoDrawSurface::CairoSourcePatternSelector::CairoSourcePatternSelector(cairo_t* context)
    : m_context(cairo_reference(context)) {}
CairoDrawSurface::CairoSourcePatternSelector::~CairoSourcePatternSelector() { cairo_destroy(m_context); }
void CairoDrawSurface::CairoSourcePatternSelector::SetRGB(double r, double g, double b) {
  cairo_set_source_rgb(m_context, r, g, b);
}
void CairoDrawSurface::CairoSourcePatternSelector::SetRGBA(double r, double g, double b, double a) {
  cairo_set_source_rgba(m_context, r, g, b, a);
}
void CairoDrawSurface::CairoSourcePatternSelector::SetBitmap(IBitmap& bitmap, double x, double y,
                                                             PatternExtend extend, PatternFilter filter) {
  cairo_surface_t* s = CreateCairoSurfaceForBitmap(bitmap, cairo_get_target(m_context));
  if (!s) return;
  // Cairo expects the place where the bitmap's origin goes, the opposite sense of a pattern
  // matrix. The negated offsets therefore give the same placement as the mask selector: x = 10
  // brings bitmap column 10 to user column 0.
  cairo_set_source_surface(m_context, s, -x, -y);
  cairo_surface_destroy(s);
  // Borrowed from the context, so it is not destroyed here. It is the pattern made by the call
  // above, which is why filter and extend have to be set after that call.
  cairo_pattern_t* p = cairo_get_source(m_context);
  cairo_pattern_set_filter(p, static_cast<cairo_filter_t>(filter));
  cairo_pattern_set_extend(p, static_cast<cairo_extend_t>(extend));
}

// ---- surface ----

CairoDrawSurface::CairoDrawSurface(cairo_t* context)
    : m_context(cairo_reference(context)), m_path(context), m_sourceSelector(context) {}

// This drops only the surface's own reference; m_path and m_sourceSelector release theirs when
// they are destroyed after this body. Releasing the mask does not need the context.
CairoDrawSurface::~CairoDrawSurface() {
  cairo_destroy(m_context);
  m_context = nullptr;
  SetMaskPattern(nullptr);
  delete m_targetBitmap;
  m_targetBitmap = nullptr;
}

const void* CairoDrawSurface::GetConstInterface(const char* id) const {
  // The lookup is not const because it may create the target bitmap on first request.
  return const_cast<CairoDrawSurface*>(this)->GetInterface(id);
}

// Ids are compared by content, and a null or unknown one gives null. The target bitmap is created
// once and kept, so later requests return the same object; it belongs to the surface and must not
// be deleted by the caller.
void* CairoDrawSurface::GetInterface(const char* id) {
  if (!id) return nullptr;
  if (std::strcmp(id, CairoContextInterfaceId) == 0) return m_context;
  if (std::strcmp(id, NativeDCInterfaceId) == 0) return GetContextDC(m_context);
  if (std::strcmp(id, TargetBitmapInterfaceId) == 0) {
    if (!m_targetBitmap) m_targetBitmap = GetContextTargetBitmap(m_context);
    return m_targetBitmap;
  }
  return nullptr;
}

void CairoDrawSurface::SetMaskPattern(cairo_pattern_t* pattern) {
  // The new reference is taken before the old one is dropped, so that setting the current mask
  // again does not free it.
  if (pattern) cairo_pattern_reference(pattern);
  if (m_mask) cairo_pattern_destroy(m_mask);
  m_mask = pattern;
}

cairo_surface_t* CairoDrawSurface::BitmapSurface(IBitmap& bitmap) {
  return CreateCairoSurfaceForBitmap(bitmap, cairo_get_target(m_context));
}

void CairoDrawSurface::Paint() { cairo_paint(m_context); }
void CairoDrawSurface::PaintWithAlpha(double alpha) { cairo_paint_with_alpha(m_context, alpha); }
// Without a mask this does the same as Paint.
void CairoDrawSurface::PaintWithMask() {
  if (m_mask)
    cairo_mask(m_context, m_mask);
  else
    cairo_paint(m_context);
}
// Stroke, fill and clip all keep the path, so one shape can be filled and then stroked. The caller
// has to clear the path before the next shape, or the two add up.
void CairoDrawSurface::StrokePath() { cairo_stroke_preserve(m_context); }
void CairoDrawSurface::FillPath() { cairo_fill_preserve(m_context); }
void CairoDrawSurface::ClipWithPath() { cairo_clip_preserve(m_context); }
void CairoDrawSurface::WriteText(const char* text) { cairo_show_text(m_context, ValidUtf8(text, m_text)); }
// The mask is not part of cairo's state, so saving and restoring leave it unchanged. A
// RestoreState without its SaveState puts the context into an error state.
void CairoDrawSurface::SaveState() { cairo_save(m_context); }
void CairoDrawSurface::RestoreState() { cairo_restore(m_context); }
void CairoDrawSurface::PushGroup() { cairo_push_group(m_context); }
// Ends the redirection begun by PushGroup and returns what was drawn since then as a pattern the
// caller owns, or null when cairo reports an error. Graphics state set inside the group is undone.
IDrawPattern* CairoDrawSurface::PopGroup() {
  cairo_pattern_t* p = Checked(cairo_pop_group(m_context));
  return p ? new CairoPattern(this, p) : nullptr;
}
void CairoDrawSurface::ShowPage() { cairo_show_page(m_context); }
// Call this before other code touches the target's pixels directly, and MarkDirty after it has
// changed them, so that cairo does not go on using what it cached.
void CairoDrawSurface::Flush() {
  if (cairo_surface_t* t = cairo_get_target(m_context)) cairo_surface_flush(t);
}
void CairoDrawSurface::MarkDirty() {
  if (cairo_surface_t* t = cairo_get_target(m_context)) cairo_surface_mark_dirty(t);
}

// Gives device pixels per user unit: the current transform combined with the target's device
// scale. Scale(2, 2) on a target with device scale 1.5 gives 3 and 3. With no context or target
// the result is 0, 0.
XYCoordinates CairoDrawSurface::GetDeviceScale() {
  cairo_surface_t* target = m_context ? cairo_get_target(m_context) : nullptr;
  if (!target) return {0, 0};
  double x = 1, y = 1, sx = 1, sy = 1;
  // Transformed as a distance, not a point, so translation does not count.
  cairo_user_to_device_distance(m_context, &x, &y);
  cairo_surface_get_device_scale(target, &sx, &sy);
  return {x * sx, y * sy};
}

// Here and in the setters below, the number is cast without translation, so callers must pass
// cairo's own enum values.
void CairoDrawSurface::SetAntialias(int v) {
  cairo_set_antialias(m_context, static_cast<cairo_antialias_t>(v));
}
void CairoDrawSurface::SetBlendMode(int v) {
  cairo_set_operator(m_context, static_cast<cairo_operator_t>(v));
}
void CairoDrawSurface::SetFillRule(int v) {
  cairo_set_fill_rule(m_context, static_cast<cairo_fill_rule_t>(v));
}
void CairoDrawSurface::SetTolerance(double v) { cairo_set_tolerance(m_context, v); }
void CairoDrawSurface::SetLineWidth(double v) { cairo_set_line_width(m_context, v); }
void CairoDrawSurface::SetLineCap(int v) { cairo_set_line_cap(m_context, static_cast<cairo_line_cap_t>(v)); }
void CairoDrawSurface::SetLineJoin(int v) {
  cairo_set_line_join(m_context, static_cast<cairo_line_join_t>(v));
}
// A count of 0 turns dashing off. A negative length, or lengths that are all zero, puts the
// context into an error state.
void CairoDrawSurface::SetDash(const double* dashes, int count, double offset) {
  cairo_set_dash(m_context, dashes, count, offset);
}

// Coordinates pass through the latest transform first: after Translate(10, 0) and Scale(2, 2),
// user x = 5 lands at 20.
void CairoDrawSurface::Translate(double x, double y) { cairo_translate(m_context, x, y); }
void CairoDrawSurface::Scale(double sx, double sy) { cairo_scale(m_context, sx, sy); }

// Whole turns are removed first, so -90 becomes 270 and 450 becomes 90, and these too reach the
// exact matrices below. An infinite angle turns into NaN in fmod and is ignored, as NaN itself is.
void CairoDrawSurface::Rotate(double degrees) {
  double a = std::fmod(degrees, 360.0);
  if (a < 0) a += 360.0;
  if (a == 0 || std::isnan(a)) return;
  cairo_matrix_t m;
  // Quarter turns are exact: sin and cos of a multiple of pi/2 in doubles are not.
  if (a == 90)
    cairo_matrix_init(&m, 0, 1, -1, 0, 0, 0);
  else if (a == 180)
    cairo_matrix_init(&m, -1, 0, 0, -1, 0, 0);
  else if (a == 270)
    cairo_matrix_init(&m, 0, -1, 1, 0, 0, 0);
  else
    cairo_matrix_init_rotate(&m, a * kRadiansPerDegree);
  cairo_transform(m_context, &m);
}

// Cairo gives two corners in user space; they are turned into origin and size.
Graphics::Rectangle CairoDrawSurface::GetClipExtents() {
  double x1, y1, x2, y2;
  cairo_clip_extents(m_context, &x1, &y1, &x2, &y2);
  return {{x1, y1}, {x2 - x1, y2 - y1}};
}
bool CairoDrawSurface::IsInClip(double x, double y) { return cairo_in_clip(m_context, x, y) != 0; }

Graphics::Rectangle TextExtentsRectangle(const cairo_text_extents_t& e, cairo_scaled_font_t* font,
                                         TextExtentMode mode) {
  // The box runs from the pen's start to its advance, widened to the left when the first glyph
  // overhangs: a bearing of -2 with an advance of 30 gives x = -2 and width 32. A bearing of 3
  // gives x = 0 and width 30.
  Graphics::Rectangle r{{std::min(e.x_bearing, 0.0), e.y_bearing},
                        {e.x_advance + std::max(-e.x_bearing, 0.0), e.height}};
  if (mode == kTextAsTypographicLine) {
    cairo_font_extents_t f;
    cairo_scaled_font_extents(font, &f);
    // The baseline is y = 0 and y grows downwards, so the top is minus the ascent. Height now
    // depends on the font alone, and different texts get equal lines.
    r.origin.y = -f.ascent;
    r.size.y = f.ascent + f.descent;
  }
  return r;
}

Graphics::Rectangle CairoDrawSurface::GetTextExtents(const char* text, TextExtentMode mode) {
  cairo_text_extents_t e;
  cairo_text_extents(m_context, ValidUtf8(text, m_text), &e);
  return TextExtentsRectangle(e, cairo_get_scaled_font(m_context), mode);
}

// Takes the size from GetTextExtents, so a left overhang is included in the width.
XYCoordinates CairoDrawSurface::GetTextSize(const char* text, TextExtentMode mode) {
  return static_cast<IDrawFont&>(*this).GetTextExtents(text, mode).size;
}

void CairoDrawSurface::SelectFontFace(const char* family, FontSlant slant, FontWeight weight) {
  cairo_select_font_face(m_context, ValidUtf8(family, m_text), static_cast<cairo_font_slant_t>(slant),
                         static_cast<cairo_font_weight_t>(weight));
}
void CairoDrawSurface::SetFontSize(double size) { cairo_set_font_size(m_context, size); }

void CairoDrawSurface::ApplyFont(NativeFont* font, const IFontDescription& d) {
  cairo_font_options_t* options = cairo_font_options_create();
  // Starting from the context's present options keeps hinting and the other settings; only
  // antialiasing is changed below.
  cairo_get_font_options(m_context, options);
  switch (d.GetQuality()) {
    case kFontQualityDefault:
    case kFontQualityClearType:
      // The user's font settings (fontconfig, through cairo's default): subpixel
      // fringes only where the user asked for them, grey where nothing is set.
      cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_DEFAULT);
      break;
    case kFontQualityAntiAlias:
      cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
      break;
    case kFontQualityNoAntiAlias:
      cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
      break;
    default:
      break;
  }
  cairo_set_font_options(m_context, options);
  cairo_font_options_destroy(options);
  if (font) {
    // Without a face, the context keeps its previous face and size, but the antialiasing set above
    // stays in effect.
    if (!font->face) return;
    cairo_set_font_face(m_context, font->face);
    SetFontSize(GetNativeFontHeight(font, GetContextDC(m_context)));
    return;
  }
  // No size is set on this path, so the context's current one remains. Weights above 400 count as
  // bold: 400 is normal, 700 bold.
  SelectFontFace(d.GetFaceName(), d.IsItalic() ? kFontSlantItalic : kFontSlantNormal,
                 d.GetWeight() > 400 ? kFontWeightBold : kFontWeightNormal);
}

void CairoDrawSurface::SetFont(const IFont* font) {
  if (!font) {
    SetNativeFont(nullptr);
    return;
  }
  ApplyFont(font->GetHandle(), font->GetDescription());
}

void CairoDrawSurface::SetNativeFont(NativeFont* font) {
  if (!font) {
    // Null brings back cairo's default face; size and font options stay as they were.
    cairo_set_font_face(m_context, nullptr);
    return;
  }
  // ApplyFont takes face and size from the font itself here, so only the quality in this
  // description has an effect.
  CFontDescription description;
  DescribeNativeFont(font, description);
  ApplyFont(font, description);
}

IDrawPattern* CairoDrawSurface::NewRGB(double r, double g, double b) {
  cairo_pattern_t* p = Checked(cairo_pattern_create_rgb(r, g, b));
  return p ? new CairoPattern(this, p) : nullptr;
}
IDrawPattern* CairoDrawSurface::NewRGBA(double r, double g, double b, double a) {
  cairo_pattern_t* p = Checked(cairo_pattern_create_rgba(r, g, b, a));
  return p ? new CairoPattern(this, p) : nullptr;
}
// (x, y) is where the bitmap's origin lands: with x = 10, user column 10 shows bitmap column 0.
// The selectors' SetBitmap counts its offsets the other way.
IDrawPattern* CairoDrawSurface::NewBitmap(IBitmap& bitmap, double x, double y) {
  cairo_surface_t* s = BitmapSurface(bitmap);
  if (!s) return nullptr;
  cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
  cairo_surface_destroy(s);
  cairo_matrix_t m;
  cairo_matrix_init_translate(&m, -x, -y);
  cairo_pattern_set_matrix(p, &m);
  // Checked after the matrix is set, so an error from either step gives null.
  p = Checked(p);
  return p ? new CairoPattern(this, p) : nullptr;
}
// The caller owns the gradient, which is transparent until colour stops are added.
IGradientDrawPattern* CairoDrawSurface::NewLinearGradient(double x0, double y0, double x1, double y1) {
  cairo_pattern_t* p = Checked(cairo_pattern_create_linear(x0, y0, x1, y1));
  return p ? new CairoGradientPattern(this, p) : nullptr;
}
IGradientDrawPattern* CairoDrawSurface::NewRadialGradient(double cx0, double cy0, double radius1, double cx1,
                                                          double cy1, double radius2) {
  cairo_pattern_t* p = Checked(cairo_pattern_create_radial(cx0, cy0, radius1, cx1, cy1, radius2));
  return p ? new CairoGradientPattern(this, p) : nullptr;
}

}  // namespace Wexel::Graphics

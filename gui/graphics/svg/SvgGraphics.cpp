#include "gui/graphics/svg/SvgGraphics.h"

#include <cairo.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <unordered_map>

#include "core/CharString.h"
#include "core/DebugOutput.h"
#include "core/TextUtilities.h"
#include "gui/graphics/images/BitmapOperations.h"
#include "gui/graphics/images/ImageFile.h"
#include "gui/graphics/surface/DrawSurface.h"
#include "gui/graphics/surface/DrawingRoutines.h"
#include "gui/graphics/surface/GraphicsMath.h"
#include "gui/graphics/surface/NativeBridge.h"
#include "gui/graphics/svg/SvgGeometry.h"

namespace Wexel::Graphics {

namespace {

bool IsWhole(double v) { return v == std::floor(v); }

double Channel(std::uint32_t color, int shift) { return double((color >> shift) & 0xFF) / 255; }

// A gradient in its own unit space: linear from (0, 0) to (0, 1), radial over the unit circle,
// a focal point outside the circle drawn just inside it, on the same side.
IGradientDrawPattern* NewUnitGradient(IDrawSurface& surface, const Svg::Paint& paint) {
  if (paint.type == Svg::kPaintLinearGradient) return surface.GetPatterns().NewLinearGradient(0, 0, 0, 1);
  double fx = paint.gradient->fx, fy = paint.gradient->fy;
  const double squared = fx * fx + fy * fy;
  if (squared > 1) {
    const double shrink = std::sqrt(0.999 / squared);
    fx *= shrink;
    fy *= shrink;
  }
  return surface.GetPatterns().NewRadialGradient(fx, fy, 0, 0, 0, 1);
}

// The gradient patterns of one drawing, one for each gradient and opacity. Adding a stop costs
// a pattern time in the stops it has, so a gradient that paints many shapes is built once and
// each shape only places it by the pattern's matrix.
class CGradientPatterns {
 public:
  explicit CGradientPatterns(IDrawSurface& surface) : m_surface(surface) {}
  // Selects a paint as the surface's source (nothing for no paint).
  void Select(const Svg::Paint& paint, double opacity);

 private:
  struct SKey {
    const void* stops;
    int type;
    int spread;
    float fx, fy;
    double alpha;
    bool operator==(const SKey&) const = default;
  };
  struct SKeyHash {
    std::size_t operator()(const SKey& k) const noexcept {
      std::size_t h = std::hash<const void*>()(k.stops);
      for (std::size_t v : {std::hash<int>()(k.type * 4 + k.spread), std::hash<float>()(k.fx),
                            std::hash<float>()(k.fy), std::hash<double>()(k.alpha)})
        h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
      return h;
    }
  };
  IGradientDrawPattern* Build(const Svg::Paint& paint, double alpha);

  IDrawSurface& m_surface;
  std::unordered_map<SKey, std::unique_ptr<IGradientDrawPattern>, SKeyHash> m_patterns;
};

IGradientDrawPattern* CGradientPatterns::Build(const Svg::Paint& paint, double alpha) {
  const Svg::Gradient& gradient = *paint.gradient;
  IGradientDrawPattern* pattern = NewUnitGradient(m_surface, paint);
  if (!pattern) return nullptr;
  if (gradient.stops)
    for (const Svg::GradientStop& stop : *gradient.stops)
      pattern->AddColorStopRGBA(stop.offset, Channel(stop.color, 0), Channel(stop.color, 8),
                                Channel(stop.color, 16), Channel(stop.color, 24) * alpha);
  if (gradient.spread == Svg::kSpreadPad) pattern->SetExtend(kExtendPad);
  if (gradient.spread == Svg::kSpreadReflect) pattern->SetExtend(kExtendReflect);
  if (gradient.spread == Svg::kSpreadRepeat) pattern->SetExtend(kExtendRepeat);
  return pattern;
}

void CGradientPatterns::Select(const Svg::Paint& paint, double opacity) {
  if (paint.type == Svg::kPaintColor) {
    m_surface.GetSource().SetRGBA(Channel(paint.color, 0), Channel(paint.color, 8), Channel(paint.color, 16),
                                  Channel(paint.color, 24) * opacity);
    return;
  }
  if ((paint.type != Svg::kPaintLinearGradient && paint.type != Svg::kPaintRadialGradient) || !paint.gradient)
    return;
  const Svg::Gradient& g = *paint.gradient;
  const bool radial = paint.type == Svg::kPaintRadialGradient;
  const SKey key{g.stops.get(),     paint.type,        g.spread,
                 radial ? g.fx : 0, radial ? g.fy : 0, g.opacity * opacity};
  std::unique_ptr<IGradientDrawPattern>& pattern = m_patterns[key];
  if (!pattern) pattern.reset(Build(paint, key.alpha));
  if (!pattern) return;
  pattern->SetMatrix(g.xform[0], g.xform[1], g.xform[2], g.xform[3], g.xform[4], g.xform[5]);
  pattern->SelectAsSource();
}

}  // namespace

namespace {

// The shape's fill rule and a new current path of its outlines.
void SetShapePath(IDrawSurface& surface, const Svg::Shape& shape) {
  if (shape.fillRule == Svg::kFillNonZero) surface.GetSettings().SetFillRule(0);
  if (shape.fillRule == Svg::kFillEvenOdd) surface.GetSettings().SetFillRule(1);
  IDrawPath& path = surface.GetPath();
  path.Clear();
  for (const Svg::Path& p : shape.paths) {
    const std::vector<float>& pt = p.points;
    const int count = p.PointCount();
    if (count == 0) continue;
    path.NewSubPath();
    path.MoveTo(pt[0], pt[1]);
    for (int k = 0; k < count - 1; k += 3) {
      if (k + 3 >= count) break;
      const float* c = &pt[std::size_t(k + 1) * 2];
      path.CurveTo(c[0], c[1], c[2], c[3], c[4], c[5]);
    }
    if (p.closed) path.Close();
  }
}

}  // namespace

void DrawSVGImage(const Svg::Image& image, IDrawSurface& surface) {
  CGradientPatterns patterns(surface);
  for (const Svg::Shape& shape : image.shapes) {
    if (!(shape.flags & Svg::kFlagVisible)) continue;
    if (shape.fill.type == Svg::kPaintNone && shape.stroke.type == Svg::kPaintNone) continue;
    SetShapePath(surface, shape);
    if (shape.fill.type != Svg::kPaintNone) {
      patterns.Select(shape.fill, shape.opacity);
      surface.FillPath();
    }
    if (shape.stroke.type != Svg::kPaintNone) {
      surface.GetSettings().SetLineWidth(shape.strokeWidth);
      patterns.Select(shape.stroke, shape.opacity);
      surface.StrokePath();
    }
    surface.GetPath().Clear();
  }
}

void CSVGImage::Draw(IDrawSurface& surface) const {
  if (m_image) DrawSVGImage(*m_image, surface);
}

IConstSVGImage* CreateSVGImageFromText(const char* text, const CRGBColor& colour) {
  if (!text) return nullptr;
  const std::uint32_t current =
      colour.red | std::uint32_t(colour.green) << 8 | std::uint32_t(colour.blue) << 16;
  std::unique_ptr<Svg::Image> image = Svg::Parse(text, "px", 96, current);
  return image ? new CSVGImage(std::move(image)) : nullptr;
}

NativeBitmap* LoadSVGFileAsBitmap(const char* path, double scale, bool* hasAlpha) {
  if (hasAlpha) *hasAlpha = true;
  if (!path) return nullptr;
  std::string error;
  std::unique_ptr<Svg::Image> image = Svg::ParseFile(path, "px", 96, &error);
  if (!image) {
    System::OutputDebugLine(("svg: " + error).c_str());
    return nullptr;
  }
  const double w = double(image->width) * scale, h = double(image->height) * scale;
  // Checked as doubles: a claimed size can be far beyond what an int holds.
  if (!(w < kMaxImageSide + 0.5 && h < kMaxImageSide + 0.5)) {
    System::OutputDebugLine((std::string("svg: ") + path + " is larger than the image limits").c_str());
    return nullptr;
  }
  const int width = RoundHalfAway(w), height = RoundHalfAway(h);
  if (width < 1 || height < 1) return nullptr;
  if (static_cast<long long>(width) * height > kMaxImagePixels) return nullptr;
  if (!ChargeDecodedPixels(static_cast<long long>(width) * height)) {
    System::OutputDebugLine((std::string("svg: ") + path + " is past the skin's picture budget").c_str());
    return nullptr;
  }
  CBitmapAdapter bitmap(CreateDIB({width, height}, 32));
  std::unique_ptr<IDrawSurface> surface(bitmap.GetHandle() ? bitmap.CreateDrawSurface() : nullptr);
  if (!surface) return nullptr;
  surface->GetTransform().Scale(width / double(image->width), height / double(image->height));
  DrawSVGImage(*image, *surface);
  surface.reset();
  return bitmap.Detach();
}

// ---------------------------------------------------------------- CSVGGraphics

CSVGGraphics::CSVGGraphics() : m_cache({0, 0}, 32) {}
CSVGGraphics::~CSVGGraphics() = default;

void CSVGGraphics::SetImage(IConstSVGImage* image) {
  m_image.reset(image);
  m_needsRender = true;
  m_layersValid = false;
  InvalidateAll();
}

void CSVGGraphics::Draw(IDrawSurface& surface) {
  if (!m_image || DrawLayers(surface)) return;
  const Core::C2DSize size = GetSize();
  if (m_image->GetWidth() > 0 && m_image->GetHeight() > 0)
    surface.GetTransform().Scale(size.width / m_image->GetWidth(), size.height / m_image->GetHeight());
  m_image->Draw(surface);
}

namespace {

// The state a stroke or fill reads that a fresh surface does not share.
bool HasDefaultStrokeAndFill(cairo_t* cr) {
  return cairo_get_operator(cr) == CAIRO_OPERATOR_OVER &&
         cairo_get_antialias(cr) == CAIRO_ANTIALIAS_DEFAULT &&
         cairo_get_line_cap(cr) == CAIRO_LINE_CAP_BUTT && cairo_get_line_join(cr) == CAIRO_LINE_JOIN_MITER &&
         cairo_get_miter_limit(cr) == 10 && cairo_get_tolerance(cr) == 0.1 && cairo_get_dash_count(cr) == 0;
}

// A clip of rectangles on whole pixels (user space is device space moved by whole pixels).
bool IsWholeRectangles(cairo_t* cr) {
  cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
  bool whole = list->status == CAIRO_STATUS_SUCCESS && list->num_rectangles >= 1;
  for (int i = 0; whole && i < list->num_rectangles; ++i) {
    const cairo_rectangle_t& r = list->rectangles[i];
    whole = IsWhole(r.x) && IsWhole(r.y) && IsWhole(r.width) && IsWhole(r.height);
  }
  cairo_rectangle_list_destroy(list);
  return whole;
}

// Whether the surface's state strokes and fills as a fresh one does and a picture placed at
// (x, y) of its user space falls one to one on the target's pixels.
bool FallsOnPixels(cairo_t* cr, double x, double y) {
  if (!cr || !HasDefaultStrokeAndFill(cr)) return false;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  cairo_surface_t* target = cairo_get_group_target(cr);
  double dsx = 1, dsy = 1, dx = 0, dy = 0;
  cairo_surface_get_device_scale(target, &dsx, &dsy);
  cairo_surface_get_device_offset(target, &dx, &dy);
  return m.xx == 1 && m.yy == 1 && m.xy == 0 && m.yx == 0 && dsx == 1 && dsy == 1 && IsWhole(m.x0 + x + dx) &&
         IsWhole(m.y0 + y + dy);
}

}  // namespace

std::vector<CSVGGraphics::UniformRun> CSVGGraphics::UniformRunsOf(CCairoBitmap& bitmap) {
  cairo_surface_t* mask = bitmap.GetSurface();
  const int width = cairo_image_surface_get_width(mask), height = cairo_image_surface_get_height(mask);
  const unsigned char* data = cairo_image_surface_get_data(mask);
  const int stride = cairo_image_surface_get_stride(mask);
  std::vector<UniformRun> runs(std::size_t(std::max(height, 0)));
  for (int y = 0; y < height && data != nullptr; ++y) {
    const unsigned char* row = data + std::ptrdiff_t(y) * stride;
    for (int x = 0; x < width;) {
      int end = x + 1;
      while (end < width && row[end] == row[x]) ++end;
      if ((row[x] == 0 || row[x] == 255) && end - x > runs[y].end - runs[y].begin) runs[y] = {x, end, row[x]};
      x = end;
    }
  }
  return runs;
}

bool CSVGGraphics::BuildLayers() {
  m_layers.clear();
  m_layersValid = false;
  const auto* svg = dynamic_cast<const CSVGImage*>(m_image.get());
  const Svg::Image* image = svg ? svg->GetImage() : nullptr;
  const Core::C2DSize size = GetSize();
  if (!image || size.width < 1 || size.height < 1 || size.width > kMaxImageSide ||
      size.height > kMaxImageSide)
    return false;
  // A gradient composed through a mask rounds apart from a gradient filled directly.
  for (const Svg::Shape& shape : image->shapes)
    if ((shape.flags & Svg::kFlagVisible) &&
        (shape.fill.type > Svg::kPaintColor || shape.stroke.type > Svg::kPaintColor))
      return false;
  for (const Svg::Shape& shape : image->shapes) {
    if (!(shape.flags & Svg::kFlagVisible)) continue;
    for (const bool stroke : {false, true}) {
      const Svg::Paint& paint = stroke ? shape.stroke : shape.fill;
      if (paint.type != Svg::kPaintColor) continue;
      // The bitmap takes a reference of its own: ours goes once it holds the surface.
      cairo_surface_t* created = cairo_image_surface_create(CAIRO_FORMAT_A8, size.width, size.height);
      auto mask = std::make_unique<CCairoBitmap>(created);
      cairo_surface_destroy(created);
      std::unique_ptr<IDrawSurface> surface(mask->CreateDrawSurface());
      if (!surface) return false;
      surface->GetTransform().Scale(size.width / m_image->GetWidth(), size.height / m_image->GetHeight());
      SetShapePath(*surface, shape);
      surface->GetSource().SetRGBA(1, 1, 1, 1);
      if (stroke) {
        surface->GetSettings().SetLineWidth(shape.strokeWidth);
        surface->StrokePath();
      } else {
        surface->FillPath();
      }
      surface->Flush();
      std::vector<UniformRun> runs = UniformRunsOf(*mask);
      m_layers.push_back({std::move(mask), paint.color, shape.opacity, std::move(runs)});
    }
  }
  m_opaqueBox = {};
  for (const CoverageLayer& layer : m_layers) {
    const Core::C2DRectangle box = OpaqueBoxOf(layer);
    if (box.width * box.height > m_opaqueBox.width * m_opaqueBox.height) m_opaqueBox = box;
  }
  m_layersSize = size;
  m_layersValid = true;
  ++m_layerBuilds;
  return true;
}

// Around the row with the widest full run, the rows whose full runs hold all of it; a pixel
// less on each side, where another flattening of the curves could leave a level off.
Core::C2DRectangle CSVGGraphics::OpaqueBoxOf(const CoverageLayer& layer) {
  if (((layer.color >> 24) & 0xFF) != 0xFF || layer.opacity != 1) return {};
  const int rows = int(layer.runs.size());
  const auto full = [&](int y, int begin, int end) {
    const UniformRun& run = layer.runs[std::size_t(y)];
    return run.value == 255 && run.begin <= begin && run.end >= end;
  };
  int widest = -1;
  for (int y = 0; y < rows; ++y) {
    const UniformRun& run = layer.runs[std::size_t(y)];
    if (run.value == 255 && (widest < 0 || run.end - run.begin > layer.runs[std::size_t(widest)].end -
                                                                     layer.runs[std::size_t(widest)].begin))
      widest = y;
  }
  if (widest < 0) return {};
  const int begin = layer.runs[std::size_t(widest)].begin, end = layer.runs[std::size_t(widest)].end;
  int top = widest, bottom = widest + 1;
  while (top > 0 && full(top - 1, begin, end)) --top;
  while (bottom < rows && full(bottom, begin, end)) ++bottom;
  const Core::C2DRectangle box{begin + 1, top + 1, end - begin - 2, bottom - top - 2};
  return box.width > 0 && box.height > 0 ? box : Core::C2DRectangle{};
}

// Where an opaque colour covers every pixel, what lies under the picture never shows: that
// part is taken out of the clip, as an opaque object's whole area is. Only while the
// picture's coverage is kept at its size and falls one to one on the pixels, as it then
// composes.
void CSVGGraphics::ExcludeOpaqueArea(IDrawSurface& surface, const Core::C2DPoint& origin,
                                     const Core::C2DRectangle& clip) {
  if (!IsTransparent()) {
    C2DGraphicsBase::ExcludeOpaqueArea(surface, origin, clip);
    return;
  }
  if (!m_layersValid || !(m_layersSize == GetSize()) || m_opaqueBox.width <= 0) return;
  auto* cr = static_cast<cairo_t*>(surface.GetInterface(CairoContextInterfaceId));
  if (!FallsOnPixels(cr, origin.x, origin.y)) return;
  Core::C2DRectangle area;
  Core::Intersect(area,
                  {origin.x + m_opaqueBox.x, origin.y + m_opaqueBox.y, m_opaqueBox.width, m_opaqueBox.height},
                  clip);
  if (area.width >= 1 && area.height >= 1) ExcludeRectangleFromClip(surface, area);
}

bool CSVGGraphics::DrawLayers(IDrawSurface& surface) {
  auto* cr = static_cast<cairo_t*>(surface.GetInterface(CairoContextInterfaceId));
  if (!(m_image->GetWidth() > 0 && m_image->GetHeight() > 0)) return false;
  // Only then do the masks' pixels fall one to one on the target's, and compose as a
  // direct drawing would: other scales and clips round apart in places. A clip of several
  // rectangles (a repaint around opaque children) composes as the whole drawing does, where
  // drawing the vectors under it rounded a few edge pixels apart.
  if (!FallsOnPixels(cr, 0, 0) || !IsWholeRectangles(cr)) return false;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (!(m_layersValid && m_layersSize == GetSize()) && !BuildLayers()) return false;
  cairo_save(cr);
  cairo_identity_matrix(cr);
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
  const int left = int(std::floor(x1 - m.x0)), top = int(std::floor(y1 - m.y0));
  const int right = int(std::ceil(x2 - m.x0)), bottom = int(std::ceil(y2 - m.y0));
  for (const CoverageLayer& layer : m_layers) {
    // A layer that covers nothing of the clip leaves it as it is, and one that covers all of
    // it composes as a paint of its colour does: a repaint inside a panel's fill costs no mask.
    const LayerCover cover = CoverOf(layer, left, top, right, bottom);
    if (cover == LayerCover::kNone) continue;
    cairo_set_source_rgba(cr, Channel(layer.color, 0), Channel(layer.color, 8), Channel(layer.color, 16),
                          Channel(layer.color, 24) * layer.opacity);
    if (cover == LayerCover::kFull)
      cairo_paint(cr);
    else
      cairo_mask_surface(cr, layer.mask->GetSurface(), m.x0, m.y0);
  }
  cairo_restore(cr);
  return true;
}

CSVGGraphics::LayerCover CSVGGraphics::CoverOf(const CoverageLayer& layer, int left, int top, int right,
                                               int bottom) {
  const int width = cairo_image_surface_get_width(layer.mask->GetSurface());
  const int height = int(layer.runs.size());
  const bool inside = left >= 0 && top >= 0 && right <= width && bottom <= height;
  left = std::max(left, 0), top = std::max(top, 0);
  right = std::min(right, width), bottom = std::min(bottom, height);
  if (left >= right || top >= bottom) return LayerCover::kNone;
  int value = -1;
  for (int y = top; y < bottom; ++y) {
    const UniformRun& run = layer.runs[std::size_t(y)];
    if (run.begin > left || run.end < right || (value >= 0 && run.value != value)) return LayerCover::kMixed;
    value = run.value;
  }
  if (value == 0) return LayerCover::kNone;
  return inside ? LayerCover::kFull : LayerCover::kMixed;
}

void CSVGGraphics::Render() {
  const Core::C2DSize size = GetSize();
  if (!m_needsRender && m_cache.GetSize() == size) return;
  m_cache.SetSize(size);
  m_cache.Clear();
  std::unique_ptr<IDrawSurface> surface(m_cache.CreateDrawSurface());
  if (!surface) return;
  if (m_image) {
    if (m_image->GetWidth() > 0 && m_image->GetHeight() > 0)
      surface->GetTransform().Scale(size.width / m_image->GetWidth(), size.height / m_image->GetHeight());
    m_image->Draw(*surface);
  }
  m_needsRender = false;
  surface.reset();
  m_transparent = true;
  if (m_cache.GetBits()) {
    m_transparent = false;
    const NativeBitmap* native = m_cache.GetHandle();
    for (int x = 0; x < native->width && !m_transparent; ++x)
      for (int y = 0; y < native->height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(native->Row(y));
        if ((row[x] >> 24) != 255) {
          m_transparent = true;
          break;
        }
      }
  }
}

bool CSVGGraphics::IsOpaque(const Core::C2DPoint& point) {
  Render();
  const Core::C2DSize size = GetSize();
  if (point.x < 0 || point.y < 0 || point.x >= size.width || point.y >= size.height) return false;
  return IsCoveredAt(m_cache, point);
}

bool CSVGGraphics::IsTransparent() {
  Render();
  return m_transparent;
}

void CSVGGraphics::UpdateSizeFromImage() {
  if (!m_image) {
    SetSize({0, 0});
    return;
  }
  SetSize({RoundHalfAway(m_image->GetWidth()), RoundHalfAway(m_image->GetHeight())});
}

// ---------------------------------------------------------------- CSVGSourceGraphics

void CSVGSourceGraphics::Changed() {
  m_dirty = true;
  InvalidateAll();
}

void CSVGSourceGraphics::SetSource(const char* markup, const SVGRootAttributes* attributes) {
  m_attributes = attributes ? *attributes : SVGRootAttributes{};
  m_source = markup ? markup : "";
  Changed();
}

void CSVGSourceGraphics::SetSourceText(const char* markup) {
  m_source = markup ? markup : "";
  Changed();
}

void CSVGSourceGraphics::SetScale(double scale) {
  if (std::isnan(scale) || scale == m_scale) return;
  m_scale = scale;
  Changed();
}

void CSVGSourceGraphics::SetHMargin(double margin) {
  if (std::isnan(margin) || margin == m_hMargin) return;
  m_hMargin = margin;
  Changed();
}

void CSVGSourceGraphics::SetVMargin(double margin) {
  if (std::isnan(margin) || margin == m_vMargin) return;
  m_vMargin = margin;
  Changed();
}

void CSVGSourceGraphics::SetColor(const CRGBColor& colour) {
  if (colour == m_colour) return;
  m_colour = colour;
  Changed();
}

void CSVGSourceGraphics::UpdateNaturalSize() {
  Rebuild(false);
  m_picture.UpdateSizeFromImage();
  const Core::C2DSize picture = m_picture.GetSize();
  SetSize({RoundHalfAway(picture.width * m_scale) + RoundHalfAway(2 * m_hMargin),
           RoundHalfAway(picture.height * m_scale) + RoundHalfAway(2 * m_vMargin)});
}

void CSVGSourceGraphics::SetSize(const Core::C2DSize& size) {
  if (size == GetSize()) return;
  m_dirty = true;
  m_picture.SetSize({std::max(0, size.width - RoundHalfAway(2 * m_hMargin)),
                     std::max(0, size.height - RoundHalfAway(2 * m_vMargin))});
  C2DGraphicsBase::SetSize({std::max(0, size.width), std::max(0, size.height)});
  InvalidateAll();
}

namespace {

// "%f" in the C locale: fixed, six decimals, a point.
std::string Fixed(double v) {
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 6);
  return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("0.000000");
}

void AppendAttribute(std::string& out, const std::string& name, const char* value) {
  const std::unique_ptr<char[]> escaped(Core::EscapeXmlText(value));
  out += ' ';
  out += name;
  out += "=\"";
  out += escaped.get();
  out += '"';
}

}  // namespace

std::string CSVGSourceGraphics::BuildDocument(bool withSize) const {
  std::string text = "<svg";
  bool hasViewBox = false;
  for (const auto& [name, value] : m_attributes) {
    AppendAttribute(text, name, value.c_str());
    hasViewBox = hasViewBox || (name == "viewBox" && !value.empty());
  }
  if (withSize) {
    const Core::C2DSize size = GetCurrentSize();
    // Without a positive scale there is no user space to map onto: an empty picture.
    const double s = m_scale;
    const double w = s > 0 ? size.width / s - 2 * m_hMargin / s : 0;
    const double h = s > 0 ? size.height / s - 2 * m_vMargin / s : 0;
    AppendAttribute(text, "width", Fixed(w).c_str());
    AppendAttribute(text, "height", Fixed(h).c_str());
    if (!hasViewBox) AppendAttribute(text, "viewBox", ("0 0 " + Fixed(w) + " " + Fixed(h)).c_str());
  }
  text += ">\n";
  text += m_source;
  text += "</svg>\n";
  return text;
}

void CSVGSourceGraphics::Rebuild(bool withSize) {
  if (!m_dirty) return;
  m_picture.SetImage(CreateSVGImageFromText(BuildDocument(withSize).c_str(), m_colour));
  m_dirty = false;
}

void CSVGSourceGraphics::Draw(IDrawSurface& surface) {
  Rebuild(true);
  surface.GetTransform().Translate(m_hMargin, m_vMargin);
  m_picture.Draw(surface);
}

bool CSVGSourceGraphics::IsOpaque(const Core::C2DPoint& point) {
  Rebuild(true);
  // The picture is drawn inside the margins.
  return m_picture.IsOpaque({point.x - RoundHalfAway(m_hMargin), point.y - RoundHalfAway(m_vMargin)});
}

void CSVGSourceGraphics::ExcludeOpaqueArea(IDrawSurface& surface, const Core::C2DPoint& origin,
                                           const Core::C2DRectangle& clip) {
  Rebuild(true);
  // The picture is drawn inside the margins, on whole pixels only when they are whole.
  if (IsWhole(m_hMargin) && IsWhole(m_vMargin))
    m_picture.ExcludeOpaqueArea(surface, {origin.x + int(m_hMargin), origin.y + int(m_vMargin)}, clip);
}

bool CSVGSourceGraphics::SetOpacity(double opacity) {
  Rebuild(true);
  return m_picture.SetOpacity(opacity);
}

bool CSVGSourceGraphics::IsTransparent() {
  Rebuild(true);
  return m_picture.IsTransparent();
}

}  // namespace Wexel::Graphics

#include "widgets/display/Grid.h"

#include <cmath>

#include "gui/graphics/surface/DrawingRoutines.h"

namespace Wexel::DataModel::GUIWidgets {

// Lines of one axis in index space: index u(p) = trunc(p (L - 1) + 0.5) grows with the
// position; vertical lines sit at column u, horizontal ones at row L - 1 - u.
struct CGridGraphics::Axis {
  bool vertical;    // vertical lines (the X axis)
  int length;       // W or H
  int other;        // H or W: the length of each line
  double distance;  // a: position distance of two main lines
  double origin;    // o
  int subdivs;      // k
  const CGridPen* pen;

  double Index(double p) const { return std::trunc(p * (length - 1) + 0.5); }
  // The subdivision offset of line i of an interval.
  double Offset(int i) const { return std::trunc(i * distance / (subdivs + 1) * (length - 1) + 0.5); }
  void Line(Graphics::IDrawSurface& surface, double index) const {
    const int u = static_cast<int>(index);
    if (vertical)
      Graphics::DrawPixelLine(surface, {u, 0}, {u, other});
    else
      Graphics::DrawPixelLine(surface, {0, length - 1 - u}, {other, length - 1 - u});
  }
};

CGridGraphics::CGridGraphics(Controls::IParamViewerConfig& x, Controls::IParamViewerConfig& y)
    : m_x(x), m_y(y) {
  m_x.GetConfigChangedEvents().AddListener(&m_invalidateCommand);
  m_y.GetConfigChangedEvents().AddListener(&m_invalidateCommand);
  GetSizeEvents().AddListener(&m_extraPixelsCommand);
  m_x.GetZoomChangedEvents().AddListener(&m_zoomCommand);
  m_y.GetZoomChangedEvents().AddListener(&m_zoomCommand);
}

CGridGraphics::~CGridGraphics() {
  m_x.GetConfigChangedEvents().RemoveListener(&m_invalidateCommand);
  m_y.GetConfigChangedEvents().RemoveListener(&m_invalidateCommand);
  GetSizeEvents().RemoveListener(&m_extraPixelsCommand);
  m_x.GetZoomChangedEvents().RemoveListener(&m_zoomCommand);
  m_y.GetZoomChangedEvents().RemoveListener(&m_zoomCommand);
}

bool CGridGraphics::SetOpacity(double opacity) {
  m_opacity = opacity;
  return true;
}

double CGridGraphics::GetXExtraPixels() const { return (m_x.GetZoom() - 1) * GetCurrentSize().width; }

double CGridGraphics::GetYExtraPixels() const { return (m_y.GetZoom() - 1) * GetCurrentSize().height; }

void CGridGraphics::ApplyPen(Graphics::IDrawSurface& surface, const CGridPen& pen) {
  Graphics::SetSourceColor(surface, pen.color, m_opacity);
  surface.GetSettings().SetLineWidth(pen.width);
}

// The subdivisions of the interval that ends (direction +1) or starts (-1) at the main
// index, then the main line when asked; only lines inside the widget.
void CGridGraphics::DrawInterval(Graphics::IDrawSurface& surface, const Axis& axis, double main,
                                 int direction, bool mainLine) {
  if (axis.subdivs > 0) {
    ApplyPen(surface, m_subdiv);
    for (int i = 1; i <= axis.subdivs; ++i) {
      const double u = main - direction * axis.Offset(i);
      if (u >= 0 && u < axis.length) axis.Line(surface, u);
    }
  }
  if (!mainLine || main < 0 || main >= axis.length) return;
  ApplyPen(surface, *axis.pen);
  axis.Line(surface, main);
}

void CGridGraphics::DrawAxis(Graphics::IDrawSurface& surface, const Axis& axis) {
  const double a = axis.distance, o = axis.origin;
  if (!std::isfinite(a) || !std::isfinite(o) || !(a > 0)) return;
  if (a * (axis.length - 1) < 1) {
    // Denser than the pixels: every index has a main line.
    ApplyPen(surface, *axis.pen);
    for (int u = 0; u < axis.length; ++u) axis.Line(surface, u);
    return;
  }
  // Outward from the origin; an origin far outside starts one interval before the
  // first line inside instead of walking there.
  double p = o + a;
  if (axis.Index(p) < 0) p += std::floor(-p / a - 1) * a;
  while (axis.Index(p) < axis.length) {
    DrawInterval(surface, axis, axis.Index(p), +1, true);
    p += a;
  }
  DrawInterval(surface, axis, axis.Index(p), +1, false);
  p = o - a;
  if (axis.Index(p) >= axis.length) p -= std::floor((p - 1) / a - 1) * a;
  while (axis.Index(p) >= 0) {
    DrawInterval(surface, axis, axis.Index(p), -1, true);
    p -= a;
  }
  DrawInterval(surface, axis, axis.Index(p), -1, false);
}

void CGridGraphics::Draw(Graphics::IDrawSurface& surface) {
  const Core::C2DSize size = GetCurrentSize();
  if (size.width <= 0 || size.height <= 0) return;
  surface.SaveState();
  surface.GetSettings().SetLineWidth(1);
  const auto count = [](const Controls::IParamViewerConfig& config, int length) {
    const double shown = config.GetEffectivePositionsCount();
    return shown == -1 ? double(length) : shown;
  };
  // A subdivision count beyond the pixels only repeats lines.
  const auto subdivs = [](int k, int length) { return k < 0 ? 0 : (k > length ? length : k); };
  const double nx = count(m_x, size.width);
  if (nx > 1 && m_xVisible) {
    DrawAxis(surface, {true, size.width, size.height, 1 / (nx - 1), m_x.GetDefaultPosition(false),
                       subdivs(m_xSubdivs, size.width), &m_main});
  }
  const double ny = count(m_y, size.height);
  if (ny > 1 && m_yVisible) {
    const Axis axis{false,
                    size.height,
                    size.width,
                    1 / (ny - 1),
                    m_y.GetDefaultPosition(false),
                    subdivs(m_ySubdivs, size.height),
                    &m_main};
    const double origin = axis.Index(axis.origin);
    if (origin >= 0 && origin < size.height) {
      ApplyPen(surface, m_origin);
      axis.Line(surface, origin);
    }
    DrawAxis(surface, axis);
  }
  if (nx > 0 && m_xVisible) {
    const Axis axis{true, size.width, size.height, 0, m_x.GetDefaultPosition(false), 0, &m_origin};
    const double origin = axis.Index(axis.origin);
    if (origin >= 0 && origin < size.width) {
      ApplyPen(surface, m_origin);
      axis.Line(surface, origin);
    }
  }
  surface.RestoreState();
}

CGUIGrid::CGUIGrid(const IConstParamInfo* x, const IConstParamInfo* y) : m_x(x), m_y(y) { Attach(); }

CGUIGrid::~CGUIGrid() { Detach(); }

CGUICurveGridViewer::CGUICurveGridViewer(IConstCaptureCurve* curve) : m_viewer(curve) { Attach(); }

CGUICurveGridViewer::~CGUICurveGridViewer() { Detach(); }

}  // namespace Wexel::DataModel::GUIWidgets

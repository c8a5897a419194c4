/*
 * Plots one curve against another: both are sampled at the same parameter t, the first giving the
 * horizontal place and the second the vertical one. Draw collects all points in m_points and then
 * either strokes the segments between them or fills a square at each. Listeners on both curve
 * viewers and on the drawing's own size are registered for the drawing's lifetime.
 */
#include "widgets/display/XYCurves.h"

#include "gui/graphics/surface/DrawingRoutines.h"

namespace Wexel::DataModel::GUIWidgets {

CXYCurvesGraphics::CXYCurvesGraphics(Controls::ICurveViewer& x, Controls::ICurveViewer& y) : m_x(x), m_y(y) {
  m_x.GetScaleChangedEvents().AddListener(&m_contentCommand);
  m_y.GetScaleChangedEvents().AddListener(&m_contentCommand);
  GetSizeEvents().AddListener(&m_contentCommand);
  m_x.GetValueChangedEvents().AddListener(&m_invalidateCommand);
  m_y.GetValueChangedEvents().AddListener(&m_invalidateCommand);
}

// Mirrors the constructor pair by pair. The viewers are only referenced and may outlive this
// drawing, so a listener left behind would point to a destroyed command.
CXYCurvesGraphics::~CXYCurvesGraphics() {
  m_x.GetScaleChangedEvents().RemoveListener(&m_contentCommand);
  m_y.GetScaleChangedEvents().RemoveListener(&m_contentCommand);
  GetSizeEvents().RemoveListener(&m_contentCommand);
  m_x.GetValueChangedEvents().RemoveListener(&m_invalidateCommand);
  m_y.GetValueChangedEvents().RemoveListener(&m_invalidateCommand);
}

void CXYCurvesGraphics::SetColor(const Graphics::CRGBColor& color) {
  if (color == m_color) return;
  m_color = color;
  InvalidateAll();
}

void CXYCurvesGraphics::SetPenStyle(int style) { Set(m_penStyle, style); }
void CXYCurvesGraphics::SetGraphStyle(int style) { Set(m_graphStyle, style); }
void CXYCurvesGraphics::SetAntiAlias(bool on) { Set(m_antiAlias, on); }
void CXYCurvesGraphics::SetLineWidth(double width) { Set(m_lineWidth, width); }

void CXYCurvesGraphics::SetAntiAliasMode(int mode) {
  if (mode == m_antiAliasMode) return;
  m_antiAliasMode = mode;
  if (mode != 0) InvalidateAll();
}

void CXYCurvesGraphics::SetPositionsCount(int count) {
  // The cap bounds the work of one Draw: at most 65536 samples of each curve and 131072
  // coordinates. Low counts are not raised here; Draw paints nothing for 1 or less.
  Set(m_positions, count < kMaxPlotPositions ? count : kMaxPlotPositions);
}

bool CXYCurvesGraphics::SetOpacity(double opacity) {
  m_opacity = opacity;
  return true;
}

double CXYCurvesGraphics::GetXExtraPixels() const {
  // The Y configuration of the first curve is used because its values, not its own X axis, run
  // along the width. Zoom 1.5 at width 200 gives 100 extra pixels.
  return (m_x.GetYConfig().GetZoom() - 1) * GetCurrentSize().width;
}

double CXYCurvesGraphics::GetYExtraPixels() const {
  return (m_y.GetYConfig().GetZoom() - 1) * GetCurrentSize().height;
}

void CXYCurvesGraphics::Draw(Graphics::IDrawSurface& surface) {
  const int n = m_positions;
  // At least two samples are needed, as t divides by n - 1.
  if (n <= 1) return;
  const Core::C2DSize size = GetCurrentSize();
  surface.SaveState();
  Graphics::SetSourceColor(surface, m_color, m_opacity);
  surface.GetSettings().SetLineWidth(m_lineWidth);
  surface.GetSettings().SetAntialias(m_antiAlias ? m_antiAliasMode : 1);
  m_points.resize(std::size_t(n) * 2);
  const double w = size.width - 1, h = size.height - 1;
  for (int i = 0; i < n; ++i) {
    const double t = i / double(n - 1);
    // Not clamped: points beyond a curve's range fall outside; non-finite ones far outside.
    m_points[2 * i] = static_cast<float>(SanitizePosition(m_x.GetYPositionAt(t, false)) * w);
    // Positions grow upwards but rows grow downwards, hence the subtraction from h. In a 101 x 51
    // drawing, positions 0.5 and 0.2 land at (50, 40).
    m_points[2 * i + 1] = static_cast<float>(h - SanitizePosition(m_y.GetYPositionAt(t, false)) * h);
  }
  Graphics::IDrawPath& path = surface.GetPath();
  if (m_graphStyle == kXYCurve) {
    // Each segment is a path of its own, so n samples cost n - 1 strokes and consecutive segments
    // are not joined as one polyline would be.
    for (int i = 1; i < n; ++i) {
      path.Clear();
      path.MoveTo(m_points[2 * i - 2], m_points[2 * i - 1]);
      path.LineTo(m_points[2 * i], m_points[2 * i + 1]);
      surface.StrokePath();
    }
  } else {
    path.Clear();
    // Any other style marks the samples with squares as wide as the line, centred on each point by
    // the half-width shift, and fills them all in one go.
    const double half = m_lineWidth / 2;
    for (int i = 0; i < n; ++i)
      path.Rectangle(m_points[2 * i] - half, m_points[2 * i + 1] - half, m_lineWidth, m_lineWidth);
    surface.FillPath();
  }
  surface.RestoreState();
}

CXYCurvesViewer::CXYCurvesViewer(IConstCaptureCurve* x, IConstCaptureCurve* y) : m_x(x), m_y(y) { Attach(); }

// Detaching in the destructor body matters: members are destroyed only after it, so the drawing
// still exists while it is disconnected.
CXYCurvesViewer::~CXYCurvesViewer() { Detach(); }

}  // namespace Wexel::DataModel::GUIWidgets

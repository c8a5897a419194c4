/*
 * Plots a curve by sampling its value at even steps and building a path from the points. Draw
 * works out step and count, turns the coordinates so that x follows the curve and y its value,
 * limits the samples to the clip and hands a Layout to the routine for the chosen style. IsOpaque
 * looks up the value again to tell whether a single point lies on the graph. The viewer must
 * outlive this object, whose destructor removes the listeners from it.
 */
#include "widgets/display/CurveGraph.h"

#include <cmath>

#include "gui/graphics/surface/DrawingRoutines.h"

namespace Wexel::DataModel::GUIWidgets {

// The sampling of one paint, in graph coordinates (W along the curve's axis).
struct CCurveGraphics::Layout {
  double width;   // W - 1: the last graph x
  double height;  // H - 1
  double step;
  int count;     // samples
  double first;  // x of the first sample inside the visible range
  int firstIndex;
  double end;    // the visible range ends before this x
  double limit;  // W: the bar graph's end
};

CCurveGraphics::CCurveGraphics(Controls::ICurveViewer& viewer) : m_viewer(viewer) {
  m_viewer.GetScaleChangedEvents().AddListener(&m_extraPixelsCommand);
  GetSizeEvents().AddListener(&m_extraPixelsCommand);
  m_viewer.GetValueChangedEvents().AddListener(&m_invalidateCommand);
}

CCurveGraphics::~CCurveGraphics() {
  m_viewer.GetScaleChangedEvents().RemoveListener(&m_extraPixelsCommand);
  GetSizeEvents().RemoveListener(&m_extraPixelsCommand);
  m_viewer.GetValueChangedEvents().RemoveListener(&m_invalidateCommand);
}

void CCurveGraphics::SetColor(const Graphics::CRGBColor& color) {
  if (color == m_color) return;
  m_color = color;
  InvalidateAll();
}

void CCurveGraphics::SetPenStyle(int style) {
  if (style == m_penStyle) return;
  m_penStyle = style;
  InvalidateAll();
}

void CCurveGraphics::SetGraphStyle(int style) {
  if (style == m_graphStyle) return;
  m_graphStyle = style;
  InvalidateAll();
}

void CCurveGraphics::SetAntiAlias(bool on) {
  if (on == m_antiAlias) return;
  m_antiAlias = on;
  InvalidateAll();
}

void CCurveGraphics::SetAntiAliasMode(int mode) {
  if (mode == m_antiAliasMode) return;
  m_antiAliasMode = mode;
  if (mode != 0) InvalidateAll();
}

void CCurveGraphics::SetSampleRate(float rate) {
  // Clamped before the comparison, so asking again for a rate above the limit causes no second
  // redraw.
  rate = ClampSampleRate(rate);
  if (rate == m_sampleRate) return;
  m_sampleRate = rate;
  InvalidateAll();
}

void CCurveGraphics::SetLineWidth(double width) {
  if (width == m_lineWidth) return;
  m_lineWidth = width;
  InvalidateAll();
}

bool CCurveGraphics::SetOpacity(double opacity) {
  m_opacity = opacity;
  return true;
}

double CCurveGraphics::GetXExtraPixels() const {
  return (m_viewer.GetXConfig().GetZoom() - 1) * GetCurrentSize().width;
}

double CCurveGraphics::GetYExtraPixels() const {
  return (m_viewer.GetYConfig().GetZoom() - 1) * GetCurrentSize().height;
}

double CCurveGraphics::Y(double position) const {
  return SanitizePosition(m_viewer.GetYPositionAt(position, false));
}

void CCurveGraphics::Draw(Graphics::IDrawSurface& surface) {
  const Core::C2DSize size = GetCurrentSize();
  if (size.width <= 0 || size.height <= 0) return;
  const bool vertical = m_viewer.IsVertical();
  // Rate 0 gives step 0, which ends the paint below unless a discrete axis sets its own steps.
  const float step = m_sampleRate > 0 ? 1.0f / m_sampleRate : 0.0f;
  int n = PlotPositions(m_viewer.GetXConfig().GetEffectivePositionsCount());
  double hStep = step, vStep = step;
  if (n == -1) {
    const float length = static_cast<float>(vertical ? size.height : size.width);
    const float samples = length * m_sampleRate + 0.5f;
    // Checked before the cast, since a float too large for int must not be converted; NaN fails
    // the test and gives 0 as well.
    n = samples < float(kMaxPlotPositions) * kMaxSampleRate ? static_cast<int>(samples) : 0;
  } else if (n >= 2) {
    // The outer positions sit on the outer pixels: 5 positions on a width of 101 lie 25 apart, at
    // 0, 25, 50, 75 and 100.
    hStep = double(size.width - 1) / (n - 1);
    vStep = double(size.height - 1) / (n - 1);
  }
  // A zero step must not pass: DrawBars is bounded by x alone and would never end.
  if (!(hStep > 0) || n < 2 || !(vStep > 0)) return;

  // Saved and restored: no transform, width or source leaks into later siblings.
  surface.SaveState();
  Graphics::SetSourceColor(surface, m_color, m_opacity);
  surface.GetSettings().SetLineWidth(m_lineWidth);
  surface.GetSettings().SetAntialias(m_antiAlias ? m_antiAliasMode : 1);
  Graphics::IDrawTransform& transform = surface.GetTransform();
  // Turned, x runs down the widget and values grow to the right; otherwise the origin moves to the
  // bottom and values grow upwards. Both rely on the flip that follows.
  if (vertical) {
    transform.Rotate(90);
  } else {
    transform.Translate(0, size.height);
  }
  transform.Scale(1, -1);
  // Whole coordinates now fall on pixel centres, so a line one pixel wide fills one row instead of
  // spreading over two.
  transform.Translate(0.5, 0.5);

  Layout layout{};
  layout.width = (vertical ? size.height : size.width) - 1.0;
  layout.height = (vertical ? size.width : size.height) - 1.0;
  layout.limit = layout.width + 1;
  layout.step = vertical ? vStep : hStep;
  layout.count = n;
  // Read after the transforms, to be comparable with graph x. One step more on either side keeps
  // the segments that cross the clip's edges: a clip from 100 to 150 with step 10 uses the samples
  // from 90 to 150.
  const Graphics::Rectangle clip = surface.GetClipping().GetClipExtents();
  layout.end = clip.origin.x + clip.size.x + layout.step;
  // The first sample at or after the clip's start less one step, found by the same
  // repeated addition the drawing uses.
  double x = 0;
  int i = 0;
  while (i < n && x < clip.origin.x - layout.step) {
    x += layout.step;
    ++i;
  }
  layout.first = x;
  layout.firstIndex = i;
  switch (m_graphStyle) {
    case kGraphLine:
      DrawLine(surface, layout);
      break;
    case kGraphBars:
      DrawBars(surface, layout);
      break;
    case kGraphFilled:
      DrawFilled(surface, layout);
      break;
    default:
      break;
  }
  surface.RestoreState();
}

void CCurveGraphics::DrawLine(Graphics::IDrawSurface& surface, const Layout& l) {
  Graphics::IDrawPath& path = surface.GetPath();
  path.Clear();
  double x = l.first;
  int i = l.firstIndex;
  bool started = false;
  for (; i < l.count && x < l.end; ++i, x += l.step) {
    const double y = Y(x / l.width) * l.height;
    if (started) {
      path.LineTo(x, y);
    } else {
      path.MoveTo(x, y);
      started = true;
    }
  }
  // The loop used all n samples: the curve is carried on to the right edge.
  if (started && x - l.step < l.width && x < l.end) path.LineTo(l.width, Y(1.0) * l.height);
  surface.StrokePath();
}

void CCurveGraphics::DrawBars(Graphics::IDrawSurface& surface, const Layout& l) {
  const double base = SanitizePosition(m_viewer.GetYConfig().GetDefaultPosition(false)) * l.height;
  // The bound is W and not W - 1, so that a bar standing on x = W - 1 is still drawn.
  const double end = l.end < l.limit ? l.end : l.limit;
  Graphics::IDrawPath& path = surface.GetPath();
  for (double x = l.first; x < end; x += l.step) {
    const double v = Y(x / l.width) * l.height;
    if (v == base) continue;
    path.Clear();
    path.MoveTo(x, base);
    path.LineTo(x, v);
    surface.StrokePath();
  }
}

void CCurveGraphics::DrawFilled(Graphics::IDrawSurface& surface, const Layout& l) {
  const double base = SanitizePosition(m_viewer.GetYConfig().GetDefaultPosition(false)) * l.height;
  Graphics::IDrawPath& path = surface.GetPath();
  path.Clear();
  double x = l.first, last = 0;
  int i = l.firstIndex;
  bool started = false;
  for (; i < l.count && x < l.end; ++i, x += l.step) {
    // The outline starts on the base line at the first visible sample, follows the curve and drops
    // back to the base at the last x, so a clipped paint fills just that stretch.
    if (!started) {
      path.MoveTo(x, base);
      started = true;
    }
    path.LineTo(x, Y(x / l.width) * l.height);
    last = x;
  }
  if (started && x - l.step < l.width && x < l.end) {
    path.LineTo(l.width, Y(1.0) * l.height);
    last = l.width;
  }
  path.LineTo(last, base);
  path.Close();
  surface.FillPath();
}

bool CCurveGraphics::IsOpaque(const Core::C2DPoint& point) {
  const Core::C2DSize size = GetCurrentSize();
  if (size.width <= 1 || size.height <= 0) return false;
  const double v = Y(point.x / double(size.width - 1));
  // Rows count from the top: with height 101 and v = 0.25 the curve is on row trunc(75.5) = 75,
  // and the line is hit on rows 73 to 76.
  const double row = std::trunc((size.height - 1) * (1 - v) + 0.5);
  if (m_graphStyle == kGraphLine) return row - 2 <= point.y && point.y < row + 2;
  if (m_graphStyle != kGraphBars && m_graphStyle != kGraphFilled) return false;
  const double base = m_viewer.GetYConfig().GetDefaultPosition(false);
  const double baseRow = std::trunc((size.height - 1) * (1 - base) + 0.5);
  // The point has to lie between base and curve. With base row 50 and curve row 75, y = 60 is
  // inside, while 40 and 80 are not.
  return point.y < baseRow ? point.y >= row : point.y <= row;
}

CGUICurveViewer::CGUICurveViewer(IConstCaptureCurve* curve) : m_viewer(curve) { Attach(); }

CGUICurveViewer::~CGUICurveViewer() { Detach(); }

}  // namespace Wexel::DataModel::GUIWidgets

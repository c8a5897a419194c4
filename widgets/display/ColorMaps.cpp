/*
 * Samples a bound surface, or the range of a parameter, into a small pixel image and stretches
 * that image over the widget. Draw picks the sample counts, reserves the image, fills it through
 * the two-colour scale and paints it between SaveState and RestoreState. Opacity is multiplied
 * into the pixels while sampling, so a new value shows from the next paint that samples. Listeners
 * added in a constructor are removed in the matching destructor.
 */
#include "widgets/display/ColorMaps.h"

#include <algorithm>
#include <cmath>

#include "gui/graphics/surface/DrawingRoutines.h"

namespace Wexel::DataModel::GUIWidgets {

namespace {

// Grid sides of a colour map: beyond this a stretch shows nothing more, and the image
// stays within 16 MiB whatever size and sample rate a skin gives.
constexpr int kMaxMapSide = 2048;

// The sample count along one side: the size times the rate, or a discrete axis' positions.
int SideSamples(int pixels, float rate, const Controls::IParamViewerConfig& config) {
  // A count of -1 selects sampling by pixels: 300 pixels at rate 0.5 give 150 samples. Any other
  // count is rounded and used without the rate.
  const double shown = config.GetEffectivePositionsCount();
  double samples = shown != -1 ? std::trunc(shown + 0.5) : std::trunc(static_cast<float>(pixels) * rate);
  // The negated test also turns NaN into 0 before the cast to int.
  if (!(samples > 0)) return 0;
  return samples < kMaxMapSide ? static_cast<int>(samples) : kMaxMapSide;
}

}  // namespace

CGUISurfaceColorMapDrawer::CGUISurfaceColorMapDrawer(Controls::ISurfaceViewer& viewer) : m_viewer(viewer) {
  // Size and scale changes alter how far the zoomed map exceeds the widget, so they are passed on
  // as content events; a value change asks for a redraw instead.
  GetSizeEvents().AddListener(&m_contentCommand);
  m_viewer.GetScaleChangedEvents().AddListener(&m_contentCommand);
  m_viewer.GetValueChangedEvents().AddListener(&m_invalidateCommand);
  m_scale.SetLowColor(m_low);
  m_scale.SetHighColor(m_high);
}

// The providers were given addresses of member commands, so these are taken out before the members
// are destroyed. The viewer must still exist here.
CGUISurfaceColorMapDrawer::~CGUISurfaceColorMapDrawer() {
  GetSizeEvents().RemoveListener(&m_contentCommand);
  m_viewer.GetScaleChangedEvents().RemoveListener(&m_contentCommand);
  m_viewer.GetValueChangedEvents().RemoveListener(&m_invalidateCommand);
}

void CGUISurfaceColorMapDrawer::SetLowColor(const Graphics::CRGBColor& color) {
  if (color == m_low) return;
  m_low = color;
  m_scale.SetLowColor(color);
}

void CGUISurfaceColorMapDrawer::SetHighColor(const Graphics::CRGBColor& color) {
  if (color == m_high) return;
  m_high = color;
  m_scale.SetHighColor(color);
}

void CGUISurfaceColorMapDrawer::SetOrientation(int orientation) {
  if (orientation == m_orientation) return;
  m_orientation = orientation;
  InvalidateAll();
}

void CGUISurfaceColorMapDrawer::SetSampleRate(float rate) { m_sampleRate = ClampSampleRate(rate); }

bool CGUISurfaceColorMapDrawer::SetOpacity(double opacity) {
  m_opacity = opacity;
  return true;
}

double CGUISurfaceColorMapDrawer::GetXExtraPixels() const {
  // Zoom 1 exceeds nothing; zoom 2.5 on a width of 200 gives 300 further pixels.
  return (m_viewer.GetXConfig().GetZoom() - 1) * GetCurrentSize().width;
}

double CGUISurfaceColorMapDrawer::GetYExtraPixels() const {
  return (m_viewer.GetYConfig().GetZoom() - 1) * GetCurrentSize().height;
}

// Needs at least two columns and two rows, because both positions are divided by the count less
// one. Five columns give u = 0, 0.25, 0.5, 0.75 and 1, so the outer samples lie on the ends of the
// axis.
void CGUISurfaceColorMapDrawer::Sample(int columns, int rows) {
  const int alpha = AlphaOfOpacity(m_opacity);
  const bool vertical = m_orientation == 1;
  m_image.BeginWrite();
  for (int j = 0; j < rows; ++j) {
    const double v = j / double(rows - 1);
    // Row 0 of the image is the top: position 0 is the bottom row.
    std::uint32_t* row = m_image.Row(rows - 1 - j);
    for (int i = 0; i < columns; ++i) {
      const double u = i / double(columns - 1);
      const double z = vertical ? m_viewer.GetZPositionAt(v, u, true) : m_viewer.GetZPositionAt(u, v, true);
      row[i] = PremultipliedPixel(m_scale.Map(z), alpha);
    }
  }
  m_image.EndWrite(columns, rows);
}

void CGUISurfaceColorMapDrawer::Draw(Graphics::IDrawSurface& surface) {
  const Core::C2DSize size = GetCurrentSize();
  if (size.width <= 0 || size.height <= 0) return;
  int columns = SideSamples(size.width, m_sampleRate, m_viewer.GetXConfig());
  int rows = SideSamples(size.height, m_sampleRate, m_viewer.GetYConfig());
  // With orientation 1 the rows follow the surface's x axis, so the count from the X configuration
  // has to become the row count.
  if (m_orientation == 1) std::swap(columns, rows);
  if (!m_image.Reserve(columns, rows)) return;
  if (columns >= 2 && rows >= 2) Sample(columns, rows);
  m_lastColumns = columns;
  m_lastRows = rows;
  surface.SaveState();
  surface.GetSettings().SetAntialias(4);
  m_image.DrawScaled(surface, columns, rows, size.width, size.height);
  surface.RestoreState();
}

CGUISurfaceColorMap::CGUISurfaceColorMap(IConstCaptureSurface* surface) : m_viewer(surface) { Attach(); }

CGUISurfaceColorMap::~CGUISurfaceColorMap() { Detach(); }

CColorScaleGraphics::CColorScaleGraphics(Controls::IParamViewerConfig& config) : m_config(config) {
  m_config.GetConfigChangedEvents().AddListener(&m_invalidateCommand);
}

CColorScaleGraphics::~CColorScaleGraphics() {
  m_config.GetConfigChangedEvents().RemoveListener(&m_invalidateCommand);
}

void CColorScaleGraphics::SetLowColor(const Graphics::CRGBColor& color) {
  m_scale.SetLowColor(color);
  InvalidateAll();
}

void CColorScaleGraphics::SetHighColor(const Graphics::CRGBColor& color) {
  m_scale.SetHighColor(color);
  InvalidateAll();
}

void CColorScaleGraphics::SetOrientation(int orientation) {
  if (orientation == m_orientation) return;
  m_orientation = orientation;
  InvalidateAll();
}

bool CColorScaleGraphics::SetOpacity(double opacity) {
  m_opacity = opacity;
  return true;
}

// Colours by the parameter's value rather than by the position, which matters where the two are
// not proportional. In a range from -20 to 20 the value 10 maps to 30 / 40 = 0.75. An empty range
// would divide by zero, so the plain difference is used.
Graphics::CRGBColor CColorScaleGraphics::ColorAt(double position, double lo, double hi) const {
  const double v = m_config.PositionToValue(position);
  return m_scale.Map(hi != lo ? (v - lo) / (hi - lo) : v - lo);
}

void CColorScaleGraphics::Draw(Graphics::IDrawSurface& surface) {
  const IConstParamInfo* info = m_config.GetParamInfo();
  const Core::C2DSize size = GetCurrentSize();
  if (info == nullptr || size.width <= 0 || size.height <= 0) return;
  const bool vertical = m_orientation != 0;
  int n = vertical ? size.height : size.width;
  const double shown = m_config.GetEffectivePositionsCount();
  if (shown != -1) n = PlotPositions(shown + 0.5);
  // One image row or column holds the samples.
  n = std::min(n, kMaxImageSide);
  if (n > 1) {
    const int alpha = AlphaOfOpacity(m_opacity);
    const double lo = info->GetMin(), hi = info->GetMax(), step = 1.0 / (n - 1);
    if (!(vertical ? m_image.Reserve(1, n) : m_image.Reserve(n, 1))) return;
    m_image.BeginWrite();
    // Image row 0 is the top, so a vertical bar starts at position 1 and counts down: with n = 5
    // the rows get 1, 0.75, 0.5, 0.25 and 0.
    double p = vertical ? 1.0 : 0.0;
    for (int i = 0; i < n; ++i) {
      const std::uint32_t pixel = PremultipliedPixel(ColorAt(p, lo, hi), alpha);
      if (vertical)
        m_image.Row(i)[0] = pixel;
      else
        m_image.Row(0)[i] = pixel;
      p += vertical ? -step : step;
    }
    m_image.EndWrite(vertical ? 1 : n, vertical ? n : 1);
  }
  m_lastSamples = n;
  if (n < 1) return;
  surface.SaveState();
  m_image.DrawScaled(surface, vertical ? 1 : n, vertical ? n : 1, size.width, size.height);
  surface.RestoreState();
}

CGUIColorScaleViewer::CGUIColorScaleViewer(const IConstParamInfo* info) : m_config(info) { Attach(); }

CGUIColorScaleViewer::~CGUIColorScaleViewer() { Detach(); }

}  // namespace Wexel::DataModel::GUIWidgets

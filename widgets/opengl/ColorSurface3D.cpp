/*
 * Samples a captured surface on a regular grid and sends it to OpenGL as coloured quadrilaterals.
 * The constructor subscribes to the surface's changes, and the setters report a change only when a
 * value differs. Drawing walks the grid column by column, keeping one column of heights and
 * colours in member buffers so that neighbouring quads share their samples.
 */
#include "widgets/opengl/ColorSurface3D.h"

#include <GL/gl.h>

#include <algorithm>

namespace Wexel::DataModel::GUIWidgets {

namespace {

// The samples along an axis: its shown positions, 128 on a continuous axis.
int SideCount(const Controls::IParamViewerConfig& config) {
  const int shown = config.GetZoomedPositionsCount();
  // A count of -1 stands for a continuous axis; a discrete one is capped, so 5000 shown positions
  // give 2048 samples.
  return shown != -1 ? std::min(shown, C3DColorSurface::kMaxSide) : 128;
}

// The distance comes from the axis's own count where it has one: 5 positions lie 0.25 apart.
// Otherwise n samples span 0..1, 1/127 apart for 128. DrawContent rejects n below 2 first, so n -
// 1 is never zero.
double SideStep(const Controls::IParamViewerConfig& config, int n) {
  const double shown = config.GetEffectivePositionsCount();
  return shown > 1 ? 1 / (shown - 1) : 1.0 / (n - 1);
}

}  // namespace

C3DColorSurface::C3DColorSurface(IConstCaptureSurface* surface) : m_surface(surface) {
  m_surface.GetValueChangedEvents().AddListener(&m_childChanged);
  // The scale keeps its own copy of the end colours, so it is brought in line with the members
  // here and again in each setter.
  m_scale.SetLowColor(m_low);
  m_scale.SetHighColor(m_high);
}

C3DColorSurface::~C3DColorSurface() { m_surface.GetValueChangedEvents().RemoveListener(&m_childChanged); }

void C3DColorSurface::SetDrawStyle(int style) {
  if (style == m_style) return;
  m_style = style;
  NotifyWhenVisible();
}

void C3DColorSurface::SetLowColor(const Graphics::CRGBColor& color) {
  if (color == m_low) return;
  m_low = color;
  m_scale.SetLowColor(color);
  NotifyWhenVisible();
}

void C3DColorSurface::SetHighColor(const Graphics::CRGBColor& color) {
  if (color == m_high) return;
  m_high = color;
  m_scale.SetHighColor(color);
  NotifyWhenVisible();
}

// Only the colour lookup is clamped; the vertex keeps its real height, so a z of 1.3 stands above
// 1 in the colour of 1.
C3DColorSurface::Colour C3DColorSurface::ColourOf(double z) const {
  Colour c;
  m_scale.MapToUnit(std::min(std::max(z, 0.0), 1.0), c.r, c.g, c.b);
  return c;
}

void C3DColorSurface::Vertex(double x, double y, double z, const Colour& c) const {
  // OpenGL gives a vertex the colour current when it is issued, so the colour has to come first.
  glColor4d(c.r, c.g, c.b, GetOpacity());
  glVertex3d(x, y, z);
}

void C3DColorSurface::DrawContent() {
  const int nx = SideCount(m_surface.GetXConfig());
  const int ny = SideCount(m_surface.GetYConfig());
  if (nx < 2 || ny < 2) return;
  const double dx = SideStep(m_surface.GetXConfig(), nx);
  const double dy = SideStep(m_surface.GetYConfig(), ny);
  // Must precede glBegin: OpenGL accepts no polygon mode change between glBegin and glEnd.
  glPolygonMode(GL_FRONT_AND_BACK, m_style == Points ? GL_POINT : m_style == Wireframe ? GL_LINE : GL_FILL);
  glBegin(GL_QUADS);
  const double x0 = m_surface.GetXConfig().GetMinPosition(false);
  const double y0 = m_surface.GetYConfig().GetMinPosition(false);
  const auto height = [&](double x, double y) { return m_surface.GetZPositionAt(x, y, false); };
  // Each height is evaluated once: the previous column is kept.
  m_heights.resize(static_cast<std::size_t>(ny));
  m_colours.resize(static_cast<std::size_t>(ny));
  double y = y0;
  for (int k = 0; k < ny; ++k, y += dy) {
    m_heights[k] = height(x0, y);
    m_colours[k] = ColourOf(m_heights[k]);
  }
  double x = x0;
  for (int j = 0; j < nx - 1; ++j) {
    const double x1 = x + dx;
    y = y0;
    double z1 = height(x1, y);
    Colour c1 = ColourOf(z1);
    for (int k = 0; k < ny - 1; ++k) {
      const double yn = y + dy;
      const double z2 = height(x1, yn);
      const Colour c2 = ColourOf(z2);
      // The four corners go round the cell; any crossing order would fold the quad over itself.
      Vertex(x, y, m_heights[k], m_colours[k]);
      Vertex(x1, y, z1, c1);
      Vertex(x1, yn, z2, c2);
      Vertex(x, yn, m_heights[k + 1], m_colours[k + 1]);
      // Entry k is replaced only after the quad has used it. Entry k + 1 still holds the left
      // column, which the next quad needs.
      m_heights[k] = z1;
      m_colours[k] = c1;
      z1 = z2;
      c1 = c2;
      y = yn;
    }
    // The inner loop stops one row short, so the last row of the new column is stored here.
    m_heights[ny - 1] = z1;
    m_colours[ny - 1] = c1;
    x = x1;
  }
  glEnd();
}

}  // namespace Wexel::DataModel::GUIWidgets

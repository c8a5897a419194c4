/*
 * Draws two kinds of line geometry with immediate-mode OpenGL: a reference grid through an origin
 * and a space curve with a ribbon. The grid turns each axis configuration into a range, origin and
 * step, then walks outward from the origin and issues two lines per step. The curve object samples
 * both captured curves into one point buffer, which then feeds the line pass and the ribbon pass.
 * Both objects listen to their sources from construction to destruction.
 */
#include "widgets/opengl/Curves3D.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace Wexel::DataModel::GUIWidgets {

namespace {

constexpr float kByteToUnit = 0.003921569f;

// One axis reduced to what the line loop needs. The step stays double because it is added up
// repeatedly; the rest goes into float vertices.
struct AxisLines {
  float start, end, origin;
  double step;
  bool usable;
};

AxisLines LinesOf(const Controls::IParamViewerConfig& config, int n) {
  const double shown = config.GetEffectivePositionsCount();
  AxisLines a;
  // Eleven positions give a step of 0.1. The fallback divides by n - 1, so n must exceed 1, which
  // DrawContent checks beforehand.
  a.step = shown > 1 ? 1 / (shown - 1) : 1.0 / (n - 1);
  a.start = static_cast<float>(config.GetMinPosition(false));
  a.end = static_cast<float>(config.GetMaxPosition(false));
  a.origin = static_cast<float>(config.GetDefaultPosition(false));
  // A step that is zero, negative or not finite, or a bound that is not finite, would spoil the
  // loop arithmetic in ForEachLine, which skips such an axis.
  a.usable = std::isfinite(a.step) && a.step > 0 && std::isfinite(a.origin) && std::isfinite(a.start) &&
             std::isfinite(a.end);
  return a;
}

// Calls line(v) for the origin and outward: up to the end (plus a quarter step), then
// down to the start. The first line inside the range is computed directly, so an
// origin far outside it costs nothing.
template <class Line>
void ForEachLine(const AxisLines& a, Line line) {
  if (!a.usable) return;
  const double d = a.step, o = a.origin;
  // The quarter step of slack keeps the end lines when repeated addition lands slightly past them.
  // For a range of 0..1 with step 0.25 the limits are 1.0625 and -0.0625.
  const double top = a.end + d / 4, bottom = a.start - d / 4;
  // With origin 0.5 in that range the upward pass draws 0.5, 0.75 and 1. An origin below the range
  // jumps ahead by whole steps, so the lines stay aligned to it.
  double v = o + std::max(0.0, std::ceil((bottom - o) / d)) * d;
  for (int i = 0; v < top && i < C3DGrid::kMaxLines; v += d, ++i) line(static_cast<float>(v));
  // Starts at least one step down, so the origin's line is not drawn twice. From origin 10 with
  // step 0.25 it skips ceil(8.9375 / 0.25) = 36 steps and begins at 1.
  v = o - std::max(1.0, std::ceil((o - top) / d)) * d;
  for (int i = 0; v > bottom && i < C3DGrid::kMaxLines; v -= d, ++i) line(static_cast<float>(v));
}

int AxisCount(const Controls::IParamViewerConfig& config) {
  const int shown = config.GetZoomedPositionsCount();
  // A continuous axis counts as 11 positions, which means tenths when LinesOf has to fall back on
  // n.
  return shown != -1 ? shown : 11;
}

}  // namespace

C3DGrid::C3DGrid(const IConstParamInfo* x, const IConstParamInfo* y, const IConstParamInfo* z)
    : m_axes{Controls::CParamViewerConfig(x), Controls::CParamViewerConfig(y),
             Controls::CParamViewerConfig(z)} {
  for (Controls::CParamViewerConfig& axis : m_axes)
    axis.GetConfigChangedEvents().AddListener(&m_childChanged);
}

C3DGrid::~C3DGrid() {
  for (Controls::CParamViewerConfig& axis : m_axes)
    axis.GetConfigChangedEvents().RemoveListener(&m_childChanged);
}

void C3DGrid::DrawContent() {
  const int nx = AxisCount(m_axes[0]), ny = AxisCount(m_axes[1]), nz = AxisCount(m_axes[2]);
  // One axis with a single position suppresses the whole grid; this also protects the division in
  // LinesOf.
  if (nx <= 1 || ny <= 1 || nz <= 1) return;
  const AxisLines x = LinesOf(m_axes[0], nx), y = LinesOf(m_axes[1], ny), z = LinesOf(m_axes[2], nz);
  glColor4f(m_colour.red * kByteToUnit, m_colour.green * kByteToUnit, m_colour.blue * kByteToUnit,
            GetOpacity());
  glBegin(GL_LINES);
  // Each x value yields one line along y in the plane of the z origin and one along z in the plane
  // of the y origin. The two passes below do the same for their axes.
  ForEachLine(x, [&](float v) {
    glVertex3f(v, y.start, z.origin);
    glVertex3f(v, y.end, z.origin);
    glVertex3f(v, y.origin, z.start);
    glVertex3f(v, y.origin, z.end);
  });
  ForEachLine(y, [&](float v) {
    glVertex3f(x.start, v, z.origin);
    glVertex3f(x.end, v, z.origin);
    glVertex3f(x.origin, v, z.start);
    glVertex3f(x.origin, v, z.end);
  });
  ForEachLine(z, [&](float v) {
    glVertex3f(x.origin, y.start, v);
    glVertex3f(x.origin, y.end, v);
    glVertex3f(x.start, y.origin, v);
    glVertex3f(x.end, y.origin, v);
  });
  glEnd();
}

C3DXYZCurves::C3DXYZCurves(IConstCaptureCurve* x, IConstCaptureCurve* y) : m_x(x), m_y(y) {
  m_x.GetValueChangedEvents().AddListener(&m_childChanged);
  m_y.GetValueChangedEvents().AddListener(&m_childChanged);
}

C3DXYZCurves::~C3DXYZCurves() {
  m_x.GetValueChangedEvents().RemoveListener(&m_childChanged);
  m_y.GetValueChangedEvents().RemoveListener(&m_childChanged);
}

void C3DXYZCurves::SetColor(const Graphics::CRGBColor& color) {
  if (color == m_colour) return;
  m_colour = color;
  NotifyWhenVisible();
}

// The count is stored as given, and the getter returns it unchanged; DrawContent applies the limit
// and draws nothing below 2.
void C3DXYZCurves::SetPositionsCount(int count) {
  if (count == m_count) return;
  m_count = count;
  NotifyWhenVisible();
}

void C3DXYZCurves::DrawContent() {
  const int n = std::min(m_count, kMaxPositions);
  if (n < 2) return;
  const double a0 = m_x.GetXConfig().GetMinPosition(false), a1 = m_x.GetXConfig().GetMaxPosition(false);
  const double b0 = m_y.GetXConfig().GetMinPosition(false), b1 = m_y.GetXConfig().GetMaxPosition(false);
  // Each curve is stepped over its own range, so both reach their ends at the same sample. The
  // depth is the mean of the two positions: ranges 0..1 and 0..0.5 end at z = 0.75.
  const double da = (a1 - a0) / (n - 1), db = (b1 - b0) / (n - 1);
  m_points.resize(static_cast<std::size_t>(n));
  double a = a0, b = b0;
  for (Point& p : m_points) {
    p = {m_x.GetYPositionAt(a, false), m_y.GetYPositionAt(b, false), (a + b) / 2};
    a += da;
    b += db;
  }
  const float r = m_colour.red / 255.0f, g = m_colour.green / 255.0f, bl = m_colour.blue / 255.0f;
  glBegin(GL_LINES);
  glColor4f(r, g, bl, GetOpacity());
  for (int i = 0; i < n; ++i) {
    const Point& p = m_points[i];
    glVertex3d(p.x, p.y, p.z);
    // GL_LINES takes vertices in pairs, so an inner point is issued twice, as the end of one
    // segment and the start of the next. Four points make 1 + 2 + 2 + 1 = 6 vertices, or 3
    // segments.
    if (i > 0 && i < n - 1) glVertex3d(p.x, p.y, p.z);
  }
  glEnd();
  const double ox = m_x.GetYConfig().GetDefaultPosition(false),
               oy = m_y.GetYConfig().GetDefaultPosition(false);
  glBegin(GL_QUADS);
  glColor4f(r, g, bl, GetOpacity() * 0.5f);
  // The first edge of the ribbon. Each later point closes the current quad with two vertices and
  // opens the next with two more, in reverse order so that the corners go round. The pair left
  // over after the last point is an incomplete quad, which OpenGL ignores.
  glVertex3d(ox, oy, m_points[0].z);
  glVertex3d(m_points[0].x, m_points[0].y, m_points[0].z);
  for (int i = 1; i < n; ++i) {
    const Point& p = m_points[i];
    glVertex3d(p.x, p.y, p.z);
    glVertex3d(ox, oy, p.z);
    glVertex3d(ox, oy, p.z);
    glVertex3d(p.x, p.y, p.z);
  }
  glEnd();
}

}  // namespace Wexel::DataModel::GUIWidgets

/*
 * Puts a camera on the model-view matrix and lets the mouse move it. Setters and mouse gestures
 * change the same translation and angle arrays, ask for a redraw and notify listeners; the next
 * paint turns the arrays into a matrix. The projection lives only in the context: ResizeGL sets
 * it, and a drag reads it back to relate window points to the scene.
 */
#include "widgets/opengl/OpenGLWidget.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "widgets/opengl/ViewMath.h"

namespace Wexel::GUI::OpenGL {

namespace {
// Shortest rotation axis that Rotate still accepts.
constexpr double kShortest = 4.37114e-05;
// As the model matrix for the GLU projections it leaves points in eye space, the space of
// m_translate.
const double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}  // namespace

// The qualified call fetches the ordinary widget's target as the next one; the override here would
// return m_mouse itself.
COpenGLWidget::COpenGLWidget(IGLPlatform* platform)
    : COpenGLWidgetBase(true, platform), m_mouse(*this, CWidget::GetMouseTarget()) {}

COpenGLWidget::~COpenGLWidget() {
  if (m_handle != 0) Destroy();
}

void COpenGLWidget::SetTranslate(int axis, float value) {
  // An unchanged value ends here, so a listener that writes the same value back starts no endless
  // round.
  if (value == m_translate[axis]) return;
  m_translate[axis] = value;
  InvalidateAll();
  m_events[axis].Notify();
}

void COpenGLWidget::SetAngle(int axis, float degrees) {
  const float radians = Radians(degrees);
  // Compared in radians, the stored unit: 180 degrees is checked as about 3.14159.
  if (radians == m_angle[axis]) return;
  m_angle[axis] = radians;
  InvalidateAll();
  m_events[3 + axis].Notify();
}

void COpenGLWidget::SetScale(int axis, float value) {
  if (value == m_scale[axis]) return;
  m_scale[axis] = value;
  InvalidateAll();
}

// The scales stay as they are, and the events are sent even if nothing differed.
void COpenGLWidget::ResetView() {
  std::copy(m_defaultTranslate, m_defaultTranslate + 3, m_translate);
  std::copy(m_defaultAngle, m_defaultAngle + 3, m_angle);
  InvalidateAll();
  for (Core::CEventProvider& events : m_events) events.Notify();
}

void COpenGLWidget::TakeAngles(const float m[16]) {
  ExtractAngles(m, m_angle[0], m_angle[1], m_angle[2]);
  InvalidateAll();
  for (int i = 3; i < 6; ++i) m_events[i].Notify();
}

void COpenGLWidget::ResizeGL() {
  const Core::C2DSize size = GetSize();
  glViewport(0, 0, size.width, size.height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45, PerspectiveAspect(size.width, size.height), 0.1, 100);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClearDepth(1);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glClearColor(0, 0, 0, 0);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glShadeModel(GL_SMOOTH);
  glEnable(GL_LINE_SMOOTH);
  glEnable(GL_POINT_SMOOTH);
  glEnable(GL_POLYGON_SMOOTH);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
  glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
  glEnable(GL_MULTISAMPLE);
}

void COpenGLWidget::PaintGL() {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  // The calls apply to a vertex in reverse order: scale, rotation, translation. With scale 2, no
  // rotation and a translation of (0, 0, -5), the vertex (1, 0, 0) lands at (2, 0, -5).
  glTranslatef(m_translate[0], m_translate[1], m_translate[2]);
  float rotation[16];
  RotationMatrix(m_angle[0], m_angle[1], m_angle[2], rotation);
  glMultMatrixf(rotation);
  glScalef(m_scale[0], m_scale[1], m_scale[2]);
  DrawScene();
  glPopMatrix();
}

void COpenGLWidget::CMouseTarget::OnLeftButtonDown(const IMouseEvent& e) {
  m_view.m_capture.BeginCapture();
  m_last = e.GetPosition();
  m_dragging = true;
}

void COpenGLWidget::CMouseTarget::OnLeftButtonUp(const IMouseEvent&) {
  m_dragging = false;
  m_view.m_capture.EndCapture();
}

void COpenGLWidget::CMouseTarget::OnRightButtonDown(const IMouseEvent&) {
  m_view.m_capture.BeginCapture();
  m_view.ResetView();
  m_view.m_capture.EndCapture();
}

void COpenGLWidget::CMouseTarget::OnMouseWheel(const IMouseWheelEvent& e) {
  m_view.m_capture.BeginCapture();
  const float z =
      WheelTranslation(m_view.m_translate[2], e.GetWheelDelta(), e.IsModifierDown(Modifier::Shift));
  m_view.SetTranslate(2, z);
  m_view.m_capture.EndCapture();
}

bool COpenGLWidget::CMouseTarget::OnMouseDrag(const IMouseEvent& e) {
  if (!m_dragging) return true;
  const Core::C2DPoint p = e.GetPosition();
  const Core::C2DSize size = m_view.GetSize();
  int viewport[4] = {};
  double projection[16] = {};
  // Outside a paint the projection is read from the context itself.
  if (size.width > 1 && size.height > 1 && m_view.MakeCurrent()) {
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    // Released before the gesture is worked out: Rotate makes the context current itself, and the
    // listeners told by either gesture run without it.
    m_view.DoneCurrent();
    const bool pan = e.IsModifierDown(Modifier::Control) || (e.IsButtonDown(0) && e.IsButtonDown(1));
    if (pan)
      Pan(p, viewport, projection);
    else
      Rotate(p, size.width, size.height, viewport, projection);
  }
  // Moves on even when the context was not available, so the next step covers only its own
  // distance.
  m_last = p;
  return true;
}

void COpenGLWidget::CMouseTarget::Pan(Core::C2DPoint p, const int viewport[4], const double projection[16]) {
  const double tz = m_view.m_translate[2];
  // The point of the plane z = tz under a window point (y as it comes, downwards).
  const auto onPlane = [&](Core::C2DPoint q, double& x, double& y) {
    double nx = 0, ny = 0, nz = 0, fx = 0, fy = 0, fz = 0;
    gluUnProject(q.x, q.y, 0, kIdentity, projection, viewport, &nx, &ny, &nz);
    gluUnProject(q.x, q.y, 1, kIdentity, projection, viewport, &fx, &fy, &fz);
    // A ray parallel to the plane gives the same point for both ends, hence no movement.
    if (nz == fz) {
      x = 0;
      y = 0;
      return;
    }
    // Share of the way from the near to the far plane. With nz = -0.1, fz = -100 and tz = -5, t is
    // 4.9 / 99.9, about 0.049.
    const double t = (nz - tz) / (nz - fz);
    x = nx + (fx - nx) * t;
    y = ny + (fy - ny) * t;
  };
  double ax = 0, ay = 0, bx = 0, by = 0;
  onPlane(m_last, ax, ay);
  onPlane(p, bx, by);
  m_view.SetTranslate(0, static_cast<float>(m_view.m_translate[0] + (bx - ax)));
  // Window y grows downwards and scene y upwards, so the vertical difference is subtracted.
  m_view.SetTranslate(1, static_cast<float>(m_view.m_translate[1] - (by - ay)));
}

void COpenGLWidget::CMouseTarget::Rotate(Core::C2DPoint p, int w, int h, const int viewport[4],
                                         const double projection[16]) {
  double cx = 0, cy = 0, cz = 0;
  gluProject(m_view.m_translate[0], m_view.m_translate[1], m_view.m_translate[2], kIdentity, projection,
             viewport, &cx, &cy, &cz);
  // gluProject counts y from the bottom, the mouse from the top: with h = 200, cy = 150 becomes
  // 50.
  const double centreX = cx, centreY = h - cy;
  const CVector3 u0 = TrackballVector(m_last, centreX, centreY, w, h);
  const CVector3 u1 = TrackballVector(p, centreX, centreY, w, h);
  // Rounding can push the product just past 1, where acos would give NaN.
  const double dot = std::min(std::max(u0.x * u1.x + u0.y * u1.y + u0.z * u1.z, -1.0), 1.0);
  // Radians to degrees for glRotatef: a dot of 0 gives 90.
  const double angle = std::acos(dot) * 180 * 0.3183098861837907;
  const CVector3 axis{u0.y * u1.z - u0.z * u1.y, u0.z * u1.x - u0.x * u1.z, u0.x * u1.y - u0.y * u1.x};
  const double length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
  // Nearly parallel vectors have no usable axis, and dividing by their length would blow up. The
  // length is tested first, so this return never leaves the context current.
  if (!(length > kShortest) || !m_view.MakeCurrent()) return;
  float rotation[16], m[16];
  RotationMatrix(m_view.m_angle[0], m_view.m_angle[1], m_view.m_angle[2], rotation);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  // The context serves as a matrix calculator. The new turn stands to the left of the old
  // rotation, so it goes about the viewer's axes, however the scene is already turned.
  glRotatef(static_cast<float>(angle), static_cast<float>(axis.x / length),
            static_cast<float>(axis.y / length), static_cast<float>(axis.z / length));
  glMultMatrixf(rotation);
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  glPopMatrix();
  m_view.DoneCurrent();
  m_view.TakeAngles(m);
}

}  // namespace Wexel::GUI::OpenGL

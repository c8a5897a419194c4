/*
 * Turns positions on a plot's input axes into a position on its output axis: position to value,
 * evaluation of the function, value back to position. Connect swaps the followed function in a
 * fixed order: leave the old one, store the new one, follow it, then give its descriptions to the
 * axes. The viewers do not own the function, so it must stay alive until they are disconnected or
 * destroyed.
 */
#include "widgets/controls/bindings/FunctionViewers.h"

#include <cmath>

namespace Wexel::DataModel::Controls {

namespace {

// A function value that is not finite lies outside the axis (plus infinity above it, NaN
// and minus infinity below), so that a plot shows where it is, and no NaN leaves here.
double PositionOfValue(const IParamViewerConfig& axis, double value, bool clamp) {
  // ValueToPosition answers 0 for anything not finite, which would put plus infinity at the low
  // end, so only finite values go to it.
  if (std::isfinite(value)) return axis.ValueToPosition(value, clamp);
  const double outside = value > 0 ? 2.0 : -1.0;
  return clamp ? (outside > 1 ? 1.0 : 0.0) : outside;
}

}  // namespace

// Registers pointers to this object's own listeners, so each call needs a LeaveAxis before the
// object goes.
void CFunctionViewerEvents::FollowAxis(CParamViewerConfig& axis) {
  axis.GetConfigChangedEvents().AddListener(&m_axisListener);
  axis.GetZoomChangedEvents().AddListener(&m_zoomListener);
}

void CFunctionViewerEvents::LeaveAxis(CParamViewerConfig& axis) {
  axis.GetConfigChangedEvents().RemoveListener(&m_axisListener);
  axis.GetZoomChangedEvents().RemoveListener(&m_zoomListener);
}

void CFunctionViewerEvents::FollowSource(Core::IConstCapture& source,
                                         Core::IValueChangedEventProvider& values) {
  values.GetValueChangedEvents().AddListener(&m_valueListener);
  source.GetBeginCaptureEvents().AddListener(&m_beginListener);
  source.GetEndCaptureEvents().AddListener(&m_endListener);
}

void CFunctionViewerEvents::LeaveSource(Core::IConstCapture& source,
                                        Core::IValueChangedEventProvider& values) {
  values.GetValueChangedEvents().RemoveListener(&m_valueListener);
  source.GetBeginCaptureEvents().RemoveListener(&m_beginListener);
  source.GetEndCaptureEvents().RemoveListener(&m_endListener);
}

CCurveViewer::CCurveViewer(IConstCaptureCurve* curve) {
  FollowAxis(m_x);
  FollowAxis(m_y);
  Connect(curve);
}

// The curve can outlive the viewer, so it must not keep pointers to the listeners.
CCurveViewer::~CCurveViewer() {
  if (m_curve != nullptr) LeaveSource(*m_curve, *m_curve);
  m_curve = nullptr;
  LeaveAxis(m_x);
  LeaveAxis(m_y);
}

void CCurveViewer::Connect(IConstCaptureCurve* curve) {
  // Leaving first also keeps a second Connect of the same curve from adding the listeners twice.
  if (m_curve != nullptr) LeaveSource(*m_curve, *m_curve);
  m_curve = curve;
  if (m_curve == nullptr) {
    m_x.Disconnect();
    m_y.Disconnect();
    return;
  }
  FollowSource(*m_curve, *m_curve);
  const IConstCurveInfo& info = m_curve->GetInfo();
  m_x.SetParamInfo(&info.GetXParamInfo());
  m_y.SetParamInfo(&info.GetYParamInfo());
  // While X took its description, Y could still have the old one; this makes widgets read again
  // with both in place.
  m_valueChanged.Notify();
}

void CCurveViewer::SetVertical(bool vertical) {
  if (vertical == m_vertical) return;
  m_vertical = vertical;
  m_settingsChanged.Notify();
  m_valueChanged.Notify();
}

double CCurveViewer::GetYPositionAt(double xPosition, bool clamp) const {
  // Clamped whatever the caller asked for. Connect(nullptr) also detaches the Y description, and
  // without one the default position is 0.
  if (m_curve == nullptr) return m_y.GetDefaultPosition(true);
  const double x = m_x.PositionToValue(xPosition);
  return PositionOfValue(m_y, m_curve->GetValue().Evaluate(x), clamp);
}

void CCurveViewer::ResetSteps() {
  m_x.ResetPositionsCount();
  m_y.ResetPositionsCount();
}

CSurfaceViewer::CSurfaceViewer(IConstCaptureSurface* surface) {
  FollowAxis(m_x);
  FollowAxis(m_y);
  FollowAxis(m_z);
  Connect(surface);
}

CSurfaceViewer::~CSurfaceViewer() {
  if (m_surface != nullptr) LeaveSource(*m_surface, *m_surface);
  m_surface = nullptr;
  LeaveAxis(m_x);
  LeaveAxis(m_y);
  LeaveAxis(m_z);
}

void CSurfaceViewer::Connect(IConstCaptureSurface* surface) {
  if (m_surface != nullptr) LeaveSource(*m_surface, *m_surface);
  m_surface = surface;
  if (m_surface == nullptr) {
    m_x.Disconnect();
    m_y.Disconnect();
    m_z.Disconnect();
    return;
  }
  FollowSource(*m_surface, *m_surface);
  const IConstSurfaceInfo& info = m_surface->GetInfo();
  m_x.SetParamInfo(&info.GetXParamInfo());
  m_y.SetParamInfo(&info.GetYParamInfo());
  m_z.SetParamInfo(&info.GetZParamInfo());
}

double CSurfaceViewer::GetZPositionAt(double xPosition, double yPosition, bool clamp) const {
  if (m_surface == nullptr) return 0.0;
  // Both positions are first unzoomed and snapped to the steps of their axes, so a stepped axis
  // samples the surface at its steps only.
  const double x = m_x.PositionToValue(xPosition);
  const double y = m_y.PositionToValue(yPosition);
  return PositionOfValue(m_z, m_surface->GetValue().Evaluate(x, y), clamp);
}

void CSurfaceViewer::ResetSteps() {
  m_x.ResetPositionsCount();
  m_y.ResetPositionsCount();
  m_z.ResetPositionsCount();
}

}  // namespace Wexel::DataModel::Controls

#include "datamodel/CaptureFunctionValueParam.h"

namespace Wexel::DataModel::Objects {

CCaptureCurveValueParam::CCaptureCurveValueParam(const IConstCaptureCurve* curve,
                                                 const IConstCaptureParam* param) {
  ConnectCurve(curve);
  ConnectParam(param);
}

CCaptureCurveValueParam::~CCaptureCurveValueParam() = default;

void CCaptureCurveValueParam::ConnectCurve(const IConstCaptureCurve* curve) {
  m_curve = curve;
  if (curve) m_info.CopyFrom(curve->GetInfo().GetYInfo());
  ConnectInput(0, curve, curve, curve ? &curve->GetInfo() : nullptr);
}

void CCaptureCurveValueParam::ConnectParam(const IConstCaptureParam* param) {
  m_param = param;
  ConnectInput(1, param, param, nullptr);
}

double CCaptureCurveValueParam::GetValue() const {
  if (!m_curve || !m_param) return m_info.GetDefaultValue();
  return m_curve->GetValue().Evaluate(m_param->GetValue());
}

void CCaptureCurveValueParam::Disconnect() {
  TFunctionValueParam<2>::Disconnect();
  m_curve = nullptr;
  m_param = nullptr;
}

void CCaptureCurveValueParam::OnDescriptionChanged() {
  if (m_curve) m_info.CopyFrom(m_curve->GetInfo().GetYInfo());
}

CCaptureSurfaceValueParam::CCaptureSurfaceValueParam(const IConstCaptureSurface* surface,
                                                     const IConstCaptureParam* x,
                                                     const IConstCaptureParam* y) {
  ConnectSurface(surface);
  ConnectXParam(x);
  ConnectYParam(y);
}

CCaptureSurfaceValueParam::~CCaptureSurfaceValueParam() = default;

void CCaptureSurfaceValueParam::ConnectSurface(const IConstCaptureSurface* surface) {
  m_surface = surface;
  if (surface) m_info.CopyFrom(surface->GetInfo().GetZInfo());
  ConnectInput(0, surface, surface, surface ? &surface->GetInfo() : nullptr);
}

void CCaptureSurfaceValueParam::ConnectXParam(const IConstCaptureParam* param) {
  m_x = param;
  ConnectInput(1, param, param, nullptr);
}

void CCaptureSurfaceValueParam::ConnectYParam(const IConstCaptureParam* param) {
  m_y = param;
  ConnectInput(2, param, param, nullptr);
}

double CCaptureSurfaceValueParam::GetValue() const {
  if (!m_surface || !m_x || !m_y) return m_info.GetDefaultValue();
  return m_surface->GetValue().Evaluate(m_x->GetValue(), m_y->GetValue());
}

void CCaptureSurfaceValueParam::Disconnect() {
  TFunctionValueParam<3>::Disconnect();
  m_surface = nullptr;
  m_x = nullptr;
  m_y = nullptr;
}

void CCaptureSurfaceValueParam::OnDescriptionChanged() {
  if (m_surface) m_info.CopyFrom(m_surface->GetInfo().GetZInfo());
}

}  // namespace Wexel::DataModel::Objects

#include "datamodel/CaptureParamLink.h"

#include <algorithm>

#include "datamodel/MappingFunctionPair.h"
#include "datamodel/PositionMapper.h"
#include "math/Functions.h"

namespace Wexel::DataModel::Objects {

CCaptureParamLink::CCaptureParamLink(IConstCaptureParam* source, ICaptureParam* target)
    : TParamLinkBase(source, nullptr), m_mapping(&Math::GetIdentityFunction(), 0) {
  // The target is stored here so that this class's hooks take part.
  if (target) ConnectTarget(target);
}

CCaptureParamLink::~CCaptureParamLink() {
  if (m_listenedInfo) m_listenedInfo->GetChangedEventProvider().RemoveListener(&m_descriptionListener);
  m_listenedInfo = nullptr;
}

void CCaptureParamLink::SetMappingFunction(const Math::IFunction* function, int ownership) {
  if (!function) return;
  m_mapping.SetObject(function, ownership);
  if (!IsTriggerOnModify()) Update();
}

void CCaptureParamLink::SetResponseCurve(std::int32_t code) {
  const Math::IFunction* mapping = nullptr;
  const Math::IFunction* inverse = nullptr;
  GetMappingFunctionPair(code, mapping, inverse);
  m_mapping.SetObject(mapping, 0);
  if (!IsTriggerOnModify()) Update();
}

void CCaptureParamLink::SetNormalized(bool normalized) {
  if (normalized == m_normalized) return;
  m_normalized = normalized;
  if (!IsTriggerOnModify()) Update();
}

void CCaptureParamLink::SetDiffMode(bool diff) {
  if (diff == m_diffMode) return;
  m_diffMode = diff;
  if (!diff && !IsTriggerOnModify()) Update();
}

void CCaptureParamLink::SetReverse(bool reverse) {
  if (reverse == m_reverse) return;
  m_reverse = reverse;
  if (!IsTriggerOnModify()) Update();
  m_reverseChanged.Notify();
}

double CCaptureParamLink::Transform(double x) const {
  const Math::IFunction& f = *m_mapping.Get();
  if (m_normalized) {
    if (!m_source || !m_target) return x;
    const IParamPositionMapper* from = m_source->GetInfo().GetPositionMapper();
    const IParamPositionMapper* to = m_target->GetInfo().GetPositionMapper();
    const double p = from ? from->ValueToPosition(x) : x;
    double y = f.Evaluate(p);
    if (m_reverse) y = 1.0 - y;
    return to ? to->PositionToValue(y) : y;
  }
  double y = f.Evaluate(x);
  if (m_reverse && m_target) {
    const IConstParamInfo& info = m_target->GetInfo();
    y = (info.GetMax() - y) + info.GetMin();
  }
  return y;
}

void CCaptureParamLink::Update() {
  if (!m_source) return;
  const double v = m_source->GetValue();
  const bool changed = v < m_lastSourceValue || v > m_lastSourceValue;
  if ((!IsTriggerOnModify() || changed) && m_target) {
    if (m_diffMode) {
      const IConstParamInfo& info = m_target->GetInfo();
      double t = m_target->GetValue() + Transform(v) - Transform(m_lastSourceValue);
      t = std::min(t, info.GetMax());
      t = std::max(t, info.GetMin());
      m_target->SetValue(t);
    } else {
      m_target->SetValue(Transform(v));
    }
  }
  m_lastSourceValue = v;
}

void CCaptureParamLink::OnEnabled() {
  if (m_source) m_lastSourceValue = m_source->GetValue();
}

void CCaptureParamLink::OnTargetChanging() {
  if (m_listenedInfo) m_listenedInfo->GetChangedEventProvider().RemoveListener(&m_descriptionListener);
  m_listenedInfo = nullptr;
}

void CCaptureParamLink::OnTargetChanged() { ListenToTargetDescription(); }

void CCaptureParamLink::ListenToTargetDescription() {
  if (!m_target) return;
  m_listenedInfo = &m_target->GetInfo();
  m_listenedInfo->GetChangedEventProvider().AddListener(&m_descriptionListener);
}

void CCaptureParamLink::OnDescriptionChanged() {
  if (!IsTriggerOnModify()) OnSourceValueChanged();
}

}  // namespace Wexel::DataModel::Objects

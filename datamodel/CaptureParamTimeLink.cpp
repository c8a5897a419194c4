#include "datamodel/CaptureParamTimeLink.h"

#include "datamodel/ParamInfo.h"

namespace Wexel::DataModel::Objects {

CCaptureParamTimeLink::CCaptureParamTimeLink(System::ITimerProvider* timers, IConstCaptureParam* source,
                                             ICaptureParam* target, System::IMonotonicClock* clock)
    : TCaptureObjectTimeLink(timers, source, target, clock) {}

CCaptureParamTimeLink::~CCaptureParamTimeLink() = default;

bool CCaptureParamTimeLink::ReadEndpoints() {
  if (!m_source || !m_target) return false;
  m_start = m_target->GetValue();
  m_destination = m_source->GetValue();
  return ValuesDiffer(m_start, m_destination);
}

bool CCaptureParamTimeLink::ApplyProgress(double fraction) {
  if (!m_target) return true;
  if (!ValuesDiffer(m_target->GetValue(), m_destination)) return false;
  m_target->SetValue(m_start + (m_destination - m_start) * fraction);
  return ValuesDiffer(m_target->GetValue(), m_destination);
}

CCaptureParamAnimation::CCaptureParamAnimation(System::ITimerProvider* timers, ICaptureParam* target,
                                               System::IMonotonicClock* clock)
    : m_link(timers, nullptr, nullptr, clock) {
  m_link.Enable(true);
  if (target) Connect(target);
}

CCaptureParamAnimation::~CCaptureParamAnimation() { Disconnect(); }

void CCaptureParamAnimation::SetValue(double value) {
  m_settingOwnValue = true;
  if (ValuesDiffer(value, m_value)) {
    m_value = value;
    m_valueChanged.Notify();
  }
  m_settingOwnValue = false;
}

void CCaptureParamAnimation::SetValueFromText(const char* text) { SetParamValueFromText(*this, text); }

char* CCaptureParamAnimation::GetValueAsText() const {
  return TCaptureKind<IConstParamInfo>::ValueAsText(m_info, m_value);
}

void CCaptureParamAnimation::BeginCapture() {
  if (m_capturing) return;
  m_capturing = true;
  m_beginCapture.Notify();
}

void CCaptureParamAnimation::EndCapture() {
  if (!m_capturing) return;
  m_capturing = false;
  m_endCapture.Notify();
}

void CCaptureParamAnimation::CopyTargetDescription() {
  ICaptureParam* target = m_link.GetTarget();
  if (!target) return;
  m_info.CopyFrom(target->GetInfo());
  if (m_typeOverride >= 0 && m_typeOverride <= 3) m_info.SetType(m_typeOverride);
}

void CCaptureParamAnimation::Connect(ICaptureParam* target) {
  Disconnect();
  if (!target) return;
  m_info.CopyFrom(target->GetInfo());
  if (m_typeOverride >= 0 && m_typeOverride <= 3) m_info.SetType(m_typeOverride);
  m_link.ConnectTarget(target);
  SetValue(target->GetValue());
  m_link.ConnectSource(this);
  target->GetValueChangedEvents().AddListener(&m_targetChanged);
  target->GetInfo().GetChangedEventProvider().AddListener(&m_targetDescriptionChanged);
}

void CCaptureParamAnimation::Disconnect() {
  if (ICaptureParam* target = m_link.GetTarget()) {
    target->GetValueChangedEvents().RemoveListener(&m_targetChanged);
    target->GetInfo().GetChangedEventProvider().RemoveListener(&m_targetDescriptionChanged);
  }
  m_link.Disconnect();
}

void CCaptureParamAnimation::OnTargetChanged() {
  ICaptureParam* target = m_link.GetTarget();
  if (target && !m_settingOwnValue && !m_link.IsStepping()) SetValue(target->GetValue());
}

void CCaptureParamAnimation::OnTargetDescriptionChanged() { CopyTargetDescription(); }

void CCaptureParamAnimation::Enable(bool enable) {
  if (enable == m_enabled) return;
  m_enabled = enable;
  m_link.SetDuration(enable ? m_duration : 0);
  m_enableEvents.Notify();
}

void CCaptureParamAnimation::SetDuration(int milliseconds) {
  m_duration = milliseconds;
  if (m_enabled) m_link.SetDuration(milliseconds);
}

void CCaptureParamAnimation::SetTypeOverride(std::int32_t type) {
  m_typeOverride = type;
  CopyTargetDescription();
}

}  // namespace Wexel::DataModel::Objects
